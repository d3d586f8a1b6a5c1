// Shows a read-only text (a report, a file's content) in a fixed-pitch field
// with an optional check box under it.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_TEXT_LARGE = 2203;
constexpr UINT IDD_TEXT = 2204;
constexpr int IDC_TEXT_FIELD = 1015;
constexpr int IDC_TEXT_CHECK = 1401;

class CTextDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTextDlg)
public:
    explicit CTextDlg(CWnd* pParent = nullptr);
    ~CTextDlg() override;

    // twoButtons 0: one closing button; otherwise the layout as set before
    // (OK and Cancel by default). An empty checkCaption shows no check box.
    // The dialog's result: 1, 2, or 2624 for a third button.
    virtual int ShowText(const CString& title, const CString& text, int twoButtons,
                         const CString& checkCaption = CString());
    int GetCheck() const { return m_nCheckState; }
    void SetCheck(int state) { m_nCheckState = state ? 1 : 0; }
    CString GetText() const { return m_strText; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnTextFocus();
    afx_msg void OnExtra();
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_textField;
    CString m_strText;
    int m_nCheckState = 0;
    CString m_strCheckCaption = L" ";
    CButton m_checkBox;
    int m_bCheckWanted = 0;
    int m_bTwoButtons = 0;
};
