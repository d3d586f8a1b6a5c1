// The program's main window: the frame of the project view that holds the
// command bars and tells the application its screen size.
#pragma once

#include <memory>

#include "ui/CKVBaseMainFrame.h"
#include "ui/CSubject.h"

class CRawToolbar;
class CTopoToolbar1;
class CT2DialogBar;
namespace kv::os {
class PowerNotifications;
}

class CMainFrame : public CKVBaseMainFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Re-applies the window's own rectangle and puts it on top, so that the
    // bars and the view are laid out again once a dialog has closed.
    virtual void RefitWindow();
    // The active view, else the open document's first view; null when none.
    CView* GetMapView() const;

    // The first topographic tool bar; null until the bars are made.
    CTopoToolbar1* GetTopoToolbar1() const { return m_pTopoToolbar1; }
    // The total-station tool bar; null until the bars are made.
    CT2DialogBar* GetT2DialogBar() const { return m_pT2DialogBar; }
    // The raw-data editor bar, made on first use and kept; null when it
    // cannot be made.
    CRawToolbar* GetRawEditorBar();
    // The staking view dialog (null while not created) and whether it shows.
    CWnd* GetStakeViewDlg() const { return m_pStakeViewDlg; }
    int IsStakeViewShown() const { return m_stakeViewShown; }
    void SetStakeViewDlg(CWnd* dlg, int shown)
    {
        m_pStakeViewDlg = dlg;
        m_stakeViewShown = dlg ? shown : 0;
    }
    // The power thread's notification: kind 1 with the suspend state bit calls
    // the application's suspend step, kind 2 with flags 0 its resume step.
    afx_msg LRESULT OnPowerMessage(WPARAM kind, LPARAM flags);
    static constexpr UINT WM_POWER_NOTIFICATION = WM_USER + 2004;
    // Told of every change of a scan's progress ("T2_ScanProgress"), on the
    // user-interface thread.
    CSubject* GetScanSubject() { return &m_scanSubject; }
    afx_msg LRESULT OnScanProgress(WPARAM, LPARAM);

    // The map's horizontal grid (job units), kept with the project's
    // settings; -99999999.0 while not set.
    double m_gridHorzOriginX = -99999999.0, m_gridHorzOriginY = -99999999.0, m_gridHorzOriginZ = -99999999.0;
    double m_gridHorzLengthX = -99999999.0, m_gridHorzLengthY = -99999999.0;
    double m_gridHorzIntervalX = -99999999.0, m_gridHorzIntervalY = -99999999.0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()

private:
    CTopoToolbar1* m_pTopoToolbar1 = nullptr;
    CT2DialogBar* m_pT2DialogBar = nullptr;
    CRawToolbar* m_pRawEditorBar = nullptr;
    CWnd* m_pStakeViewDlg = nullptr;
    int m_stakeViewShown = 0;
    std::unique_ptr<kv::os::PowerNotifications> m_powerThread;
    CSubject m_scanSubject;
};
