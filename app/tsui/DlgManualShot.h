// Typed observation: horizontal angle, zenith angle and (when wanted) slope
// distance in place of a measurement; the last entry is offered again for
// the rest of the program run.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CDlgManualShot : public CXGDialog {
    DECLARE_DYNAMIC(CDlgManualShot)
public:
    enum { IDD = 73 };
    enum : int { IDC_HZ = 832, IDC_ZENITH = 751, IDC_SLOPE = 770 };
    static constexpr int kMaxText = 30;

    explicit CDlgManualShot(CWnd* pParent = nullptr);
    ~CDlgManualShot() override;

    // The remembered entry (degrees, degrees, job units); 1 taken, 0 when
    // any value is unset (nothing changes then).
    static int SetLastValues(double hz, double zenith, double slope);
    static void GetLastValues(double* hz, double* zenith, double* slope);

    // 1 angles and slope distance, 2 angles only (another value: angles
    // only, the remembered distance kept).
    int m_entryMode = 2;
    // The entry: degrees, degrees, job units (slope unset without one).
    double m_hz = 0.0;
    double m_zenith = 90.0;
    double m_slope = 0.0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusHz();
    afx_msg void OnKillFocusZenith();
    afx_msg void OnKillFocusSlope();
    DECLARE_MESSAGE_MAP()

private:
    void ReadFields();
    void RefreshTexts();
    // Reads field id into its value; false when the entry was refused (the
    // value held stays).
    bool ReadField(int id);

    CEditEx m_editHz, m_editZenith, m_editSlope;
    CString m_strHz, m_strZenith, m_strSlope;
};
