# The overlay's tests reach Dear ImGui's draw lists and IO record as runner/debug does.
target_link_libraries(test_debug PRIVATE PkgConfig::IMGUI)
