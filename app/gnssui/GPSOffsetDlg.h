// The offset from an occupied GNSS point to the point really wanted: an
// azimuth, a horizontal and a vertical distance (job units), typed with the
// survey utility's evaluators; the measurement dialog computes the point.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CEditEx.h"

class CGPSOffsetDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGPSOffsetDlg)
public:
    enum { IDD = 4172 };
    enum : int { IDC_DIRECTION = 4181, IDC_HORZ = 4182, IDC_VERT = 4183 };

    explicit CGPSOffsetDlg(CWnd* parent = nullptr);

    // Degrees, as the job shows directions (a south azimuth in a job of
    // south azimuths).
    double GetDirection() const { return m_direction; }
    double GetHorizontal() const { return m_horizontal; }    // job units
    double GetVertical() const { return m_vertical; }        // job units

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKillFocusDirection();
    afx_msg void OnKillFocusHorzDist();
    afx_msg void OnKillFocusVertDist();
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();
    // 1 when field i holds text other than what it showed.
    int Typed(int i);
    // Reads field i (typed) into its value; false when refused in its field
    // (the value held stays).
    bool ReadField(int i);

    double m_direction = 0.0, m_horizontal = 0.0, m_vertical = 0.0;
    CString m_texts[3];
    CString m_shown[3];  // an untouched field keeps its exact value
    CEditEx m_edits[3];
};
