# The demo test runs the runner executable on the sequences demo's data file.
if(TARGET runner AND TARGET sequences_data)
  add_dependencies(test_sequence runner sequences_data)
  kz_test_paths(test_sequence KZ_RUNNER_EXE $<TARGET_FILE:runner>
                              KZ_SEQUENCES_DATA ${PROJECT_BINARY_DIR}/examples/sequences/data.win)
endif()
