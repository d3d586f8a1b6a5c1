// The raw-data log loses nothing to a crash: a child program stores points
// and logs them, acknowledging each, and is killed at seeded moments, run
// after run, in both forms; and logs cut at every byte take their next
// records readably.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "RawLogCrashRecords.h"
#include "RawLogTesting.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace {

namespace fs = std::filesystem;

using rawlog_test::W;

std::string LogName(int enciphered) { return enciphered ? "Job.rae" : "Job.raw"; }

std::vector<CString> ReadLog(const std::string& path, int enciphered) { return rawlog_test::ReadLog(W(path), enciphered); }

// The lines one whole run of the child writes, by the same writer calls.
std::vector<CString> ReferenceRun(const std::string& folder, int run, int count)
{
    const std::string path = folder + "/reference.raw";
    fs::remove(path);
    CTDSRaw raw;
    raw.SetFileName(W(path));
    // A bulk run: the reference needs no sync per record.
    raw.Open(1);
    raw.SetAutoFlush(0);
    const Pnt station = rawlog_crash::Station();
    for (int i = 0; i < count; ++i) {
        const Pnt p = rawlog_crash::Point(run, i);
        raw.WriteStorePoint(p);
        raw.WriteSideShot(station, p, rawlog_crash::Observation(i));
    }
    raw.Close();
    std::vector<CString> lines = ReadLog(path, 0);
    fs::remove(path);
    return lines;
}

struct ChildRun {
    int acknowledged = 0;
    int status = 0;
};

// Runs the child until it has acknowledged killAfter points, kills it, and
// reaps it; the acknowledgements it wrote before it died are counted too.
ChildRun RunChild(const std::string& folder, int enciphered, int run, int count, int killAfter)
{
    const std::string child = (fs::read_symlink("/proc/self/exe").parent_path() / "app_rawdata_rawlog_crash_child").string();
    ChildRun result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const std::string enc = std::to_string(enciphered);
    const std::string runText = std::to_string(run);
    const std::string countText = std::to_string(count);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl(child.c_str(), child.c_str(), folder.c_str(), enc.c_str(), runText.c_str(), countText.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    bool killed = false;
    char buffer[256];
    for (;;) {
        if (!killed && result.acknowledged >= killAfter) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            result.acknowledged += buffer[i] == '\n' ? 1 : 0;
    }
    ::close(fds[0]);
    while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

// The log as the runs so far left it: each run's lines are a beginning of
// what a whole run writes, reaching at least the last acknowledged point's
// records; in the plain form a run may end in one cut line.
void CheckLog(const std::string& folder, int enciphered, const std::vector<std::vector<CString>>& reference,
              const std::vector<int>& acknowledged)
{
    // A copy is read, so that mending its tail is left to the next run.
    const std::string copy = folder + "/check_" + LogName(enciphered);
    std::vector<CString> lines;
    // A run killed before its first record leaves no log.
    if (fs::exists(folder + "/" + LogName(enciphered))) {
        fs::copy_file(folder + "/" + LogName(enciphered), copy, fs::copy_options::overwrite_existing);
        lines = ReadLog(copy, enciphered);
        fs::remove(copy);
    }
    size_t at = 0;
    for (size_t run = 0; run < reference.size(); ++run) {
        const std::vector<CString>& whole = reference[run];
        size_t k = 0;
        while (at < lines.size() && k < whole.size() && lines[at] == whole[k]) {
            ++at;
            ++k;
        }
        // Through the observation record of the last acknowledged point.
        size_t needed = 0;
        if (acknowledged[run] > 0) {
            const CString last = L"SS,OPSTN,FP" + rawlog_crash::Point(static_cast<int>(run), acknowledged[run] - 1).GetIdTxt() + L",";
            while (needed < whole.size() && whole[needed].Left(last.GetLength()) != last)
                ++needed;
            ++needed;
        }
        EXPECT_GE(k, needed) << "run " << run << " lost acknowledged records";
        if (at < lines.size() && k < whole.size() && lines[at] != whole[k]) {
            const bool torn = lines[at].GetLength() < whole[k].GetLength() &&
                              whole[k].Left(lines[at].GetLength()) == lines[at];
            if (torn) {
                EXPECT_FALSE(enciphered) << "run " << run << " left a cut block: " << lines[at].ToUtf8();
                ++at;
            }
        }
    }
    EXPECT_EQ(at, lines.size()) << "lines after the last run: " << (at < lines.size() ? lines[at].ToUtf8() : "");
}

void CheckTable(const std::string& folder, int enciphered, const std::vector<int>& acknowledged)
{
    ProjectTestApp app;
    CSvPnts store;
    app.points = &store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    ASSERT_EQ(group->OpenDatabase(W(folder + "/Job.dbf")), 1);
    group->LoadAllPoints();
    for (size_t run = 0; run < acknowledged.size(); ++run) {
        for (int i = 0; i < acknowledged[run]; ++i) {
            const Pnt p = rawlog_crash::Point(static_cast<int>(run), i);
            CgPointKV* found = store.FindPoint(p.GetIdTxt());
            ASSERT_NE(found, nullptr) << p.GetIdTxt().ToUtf8();
            EXPECT_DOUBLE_EQ(found->getNorthing(), p.northing);
        }
    }
    store.ReleasePoints();

    // The log alone rebuilds them: re-processed into an empty project,
    // keeping what is stored, every acknowledged point is there again.
    std::filesystem::remove(folder + "/Rebuilt.dbf");
    auto* rebuilt = new CgPointsKV(&TheLXDoc());
    store.SetPoints(rebuilt);
    ASSERT_EQ(rebuilt->OpenDatabase(W(folder + "/Rebuilt.dbf")), 1);
    CTDSRaw reader;
    reader.SetEnciphered(enciphered);
    reader.SetPointStore(&store);
    ASSERT_EQ(reader.OpenAndProcess(W(folder + "/" + LogName(enciphered)), 2), 1);
    for (size_t run = 0; run < acknowledged.size(); ++run) {
        for (int i = 0; i < acknowledged[run]; ++i) {
            const Pnt p = rawlog_crash::Point(static_cast<int>(run), i);
            CgPointKV* found = store.FindPoint(p.GetIdTxt());
            ASSERT_NE(found, nullptr) << "re-processed " << p.GetIdTxt().ToUtf8();
            EXPECT_DOUBLE_EQ(found->getNorthing(), p.northing);
        }
    }
    store.ReleasePoints();
}

class RawLogCrash : public ::testing::TestWithParam<int> {};

TEST_P(RawLogCrash, EveryAcknowledgedRecordSurvivesAKill)
{
    const int enciphered = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kRuns = 8;
    constexpr int kCount = 30;
    std::mt19937 random(enciphered ? 3838u : 8383u);
    std::uniform_int_distribution<int> moment(0, kCount);
    std::vector<std::vector<CString>> reference;
    std::vector<int> acknowledged;
    for (int run = 0; run < kRuns; ++run) {
        // The last run is let finish: its records follow whatever the kills
        // before it left.
        const int killAfter = run == kRuns - 1 ? kCount + 1 : moment(random);
        const ChildRun result = RunChild(dir.path(), enciphered, run, kCount, killAfter);
        if (run == kRuns - 1) {
            ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
            EXPECT_EQ(result.acknowledged, kCount);
        } else {
            ASSERT_TRUE((WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL) ||
                        (WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0))
                << "child failed: " << result.status;
            EXPECT_GE(result.acknowledged, std::min(killAfter, kCount));
        }
        reference.push_back(ReferenceRun(dir.path(), run, kCount));
        acknowledged.push_back(result.acknowledged);
        CheckLog(dir.path(), enciphered, reference, acknowledged);
        CheckTable(dir.path(), enciphered, acknowledged);
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, RawLogCrash, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("Enciphered") : std::string("Plain");
                         });

// A log cut at any byte, as a write broken off by a crash leaves it, takes
// the next run's records readably and keeps every whole record before the
// cut.
TEST(RawLogTornTail, EveryCutIsMendedByTheNextRun)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (int enciphered = 0; enciphered <= 1; ++enciphered) {
        const std::string path = dir.file(LogName(enciphered));
        std::vector<CString> records;
        {
            CTDSRaw raw;
            raw.SetEnciphered(enciphered);
            raw.SetFileName(W(path));
            for (int i = 0; i < 3; ++i) {
                const Pnt p = rawlog_crash::Point(0, i);
                raw.WriteStorePoint(p);
                records.push_back(rawlog_crash::StoreRecord(p));
            }
        }
        const std::string whole = TempDir::read(path);
        const CString next = L"--next run";
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            TempDir::write(path, whole.substr(0, cut));
            CTDSRaw raw;
            raw.SetEnciphered(enciphered);
            raw.SetFileName(W(path));
            ASSERT_EQ(raw.WriteLine(next), 1);
            const std::vector<CString> lines = ReadLog(path, enciphered);
            ASSERT_FALSE(lines.empty()) << "cut " << cut;
            EXPECT_EQ(lines.back(), next) << "form " << enciphered << " cut " << cut;
            // Whole records before the cut, then at most one cut line (plain).
            size_t k = 0;
            while (k + 1 < lines.size() && k < records.size() && lines[k] == records[k])
                ++k;
            const size_t extra = lines.size() - 1 - k;
            EXPECT_LE(extra, enciphered ? 0u : 1u) << "form " << enciphered << " cut " << cut;
            // Nothing whole is lost: every record that ended before the cut.
            size_t before = 0;
            for (size_t end = 0, i = 0; i < records.size(); ++i) {
                end += enciphered ? 2 + (records[i].GetLength() / 8 + 1) * 8 : records[i].GetLength() + 1;
                if (end <= cut)
                    ++before;
            }
            EXPECT_GE(k, before) << "form " << enciphered << " cut " << cut;
        }
    }
}

}  // namespace
