// The area calculation dialog: the area and perimeter of a figure of stored points.
#pragma once

#include "app/mainframe/XGDialog.h"

class CAreaCalcDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAreaCalcDlg)
public:
    explicit CAreaCalcDlg(CWnd* parent = nullptr);
    ~CAreaCalcDlg() override;
};
