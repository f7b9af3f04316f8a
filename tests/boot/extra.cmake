# The start-up tests run the runner executable itself.
add_dependencies(test_boot runner)
target_compile_definitions(test_boot PRIVATE KZ_RUNNER_EXE="$<TARGET_FILE:runner>")
