// The station setup: the occupied point, the backsight by point or by
// azimuth and the heights; modeless, owned by the setup manager.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "app/setup/Orientate.h"
#include "ui/CEditEx.h"

class COrientateSetupDlg : public CXGDialog {
    DECLARE_DYNAMIC(COrientateSetupDlg)
public:
    enum { IDD = 2859, IDD_ALTERNATIVE = 2861 };
    enum : int {
        IDC_STATION = 2863,
        IDC_BACKSIGHT = 772,
        IDC_TARGET_HEIGHT = 1235,
        IDC_HEIGHT = 2657,
        IDC_DISTANCE = 745,
        IDC_AZIMUTH = 746,
        IDC_TARGETS = 1153,
        IDC_BY_POINT = 2855,
        IDC_BY_AZIMUTH = 2862,
    };

    explicit COrientateSetupDlg(CWnd* pParent = nullptr);
    ~COrientateSetupDlg() override;

    void SetSummary(const SetupSummary& summary) { m_summary = summary; }
    void GetSummary(SetupSummary& out) const { out = m_summary; }
    void SetMultiSet(int multiSet) { m_multiSet = multiSet; }
    // Refills every field from the summary and draws it on the map.
    void Refresh();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnStationKillFocus();
    afx_msg void OnBacksightKillFocus();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnAzimuthKillFocus();
    afx_msg void OnTargets();
    afx_msg void OnByPoint();
    afx_msg void OnByAzimuth();
    DECLARE_MESSAGE_MAP()

private:
    // A stored point for the entry's text. A name the project does not hold
    // is kept in `unknown` so the entry goes on showing it, and the surveyor
    // is told and offered to key the point in; false while it names no point.
    // Empty text: no change.
    bool ResolveEntry(int id, const CString& text, UINT message, CgPoint** point, CString* unknown);
    // The entry back in focus with its text selected, after a refusal.
    void FocusEntry(int id);
    // The typed instrument height and (by azimuth) backsight azimuth into
    // the orientation; false when the text does not read: refused where it
    // was typed, the value set before kept.
    bool ReadHeight();
    bool ReadAzimuth();

    CEditEx m_editStation;
    CEditEx m_editBacksight;
    CEditEx m_editTargetHeight;
    CEditEx m_editHeight;
    CEditEx m_editDistance;
    CEditEx m_editAzimuth;
    CString m_strAzimuth;
    CString m_strDistance;
    CString m_strHeight;
    CString m_strTargetHeight;
    CString m_strBacksight;
    CString m_strStation;
    // Typed names that are no point of the project, shown until replaced.
    CString m_unknownStation;
    CString m_unknownBacksight;
    SetupSummary m_summary;
    int m_multiSet = 0;
};
