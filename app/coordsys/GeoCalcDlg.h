// The coordinate calculator, opened from the calculations menu and run
// modally.
#pragma once

#include "app/mainframe/XGDialog.h"

class CGeoCalcDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeoCalcDlg)
public:
    enum { IDD = 2700, IDD_LANDSCAPE = 2740 };

    explicit CGeoCalcDlg(CWnd* parent = nullptr);
    ~CGeoCalcDlg() override;

    BOOL OnInitDialog() override;
};
