# Precompiled headers. Most of a sanitized compile is spent parsing the
# standard library, the window framework and (in a test) GoogleTest again in
# every file; each is parsed once per build instead. Two headers serve the
# whole build, one per kind of compile whose flags agree: the libraries
# (position-independent code) and the test programs (position-independent
# executables with GoogleTest). GCC falls back to the plain headers, with a
# warning, in a file whose flags the precompiled header does not fit; clang
# stops with an error.
#
# Only headers that nearly every file includes anyway and that seldom change
# are listed: a change to one of them recompiles everything that uses the
# precompiled header.
#
# The compiler cache keeps serving clones in other folders: the names below
# are found through the include path, so the generated header names no folder
# of the machine, and the cache is told (see the top CMakeLists.txt) to accept
# precompiled headers.

# KV_PRECOMPILED_HEADERS (the top CMakeLists.txt) turns them on or off.
set(kv_pch_enabled OFF)
if(KV_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(kv_pch_enabled ON)
endif()

set(kv_pch_std_headers
  <algorithm> <array> <atomic> <cmath> <condition_variable> <cstdarg> <cstddef> <cstdint>
  <cstdio> <cstdlib> <cstring> <deque> <functional> <limits> <list> <map> <memory> <mutex>
  <optional> <ostream> <set> <span> <sstream> <string> <string_view> <thread> <tuple>
  <unordered_map> <unordered_set> <utility> <vector>)
# The window framework and what it stands on (core strings, drawing).
set(kv_pch_framework_headers [["core/CString.h"]] [["framework/CDialog.h"]] [["framework/CWinApp.h"]])

# A target whose only use is to build a precompiled header for others.
function(kv_pch_holder name)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kvpch/${name}.cpp
       CONTENT "// Builds the precompiled header that other targets reuse.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/kvpch/${name}.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  # clang writes the time into a precompiled header, which would keep the
  # compiler cache from serving the files that use it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

if(kv_pch_enabled)
  kv_pch_holder(kvpch_lib)
  target_precompile_headers(kvpch_lib PRIVATE ${kv_pch_std_headers} ${kv_pch_framework_headers})
endif()

# Called once every target is defined: the precompiled header for every
# library of the build that compiles C++ of its own, and for every test
# program. A library's flags differ from the holder's only in its own export
# definition, which no listed header reads. A target that takes _REENTRANT
# from a library's compile flags (SDL's) compiles without: the C library's
# headers read it, so the precompiled header would not fit.
function(kv_precompile_targets)
  kv_pch_collect_targets(${PROJECT_SOURCE_DIR} all)
  foreach(t IN LISTS all)
    get_target_property(ownFlags ${t} KV_OWN_COMPILE_FLAGS)
    if(t MATCHES "^kvpch_" OR ownFlags)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    get_target_property(test ${t} KV_TEST_PROGRAM)
    set(fits ${kv_pch_enabled})
    if(fits)
      kv_pch_fits(${t} fits)
    endif()
    if(test AND fits AND TARGET kvpch_test)
      target_precompile_headers(${t} REUSE_FROM kvpch_test)
    elseif(test)
      target_compile_options(${t} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/TestData.h)
    elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" AND srcs AND fits)
      target_precompile_headers(${t} REUSE_FROM kvpch_lib)
    endif()
  endforeach()
endfunction()

# A library found through pkg-config is seen only in its own folder; its
# compile flags stay in the cache as <prefix>_CFLAGS_OTHER.
function(kv_pch_fits target out)
  set(fits TRUE)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    set(flags "")
    if(lib MATCHES "^PkgConfig::(.+)$")
      get_property(flags CACHE ${CMAKE_MATCH_1}_CFLAGS_OTHER PROPERTY VALUE)
    elseif(TARGET ${lib})
      get_target_property(opts ${lib} INTERFACE_COMPILE_OPTIONS)
      get_target_property(defs ${lib} INTERFACE_COMPILE_DEFINITIONS)
      set(flags "${opts};${defs}")
    endif()
    if(flags MATCHES "(^|;)(-D)?_REENTRANT(;|=|$)")
      set(fits FALSE)
    endif()
  endforeach()
  set(${out} ${fits} PARENT_SCOPE)
endfunction()

function(kv_pch_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kv_pch_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The precompiled test header, made where GoogleTest has been found.
function(kv_precompile_tests)
  if(NOT kv_pch_enabled)
    return()
  endif()
  kv_pch_holder(kvpch_test)
  # As a test program is compiled: an executable's position-independent code.
  set_target_properties(kvpch_test PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(kvpch_test PRIVATE -fPIE ${kv_test_code_options})
  target_include_directories(kvpch_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(kvpch_test PRIVATE GTest::gtest)
  target_precompile_headers(kvpch_test PRIVATE
    [["TestData.h"]] ${kv_pch_std_headers} ${kv_pch_framework_headers} <gtest/gtest.h>)
endfunction()

# kv_test_compile_settings(<program>): how a test program's own files are
# compiled: the test code's checks (see the top CMakeLists.txt) and, first of
# all, TestData.h (where it finds its material), in the precompiled test
# header that holds it or on its own (kv_precompile_targets).
function(kv_test_compile_settings program)
  target_compile_options(${program} PRIVATE ${kv_test_code_options})
  set_property(TARGET ${program} PROPERTY KV_TEST_PROGRAM TRUE)
endfunction()
