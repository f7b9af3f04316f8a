# The GL particle tests write their frames as PNG and share the GPU tests' helpers.
find_package(PNG REQUIRED)
target_sources(test_particle PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestPng.cpp)
target_link_libraries(test_particle PRIVATE PNG::PNG)
