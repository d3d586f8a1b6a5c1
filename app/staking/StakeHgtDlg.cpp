#include "app/staking/StakeHgtDlg.h"

IMPLEMENT_DYNAMIC(CStakeHgtDlg, CXGDialog)

// Its layout is the staking subsystem's; none is packed yet, so showing it
// makes no window.
CStakeHgtDlg::CStakeHgtDlg(CWnd* parent) : CXGDialog(0, parent) {}

CStakeHgtDlg::~CStakeHgtDlg() = default;
