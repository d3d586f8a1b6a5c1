#include "app/mapview/3DSettingsDlg.h"

C3DSettingsDlg::C3DSettingsDlg(CWnd* parent) : CXGDialog(IDD_3D_SETTINGS, parent) {}

C3DSettingsDlg::~C3DSettingsDlg() = default;
