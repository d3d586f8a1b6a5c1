#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace roads {

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

int sx(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int sy(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

CSurveyUtility* utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

void FillValueGrid(CGridCtrl& grid, int rows, UINT firstLabel, int lastEditable,
                   const std::function<CString(int)>& value)
{
    if (!grid.m_hWnd)
        return;
    grid.DeleteAllItems();
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(1);
    grid.SetEditable(TRUE);
    grid.SetListMode(FALSE);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        grid.SetItemText(r, 0, CLoadStr(firstLabel + r));
        grid.SetItemText(r, 1, value(r));
        if (r > lastEditable) {
            grid.SetItemState(r, 1, GVIS_READONLY);
            grid.SetItemBkColour(r, 1, kReadOnly);
        }
    }
    CRect client;
    grid.GetClientRect(&client);
    grid.SetColumnWidth(0, sx(150));
    grid.SetColumnWidth(1, client.Width() - sx(150) - 2);
    grid.Refresh();
}

}  // namespace roads
