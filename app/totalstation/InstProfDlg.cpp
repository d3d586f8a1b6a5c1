#include "app/totalstation/InstProfDlg.h"

#include "app/totalstation/T2.h"
#include "ui/CKVBaseApp.h"

namespace {
constexpr UINT kInstTypeTotalStation = 2;
}

CInstProfDlg::CInstProfDlg(CWnd* parent) : CDialog() { m_pParentWnd = parent; }

int CInstProfDlg::ConnectSelected(int)
{
    CKVBaseApp* app = KVGetApp();
    if (app->GetInstType() != kInstTypeTotalStation)
        return 0;
    T2* driver = app->GetT2();
    if (!driver)
        return 0;
    return driver->Connect(nullptr);
}
