// The surface choice before surface staking: one of the built surfaces
// becomes the active surface, or the surface manager opens to build one.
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

    CComboBox& GetList() { return m_list; }

    BOOL OnInitDialog() override;
    // The chosen surface becomes the active surface; without one the
    // surveyor is told and the dialog stays.
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    // The surface manager, which refills the list when it closes.
    afx_msg void OnManager();
    DECLARE_MESSAGE_MAP()

private:
    CComboBox m_list;
};
