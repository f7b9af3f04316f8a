# The streaming tests decode the Ogg fixtures encoded at build time (tools/CMakeLists.txt).
add_dependencies(test_${name} ogg_fixtures)
target_compile_definitions(test_${name} PRIVATE KZ_OGG_FIXTURES="${KZ_OGG_FIXTURES}")
