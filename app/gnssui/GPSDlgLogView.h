// The raw-data log files stored in the connected receiver, one row per file
// with its name, size, date and time; deletes one file or all of them.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class CGPSDlgLogView : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgLogView)
public:
    enum { IDD = 2577 };
    enum : int { IDC_GRID = 1150 };

    explicit CGPSDlgLogView(CWnd* parent = nullptr);

    // Reads the receiver's file list into the grid; without one the dialog
    // tells so and ends.
    void FillList();
    CGridCtrl& GetGrid() { return m_grid; }

protected:
    BOOL OnInitDialog() override;
    // OK deletes the selected file and keeps the dialog open.
    void OnOK() override;
    afx_msg void OnDeleteAll();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CGridCtrl m_grid;
};
