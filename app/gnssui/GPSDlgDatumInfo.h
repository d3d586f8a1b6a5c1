// The receiver's current position once a second: geodetic, in the project's
// grid, its quality, the coordinate system and geoid in use and the time of
// the fix, as a read-only two-column grid.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class CGPSDlgDatumInfo : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgDatumInfo)
public:
    enum { IDD = 464 };
    enum : int { IDC_GRID = 1150, kRows = 17 };

    explicit CGPSDlgDatumInfo(CWnd* parent = nullptr);

    // Rewrites the values that changed; nothing without a snapshot.
    void UpdateGrid();
    CGridCtrl& GetGrid() { return m_grid; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    CGridCtrl m_grid;
};
