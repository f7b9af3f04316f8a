# The runner-side audio tests run the runner executable on the audio demo.
add_dependencies(test_${name} runner audio_data)
kz_test_paths(test_${name}
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_AUDIO_DEMO ${PROJECT_BINARY_DIR}/examples/audio/data.win)
# The demo's Ogg files, decoded by the test for the expected music and jingle.
kz_test_paths(test_${name} KZ_AUDIO_DEMO_DIR ${PROJECT_BINARY_DIR}/examples/audio)
