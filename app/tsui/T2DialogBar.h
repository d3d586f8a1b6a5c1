// The instrument tool bar beside the map: connects the instrument, holds the
// measurement mode, measures and hands each observation on; with a GNSS
// receiver it carries the receiver's commands instead.
#pragma once

#include <memory>
#include <mutex>

#include "compute/Shot.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class CWnd;
class CDistOffsetDlg;
class CReferenceLineDlg;
class Pnt;
class T2;
class TscStat;

constexpr int IDC_T2_SELECT_INSTRUMENT = 220;
constexpr int IDC_T2_RECONNECT = 221;
constexpr int IDC_T2_INSTRUMENT_MENU = 1603;
constexpr int IDC_T2_TARGET = 1605;
constexpr int IDC_T2_SEARCH = 1607;
constexpr int IDC_T2_MODE = 1609;
constexpr int IDC_T2_TRACKING = 1613;
constexpr int IDC_T2_GNSS_DISPLAY = 1371;
constexpr int IDC_T2_GNSS_TASK = 1372;
constexpr int IDC_T2_GNSS_PAN = 1381;
constexpr int IDC_T2_GNSS_SKYPLOT = 1393;
constexpr int IDC_T2_GNSS_MEASURE = 2264;
constexpr int IDC_T2_GNSS_MODE = 2265;
constexpr int IDC_T2_STORE_STAKE = 2503;
constexpr int IDC_T2_MEASURE = 2587;
constexpr int IDC_T2_ONBOARD = 3282;

// One measurement mode (0-36) as the bar shows and offers it.
struct T2ModeInfo {
    int mode;
    UINT menuText;      // 0: not in the mode menu
    int menuImage;
    UINT caption;       // 0: no caption and no images on the measure button
    int image, disabledImage;
    int target;         // 1 foresight, 2 backsight, 0 none (mode 3: by side)
    int isDefault;      // setting the mode makes it the default
};

// The option menu of a workflow mode's button: up to three items, chosen by
// their index.
struct T2OptionMenu {
    int mode;
    UINT title;
    const wchar_t* help;  // null: no help page
    UINT items[3];        // 0 ends the list
};

class CT2DialogBar : public CXGToolbar {
    DECLARE_DYNCREATE(CT2DialogBar)
public:
    // Layouts by instrument state.
    enum { LayoutNone = 0, LayoutNotConnected = 1, LayoutTotalStation = 2, LayoutGnss = 3 };
    // Measure options of the workflow modes.
    enum { kAnglesOnly = 16, kAnglesAndDistance = 20 };

    CT2DialogBar();
    ~CT2DialogBar() override;

    // Closing the program while a measurement waits on the instrument
    // would free the bar under it: when one runs, it is cancelled, the
    // close is left to its end (1) and the caller must not close now.
    int CloseAfterMeasurement();

    // Makes the bar's window, hidden, on the main frame.
    BOOL Create(CWnd* parent);
    void ApplyScaling() override;

    // --- Instrument and layout (T2DialogBar.cpp, T2DialogBarLayout.cpp) ---
    // Rebinds to the application's driver after the instrument type, the
    // profile or the connection changed: new buttons, the start mode.
    void OnInstrumentChanged();
    // The layout the instrument's state calls for.
    int GetLayoutKind() const;
    // 1 while the current instrument's link is lost (not disconnected).
    int LinkLost() const;
    // 1 while that lost link waits for a device or peer that is still away.
    int LinkWaitingForDevice() const;
    // A lost link, told once: a raw-data note and a message; its return
    // is noted too.
    void TellLinkLost();
    // Once per loss, however many ways the return is seen; a box about the
    // loss still open closes. Only the link that was lost comes back: a loss
    // followed by another instrument's connection is forgotten unnoted.
    void TellLinkBack();
    // The link a note names: kLinkTotalStation or kLinkGnss, by the current
    // instrument type.
    int CurrentLinkKind() const;
    static constexpr int kLinkTotalStation = 1;
    static constexpr int kLinkGnss = 2;
    // Nothing the lost link brought stays as if current: the read-out shows
    // the link lost (lost 1) or nothing (0), and the bar's last and live
    // observations and the stake shot are unset, so none can be stored.
    void ForgetObservations(int lost);
    // Destroys the buttons and makes those of the fitting layout.
    void CreateButtons();
    // Any thread: one pending message box for the user-interface thread; a
    // later post replaces one not yet shown.
    void PostMessageBox(const CString& title, const CString& text, int openCoordSys, int openGnssProfile);
    // Shows the lock state on the search button (one sound per change).
    void UpdateSearchButton();

    // --- Measurement modes (T2DialogBarModes.cpp) ---
    // The mode table; null for a number outside 0-36.
    static const T2ModeInfo* FindMode(int mode);
    // Sets the current mode; 0, 1, 2, 7, 8, 9 and 36 also become the default.
    void SetMeasurementMode(int mode);
    // Back to the default mode after a workflow mode ends or is cancelled.
    void RestoreMeasurementMode();
    int GetTargetKindForMode(int mode) const;
    // The current mode's target to the driver; send 0 only records the EDM
    // mode in the profile.
    void ApplyModeTarget(int send, CWnd* progress);
    // 1 for the modes that run a workflow of their own (3-6, 11-15, 17-19,
    // 21-24): shortcut keys leave them alone.
    static int IsWorkflowMode(int mode);
    // The mode dispatch of the mode menu, the key map and the last-setup offer.
    void OnMeasurementMode(int mode);
    // The mode menu; 1 when a mode was chosen.
    int ShowModeMenu();
    // The option menu of a mode's button; null for the modes that open the
    // mode menu instead.
    static const T2OptionMenu* FindOptionMenu(int mode);
    // The mode button: the current mode's option menu, or the mode menu; 1
    // when an item was chosen.
    int RunOptionMenu();
    // What an option menu's item (0-2) does in a mode.
    void RunOptionItem(int mode, int item);
    // Mode button caption (with the option suffix of the workflow modes).
    CString GetModeCaption(int mode) const;
    // The GNSS mode button's caption: any mode not the receiver's own reads
    // as measuring off.
    static CString GetGnssModeCaption(int mode);

    // --- Measuring (T2DialogBarMeasure.cpp) ---
    // The measure command (2587) of the current mode.
    void OnMeasure();
    // The result report; always 1.
    int OnMeasured(const Shot& shot, int result, int status);
    // A good observation to the read-out bar, the stake bar and the map.
    void ProcessMeasuredShot(const Shot& shot);
    // 1 when the instrument is level or has no level command.
    int CheckLevel(CWnd* progress);
    // The point of LastShot; 0 when it has no complete observation.
    int ComputeLastShotPoint(Pnt* out);
    // The measuring steps of the modes; 1 for a good observation.
    int MeasureAnglesToForesight(Shot* shot, CWnd* progress, int* status);
    int MeasureManualDistance(Shot* shot, CWnd* progress, int* status);
    int EnterManualObservation(Shot* shot, CWnd* progress, int* status);
    int MeasureStakeShot(Shot* shot, CWnd* progress, int* status);
    // Mode 17: tracking on for a tracking EDM mode, off for any other.
    void AdjustStakeTracking(CWnd* progress);
    // Modes 7 and 10 (T2DialogBarOffsets.cpp): the distance observation
    // carried by the typed offsets, the angles carried onto the plane.
    int MeasureDistanceOffset(Shot* shot, CWnd* progress, int* status);
    int MeasurePlanarProjection(Shot* shot, CWnd* progress, int* status);
    // A horizontal distance at a zenith angle (degrees) as a slope
    // distance; 0 when the sight is vertical (no slope distance follows).
    static int SlopeFromHorizontal(double horizontal, double zenithDegrees, double* slope);

    // The distance meter's pulse reading, handed over by the main window on
    // the user-interface thread.
    void OnLiveObservation(const Shot& shot);
    const Shot& GetLiveObservation() const { return m_liveShot; }

    int GetCurrentMode() const { return m_currentMode; }
    // Made the first time mode 28 is chosen; null before.
    CReferenceLineDlg* GetReferenceLineDialog() const { return m_referenceLine.get(); }
    int GetDefaultMode() const { return m_defaultMode; }
    int GetLayout() const { return m_layoutKind; }
    const Shot& GetLastShot() const { return m_lastShot; }
    int GetNextSearchLockFirst() const { return m_nextSearchLockFirst; }
    // The last mode OnMeasurementMode ran, -1 before the first.
    int GetLastRunMode() const { return m_lastRunMode; }
    // How often the bar followed a WM_MOVE.
    int GetRefreshCount() const { return m_refreshCount; }
    CBtn* GetButton(int command) const;

    int m_resectionMeasureKind = kAnglesAndDistance;
    int m_multiSetMeasureKind = kAnglesAndDistance;
    int m_setupMeasureKind = kAnglesAndDistance;
    int m_lineAngleMeasureKind = kAnglesAndDistance;
    int m_offsetMeasureKind = kAnglesAndDistance;

protected:
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnShowMessageBox(WPARAM, LPARAM);
    afx_msg LRESULT OnShowLinkLost(WPARAM text, LPARAM);
    // A total station's link picked up again: the instrument that answers
    // is asked who it is, and another is told as at a connect.
    afx_msg LRESULT OnCheckInstrument(WPARAM, LPARAM);
    afx_msg void OnInstrumentMenu();
    afx_msg void OnReconnect();
    afx_msg void OnTracking();
    afx_msg void OnTarget();
    afx_msg void OnSearch();
    afx_msg void OnStoreStake();
    afx_msg void OnOnboard();
    afx_msg void OnModeButton();
    afx_msg void OnGnssTaskMenu();
    afx_msg void OnGnssSkyPlot();
    afx_msg void OnGnssDisplay();
    afx_msg void OnGnssPan();
    afx_msg void OnGnssMeasure();
    afx_msg void OnGnssModeButton();
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnected(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSearch(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTracking(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTarget(CCmdUI* pCmdUI);
    afx_msg void OnUpdateMeasure(CCmdUI* pCmdUI);
    afx_msg void OnUpdateModeButton(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGnssActive(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGnssSkyPlot(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGnssDisplay(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGnssMeasure(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGnssModeButton(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Held by the update handlers of the bar's buttons, which run while the
    // surveyor works elsewhere: whatever they change on the bar, the
    // keyboard focus goes back to the window that had it, as long as that
    // window can still take it (a button the handler disabled has passed
    // the focus on to the next one).
    class KeepFocus {
    public:
        KeepFocus();
        ~KeepFocus();
        KeepFocus(const KeepFocus&) = delete;
        KeepFocus& operator=(const KeepFocus&) = delete;

    private:
        HWND m_focus;
    };
    // 1 when the search button's link is up: the instrument port is open
    // for the radio-remote model behind its relay radio, else the driver is
    // connected.
    int IsSearchLinkUp() const;
    // The measurement of the current mode; 1 good.
    int RunModeMeasurement(CWnd* progress, int* status);
    // The hand-off of a good observation to the mode's next step.
    void HandOff();
    void DestroyButtons();
    void RefreshMeasureButton();
    // Writes a button's caption only when it differs from the shown one.
    static void SetCaption(CBtn* button, const CString& caption);

    enum ButtonSlot {
        BtnMenu, BtnSearch, BtnTracking, BtnTarget, BtnMode, BtnMeasure, BtnStoreStake, BtnGnssTask,
        BtnGnssSkyPlot, BtnGnssDisplay, BtnGnssPan, BtnGnssMeasure, BtnGnssMode, BtnOnboard, BtnSelect,
        BtnReconnect, BtnCount
    };
    std::unique_ptr<CBtn> m_buttons[BtnCount];
    // The reference line mode's dialog, made the first time the mode is chosen.
    std::unique_ptr<CReferenceLineDlg> m_referenceLine;
    // Mode 7's dialog, kept so that its signs carry on to the next point.
    std::unique_ptr<CDistOffsetDlg> m_distanceOffset;
    T2* m_driver = nullptr;
    TscStat* m_status = nullptr;
    int m_currentMode = 2;
    int m_defaultMode = 2;
    int m_searchInProgress = 0;
    Shot m_lastShot;
    // The Target button's width when its picture was last placed; -1 before.
    int m_targetButtonWidth = -1;
    int m_nextSearchLockFirst = 0;
    int m_layoutKind = LayoutNone;
    int m_lastRunMode = -1;
    int m_refreshCount = 0;
    bool m_measuring = false;
    CWnd* m_measureProgress = nullptr;  // the running measurement's progress window
    bool m_closeAfterMeasurement = false;
    // The link (kLinkTotalStation, kLinkGnss) whose loss the surveyor was
    // told and that is not yet back; 0 none.
    int m_linkLostTold = 0;
    // The open box about the lost link; it goes when the link is back.
    CWnd* m_linkLostBox = nullptr;
    Shot m_liveShot;
    // The message box a worker thread left for the user-interface thread.
    std::mutex m_messageLock;
    CString m_messageTitle, m_messageText;
    int m_openCoordSysAfter = 0, m_openGnssProfileAfter = 0;
};
