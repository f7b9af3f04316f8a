# The start-up tests run the runner executable itself, and replay recordings mkrec made.
add_dependencies(test_${name} runner mkrec)
kz_test_paths(test_${name} KZ_RUNNER_EXE $<TARGET_FILE:runner> KZ_MKREC_EXE $<TARGET_FILE:mkrec>)
# The start hook is checked through the shell's main program, as an executable calls it; the input
# scripts' errors through mkrec's own library.
target_link_libraries(test_${name} PRIVATE app_shell kzrec)
