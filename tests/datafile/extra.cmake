# The corrupt-file tests run the runner executable itself.
if(TARGET runner)
  add_dependencies(test_${name} runner)
  kz_test_paths(test_${name} KZ_RUNNER_EXE $<TARGET_FILE:runner>)
endif()
