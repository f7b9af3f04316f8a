# The golden runner tests: golden/ holds one folder per family of behaviour; every <name>.json in a
# folder is built into a data file that runs in the runner executable, and what it prints is compared
# with <name>.out beside it.
# A family's <family>.oggs names Ogg fixtures (tools/CMakeLists.txt) that are copied beside its data
# files: their sounds are read from there, and their games open them as streams.
file(GLOB kz_vm_golden_oggs CONFIGURE_DEPENDS ${dir}/golden/*/*.oggs)
foreach(list ${kz_vm_golden_oggs})
  get_filename_component(family ${list} NAME_WE)
  file(STRINGS ${list} names)
  set(kz_vm_oggs_${family})
  foreach(o ${names})
    set(beside ${CMAKE_CURRENT_BINARY_DIR}/vm_golden/${family}/${o})
    add_custom_command(OUTPUT ${beside} COMMAND ${CMAKE_COMMAND} -E copy ${KZ_OGG_FIXTURES}/${o} ${beside}
                       DEPENDS ${KZ_OGG_FIXTURES}/${o} VERBATIM)
    list(APPEND kz_vm_oggs_${family} ${beside})
  endforeach()
endforeach()
file(GLOB kz_vm_golden_jsons CONFIGURE_DEPENDS ${dir}/golden/*/*.json)
foreach(json ${kz_vm_golden_jsons})
  get_filename_component(golden_case ${json} NAME_WE)
  get_filename_component(family_dir ${json} DIRECTORY)
  get_filename_component(family ${family_dir} NAME)
  set(beside)
  if(kz_vm_oggs_${family})
    set(beside SEARCH ${CMAKE_CURRENT_BINARY_DIR}/vm_golden/${family} DEPENDS ${kz_vm_oggs_${family}})
  endif()
  kz_datawin(vm_golden_${family}_${golden_case} ${json} ${CMAKE_CURRENT_BINARY_DIR}/vm_golden/${family}/${golden_case}.win
             ${beside})
  add_dependencies(test_vm vm_golden_${family}_${golden_case})
  if(kz_vm_oggs_${family})
    add_dependencies(vm_golden_${family}_${golden_case} ogg_fixtures)
  endif()
endforeach()
# A family's bundle/ folder holds files its games find beside their data file (the bundle).
file(GLOB_RECURSE kz_vm_golden_bundle_files CONFIGURE_DEPENDS ${dir}/golden/*/bundle/*)
foreach(f ${kz_vm_golden_bundle_files})
  file(RELATIVE_PATH rel ${dir}/golden ${f})
  string(REPLACE "/bundle/" "/" rel ${rel})
  configure_file(${f} ${CMAKE_CURRENT_BINARY_DIR}/vm_golden/${rel} COPYONLY)
endforeach()
add_dependencies(test_vm runner hello_data)
kz_test_paths(test_vm
  KZ_RUNNER_EXE $<TARGET_FILE:runner>
  KZ_VM_GOLDEN_SRC ${dir}/golden
  KZ_VM_GOLDEN_RUNNER_SRC ${dir}/golden_runner
  KZ_VM_GOLDEN_BIN ${CMAKE_CURRENT_BINARY_DIR}/vm_golden
  KZ_HELLO_DATA ${PROJECT_BINARY_DIR}/examples/hello/data.win)
# About a third of the sanitizer build's test time, mostly runner processes: four ctest entries.
set_property(TARGET test_vm PROPERTY KZ_TEST_SHARDS 4)
