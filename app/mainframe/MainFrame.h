// The program's main window: owns the thirty command bars, shows those of
// the current user-interface mode, starts and closes every map tool, hands
// instrument events to the user-interface thread and map picks to the tool
// that asked for them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/mapview/3DSettingsDlg.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CSubject.h"

class Alignment;
class C3DCtrlBar;
class CAreaToolbar;
class CBaselineToolbar;
class CCgPointDBFDlg;
class CDrawToolbar;
class CEditEx;
class CgPoint;
class CInverseToolbar;
class CInvertTool;
class CLineCmdBar;
class CLinePartitionToolbar;
class CMapToolbar;
class CMapViewBar;
class CNDCSectionViewbar;
class CObservationToolbar;
class COffsetToolbar;
class COffsetX;
class CParcelTool;
class CParcelsDlg;
class CPatternToolbar;
class CPointTool;
class CRawToolbar;
class CResectionToolbar;
class CSelectLineToolbar;
class CSelectPointToolbar;
class CStakeBar;
class CStakeViewDlg;
class CSurfaceToolbar;
class CT2DialogBar;
class FigInfo;
class CTemplateOpenToolbar;
class CTemplateSaveToolbar;
class CTopoToolbar1;
class CTopoToolbar2;
class CTopoToolbar3;
class CTravIntersect;
class CViewControlDlg;
class CXGDialog;
class Object;
class Parcel;
class SegmentPnt;
struct StakeViewValues;
namespace kv::os {
class PowerNotifications;
}

// The close button of the command bars; Escape presses it.
constexpr int IDC_BAR_CLOSE = 52;
// Posted to the main window when a tool started from a menu closes.
constexpr UINT ID_TOOL_CLOSED = 2589;
// Sent to the worker window when a map tap passed it a position
// (CMainFrame::GetMapPosition).
constexpr UINT ID_MAP_POSITION = 2592;
// What the frame hands a pick requester through Object::InputCallback: the
// code, and the kind as the last argument.
constexpr int kMapPickCode = 2382;
constexpr DWORD kMapPickObject = 2;
constexpr DWORD kMapPickFigure = 3;
constexpr DWORD kMapPickArea = 9;

class CMainFrame : public CKVBaseMainFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    // The thirty bars, in the order the frame holds them.
    enum Bar {
        BarMapView, BarParcelTool, BarMapToolbar, BarInverse, BarObservation, BarInstrument, BarStake,
        BarPointTool, Bar3DCtrl, BarInvertTool, BarSurface, BarBaseline, BarArea, BarOffsetX, BarSelectPoint,
        BarSelectLine, BarTravIntersect, BarViewControl, BarDraw, BarPattern, BarTopo1, BarTopo2, BarTopo3,
        BarLineCmd, BarOffset, BarResection, BarLinePartition, BarTemplateSave, BarTemplateOpen, BarSectionView,
        BarCount
    };
    // The tools that remember the mode to return to, one slot each.
    enum Tool {
        ToolPointTool, ToolLineCmd, ToolTravIntersect, ToolSelectLine, ToolOffsetX, ToolOffset, Tool3DCtrl,
        ToolInvert, ToolDraw, ToolPattern, ToolMapToolbar, ToolParcel, ToolArea, ToolBaseline, ToolSurface,
        ToolResection, ToolLinePartition, ToolTemplateSave, ToolTemplateOpen, ToolStakePoint, ToolStakeStation,
        ToolStakeAlignment, ToolInverse, ToolSelectPoint, ToolCount
    };
    static constexpr int kHelpPageCount = 30;

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The message boxes of the program's code, shown as the program's prompt.
    int ShowMessageBox(const kv::msgbox::Request& request) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- The tools library's hooks.
    int GetUIMode() override { return m_uiMode; }
    CDialogBar* GetWorkerToolbar() override { return m_pWorkerToolbar; }
    CInverseToolbar* ActivateInverseTool(int show, CgPoint* from, CEditEx* target, UINT mode) override;
    CSelectPointToolbar* ActivateSelectPointTool(int show, const wchar_t* title, const wchar_t* text,
                                                 SelectPointCallback callback, int option,
                                                 CEditEx* target) override;
    // Stores the mode; no bar changes.
    void SetUIMode(int mode) override { m_uiMode = mode; }
    // Shows exactly the bars of the current mode.
    void SetCmdMenu() override;
    // Runs the point browser to choose a point; null when none was chosen.
    CgPoint* DBFBrowseSelect() override;
    // The first modeless dialog recorded keeps the focus until it clears
    // itself; a second one does not replace it.
    void CurrentModelessDlg_Set(CWnd* dlg) override;
    void CurrentModelessDlg_Clear(CWnd* dlg) override;
    // A dialog that goes is no longer the current one (nothing else done).
    void ForgetModelessDlg(const CWnd* dlg)
    {
        if (m_pModelessDlg == dlg)
            m_pModelessDlg = nullptr;
    }
    // The project closes: the dialog that takes the map's taps is put
    // away, a pick is given up, a tool's mode ends in the topographic mode
    // and the stake view closes, so that nothing of the closed project
    // takes the next project's input.
    void ForgetProject();
    CWnd* GetCurrentModelessDlg() const { return m_pModelessDlg; }

    // Lays the bars and the view out again after a bar was put on top.
    virtual void RefitWindow();
    // Called with 1 when the window is made or gains the focus, with 0
    // before a help page opens: nothing to do on this platform.
    virtual void OnFocusHook(int) {}
    // Called by dialogs shown modeless: nothing to do on this platform.
    virtual void OnModelessHook(int, CWnd*) {}

    // ---- Bars.
    // Creates the windows of the thirty bars; a bar that cannot be made is
    // left out (null). 1.
    int CreateBars();
    CDialogBar* GetBar(Bar bar) const { return bar >= 0 && bar < BarCount ? m_bars[bar] : nullptr; }
    CTopoToolbar1* GetTopoToolbar1() const;
    CTopoToolbar2* GetTopoToolbar2() const;
    CT2DialogBar* GetT2DialogBar() const;
    CObservationToolbar* GetObservationToolbar() const;
    CViewControlDlg* GetViewControlDlg() const;
    CStakeBar* GetStakeBar() const;
    // The tool bars' font on a high-resolution screen; null otherwise.
    CFont* GetBarFont() { return m_barFont.GetSafeHandle() ? &m_barFont : nullptr; }
    CPointTool* GetPointTool() const;
    CMapToolbar* GetMapToolbar() const;
    CSelectPointToolbar* GetSelectPointToolbar() const;
    CSelectLineToolbar* GetSelectLineToolbar() const;
    CInverseToolbar* GetInverseToolbar() const;
    COffsetToolbar* GetOffsetToolbar() const;
    // The raw-data tool bar, made on first use; null when it cannot be made.
    CRawToolbar* GetRawToolbar();
    // The map: the active view, else the document's first view; null for none.
    CView* GetMapView() const;
    // Locks (0) or frees (1) the map colours through the view control bar.
    void SetMapColors(int normal);
    // The selected alignment command 22 opens the road settings for.
    void SetSelectedAlignment(Alignment* alignment) { m_pSelectedAlignment = alignment; }

    // ---- Help pages 0 to 29.
    // 1 when the page exists (path, when given, then holds its file); the
    // help folder is searched once per page and run.
    int GetHelpPage(int index, CString* path);
    // Opens the page, or says that there is none.
    void ShowHelp(int index);
    static const wchar_t* HelpPageName(int index);

    // ---- Tools (show 1 opens, 0 closes). A tool whose bar does not exist
    // changes nothing.
    void ShowTopoBar(int show);
    void ShowObservationToolbar(int show);
    int IsObservationToolbarShown() const { return m_observationBar; }
    void SetTopo2ViewControl(int on);
    void SetTopo2InstrumentBar(int on);
    int GetTopo2ViewControl() const { return m_topo2ViewControl; }
    int GetTopo2InstrumentBar() const { return m_topo2InstrumentBar; }
    void ShowStakeView(int show, const CString& text);
    void UpdateStakeView(const StakeViewValues& values);
    void BringStakeViewToTop();
    CStakeViewDlg* GetStakeViewDlg() const { return m_pStakeViewDlg; }
    int IsStakeViewShown() const { return m_stakeViewShown; }

    void ShowTopoToolbar2(int show);
    CPointTool* ShowPointTool(int show, CgPoint* point);
    void ShowLineCmdBar(int show, SegmentPnt* start);
    CTravIntersect* ShowTravIntersect(int show);
    // requester: who gets the chosen line (the offset tool bar or the staking
    // manager's line staking).
    void ShowSelectLineToolbar(int show, const void* requester, int option);
    void ShowOffsetIntersection(int show);
    void ShowOffsetToolbar(int show, FigInfo* figure, int withPoint, CgPoint* point, int menu);
    void Show3DCtrlBar(int show);
    C3DSettingsDlg& Get3DSettingsDlg() { return m_3DSettings; }
    // A position tapped on the map (job coordinates): pass 1 remembers the
    // mode, enters position entry (19) and tells the worker window; 0
    // returns to the remembered mode.
    void PassMapPosition(int pass, const Pnt& position);
    const Pnt& GetMapPosition() const { return m_mapPosition; }
    void ShowInvertTool(int show);
    void ShowDrawToolbar(int show, const Pnt* point, FigInfo* figure);
    void ShowPatternToolbar(int show, const CString& name);
    void ShowMapToolbar(int show, const Pnt* point);
    void ShowParcelTool(int show, Parcel* parcel);
    // The parcels dialog once command 1913 has made it, else null.
    CParcelsDlg* GetParcelsDlg() const { return m_pParcelsDlg; }
    CMapViewBar* ShowMapViewBar(int show, CXGDialog* dialog);
    // The section's graphics segment on opening; 0 otherwise.
    std::intptr_t ShowSectionViewbar(int show);
    void ToggleAreaMode(int show);
    void ShowBaselineToolbar(int show);
    void ToggleSurfaceMode(int show);
    void ShowResectionToolbar(int show);
    void ShowLinePartitionToolbar(int show, SegmentPnt* line);
    void ShowTemplateSaveToolbar(int show);
    void ShowTemplateOpenToolbar(int show);
    // Staking, all in mode 7 with the stake bar.
    void ShowStakePoint(int show, const Pnt* point);
    // stationSide: which place of the station where an overlapping station
    // equation gives it twice (StationSide.h).
    void ShowStakeStation(int show, Alignment* alignment, const Pnt* point, int flag, double station, double offset,
                          int stationSide = 0);
    void ShowStakeAlignment(int show, Alignment* alignment, double value);
    void ShowStakeBar(int show, double data, Object* object);
    void ShowStakeSurface(int show);
    int IsSurfaceStaking() const { return m_surfaceStaking; }
    // The mode a tool returns to when it closes.
    int GetSavedMode(Tool tool) const { return tool >= 0 && tool < ToolCount ? m_savedModes[tool] : 3; }

    // ---- Instrument events, picks and the current point.
    // Any thread: the tracked target (job units, speed per second, heading
    // in degrees); the map gets the latest values on the user-interface
    // thread.
    void PostTrackUpdate(double north, double east, double elevation, double speed, double heading);
    // Any thread: the distance meter's latest observation for the
    // instrument bar.
    void PostRanvexReading(const Shot& reading);
    // Told of every change of a scan's progress ("T2_ScanProgress").
    CSubject* GetScanSubject() { return &m_scanSubject; }
    // mode: the map's selection operator (1 normal, 2 points, 3 figures, 4
    // both to the requester); requester receives the picks.
    void SetPickMode(int mode, Object* requester);
    void ResetPickMode();
    Object* GetPickRequester() const { return m_pPickRequester; }
    void OnMapObjectSelected(void* object, LONG extra);
    void OnMapFigureSelected(void* figure);
    void OnMapAreaSelected();
    // A picked point (null: the current point again, looked up by name).
    void SetCurrentPoint(CgPoint* point);
    void ClearCurrentPoint() { m_currentPoint.Empty(); }
    CString GetCurrentPointName() const { return m_currentPoint; }

    afx_msg LRESULT OnPowerMessage(WPARAM kind, LPARAM flags);
    static constexpr UINT WM_POWER_NOTIFICATION = WM_USER + 2004;

    // The map's horizontal grid (job units), kept with the project's
    // settings; -99999999.0 while not set.
    double m_gridHorzOriginX = -99999999.0, m_gridHorzOriginY = -99999999.0, m_gridHorzOriginZ = -99999999.0;
    double m_gridHorzLengthX = -99999999.0, m_gridHorzLengthY = -99999999.0;
    double m_gridHorzIntervalX = -99999999.0, m_gridHorzIntervalY = -99999999.0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    // The desktop's close button is the program's Exit: asked first; the
    // close an Exit makes passes.
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnBarCommand(UINT id);
    afx_msg void OnUpdateBarCommand(CCmdUI* pCmdUI);
    afx_msg void OnPointDatabase();
    afx_msg void OnRoadList();
    afx_msg void OnAlignmentSettings();
    afx_msg void OnParcels();
    afx_msg void OnToolClosed();
    afx_msg LRESULT OnT2UpdateTrack(WPARAM, LPARAM);
    afx_msg LRESULT OnT2UpdateRanvex(WPARAM, LPARAM);
    afx_msg LRESULT OnT2ScanProgress(WPARAM, LPARAM);
    afx_msg LRESULT OnT2StopTs(WPARAM, LPARAM);
    afx_msg LRESULT OnG2AutoRecord(WPARAM, LPARAM);
    afx_msg LRESULT OnG2Pan(WPARAM, LPARAM);
    afx_msg LRESULT OnG2SetTrack(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // How a tool opens and closes: its mode, its bar and the common steps.
    struct ToolRule {
        enum : unsigned {
            SavesMode = 1,          // remembers the mode to return to
            OwnWorker = 2,          // clears the worker only when it is still this bar
            KeepsWorker = 4,        // leaves the worker as it is on closing
            PostsMenu = 8,          // lets the menu the tool came from reopen
            SelectionOff = 16,      // no map picking while open; picking again after
            SelectionOnClose = 32,  // picking again after (without switching it off)
            ClearsHud = 64,         // the heads-up message is cleared on closing
        };
        Tool tool;
        int mode;
        Bar bar;
        unsigned flags;
        // The mode on closing when the tool saves none.
        int closeMode;
    };
    static const ToolRule& Rule(Tool tool);
    // The common steps of the Show operations; start and end run the bar's
    // own steps. false when the tool's bar does not exist.
    bool OpenTool(Tool tool, const std::function<void()>& start);
    bool CloseTool(Tool tool, const std::function<void()>& end);
    // The map's selection operator (0 no picking, 1 normal).
    void SetSelection(int mode);
    void ClearHud();
    bool IsStationPointRefused(const Pnt* point);
    // Point and station staking: the occupied station refused, the map
    // colours locked while staking.
    void StakeWithRefusal(Tool tool, int show, const Pnt* point, const std::function<void()>& start);
    // The bar shows or hides at the next idle layout.
    void ShowBar(Bar bar, bool show);
    // Arrow keys by the view control bar's navigation mode; true when moved.
    bool NavigateMap(UINT key);
    void ScaleBar(CDialogBar* bar);
    // The bars that scale their own controls on their first activation.
    bool ScalesItsOwnControls(const CDialogBar* bar) const;

    int m_surfaceStaking = 0;
    int m_uiMode = 3;
    Alignment* m_pSelectedAlignment = nullptr;
    CEditEx* m_pRequestEdit = nullptr;
    UINT m_returnKind = 0;
    int m_waitingMode = 3;
    CDialogBar* m_pWorkerToolbar = nullptr;
    std::array<CDialogBar*, BarCount> m_bars{};
    CRawToolbar* m_pRawToolbar = nullptr;
    CParcelsDlg* m_pParcelsDlg = nullptr;
    Object* m_pPickRequester = nullptr;
    C3DSettingsDlg m_3DSettings;
    Pnt m_mapPosition;
    int m_positionSavedMode = 3;
    CCgPointDBFDlg* m_pPointDatabase = nullptr;
    CStakeViewDlg* m_pStakeViewDlg = nullptr;
    int m_topo2ViewControl = 1;
    int m_topo2InstrumentBar = 1;
    int m_observationBar = 0;
    int m_stakeViewShown = 0;
    CString m_currentPoint;
    std::array<int, kHelpPageCount> m_helpPages;
    CWnd* m_pModelessDlg = nullptr;

    // The latest tracked target and distance-meter reading, written by the
    // instrument threads and read by the handlers.
    struct TrackBlock {
        double north = 0.0, east = 0.0, elevation = 0.0, speed = 0.0, heading = 0.0;
    };
    std::mutex m_trackLock;
    TrackBlock m_track;
    std::mutex m_ranvexLock;
    Shot m_ranvex;
    CSubject m_scanSubject;

    // The mode each tool returns to. One frame lives for the whole run, so
    // the slots live with it.
    std::array<int, ToolCount> m_savedModes;
    const void* m_pSelectLineRequester = nullptr;
    CXGDialog* m_pMapViewDialog = nullptr;
    CFont m_barFont;
    std::unique_ptr<kv::os::PowerNotifications> m_powerThread;
};
