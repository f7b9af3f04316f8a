# The command-line tests run the mkdatawin built beside them.
add_dependencies(test_${name} mkdatawin)
kz_test_paths(test_${name} KZ_MKDATAWIN $<TARGET_FILE:mkdatawin>)
