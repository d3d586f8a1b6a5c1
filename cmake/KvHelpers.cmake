# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order,
# so a new module is one folder and nothing else to register.
function(kv_add_subdirectories dir)
  if(IS_ABSOLUTE "${dir}")
    set(base "${dir}")
  else()
    set(base "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endif()
  if(NOT IS_DIRECTORY "${base}")
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${base}/${child}" AND EXISTS "${base}/${child}/CMakeLists.txt")
      add_subdirectory("${base}/${child}")
    endif()
  endforeach()
endfunction()

# kv_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; its cases are listed to CTest when the tests run, not
# at build time, so a build never runs sanitized code.
function(kv_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # The listing runs when CTest starts, perhaps beside other test runs on a
  # loaded machine: its time limit is generous (the default is five seconds).
  # A test that hangs fails after ten minutes instead of holding the run.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "${T_NAME}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      TIMEOUT 600
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# kv_add_folder_tests(PREFIX <prefix> LIBS <targets...>)
# One test program <prefix>_test_<x> per test_<x>.cpp of the current folder.
function(kv_add_folder_tests)
  cmake_parse_arguments(F "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    kv_add_test(NAME ${F_PREFIX}_${name} SOURCES ${src} LIBS ${F_LIBS})
  endforeach()
endfunction()
