#include "app/coordsys/LTParamDlg.h"

CLTParamDlg::CLTParamDlg(CWnd* parent) : CDialog() { m_pParentWnd = parent; }

CLTParamDlg::~CLTParamDlg() = default;
