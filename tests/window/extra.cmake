# The SDL window tests skip without a display; when xvfb-run exists they run once more inside a
# virtual X server so the SDL backend is exercised on machines without a desktop. The system
# libraries behind SDL's X11 driver keep some allocations for the process's life; the leak checker
# of sanitizer builds is told so.
find_program(KZ_XVFB_RUN xvfb-run)
if(KZ_XVFB_RUN)
  add_test(NAME window_sdl_under_xvfb
           COMMAND ${KZ_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_window>
                   --gtest_filter=Sdl*)
  set_tests_properties(window_sdl_under_xvfb PROPERTIES
    TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "SKIPPED \\] SdlWindowTest"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp")
endif()
