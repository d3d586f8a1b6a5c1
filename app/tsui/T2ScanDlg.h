// Measures a regular grid of points with a motorised instrument: a
// horizontal range, a vertical-angle range (90 degrees is level) and one
// step, or two corners aimed at. The scan turns to every node, column by
// column alternately down and up, measures angles and distance and stores
// each point, with a progress window that tells the time left and can stop
// the scan. OK scans and leaves the dialog open.
#pragma once

#include <functional>

#include "app/mainframe/XGDialog.h"
#include "compute/Shot.h"
#include "ui/CEditEx.h"

class CProgressWnd;
class T2;

class CT2ScanDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2ScanDlg)
public:
    enum { IDD = 537 };
    enum : int {
        IDC_HZ_START = 2826,
        IDC_HZ_END = 752,
        IDC_V_START = 745,
        IDC_V_END = 753,
        IDC_STEP = 772,
        IDC_SUMMARY = 1182,
        IDC_DONT_ASK = 1402,
    };
    // Stores one measured observation as a new point; 1 stored.
    using ShotStore = std::function<int(const Shot&)>;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<ULONGLONG()>;

    explicit CT2ScanDlg(CWnd* pParent = nullptr);
    ~CT2ScanDlg() override;
    void SetDriver(T2* driver) { m_pT2 = driver; }
    // Where the measured points go (the station-setup manager's store);
    // without one every node counts as failed.
    void SetShotStore(ShotStore store) { m_store = std::move(store); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Nodes of the grid (degrees); 0 or less when the step is not positive
    // or the vertical range is reversed.
    static int PointCount(double hzStart, double hzEnd, double vStart, double vEnd, double step);
    // "h:mm:ss" parts of a remaining time in seconds.
    static void SplitSeconds(long long seconds, int* hours, int* minutes, int* secs);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void Refresh();
    afx_msg void OnDefineCorners();

    // The scan's progress window while it runs (null otherwise).
    CProgressWnd* GetProgress() const { return m_progress; }

    double m_hzStart = 0.0, m_hzEnd = 30.0, m_vStart = 60.0, m_vEnd = 120.0, m_step = 1.0;
    int m_pointCount = 0;
    int m_dontAsk = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusHzStart();
    afx_msg void OnKillFocusHzEnd();
    afx_msg void OnKillFocusVStart();
    afx_msg void OnKillFocusVEnd();
    afx_msg void OnKillFocusStep();
    afx_msg void OnDontAskClicked();
    DECLARE_MESSAGE_MAP()

private:
    // The angle typed in field id into value; refused (value kept) when it
    // does not read.
    void FieldLeft(int id, double* value);

    T2* m_pT2 = nullptr;
    ShotStore m_store;
    Clock m_clock;
    CProgressWnd* m_progress = nullptr;
    CString m_strHzStart, m_strHzEnd, m_strVStart, m_strVEnd, m_strStep, m_strSummary;
    CEditEx m_edits[5];
};
