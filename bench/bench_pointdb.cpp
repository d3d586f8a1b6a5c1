// The Point Database at a million points (a job made by the ASCII import and
// opened as the program opens it, OpenedJob.h; its browser's view sorted by
// name and read whole): a store, an edit, a delete and a Find of one name as
// the browser does them against the bare limit of the same work, both in
// every iteration:
// - store, edit, delete: the point store's own store (the table written and
//   flushed, the point filed) against the same followed by what the browser
//   adds, its view brought up to the table in place and the screenful of
//   rows around the point read for the grid;
// - find: the table's name index looking the name up against Find's own
//   path, the listed name through the index and its row in the view;
// - open and fill: the table's file read bare (every record's name taken
//   from one read of the file, then sorted) against the browser's own
//   opening, its grid attached to a view sorted by name: "up_s" when the
//   first slice is read and sorted (the window comes up and shows its first
//   rows then), "filled_s" when the view is whole.
// Counters: each side's mean wall time (s), "ratio" (program over bare,
// summed over the same iterations) and "median_ratio". The size comes from
// $KV_BENCH_POINTS (default 1,000,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "OpenedJob.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"

namespace {

// Rows a grid shows at once.
constexpr long kScreenRows = 20;

struct Db {
    bench::OpenedJob opened{"pointdbbench"};
    CCgPointDBKV* table = nullptr;
    bool ok = false;
    int next = 0;
    Db()
    {
        ok = opened.Open(bench::JobPoints());
        table = ok ? opened.points->GetTable() : nullptr;
        ok = ok && table && table->RelateCreate() == 1 && table->RelateSort(1) == 1;
        while (ok && table->RelateStep()) {
        }
    }
    CString NewName(const char* side) { return CString::FromUtf8(std::string(side) + std::to_string(++next)); }
    int Store(const CString& name, double n)
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = 2000.0;
        p.elevation = 10.0;
        p.SetDesc(L"KEYED");
        return opened.store.StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0);
    }
    int Edit(const CString& name, double n)
    {
        CgPointKV* point = opened.store.FindPoint(name);
        if (!point)
            return 0;
        point->setNorthing(n);
        return opened.points->UpdatePoint(point);
    }
    int Delete(const CString& name)
    {
        CgPointKV* point = opened.store.FindPoint(name);
        return point ? opened.store.DeletePoint(point, 0) : 0;
    }
    // What the browser does after a change: the view up to the table, the
    // grid's row count, and the screenful of rows around the point's row.
    bool Follow(const CString& name)
    {
        opened.points->FollowTable(nullptr);
        long row = 1;
        if (!name.IsEmpty() && table->RecFind(name)) {
            const std::vector<long> rows = table->RelateRowsOf({table->GetData().recNo()});
            row = rows.front() > 0 ? rows.front() : 1;
        }
        for (long r = std::max(1L, row - kScreenRows / 2); r < row + kScreenRows / 2; ++r)
            if (table->RelateGoto(r))
                table->ReadName();
        return table->RelateRowCount() == static_cast<long>(opened.points->GetPointCount());
    }
};

Db& TheDb()
{
    static Db db;
    return db;
}

template <typename Bare, typename Program>
void Paired(benchmark::State& state, Bare bare, Program program)
{
    Db& db = TheDb();
    if (!db.ok) {
        state.SkipWithError("the job could not be made, opened and viewed");
        return;
    }
    bench::RunPaired(state, db, bare, program, "browser");
}

void BM_StoreOverBare(benchmark::State& state)
{
    Paired(
        state, [](Db& db) { return db.Store(db.NewName("B"), 4000.0) == 1; },
        [](Db& db) {
            const CString name = db.NewName("S");
            return db.Store(name, 4000.0) == 1 && db.Follow(name);
        });
}
BENCHMARK(BM_StoreOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The point edited moves across the whole view: its northing jumps from one
// end to the other.
void BM_EditOverBare(benchmark::State& state)
{
    Db& db = TheDb();
    const CString bare = L"77", browser = L"78";
    double n = 0.0;
    Paired(
        state, [&](Db& d) { return d.Edit(bare, (n += 1.0) * 1e5) == 1; },
        [&](Db& d) { return d.Edit(browser, n * 1e5 + 0.5) == 1 && d.Follow(browser); });
    (void)db;
}
BENCHMARK(BM_EditOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeleteOverBare(benchmark::State& state)
{
    Db& db = TheDb();
    // Points of the job's own, from the middle of the name order.
    int bare = bench::JobPoints() / 5 * 2, browser = bench::JobPoints() / 5 * 3;
    Paired(
        state, [&](Db& d) { return d.Delete(CString::FromUtf8(std::to_string(++bare))) == 1; },
        [&](Db& d) { return d.Delete(CString::FromUtf8(std::to_string(++browser))) == 1 && d.Follow(CString()); });
    (void)db;
}
BENCHMARK(BM_DeleteOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FindOverBare(benchmark::State& state)
{
    int k = 0;
    // Names of the job's own, from all over the name order (none deleted).
    auto name = [&]() { return CString::FromUtf8(std::to_string(1 + (k * 7919) % (bench::JobPoints() / 3))); };
    Paired(
        state, [&](Db& db) { return db.table->RecFind(name()) == 1; },
        [&](Db& db) {
            std::vector<long> records;
            const CString wanted = name();
            db.table->RecInNameRange(wanted, wanted, [&](long rec) {
                records.push_back(rec);
                return true;
            });
            const std::vector<long> rows = db.table->RelateRowsOf(records);
            ++k;
            return rows.size() == 1 && rows.front() > 0 && db.table->RelateGoto(rows.front());
        });
}
BENCHMARK(BM_FindOverBare)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every record's name from one read of the table's file, sorted: what the
// view reads and orders, done bare. The number of names, 0 on failure.
long BareNames(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(std::max(0L, std::ftell(f))));
    std::fseek(f, 0, SEEK_SET);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read)
        return 0;
    if (bytes.size() < 32)
        return 0;
    auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
                                       static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8; };
    const size_t header = u16(8), record = u16(10);
    size_t offset = 1, width = 0;
    for (size_t at = 32; at + 32 <= header && bytes[at] != '\r'; at += 32) {
        const size_t length = static_cast<unsigned char>(bytes[at + 16]);
        if (std::strncmp(&bytes[at], "NAME", 11) == 0) {
            width = length;
            break;
        }
        offset += length;
    }
    if (width == 0 || record == 0)
        return 0;
    std::vector<std::string_view> names;
    names.reserve((bytes.size() - header) / record);
    for (size_t at = header; at + record <= bytes.size(); at += record)
        if (bytes[at] != '*')
            names.emplace_back(&bytes[at + offset], width);
    std::sort(names.begin(), names.end());
    return static_cast<long>(names.size());
}

void BM_OpenAndFillOverBare(benchmark::State& state)
{
    Db& db = TheDb();
    if (!db.ok) {
        state.SkipWithError("the job could not be made, opened and viewed");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    const std::string file = db.opened.folder.file("Job.dbf");
    const long points = static_cast<long>(db.opened.points->GetPointCount());
    // One warm-up of the bare side: both read a file the system holds.
    if (BareNames(file) < points) {
        state.SkipWithError("the table's file could not be read");
        return;
    }
    bench::PairedRatio ratio;
    double up = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const long bare = BareNames(file);
        const double bareSeconds = since(t0);
        // The view was sorted otherwise since: the browser's opening builds
        // it again, as it does for a table it has not shown yet.
        db.table->RelateSort(2);
        CGridCtrl grid;
        const auto t1 = Clock::now();
        db.opened.points->AttachGrid(&grid, 0);
        for (long r = 1; r <= kScreenRows; ++r)
            if (db.table->RelateGoto(r))
                db.table->ReadName();
        const double upSeconds = since(t1);
        while (db.opened.points->FillGrid(&grid)) {
        }
        const double programSeconds = since(t1);
        if (bare < points || db.table->RelateRowCount() != points) {
            state.SkipWithError("a side did not read every point");
            break;
        }
        ratio.Add(programSeconds, bareSeconds);
        up += upSeconds;
        state.SetIterationTime(bareSeconds + programSeconds);
    }
    ratio.Report(state, "filled", bench::Unit::s);
    if (state.iterations() > 0) {
        state.counters["up_s"] = up / static_cast<double>(state.iterations());
        state.counters["up_over_bare"] = up / ratio.Bare();
    }
}
BENCHMARK(BM_OpenAndFillOverBare)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
