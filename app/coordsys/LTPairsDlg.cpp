#include "app/coordsys/LTPairsDlg.h"

CLTPairsDlg::CLTPairsDlg(CWnd* parent) : CDialog() { m_pParentWnd = parent; }

CLTPairsDlg::~CLTPairsDlg() = default;
