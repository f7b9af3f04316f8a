# The depths demo runs in the runner executable as a new user would run it.
add_dependencies(test_layer runner depths_data)
kz_test_paths(test_layer
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_DEPTHS_DEMO ${PROJECT_BINARY_DIR}/examples/depths/data.win)
