// One distance typed by the surveyor, slope or horizontal, or read from a
// connected laser distance meter.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CManualDistanceDlg : public CXGDialog {
    DECLARE_DYNAMIC(CManualDistanceDlg)
public:
    enum { IDD = 1948 };
    enum : int { IDC_DISTANCE = 1238, IDC_SLOPE = 1196, IDC_HORIZONTAL = 1203 };

    explicit CManualDistanceDlg(CWnd* pParent = nullptr);
    ~CManualDistanceDlg() override;

    // Job units.
    double GetDistance() const { return m_distance; }
    // 1 slope distance, 0 horizontal.
    int GetDistanceKind() const { return m_distanceKind; }
    void SetDistanceKind(int kind) { m_distanceKind = kind ? 1 : 0; }
    void SetOfferSlopeDistance(int offer) { m_offerSlopeDistance = offer; }
    void SetTitleText(const CString& title) { m_titleText = title; }
    int IsWaitingForMeter() const { return m_waitingForMeter; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSlope();
    afx_msg void OnHorizontal();
    afx_msg void OnKillFocusDistance();
    afx_msg LRESULT OnMeterReading(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StopWaiting();
    void ShowDistance();
    // Reads the field into the distance; false when the entry was refused
    // (the distance held stays).
    bool ReadDistance();

    double m_distance = 0.0;
    int m_distanceKind = 1;
    int m_offerSlopeDistance = 1;
    int m_waitingForMeter = 0;
    CString m_titleText;
    CString m_strDistance;
    CEditEx m_editDistance;
};
