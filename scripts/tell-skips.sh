#!/usr/bin/env bash
# Tells, after a test run, each test case that was skipped and why, by the
# CTest entry that skipped it: the "Skipped" lines that the skipped entries
# wrote (tests/support/TestMain.cpp, cmake/KvReportCheck.cmake), read from
# the run's JUnit report (ctest --output-junit).
set -euo pipefail
report="$1"
[ -f "$report" ] || exit 0
python3 - "$report" <<'PY'
import sys
import xml.etree.ElementTree as ET

told = []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is None:
        continue
    out = case.findtext("system-out") or ""
    reasons = [line[len("Skipped: "):] if line.startswith("Skipped: ") else line[len("Skipped "):]
               for line in out.splitlines() if line.startswith(("Skipped ", "Skipped: "))]
    for reason in reasons or ["no reason written"]:
        told.append("  %s: %s" % (case.get("name"), reason))
if told:
    print("Skipped, and why:")
    print("\n".join(told))
PY
