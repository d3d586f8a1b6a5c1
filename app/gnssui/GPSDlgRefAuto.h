// A reference receiver set up on its own position: the receiver's
// stand-alone fixes averaged while the dialog is open, the mean stored as the
// profile's reference position and in the raw data, optionally tied to a job
// point as a localisation pair, then handed to the correction-link start.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

struct structToleranceG2;

class CGPSDlgRefAuto : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgRefAuto)
public:
    enum { IDD = 465, IDD_LANDSCAPE = 2684 };
    enum : int {
        IDC_LATITUDE = 1275,
        IDC_LONGITUDE = 1277,
        IDC_HEIGHT = 772,
        IDC_POINT = 746,
        IDC_NORTHING = 1235,
        IDC_EASTING = 745,
        IDC_ELEVATION = 2744,
        IDC_STATUS = 1270,
        IDC_ANTENNA = 1152,
        IDC_LABEL_FIRST = 2746,
        IDC_LABEL_LAST = 2750,
    };

    explicit CGPSDlgRefAuto(CWnd* parent = nullptr);
    ~CGPSDlgRefAuto() override;

    // mode 0 the mean is the reference position; 1 it is also tied to a
    // known job point.
    void StartAveraging(int mode);
    void ResetAverage();
    // One published epoch: judged, averaged when accepted.
    afx_msg LRESULT OnG2Message(WPARAM wParam, LPARAM lParam);
    void UpdateDisplay(int readControls);
    // The profile's first tolerance set, relaxed to judge stand-alone fixes.
    static structToleranceG2 AveragingTolerance(const structToleranceG2& profileSet);

    int GetMode() const { return m_mode; }
    const gnssui::ReferenceAverage& GetAverage() const { return m_average; }
    CString GetStatusText() const { return m_status; }
    const Pnt& GetKnownPoint() const { return m_known; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnRestart();
    afx_msg void OnAntenna();
    afx_msg void OnKillFocusPoint();
    DECLARE_MESSAGE_MAP()

private:
    void SetWantsData(int on);
    // Steps shared by both modes once the point question is settled;
    // writeBase: the base's records without a point (a stored base point
    // wrote them as it was stored).
    void Finish(bool writeBase);

    int m_mode = 0;
    G2Data m_snapshot;
    Pnt m_known;
    gnssui::ReferenceAverage m_average;
    CString m_status;
    CString m_texts[3];  // mean latitude, longitude, height
    CString m_pointName;
    CString m_grid[3];  // the known point's northing, easting, elevation
    CEditEx m_pointEdit;
    CBtn m_antenna;
};
