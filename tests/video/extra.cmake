# The video tests play the clips that tools/mkclip writes at build time.
add_dependencies(test_${name} video_clips)
kz_test_paths(test_${name} KZ_CLIP_DIR ${KZ_CLIP_DIR})
