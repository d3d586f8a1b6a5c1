/*
 * Works out folders from the place of the running executable and keeps count of the checks that
 * had to go without outside material. Each folder is computed on the first call and held in a
 * function-local static, so the pointers and references handed out stay good until the program's
 * statics are destroyed. An unmade check goes either to the notes file or to a list in memory;
 * only the second way also sets the flag that WentWithoutMaterial reads.
 */
#include "TestData.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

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
    // A path whose tail doesn't exist is no error here: the part that exists is resolved and the
    // rest is normalized as text.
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
    static const fs::path dir = [] {
        const char* chosen = std::getenv("KV_TEST_MATERIAL");
        // A variable that is set but empty counts as unset. It is read once, so changing it after
        // the first call has no effect.
        return Resolved(chosen && *chosen ? fs::path(chosen) : fs::path(BinDir()) / KV_MATERIAL_FROM_BIN);
    }();
    return dir;
}

fs::path Material(const fs::path& relative) { return MaterialDir() / relative; }

namespace {

std::atomic<bool> g_withoutMaterial{false};
std::mutex g_uncheckedLock;
std::vector<std::string> g_unchecked;

}  // namespace

void NoteMissingMaterial() { g_withoutMaterial = true; }

bool WentWithoutMaterial() { return g_withoutMaterial; }

std::vector<std::string> UncheckedHere()
{
    const std::lock_guard<std::mutex> hold(g_uncheckedLock);
    return g_unchecked;
}

void UncheckedWithout(const std::string& check, const std::string& what)
{
    std::printf("not checked (%s): %s\n", check.c_str(), what.c_str());
    // The file is emptied by the program's main when it starts.
    const char* notes = std::getenv("KV_CHECK_NOTES");
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::lock_guard<std::mutex> hold(g_uncheckedLock);
    if (notes && *notes) {
        if (std::FILE* f = std::fopen(notes, "a")) {
            std::fprintf(f, "%s: %s\n", check.c_str(), what.c_str());
            // Buffered text may fail to reach the file until the close, so only a clean close
            // counts as noted; otherwise the check falls through to the list.
            if (std::fclose(f) == 0)
                return;
        }
    }
    const std::string told =
        (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("?")) + ": " + what;
    // The check's name is not part of the entry: two checks in one case with the same `what` are
    // kept once.
    if (std::find(g_unchecked.begin(), g_unchecked.end(), told) == g_unchecked.end())
        g_unchecked.push_back(told);
    NoteMissingMaterial();
}

}  // namespace kvtest
