// Where a test finds outside material (receiver captures, schemas, sample
// jobs that are not ours to commit): one folder, KV_TEST_MATERIAL of the
// build (by default ../shared/data beside the checkout), found at run time
// from the test program's own place as TestData.h finds tests/, so that no
// compiled test names a folder of the machine it was built on. The
// environment's KV_TEST_MATERIAL, when set, names another folder for one run
// (an empty or missing one: a run as on a machine without the material).
//
// A case whose material is absent skips through KV_SKIP_WITHOUT_MATERIAL or
// KV_MATERIAL_SKIP. A program that skipped a case and failed nothing ends
// with kSkippedExit, which CTest reports as a skip (TestMain.cpp); such cases
// are run by a CTest entry of their own (kv_test_group), so that the rest of
// the program passes or fails on its own. A check inside a longer case (a
// screen walk's file validated against a schema) that goes without its
// material is told with kvtest::UncheckedWithout: CTest reports it under the
// check's own entry (kv_test_check) and the case passes on what it checked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// The material's folder.
const std::filesystem::path& MaterialDir();
// A file or folder in it, by its way from there ("gnss/hemisphere-bin.log").
std::filesystem::path Material(const std::filesystem::path& relative);

// The exit code CTest takes for a skipped test program.
constexpr int kSkippedExit = 77;
// How each skipped case is told at the end of the program's output:
// "Skipped Suite.Case: reason".
constexpr const char* kSkipLine = "Skipped ";
// Marks the program as having gone without material: when it ends with no
// failure, it ends with kSkippedExit.
void NoteMissingMaterial();
bool WentWithoutMaterial();
// A check (a short name the build gives it an entry by, "schema") that this
// run could not make for want of `what`. Kept for the check's CTest entry
// when the program runs under one; otherwise as NoteMissingMaterial, and
// told with the case's skips.
void UncheckedWithout(const std::string& check, const std::string& what);
// "Suite.Case: what" of each check left unmade under no entry of its own.
std::vector<std::string> UncheckedHere();

}  // namespace kvtest

// Skips the test, as one without its material; `what` is streamed into the
// message.
#define KV_MATERIAL_SKIP(what)                                                  \
    do {                                                                        \
        ::kvtest::NoteMissingMaterial();                                        \
        GTEST_SKIP() << "outside material not present: " << what;               \
    } while (0)

// Skips the test when `where` (a file or folder of the material) is absent.
#define KV_SKIP_WITHOUT_MATERIAL(where)                                         \
    do {                                                                        \
        const ::std::filesystem::path kv_material_path_ = (where);              \
        ::std::error_code kv_material_ec_;                                      \
        if (!::std::filesystem::exists(kv_material_path_, kv_material_ec_))     \
            KV_MATERIAL_SKIP(kv_material_path_);                                \
    } while (0)
