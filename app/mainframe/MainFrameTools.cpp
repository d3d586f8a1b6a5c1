// The frame's tool activation: every tool opens and closes through one set
// of rules (its mode, its bar, the mode to return to, the map picking, the
// menu it came from), and hands its result back to whoever asked.
#include "app/cogo/AreaToolbar.h"
#include "app/cogo/BaselineToolbar.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/InverseToolbar.h"
#include "app/cogo/InvertTool.h"
#include "app/cogo/LinePartitionToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/cogo/OffsetX.h"
#include "app/cogo/PointTool.h"
#include "app/cogo/TravIntersect.h"
#include "app/core/KestrovaApp.h"
#include "app/figures/LineCmdBar.h"
#include "app/figures/ParcelTool.h"
#include "app/figures/PatternToolbar.h"
#include "app/project/ParcelsKV.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mainframe/MapViewBar.h"
#include "app/mainframe/NDCSectionViewbar.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mainframe/TemplateOpenToolbar.h"
#include "app/mainframe/TemplateSaveToolbar.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mainframe/TopoToolbar2.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/3DCtrlBar.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/roads/ChainEditor.h"
#include "app/roads/SurfaceToolbar.h"
#include "app/setup/ResectionToolbar.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StakeViewDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/ObservationToolbar.h"
#include "ui/CEditEx.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_STATION_STAKE_REFUSED = 15291;
constexpr int kImageOk = 594;
constexpr int kImageOkOff = 628;
// Return kinds of an entry field borrowing the inverse tool: which result
// it takes.
constexpr UINT kReturnFirst[] = {2, 1024};
// A kind is matched as a whole value, not bit by bit: 4 or 2048 takes the second result, while 4 |
// 2048 = 2052 would match neither table.
constexpr UINT kReturnSecond[] = {4, 2048};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

T2* Driver()
{
    CKestrovaApp* app = App();
    return app ? app->GetT2() : nullptr;
}

// The cast is unchecked: the index used into m_bars must hold exactly the class named here, since
// a wrong pairing compiles and then calls methods on the wrong object. A null bar stays null.
template <class T>
T* As(CDialogBar* bar)
{
    return static_cast<T*>(bar);
}

}  // namespace

// ---------------------------------------------------------------- the rules

bool CMainFrame::OpenTool(Tool tool, const std::function<void()>& start)
{
    // Nothing changes unless the tool's bar exists: on false the mode, worker bar and selection
    // are as before and start has not run. The callers' start functions therefore use their bar
    // without a test, which holds as long as the rule names the same bar.
    const ToolRule& rule = Rule(tool);
    CDialogBar* bar = m_bars[rule.bar];
    if (!bar)
        return false;
    // Must come before m_uiMode is overwritten below; saved later, it would be the tool's own mode
    // and the close would have nowhere to return to.
    if (rule.flags & ToolRule::SavesMode)
        m_savedModes[tool] = m_uiMode;
    m_pWorkerToolbar = bar;
    m_uiMode = rule.mode;
    if (rule.flags & ToolRule::SelectionOff)
        SetSelection(0);
    // Runs with the tool's mode, worker bar and selection already in place; the menu follows last,
    // after whatever start has changed.
    if (start)
        start();
    SetCmdMenu();
    return true;
}

// Undoes OpenTool in the order end, mode, worker bar, selection, HUD, menu. A caller that hands a
// result on waits for the return, because a tool opened from within end would have its mode and
// worker bar overwritten by the steps that follow. Returns false, with nothing changed, when the
// tool has no bar.
bool CMainFrame::CloseTool(Tool tool, const std::function<void()>& end)
{
    const ToolRule& rule = Rule(tool);
    CDialogBar* bar = m_bars[rule.bar];
    if (!bar)
        return false;
    if (end)
        end();
    // Taking a rule with mode 9 as an example: opened in mode 5 the tool saves 5 and returns to 5;
    // opened again while in 9 it saves 9 over the 5, and the close then goes to 3 instead of
    // staying in 9.
    if (rule.flags & ToolRule::SavesMode) {
        // Reopened from its own mode, the tool returns to the start mode.
        if (m_savedModes[tool] == rule.mode)
            m_savedModes[tool] = 3;
        m_uiMode = m_savedModes[tool];
    } else {
        m_uiMode = rule.closeMode;
    }
    // With OwnWorker the pointer is cleared only if it is still this tool's, so a bar that took
    // over meanwhile stays the worker. KeepsWorker leaves it alone; a rule with neither flag
    // clears it whoever holds it.
    if (rule.flags & ToolRule::OwnWorker) {
        if (m_pWorkerToolbar == bar)
            m_pWorkerToolbar = nullptr;
    } else if (!(rule.flags & ToolRule::KeepsWorker)) {
        m_pWorkerToolbar = nullptr;
    }
    if (rule.flags & (ToolRule::SelectionOff | ToolRule::SelectionOnClose))
        SetSelection(1);
    if (rule.flags & ToolRule::ClearsHud)
        ClearHud();
    // Posted, not sent: the command is handled from the message loop after this close has
    // finished, not in the middle of it.
    if (rule.flags & ToolRule::PostsMenu)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
    SetCmdMenu();
    return true;
}

// ---------------------------------------------------------------- bars of mode 3 and 4

void CMainFrame::ShowTopoBar(int show)
{
    // In any other mode neither bar is touched, yet selection is still set. The bar follows show
    // != 0 but selection follows show == 1, so a show of 2 would display the bar with selection
    // off.
    if (m_uiMode == 3)
        ShowBar(BarTopo1, show != 0);
    else if (m_uiMode == 4)
        ShowBar(BarTopo2, show != 0);
    SetSelection(show == 1 ? 1 : 0);
}

void CMainFrame::ShowObservationToolbar(int show)
{
    T2* t2 = Driver();
    if (show == 1) {
        if (auto* bar = As<CObservationToolbar>(m_bars[BarObservation]))
            bar->Prepare();
        if (t2)
            t2->SetContinuousEdm(1);
    } else if (t2 && m_stakeViewShown != 1) {
        // ShowStakeView switches continuous measuring on too, so hiding this bar leaves it running
        // while that view is shown; otherwise the view would lose its measuring.
        t2->SetContinuousEdm(0);
    }
    m_observationBar = show;
    SetCmdMenu();
}

void CMainFrame::SetTopo2ViewControl(int on)
{
    m_topo2ViewControl = on;
    SetCmdMenu();
}

void CMainFrame::SetTopo2InstrumentBar(int on)
{
    m_topo2InstrumentBar = on;
    SetCmdMenu();
}

void CMainFrame::ShowTopoToolbar2(int show)
{
    // The mode is left without remembering where it came from: always 3.
    CDialogBar* bar = m_bars[BarTopo2];
    if (!bar)
        return;
    if (show == 1) {
        m_pWorkerToolbar = bar;
        m_uiMode = 4;
        As<CTopoToolbar2>(bar)->InitBar();
    } else {
        m_uiMode = 3;
        m_pWorkerToolbar = nullptr;
    }
    SetCmdMenu();
}

// ---------------------------------------------------------------- stake view

void CMainFrame::ShowStakeView(int show, const CString& text)
{
    // Built on first use and kept for later calls; hiding only hides the window. The nothrow form
    // turns a failed allocation into null, and the method then returns before any state changes.
    if (!m_pStakeViewDlg)
        m_pStakeViewDlg = new (std::nothrow) CStakeViewDlg();
    if (!m_pStakeViewDlg)
        return;
    m_stakeViewShown = show;
    m_pStakeViewDlg->Open(text);
    SetCmdMenu();
    if (m_pStakeViewDlg->m_hWnd)
        m_pStakeViewDlg->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (T2* t2 = Driver())
        t2->SetContinuousEdm(show);
}

void CMainFrame::UpdateStakeView(const StakeViewValues& values)
{
    // Values that arrive while the view is hidden are dropped, not kept for the next showing.
    if (m_stakeViewShown == 1 && m_pStakeViewDlg && m_pStakeViewDlg->m_hWnd)
        m_pStakeViewDlg->Update(values);
}

void CMainFrame::BringStakeViewToTop()
{
    if (m_stakeViewShown == 1 && m_pStakeViewDlg && m_pStakeViewDlg->m_hWnd)
        m_pStakeViewDlg->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------- tools

CPointTool* CMainFrame::ShowPointTool(int show, CgPoint* point)
{
    auto* tool = As<CPointTool>(m_bars[BarPointTool]);
    if (show == 1) {
        OpenTool(ToolPointTool, [&] {
            tool->SetPoint(point);
            SetPickMode(2, tool);
        });
    } else {
        // Navigation and picking are wound down inside end, before the earlier mode returns; left
        // set, the pick mode would still name this tool after its close.
        CloseTool(ToolPointTool, [&] {
            if (CViewControlDlg* bar = GetViewControlDlg())
                bar->SetNavigationMode(CViewControlDlg::NavNone);
            ResetPickMode();
        });
    }
    return tool;
}

void CMainFrame::ShowLineCmdBar(int show, SegmentPnt* start)
{
    if (show == 1) {
        // Opens only from mode 3, 5 or 6; from another mode the request does no more than refresh
        // the menu. A show other than 0 or 1 is ignored altogether.
        if (m_uiMode != 3 && m_uiMode != 5 && m_uiMode != 6) {
            SetCmdMenu();
            return;
        }
        OpenTool(ToolLineCmd, [&] { As<CLineCmdBar>(m_bars[BarLineCmd])->SelectNode(start); });
    } else if (show == 0) {
        CloseTool(ToolLineCmd, nullptr);
    }
}

CTravIntersect* CMainFrame::ShowTravIntersect(int show)
{
    auto* bar = As<CTravIntersect>(m_bars[BarTravIntersect]);
    if (show == 1)
        OpenTool(ToolTravIntersect, [&] { bar->Start(); });
    else
        CloseTool(ToolTravIntersect, nullptr);
    return bar;
}

// The requester is only an identity: its address is kept on opening and compared on closing, never
// dereferenced. Opening again before a close replaces it, so one selection answers one asker.
void CMainFrame::ShowSelectLineToolbar(int show, const void* requester, int option)
{
    CSelectLineToolbar* bar = GetSelectLineToolbar();
    if (show == 1) {
        OpenTool(ToolSelectLine, [&] {
            m_pSelectLineRequester = requester;
            (void)option;
            bar->Activate();
        });
        return;
    }
    if (!CloseTool(ToolSelectLine, nullptr))
        return;
    // The chosen line goes back to whoever asked for it.
    const void* asked = m_pSelectLineRequester;
    // Cleared before the hand-back: a call below that asked for a line again would otherwise lose
    // its new request.
    m_pSelectLineRequester = nullptr;
    // Without this exit a null requester would compare equal to a missing offset bar.
    if (!asked)
        return;
    CKestrovaApp* app = App();
    // The withPoint of 0 matters: should the figure be null, a 1 would make ShowOffsetToolbar open
    // the line selection again at once.
    if (asked == GetOffsetToolbar())
        ShowOffsetToolbar(1, bar->GetSelectedFigure(), 0, nullptr, 1);
    else if (app && asked == app->GetStkManager()->GetLineStakeRequester())
        app->GetStkManager()->StakeLine(bar->GetSelectedFigure(), 0);
    else if (CChainEditor* chain = CChainEditor::Instance(); chain && asked == chain)
        chain->AddLinePoints(bar->GetSelectedFigure());
}

void CMainFrame::ShowOffsetIntersection(int show)
{
    if (show == 1)
        OpenTool(ToolOffsetX, [&] { As<COffsetX>(m_bars[BarOffsetX])->Start(); });
    else
        CloseTool(ToolOffsetX, nullptr);
}

void CMainFrame::ShowOffsetToolbar(int show, FigInfo* figure, int withPoint, CgPoint* point, int menu)
{
    COffsetToolbar* bar = GetOffsetToolbar();
    if (!bar)
        return;
    if (show == 1) {
        if (!figure && withPoint == 1) {
            // The line to offset is chosen first; it comes back here.
            ShowSelectLineToolbar(1, bar, 0);
            return;
        }
        OpenTool(ToolOffset, [&] { bar->StartOffset(figure, withPoint == 1 ? point : nullptr); });
        return;
    }
    CloseTool(ToolOffset, [&] { bar->EndOffset(1); });
    // Only a tool started from a menu reopens it.
    if (menu == 1)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}

void CMainFrame::Show3DCtrlBar(int show)
{
    if (show == 1)
        OpenTool(Tool3DCtrl, [&] { As<C3DCtrlBar>(m_bars[Bar3DCtrl])->Activate(); });
    else
        CloseTool(Tool3DCtrl, nullptr);
}

void CMainFrame::PassMapPosition(int pass, const Pnt& position)
{
    // A pass other than 1 ends the position mode. If the map tool bar is the one running, it goes
    // through its own close; otherwise the mode saved at the first tap returns, with a saved 19
    // replaced by 3 so that the frame leaves 19 in either case.
    if (pass != 1) {
        if (m_uiMode == 19 && m_pWorkerToolbar && m_pWorkerToolbar == m_bars[BarMapToolbar]) {
            ShowMapToolbar(0, nullptr);
            return;
        }
        if (m_uiMode == 19)
            m_uiMode = m_positionSavedMode == 19 ? 3 : m_positionSavedMode;
        SetCmdMenu();
        return;
    }
    // A tap on the map while surveying (no tool open; the topo bars take no
    // positions) opens the map tool bar on the position; its own mode is 19.
    if (m_uiMode == 3 || m_uiMode == 4) {
        m_mapPosition = position;
        ShowMapToolbar(1, &m_mapPosition);
        return;
    }
    // Several taps in a row keep the first mode: a tap in mode 5 saves 5 and sets 19, the next
    // finds 19 and saves nothing, so ending the position mode goes back to 5.
    if (m_uiMode != 19)
        m_positionSavedMode = m_uiMode;
    m_uiMode = 19;
    m_mapPosition = position;
    // Sent, not posted, so the tool handles the position before this returns. The message carries
    // no coordinates; the position has to be stored in the frame first for the tool to fetch it
    // there.
    if (m_pWorkerToolbar && m_pWorkerToolbar->m_hWnd)
        m_pWorkerToolbar->SendMessage(WM_COMMAND, ID_MAP_POSITION, 0);
}

void CMainFrame::ShowInvertTool(int show)
{
    if (show == 1)
        OpenTool(ToolInvert, [&] { As<CInvertTool>(m_bars[BarInvertTool])->Start(); });
    else
        CloseTool(ToolInvert, nullptr);
}

void CMainFrame::ShowDrawToolbar(int show, const Pnt* point, FigInfo* figure)
{
    auto* bar = As<CDrawToolbar>(m_bars[BarDraw]);
    if (show == 1)
        OpenTool(ToolDraw, [&] { bar->StartDraw(point, figure); });
    else
        CloseTool(ToolDraw, [&] { bar->EndDraw(1); });
}

void CMainFrame::ShowPatternToolbar(int show, const CString& name)
{
    if (show == 1)
        OpenTool(ToolPattern, [&] { As<CPatternToolbar>(m_bars[BarPattern])->Activate(name); });
    else
        CloseTool(ToolPattern, nullptr);
}

void CMainFrame::ShowMapToolbar(int show, const Pnt* point)
{
    if (show == 1)
        OpenTool(ToolMapToolbar, [&] { GetMapToolbar()->Activate(point); });
    else
        CloseTool(ToolMapToolbar, nullptr);
}

void CMainFrame::ShowParcelTool(int show, Parcel* parcel)
{
    // The cast gives null both for no parcel and for a parcel of another class, so SetParcel may
    // receive null.
    if (show == 1)
        OpenTool(ToolParcel, [&] { As<CParcelTool>(m_bars[BarParcelTool])->SetParcel(dynamic_cast<ParcelKV*>(parcel)); });
    else
        CloseTool(ToolParcel, nullptr);
}

CMapViewBar* CMainFrame::ShowMapViewBar(int show, CXGDialog* dialog)
{
    auto* bar = As<CMapViewBar>(m_bars[BarMapView]);
    if (!bar)
        return nullptr;
    if (show == 1) {
        m_pMapViewDialog = dialog;
        m_pWorkerToolbar = bar;
        m_uiMode = 21;
        bar->Activate(dialog);
        SetCmdMenu();
        RefitWindow();
        return bar;
    }
    // Whatever it was opened from, the look at the map ends in mode 3.
    m_uiMode = 3;
    m_pWorkerToolbar = nullptr;
    SetCmdMenu();
    if (CXGDialog* back = m_pMapViewDialog) {
        // Cleared before the dialog is shown, so that a map view opened while it comes up keeps
        // its own return dialog.
        m_pMapViewDialog = nullptr;
        back->ShowModeless(1);
    }
    return bar;
}

std::intptr_t CMainFrame::ShowSectionViewbar(int show)
{
    auto* bar = As<CNDCSectionViewbar>(m_bars[BarSectionView]);
    if (!bar)
        return 0;
    if (show == 1) {
        m_pWorkerToolbar = bar;
        m_uiMode = 22;
        // The menu is set ahead of Activate here, since Activate's result is returned directly. A
        // 0 from this method can also mean a close or a missing bar.
        SetCmdMenu();
        return static_cast<std::intptr_t>(bar->Activate());
    }
    // The section belongs to alignment staking, which goes on in mode 7.
    m_uiMode = 7;
    m_pWorkerToolbar = nullptr;
    SetCmdMenu();
    return 0;
}

// Nothing is toggled: show alone decides, and a second call with 1 opens the tool again and runs
// Start once more.
void CMainFrame::ToggleAreaMode(int show)
{
    if (show == 1)
        OpenTool(ToolArea, [&] { As<CAreaToolbar>(m_bars[BarArea])->Start(); });
    else
        CloseTool(ToolArea, nullptr);
}

void CMainFrame::ShowBaselineToolbar(int show)
{
    if (show == 1)
        OpenTool(ToolBaseline, [&] { As<CBaselineToolbar>(m_bars[BarBaseline])->Start(); });
    else
        CloseTool(ToolBaseline, nullptr);
}

void CMainFrame::ToggleSurfaceMode(int show)
{
    if (show == 1)
        OpenTool(ToolSurface, [&] { As<CSurfaceToolbar>(m_bars[BarSurface])->Start(); });
    else
        CloseTool(ToolSurface, nullptr);
}

void CMainFrame::ShowResectionToolbar(int show)
{
    auto* bar = As<CResectionToolbar>(m_bars[BarResection]);
    if (show == 1) {
        OpenTool(ToolResection, [&] { bar->StartResection(); });
        return;
    }
    CloseTool(ToolResection, [&] {
        ClearHud();
        ResetPickMode();
        bar->EndResection(1);
    });
}

void CMainFrame::ShowLinePartitionToolbar(int show, SegmentPnt* line)
{
    auto* bar = As<CLinePartitionToolbar>(m_bars[BarLinePartition]);
    if (show == 1)
        OpenTool(ToolLinePartition, [&] { bar->StartPartition(line); });
    else
        CloseTool(ToolLinePartition, [&] { bar->EndPartition(1); });
}

void CMainFrame::ShowTemplateSaveToolbar(int show)
{
    auto* bar = As<CTemplateSaveToolbar>(m_bars[BarTemplateSave]);
    if (show == 1)
        OpenTool(ToolTemplateSave, [&] { bar->Activate(); });
    else
        CloseTool(ToolTemplateSave, [&] { bar->RedrawMarkers(1); });
}

void CMainFrame::ShowTemplateOpenToolbar(int show)
{
    auto* bar = As<CTemplateOpenToolbar>(m_bars[BarTemplateOpen]);
    if (show == 1)
        OpenTool(ToolTemplateOpen, [&] { bar->Activate(); });
    else
        CloseTool(ToolTemplateOpen, [&] { bar->RedrawMarkers(1); });
}

// ---------------------------------------------------------------- staking

bool CMainFrame::IsStationPointRefused(const Pnt* point)
{
    // Staking the point the instrument stands on cannot work: the rod would
    // have to stand under the instrument.
    CKestrovaApp* app = App();
    T2* t2 = Driver();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    // Any missing piece counts as not refused, since without a connected instrument there is no
    // occupied station to clash with. Only the point's id text is handed to the check below, not
    // its coordinates.
    if (!point || !setup || !t2 || !t2->IsConnected())
        return false;
    if (setup->GetOrientate()->IsStationPoint(point->GetIdTxt()) != 1)
        return false;
    CPrompt prompt(L"Kestrova", 4);
    prompt.ShowMessage(CString(CLoadStr(IDS_STATION_STAKE_REFUSED)), CString(), nullptr, kImageOk, kImageOkOff);
    SetCmdMenu();
    return true;
}

// Common path of point and station staking. With show 1 and a point, a refusal returns before
// anything is changed. start runs only with a non-null point, which is why ShowStakePoint can
// dereference it; the other calls, show 1 without a point included, take the closing path.
void CMainFrame::StakeWithRefusal(Tool tool, int show, const Pnt* point, const std::function<void()>& start)
{
    if (!GetStakeBar())
        return;
    if (show == 1 && point) {
        if (IsStationPointRefused(point))
            return;
        OpenTool(tool, [&] {
            SetMapColors(0);
            start();
        });
        return;
    }
    // Pairs with SetMapColors(0) on opening; left out, the map would keep the colours set for
    // staking.
    SetMapColors(1);
    CloseTool(tool, nullptr);
    // Runs after CloseTool, so its mode 3 replaces the mode just restored. It also lowers
    // m_surfaceStaking, without which later closes would come through here again.
    if (m_surfaceStaking == 1)
        ShowStakeSurface(0);
}

void CMainFrame::ShowStakePoint(int show, const Pnt* point)
{
    StakeWithRefusal(ToolStakePoint, show, point, [&] { GetStakeBar()->StakePoint(*point); });
}

void CMainFrame::ShowStakeStation(int show, Alignment* alignment, const Pnt* point, int flag, double station,
                                  double offset, int stationSide)
{
    StakeWithRefusal(ToolStakeStation, show, point,
                     [&] { GetStakeBar()->StakeStation(alignment, point, flag, station, offset, stationSide); });
}

void CMainFrame::ShowStakeAlignment(int show, Alignment* alignment, double value)
{
    CStakeBar* bar = GetStakeBar();
    // The double carries a whole number; the cast drops any fraction, so 3.0 and 3.7 both give 3.
    if (show == 1)
        OpenTool(ToolStakeAlignment, [&] {
            // The value is the section point slope staking hinges on.
            bar->StakeAlignment(alignment, static_cast<int>(value), 1, 0);
        });
    else
        CloseTool(ToolStakeAlignment, nullptr);
}

void CMainFrame::ShowStakeBar(int show, double data, Object* object)
{
    CStakeBar* bar = GetStakeBar();
    if (!bar)
        return;
    // Elevation staking sets mode 7 without saving the earlier one, so its close ends in mode 3
    // wherever it was opened from.
    if (show == 1) {
        m_pWorkerToolbar = bar;
        m_uiMode = 7;
        (void)object;
        bar->StakeElevation(data);
        SetSelection(0);
    } else {
        m_uiMode = 3;
        m_pWorkerToolbar = nullptr;
        SetSelection(1);
        ClearHud();
    }
    SetCmdMenu();
}

void CMainFrame::ShowStakeSurface(int show)
{
    CStakeBar* bar = GetStakeBar();
    if (!bar)
        return;
    CKestrovaApp* app = App();
    if (show == 1) {
        // Raised before the bar starts and lowered on closing; StakeWithRefusal reads it to tell
        // whether the close of a point or station stake must also end the surface staking.
        m_surfaceStaking = 1;
        if (app)
            app->GetStkManager()->m_stakeToSurface = 1;
        m_uiMode = 7;
        m_pWorkerToolbar = bar;
        bar->StakeSurface();
        SetSelection(0);
    } else {
        m_uiMode = 3;
        m_pWorkerToolbar = nullptr;
        m_surfaceStaking = 0;
        SetSelection(1);
        ClearHud();
    }
    SetCmdMenu();
}

// ---------------------------------------------------------------- borrowed tools

CInverseToolbar* CMainFrame::ActivateInverseTool(int show, CgPoint* from, CEditEx* target, UINT mode)
{
    CInverseToolbar* bar = GetInverseToolbar();
    if (!bar)
        return nullptr;
    if (show == 1) {
        OpenTool(ToolInverse, [&] {
            // m_pRequestEdit is shared with the select-point tool, and m_waitingMode says which of
            // the two owes the answer: 18 here, 9 there. Without that mark the wrong tool's close
            // would answer the field.
            if (target) {
                m_pRequestEdit = target;
                m_returnKind = mode;
                m_waitingMode = 18;
            }
            bar->StartInverse(from);
        });
        return bar;
    }
    // Closes by hand instead of through CloseTool but uses the mode OpenTool saved, so the rule of
    // ToolInverse has to keep SavesMode. The mode is back in place before the field receives its
    // text.
    m_pWorkerToolbar = nullptr;
    if (m_savedModes[ToolInverse] == 18)
        m_savedModes[ToolInverse] = 3;
    m_uiMode = m_savedModes[ToolInverse];
    if (m_pRequestEdit) {
        if (m_waitingMode == 18) {
            CString text;
            double value = 0.0;
            // With a kind of 1024 the first result goes back, with 2048 the second. Another kind
            // returns nothing, yet the request still ends below.
            const auto in = [&](const UINT(&kinds)[2]) { return m_returnKind == kinds[0] || m_returnKind == kinds[1]; };
            // A field whose inverse computed no straight leg keeps its text.
            if (in(kReturnFirst)) {
                if (bar->GetFirstResult(text, value))
                    m_pRequestEdit->ModeReturn(text, value);
            } else if (in(kReturnSecond)) {
                if (bar->GetSecondResult(text, value))
                    m_pRequestEdit->ModeReturn(text, value);
            }
            m_waitingMode = 3;
            m_pRequestEdit = nullptr;
        }
    } else if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
        // Only an inverse with no field waiting reports its close this way; a waiting field gets
        // the result instead.
        main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
    }
    SetCmdMenu();
    return bar;
}

namespace {
// The select-point tool opened with neither a callback nor an entry field
// closes the point tool when a point was chosen.
void ClosePointTool(int, CgPointKV*)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPointTool(0, nullptr);
}
}  // namespace

CSelectPointToolbar* CMainFrame::ActivateSelectPointTool(int show, const wchar_t* title, const wchar_t* text,
                                                         SelectPointCallback callback, int option,
                                                         CEditEx* target)
{
    CSelectPointToolbar* bar = GetSelectPointToolbar();
    if (!bar)
        return nullptr;
    if (show == 1) {
        const CString caption = title ? title : L"";
        const CString offered = text ? text : L"";
        // With a callback or a field, picking is directed to this bar. With neither, the pick mode
        // stays as it was and the bar's callback is ClosePointTool.
        if (callback || target) {
            bar->Activate(caption, offered, callback, option);
            SetPickMode(2, bar);
        } else {
            bar->Activate(caption, offered, &ClosePointTool, option);
        }
        m_pWorkerToolbar = bar;
        // Has to precede the next line, or 9 would be saved as the mode to return to.
        m_savedModes[ToolSelectPoint] = m_uiMode;
        m_uiMode = 9;
        if (target) {
            m_pRequestEdit = target;
            m_waitingMode = 9;
        }
        SetCmdMenu();
        RefitWindow();
        return bar;
    }
    if (m_pWorkerToolbar == bar)
        m_pWorkerToolbar = nullptr;
    if (m_savedModes[ToolSelectPoint] == 9)
        m_savedModes[ToolSelectPoint] = 3;
    m_uiMode = m_savedModes[ToolSelectPoint];
    ResetPickMode();
    // A field waiting with mode 18 is left alone here; its answer comes from the inverse tool's
    // close.
    if (m_pRequestEdit && m_waitingMode == 9) {
        CgPoint* chosen = bar->GetSelectedPoint();
        m_pRequestEdit->SetPoint(chosen);
        CString result = bar->GetResultText();
        // A field in elevation mode takes the height in place of the bar's text: an elevation of
        // 12.5 arrives as "12.500000". With no point chosen the bar's text is kept.
        if (m_pRequestEdit->GetElevationMode() && chosen)
            result.Format(L"%f", chosen->getElevation());
        m_pRequestEdit->ModeReturn(result, 0.0);
        m_waitingMode = 3;
        m_pRequestEdit = nullptr;
    }
    SetCmdMenu();
    return bar;
}
