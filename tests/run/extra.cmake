# The start-up tests run the runner executable itself.
add_dependencies(test_${name} runner)
kz_test_paths(test_${name} KZ_RUNNER_EXE $<TARGET_FILE:runner>)
# The start hook is checked through the shell's main program, as an executable calls it.
target_link_libraries(test_${name} PRIVATE app_shell)
