// The state of the rover's correction input once a second: the correction
// link, the reference station and an attached radio, or the status and
// subscription of an L-band correction service, by status mode.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class G2;

class CGPSDlgLinkInfo : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgLinkInfo)
public:
    enum { IDD = 480 };
    enum : int { IDC_GRID = 1150 };

    explicit CGPSDlgLinkInfo(CWnd* parent = nullptr);

    // mode: 32 and 512 the L-band service, 2048 the Zephlar service, any
    // other the correction link (the profile's correction-mode code).
    virtual INT_PTR DoModalWithMode(int mode);
    // One refresh: the receiver asked, the rows built on the first one that
    // has data, the values rewritten where they changed.
    void UpdateGrid();
    CGridCtrl& GetGrid() { return m_grid; }
    int GetMode() const { return m_mode; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    G2Data m_data;
    CGridCtrl m_grid;
    G2* m_g2 = nullptr;
    int m_firstFill = 1;
    int m_mode = 0;
    int m_mask = 0;
    // The program's own internet link brought corrections when the page
    // opened: the caster's age has a row.
    int m_casterLink = 0;
};
