// The coordinate browser's grid: the point table's records in the sorted
// view, read only as the grid asks for a visible cell.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "draw/Png.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT IDS_DELETE_TITLE = 27612;
constexpr UINT IDS_DELETE_TEXT = 27613;
// Deletes whose log records reach the storage together, before the table's
// records of them are written.
constexpr size_t kDeletesPerCommit = 4096;
// Points deleted at once whose places the map draws again one by one; more,
// and it is drawn whole.
constexpr size_t kPlacesRedrawn = 64;
constexpr COLORREF kOddRowColour = RGB(240, 240, 240);
constexpr COLORREF kEvenRowColour = RGB(255, 255, 255);
constexpr UINT kCellMask = 0x17B;
// The name column's images by point role (the second for screens that ask
// for the older pictures), 16 design pixels each.
constexpr int kPointImages = 430;
constexpr int kLegacyPointImages = 3173;

// The group and grid the browser shows (one browser at a time).
CgPointsKV* s_shownGroup = nullptr;
CGridCtrl* s_shownGrid = nullptr;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

const CSurveyUtility& Utility()
{
    static const CSurveyUtility fallback;
    CKestrovaApp* app = App();
    return app && app->GetSurveyUtility() ? *app->GetSurveyUtility() : fallback;
}

int Scaled(int width)
{
    CKestrovaApp* app = App();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(width) : width;
}

}  // namespace

const std::vector<CgPointsKV::GridColumn>& CgPointsKV::GetColumnTable()
{
    static const std::vector<GridColumn> table = [] {
        const CSurveyUtility& u = Utility();
        auto label = [&](int slot) {
            CString text;
            u.GetUnitName(text, slot, 1, 0, -1);
            return text;
        };
        return std::vector<GridColumn>{
            {1, 1, CString(CLoadStr(27551)), -1, 75},  {3, 1, label(0), 0, 75},
            {4, 1, label(1), 1, 75},                   {5, 1, label(2), 2, 75},
            {6, 1, CString(CLoadStr(27555)), -1, 75},  {2, 1, CString(CLoadStr(27556)), -1, 75},
            {12, 1, CString(CLoadStr(27557)), -1, 75}, {10, 1, CString(CLoadStr(27558)), -1, 100},
            {19, 1, CString(CLoadStr(27559)), -1, 75}, {11, 1, CString(CLoadStr(27560)), -1, 100},
            {7, 0, CString(CLoadStr(27561)), -1, 75},  {8, 0, CString(CLoadStr(27562)), -1, 75},
            {9, 0, CString(CLoadStr(27563)), -1, 75},  {13, 0, CString(CLoadStr(27564)), -1, 75},
            {14, 0, CString(CLoadStr(27565)), -1, 75}, {15, 0, CString(CLoadStr(27566)), -1, 75},
            {16, 0, CString(CLoadStr(27567)), -1, 75}, {17, 0, CString(CLoadStr(27568)), -1, 75},
            {18, 0, CString(CLoadStr(27569)), -1, 75},
        };
    }();
    return table;
}

int CgPointsKV::VisibleColumnCount()
{
    int count = 0;
    for (const GridColumn& column : GetColumnTable())
        count += column.visible ? 1 : 0;
    return count;
}

int CgPointsKV::ColumnField(int column)
{
    const auto& table = GetColumnTable();
    if (column < 0 || column >= static_cast<int>(table.size()))
        return 0;
    const GridColumn& entry = table[static_cast<size_t>(column)];
    if (entry.coordSlot < 0)
        return entry.field;
    if (entry.coordSlot == 2)
        return 5;
    // The display coordinate's own routine says which coordinate it is.
    Pnt probe;
    probe.northing = probe.easting = 0.0;
    const CSurveyUtility& u = Utility();
    if (entry.coordSlot == 0)
        u.SetCoordField1(1.0, &probe, nullptr, nullptr);
    else
        u.SetCoordField2(1.0, &probe, nullptr, nullptr);
    return probe.easting == 1.0 ? 4 : 3;
}

void CgPointsKV::AttachGrid(CGridCtrl* grid, int option)
{
    s_shownGroup = this;
    s_shownGrid = grid;
    m_sortField = 1;
    if (!grid || !m_tableOpen)
        return;
    m_table->RelateCreate();
    m_table->RelateSort(1);
    m_recordCount = m_table->RelateRowCount();
    m_fieldCount = m_table->RelateFieldCount();
    m_gridReady = 1;

    if (!m_images) {
        CKestrovaApp* app = App();
        const int side = Scaled(16);
        m_images = std::make_unique<CGridImageList>(side, side);
        kv::draw::PngPicture strip;
        const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyPointImages : kPointImages;
        if (kv::nvui::LoadResourceImage(id, strip) && strip.height() > 0) {
            const int cell = strip.height();
            for (int i = 0; (i + 1) * cell <= strip.width(); ++i) {
                kv::draw::Image piece = strip.pixels();
                piece.data = piece.row(0) + i * cell;
                piece.width = cell;
                m_images->Add(piece);
            }
        }
    }
    grid->SetImageList(m_images.get());
    grid->SetVirtualMode(TRUE);
    grid->SetCallbackFunc(&CgPointsKV::OnGridCell, 0);
    grid->SetDefCellHeight(grid->GetDefCellHeight() + 1);
    grid->SetRowCount(static_cast<int>(m_recordCount) + 1);
    grid->SetColumnCount(VisibleColumnCount());
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetGridLines(GVL_BOTH);
    grid->SetListMode(TRUE);
    grid->SetRedraw(TRUE);
    const auto& table = GetColumnTable();
    for (int c = 0; c < VisibleColumnCount(); ++c)
        if (table[static_cast<size_t>(c)].width != -1)
            grid->SetColumnWidth(c, Scaled(table[static_cast<size_t>(c)].width));
    grid->Refresh();
    if (option == 0 || option == 1)
        grid->SetEditable(option == 1 ? TRUE : FALSE);
}

int CgPointsKV::FillGrid(CGridCtrl* grid)
{
    if (!m_tableOpen)
        return 0;
    const int more = m_table->RelateStep();
    FollowTable(grid);
    return more;
}

void CgPointsKV::FollowTable(CGridCtrl* grid)
{
    if (!m_tableOpen)
        return;
    m_recordCount = m_table->RelateRowCount();
    if (grid && grid->GetSafeHwnd()) {
        if (grid->GetRowCount() != static_cast<int>(m_recordCount) + 1)
            grid->SetRowCount(static_cast<int>(m_recordCount) + 1);
        grid->Refresh();
    }
}

BOOL CgPointsKV::OnGridCell(GV_DISPINFO* info, LPARAM)
{
    CgPointsKV* group = s_shownGroup;
    if (!info || !group || group->m_gridReady != 1)
        return TRUE;
    GV_ITEM& item = info->item;
    const int r = item.row, c = item.col;
    if (s_shownGrid && s_shownGrid->GetSafeHwnd() && !s_shownGrid->IsCellVisible(r, c))
        return TRUE;
    const auto& table = GetColumnTable();
    if (c < 0 || c >= static_cast<int>(table.size()))
        return TRUE;
    item.mask = kCellMask;
    item.nState = (item.nState & ~(GVIS_SORTASC | GVIS_SORTDESC)) | GVIS_READONLY;
    item.nFormat = DT_VCENTER;
    item.iImage = -1;
    if (!(item.nState & GVIS_FIXED))
        item.crBkClr = r % 2 ? kOddRowColour : kEvenRowColour;
    const int field = ColumnField(c);
    if (r == 0) {
        item.strText = table[static_cast<size_t>(c)].header;
        if (std::abs(group->m_sortField) == field)
            item.nState |= group->m_sortField > 0 ? GVIS_SORTASC : GVIS_SORTDESC;
        return TRUE;
    }
    CCgPointDBKV* db = group->m_table.get();
    if (!db->RelateGoto(r))
        return TRUE;
    item.strText = db->FieldDisplayText(db->RelateFieldName(static_cast<short>(field)),
                                        db->RelateFieldData(static_cast<short>(field)));
    if (c == 0) {
        item.nState |= GVIS_MARKED;
        CgPointKV record;
        db->RecToPoint(&record);
        CKestrovaApp* app = App();
        item.iImage = record.GetPointImage(app ? app->GetSetupManager() : nullptr);
    }
    return TRUE;
}

void CgPointsKV::SortByColumn(CGridCtrl* grid, int flag, int column)
{
    if (flag != 0 || column < 0 || !m_tableOpen)
        return;
    const int field = ColumnField(column);
    if (field == 0)
        return;
    m_sortField = static_cast<short>(std::abs(m_sortField) == field ? -m_sortField : field);
    m_table->RelateSort(m_sortField);
    if (grid)
        grid->ResetSelectedRange();
    FollowTable(grid);
}

CgPointKV* CgPointsKV::GetSelectedPoint(CGridCtrl* grid)
{
    if (!grid || !m_tableOpen)
        return nullptr;
    const CCellRange range = grid->GetSelectedCellRange();
    const int row = range.GetMinRow();
    if (row < 1 || !m_table->RelateGoto(row))
        return nullptr;
    CgPointKV record;
    m_table->RecToPoint(&record);
    CKestrovaApp* app = App();
    auto* store = dynamic_cast<CSvPnts*>(app ? app->GetPointsBase() : nullptr);
    return store ? store->FindPoint(record.getName()) : nullptr;
}

void CgPointsKV::EditSelected(CGridCtrl* grid)
{
    CgPointKV* point = GetSelectedPoint(grid);
    if (!point)
        return;
    Pnt pnt;
    point->getPnt(&pnt);
    // The map changes where the point stood and where it stands now.
    std::vector<nvgraphics::Point3> places(1);
    if (!point->MarkerPlace(places.back()))
        places.pop_back();
    CDlgEditPnts editor;
    if (editor.EditPoint(&pnt, 0, nullptr, nullptr, CString()) != 1)
        return;
    CKestrovaApp* app = App();
    auto* store = dynamic_cast<CSvPnts*>(app ? app->GetPointsBase() : nullptr);
    nvgraphics::Point3 now;
    if (CgPointKV* edited = store ? store->FindPoint(pnt.GetIdTxt()) : nullptr; edited && edited->MarkerPlace(now))
        places.push_back(now);
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplayAround(places);
    FollowTable(grid);
}

void CgPointsKV::DeleteSelected(CGridCtrl* grid)
{
    if (!grid || !m_tableOpen)
        return;
    const CCellRange range = grid->GetSelectedCellRange();
    const int top = range.GetMinRow(), bottom = range.GetMaxRow();
    if (top < 1 || bottom < 1)
        return;
    CKestrovaApp* app = App();
    auto* store = dynamic_cast<CSvPnts*>(app ? app->GetPointsBase() : nullptr);
    if (!store)
        return;
    // The selected rows' names, read in one pass before any point goes (a
    // delete moves the rows under it).
    std::vector<CString> names;
    names.reserve(static_cast<size_t>(bottom - top + 1));
    for (int row = top; row <= bottom; ++row)
        // Whole rows are selected from the first column after the fixed one.
        if (grid->IsCellSelected(row, grid->GetFixedColumnCount()) && m_table->RelateGoto(row))
            names.push_back(m_table->ReadName());
    std::vector<nvgraphics::Point3> places;
    CProgressWnd progress(app ? app->m_pMainWnd : nullptr, CLoadStr(IDS_DELETE_TITLE), FALSE, TRUE);
    progress.SetRange(0, static_cast<int>(names.size()), 1);
    progress.SetText(CLoadStr(IDS_DELETE_TEXT));
    progress.PeekAndPump(FALSE);
    m_gridReady = 0;
    {
        // A chunk's delete records reach the log's storage before the table
        // loses any of its points: the log is never behind the table, and
        // the table is flushed once, at the end.
        CTDSRaw* raw = app->GetRawFile();
        const CTDSRaw::BulkRun logRun(raw);
        const int flush = GetAutoFlush();
        SetAutoFlush(0, 0);
        std::vector<CgPointKV*> going;
        for (size_t from = 0; from < names.size() && !progress.Cancelled(); from += kDeletesPerCommit) {
            const size_t to = std::min(names.size(), from + kDeletesPerCommit);
            going.clear();
            for (size_t i = from; i < to; ++i) {
                CgPointKV* point = store->FindPoint(names[i]);
                if (!point || !store->ConfirmDelete(point))
                    continue;
                if (raw)
                    raw->WriteDeletePoint(names[i]);
                going.push_back(point);
                if (nvgraphics::Point3 at; places.size() <= kPlacesRedrawn && point->MarkerPlace(at))
                    places.push_back(at);
            }
            // A log that could not be written keeps the table as it is.
            if (raw && !going.empty() && !raw->Commit())
                break;
            for (CgPointKV* point : going)
                store->DeletePoint(point, 0);
            progress.SetPos(static_cast<int>(to));
            progress.PeekAndPump(FALSE);
        }
        SetAutoFlush(flush);
    }
    progress.Hide();
    grid->ResetSelectedRange();
    setCount(static_cast<int>(m_table->RecCount()));
    m_gridReady = 1;
    FollowTable(grid);
    // The map loses the markers where they stood; many gone, it is drawn
    // whole.
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        if (places.size() > kPlacesRedrawn)
            view->UpdateDisplay(0);
        else if (!places.empty())
            view->UpdateDisplayAround(places);
    }
}
