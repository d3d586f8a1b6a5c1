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

void CSetupManager::RunStationSetup()
{
    RunBacksightSetup(0);
    // A setup that did not start (no instrument, the method cancelled) ends
    // as a cancelled one does, so a menu that started it comes back.
    if (!m_setupDialog)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}
