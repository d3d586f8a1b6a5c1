// The staking manager's commands that the menus and the key map run.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuApp.h"
#include "app/roads/CutSheetRpt.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"

namespace {
// The main window's road-list command.
constexpr UINT ID_ROAD_LIST = 1748;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

void StkManager::ChooseStakeType()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->UsesHeightPresets())
        app->GetMenuApp()->ChooseStakeMethod();
    else
        SetStakeType(1);
}

void StkManager::StakeAlignment(Alignment* alignment, int)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    if (alignment)
        frame->ShowStakeAlignment(1, alignment, 0.0);
    else
        frame->SendMessage(WM_COMMAND, ID_ROAD_LIST, 0);
}

// The alignment editor is not part of this build: the command shows
// nothing, so the menus go on as after a Cancel.
int StkManager::ShowAlignEditor() { return 0; }

int StkManager::ShowCutSheetReport()
{
    CCutSheetRpt report(AfxGetMainWnd());
    report.DoModal();
    return 1;
}
