# The GL frame test writes its frame as PNG (the writer lives with the GPU tests).
find_package(PNG REQUIRED)
target_sources(test_graphics PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gpu/GpuTestPng.cpp)
target_link_libraries(test_graphics PRIVATE PNG::PNG)
