# The GL text tests write their frames as PNG and share the GPU tests' helpers.
find_package(PNG REQUIRED)
target_sources(test_font PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestPng.cpp)
target_link_libraries(test_font PRIVATE PNG::PNG)
