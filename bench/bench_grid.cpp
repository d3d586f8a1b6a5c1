// The grid with a 100,000-row point table: filling a virtual grid and
// showing its first page, scrolling page by page, moving the selection,
// sorting through the owner (virtual) and sorting stored rows numerically.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "draw/Canvas.h"
#include "kits/CGridCtrl.h"
#include "screen/WindowSurfaces.h"

namespace {

// Raising this has a limit: the products with 7919 below are int arithmetic and would overflow
// past about 271,000 records.
constexpr int kRecords = 100000;

// Sorting permutes only `order`, which holds record indices; `north` stays put, so a record's name
// and northing move together.
struct Table {
    std::vector<int> order;
    std::vector<double> north;
    Table() : order(kRecords), north(kRecords) {
        std::iota(order.begin(), order.end(), 0);
        // 7919 shares no factor with 100,000, so the remainders are a shuffle without duplicates:
        // record 1 gets 5079.19, record 13 gets 5029.47.
        for (int i = 0; i < kRecords; ++i) north[static_cast<size_t>(i)] = 5000.0 + (i * 7919 % kRecords) * 0.01;
    }
    static BOOL cell(GV_DISPINFO* di, LPARAM lp) {
        auto* t = reinterpret_cast<Table*>(lp);
        // Row 0 is the fixed header and has no record; returning here keeps the index below from
        // becoming -1.
        if (di->item.row == 0) {
            di->item.strText = di->item.col == 0 ? L"Name" : L"North";
            return TRUE;
        }
        // Grid row 1 shows `order[0]`. The row is not range-checked, so it must stay within 1 to
        // kRecords.
        const int rec = t->order[static_cast<size_t>(di->item.row - 1)];
        if (di->item.col == 0) di->item.strText.Format(L"P%d", rec + 1);
        else di->item.strText.Format(L"%.3f", t->north[static_cast<size_t>(rec)]);
        di->item.nState |= GVIS_READONLY;
        return TRUE;
    }
};

// `surfaces` is declared before `host`, so it exists before the window is created and outlives its
// destruction.
struct Screen {
    kv::screen::WindowSurfaces surfaces{480, 640};
    CWnd host;
    Screen() { host.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640, nullptr, 0); }
    ~Screen() { host.DestroyWindow(); }
};

// The grid is handed the table's bare address, so the table must outlive it; callers declare
// Screen, Table and grid in that order, and destruction runs in reverse.
void make_virtual(CGridCtrl& grid, Screen& s, Table& t) {
    grid.Create(CRect(0, 0, 480, 600), &s.host, 1150);
    grid.SetVirtualMode(TRUE);
    grid.SetCallbackFunc(Table::cell, reinterpret_cast<LPARAM>(&t));
    grid.SetColumnCount(2);
    grid.SetRowCount(kRecords + 1);
    grid.SetFixedRowCount(1);
    grid.SetListMode(TRUE);
}

void BM_FillVirtual(benchmark::State& state) {
    Screen s;
    Table t;
    for (auto _ : state) {
        // A fresh grid each pass puts its construction and destruction inside the measured time
        // too.
        CGridCtrl grid;
        make_virtual(grid, s, t);
        grid.UpdateWindow();
    }
}
BENCHMARK(BM_FillVirtual)->Unit(benchmark::kMillisecond);

void BM_ScrollVirtualPage(benchmark::State& state) {
    Screen s;
    Table t;
    CGridCtrl grid;
    make_virtual(grid, s, t);
    int top = 1;
    for (auto _ : state) {
        top += grid.GetVisibleDataRows();
        // With 20 visible rows, top runs 1, 21, up to 99,981; the next step gives 100,001 and
        // wraps to 1.
        if (top > kRecords) top = 1;
        grid.SetTopRow(top);
        grid.UpdateWindow();
    }
    state.counters["cells_asked_per_page"] =
        benchmark::Counter(static_cast<double>(grid.CallbackCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollVirtualPage)->Unit(benchmark::kMicrosecond);

void BM_SelectNextRowVirtual(benchmark::State& state) {
    Screen s;
    Table t;
    CGridCtrl grid;
    make_virtual(grid, s, t);
    grid.SetFocusCell(1, 0);
    for (auto _ : state) {
        // On the last row the key would have nowhere to go, so focus returns to row 1 first.
        if (grid.GetFocusCell().row >= kRecords) grid.SetFocusCell(1, 0);
        grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        grid.UpdateWindow();
    }
}
BENCHMARK(BM_SelectNextRowVirtual)->Unit(benchmark::kMicrosecond);

void BM_SortVirtualByOwner(benchmark::State& state) {
    Screen s;
    Table t;
    CGridCtrl grid;
    make_virtual(grid, s, t);
    bool asc = true;
    for (auto _ : state) {
        // The northings are all distinct, so after the first pass every sort starts from the exact
        // reverse of the order it wants.
        std::sort(t.order.begin(), t.order.end(), [&](int a, int b) {
            const double na = t.north[static_cast<size_t>(a)], nb = t.north[static_cast<size_t>(b)];
            return asc ? na < nb : na > nb;
        });
        grid.SortItems(1, asc);  // the marks and a repaint
        grid.UpdateWindow();
        asc = !asc;
    }
}
BENCHMARK(BM_SortVirtualByOwner)->Unit(benchmark::kMillisecond);

void BM_SortStoredNumeric(benchmark::State& state) {
    Screen s;
    CGridCtrl grid;
    grid.Create(CRect(0, 0, 480, 600), &s.host, 1150);
    grid.SetColumnCount(2);
    grid.SetRowCount(kRecords + 1);
    grid.SetFixedRowCount(1);
    // Filled before the timed loop. Here the row number itself is the seed, so row 100,000 gets
    // 5000.000.
    for (int r = 1; r <= kRecords; ++r) grid.SetItemTextFmt(r, 1, L"%.3f", 5000.0 + (r * 7919 % kRecords) * 0.01);
    grid.SetCompareFunction(CGridCtrl::pfnCellNumericCompare);
    bool asc = true;
    for (auto _ : state) {
        grid.SortItems(1, asc);
        grid.UpdateWindow();
        asc = !asc;
    }
}
BENCHMARK(BM_SortStoredNumeric)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kv::draw::release_font_caches();
    return 0;
}
