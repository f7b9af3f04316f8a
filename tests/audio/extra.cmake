# The streaming tests decode the Ogg fixtures encoded at build time (tools/CMakeLists.txt).
add_dependencies(test_${name} ogg_fixtures)
kz_test_paths(test_${name} KZ_OGG_FIXTURES ${KZ_OGG_FIXTURES})
