// The backsight result: the observation, its checks against the stored
// points, how the circle is set and whether the traverse leg is adjusted by
// the reciprocal observation. Ends 1 (accept), 100 (observe again) or 2.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/setup/Orientate.h"

class COrientateResultDlg : public CXGDialog {
    DECLARE_DYNAMIC(COrientateResultDlg)
public:
    enum { IDD = 2860, IDD_ALTERNATIVE = 2862 };
    enum : int {
        IDC_SUMMARY = 1518,
        IDC_CIRCLE_MODE = 2779,
        IDC_CIRCLE_VALUE = 2866,
        IDC_INVERSE = 1856,
        IDC_DIST_RESIDUAL = 2874,
        IDC_MEASURED_ELEV = 2876,
        IDC_ELEV_RESIDUAL = 2875,
        IDC_RECIPROCAL = 2877,
        IDC_REDO = 2624,
    };
    static constexpr int kObserveAgain = 100;

    explicit COrientateResultDlg(CWnd* pParent = nullptr);
    ~COrientateResultDlg() override;

    void SetSummary(const SetupSummary& summary) { m_summary = summary; }
    void GetSummary(SetupSummary& out) const { out = m_summary; }
    // 1 when the label is painted as out of tolerance.
    int IsDistanceFlagged() const { return m_distanceFlagged; }
    int IsElevationFlagged() const { return m_elevationFlagged; }

    BOOL OnInitDialog() override;
    // Refills every text from the summary.
    void ShowSummary();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAzimuthModeChanged();
    afx_msg void OnReciprocalChanged();
    afx_msg void OnRedo();
    DECLARE_MESSAGE_MAP()

private:
    void Flag(CStaticEx& label, int& flagged);

    CStaticEx m_elevationLabel;
    CStaticEx m_distanceLabel;
    CComboEx m_circleMode;
    CString m_strSummary;
    CString m_strCircleValue;
    CString m_strDistResidual;
    CString m_strElevResidual;
    CString m_strInverse;
    CString m_strMeasuredElev;
    int m_reciprocal = 0;
    int m_distanceFlagged = 0;
    int m_elevationFlagged = 0;
    SetupSummary m_summary;
};
