# The GL tests write and read PNG files of the frames they draw.
find_package(PNG REQUIRED)
target_link_libraries(test_gpu PRIVATE PNG::PNG)
# The window test skips without a display; when xvfb-run exists it runs once more inside a virtual
# X server so the device is seen drawing into a real SDL window.
find_program(KZ_XVFB_RUN xvfb-run)
if(KZ_XVFB_RUN)
  add_test(NAME gpu_window_under_xvfb
           COMMAND ${KZ_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_gpu>
                   --gtest_filter=WindowProvider*)
  set_tests_properties(gpu_window_under_xvfb PROPERTIES
    TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "SKIPPED \\] WindowProvider")
endif()
