// The map grid settings of the 3D control bar: the plan grid and the vertical
// grid. The main window holds it for the whole run so that its values last
// between uses.
#pragma once

#include "app/mainframe/XGDialog.h"

constexpr UINT IDD_3D_SETTINGS = 715;

class C3DSettingsDlg : public CXGDialog {
public:
    explicit C3DSettingsDlg(CWnd* parent = nullptr);
    ~C3DSettingsDlg() override;
};
