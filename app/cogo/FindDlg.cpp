#include "app/cogo/FindDlg.h"

IMPLEMENT_DYNAMIC(CFindDlg, CXGDialog)

CFindDlg::CFindDlg(UINT nIDTemplate, CWnd* parent) : CXGDialog(nIDTemplate, parent) {}

CFindDlg::~CFindDlg() = default;
