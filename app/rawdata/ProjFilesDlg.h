// The project files dialog: the surveyor reviews and chooses a project's
// raw-data log (name, plain or enciphered, a fresh time-stamped name, or a log
// taken from elsewhere and how to re-process it), automap list and template,
// and feature attribute file before the project's data are opened.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"

class CProjectFiles;

constexpr UINT IDD_PROJFILES = 3411;
constexpr UINT IDD_PROJFILES_LANDSCAPE = 3412;
constexpr int IDC_PROJFILES_AUTOMAP = 744;
constexpr int IDC_PROJFILES_RAW = 746;
constexpr int IDC_PROJFILES_FEATURE = 747;
constexpr int IDC_PROJFILES_TEMPLATE_NAME = 772;
constexpr int IDC_PROJFILES_FEATURE_BROWSE = 1151;
constexpr int IDC_PROJFILES_TEMPLATE_BROWSE = 1157;
constexpr int IDC_PROJFILES_RAW_BROWSE = 1158;
constexpr int IDC_PROJFILES_NEW_RAW = 1159;
constexpr int IDC_PROJFILES_RAW_SOURCE = 1235;
constexpr int IDC_PROJFILES_ENCIPHERED = 1401;
constexpr int IDC_PROJFILES_COPY_TEMPLATE = 1417;
constexpr int IDC_PROJFILES_COPY_RAW = 1421;

class CProjFilesDlg : public CXGDialog {
    DECLARE_DYNAMIC(CProjFilesDlg)
public:
    CProjFilesDlg();
    ~CProjFilesDlg() override;

    // newProject 1: the form of a project being created; 0: an existing
    // project's.
    void LoadFromProjectFiles(const CProjectFiles* files, int newProject);
    // After OK: the choices into the file set (and the enciphered flag into
    // the application's raw-data log). 1.
    int SaveToProjectFiles(CProjectFiles* files);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The checks and questions of OK: true when the dialog may close.
    bool ValidateChoices();
    void UpdateControls();
    bool BrowseRawFile();
    bool BrowseAutomapTemplate();
    bool BrowseFeatureFile();

    // The time-stamped raw file name for the project at the given local
    // time; enciphered picks the extension.
    static CString MakeStampedRawName(const CString& project, int enciphered, int year, int month, int day,
                                      int hour, int minute, int second);

    int m_bNewProject = 1;
    CString m_strFolder;
    CString m_strProjectName;
    CString m_strProjectsRoot;
    int m_bEnciphered = 0;
    int m_bReprocess = 0;
    int m_bReprocessOverwrite = 0;
    CString m_strRawFile;
    CString m_strRawSource;
    int m_bCopyRaw = 0;
    CString m_strAutomapFile;
    int m_bCopyTemplate = 1;
    CString m_strTemplate;
    CString m_strFeatureFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnEnciphered();
    afx_msg void OnCopyRaw();
    afx_msg void OnCopyTemplate();
    afx_msg void OnRawBrowse();
    afx_msg void OnTemplateBrowse();
    afx_msg void OnFeatureBrowse();
    afx_msg void OnNewRawName();
    DECLARE_MESSAGE_MAP()

private:
    // The dialog's data exchange from the controls: false when it failed.
    bool TakeControls();
    void ShowFileMessage(const CString& text);
    static void SwapRawExtension(CString& name, int enciphered);

    CButton m_checkEnciphered;
    CButton m_checkCopyRaw;
    CButton m_checkCopyTemplate;
    CBtn* m_pNewRawButton = nullptr;
    CBtn* m_pRawBrowseButton = nullptr;
    CBtn* m_pTemplateBrowseButton = nullptr;
    CBtn* m_pFeatureBrowseButton = nullptr;
};
