// Turns a motorised instrument by typed angles: to a direction and vertical
// angle, by a difference, a quarter turn to either side, or over to the other
// face. Each button is one blocking turn behind the driver's progress window.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class T2;

class CT2SetAngleDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2SetAngleDlg)
public:
    enum { IDD = 538 };
    enum : int {
        IDC_HZ = 832,
        IDC_V = 751,
        IDC_TURN_TO = 973,
        IDC_TURN_BY = 974,
        IDC_RIGHT = 976,
        IDC_LEFT = 978,
        IDC_FACE = 980,
    };
    static constexpr double kUnset = -99999999.0;

    explicit CT2SetAngleDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void Refresh();

    // Degrees, kUnset when not typed.
    double GetHz() const { return m_hz; }
    double GetV() const { return m_v; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusHz();
    afx_msg void OnKillFocusV();
    afx_msg void OnTurnTo();
    afx_msg void OnTurnBy();
    afx_msg void OnTurnRight();
    afx_msg void OnTurnLeft();
    afx_msg void OnChangeFace();
    DECLARE_MESSAGE_MAP()

private:
    // The turn behind the progress window of that title; 1 confirmed.
    int Turn(UINT title, bool to, double hz, double v);
    void ReportFailedTurn();
    // The angle typed in edit into value (kUnset when empty); one that does
    // not read is refused in its field and value stays.
    void ReadAngle(CEditEx& edit, double* value);
    // True while either field holds a refused entry: no turn is made.
    bool HoldsRefusedAngle() const;

    T2* m_pT2 = nullptr;
    double m_hz = kUnset;
    double m_v = kUnset;
    CString m_strHz, m_strV;
    CEditEx m_editHz, m_editV;
    CBtn m_buttons[5];
};
