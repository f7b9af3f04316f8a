# The golden runner test: data files built from golden/<name>.json run in the runner executable;
# their output is compared with golden/<name>.out.
kz_datawin(vm_golden_counter ${dir}/golden/counter.json ${CMAKE_CURRENT_BINARY_DIR}/vm_golden/counter.win)
add_dependencies(test_vm runner vm_golden_counter hello_data)
target_compile_definitions(test_vm PRIVATE
  KZ_RUNNER_EXE="$<TARGET_FILE:runner>"
  KZ_VM_GOLDEN_SRC="${dir}/golden"
  KZ_VM_GOLDEN_BIN="${CMAKE_CURRENT_BINARY_DIR}/vm_golden"
  KZ_HELLO_DATA="${PROJECT_BINARY_DIR}/examples/hello/data.win")
