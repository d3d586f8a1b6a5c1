// Where a test finds outside material (receiver captures, schemas, sample
// jobs that are not ours to commit): one folder, KV_TEST_MATERIAL of the
// build (by default ../shared/data beside the checkout), found at run time
// from the test program's own place as TestData.h finds tests/, so that no
// compiled test names a folder of the machine it was built on.
//
// A test whose material is absent skips through KV_SKIP_WITHOUT_MATERIAL or
// KV_MATERIAL_SKIP. GoogleTest counts a skip as a pass; a program that
// skipped for want of material and failed nothing else therefore ends with
// kSkippedExit, which CTest reports as a skip (kv_register_test).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace kvtest {

// The material's folder.
const std::filesystem::path& MaterialDir();
// A file or folder in it, by its way from there ("gnss/hemisphere-bin.log").
std::filesystem::path Material(const std::filesystem::path& relative);

// The exit code CTest takes for a skipped test program.
constexpr int kSkippedExit = 77;
// Marks the program as having gone without material: when it ends with no
// failure, it ends with kSkippedExit.
void NoteMissingMaterial();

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
