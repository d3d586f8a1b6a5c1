// The start-up project manager: lists the projects of the data folder, newest
// first, and ends in open, new or quit; the caller opens or creates what was
// chosen. It also deletes projects and changes the data folder.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

class CNewProjEngine;

class CDlgStart : public CXGDialog {
    DECLARE_DYNCREATE(CDlgStart)
public:
    enum { IDD = 223 };
    // Results of Run besides IDCANCEL.
    enum : int { RESULT_NEW = 0xE100, RESULT_OPEN = 0xE101 };
    enum : int {
        IDC_START_DELETE = 1188,
        IDC_START_NEW = 2807,
        IDC_START_FOLDER = 2806,
        IDC_START_LIST = 1150,
    };

    explicit CDlgStart(CWnd* parent = nullptr);
    ~CDlgStart() override;

    // Keeps the engine (not owned). automatic 1: no dialog, the recent
    // project of the data folder is chosen for opening. Else the dialog runs:
    // RESULT_NEW, RESULT_OPEN or IDCANCEL (also when it could not be shown).
    virtual int Run(CNewProjEngine* engine, int automatic = 0);

    // The folder holding the projects, ending with '/'.
    void SetDataFolder(const CString& folder) { m_dataFolder = folder; }
    CString GetDataFolder() const { return m_dataFolder; }
    void SetRecentProject(const CString& name) { m_recentProject = name; }
    // The project chosen or created; unchanged when the dialog was cancelled.
    CString GetRecentProject() const { return m_recentProject; }
    // The project folder to open or create, ending with '/'.
    CString GetChosenPath() const { return m_chosenPath; }

    // One project of a data folder as the list shows it.
    struct ProjectEntry {
        CString name;
        CString dateText;     // the settings file's local modification date
        long long dateKey = 0;  // YYYYMMDDhhmm of that time; 0 when unknown
        bool hasDate = false;
    };
    // The direct subfolders of dataFolder that hold a settings file named
    // after the folder ("<name>/<name>.ini"), in folder order.
    static std::vector<ProjectEntry> FindProjects(const CString& dataFolder);
    // A local date and time as one number that orders as the times do,
    // YYYYMMDDhhmm; 64 bits, as the year alone takes the number past 2^31.
    static long long DateKey(int year, int month, int day, int hour, int minute);
    // Deletes the folder and everything in it, depth first. A symbolic link
    // met on the way is removed as a link, never followed, so nothing outside
    // the folder is touched. 1 done; 0 with failed naming what could not go.
    static int DeleteFolderTree(const CString& folder, CString* failed);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Sorting state: column 0 name, 1 date.
    int GetSortColumn() const { return m_sortColumn; }
    int GetSortAscending() const { return m_sortAscending; }
    // The grid of projects (valid while the dialog is up).
    CGridCtrl& GetList() { return m_list; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnNewProject();
    afx_msg void OnDeleteProject();
    afx_msg void OnDataFolder();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void SortList();
    void SelectRecentRow();
    // The name in the selected row; empty when no row is selected.
    CString SelectedName() const;
    CString OpenProjectName() const;
    // The selected name, remembered as the selection; empty, after telling
    // the person why, when no row is selected or when it names the project
    // still open (refusalId).
    CString SelectedOtherProject(UINT refusalId);
    void ChooseDataFolder();
    // Ends with result after the choice; a project still open is emptied.
    void EndWithChoice(int result);
    // Ends with result on the project name in the data folder.
    void EndWithProject(const CString& name, int result);
    // The project column takes the larger share of the list's width, the
    // date the rest; set again whenever the list is filled anew.
    void SizeColumns();
    void LayoutControls();

    CBtn m_deleteButton;
    CBtn m_newButton;
    CBtn m_folderButton;
    int m_sortColumn = 1;
    int m_sortAscending = 0;
    CString m_dataFolder;
    CGridCtrl m_list;
    CString m_recentProject;
    CString m_selectedProject;
    CString m_chosenPath;
    CNewProjEngine* m_pEngine = nullptr;
};
