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
# One GoogleTest program, registered with CTest as one test: the program
# starts once and runs all its cases, so the sanitizers' start, the resource
# modules and the fonts are paid once per program, not once per case. A
# failure names its cases in the output ("[  FAILED  ] Suite.Case"); one case
# runs alone with GTEST_FILTER=Suite.Case ctest -R <name>, or with the
# program's own --gtest_filter.
function(kv_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kvtest_data GTest::gtest GTest::gtest_main GTest::gmock)
  # KV_TEST_DATA_DIR and the other places a test looks things up.
  kv_test_compile_settings(${T_NAME})
  kv_register_test(${T_NAME})
endfunction()

# kv_register_test(<program> [NAME <test name>] [TIMEOUT <seconds>])
# The CTest entry of a GoogleTest program (named as the program unless told).
# A program that hangs fails after its time limit instead of holding the run;
# the limit is for a whole program on a loaded two-core machine. The serial
# ports see no device of the machine's own (a folder that does not exist). A
# program that went without its outside material and failed nothing ends
# with 77 (tests/support/TestMaterial.h): reported as skipped, not passed.
function(kv_register_test program)
  cmake_parse_arguments(R "" "NAME;TIMEOUT" "" ${ARGN})
  if(NOT R_NAME)
    set(R_NAME ${program})
  endif()
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 900)
  endif()
  add_test(NAME ${R_NAME} COMMAND ${program} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${R_NAME} PROPERTIES
    TIMEOUT ${R_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;KV_SERIAL_DEVICES=${PROJECT_BINARY_DIR}/no-serial-devices")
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
