// The surface choice before surface staking: one of the job's surface sets.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/controls.h"

class CSurfaceSelectDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSurfaceSelectDlg)
public:
    enum { IDD = 2848 };
    static constexpr int IDC_SURFACE_LIST = 2779;

    explicit CSurfaceSelectDlg(CWnd* parent = nullptr);
    ~CSurfaceSelectDlg() override;

    // After OK: the name of the chosen set.
    CString GetChosen() const { return m_chosen; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CComboBox m_list;
    CString m_chosen;
};
