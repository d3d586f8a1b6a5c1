# The entry of one check inside a longer test case (kv_test_check): run after
# the case's own entry, it reads what that run could not check (NOTES, one
# "check: why" line each) and tells CHECK as skipped, with its reason, or as
# made.
if(NOT EXISTS "${NOTES}")
  message(FATAL_ERROR "${NOTES} is missing: the entry that makes the check ${CHECK} did not run")
endif()
file(STRINGS "${NOTES}" lines REGEX "^${CHECK}: ")
if(lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^${CHECK}: " "" why "${line}")
    message("Skipped: ${why}")
  endforeach()
else()
  message("Checked: ${CHECK}")
endif()
