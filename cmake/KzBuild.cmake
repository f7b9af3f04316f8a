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
# KZ_LINK_THREADS: the threads each lld link may use (empty: lld's default, one per core). ninja
# already runs several links at once, and lld's threads then cost more CPU time than they save: one
# thread per link took about half the CPU time of the default for a test executable (0.6 CPU-s
# against 1.0 to 1.4 in the plain build) and no more wall time on a loaded machine. CI, whose
# budget is CPU time, sets it to 1 (scripts/test.sh).
set(KZ_LINK_THREADS "" CACHE STRING "Threads per lld link (empty: lld's default)")
if(KZ_LLD)
  add_link_options(-fuse-ld=lld)
  if(KZ_LINK_THREADS)
    add_link_options(-Wl,--threads=${KZ_LINK_THREADS})
  endif()
endif()
# The built-in tables register their rows through one fold expression each (FunctionTable.h); the
# largest has 314 rows, beyond clang's default nesting limit of 256.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fbracket-depth=1024>)
endif()

if(KZ_SANITIZE OR KZ_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's object-size check asks the optimiser for the size of the object behind a pointer; an
  # unoptimised build never knows it, so at -O0 the check finds nothing, yet it cost about a fifth
  # of each runtime object's compile time there. Optimised builds keep it.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" kz_config)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${kz_config}}" MATCHES "-O[1-3sgz]|-Ofast")
    add_compile_options(-fno-sanitize=object-size)
  endif()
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
# KZ_SHARED_RUNTIME: the test executables link the runtime (libkzruntime.so) and the game's units
# (libkzgame.so) as shared libraries instead of a static copy each (kz_shared_runtime and
# kz_link_tests_shared below). A sanitizer build has about 110 of them, and linking the whole
# instrumented runtime into each took about 2.6 CPU-s; the shared libraries are linked once. The
# programs the tests start (runner, game, showcase, the tools) stay static: a shared runtime's
# relative relocations are applied at every process start. Only for the sanitizer builds, which
# only run tests; the areas then compile as position-independent code.
if((KZ_SANITIZE OR KZ_TSAN) AND NOT KZ_FUZZ)
  set(kz_shared_default ON)
else()
  set(kz_shared_default OFF)
endif()
option(KZ_SHARED_RUNTIME "Tests link the runtime and the game as shared libraries" ${kz_shared_default})
if(KZ_SHARED_RUNTIME)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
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

# ---- Unity batches ----
# Most of a source file's compile time goes to parsing the standard library and project headers it
# shares with its neighbours; a batch file that includes several sources parses them once. Failures
# and debug information still name the real file and line.
# The batch files are written here rather than by CMake's UNITY_BUILD, whose batches include each
# source by its absolute path: that path would be part of every batch's text, so ccache could not
# share a batch between two clones in different folders (CCACHE_BASEDIR rewrites only command
# lines). These include each source relative to the repository root, which is on the include path.
# Sources in one batch keep their file-local names (anonymous namespaces, statics) distinct; the
# macros a source defines are undefined after it, so they never reach the next one.

# kz_unity_write(<file> <text>): write the batch file only when its text changed (no rebuild on
# every configure).
function(kz_unity_write file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# kz_unity_batches(<out-var> <batch-prefix> <size> <source>...): write the given .cpp sources into
# batches of <size> (<batch-prefix>_<n>.cpp) and set <out-var> to the batch files. A source's
# KZ_UNITY_DEFINES property (NAME=VALUE items) is defined around its include alone.
function(kz_unity_batches out prefix size)
  set(batches)
  set(text "")
  set(count 0)
  set(index 0)
  set(srcs ${ARGN})
  list(APPEND srcs "<end>")
  foreach(src ${srcs})
    if(NOT src STREQUAL "<end>")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      get_source_file_property(wrap ${src} KZ_UNITY_DEFINES)
      if(NOT wrap)
        set(wrap)
      endif()
      foreach(def ${wrap})
        string(REPLACE "=" " " def ${def})
        string(APPEND text "#define ${def}\n")
      endforeach()
      string(APPEND text "#include \"${rel}\"\n")
      foreach(def ${wrap})
        string(REGEX REPLACE "=.*" "" name ${def})
        string(APPEND text "#undef ${name}\n")
      endforeach()
      file(READ ${src} body)
      string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z_0-9]*" defines "${body}")
      set(names)
      foreach(line ${defines})
        string(REGEX REPLACE ".*define[ \t]+" "" name "${line}")
        list(APPEND names ${name})
      endforeach()
      list(REMOVE_DUPLICATES names)
      foreach(name ${names})
        string(APPEND text "#undef ${name}\n")
      endforeach()
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER 0 AND (count EQUAL size OR src STREQUAL "<end>"))
      set(batch ${prefix}_${index}.cpp)
      kz_unity_write(${batch} "// Generated by cmake/KzBuild.cmake (kz_unity_batches).\n${text}")
      list(APPEND batches ${batch})
      math(EXPR index "${index} + 1")
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# The runtime's own sources in batches of KZ_UNITY_BATCH files per folder (0: one object per file).
# The sanitizer builds only run tests, and there most of each file's compile time is header parsing:
# they batch. The plain build keeps one object per file, so the benchmarks measure the code as a
# developer's incremental build compiles it; CI's plain build (scripts/test.sh) batches as well.
if(KZ_SANITIZE OR KZ_TSAN)
  set(kz_unity_default 8)
else()
  set(kz_unity_default 0)
endif()
set(KZ_UNITY_BATCH ${kz_unity_default} CACHE STRING "Runtime sources per unity batch within a folder (0: no unity build)")
# A folder's CMakeLists.txt may list sources (relative to the repository root) that compile alone
# in KZ_UNITY_ALONE before its kz_area calls.

# kz_area(<target> <folder>...): one static library from every .cpp below the listed folders.
# Folders are globbed so a module adds files without touching the build. With KZ_UNITY_BATCH, each
# folder's .cpp files compile in batches.
function(kz_area target)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    if(KZ_UNITY_BATCH GREATER 0)
      set(cpp)
      set(alone)
      foreach(src ${found})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        if(src MATCHES "\\.cpp$" AND NOT rel IN_LIST KZ_UNITY_ALONE AND NOT rel IN_LIST KZ_PROGRAM_SOURCES)
          list(APPEND cpp ${src})
        else()
          list(APPEND alone ${src})
        endif()
      endforeach()
      set(found ${alone})
      string(REPLACE "/" "_" stem ${dir})
      kz_unity_batches(batches ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${stem} ${KZ_UNITY_BATCH} ${cpp})
      list(APPEND found ${batches})
    endif()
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
  # <target>_outside: the libraries outside the runtime that the area links, filled in by
  # kz_shared_runtime; made here, where those libraries' imported targets are seen.
  add_library(${target}_outside INTERFACE)
endfunction()

# kz_precompile(<target> <header>...): parse the given headers once for the whole target (a
# precompiled header, forced ahead of every source) instead of once per source. Worth it where many
# small sources share a large set of headers; list only headers that no source configures with a
# macro of its own (the header is already in when the source starts). Name the project's headers
# relative to the repository root ([["runner/gc/GC.h"]]): an absolute path would put the clone's
# folder into every object's input and keep ccache from sharing them between clones. The launcher
# (cmake/pch-launcher.sh) makes the header itself without the cache and from a fresh output, and
# gives ccache the two sloppiness items it needs to cache the sources that use it.
function(kz_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  kz_precompile_ccache(${target})
endfunction()

function(kz_precompile_ccache target)
  if(KZ_CCACHE)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 sh ${KZ_ROOT}/cmake/pch-launcher.sh ${KZ_CCACHE})
  endif()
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

# ---- Shared runtime for the tests (KZ_SHARED_RUNTIME) ----

# Runtime sources that belong to each program rather than to the shared runtime (they compile alone,
# outside the unity batches): the memory manager defines the program's global operator new and
# delete, which replace the standard ones only from the executable itself (the sanitizer's library
# is searched before any other shared library, so a definition in libkzruntime.so would never be
# used). Each test executable links this object; the shared runtime takes the manager from it.
set(KZ_PROGRAM_SOURCES runner/platform/MemoryManager.cpp)

# kz_shared_runtime(<area>...): kzruntime_shared (libkzruntime.so) holds every object of the given
# runtime areas but KZ_PROGRAM_SOURCES', kzgame_shared (libkzgame.so) every object of game_units: a
# test may reach any part, and each object's static initialisers run as in a program. Each links the
# libraries outside the runtime that its areas link (SDL, json-c ...: <area>_outside), publicly, for
# the tests that call them too. game_units stops linking the runtime's static group, or the game's
# library would take a second copy of the runtime's objects; the static game program links that
# group on its own.
function(kz_shared_runtime)
  set(areas ${ARGN})
  set(objects)
  foreach(lib ${areas} game_units)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    set(outside)
    foreach(dep ${deps})
      if(dep AND NOT dep STREQUAL "kz_runtime" AND NOT dep IN_LIST areas AND NOT dep STREQUAL "game_units")
        list(APPEND outside ${dep})
      endif()
    endforeach()
    set_property(TARGET ${lib}_outside PROPERTY INTERFACE_LINK_LIBRARIES ${outside})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT lib STREQUAL "game_units")
      list(APPEND objects "$<TARGET_OBJECTS:${lib}>")
    endif()
  endforeach()
  set(runtime_outside)
  foreach(lib ${areas})
    list(APPEND runtime_outside ${lib}_outside)
  endforeach()
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(deps game_units ${prop})
    list(REMOVE_ITEM deps kz_runtime)
    list(APPEND deps ${runtime_outside})
    set_property(TARGET game_units PROPERTY ${prop} ${deps})
  endforeach()
  set(program)
  foreach(src ${KZ_PROGRAM_SOURCES})
    get_filename_component(name ${src} NAME)
    string(REPLACE "." "\\." name ${name})
    list(APPEND program ${name})
  endforeach()
  list(JOIN program "|" program)
  set(program "/(${program})\\.o$")
  add_library(kzruntime_shared SHARED "$<FILTER:${objects},EXCLUDE,${program}>")
  target_link_libraries(kzruntime_shared PUBLIC ${runtime_outside})
  target_include_directories(kzruntime_shared INTERFACE ${KZ_ROOT})
  add_library(kz_program_objects INTERFACE)
  target_sources(kz_program_objects INTERFACE "$<FILTER:${objects},INCLUDE,${program}>")
  add_library(kzgame_shared SHARED "$<TARGET_OBJECTS:game_units>")
  target_link_libraries(kzgame_shared PUBLIC kzruntime_shared game_units_outside)
  set_target_properties(kzruntime_shared kzgame_shared PROPERTIES LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  set_target_properties(kzruntime_shared PROPERTIES OUTPUT_NAME kzruntime)
  set_target_properties(kzgame_shared PROPERTIES OUTPUT_NAME kzgame)
endfunction()

# kz_link_tests_shared(<folder>): every executable defined in the folder or below it links the
# shared libraries in place of the static runtime and game (their build RPATH finds them in the
# build tree), and the program's own runtime objects (KZ_PROGRAM_SOURCES). The shared libraries
# come first on its link line, so the static libraries that still name the runtime (kzrec, the data
# tools) take none of its objects: the linker finds those symbols already defined.
function(kz_link_tests_shared dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    set(shared)
    if("game_units" IN_LIST libs)
      list(APPEND shared kzgame_shared)
    endif()
    if("kz_runtime" IN_LIST libs OR shared)
      list(APPEND shared kzruntime_shared kz_program_objects)
    endif()
    if(shared)
      list(REMOVE_ITEM libs kz_runtime game_units)
      set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${shared} ${libs})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kz_link_tests_shared(${sub})
  endforeach()
endfunction()
