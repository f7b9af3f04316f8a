# The start-up tests run the runner executable itself.
add_dependencies(test_${name} runner)
target_compile_definitions(test_${name} PRIVATE KZ_RUNNER_EXE="$<TARGET_FILE:runner>")
