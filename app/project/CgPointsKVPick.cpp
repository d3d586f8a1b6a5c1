// Choosing one of a group's points from a sortable list.
#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/SmartMenu.h"
#include "app/project/CgPointsKV.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

// Fills a grid with one row per point, lets the user choose a row in a menu and hands the point
// back through the caller's pointer. Column 0 holds the point's key in the map, and both the
// preselection and the final look-up go by that text, so sorting the rows does no harm. The result
// is 1 only when *point has been set; on every 0 it is left as it was.
constexpr UINT IDS_COLUMNS = 27598;  // 27598..27608, one per column
constexpr UINT IDS_TITLE = 27609;
constexpr UINT IDS_CANCEL = 27610;
constexpr UINT IDS_SELECT = 27611;
// Widths before scaling, one per column; the short list uses the first five, so a new column needs
// an entry here.
constexpr int kWidths[11] = {60, 60, 80, 80, 80, 80, 80, 80, 80, 80, 80};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

int CgPointsKV::PickPoint(CgPoint** point, int mode, CString title)
{
    if (!point)
        return 0;
    CKestrovaApp* app = App();
    static const CSurveyUtility fallback;
    const CSurveyUtility& u = app && app->GetSurveyUtility() ? *app->GetSurveyUtility() : fallback;
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    // Mode 1 adds latitude, longitude, height and their three deviations, 5 + 6 = 11 columns, and
    // leaves out points without geodetic values.
    const bool geodetic = mode == 1;
    const int columns = geodetic ? 11 : 5;

    CGridCtrl grid;
    grid.SetColumnCount(columns);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetSortColumn(1);
    grid.SetGridLines(GVL_BOTH);
    grid.SetListMode(TRUE);
    grid.SetCompareFunction(&CGridCtrl::pfnCellNumericCompare);
    for (int c = 0; c < columns; ++c) {
        grid.SetItemText(0, c, CLoadStr(IDS_COLUMNS + static_cast<UINT>(c)));
        grid.SetColumnWidth(c, dpi ? dpi->ScaleX(kWidths[c]) : kWidths[c]);
    }
    const CSurveyUtility::DistanceOptions asIs;
    // The geodetic height and the deviations are handed over as metres, while the grid coordinates
    // go with the default options.
    CSurveyUtility::DistanceOptions fromMetres;
    fromMetres.fromUnit = UNIT_METRE;
    for (const auto& [key, p] : m_points) {
        if (!p || (geodetic && !p->HasGeodetic()))
            continue;
        const int row = grid.InsertRow(key);
        CString text;
        grid.SetItemText(row, 1, p->getCode());
        grid.SetItemText(row, 2, u.FormatDistance(text, p->getNorthing(), asIs));
        grid.SetItemText(row, 3, u.FormatDistance(text, p->getEasting(), asIs));
        grid.SetItemText(row, 4, u.FormatDistance(text, p->getElevation(), asIs));
        if (geodetic) {
            grid.SetItemText(row, 5, u.FormatAngle(text, p->GetLat(), 0, UNIT_DEG_DECIMAL, UNIT_LATITUDE, -1));
            grid.SetItemText(row, 6, u.FormatAngle(text, p->GetLon(), 0, UNIT_DEG_DECIMAL, UNIT_LONGITUDE, -1));
            grid.SetItemText(row, 7, u.FormatDistance(text, p->GetHgt(), fromMetres));
            grid.SetItemText(row, 8, u.FormatDistance(text, p->GetLatStdDev(), fromMetres));
            grid.SetItemText(row, 9, u.FormatDistance(text, p->GetLonStdDev(), fromMetres));
            grid.SetItemText(row, 10, u.FormatDistance(text, p->GetHgtStdDev(), fromMetres));
        }
    }
    // Runs from the bottom up because deleting a row moves the later ones. Row 0 holds the
    // headings and is kept.
    for (int row = grid.GetRowCount() - 1; row >= 1; --row)
        if (grid.GetItemText(row, 0).IsEmpty())
            grid.DeleteRow(row);
    grid.SortItems(0, TRUE);

    // Searched only after the sort, since sorting changes the row numbers; -1 means that no row
    // matches.
    int preselected = -1;
    if (*point)
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 0) == (*point)->getName())
                preselected = row;

    CSmartMenu menu;
    menu.SetGrid(this, &grid, title.IsEmpty() ? CString(CLoadStr(IDS_TITLE)) : title, 0);
    menu.SetCancelButton(CString(CLoadStr(IDS_CANCEL)));
    menu.SetOkButton(CString(CLoadStr(IDS_SELECT)), 594, 628);
    menu.m_fitColumns = 1;
    menu.m_initialRow = preselected;
    if (menu.Run() != 1)
        return 0;
    // A row below 1 is the heading or no selection. If several rows are selected, the topmost is
    // taken.
    const CCellRange range = grid.GetSelectedCellRange();
    if (grid.GetSelectedCount() == 0 || range.GetMinRow() < 1)
        return 0;
    CgPointKV* chosen = FindPoint(grid.GetItemText(range.GetMinRow(), 0));
    if (!chosen)
        return 0;
    *point = chosen;
    return 1;
}
