# The GL frame tests write their frames as PNG and share the GPU tests' helpers.
find_package(PNG REQUIRED)
target_sources(test_graphics_gl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestPng.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestLeaks.cpp)
target_link_libraries(test_graphics_gl PRIVATE PNG::PNG)
