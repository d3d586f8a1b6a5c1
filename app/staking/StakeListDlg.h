// The staking list: the points waiting to be staked, for a window and the
// point it stakes.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CStakeListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStakeListDlg)
public:
    explicit CStakeListDlg(CWnd* parent = nullptr);
    ~CStakeListDlg() override;

    // Fills the list for the window that asked and the point it stakes.
    void Show(CWnd* wnd, const CString& point);
    CWnd* GetCaller() const { return m_pCaller; }
    CString GetPoint() const { return m_strPoint; }

private:
    CWnd* m_pCaller = nullptr;
    CString m_strPoint;
};
