# The demo games under examples/ run in the runner executable as a new user would run them.
add_dependencies(test_examples runner example_check math_data async_data savegame_data netclient_data)
target_compile_definitions(test_examples PRIVATE
  KZ_RUNNER_EXE="$<TARGET_FILE:runner>"
  KZ_MATH_DEMO="${PROJECT_BINARY_DIR}/examples/math/data.win"
  KZ_ASYNC_DEMO="${PROJECT_BINARY_DIR}/examples/async/data.win"
  KZ_SAVEGAME_DEMO="${PROJECT_BINARY_DIR}/examples/savegame/data.win"
  KZ_EXAMPLE_CHECK="$<TARGET_FILE:example_check>"
  KZ_NETCLIENT_DEMO="${PROJECT_BINARY_DIR}/examples/netclient/data.win"
  KZ_NETCLIENT_SOURCE="${PROJECT_SOURCE_DIR}/examples/netclient")

# The showcase played end to end in attract mode (play_showcase.cpp): one process makes the runs
# (1,800 frames, then a short second run) and checks lines, save file, last frame and audio.
add_executable(test_showcase play_showcase.cpp)
target_link_libraries(test_showcase PRIVATE GTest::gtest GTest::gtest_main kztools)
target_compile_definitions(test_showcase PRIVATE
  KZ_SHOWCASE_EXE="$<TARGET_FILE:showcase>"
  KZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KZ_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(test_showcase showcase)
add_test(NAME showcase_autoplay COMMAND test_showcase)
# One of the longest entries (minutes under the sanitizers): started among the first (COST).
set_tests_properties(showcase_autoplay PROPERTIES LABELS example TIMEOUT 600 COST 1000)
