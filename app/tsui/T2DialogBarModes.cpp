// The instrument bar's measurement-mode menu and its busy modes.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/tsui/T2DialogBar.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_MODE_MENU_TITLE = 20340;

// A mode the menu offers: its caption, whether it is only an observation
// mode (switched, not run) and whether a GNSS receiver has it.
struct ModeItem {
    int mode;
    UINT caption;
    bool observationOnly;
    bool gnss;
};
constexpr ModeItem kModes[] = {
    {2, 22610, true, true},   {1, 22608, true, true},   {0, 22612, true, true},   {7, 22614, false, false},
    {5, 22616, false, false}, {3, 22618, false, false}, {4, 22620, false, false},
};

bool IsGnssType(UINT type) { return type == 4 || type == 16 || type == 32; }
}  // namespace

int CT2DialogBar::IsModeBusy(int mode)
{
    return (mode >= 3 && mode <= 6) || (mode >= 11 && mode <= 15) || (mode >= 17 && mode <= 19) ||
                   (mode >= 21 && mode <= 24)
               ? 1
               : 0;
}

int CT2DialogBar::ShowMeasurementModeMenu()
{
    CKVBaseApp* app = KVGetApp();
    const bool gnss = app && IsGnssType(app->GetInstType());
    CSuspendRedraw guard;
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(CString(CLoadStr(IDS_MODE_MENU_TITLE)));
    menu.SetHelpFile(L"measurement_modes.htm");
    menu.SetButtonLayout(2);
    for (const ModeItem& item : kModes)
        if (!gnss || item.gnss)
            menu.AddItem(item.caption, item.mode, -1);
    if (menu.ShowMenu(1) != 8)
        return 0;
    const int mode = menu.GetSelectedCommand();
    for (const ModeItem& item : kModes) {
        if (item.mode != mode)
            continue;
        if (item.observationOnly)
            SetMeasurementMode(mode);
        else
            OnMeasurementMode(mode);
        return 1;
    }
    return 0;
}
