// The offsets of a distance-offset point (mode 7): along the sight, across
// it and in height, each with its sign, and where the surveyor stands.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CDistOffsetDlg : public CXGDialog {
    DECLARE_DYNAMIC(CDistOffsetDlg)
public:
    enum { IDD = 714 };
    enum : int {
        IDC_HD = 763, IDC_LR = 1833, IDC_VD = 781, IDC_LR_SIGN = 1838, IDC_HD_SIGN = 2596, IDC_VD_SIGN = 2597,
        IDC_AT_INSTRUMENT = 2598, IDC_AT_TARGET = 2599
    };

    explicit CDistOffsetDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // Signs the offsets (signs, then the surveyor's side) and keeps the side
    // in the instrument profile.
    void OnOK() override;

    // Display length unit; magnitudes until OK, signed after it.
    double m_hdOffset = 0.0, m_lrOffset = 0.0, m_vdOffset = 0.0;
    int m_hdSign = 1, m_lrSign = 1, m_vdSign = 1;
    int m_userAtInstrument = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusHd();
    afx_msg void OnKillFocusLr();
    afx_msg void OnKillFocusVd();
    afx_msg void OnToggleHdSign();
    afx_msg void OnToggleLrSign();
    afx_msg void OnToggleVdSign();
    afx_msg void OnUserAtInstrument();
    afx_msg void OnUserAtTarget();
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    // The size of the offset typed in field id into value (an empty field
    // reads as 0); false when it does not read: refused in its field, value
    // kept.
    bool Evaluate(int id, double* value);

    CString m_strHd, m_strLr, m_strVd;
    CEditEx m_editHd, m_editLr, m_editVd;
};
