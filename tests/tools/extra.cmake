# The command-line tests run the mkdatawin built beside them.
add_dependencies(test_${name} mkdatawin)
target_compile_definitions(test_${name} PRIVATE KZ_MKDATAWIN="$<TARGET_FILE:mkdatawin>")
