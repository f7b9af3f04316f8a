# The corrupt-file tests run the runner executable itself.
if(TARGET runner)
  add_dependencies(test_${name} runner)
  target_compile_definitions(test_${name} PRIVATE KZ_RUNNER_EXE="$<TARGET_FILE:runner>")
endif()
