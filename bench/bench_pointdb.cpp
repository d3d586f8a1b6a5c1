// The Point Database at a million points (a job made by the ASCII import and
// opened as the program opens it, OpenedJob.h, its points drawn on the map;
// its browser's view sorted by name and read whole): a store, an edit, a
// delete, a Find of one name and a Find by distance as the browser does
// them against the bare limit of the same work, both in every iteration:
// - store, edit, delete: the point store's own store (the table written and
//   flushed, the point filed) and a bare redraw of the same part of the map
//   (the background filled and every marker that lies in it written into
//   the picture's memory, found by a bare scan of the job's coordinates)
//   against the same store followed by what the browser adds, its view
//   brought up to the table in place, the screenful of rows around the
//   point read for the grid, and the map behind it drawn again where the
//   point stood and stands, through the map view into an image of the
//   screen as the program draws it;
// - find: the table's name index looking the name up against Find's own
//   path, the listed name through the index and its row in the view;
// - find by distance: the points within 5 m of a point of the job, a bare
//   scan of every point's coordinates against Find's own path through the
//   group's index by place;
// - open and fill: the table's file read bare (every record's name taken
//   from one read of the file, then sorted) against the browser's own
//   opening, its grid attached to a view sorted by name: "up_s" when the
//   first slice is read and sorted (the window comes up and shows its first
//   rows then), "filled_s" when the view is whole.
// - thumb drag: the scroll bar's thumb of the browser's list dragged and
//   dropped far off, against the same page of rows put on and painted.
// Counters: each side's mean wall time (s), "ratio" (program over bare,
// summed over the same iterations) and "median_ratio"; "browser_s" is held
// to 0.05 s for a change at a million points. The size comes from
// $KV_BENCH_POINTS (default 1,000,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "OpenedJob.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "compute/Pnt.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "draw/ControlLook.h"
#include "framework/control_bars.h"
#include "kits/CGridCtrl.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "screen/WindowSurfaces.h"

namespace {

// Rows a grid shows at once.
constexpr long kScreenRows = 20;

constexpr int kWidth = 800, kHeight = 600;

// The map behind the browser: the job's markers drawn into an image through
// the map view, the whole job in the window.
struct Map {
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    NDCView view{&db, L"?project", L"msw", nullptr, nullptr, nullptr};
    kv::draw::OwnedImage image{kWidth, kHeight};
    std::shared_ptr<kv::draw::Canvas> canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    Map()
    {
        view.Init();
        view.SetSurfaceSize(CSize(kWidth, kHeight));
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
    }
    // The whole job in the window (its points' model coordinates), drawn
    // whole.
    void Fit(const std::vector<float>& x, const std::vector<float>& y)
    {
        if (x.empty())
            return;
        const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
        const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
        const double cx = (*x0 + *x1) / 2.0, cy = (*y0 + *y1) / 2.0;
        const double across = std::max<double>(*x1 - *x0, (*y1 - *y0) * kWidth / kHeight) * 1.05 + 1;
        view.SetCamera(cx, cy, 100, cx, cy, 0, across, across * kHeight / kWidth);
        view.RenderTo(dc, CSize(kWidth, kHeight));
        scale = kWidth / across;
        centreX = cx;
        centreY = cy;
    }
    bool Around(const std::vector<nvgraphics::Point3>& places)
    {
        const bool drawn = view.DrawAround(dc, places);
        canvas->flush();
        return drawn;
    }
    double scale = 1, centreX = 0, centreY = 0;  // pixels a model unit; the window's middle
};

struct Db {
    Map map;
    bench::OpenedJob opened{"pointdbbench"};
    CCgPointDBKV* table = nullptr;
    bool ok = false;
    int next = 0;
    // The job's coordinates as a bare scan reads them (model units).
    std::vector<float> x, y;
    Db()
    {
        ok = opened.Open(bench::JobPoints(), bench::Layout::grid, true);
        table = ok ? opened.points->GetTable() : nullptr;
        ok = ok && table && table->RelateCreate() == 1 && table->RelateSort(1) == 1;
        while (ok && table->RelateStep()) {
        }
        NDCModel& model = CgPointsKV::DrawingModel();
        for (const auto& [name, point] : opened.points->GetPointCollection()) {
            x.push_back(static_cast<float>(model.ModelX(point->getEasting())));
            y.push_back(static_cast<float>(model.ModelY(point->getNorthing())));
        }
        map.Fit(x, y);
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
    // As the point editor stores an edited point: its record rewritten, its
    // marker drawn where it now stands.
    int Edit(const CString& name, double n)
    {
        CgPointKV* point = opened.store.FindPoint(name);
        if (!point)
            return 0;
        Pnt p;
        point->getPnt(&p);
        p.northing = n;
        return opened.store.StorePoint(&p, 1, 1, 6, 0, 0, 0, 0, 0, 0);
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
    std::vector<nvgraphics::Point3> Places(const CString& name)
    {
        std::vector<nvgraphics::Point3> out(1);
        CgPointKV* point = opened.store.FindPoint(name);
        if (!point || !point->MarkerPlace(out.back()))
            out.clear();
        return out;
    }
    // The part of the map about a place drawn bare: the background filled
    // and the markers in it (a bare scan of the job's coordinates finds
    // them) written as 3 x 3 squares into the picture's memory.
    bool BareRedraw(double northing, double easting)
    {
        NDCModel& model = CgPointsKV::DrawingModel();
        const double px = kWidth / 2.0 + (model.ModelX(easting) - map.centreX) * map.scale;
        const double py = kHeight / 2.0 - (model.ModelY(northing) - map.centreY) * map.scale;
        const int x0 = std::max(0, static_cast<int>(px) - 24), x1 = std::min(kWidth, static_cast<int>(px) + 25);
        const int y0 = std::max(0, static_cast<int>(py) - 24), y1 = std::min(kHeight, static_cast<int>(py) + 25);
        kv::draw::Image picture = map.image.view();
        for (int r = y0; r < y1; ++r)
            std::fill(picture.row(r) + x0, picture.row(r) + std::max(x0, x1), 0xFFFFFFFFu);
        long drawn = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const long u = std::lround(kWidth / 2.0 + (x[i] - map.centreX) * map.scale);
            const long v = std::lround(kHeight / 2.0 - (y[i] - map.centreY) * map.scale);
            if (u < x0 - 1 || u > x1 || v < y0 - 1 || v > y1)
                continue;
            for (long r = std::max<long>(y0, v - 1); r <= std::min<long>(y1 - 1, v + 1); ++r)
                for (long c = std::max<long>(x0, u - 1); c <= std::min<long>(x1 - 1, u + 1); ++c)
                    picture.row(static_cast<int>(r))[c] = 0xFF000000u;
            ++drawn;
        }
        benchmark::DoNotOptimize(drawn);
        return true;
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
        state, [](Db& db) { return db.Store(db.NewName("B"), 4000.0) == 1 && db.BareRedraw(4000.0, 2000.0); },
        [](Db& db) {
            const CString name = db.NewName("S");
            return db.Store(name, 4000.0) == 1 && db.Follow(name) && db.map.Around(db.Places(name));
        });
}
BENCHMARK(BM_StoreOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The point edited moves across the whole view: its northing jumps from one
// end to the other.
void BM_EditOverBare(benchmark::State& state)
{
    const CString bare = L"77", browser = L"78";
    double n = 0.0;
    Paired(
        state,
        [&](Db& d) {
            n = n > 7400.0 ? 5000.0 : n + 300.0;
            return d.Edit(bare, n) == 1 && d.BareRedraw(n, 1000.0) && d.BareRedraw(n - 300.0, 1000.0);
        },
        [&](Db& d) {
            std::vector<nvgraphics::Point3> places = d.Places(browser);
            if (d.Edit(browser, n + 0.5) != 1)
                return false;
            const std::vector<nvgraphics::Point3> now = d.Places(browser);
            places.insert(places.end(), now.begin(), now.end());
            return d.Follow(browser) && d.map.Around(places);
        });
}
BENCHMARK(BM_EditOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeleteOverBare(benchmark::State& state)
{
    // Points of the job's own, from the middle of the name order.
    int bare = bench::JobPoints() / 5 * 2, browser = bench::JobPoints() / 5 * 3;
    Paired(
        state,
        [&](Db& d) {
            const CString name = CString::FromUtf8(std::to_string(++bare));
            CgPointKV* point = d.opened.store.FindPoint(name);
            const double n = point ? point->getNorthing() : 0, e = point ? point->getEasting() : 0;
            return d.Delete(name) == 1 && d.BareRedraw(n, e);
        },
        [&](Db& d) {
            const CString name = CString::FromUtf8(std::to_string(++browser));
            const std::vector<nvgraphics::Point3> places = d.Places(name);
            return d.Delete(name) == 1 && d.Follow(CString()) && d.map.Around(places);
        });
}
BENCHMARK(BM_DeleteOverBare)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The points within 5 m of a job point (the grid is 2.5 m apart: a few
// dozen), against a bare scan of every point's coordinates.
void BM_FindByDistanceOverBareScan(benchmark::State& state)
{
    Db& db = TheDb();
    std::vector<double> e, n;
    for (const auto& [name, point] : db.opened.points->GetPointCollection()) {
        e.push_back(point->getEasting());
        n.push_back(point->getNorthing());
    }
    int k = 0;
    auto reference = [&]() { return CString::FromUtf8(std::to_string(1 + (k * 7919) % (bench::JobPoints() / 3))); };
    long bareFound = 0;
    Paired(
        state,
        [&](Db& d) {
            CgPointKV* from = d.opened.store.FindPoint(reference());
            if (!from)
                return false;
            const double e0 = from->getEasting(), n0 = from->getNorthing();
            bareFound = 0;
            for (std::size_t i = 0; i < e.size(); ++i)
                bareFound += std::hypot(e[i] - e0, n[i] - n0) < 5.001 ? 1 : 0;
            return bareFound > 0;
        },
        [&](Db& d) {
            CgPointKV* from = d.opened.store.FindPoint(reference());
            ++k;
            if (!from)
                return false;
            const double e0 = from->getEasting(), n0 = from->getNorthing();
            long found = 0;
            d.opened.points->VisitPointsInBox(e0 - 5.001, n0 - 5.001, e0 + 5.001, n0 + 5.001, [&](CgPointKV* p) {
                found += std::hypot(p->getEasting() - e0, p->getNorthing() - n0) < 5.001 ? 1 : 0;
                return true;
            });
            return found == bareFound;
        });
}
BENCHMARK(BM_FindByDistanceOverBareScan)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The Point Database's grid on the controller's 640 x 480 screen, its rows
// the table's in name order, and a finger on its scroll bar's thumb.
struct ListOnScreen {
    kv::screen::WindowSurfaces surfaces{640, 480};
    CWnd host;
    CGridCtrl grid;
    bool ok = false;
    explicit ListOnScreen(Db& db)
    {
        host.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0);
        grid.Create(CRect(0, 0, 640, 440), &host, 1150);
        db.table->RelateSort(1);
        db.opened.points->AttachGrid(&grid, 0);
        while (db.opened.points->FillGrid(&grid)) {
        }
        grid.UpdateWindow();
        ok = grid.GetRowCount() == static_cast<int>(db.opened.points->GetPointCount()) + 1 && Bar().second.length > 0;
    }
    ~ListOnScreen()
    {
        grid.DestroyWindow();
        host.DestroyWindow();
    }
    std::pair<RECT, kv::draw::ScrollBarParts> Bar()
    {
        kv::draw::ScrollBarLook look;
        if (!kv::ui::ctl::bar_look(grid.m_hWnd, SB_VERT, look))
            return {};
        return {look.rect, kv::draw::scroll_bar_parts(look)};
    }
    // The thumb taken by its middle and let go `along` its travel (0 the
    // top, 1 the bottom), as the finger's press, move and lift reach the
    // grid; then the grid painted.
    void Drag(double along)
    {
        const auto [rect, parts] = Bar();
        const int x = (rect.left + rect.right) / 2;
        const int grab = rect.top + parts.thumbStart + parts.thumbSize / 2;
        const int travel = parts.length - 2 * parts.arrow - parts.thumbSize;
        const int to = rect.top + parts.arrow + parts.thumbSize / 2 + static_cast<int>(std::lround(along * travel));
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, grab));
        grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, to));
        grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, to));
        grid.UpdateWindow();
    }
    // Rows a pixel of the thumb's travel stands for.
    int RowsPerPixel()
    {
        const auto [rect, parts] = Bar();
        const int travel = std::max(1, parts.length - 2 * parts.arrow - parts.thumbSize);
        return grid.GetRowCount() / travel + 1;
    }
};

// A scroll-bar thumb dragged in the Point Database's list, from one place
// to another far off, against the same repaint: the grid put at the row the
// drop lands on and painted (the rows read from the table for it either
// way). Both start from the same row.
void BM_ThumbDragOverRepaint(benchmark::State& state)
{
    Db& db = TheDb();
    if (!db.ok) {
        state.SkipWithError("the job could not be made, opened and viewed");
        return;
    }
    ListOnScreen list(db);
    if (!list.ok) {
        state.SkipWithError("the list did not fill");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    const double drops[] = {0.9, 0.1, 0.5, 1.0 / 3, 0.75, 0.05, 0.6};
    bench::PairedRatio ratio;
    int k = 0;
    for (auto _ : state) {
        const double along = drops[k++ % std::size(drops)];
        const int from = list.grid.GetTopRow();
        // Where the drop lands, found first (untimed) and put back.
        list.Drag(along);
        const int landed = list.grid.GetTopRow();
        const int expected = 1 + static_cast<int>(along * (list.grid.GetRowCount() - list.grid.GetVisibleDataRows()));
        if (std::abs(landed - expected) > 2 * list.RowsPerPixel()) {
            state.SkipWithError("the thumb did not land where it was dropped");
            break;
        }
        list.grid.SetTopRow(from);
        list.grid.UpdateWindow();
        const auto t0 = Clock::now();
        list.grid.SetTopRow(landed);
        list.grid.UpdateWindow();
        const double bareSeconds = since(t0);
        list.grid.SetTopRow(from);
        list.grid.UpdateWindow();
        const auto t1 = Clock::now();
        list.Drag(along);
        const double programSeconds = since(t1);
        if (list.grid.GetTopRow() != landed) {
            state.SkipWithError("the same drag landed elsewhere");
            break;
        }
        ratio.Add(programSeconds, bareSeconds);
        state.SetIterationTime(bareSeconds + programSeconds);
    }
    ratio.Report(state, "drag");
}
BENCHMARK(BM_ThumbDragOverRepaint)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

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
