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
# One GoogleTest program, registered with CTest (kv_register_test): the
# program starts once per entry and runs all the entry's cases, so the
# sanitizers' start, the resource modules and the fonts are paid once per
# program, not once per case. A failure names its cases in the output
# ("[  FAILED  ] Suite.Case"); one case runs alone with the program's own
# --gtest_filter=Suite.Case.
function(kv_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kvtest_main kvtest_data GTest::gtest GTest::gmock)
  # KV_TEST_DATA_DIR and the other places a test looks things up.
  kv_test_compile_settings(${T_NAME})
  kv_register_test(${T_NAME})
endfunction()

# The environment of a test entry: the sanitizers' settings, serial ports
# that see no device of the machine's own (a folder that does not exist), and
# the build's own tools first on the PATH (tests/CMakeLists.txt).
function(kv_test_environment entry)
  set_tests_properties(${entry} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;KV_SERIAL_DEVICES=${PROJECT_BINARY_DIR}/no-serial-devices")
  if(KV_TEST_TOOLS_DIR)
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${KV_TEST_TOOLS_DIR}")
  endif()
endfunction()

# kv_register_test(<program> [NAME <test name>] [TIMEOUT <seconds>])
# The CTest entry of a GoogleTest program (named as the program unless told).
# A program that hangs fails after its time limit instead of holding the run;
# the limit is for a whole program on a loaded two-core machine. A program
# whose cases skipped and failed nothing ends with 77 (tests/support/
# TestMain.cpp): reported as skipped, not passed. The entry's groups and
# checks (kv_test_group, kv_test_check) get entries of their own beside it;
# they are declared before the program's folder is read, and the entries are
# made at the end of that folder's CMakeLists.txt.
function(kv_register_test program)
  cmake_parse_arguments(R "" "NAME;TIMEOUT" "" ${ARGN})
  if(NOT R_NAME)
    set(R_NAME ${program})
  endif()
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 900)
  endif()
  set_property(GLOBAL PROPERTY KV_ENTRY_${R_NAME}_PROGRAM ${program})
  set_property(GLOBAL PROPERTY KV_ENTRY_${R_NAME}_TIMEOUT ${R_TIMEOUT})
  set_property(GLOBAL APPEND PROPERTY KV_REGISTERED_ENTRIES ${R_NAME})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _kv_add_test_entries [[${R_NAME}]])")
endfunction()

function(_kv_add_test_entry name timeout)
  kv_test_environment(${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE 77)
endfunction()

function(_kv_add_test_entries name)
  get_property(program GLOBAL PROPERTY KV_ENTRY_${name}_PROGRAM)
  get_property(timeout GLOBAL PROPERTY KV_ENTRY_${name}_TIMEOUT)
  get_property(groups GLOBAL PROPERTY KV_ENTRY_${name}_GROUPS)
  get_property(checks GLOBAL PROPERTY KV_ENTRY_${name}_CHECKS)
  # Each group: its own entry on its filter, and left out of the program's.
  set(excluded "")
  foreach(group IN LISTS groups)
    string(REPLACE "|" ";" parts "${group}")
    list(GET parts 0 need)
    list(GET parts 1 filter)
    add_test(NAME ${name}.${need} COMMAND ${program} "--gtest_filter=${filter}"
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    _kv_add_test_entry(${name}.${need} ${timeout})
    list(APPEND excluded ${filter})
  endforeach()
  set(command ${program})
  if(excluded)
    list(JOIN excluded ":" filter)
    list(APPEND command "--gtest_filter=-${filter}")
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  _kv_add_test_entry(${name} ${timeout})
  # Each check: reported after the program's entry ran, from what it wrote.
  if(checks)
    set(notes ${CMAKE_CURRENT_BINARY_DIR}/${name}.unchecked)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "KV_CHECK_NOTES=${notes}")
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
    foreach(check IN LISTS checks)
      add_test(NAME ${name}.${check}
               COMMAND ${CMAKE_COMMAND} -DNOTES=${notes} -DCHECK=${check}
                       -P ${PROJECT_SOURCE_DIR}/cmake/KvReportCheck.cmake)
      set_tests_properties(${name}.${check} PROPERTIES FIXTURES_REQUIRED ${name}
                                                       SKIP_REGULAR_EXPRESSION "Skipped: ")
    endforeach()
  endif()
endfunction()

# kv_test_group(<entry> <need> <filter>)
# The cases of a test entry that need something a machine may lack, outside
# material above all: run by an entry of their own, <entry>.<need>
# ("app_gnss_drivers_test_nmea.captures"), with the GoogleTest filter
# <filter> ("Suite.*:Other.Case"), and left out of <entry>. Where the
# material is absent, <entry>.<need> is reported skipped and <entry> passes
# or fails on the other cases. The program starts once more, not once a case.
function(kv_test_group entry need filter)
  set_property(GLOBAL APPEND PROPERTY KV_ENTRY_${entry}_GROUPS "${need}|${filter}")
  set_property(GLOBAL APPEND PROPERTY KV_DECLARED_ENTRIES ${entry})
endfunction()

# kv_test_check(<entry> <check>)
# A check inside a longer case of <entry> (a screen walk's job file
# validated against a schema) that needs outside material: the case tells it
# unchecked with kvtest::UncheckedWithout("<check>", why) and passes on what
# it did check; the entry <entry>.<check> reports the check after <entry>
# ran: skipped with its reason, or passed.
function(kv_test_check entry check)
  set_property(GLOBAL APPEND PROPERTY KV_ENTRY_${entry}_CHECKS ${check})
  set_property(GLOBAL APPEND PROPERTY KV_DECLARED_ENTRIES ${entry})
endfunction()

# Fails the configuration for a group or check whose entry no program has.
function(kv_expect_declared_entries)
  get_property(declared GLOBAL PROPERTY KV_DECLARED_ENTRIES)
  get_property(registered GLOBAL PROPERTY KV_REGISTERED_ENTRIES)
  foreach(entry IN LISTS declared)
    if(NOT entry IN_LIST registered)
      message(FATAL_ERROR "A test group or check names the entry ${entry}, which no test program has")
    endif()
  endforeach()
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
