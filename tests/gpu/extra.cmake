# The GL tests write and read PNG files of the frames they draw.
find_package(PNG REQUIRED)
target_link_libraries(test_gpu PRIVATE PNG::PNG)
