#include "app/points/CgPointDBFDlg.h"

CCgPointDBFDlg::CCgPointDBFDlg(CWnd* parent) : CXGDialog(IDD_CGPOINT_DBF, parent) {}

CCgPointDBFDlg::~CCgPointDBFDlg() = default;

INT_PTR CCgPointDBFDlg::RunModal(int mode)
{
    m_mode = mode == ModeSelect ? ModeSelect : ModeBrowse;
    m_chosen = nullptr;
    return DoModal();
}

void CCgPointDBFDlg::SetMode(int mode) { m_mode = mode == ModeSelect ? ModeSelect : ModeBrowse; }
