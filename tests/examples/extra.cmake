# The demo games under examples/ run in the runner executable as a new user would run them.
add_dependencies(test_examples runner math_data async_data savegame_data)
target_compile_definitions(test_examples PRIVATE
  KZ_RUNNER_EXE="$<TARGET_FILE:runner>"
  KZ_MATH_DEMO="${PROJECT_BINARY_DIR}/examples/math/data.win"
  KZ_ASYNC_DEMO="${PROJECT_BINARY_DIR}/examples/async/data.win"
  KZ_SAVEGAME_DEMO="${PROJECT_BINARY_DIR}/examples/savegame/data.win")
