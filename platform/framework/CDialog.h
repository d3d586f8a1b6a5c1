// The framework's dialog: made from a template, run modally (its owner
// disabled until EndDialog) or modelessly, with the dialog keyboard (Tab,
// Shift-Tab, Enter, Escape) and data exchange on OK.
#pragma once

#include "framework/CWnd.h"
#include "framework/DialogTemplate.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    // nIDTemplate: the template's number in the current resource module.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless creation; FALSE when the template is missing or the window
    // could not be made.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const kv::ui::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    // For DoModal from a template made in code (kept by the caller).
    BOOL InitModalIndirect(const kv::ui::DialogTemplate* dialogTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog: the result EndDialog gave, or -1 when the template is
    // missing or the window could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Nonzero: the first tab stop gets the focus; zero: the dialog set it.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    // The template's number (0 for a named or indirect template).
    UINT GetTemplateID() const;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    const kv::ui::DialogTemplate* m_lpDialogTemplate = nullptr;
    std::wstring m_strTemplateName;

    const kv::ui::DialogTemplate* FindTemplate() const;
    BOOL CreateFromTemplate(const kv::ui::DialogTemplate& t, HWND hWndParent);
    // The owner a modal run disables: the parent's top-level window, else
    // the application's main window.
    HWND PreModal();
    // WM_INITDIALOG through the message map (so a class may map it itself):
    // runs OnInitDialog.
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
