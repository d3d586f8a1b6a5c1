#include "app/cogo/TriangleDlg.h"

IMPLEMENT_DYNAMIC(CTriangleDlg, CXGDialog)

CTriangleDlg::CTriangleDlg(CWnd* parent) : CXGDialog(2699, parent) {}

CTriangleDlg::~CTriangleDlg() = default;
