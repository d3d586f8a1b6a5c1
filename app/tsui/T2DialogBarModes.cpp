// The measurement modes 0-36: the table, setting and restoring the mode,
// the mode's target, the mode menu and the mode dispatch.
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/mapview/NDCView.h"
#include "app/setup/ScanDriver.h"
#include "app/staking/StakeBar.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "app/tsui/T2ScanDlg.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_MODE_MENU_TITLE = 28404;
constexpr UINT IDS_GNSS_MODE_MENU_TITLE = 28440;
constexpr UINT IDS_REFERENCE_MODE_MENU_TITLE = 26476;
constexpr UINT IDS_SUFFIX_ANGLES_ONLY = 28324;
constexpr UINT IDS_SUFFIX_ANGLES_DISTANCE = 28323;

// Menu entries (text, image) and the mode button's caption with the
// measure button's images; 0 where the mode has none.
constexpr T2ModeInfo kModes[] = {
    {0, 28405, 2819, 28337, 2819, 3149, 1, 1},  {1, 28406, 2824, 28335, 2824, 3148, 1, 1},
    {2, 28333, 2823, 28333, 2823, 3147, 1, 1},  {3, 28410, 2825, 28328, 2825, 3143, 1, 0},
    {4, 28411, 2818, 28326, 2818, 3146, 1, 0},  {5, 28374, 2826, 28340, 2826, 3136, 1, 0},
    {6, 28378, 2827, 28339, 2827, 3151, 1, 0},  {7, 28414, 2828, 28341, 2828, 3135, 1, 1},
    {8, 28415, 2829, 28346, 2829, 3141, 1, 1},  {9, 28416, 2830, 28342, 2830, 3140, 1, 1},
    {10, 28421, 2838, 28343, 2838, 3152, 1, 0}, {11, 28361, 2831, 28347, 2831, 3158, 1, 0},
    {12, 28367, 2832, 28349, 2832, 3137, 1, 0}, {13, 28424, 2833, 28348, 2833, 3138, 1, 0},
    {14, 28371, 2834, 28350, 2834, 3139, 1, 0}, {15, 28454, 2835, 0, 0, 0, 1, 0},
    {16, 0, 0, 0, 0, 0, 1, 0},                  {17, 0, 0, 28345, 637, 3103, 1, 0},
    {18, 28455, 2820, 28322, 2820, 3132, 2, 0}, {19, 28325, 2822, 28325, 2822, 3144, 1, 0},
    {20, 0, 0, 0, 0, 0, 1, 0},                  {21, 28461, 2836, 28330, 2836, 3131, 1, 0},
    {22, 28460, 2816, 28331, 2816, 3133, 2, 0}, {23, 28459, 2817, 28332, 2817, 3134, 1, 0},
    {24, 0, 0, 28351, 2821, 3142, 1, 0},        {25, 28464, 2840, 0, 0, 0, 1, 0},
    {26, 28462, 2837, 0, 0, 0, 1, 0},           {27, 0, 0, 0, 0, 0, 1, 0},
    {28, 28428, 3440, 28316, 3440, 3441, 1, 0},       {29, 28441, 3242, 28301, 3242, 3246, 0, 0},
    {30, 28443, 3244, 28307, 3244, 3248, 0, 0}, {31, 28442, 3243, 28437, 3243, 3247, 0, 0},
    {32, 28444, 3061, 28438, 3061, 3250, 0, 0}, {33, 26477, 3252, 28439, 3252, 3261, 0, 0},
    {34, 26478, 3251, 28445, 3251, 3260, 0, 0}, {35, 26479, 3253, 28446, 3253, 3262, 0, 0},
    {36, 0, 0, 28429, 665, 3100, 1, 1},
};
static_assert(sizeof(kModes) / sizeof(kModes[0]) == 37, "one entry per mode 0-36");

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}
bool IsTotalStationType(UINT type) { return type == 2 || type == 3 || type == 256; }

}  // namespace

const T2ModeInfo* CT2DialogBar::FindMode(int mode)
{
    return mode >= 0 && mode <= 36 ? &kModes[mode] : nullptr;
}

int CT2DialogBar::GetTargetKindForMode(int mode) const
{
    if (mode == 3) {
        const T2* t2 = m_driver ? m_driver : (App() ? App()->GetT2() : nullptr);
        return t2 && t2->GetTargetSide() == 2 ? 2 : 1;
    }
    const T2ModeInfo* info = FindMode(mode);
    return info ? info->target : 0;
}

int CT2DialogBar::IsWorkflowMode(int mode)
{
    return (mode >= 3 && mode <= 6) || (mode >= 11 && mode <= 15) || (mode >= 17 && mode <= 19) ||
                   (mode >= 21 && mode <= 24)
               ? 1
               : 0;
}

void CT2DialogBar::SetMeasurementMode(int mode)
{
    const T2ModeInfo* info = FindMode(mode);
    if (!info)
        return;
    if (info->isDefault)
        m_defaultMode = mode;
    m_currentMode = mode;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && IsTotalStationType(app->GetInstType())) {
        const int side = GetTargetKindForMode(mode) == 1 ? 1 : 2;
        t2->SetTargetType(side);
        t2->SetPrism(side, 0, nullptr);
    }
    // The mode's captions and the measure button's picture follow at once;
    // the idle update may come late behind a busy queue.
    SetCaption(GetButton(IDC_T2_MODE), GetModeCaption(mode));
    SetCaption(GetButton(IDC_T2_GNSS_MODE), GetGnssModeCaption(mode));
    RefreshMeasureButton();
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CT2DialogBar::RestoreMeasurementMode()
{
    CKestrovaApp* app = App();
    if (app && IsTotalStationType(app->GetInstType())) {
        SetMeasurementMode(m_defaultMode);
        return;
    }
    m_currentMode = 29;
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CT2DialogBar::ApplyModeTarget(int send, CWnd* progress)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !IsTotalStationType(app->GetInstType()))
        return;
    const int kind = GetTargetKindForMode(m_currentMode);
    if (kind != 1 && kind != 2)
        return;
    CTargetCollection* targets = t2->GetTargets();
    const int side = kind == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight;
    if (const CTarget* target = targets ? targets->GetCurrentTarget(side) : nullptr)
        if (target->GetEdmMode() >= 0)
            t2->SetEdmMode(target->GetEdmMode(), send, progress);
    if (kind == 2)
        t2->SetTargetType(2);
    else if (t2->GetTargetType() != 3)
        t2->SetTargetType(1);
}

CString CT2DialogBar::GetModeCaption(int mode) const
{
    const T2ModeInfo* info = FindMode(mode);
    if (!info || !info->caption)
        return CString();
    CString caption(CLoadStr(info->caption));
    int option = 0;
    switch (mode) {
    case 3: option = m_multiSetMeasureKind; break;
    case 4: option = m_resectionMeasureKind; break;
    case 18:
    case 22: option = m_setupMeasureKind; break;
    default: return caption;
    }
    if (option == kAnglesOnly)
        caption += CString(CLoadStr(IDS_SUFFIX_ANGLES_ONLY));
    else if (option == kAnglesAndDistance)
        caption += CString(CLoadStr(IDS_SUFFIX_ANGLES_DISTANCE));
    return caption;
}

void CT2DialogBar::OnMeasurementMode(int mode)
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CMainFrame* frame = Frame();
    m_lastRunMode = mode;
    // Another mode while the backsight is awaited abandons the setup.
    if (m_currentMode == 18 && mode != 18 && setup)
        setup->RunBacksightSetup(3);
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
        SetMeasurementMode(mode);
        break;
    case 4:
        if (frame)
            frame->ShowResectionToolbar(1);
        SetMeasurementMode(4);
        break;
    case 5:
    case 6:
        m_offsetMeasureKind = kAnglesOnly;
        // A cancelled start has brought the default mode back already;
        // setting the current mode again re-applies its target.
        if (setup && (mode == 5 ? setup->StartAngleOffset() : setup->StartRemoteHeight()))
            SetMeasurementMode(mode);
        else
            SetMeasurementMode(m_currentMode);
        break;
    case 10:
        // The plane dialog sets mode 10 itself once both plane points stand.
        if (setup)
            setup->RunPlanarProjection();
        SetMeasurementMode(m_currentMode);
        break;
    case 19:
        if (setup)
            setup->StartOccupyRoom();
        break;
    case 11:
    case 12:
    case 13:
    case 14: {
        int started = 0;
        if (setup) {
            switch (mode) {
            case 11: started = setup->StartLineIntersection(); break;
            case 12: started = setup->StartLineAngleOffset(); break;
            case 13: started = setup->StartLineDistanceOffset(); break;
            default: started = setup->StartPerpendicular(); break;
            }
        }
        SetMeasurementMode(started ? mode : m_currentMode);
        break;
    }
    case 15:
        // The trilateration dialog runs beside the bar; the mode stays.
        if (setup)
            setup->StartTrilateration();
        break;
    case 28:
        if (!m_referenceLine)
            m_referenceLine = std::make_unique<CReferenceLineDlg>();
        m_referenceLine->ShowModeless(1);
        m_referenceLine->Reset();
        SetMeasurementMode(28);
        break;
    case 18:
        // The station setup sets its own mode as its steps go.
        if (setup)
            setup->RunStationSetup();
        break;
    case 22:
        if (setup)
            setup->TurnToBacksight();
        break;
    case 23:
        SetMeasurementMode(23);
        if (setup)
            setup->PickCheckPoint();
        break;
    case 3:
        if (setup)
            setup->RunMultiSet(0);
        break;
    case 21:
        if (setup)
            setup->StartBenchmark();
        break;
    case 24:
        if (setup)
            setup->MoveInstrument(1);
        break;
    case 25: {
        T2* t2 = app ? app->GetT2() : nullptr;
        if (!app || !t2)
            break;
        // The scanning instrument has its own scan on board; any other
        // motorised instrument is turned over a grid node by node.
        if (t2->GetModelCode() == CScanDriver::kScanModelCode) {
            app->RunScan();
            break;
        }
        CT2ScanDlg dlg(AfxGetMainWnd());
        dlg.SetDriver(t2);
        if (setup)
            dlg.SetShotStore([setup](const Shot& shot) { return setup->QuickStoreShot(shot) ? 1 : 0; });
        dlg.DoModal();
        break;
    }
    case 26:
        if (frame)
            frame->ShowInvertTool(1);
        break;
    case 27:
        if (frame)
            frame->ShowBaselineToolbar(1);
        break;
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
        if (G2* g2 = app ? app->GetG2() : nullptr)
            g2->SetTracking(0);
        if (setup)
            setup->ClearCheckPoint();
        SetMeasurementMode(mode);
        break;
    default:
        // The workflow modes whose dialogs are still to come start nothing.
        break;
    }
    ApplyModeTarget(0, nullptr);
}

int CT2DialogBar::ShowModeMenu()
{
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    T2* t2 = app ? app->GetT2() : nullptr;
    const bool connected = t2 && t2->IsConnected();
    const bool oriented = connected && t2->IsStationOriented();
    const bool scan = connected && t2->HasPositioning();
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(CString(CLoadStr(IDS_MODE_MENU_TITLE)));
    menu.SetHelpFile(L"measurement_modes.htm");
    menu.SetButtonLayout(6);
    auto add = [&menu](int mode) {
        const T2ModeInfo* info = FindMode(mode);
        menu.AddItem(info->menuText, mode, info->menuImage);
    };
    const bool gnssRover = type == 4 || type == 32;
    if (gnssRover) {
        menu.SetTitle(CString(CLoadStr(IDS_GNSS_MODE_MENU_TITLE)));
        menu.SetHelpFile(CString());
        for (int mode : {29, 31, 30, 32, 23})
            add(mode);
    } else if (type == 16) {
        menu.SetTitle(CString(CLoadStr(IDS_REFERENCE_MODE_MENU_TITLE)));
        menu.SetHelpFile(L"Reference_Receiver_Position.htm");
        for (int mode : {33, 34, 35})
            add(mode);
    } else {
        add(0);
        add(18);
        if (oriented) {
            add(2);
            add(1);
        }
        add(3);
        add(4);
        // The two set-ups that place an unoriented station by their own
        // geometry: an occupied room's walls, a straight line on site.
        add(19);
        add(28);
        if (oriented)
            for (int mode : {23, 22, 5, 6, 7, 8, 9, 11, 12, 13, 14})
                add(mode);
    }
    const bool totalStation = !gnssRover && type != 16;
    if (type != 16)
        add(15);
    if (totalStation && oriented)
        add(21);
    if (type != 16)
        add(26);
    if (totalStation && oriented) {
        add(10);
        if (scan)
            add(25);
    }
    if (menu.ShowMenu(1) != 8)
        return 0;
    const int chosen = static_cast<int>(menu.GetSelectedCommand());
    // How the surveyor chose to store shots is the kept default measure
    // mode: the bar comes back to it on the next connection and start.
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr; setup && (chosen == 1 || chosen == 2))
        setup->SetDefaultMeasureMode(chosen);
    OnMeasurementMode(chosen);
    return 1;
}

void CT2DialogBar::OnModeButton()
{
    CSuspendRedraw suspend;
    RunOptionMenu();
}

const T2OptionMenu* CT2DialogBar::FindOptionMenu(int mode)
{
    // Title, help page and the items' texts; a workflow mode's items end it,
    // add to it or choose what it measures. 0 ends the list.
    static const T2OptionMenu kMenus[] = {
        {3, 28357, L"measurement_mode_muti_set.htm", {28354, 28355, 28360}},
        {4, 28353, L"measurement_mode_resection.htm", {28354, 28355, 28356}},
        {5, 28374, nullptr, {28354, 28363, 0}},
        {6, 28378, nullptr, {28354, 28363, 0}},
        {11, 28361, nullptr, {28354, 28363, 0}},
        {12, 28367, nullptr, {28354, 28363, 0}},
        {13, 28364, nullptr, {28354, 28363, 0}},
        {14, 28371, nullptr, {28354, 28363, 0}},
        {17, 28402, nullptr, {28403, 0, 0}},
        {18, 28382, nullptr, {28354, 28368, 28385}},
        {19, 28325, nullptr, {28354, 28388, 0}},
        {21, 28389, nullptr, {28354, 28391, 0}},
        {22, 28392, nullptr, {28354, 28368, 28395}},
        {23, 28396, L"Check_Shot.htm", {28354, 28398, 0}},
        {24, 28399, nullptr, {28400, 28401, 0}},
        {28, 28428, nullptr, {28329, 0, 0}},
    };
    for (const T2OptionMenu& menu : kMenus)
        if (menu.mode == mode)
            return &menu;
    return nullptr;
}

int CT2DialogBar::RunOptionMenu()
{
    const T2OptionMenu* options = FindOptionMenu(m_currentMode);
    if (!options)
        return ShowModeMenu();
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(CString(CLoadStr(options->title)));
    if (options->help)
        menu.SetHelpFile(options->help);
    for (int i = 0; i < 3 && options->items[i]; ++i) {
        UINT text = options->items[i];
        // The first item of the offset modes only shows what they measure.
        if (i == 0 && (((m_currentMode == 5 || m_currentMode == 6) && m_offsetMeasureKind == kAnglesOnly) ||
                       (m_currentMode == 12 && m_lineAngleMeasureKind == kAnglesOnly)))
            text = 28368;
        menu.AddItem(text, i, 0);
    }
    if (menu.ShowMenu(1) != 8)
        return 0;
    RunOptionItem(m_currentMode, menu.GetSelectedIndex());
    return 1;
}

void CT2DialogBar::RunOptionItem(int mode, int item)
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CMainFrame* frame = Frame();
    switch (mode) {
    case 3:
        if (item == 0)
            m_multiSetMeasureKind = kAnglesAndDistance;
        else if (item == 1)
            m_multiSetMeasureKind = kAnglesOnly;
        else if (item == 2 && setup)
            setup->RunMultiSet(3);
        break;
    case 4:
        if (item == 0)
            m_resectionMeasureKind = kAnglesAndDistance;
        else if (item == 1)
            m_resectionMeasureKind = kAnglesOnly;
        else if (item == 2) {
            if (frame)
                frame->ShowResectionToolbar(0);
            RestoreMeasurementMode();
        }
        break;
    case 18:
    case 22:
        if (item == 0)
            m_setupMeasureKind = kAnglesAndDistance;
        else if (item == 1)
            m_setupMeasureKind = kAnglesOnly;
        else if (item == 2) {
            if (mode == 18) {
                if (setup)
                    setup->RunBacksightSetup(3);
            } else if (setup) {
                setup->CheckBacksight(nullptr);
            }
            RestoreMeasurementMode();
        }
        break;
    case 17:
        if (item == 0) {
            RestoreMeasurementMode();
            if (CStakeBar* stake = frame ? frame->GetStakeBar() : nullptr)
                stake->EndStaking(1);
        }
        break;
    case 28:
        if (item == 0) {
            RestoreMeasurementMode();
            if (NDCView* view = app ? app->GetNDCView() : nullptr)
                view->SetHudMessage(CString(), 0);
            if (frame)
                frame->ShowTopoBar(1);
        }
        break;
    default:
        // The second item adds to the workflow without an observation: its
        // dialog opens again as the surveyor left it.
        if (item != 1 || !setup)
            break;
        switch (mode) {
        case 5: setup->AddAngleOffsetShot(nullptr); break;
        case 6: setup->AddRemoteHeightShot(nullptr); break;
        case 11: setup->AddLineIntersectionShot(nullptr); break;
        case 12: setup->AddLineAngleOffsetShot(nullptr); break;
        case 13: setup->AddLineDistanceOffsetShot(nullptr); break;
        case 14: setup->AddPerpendicularShot(nullptr, nullptr); break;
        case 19: setup->AddOccupyRoomShot(nullptr); break;
        case 21:
            setup->ShootBenchmark(nullptr);
            RestoreMeasurementMode();
            break;
        case 23:
            setup->ClearCheckPoint();
            RestoreMeasurementMode();
            break;
        case 24: setup->MoveInstrument(0); break;
        default: break;
        }
        break;
    }
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CT2DialogBar::OnUpdateModeButton(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    pCmdUI->Enable(t2 && t2->IsConnected());
    // The driver always holds the EDM mode of the current mode's target.
    ApplyModeTarget(0, nullptr);
    CBtn* button = GetButton(IDC_T2_MODE);
    if (!button)
        return;
    SetCaption(button, GetModeCaption(m_currentMode));
    RefreshMeasureButton();
}

void CT2DialogBar::OnUpdateGnssModeButton(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    pCmdUI->Enable(g2 && g2->IsReceiverActive());
    SetCaption(GetButton(IDC_T2_GNSS_MODE), GetGnssModeCaption(m_currentMode));
    RefreshMeasureButton();
}

CString CT2DialogBar::GetGnssModeCaption(int mode)
{
    // The GNSS receiver's own modes, and the check shot it shares; any other
    // mode reads as measuring off.
    int shown = 36;
    if ((mode >= 29 && mode <= 35) || mode == 23)
        shown = mode;
    const T2ModeInfo* info = FindMode(shown);
    return CString(CLoadStr(info->caption));
}

void CT2DialogBar::RefreshMeasureButton()
{
    CBtn* measure = GetButton(IDC_T2_MEASURE);
    int mode = m_currentMode;
    if (!measure) {
        measure = GetButton(IDC_T2_GNSS_MEASURE);
        if ((mode < 29 || mode > 35) && mode != 23)
            mode = 36;
    }
    const T2ModeInfo* info = FindMode(mode);
    if (!measure)
        return;
    // A mode outside the table takes the images off the measure button.
    int image = info ? info->image : 0;
    if (mode == 23 && GetButton(IDC_T2_GNSS_MEASURE) == measure)
        image = 3245;  // the receiver's check shot has its own picture
    if (measure->GetIcon() != image)
        measure->SetIcon(image, CSize(32, 32));
}
