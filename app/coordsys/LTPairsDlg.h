// Localisation by point pairs: the dialog that fits a local grid to pairs of known and measured points.
#pragma once

#include "framework/CDialog.h"

class CLTPairsDlg : public CDialog {
public:
    explicit CLTPairsDlg(CWnd* parent = nullptr);
    ~CLTPairsDlg() override;
};
