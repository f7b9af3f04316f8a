# The overlay's tests reach Dear ImGui's draw lists and IO record as runner/debug does.
target_link_libraries(test_debug PRIVATE PkgConfig::IMGUI)
# The debug server switch is tried on the runner executable with the debug-views demo.
add_dependencies(test_debug runner debugviews_data)
kz_test_paths(test_debug
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_DEBUGVIEWS_DATA ${PROJECT_BINARY_DIR}/examples/debugviews/data.win)
