// The vertical plane of mode 10: its two points, typed by name or picked on
// the map, kept in the survey status record for the projected measurements.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class TscStat;

class CPlanarProjDlg : public CXGDialog {
    DECLARE_DYNAMIC(CPlanarProjDlg)
public:
    enum { IDD = 713 };
    enum : int { IDC_POINT_A = 1074, IDC_POINT_B = 1076, IDC_PICK_A = 1831, IDC_PICK_B = 1830 };
    enum { kPickA = 3, kPickB = 4 };

    explicit CPlanarProjDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void Refresh();
    // The stored point of that name into plane point A (first 1) or B; an
    // empty or unknown name unsets it.
    void LookUpPoint(const CString& id, int first);
    // The plane's trace on the map: every construction line cleared, then a
    // dashed line A-B when both points are set.
    void ShowPlaneLine();
    void ClearPlaneLine();
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusPointA();
    afx_msg void OnKillFocusPointB();
    afx_msg void OnPickPointA();
    afx_msg void OnPickPointB();
    DECLARE_MESSAGE_MAP()

private:
    TscStat* m_status = nullptr;
    CString m_strA, m_strB;
    CEditEx m_editA, m_editB;
    CBtn m_btnPickA, m_btnPickB;
};
