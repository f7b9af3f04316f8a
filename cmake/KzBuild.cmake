# Shared build settings and the helpers that turn a folder list into one static library per area.

find_program(KZ_CCACHE ccache)
if(KZ_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KZ_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KZ_CCACHE})
endif()

add_compile_options(-Wall -Wextra -fno-strict-aliasing)
# LLVM's linker (Debian lld) when installed: every test and benchmark executable links the whole
# runtime, and the GNU linker took more than twice the CPU time and about three times as long for
# each of those links.
find_program(KZ_LLD ld.lld)
if(KZ_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# The built-in tables register their rows through one fold expression each (FunctionTable.h); the
# largest has 314 rows, beyond clang's default nesting limit of 256.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fbracket-depth=1024>)
endif()

if(KZ_SANITIZE OR KZ_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KZ_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The sanitizer builds only run tests: their executables are linked at a fixed address. As
# position-independent executables each carried over two million relative relocations (mostly the
# address sanitizer's descriptors of every global), which the loader applied at every start: about
# half of each test process's time under the sanitizer.
if(KZ_SANITIZE OR KZ_TSAN)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()
if(KZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KZ_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# The plain build's debug information stays in one .dwo file per object instead of being copied
# into every test and benchmark executable (each links the whole runtime): the build tree shrinks
# from about 5 GB to a fraction of it and links get faster. gdb reads the .dwo files. The sanitizer
# builds keep it inline: their runtime reads file and line from the executable alone.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT (KZ_SANITIZE OR KZ_TSAN OR KZ_FUZZ))
  add_compile_options(-gsplit-dwarf)
endif()
if(KZ_PLAIN_MALLOC OR KZ_SANITIZE OR KZ_TSAN OR KZ_FUZZ)
  add_compile_definitions(KZ_PLAIN_MALLOC=1)
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# Every area library sees the repository root, so includes read "runner/value/RValue.h".
set(KZ_ROOT ${PROJECT_SOURCE_DIR})

# kz_area(<target> <folder>...): one static library from every .cpp below the listed folders.
# Folders are globbed so a module adds files without touching the build.
function(kz_area target)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${KZ_ROOT})
    target_link_libraries(${target} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${KZ_ROOT})
  endif()
  set_property(GLOBAL APPEND PROPERTY KZ_AREAS ${target})
endfunction()

# kz_area_link(<target> <libs>...): extra libraries an area needs (system packages or other areas).
function(kz_area_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# kz_link_group(<target> <scope> <libs>...): link the given area libraries as one rescanned group so
# that calls between areas resolve in any order. Interface-only areas are linked plainly.
function(kz_link_group target scope)
  set(static)
  set(plain)
  foreach(lib ${ARGN})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND static ${lib})
    else()
      list(APPEND plain ${lib})
    endif()
  endforeach()
  list(JOIN static "," joined)
  if(static)
    target_link_libraries(${target} ${scope} "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  if(plain)
    target_link_libraries(${target} ${scope} ${plain})
  endif()
endfunction()
