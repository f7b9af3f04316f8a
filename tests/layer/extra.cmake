# The depths demo runs in the runner executable as a new user would run it.
add_dependencies(test_layer runner depths_data)
target_compile_definitions(test_layer PRIVATE
  KZ_RUNNER_EXE="$<TARGET_FILE:runner>"
  KZ_DEPTHS_DEMO="${PROJECT_BINARY_DIR}/examples/depths/data.win")
