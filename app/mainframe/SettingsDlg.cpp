#include "app/mainframe/SettingsDlg.h"

namespace {
constexpr UINT IDD_SETTINGS = 94;
}  // namespace

IMPLEMENT_DYNAMIC(CSettingsDlg, CXGDialog)

CSettingsDlg::CSettingsDlg(CWnd* parent) : CXGDialog(IDD_SETTINGS, parent) {}

CSettingsDlg::~CSettingsDlg() = default;
