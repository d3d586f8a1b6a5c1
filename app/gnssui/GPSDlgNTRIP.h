// The mount-point choice of an NTRIP caster: the caster's source table as a
// list, a confirmation of the chosen mount point's format and position
// upload, then the receiver's correction link connected to it.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class G2;
class G2Base;
class G2DataNTRIPMountpoint;

class CGPSDlgNTRIP : public CXGDialog {
    DECLARE_DYNCREATE(CGPSDlgNTRIP)
public:
    enum { IDD = 2897 };
    enum : int {
        IDC_GRID = 1150,
        IDC_FORMAT = 2650,
        IDC_NMEA = 3338,
        IDC_CONFIRM = 3339,
        IDC_FORMAT_LABEL = 3340,
        IDC_NMEA_LABEL = 3341,
    };
    static constexpr int kColumns = 18;

    CGPSDlgNTRIP();
    ~CGPSDlgNTRIP() override;

    // 0 choosing in the list, 1 confirming the chosen mount point.
    int GetStep() const { return m_step; }
    // The confirmed mount point (an element of the driver's table), or null.
    G2DataNTRIPMountpoint* GetChosen() const { return m_chosen; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The list from the active driver's source table.
    void FillList();
    // The text of a latitude (or, longitude 1, a longitude) cell: empty for
    // exactly 0. degrees.
    static CString PositionText(double degrees, int longitude);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    G2Base* Driver() const;
    // The selected row's mount point into the confirmation step.
    void Confirm();
    // Stores the mount point in the profile and connects to it; the task's
    // result, 0 when the position check refused.
    int Apply(int format, int nmea);
    void ShowStep();

    G2* m_g2 = nullptr;
    CGridCtrl m_grid;
    CComboEx m_format, m_nmea;
    int m_step = 0;
    G2DataNTRIPMountpoint* m_chosen = nullptr;
};
