#include "TestData.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "TestMaterial.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

fs::path SelfFolder()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// Joined and made canonical where it exists, so that messages show a plain path.
std::string Resolved(const fs::path& p)
{
    std::error_code ec;
    const fs::path c = fs::weakly_canonical(p, ec);
    return (ec ? p : c).string();
}

}  // namespace

const char* BinDir()
{
    static const std::string dir = Resolved(SelfFolder());
    return dir.c_str();
}

const char* TestsDir()
{
    // The build gives the way from its program folder to tests/, which is
    // the same in every clone laid out alike.
    static const std::string dir = Resolved(fs::path(BinDir()) / KV_TESTS_FROM_BIN);
    return dir.c_str();
}

const char* DataDir()
{
    static const std::string dir = std::string(TestsDir()) + "/data";
    return dir.c_str();
}

const char* ProgramDir()
{
    static const std::string dir = Resolved(fs::path(BinDir()) / KV_PROGRAMS_FROM_BIN);
    return dir.c_str();
}

const std::filesystem::path& MaterialDir()
{
    static const fs::path dir = Resolved(fs::path(BinDir()) / KV_MATERIAL_FROM_BIN);
    return dir;
}

fs::path Material(const fs::path& relative) { return MaterialDir() / relative; }

namespace {

// Ends a program that went without material, and failed nothing, with the
// code CTest reports as a skip. GoogleTest's own main has no later hook:
// this is the last event of the run, after every test and its output.
class SkippedExit : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest& unit) override
    {
        if (!unit.Passed())
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(kSkippedExit);
    }
};

}  // namespace

void NoteMissingMaterial()
{
    static const bool once = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new SkippedExit);
        return true;
    }();
    (void)once;
}

}  // namespace kvtest
