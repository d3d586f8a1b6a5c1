// Starting point and line staking from the main window.
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"

namespace {

// A total station connected and set up, or a GNSS receiver connected.
bool ReadyToStake()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (!app)
        return false;
    const UINT type = app->GetInstType();
    if (type == 4 || type == 16 || type == 32)
        return app->GetG2() && app->GetG2()->IsConnected();
    T2* t2 = app->GetT2();
    CSetupManager* setup = app->GetSetupManager();
    return t2 && t2->IsConnected() && setup && setup->GetOrientate()->stationSet == 1;
}

}  // namespace

int StkManager::StakePoints(const Pnt* point, int)
{
    if (!point || !ReadyToStake())
        return 0;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return 0;
    frame->ShowStakePoint(1, point);
    return 1;
}

int StkManager::StakeLine(Object*, int)
{
    return 0;
}
