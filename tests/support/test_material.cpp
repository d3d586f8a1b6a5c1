// Outside material: a program that goes without it is reported as skipped
// to CTest, unless something else in it failed, and the folder is the one
// the build was configured with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestMaterial.h"

namespace {

namespace fs = std::filesystem;

// The probe's exit code with these of its cases; -1 when it did not exit.
int Probe(const std::string& filter)
{
    const std::string command = "'" + (fs::path(kvtest::BinDir()) / "kvtest_material_probe").string() +
                                "' --gtest_filter='" + filter + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(OutsideMaterial, AbsentIsASkipOnlyWhenNothingFailed)
{
    struct Case {
        const char* filter;
        int exit;
    };
    const Case cases[] = {
        {"MaterialProbe.Passes", 0},
        {"MaterialProbe.Absent", kvtest::kSkippedExit},
        {"MaterialProbe.Absent:MaterialProbe.Passes", kvtest::kSkippedExit},
        {"MaterialProbe.Absent:MaterialProbe.Fails", 1},
        {"MaterialProbe.Fails", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Probe(c.filter), c.exit) << c.filter;
}

TEST(OutsideMaterial, FolderIsBesideTheCheckoutByDefault)
{
    // The build's default, ../shared/data from the source tree's root, as
    // this test program finds the tree.
    const fs::path expected = fs::weakly_canonical(fs::path(kvtest::TestsDir()) / ".." / ".." / "shared" / "data");
    const fs::path configured = fs::weakly_canonical(kvtest::MaterialDir());
    if (configured != expected)
        GTEST_SKIP() << "this build names another folder: " << configured;
    EXPECT_EQ(kvtest::Material("gnss/x.log"), configured / "gnss/x.log");
}
