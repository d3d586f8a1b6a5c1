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
//   path, the listed name through the index and its row in the view.
// Counters: each side's mean wall time (s), "ratio" (program over bare,
// summed over the same iterations) and "median_ratio". The size comes from
// $KV_BENCH_POINTS (default 1,000,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "OpenedJob.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "compute/Pnt.h"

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
    bench::RunPaired(state, db, bare, program, "browser_s");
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

}  // namespace

BENCHMARK_MAIN();
