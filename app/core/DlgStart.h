// The start-up project manager: chooses the project to open or create, or
// quits; the caller opens what it chose.
#pragma once

#include "core/CString.h"
#include "framework/CDialog.h"

class CNewProjEngine;

class CDlgStart : public CDialog {
    DECLARE_DYNCREATE(CDlgStart)
public:
    enum { IDD = 223 };
    explicit CDlgStart(CWnd* parent = nullptr);
    ~CDlgStart() override;

    // Runs the dialog modally: IDOK with a chosen project, IDCANCEL to quit.
    virtual INT_PTR Run(CNewProjEngine* engine);

    void SetDataFolder(const CString& folder) { m_dataFolder = folder; }
    CString GetDataFolder() const { return m_dataFolder; }
    void SetRecentProject(const CString& name) { m_recentProject = name; }
    CString GetRecentProject() const { return m_recentProject; }
    // The data folder, the project name and a separator; empty when none.
    CString GetChosenPath() const { return m_chosenPath; }

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_dataFolder;
    CString m_recentProject;
    CString m_chosenPath;
    CNewProjEngine* m_pEngine = nullptr;
};
