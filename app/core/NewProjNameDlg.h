// The new-project dialog: the user types the project's name, reads what the
// project will get and may change it through the settings menu.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CNewProjEngine;

class CNewProjNameDlg : public CXGDialog {
    DECLARE_DYNCREATE(CNewProjNameDlg)
public:
    enum { IDD = 3405, IDD_LANDSCAPE = 3406 };

    explicit CNewProjNameDlg(CWnd* parent = nullptr);
    ~CNewProjNameDlg() override;

    // Not owned; the new project will copy the automap template.
    void SetEngine(CNewProjEngine* engine);
    CNewProjEngine* GetEngine() const { return m_pEngine; }

    CString m_name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSettings();
    afx_msg void OnNameKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSummary();
    // The typed name into the engine; check 1 refuses a name that cannot be
    // a new project (telling why). 1 taken.
    int TakeName(int check);

    CEditEx m_nameEdit;
    CEditEx m_summaryEdit;
    CNewProjEngine* m_pEngine = nullptr;
};
