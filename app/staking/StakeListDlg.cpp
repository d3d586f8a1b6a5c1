#include "app/staking/StakeListDlg.h"

namespace {
constexpr UINT IDD_STAKE_LIST = 2161;
}  // namespace

IMPLEMENT_DYNAMIC(CStakeListDlg, CXGDialog)

CStakeListDlg::CStakeListDlg(CWnd* parent) : CXGDialog(IDD_STAKE_LIST, parent) {}

CStakeListDlg::~CStakeListDlg() = default;

void CStakeListDlg::Show(CWnd* wnd, const CString& point)
{
    m_pCaller = wnd;
    m_strPoint = point;
}
