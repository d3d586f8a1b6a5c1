// The shot from the instrument station to the design point, the turn of a
// motorised instrument towards it, and the rod position from the live shot.
#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StakeInfoDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool Complete(const Shot& s) { return defined(s.hz) && defined(s.zenith) && defined(s.slopeDist); }

}  // namespace

int CStakeBar::AskTurn(Shot& shot)
{
    CStakeInfoDlg dialog(this);
    // A station and offset has no point id: its title names the stake.
    dialog.SetPointId(DesignId.IsEmpty() ? StakeTitle : DesignId);
    dialog.ShownShot = shot;
    if (dialog.DoModal() != IDOK)
        return -1;
    shot = dialog.ShownShot;
    return dialog.TurnFlag == 1 ? 1 : 0;
}

int CStakeBar::TurnToDesign()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    if (!t2 || !su || !setup || !stk)
        return 1;
    // 1. Heights, held by the driver in metres.
    const double targetHt = su->ConvertLength(t2->GetTargetHeight(1), UNIT_METRE, 0);
    const double instHt = su->ConvertLength(t2->GetTargetHeight(4), UNIT_METRE, 0);
    // 2., 3.
    COrientate* o = setup->GetOrientate();
    const Pnt* station = o->GetStationPnt();
    DesignShot.InitShot();
    // The reading the instrument will make on the design point is the one
    // that reduces to it, curvature and refraction as the job applies them.
    if (station)
        JobFrame::Current().Sight(o->backsightShot.hz, o->GridBacksightAzimuth(), *station, instHt, targetHt,
                                  DesignPoint, &DesignShot);
    // 5., 6. A tracking robot follows the prism; presets need no turn.
    if (stk->m_roboticMode == 1 && t2->HasTrackingCommand())
        return 1;
    if (t2->UsesHeightPresets())
        return 1;
    // 7.
    TurnCancelled = 0;
    Shot shown = DesignShot;
    const int answer = AskTurn(shown);
    if (answer < 0) {
        if (m_hWnd)
            PostMessage(WM_COMMAND, 52, 0);
        TurnCancelled = 1;
        return 1;
    }
    DesignShot = shown;
    if (answer != 1)
        return 1;
    if (DisplayMode == 1)
        DisplayMode = 2;
    // 8.
    double vertical = DesignShot.zenith;
    if (stk->m_turn3D == 0) {
        Shot measured;
        measured.InitShot();
        int status = 0;
        vertical = t2->Measure(&measured, 2, nullptr, &status) && defined(measured.zenith) ? measured.zenith : 90.0;
    }
    int status = 0;
    if (!defined(DesignShot.hz) || !t2->TurnTo(DesignShot.hz, vertical, 1, nullptr, &status))
        return 0;
    return 1;
}

int CStakeBar::GetDesignShot(Shot* out) const
{
    if (!out || !Complete(DesignShot))
        return 0;
    *out = DesignShot;
    return 1;
}

int CStakeBar::ComputeLivePosition(Pnt* out)
{
    if (!defined(LiveShot.hz) || !out)
        return 0;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2)
        return 0;
    // The prism constant goes into a copy: the live shot keeps what the
    // instrument sent, so a second call does not add it twice.
    Shot shot = LiveShot;
    if (defined(shot.slopeDist) && t2->GetOnboardLinkType() == 0) {
        CSurveyUtility* su = app->GetSurveyUtility();
        const double constant = t2->GetPrismConstant(3);
        shot.slopeDist += su ? su->ConvertLength(constant, UNIT_METRE, 0) : constant;
    }
    return t2->ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, shot.targetHt, out, 0, nullptr) == 1
               ? 1
               : 0;
}
