// Where a test program finds the source tree's test material and the build's
// programs. Found at run time from the test program's own place, so that no
// compiled test names a folder of the machine it was built on: a clone in
// another folder reuses the compiled tests from the compiler cache. Every
// test program has this header included first by the build.
#pragma once

#include <string>

namespace kvtest {

// tests/ of the source tree, without a closing '/'.
const char* TestsDir();
// tests/data of the source tree: the committed fixtures.
const char* DataDir();
// The folder the test program runs from (the build's program folder).
const char* BinDir();
// Programs/ of the build: the program folder laid out as installed.
const char* ProgramDir();

}  // namespace kvtest

#define KV_TEST_DATA_DIR (::kvtest::DataDir())
