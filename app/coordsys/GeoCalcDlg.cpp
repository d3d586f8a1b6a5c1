#include "app/coordsys/GeoCalcDlg.h"

#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_GEOCALC_TITLE = 20470;
}

IMPLEMENT_DYNAMIC(CGeoCalcDlg, CXGDialog)

CGeoCalcDlg::CGeoCalcDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent) {}

CGeoCalcDlg::~CGeoCalcDlg() = default;

BOOL CGeoCalcDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_GEOCALC_TITLE)));
    SetHelpFile(L"coordinate_calculator.htm");
    SetButtonLayout(2);
    return CXGDialog::OnInitDialog();
}
