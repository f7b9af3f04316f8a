# The GL sprite tests write their frames as PNG and share the GPU tests' helpers.
find_package(PNG REQUIRED)
target_sources(test_sprite PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestPng.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestLeaks.cpp)
target_link_libraries(test_sprite PRIVATE PNG::PNG)
