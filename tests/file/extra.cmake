# game_change starts the runner executable on the smallest demo game.
add_dependencies(test_file runner hello_data)
kz_test_paths(test_file
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_HELLO_DATA ${PROJECT_BINARY_DIR}/examples/hello/data.win)
# The progress demo runs twice in the runner with a save area of the test's own.
add_dependencies(test_file progress_data)
kz_test_paths(test_file KZ_PROGRESS_DATA ${PROJECT_BINARY_DIR}/examples/progress/data.win)
