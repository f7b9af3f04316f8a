# The native extension the tests load: a shared library built from C against the public header
# alone, placed in its own folder (the "game folder" of the tests) under two names.
add_library(kz_testext SHARED ${dir}/lib/testext.c)
target_include_directories(kz_testext PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(kz_testext PROPERTIES
  C_VISIBILITY_PRESET hidden
  PREFIX ""
  OUTPUT_NAME testext
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/extgame)
add_dependencies(test_${name} kz_testext)
target_compile_definitions(test_${name} PRIVATE KZ_TESTEXT_DIR="${CMAKE_CURRENT_BINARY_DIR}/extgame")
