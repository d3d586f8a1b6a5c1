// The stake elevation dialog: a design elevation to stake in place of a
// point.
#pragma once

#include "app/mainframe/XGDialog.h"

class CStakeHgtDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStakeHgtDlg)
public:
    explicit CStakeHgtDlg(CWnd* parent = nullptr);
    ~CStakeHgtDlg() override;

    // The staking mode the dialog works for, set after it is shown.
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }

private:
    int m_nMode = 0;
};
