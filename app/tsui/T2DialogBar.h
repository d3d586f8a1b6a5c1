// The instrument tool bar beside the map: follows the instrument's
// connection, and holds the current and default measurement modes.
#pragma once

#include <memory>

#include "compute/Shot.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

constexpr int IDC_T2_SELECT_INSTRUMENT = 220;
constexpr int IDC_T2_RECONNECT = 221;

class CT2DialogBar : public CXGToolbar {
    DECLARE_DYNCREATE(CT2DialogBar)
public:
    // Layouts by instrument state.
    enum { LayoutNone = 0, LayoutNotConnected = 1, LayoutTotalStation = 2, LayoutGnss = 3 };

    CT2DialogBar();
    ~CT2DialogBar() override;

    // Makes the bar's window, hidden, on the main frame.
    BOOL Create(CWnd* parent);

    // Sets the current mode (0-36); 0-2, 7-9 and 36 also become the default.
    void SetMeasurementMode(int mode);
    // Runs the measurement-mode command of that number (2: the station
    // set-up): the mode becomes current and is counted as run.
    void OnMeasurementMode(int mode);
    // Rebinds to the application's current instrument and selects its start
    // mode.
    void OnInstrumentChanged();
    // The layout the instrument's state calls for.
    int GetLayoutKind() const;
    // Makes the buttons of the layout the instrument's state calls for (so
    // far the not-connected one: select instrument and reconnect) and lays
    // them out at the next paint (T2DialogBarLayout.cpp).
    void CreateButtons();

    // The distance meter's latest observation, handed over by the main
    // window on the user-interface thread.
    void OnLiveObservation(const Shot& shot) { m_liveShot = shot; }
    const Shot& GetLiveObservation() const { return m_liveShot; }

    // Menus and keys (T2DialogBarModes.cpp).
    // 1 for the running measurement modes (3-6, 11-15, 17-19, 21-24).
    static int IsModeBusy(int mode);
    // The measurement modes that suit the instrument type, as a button
    // menu; 1 when the surveyor chose one and the bar switched to it.
    int ShowMeasurementModeMenu();

    int GetCurrentMode() const { return m_currentMode; }
    int GetDefaultMode() const { return m_defaultMode; }
    int GetLayout() const { return m_layoutKind; }
    // The last mode OnMeasurementMode ran, -1 before the first.
    int GetLastRunMode() const { return m_lastRunMode; }
    // How often the bar laid itself out after a WM_MOVE.
    int GetRefreshCount() const { return m_refreshCount; }

protected:
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg void OnSelectInstrument();
    afx_msg void OnReconnect();
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    int m_currentMode = 2;
    int m_defaultMode = 2;
    int m_layoutKind = LayoutNone;
    int m_lastRunMode = -1;
    int m_refreshCount = 0;
    Shot m_liveShot;
    // The buttons of the current layout.
    std::unique_ptr<CBtn> m_btnSelect, m_btnReconnect;
};
