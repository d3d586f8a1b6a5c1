// Skips: a program whose cases skipped, for want of material or of anything
// else, is reported as skipped to CTest unless something else in it failed,
// with each skipped case and its reason told last; an entry whose filter
// picks no case fails; a check left unmade is kept for its own entry. The
// material's folder is the one the build was configured with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestMaterial.h"

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    int exit = -1;  // -1: it did not exit
    std::string output;
};

// The probe with these of its cases, in this environment ("NAME=value ...").
ProbeRun Probe(const std::string& filter, const std::string& environment = "")
{
    const fs::path out = fs::temp_directory_path() / ("kvtest_probe_" + std::to_string(::getpid()) + ".txt");
    const std::string command = "env " + environment + " '" +
                                (fs::path(kvtest::BinDir()) / "kvtest_material_probe").string() +
                                "' --gtest_filter='" + filter + "' > '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ProbeRun run;
    run.exit = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    fs::remove(out);
    return run;
}

}  // namespace

TEST(Skips, AProgramThatSkippedEndsSkippedOnlyWhenNothingFailed)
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
        // A skip for want of a tool is a skip too, not a pass.
        {"MaterialProbe.NoTool", kvtest::kSkippedExit},
        {"MaterialProbe.NoTool:MaterialProbe.Passes", kvtest::kSkippedExit},
        {"MaterialProbe.NoTool:MaterialProbe.Fails", 1},
        {"MaterialProbe.Fails", 1},
        // An entry that runs no case is a mistake in the build.
        {"MaterialProbe.NoSuchCase", 1},
        {"-MaterialProbe.*", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Probe(c.filter).exit, c.exit) << c.filter;
}

TEST(Skips, EachSkippedCaseIsToldWithItsReasonAfterTheRun)
{
    const ProbeRun run = Probe("MaterialProbe.Absent:MaterialProbe.NoTool:MaterialProbe.Passes");
    ASSERT_EQ(run.exit, kvtest::kSkippedExit) << run.output;
    std::ostringstream absentLine;
    absentLine << kvtest::kSkipLine << "MaterialProbe.Absent: outside material not present: "
               << kvtest::Material("no such folder/no such file") << "\n";
    const std::string absent = absentLine.str();
    const std::string tool = std::string(kvtest::kSkipLine) + "MaterialProbe.NoTool: no-such-tool is not installed\n";
    const size_t atAbsent = run.output.find(absent), atTool = run.output.find(tool);
    ASSERT_NE(atAbsent, std::string::npos) << run.output;
    ASSERT_NE(atTool, std::string::npos) << run.output;
    // After GoogleTest's own summary, so that they close the output.
    EXPECT_GT(atAbsent, run.output.find("test suite ran")) << run.output;
    EXPECT_EQ(run.output.find(std::string(kvtest::kSkipLine) + "MaterialProbe.Passes"), std::string::npos);
}

TEST(Skips, ACheckLeftUnmadeIsKeptForItsEntryAndThePassStands)
{
    const fs::path notes = fs::temp_directory_path() / ("kvtest_notes_" + std::to_string(::getpid()) + ".txt");
    // What an earlier run left is not taken for this one's.
    std::ofstream(notes) << "schema: an earlier run\n";
    ProbeRun run = Probe("MaterialProbe.Unchecked", "KV_CHECK_NOTES='" + notes.string() + "'");
    EXPECT_EQ(run.exit, 0) << run.output;
    std::ifstream in(notes);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "schema: no schema in the probe's material\n");

    // A run under no entry that reports the check: the program ends skipped.
    std::ofstream(notes) << "schema: an earlier run\n";
    ProbeRun alone = Probe("MaterialProbe.Unchecked");
    EXPECT_EQ(alone.exit, kvtest::kSkippedExit) << alone.output;
    EXPECT_NE(alone.output.find(std::string(kvtest::kSkipLine) +
                                "MaterialProbe.Unchecked: no schema in the probe's material\n"),
              std::string::npos)
        << alone.output;

    // Nothing unmade: the notes are left empty.
    run = Probe("MaterialProbe.Passes", "KV_CHECK_NOTES='" + notes.string() + "'");
    EXPECT_EQ(run.exit, 0) << run.output;
    EXPECT_EQ(fs::file_size(notes), 0u);
    fs::remove(notes);
}

TEST(OutsideMaterial, ARunMayNameAnotherFolder)
{
    const ProbeRun run = Probe("MaterialProbe.Absent", "KV_TEST_MATERIAL=/");
    EXPECT_EQ(run.exit, kvtest::kSkippedExit) << run.output;
    EXPECT_NE(run.output.find("outside material not present: \"/no such folder/no such file\""), std::string::npos)
        << run.output;
}

TEST(OutsideMaterial, FolderIsBesideTheCheckoutByDefault)
{
    // The build's default, ../shared/data from the source tree's root, as
    // this test program finds the tree.
    const fs::path expected = fs::weakly_canonical(fs::path(kvtest::TestsDir()) / ".." / ".." / "shared" / "data");
    const fs::path configured = fs::weakly_canonical(kvtest::MaterialDir());
    if (configured != expected)
        GTEST_SKIP() << "this build or this run names another folder: " << configured;
    EXPECT_EQ(kvtest::Material("gnss/x.log"), configured / "gnss/x.log");
}
