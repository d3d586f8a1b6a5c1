// Localisation by parameters: the dialog that sets a local grid from a rotation, translation and scale.
#pragma once

#include "framework/CDialog.h"

class CLTParamDlg : public CDialog {
public:
    explicit CLTParamDlg(CWnd* parent = nullptr);
    ~CLTParamDlg() override;
};
