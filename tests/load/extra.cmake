# The corrupt-file tests run the runner executable itself.
if(TARGET runner)
  add_dependencies(test_load runner)
  target_compile_definitions(test_load PRIVATE KZ_RUNNER_EXE="$<TARGET_FILE:runner>")
endif()
