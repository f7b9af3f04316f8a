# The video tests play the clips that tools/mkclip writes at build time.
add_dependencies(test_${name} video_clips)
target_compile_definitions(test_${name} PRIVATE KZ_CLIP_DIR="${KZ_CLIP_DIR}")
