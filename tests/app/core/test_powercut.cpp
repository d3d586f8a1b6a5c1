// The power goes in the middle of a bulk delete, a bulk import and a
// re-processing, at chosen steps of each (a write, a sync, a rename of a
// project file), in a process of its own: at the next open the log and the
// table agree, no point the log deleted is back, and the surveyor is told
// exactly what the open found and did, as the files left by the cut say.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "../../support/PowerCut.h"
#include "StartedApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "kits/CGridCtrl.h"
#include "ui/CLoadStr.h"

using kvtest::PowerCut;
using kvtest::read_text;
using kvtest::write_text;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }

void confirm_files(Session& session)
{
    session.on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
}

using Coordinates = std::array<double, 3>;

// The points a log stores: the last store or delete record of each name
// decides; and the names whose last record is a delete.
struct LoggedPoints {
    std::map<std::string, Coordinates> stored;
    std::set<std::string> deleted;
};

LoggedPoints logged_points(const std::string& log)
{
    LoggedPoints out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DP,PN", 0) == 0) {
            out.stored.erase(line.substr(5));
            out.deleted.insert(line.substr(5));
            continue;
        }
        if (line.rfind("SP,PN", 0) != 0)
            continue;
        const size_t n = line.find(",N ");
        const size_t e = line.find(",E ", n);
        const size_t z = line.find(",EL", e);
        if (n == std::string::npos || e == std::string::npos || z == std::string::npos)
            continue;
        const std::string name = line.substr(5, n - 5);
        out.deleted.erase(name);
        out.stored[name] = {std::strtod(line.c_str() + n + 3, nullptr), std::strtod(line.c_str() + e + 3, nullptr),
                            std::strtod(line.c_str() + z + 3, nullptr)};
    }
    return out;
}

// The live records of an xBase table, read from its bytes as the format
// lays them out: the record count, header and record lengths in the
// header, one 32-byte descriptor per field, a record's first byte '*' when
// it is deleted. A writer cut off between a record and the count leaves
// whole records past the count, which are the table's unless an end mark
// (0x1A) follows the counted ones. name -> northing, easting, elevation;
// and the file's record count (deleted ones too).
struct TableRecords {
    std::map<std::string, Coordinates> live;
    long records = 0;
    long long bytes = 0;
};

TableRecords table_records(const fs::path& file)
{
    TableRecords out;
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.bytes = static_cast<long long>(b.size());
    if (b.size() < 32)
        return out;
    auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
                                       static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8; };
    uint32_t count = u16(4) | static_cast<uint32_t>(u16(6)) << 16;
    const size_t header = u16(8), length = u16(10);
    std::map<std::string, std::pair<size_t, size_t>> fields;  // name -> offset, width
    size_t offset = 1;
    for (size_t at = 32; at + 32 <= header && b[at] != '\x0d'; at += 32) {
        const std::string name = b.substr(at, 11).c_str();
        const size_t width = static_cast<unsigned char>(b[at + 16]);
        fields[name] = {offset, width};
        offset += width;
    }
    uint32_t whole = static_cast<uint32_t>(length ? (b.size() - header) / length : 0);
    if (whole > count && header + count * length < b.size() && b[header + count * length] == '\x1a')
        whole = count;
    count = whole;
    out.records = static_cast<long>(count);
    auto text = [&](const char* record, const std::string& field) {
        const auto it = fields.find(field);
        if (it == fields.end())
            return std::string();
        std::string value(record + it->second.first, it->second.second);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    };
    for (uint32_t i = 0; i < count && header + (i + 1) * length <= b.size(); ++i) {
        const char* record = b.data() + header + i * length;
        if (record[0] == '*')
            continue;
        out.live[text(record, "NAME")] = {std::strtod(text(record, "NORTH").c_str(), nullptr),
                                          std::strtod(text(record, "EAST").c_str(), nullptr),
                                          std::strtod(text(record, "ELEVATION").c_str(), nullptr)};
    }
    return out;
}

std::string points_file(int first, int count)
{
    std::string text;
    // State-plane sizes in US survey feet: seven-digit northings.
    for (int i = first; i < first + count; ++i)
        text += std::to_string(i) + "," + std::to_string(1312000 + i) + ".125," + std::to_string(2456000 - i) +
                ".5," + std::to_string(100 + i % 50) + ".25,TOPO\n";
    return text;
}

struct CutFixture : kvtest::DocumentTest {
    fs::path dir, kept;
    static constexpr int kPoints = 6000;

    void make()
    {
        dir = make_project("Cut", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Cut.raw\nRAWEncrypt=0\n");
        kept = folder.root / "kept";
        write_text(folder.root / "first.csv", points_file(1, kPoints));
        write_text(folder.root / "more.csv", points_file(kPoints + 1, 3000));
    }
    // The project as the cut found it, for the next cut.
    void keep() { fs::copy(dir, kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing); }
    void restore()
    {
        fs::remove_all(dir);
        fs::copy(kept, dir, fs::copy_options::recursive);
    }

    // Runs work on the opened project in a process of its own, the power
    // cut at step cutAt (0: none); the steps the work took, or -1 when the
    // cut ended it. The work's process opens the project first.
    long long in_child(Session& session, CKestrovaApp& app, long long cutAt, const std::function<void()>& work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -2;
        confirm_files(session);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (app.OpenProject(W(dir)) != 1)
                ::_exit(2);
            PowerCut::Arm(dir.string(), cutAt, {(dir / "Cut.raw").string()});
            work();
            const long long steps = PowerCut::Steps();
            PowerCut::Disarm();
            if (::write(fds[1], &steps, sizeof steps) != sizeof steps)
                ::_exit(3);
            ::_exit(0);
        }
        ::close(fds[1]);
        long long steps = -1;
        const bool told = ::read(fds[0], &steps, sizeof steps) == sizeof steps;
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The project files handler the work's process used is still
        // queued here: the next open takes it.
        EXPECT_TRUE(WIFEXITED(status)) << status;
        if (WIFEXITED(status) && WEXITSTATUS(status) == PowerCut::kCutCode)
            return -1;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return told ? steps : -2;
    }

    // Opens the project after a cut and checks it: what the log and the
    // table left say what the open must find and tell; afterwards the table
    // holds exactly the log's points.
    // What the cuts left for the opens to settle, over a test's cuts.
    int settledDeletes = 0, settledMissing = 0, settledPending = 0, settledStray = 0;
    // The project's own files, as a whole run leaves them.
    std::set<std::string> known;

    static std::set<std::string> listing(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    void open_and_check(Session& session, CKestrovaApp& app, CKestrovaDoc& doc, const std::string& at)
    {
        SCOPED_TRACE(at);
        const LoggedPoints log = logged_points(read_text(dir / "Cut.raw"));
        const TableRecords table = table_records(dir / "Cut.dbf");
        const bool pending = fs::exists(dir / "Cut.raw.pending");
        int deletes = 0, unlogged = 0, missing = 0;
        for (const auto& [name, xyz] : table.live) {
            if (log.deleted.count(name))
                ++deletes;
            else if (!log.stored.count(name))
                ++unlogged;
        }
        for (const auto& [name, xyz] : log.stored)
            missing += table.live.count(name) ? 0 : 1;
        settledDeletes += deletes > 0 ? 1 : 0;
        settledMissing += missing > 0 ? 1 : 0;
        settledPending += pending ? 1 : 0;
        // The log is never behind the table, whatever instant the cut came.
        EXPECT_EQ(unlogged, 0) << "the table holds points the log never stored";

        std::vector<CString> told;
        auto tell = [&](int button) {
            session.on<CPrompt>([&told, button](WindowDriver& d) {
                told.push_back(d.text(IDC_PROMPT_MESSAGE));
                d.click(button);
            });
        };
        // What must be asked and told, in order: a re-processing cut short
        // is done again whole, which settles everything; else the points
        // the table lacks are offered back (and restored), then the deletes
        // the table did not follow are completed.
        std::vector<CString> expected;
        CString text;
        if (pending) {
            tell(IDOK);
            text.Format(CLoadStr(37625), W(dir / "Cut.raw").GetString());
            expected.push_back(text);
        } else {
            if (missing > 0) {
                tell(IDOK);
                tell(IDCANCEL);
                text.Format(CLoadStr::ForCount(37148, 37669, missing), missing);
                expected.push_back(text);
                text.Format(CLoadStr::ForCount(37149, 37652, missing), missing);
                expected.push_back(text);
            }
            if (deletes > 0) {
                tell(IDCANCEL);
                text.Format(CLoadStr::ForCount(31151, 31152, deletes), deletes);
                expected.push_back(text);
            }
        }
        // Whatever else the cut left is a write's temporary: removed, and
        // named, once the open has settled the rest.
        std::vector<std::string> stray;
        for (const std::string& name : listing(dir))
            if (!known.empty() && !known.count(name))
                stray.push_back(name);
        if (!stray.empty() && stray.size() <= 5) {
            ++settledStray;
            tell(IDCANCEL);
            std::string names;
            for (const std::string& name : stray)
                names += (names.empty() ? "" : ", ") + name;
            text.Format(CLoadStr(31153), CString::FromUtf8(names).GetString());
            expected.push_back(text);
        }
        // The project files dialog's handler was queued with the cut work.
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        EXPECT_EQ(session.pending_handlers(), 0u) << "fewer messages than the files call for";
        auto utf8 = [](const std::vector<CString>& texts) {
            std::vector<std::string> out;
            for (const CString& t : texts)
                out.push_back(t.ToUtf8());
            return out;
        };
        EXPECT_EQ(utf8(told), utf8(expected));
        for (const std::string& name : stray)
            EXPECT_FALSE(fs::exists(dir / name)) << name << " was left";

        // The table in memory and on disk against the log, point by point.
        const LoggedPoints after = logged_points(read_text(dir / "Cut.raw"));
        CgPointsKV* points = doc.GetPointStore()->GetPoints();
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(static_cast<size_t>(points->GetPointCount()), after.stored.size());
        for (const std::string& name : after.deleted)
            EXPECT_EQ(doc.GetPointStore()->FindPoint(CString::FromUtf8(name)), nullptr) << name << " is back";
        for (const auto& [name, point] : points->GetPointCollection()) {
            const auto it = after.stored.find(name.ToUtf8());
            ASSERT_NE(it, after.stored.end()) << name.ToUtf8() << " is in the table, not in the log";
            EXPECT_NEAR(it->second[0], point->getNorthing(), 5e-5) << name.ToUtf8();
            EXPECT_NEAR(it->second[1], point->getEasting(), 5e-5) << name.ToUtf8();
        }
        app.OnFileNew();
        const TableRecords written = table_records(dir / "Cut.dbf");
        EXPECT_EQ(written.live.size(), after.stored.size());
        EXPECT_FALSE(fs::exists(dir / "Cut.raw.pending"));
    }

    // The instants a cut is tried at: the first steps, a spread over the
    // work, the last ones.
    static std::vector<long long> instants(long long steps)
    {
        std::set<long long> at{1, 2};
        for (int k = 1; k < 6; ++k)
            at.insert(steps * k / 6);
        for (long long k = std::max(1LL, steps - 1); k <= steps; ++k)
            at.insert(k);
        std::vector<long long> out;
        for (long long k : at)
            if (k >= 1 && k <= steps)
                out.push_back(k);
        return out;
    }
};

void import_points(const fs::path& file)
{
    CDlgImportXYZ import;
    import.m_strPath = W(file);
    import.m_nFormat = 3;
    import.ImportFile();
}

}  // namespace

// A bulk delete of three quarters of the table, in chunks whose delete records
// reach the log before the table loses the points: a cut after a chunk's
// records leaves the table holding points the log deleted, which the next
// open deletes and counts; none comes back as a recovered point.
TEST_F(CutFixture, ACutInABulkDeleteIsCompletedAtTheNextOpen)
{
    make();
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        import_points(folder.root / "first.csv");
        ASSERT_EQ(doc.GetPointStore()->GetPointCount(), kPoints);
        app.OnFileNew();
        keep();
        auto work = [&] {
            CgPointsKV* points = doc.GetPointStore()->GetPoints();
            CGridCtrl grid;
            points->AttachGrid(&grid, 0);
            grid.SetSelectedRange(1, 1, kPoints * 3 / 4, grid.GetColumnCount() - 1);
            points->DeleteSelected(&grid);
            app.OnFileNew();
        };
        const long long steps = in_child(session, app, 0, work);
        ASSERT_GT(steps, 3);
        open_and_check(session, app, doc, "no cut");
        known = listing(dir);
        for (const std::string& name : listing(kept))
            known.insert(name);
        // A cut leaves these as they are meant to be left: the lock of the
        // program that died, the keys of a table closed whole, the marker
        // of a re-processing under way.
        known.insert({".Kestrova.lock", "Cut.kvk", "Cut.raw.pending"});
        for (const long long at : instants(steps)) {
            restore();
            ASSERT_EQ(in_child(session, app, at, work), -1) << "step " << at;
            open_and_check(session, app, doc, "cut at step " + std::to_string(at) + " of " + std::to_string(steps));
        }
        EXPECT_GT(settledDeletes, 0) << "no cut left a delete for the open to complete";
    }, true);
}

// A bulk import of 3000 points into a table of 6000: a cut leaves the log
// ahead of the table by the points whose records were on the storage; the
// next open offers them back and restores them.
TEST_F(CutFixture, ACutInABulkImportLeavesTheLogAheadAndIsRestored)
{
    make();
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        import_points(folder.root / "first.csv");
        app.OnFileNew();
        keep();
        auto work = [&] {
            import_points(folder.root / "more.csv");
            app.OnFileNew();
        };
        const long long steps = in_child(session, app, 0, work);
        ASSERT_GT(steps, 3);
        open_and_check(session, app, doc, "no cut");
        known = listing(dir);
        for (const std::string& name : listing(kept))
            known.insert(name);
        // A cut leaves these as they are meant to be left: the lock of the
        // program that died, the keys of a table closed whole, the marker
        // of a re-processing under way.
        known.insert({".Kestrova.lock", "Cut.kvk", "Cut.raw.pending"});
        for (const long long at : instants(steps)) {
            restore();
            ASSERT_EQ(in_child(session, app, at, work), -1) << "step " << at;
            open_and_check(session, app, doc, "cut at step " + std::to_string(at) + " of " + std::to_string(steps));
        }
        EXPECT_GT(settledMissing, 0) << "no cut left the log ahead of the table";
    }, true);
}

// A re-processing that rewrites every point of a table whose log deleted
// a third of them: a cut anywhere in it (the table's records, its
// compaction, the marker) leaves the marker, and the next open rebuilds the
// table from the log.
TEST_F(CutFixture, ACutInAReprocessingIsRebuiltFromTheLog)
{
    make();
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        import_points(folder.root / "first.csv");
        {
            CgPointsKV* points = doc.GetPointStore()->GetPoints();
            CGridCtrl grid;
            points->AttachGrid(&grid, 0);
            grid.SetSelectedRange(1, 1, kPoints / 3, grid.GetColumnCount() - 1);
            points->DeleteSelected(&grid);
        }
        app.OnFileNew();
        keep();
        auto work = [&] {
            app.GetRawFile()->ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1);
            app.OnFileNew();
        };
        const long long steps = in_child(session, app, 0, work);
        ASSERT_GT(steps, 3);
        open_and_check(session, app, doc, "no cut");
        known = listing(dir);
        for (const std::string& name : listing(kept))
            known.insert(name);
        // A cut leaves these as they are meant to be left: the lock of the
        // program that died, the keys of a table closed whole, the marker
        // of a re-processing under way.
        known.insert({".Kestrova.lock", "Cut.kvk", "Cut.raw.pending"});
        for (const long long at : instants(steps)) {
            restore();
            ASSERT_EQ(in_child(session, app, at, work), -1) << "step " << at;
            open_and_check(session, app, doc, "cut at step " + std::to_string(at) + " of " + std::to_string(steps));
        }
        EXPECT_GT(settledPending, 0) << "no cut came inside the re-processing";
    }, true);
}
