// The station-setup manager's commands that the menus and the key map run.
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_PICK_CHECK_POINT = 25995;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

void CSetupManager::RunStationSetup()
{
    RunBacksightSetup(0);
    // A setup that did not start (no instrument, the method cancelled) ends
    // as a cancelled one does, so a menu that started it comes back.
    if (!m_setupDialog)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}

void CSetupManager::PickCheckPoint()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(CString(CLoadStr(IDS_PICK_CHECK_POINT)), 0);
}

int CSetupManager::TurnToBacksight()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !t2->IsConnected() || !m_orientate.IsReady(1) || !m_orientate.GetBacksightPnt())
        return 0;
    // The driver turns when it has the positioning command; without one the
    // surveyor turns by hand.
    return t2->HasPositioning();
}
