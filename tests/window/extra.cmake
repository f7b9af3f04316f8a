# The SDL window tests skip without a display; when xvfb-run exists they run once more inside a
# virtual X server so the SDL backend is exercised on machines without a desktop.
find_program(KZ_XVFB_RUN xvfb-run)
if(KZ_XVFB_RUN)
  add_test(NAME window_sdl_under_xvfb
           COMMAND ${KZ_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_window>
                   --gtest_filter=Sdl*)
  set_tests_properties(window_sdl_under_xvfb PROPERTIES
    TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "SKIPPED \\] Sdl(Window|RunnerWindow)Test\\.")
endif()
