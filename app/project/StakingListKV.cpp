/*
 * Numbers job points for stake-out and picks the next one to visit. The list itself is just the
 * stake order and role on each point of the active group, so edits change the point and then hand
 * it to the group's UpdatePoint. The grid is a view of that: FillGrid rebuilds it, keeps a raw
 * point pointer in column 0 of each row and derives m_nextStakeOrder from the highest order.
 * Moving and renumbering read those pointers back, so they need a grid that FillGrid has filled.
 * Stepping and nearest-point searches skip the grid and scan the group.
 */
#include "app/project/StakingListKV.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "app/cogo/FindDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"

namespace {

// Role values of a point. This code sets the first two and only tests for the third.
constexpr int kToStakeOut = 2;
constexpr int kStakedOut = 3;
constexpr int kStakedByTools = 8;

// Null when the running application is not a CKestrovaApp, so callers test the result before using
// it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// An unset role reads as 0, the same value RemovePoint writes to clear a role.
int Role(const CgPointKV* p) { return p->hasValue_Role() ? p->getRole() : 0; }

COrientate* CurrentSetup()
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup ? setup->GetOrientate() : nullptr;
}

// Compares by name rather than by pointer, so a setup point held as a separate object still
// matches. Without a current setup no point is excluded.
bool IsSetupPoint(const CgPointKV* p, bool backsightToo)
{
    COrientate* o = CurrentSetup();
    if (!o)
        return false;
    if (o->stationPoint && o->stationPoint->getName() == p->getName())
        return true;
    return backsightToo && o->backsightPoint && o->backsightPoint->getName() == p->getName();
}

// Point names compared as numbers where both are plain integers (each reads
// back unchanged when written as one), else as texts by character codes:
// "9" before "10" before "100", but "10A" before "9".
bool PlainInteger(const CString& text, long* value)
{
    // 11 characters hold the longest 32-bit value with its sign, "-2147483648"; longer names are
    // compared as text.
    if (text.IsEmpty() || text.GetLength() > 11)
        return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.GetString(), &end, 10);
    if (!end || *end != 0)
        return false;
    // Writing the value back rejects texts that parse but are not in plain form: "007" comes back
    // as "7", and a number too large for long comes back as the clamped limit. Such names are
    // compared as text, so "007" and "7" stay different.
    CString back;
    back.Format(L"%ld", v);
    if (back != text)
        return false;
    *value = v;
    return true;
}

int CompareNames(const CString& a, const CString& b)
{
    long x = 0, y = 0;
    if (PlainInteger(a, &x) && PlainInteger(b, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return a.Compare(b);
}

// Callback in the form the grid's sort expects: the two values are cell pointers and the third
// argument is unused. A missing cell counts as equal.
int CALLBACK NumericCompare(LPARAM a, LPARAM b, LPARAM)
{
    const auto* ca = reinterpret_cast<const CGridCell*>(a);
    const auto* cb = reinterpret_cast<const CGridCell*>(b);
    if (!ca || !cb)
        return 0;
    return CompareNames(ca->m_strText, cb->m_strText);
}

// Switches the table's flushing off for a bulk change and back on after.
class FlushOff {
public:
    explicit FlushOff(CgPointsKV* group) : m_group(group)
    {
        if (m_group)
            m_group->SetAutoFlush(0);
    }
    // Switches flushing on whatever it was before, so these objects must not be nested for one
    // group: the inner one's end would turn flushing on in the middle of the outer one's work.
    ~FlushOff()
    {
        if (m_group)
            m_group->SetAutoFlush(1);
    }
    // A copy would switch flushing back on when it is destroyed, while the original is still in
    // use.
    FlushOff(const FlushOff&) = delete;
    FlushOff& operator=(const FlushOff&) = delete;

private:
    CgPointsKV* m_group;
};

}  // namespace

StakingListKV::StakingListKV(Object* parent) : StakingList(parent) {}

StakingListKV::~StakingListKV() = default;

CgPointsKV* StakingListKV::Group() const
{
    auto* doc = dynamic_cast<LXDocKV*>(getParent());
    return doc ? doc->GetActivePoints() : TheLXDoc().GetActivePoints();
}

int StakingListKV::AddPoint(CgPointKV* point, CGridCtrl* grid)
{
    if (!point || point->GetStakeOrder() > 0)
        return 0;
    // Order and role are both set before UpdatePoint, so the record receives them together.
    point->SetStakeOrder(m_nextStakeOrder);
    point->setRole(kToStakeOut);
    ++m_nextStakeOrder;
    ++m_count;
    if (CgPointsKV* group = Group())
        group->UpdatePoint(point);
    if (grid)
        FillGrid(grid);
    return 1;
}

int StakingListKV::AddPointById(Pnt* point, CGridCtrl* grid)
{
    CgPointsKV* group = Group();
    CgPointKV* p = (group && point) ? group->FindPoint(point->GetIdTxt()) : nullptr;
    return p ? AddPoint(p, grid) : 0;
}

// The remaining orders are not closed up: taking 2 out of 1, 2, 3 leaves 1 and 3. Stepping looks
// for the nearest order, so gaps do no harm.
void StakingListKV::RemovePoint(CgPointKV* point)
{
    if (!point || point->GetStakeOrder() <= 0)
        return;
    point->SetStakeOrder(0);
    if (Role(point) == kToStakeOut)
        point->setRole(0);
    if (CgPointsKV* group = Group())
        group->UpdatePoint(point);
}

void StakingListKV::ClearAll()
{
    // Reset ahead of the group test, so numbering restarts at 1 even when there is no active
    // group.
    m_count = 0;
    m_nextStakeOrder = 1;
    CgPointsKV* group = Group();
    if (!group)
        return;
    FlushOff off(group);
    for (const auto& entry : group->GetPointCollection())
        RemovePoint(entry.second);
}

int StakingListKV::GetStakeOrder(Pnt* point)
{
    CgPointsKV* group = Group();
    CgPointKV* p = (group && point) ? group->FindPoint(point->GetIdTxt()) : nullptr;
    return p ? static_cast<int>(p->GetStakeOrder()) : 0;
}

// Besides drawing the list this resets m_nextStakeOrder, so call it after any bulk change of
// orders. Without a group the grid ends up empty and the next order is 1.
void StakingListKV::FillGrid(CGridCtrl* grid)
{
    if (!grid)
        return;
    grid->DeleteNonFixedRows();
    CgPointsKV* group = Group();
    if (group) {
        CKestrovaApp* app = App();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        for (const auto& entry : group->GetPointCollection()) {
            CgPointKV* p = entry.second;
            if (!p || p->GetStakeOrder() <= 0)
                continue;
            const int row = grid->InsertRow(p->getName());
            // The row's link to its point; MoveRow, RenumberByName and OrderByNearest cast it
            // back. It must stay in column 0 and is only good while the point exists.
            grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(p));
            grid->SetItemText(row, 1, p->getCode());
            grid->SetItemImage(row, 2, p->GetPointImage(setup));
            grid->SetItemTextFmt(row, 3, L"%d", static_cast<int>(p->GetStakeOrder()));
        }
    }
    // Compared as numbers, since as text order "10" would come before "9".
    grid->SetCompareFunction(&CGridCtrl::pfnCellNumericCompare);
    grid->SortItems(3, TRUE, 0);
    grid->SetCompareFunction(nullptr);
    const int rows = grid->GetRowCount();
    if (rows > grid->GetFixedRowCount()) {
        // After the ascending sort the last row has the highest order: with 1, 2 and 5 listed, the
        // next point gets 6.
        auto* last = reinterpret_cast<CgPointKV*>(grid->GetItemData(rows - 1, 0));
        m_nextStakeOrder = last ? static_cast<int>(last->GetStakeOrder()) + 1 : 1;
    } else {
        m_nextStakeOrder = 1;
    }
    grid->AutoSizeColumns();
    grid->Invalidate();
}

void StakingListKV::MoveRow(CGridCtrl* grid, int row, int up)
{
    if (!grid)
        return;
    const int other = up ? row - 1 : row + 1;
    // Both rows must be data rows. With one fixed row, moving row 1 up gives other = 0 and nothing
    // happens.
    if (row < grid->GetFixedRowCount() || other < grid->GetFixedRowCount() || row >= grid->GetRowCount() ||
        other >= grid->GetRowCount())
        return;
    auto* a = reinterpret_cast<CgPointKV*>(grid->GetItemData(row, 0));
    auto* b = reinterpret_cast<CgPointKV*>(grid->GetItemData(other, 0));
    if (!a || !b)
        return;
    // The orders are swapped between the points and then the points between the rows, so the order
    // column stays ascending without a sort. With A at order 1 above B at order 4, B ends up above
    // with 1 and A below with 4.
    const long orderA = a->GetStakeOrder();
    a->SetStakeOrder(b->GetStakeOrder());
    b->SetStakeOrder(orderA);
    grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(b));
    grid->SetItemData(other, 0, reinterpret_cast<LPARAM>(a));
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    for (int r : {row, other}) {
        auto* p = reinterpret_cast<CgPointKV*>(grid->GetItemData(r, 0));
        grid->SetItemTextFmt(r, 3, L"%d", static_cast<int>(p->GetStakeOrder()));
        grid->SetItemText(r, 0, p->getName());
        grid->SetItemText(r, 1, p->getCode());
        grid->SetItemImage(r, 2, p->GetPointImage(setup));
    }
    if (CgPointsKV* group = Group()) {
        group->UpdatePoint(a);
        group->UpdatePoint(b);
    }
    // The selection follows the moved point, so a repeated call on the selected row carries the
    // same point further.
    grid->SetSelectedRange(other, 0, other, 3);
    grid->EnsureVisible(other, 0);
}

// Works from the grid's rows, so the grid must show the whole list: a listed point without a row
// would keep its old order. Numbering restarts at 1, which closes gaps.
void StakingListKV::RenumberByName(CGridCtrl* grid)
{
    if (!grid)
        return;
    grid->SetCompareFunction(&NumericCompare);
    grid->SortItems(0, TRUE, 0);
    grid->SetCompareFunction(nullptr);
    CgPointsKV* group = Group();
    {
        // The inner block ends before FillGrid, so flushing is on again by then.
        FlushOff off(group);
        int order = 1;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
            auto* p = reinterpret_cast<CgPointKV*>(grid->GetItemData(row, 0));
            if (!p)
                continue;
            p->SetStakeOrder(order++);
            if (group)
                group->UpdatePoint(p);
        }
    }
    FillGrid(grid);
}

// Greedy: each step takes the closest point left, which need not give the shortest total walk.
// From easting 0, with others at 10 and 4 on the same northing, the orders become 0, 4, 10. The
// time grows with the square of the number of points.
void StakingListKV::OrderByNearest(CGridCtrl* grid, int startRow)
{
    if (!grid)
        return;
    const int first = grid->GetFixedRowCount();
    std::vector<CgPointKV*> points;
    for (int row = first; row < grid->GetRowCount(); ++row)
        points.push_back(reinterpret_cast<CgPointKV*>(grid->GetItemData(row, 0)));
    const int start = startRow - first;
    if (start < 0 || start >= static_cast<int>(points.size()) || !points[static_cast<size_t>(start)])
        return;
    CgPointsKV* group = Group();
    {
        FlushOff off(group);
        // Order 0 marks a point as not yet placed in the loop below, so all must be cleared before
        // the first gets its 1.
        for (CgPointKV* p : points)
            if (p)
                p->SetStakeOrder(0);
        CgPointKV* last = points[static_cast<size_t>(start)];
        last->SetStakeOrder(1);
        if (group)
            group->UpdatePoint(last);
        for (int order = 2; order <= static_cast<int>(points.size()); ++order) {
            CgPointKV* best = nullptr;
            double bestDistance = 0.0;
            for (CgPointKV* p : points) {
                if (!p || p->GetStakeOrder() != 0)
                    continue;
                const double d = std::hypot(p->getEasting() - last->getEasting(), p->getNorthing() - last->getNorthing());
                // The strict comparison gives a tie to the point in the earlier row.
                if (!best || d < bestDistance) {
                    best = p;
                    bestDistance = d;
                }
            }
            // Rows without a point count in points.size(), so the candidates can run out before
            // the loop does.
            if (!best)
                break;
            best->SetStakeOrder(order);
            if (group)
                group->UpdatePoint(best);
            last = best;
        }
    }
    FillGrid(grid);
}

int StakingListKV::NextOrPrevious(Pnt* current, Pnt* out, bool next)
{
    CgPointsKV* group = Group();
    if (!group || !out)
        return 0;
    // Order 0 stands for no current point or one that is not listed. Next then finds the lowest
    // order, and previous finds nothing below 0 and wraps to the highest.
    long order = 0;
    if (current)
        if (CgPointKV* p = group->FindPoint(current->GetIdTxt()))
            order = p->GetStakeOrder();
    CgPointKV* step = nullptr;  // the nearest order beyond the current one
    CgPointKV* wrap = nullptr;  // the first (last) of the list
    for (const auto& entry : group->GetPointCollection()) {
        CgPointKV* p = entry.second;
        // Staked points keep their order but no longer have this role, so they are passed over, as
        // are the station and the backsight.
        if (!p || p->GetStakeOrder() <= 0 || Role(p) != kToStakeOut || IsSetupPoint(p, true))
            continue;
        const long o = p->GetStakeOrder();
        if (next) {
            if (o > order && (!step || o < step->GetStakeOrder()))
                step = p;
            if (!wrap || o < wrap->GetStakeOrder())
                wrap = p;
        } else {
            if (o < order && (!step || o > step->GetStakeOrder()))
                step = p;
            if (!wrap || o > wrap->GetStakeOrder())
                wrap = p;
        }
    }
    // With orders 1, 3 and 5, next from 3 gives 5 and next from 5 wraps to 1. If the current point
    // is the only candidate, it is returned again.
    CgPointKV* chosen = step ? step : wrap;
    if (!chosen)
        return 0;
    chosen->getPnt(out);
    return 1;
}

int StakingListKV::NextPoint(Pnt* current, Pnt* out) { return NextOrPrevious(current, out, true); }

int StakingListKV::PreviousPoint(Pnt* current, Pnt* out) { return NextOrPrevious(current, out, false); }

void StakingListKV::MarkStaked(Pnt* point)
{
    CgPointsKV* group = Group();
    CgPointKV* p = (group && point) ? group->FindPoint(point->GetIdTxt()) : nullptr;
    if (!p)
        return;
    // The stake order is left as it is: the point stays in the list, and the role alone keeps it
    // out of later searches.
    p->setRole(kStakedOut);
    group->UpdatePoint(p);
    p->DrawCoord();
}

CgPointKV* StakingListKV::FindNearestTarget(double northing, double easting)
{
    CgPointsKV* group = Group();
    if (!group)
        return nullptr;
    CgPointKV* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& entry : group->GetPointCollection()) {
        CgPointKV* p = entry.second;
        if (!p || p->GetStakeOrder() <= 0)
            continue;
        const int role = Role(p);
        // Looser than the test for stepping: a listed point with some other role still counts, and
        // so does the backsight.
        if (role == kStakedOut || role == kStakedByTools || IsSetupPoint(p, false))
            continue;
        const double d = std::hypot(p->getEasting() - easting, p->getNorthing() - northing);
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    if (!best)
        return nullptr;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    // The store's answer is returned even when it is null; the group's own point is used only when
    // there is no store.
    return store ? store->FindPoint(best->getName()) : best;
}

void StakingListKV::AddFromFindDialog(CGridCtrl* grid)
{
    CKestrovaApp* app = App();
    CFindDlg* find = app ? app->GetFindDlg() : nullptr;
    if (!find)
        return;
    // The dialog receives the next free order so its picks can continue the numbering; FillGrid
    // afterwards works the next order out again from the points.
    find->SetSearchTarget(2, grid, m_nextStakeOrder);
    if (find->DoModal() == 1)
        FillGrid(grid);
}
