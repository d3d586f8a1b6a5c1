// The stake information dialog: the angles and distances from the occupied
// station to the design point before a total station turns to it, with the
// choice to turn, to set the horizontal circle to read zero there, or not.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "draw/GdiObjects.h"

class CStakeInfoDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStakeInfoDlg)
public:
    enum { IDD = 2168 };
    enum : int {
        IDC_SI_HA_LABEL = 1201,
        IDC_SI_HA = 1202,
        IDC_SI_VA_LABEL = 1203,
        IDC_SI_VA = 1204,
        IDC_SI_HD_LABEL = 1205,
        IDC_SI_HD = 1206,
        IDC_SI_SD_LABEL = 1207,
        IDC_SI_SD = 1208,
        IDC_SI_TURN = 1209,
        IDC_THIRD = 2624,
    };

    explicit CStakeInfoDlg(CWnd* parent = nullptr);
    ~CStakeInfoDlg() override;

    void SetPointId(const CString& id) { PointId = id; }
    // The four values from ShownShot into the texts and the controls.
    void UpdateDisplay();
    // The third button's work: 1 when the circle now reads zero towards the
    // design point, 0 when the instrument refused it or the angles could
    // not be measured (nothing changed then).
    int SetCircleToDesign();
    // The circle was refused by the instrument on the last try.
    int GetCircleRefused() const { return m_circleRefused; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    int TurnFlag = 1;
    Shot ShownShot;
    CString HaText, HdText, SdText, VaText;
    CString PointId;

protected:
    // The instrument's part of setting the circle: its angles (degrees) and
    // the new circle reading; 1 done.
    virtual int MeasureAngles(Shot* out);
    virtual int SetHorizontalCircle(double degrees);
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSetCircle();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_bold;
    int m_circleRefused = 0;
};
