// The new figure dialog: the feature code and name of a linework figure
// about to be made, with the number it will get.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CDlgNewFig : public CXGDialog {
    DECLARE_DYNAMIC(CDlgNewFig)
public:
    enum { IDD = 148 };
    enum : int { IDC_NF_NAME = 979, IDC_NF_CODE = 1720, IDC_NF_LABEL = 1987 };
    static constexpr int kMaxName = 32;

    explicit CDlgNewFig(CWnd* parent = nullptr);
    ~CDlgNewFig() override;

    // The code and the next figure number of its feature-code record (0
    // without one); shown at once.
    void SetCode(const CString& code);
    const CString& GetCode() const { return m_strCode; }
    const CString& GetName() const { return m_strName; }
    int GetNumber() const { return m_nNumber; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPickCode();
    afx_msg void OnNameKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_name;
    CBtn m_btnCode;
    CString m_strLabel, m_strCode, m_strName;
    int m_nNumber = 0;
};
