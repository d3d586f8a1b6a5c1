/*
 * Works on copies of a project's file choices: LoadFromProjectFiles fills the members before the
 * dialog runs, and SaveToProjectFiles writes them back afterwards. In between, a button handler
 * first reads the controls into the members with TakeControls, then changes the members and shows
 * them again with UpdateControls. OnOK makes the same round with ValidateChoices in the middle,
 * and closes the dialog only when that returns true. The choosers change the members only when the
 * user confirms a file.
 */
#include "app/rawdata/ProjFilesDlg.h"

#include <ctime>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/winuser.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE_NEW = 15966;
constexpr UINT IDS_TITLE_PROJECT = 15967;
constexpr UINT IDS_NO_PROJECT_NAME = 15968;
constexpr UINT IDS_TIP_NEW_RAW = 15969;
constexpr UINT IDS_TIP_RAW_BROWSE = 15970;
constexpr UINT IDS_TIP_TEMPLATE_BROWSE = 15971;
constexpr UINT IDS_TIP_FEATURE_BROWSE = 15972;
constexpr UINT IDS_RAW_MISSING_TITLE = 15973;
constexpr UINT IDS_RAW_MISSING = 15974;
constexpr UINT IDS_REPLACE_AUTOMAP = 15920;
constexpr UINT IDS_CANCEL = 23993;
constexpr UINT IDS_OK = 23994;
constexpr UINT IDS_FEATURE_MISSING = 24008;
constexpr UINT IDS_ENCIPHER_NEW = 24012;
constexpr UINT IDS_TEMPLATE_TITLE = 24018;
constexpr UINT IDS_FEATURE_TITLE = 24019;
constexpr UINT IDS_RAW_TITLE = 24027;
constexpr UINT IDS_REPROCESS = 24029;
constexpr UINT IDS_REPROCESS_OVERWRITE = 24030;

constexpr int kImageOk = 594;
constexpr int kImageOkOff = 628;
constexpr int kImageCancel = 595;
constexpr int kImageCancelOff = 3153;
// Chooser flags: open an existing file (2) with the file list's own folder
// navigation (32).
constexpr int kBrowseOpen = 2;
// 2 + 32. The raw log and template choosers use this; the feature file chooser opens with
// kBrowseOpen alone.
constexpr int kBrowseOpenNavigate = 34;

CString file_name_of(const CString& path) { return CProjectFiles::ExtractFileName(path); }

}  // namespace

IMPLEMENT_DYNAMIC(CProjFilesDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CProjFilesDlg, CXGDialog)
ON_BN_CLICKED(IDC_PROJFILES_ENCIPHERED, OnEnciphered)
ON_BN_CLICKED(IDC_PROJFILES_COPY_RAW, OnCopyRaw)
ON_BN_CLICKED(IDC_PROJFILES_COPY_TEMPLATE, OnCopyTemplate)
ON_BN_CLICKED(IDC_PROJFILES_RAW_BROWSE, OnRawBrowse)
ON_BN_CLICKED(IDC_PROJFILES_TEMPLATE_BROWSE, OnTemplateBrowse)
ON_BN_CLICKED(IDC_PROJFILES_FEATURE_BROWSE, OnFeatureBrowse)
ON_BN_CLICKED(IDC_PROJFILES_NEW_RAW, OnNewRawName)
END_MESSAGE_MAP()

CProjFilesDlg::CProjFilesDlg()
    : CXGDialog(OrientedTemplate(IDD_PROJFILES, IDD_PROJFILES_LANDSCAPE), nullptr),
      m_pNewRawButton(new CBtn),
      m_pRawBrowseButton(new CBtn),
      m_pTemplateBrowseButton(new CBtn),
      m_pFeatureBrowseButton(new CBtn)
{
}

// The dialog owns the four buttons. They are made in the constructor, so they are freed here even
// if no window was ever attached to them.
CProjFilesDlg::~CProjFilesDlg()
{
    delete m_pNewRawButton;
    delete m_pRawBrowseButton;
    delete m_pTemplateBrowseButton;
    delete m_pFeatureBrowseButton;
}

// A null file set leaves the members at their defaults. For the folder "/Jobs/Job1" m_strFolder
// becomes "/Jobs/Job1/", with its separator, m_strProjectName "Job1" and m_strProjectsRoot
// "/Jobs/".
void CProjFilesDlg::LoadFromProjectFiles(const CProjectFiles* files, int newProject)
{
    if (!files)
        return;
    m_strProjectsRoot = files->GetProjectsRoot();
    m_strFolder = files->GetFolder(1);
    m_strProjectName = files->GetFolder(0);
    m_strRawFile = files->GetRawFile(0);
    m_bNewProject = newProject;
    // A mode that is still unset counts as plain.
    m_bEnciphered = files->GetRawFileMode() == CProjectFiles::kRawModeEnciphered ? 1 : 0;
    m_strAutomapFile = files->GetAutomapFile(0);
    m_strTemplate = files->GetAutomapTemplate(1);
    // A new project starts with the template copy ticked, an existing one without it, so its
    // automap list is not up for replacement unless the user asks.
    m_bCopyTemplate = newProject;
    m_strFeatureFile = files->GetFeatureFile(1);
}

int CProjFilesDlg::SaveToProjectFiles(CProjectFiles* files)
{
    if (!files)
        return 0;
    files->SetReprocessOnOpen(m_bReprocess);
    files->SetReprocessOverwrite(m_bReprocessOverwrite);
    files->SetRawFileMode(m_bEnciphered == 1 ? CProjectFiles::kRawModeEnciphered : CProjectFiles::kRawModePlain);
    // The cast gives null when there is no application object or it is of another class, and there
    // may be no raw log yet; the flag is then kept in the file set alone.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        if (CTDSRaw* raw = app->GetRawFile())
            raw->SetEnciphered(m_bEnciphered);
    }
    // The edit field holds a bare name, and m_strFolder already ends in a separator: "/Jobs/Job1/"
    // and "Job1.raw" make "/Jobs/Job1/Job1.raw".
    files->SetRawFile(m_strFolder + m_strRawFile);
    if (m_bCopyRaw == 1)
        files->SetCopyRawFile(m_strRawSource);
    files->SetAutomapFile(m_strFolder + m_strAutomapFile);
    files->SetCopyAutomapTemplate(m_bCopyTemplate);
    // The template and the feature file go in without the folder in front, since the choosers can
    // pick them from outside the project.
    files->SetAutomapTemplate(m_strTemplate);
    files->SetFeatureFile(m_strFeatureFile);
    return 1;
}

// Runs in both directions, controls to members or back, depending on pDX. The source and template
// labels are not part of it; UpdateControls writes those.
void CProjFilesDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROJFILES_ENCIPHERED, m_checkEnciphered);
    DDX_Control(pDX, IDC_PROJFILES_COPY_RAW, m_checkCopyRaw);
    DDX_Control(pDX, IDC_PROJFILES_COPY_TEMPLATE, m_checkCopyTemplate);
    DDX_Check(pDX, IDC_PROJFILES_ENCIPHERED, m_bEnciphered);
    DDX_Text(pDX, IDC_PROJFILES_RAW, m_strRawFile);
    DDX_Check(pDX, IDC_PROJFILES_COPY_RAW, m_bCopyRaw);
    DDX_Check(pDX, IDC_PROJFILES_COPY_TEMPLATE, m_bCopyTemplate);
    DDX_Text(pDX, IDC_PROJFILES_AUTOMAP, m_strAutomapFile);
    DDX_Text(pDX, IDC_PROJFILES_FEATURE, m_strFeatureFile);
}

BOOL CProjFilesDlg::OnInitDialog()
{
    CString title = CLoadStr(m_bNewProject ? IDS_TITLE_NEW : IDS_TITLE_PROJECT);
    title += m_strProjectName.IsEmpty() ? CString(CLoadStr(IDS_NO_PROJECT_NAME)) : m_strProjectName;
    SetTitle(title);
    SetOkButton(CLoadStr(IDS_OK), kImageOk, kImageOkOff);
    SetCancelButton(CLoadStr(IDS_CANCEL), kImageCancel, kImageCancelOff);
    SetHelpFile(L"review_project_files.htm");
    CXGDialog::OnInitDialog();

    // An existing project keeps the form of its raw log.
    if (!m_bNewProject)
        m_checkEnciphered.EnableWindow(FALSE);

    // A button is set up only if the current template has its control, so a layout may leave one
    // out.
    const struct {
        CBtn* button;
        int id;
        UINT tip;
    } buttons[] = {{m_pNewRawButton, IDC_PROJFILES_NEW_RAW, IDS_TIP_NEW_RAW},
                   {m_pRawBrowseButton, IDC_PROJFILES_RAW_BROWSE, IDS_TIP_RAW_BROWSE},
                   {m_pTemplateBrowseButton, IDC_PROJFILES_TEMPLATE_BROWSE, IDS_TIP_TEMPLATE_BROWSE},
                   {m_pFeatureBrowseButton, IDC_PROJFILES_FEATURE_BROWSE, IDS_TIP_FEATURE_BROWSE}};
    for (const auto& b : buttons) {
        if (b.button->SubclassDlgItem(b.id, this))
            b.button->Initialize(this, b.id, 0, CLoadStr(b.tip), 0, 32, 1);
    }
    // Needed after the base class has set up the controls: it fills the two labels and sets
    // whether the raw name can be edited, which data exchange alone does not do.
    UpdateControls();
    return TRUE;
}

// A handler calls this before it touches a member. Without it, UpdateControls would write the
// older member values over what the user has typed but not yet confirmed.
bool CProjFilesDlg::TakeControls() { return UpdateData(TRUE) != FALSE; }

void CProjFilesDlg::UpdateControls()
{
    SetDlgItemText(IDC_PROJFILES_RAW_SOURCE, m_strRawSource.IsEmpty() ? CString() : file_name_of(m_strRawSource));
    SetDlgItemText(IDC_PROJFILES_TEMPLATE_NAME, file_name_of(m_strTemplate));
    // A log taken from elsewhere keeps its own name.
    if (CWnd* raw = GetDlgItem(IDC_PROJFILES_RAW))
        raw->EnableWindow(m_bCopyRaw ? FALSE : TRUE);
    // Last step: writes the members to the edit fields and check boxes, replacing what they show.
    UpdateData(FALSE);
}

// Changes the extension only where the opposite one is found: with enciphered set, "Job1.raw"
// becomes "Job1.rae". A name without it stays as it is and is left for ValidateRawFileName to
// complete or refuse.
void CProjFilesDlg::SwapRawExtension(CString& name, int enciphered)
{
    if (enciphered)
        name.Replace(L".raw", L".rae");
    else
        name.Replace(L".rae", L".raw");
}

void CProjFilesDlg::OnEnciphered()
{
    if (!TakeControls())
        return;
    // m_bEnciphered already holds the new tick here, because TakeControls has just read it.
    SwapRawExtension(m_strRawFile, m_bEnciphered);
    UpdateControls();
}

void CProjFilesDlg::OnCopyRaw()
{
    // Must be read before TakeControls, which overwrites m_bCopyRaw with the box's new state.
    const int before = m_bCopyRaw;
    if (!TakeControls())
        return;
    // Clearing the tick forgets the source. Setting it opens the chooser, and a cancelled chooser
    // takes the tick back, so the box does not stay ticked without a source.
    if (before) {
        m_bCopyRaw = 0;
        m_strRawSource.Empty();
    } else if (!BrowseRawFile()) {
        m_bCopyRaw = 0;
        m_strRawSource.Empty();
    }
    UpdateControls();
}

void CProjFilesDlg::OnCopyTemplate()
{
    if (TakeControls())
        UpdateControls();
}

void CProjFilesDlg::OnRawBrowse()
{
    if (!TakeControls())
        return;
    // The result can be ignored: a cancelled chooser changes nothing, so an earlier source and its
    // tick remain, and a confirmed one sets both.
    BrowseRawFile();
    UpdateControls();
}

void CProjFilesDlg::OnTemplateBrowse()
{
    if (!TakeControls())
        return;
    BrowseAutomapTemplate();
    UpdateControls();
}

void CProjFilesDlg::OnFeatureBrowse()
{
    if (!TakeControls())
        return;
    BrowseFeatureFile();
    UpdateControls();
}

// For "Job1", plain, on 7 March 2024 at 09:05:02 the name is "Job1_2024-03-07_090502.raw". The
// fixed widths make names of one project sort by time. The stamp goes down to the second, so two
// calls within one second give the same name.
CString CProjFilesDlg::MakeStampedRawName(const CString& project, int enciphered, int year, int month, int day,
                                          int hour, int minute, int second)
{
    CString name;
    name.Format(L"%s_%04d-%02d-%02d_%02d%02d%02d", project, year, month, day, hour, minute, second);
    name += enciphered ? L".rae" : L".raw";
    return name;
}

void CProjFilesDlg::OnNewRawName()
{
    if (!TakeControls())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. If
    // it fails, the parts are passed as -1 and a plain "Job1" gets "Job1_-001--1--1_-1-1-1.raw".
    if (localtime_r(&now, &t))
        m_strRawFile = MakeStampedRawName(m_strProjectName, m_bEnciphered, t.tm_year + 1900, t.tm_mon + 1,
                                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    else
        m_strRawFile = MakeStampedRawName(m_strProjectName, m_bEnciphered, -1, -1, -1, -1, -1, -1);
    UpdateControls();
    // Equal start and end select nothing and put the caret behind the new name. This comes after
    // UpdateControls because the text must be in the field first.
    const int end = m_strRawFile.GetLength();
    ::SendDlgItemMessage(GetSafeHwnd(), IDC_PROJFILES_RAW, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
}

bool CProjFilesDlg::BrowseRawFile()
{
    CFileBrowse browse;
    browse.SetTitle(CLoadStr(IDS_RAW_TITLE));
    browse.SetFlags(kBrowseOpenNavigate);
    // The filter follows the enciphered box, so the log offered for copying has the same form as
    // the project's own.
    browse.SetFilter(m_bEnciphered ? L"*.rae" : L"*.raw",
                     m_bEnciphered ? L"Encrypted Raw File(*.rae)|*.rae||" : L"Raw File (*.raw)|*.raw||");
    browse.SetFolder(m_strProjectsRoot);
    if (browse.DoModal() != 1)
        return false;
    m_strRawSource = browse.GetPathName();
    // Ticks the copy box also when the user came through the browse button; UpdateControls then
    // locks the raw name field.
    m_bCopyRaw = 1;
    return true;
}

bool CProjFilesDlg::BrowseAutomapTemplate()
{
    CFileBrowse browse;
    browse.SetTitle(CLoadStr(IDS_TEMPLATE_TITLE));
    browse.SetFlags(kBrowseOpenNavigate);
    browse.SetFilter(L"*.csv", L"Automap File (*.csv)|*.csv||");
    browse.SetFolder(m_strProjectsRoot);
    if (browse.DoModal() != 1)
        return false;
    m_strTemplate = browse.GetPathName();
    // Choosing a template implies that it is to be copied, so the box is ticked along with it.
    m_bCopyTemplate = 1;
    return true;
}

// Unlike the other two choosers this sets no copy flag; only the chosen path is kept.
bool CProjFilesDlg::BrowseFeatureFile()
{
    CFileBrowse browse;
    browse.SetTitle(CLoadStr(IDS_FEATURE_TITLE));
    browse.SetFlags(kBrowseOpen);
    browse.SetFilter(L"*.fea", L"Feature File (*.fea)|*.fea||");
    browse.SetFolder(m_strProjectsRoot);
    if (browse.DoModal() != 1)
        return false;
    m_strFeatureFile = browse.GetPathName();
    return true;
}

void CProjFilesDlg::ShowFileMessage(const CString& text)
{
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(text, CString(), nullptr, kImageOk, kImageOkOff);
}

// Stops at the first check that fails or question that is declined. Changes made up to that point
// stay in the members, such as an extension the validators added, so the caller has to show the
// members again even after false.
bool CProjFilesDlg::ValidateChoices()
{
    if (m_bNewProject && m_bEnciphered) {
        CPrompt prompt(GetAppTitle(), 4);
        // Declining turns the choice to plain, renames "Job1.rae" to "Job1.raw" and keeps the
        // dialog open for the user to see it. The next OK does not ask again unless the box is
        // ticked once more.
        if (prompt.AskYesNo(CLoadStr(IDS_ENCIPHER_NEW), 1) != 1) {
            m_bEnciphered = 0;
            SwapRawExtension(m_strRawFile, 0);
            return false;
        }
    }
    if (m_bCopyRaw) {
        // The source may have gone since it was chosen, so it is looked for again now. An empty
        // path counts as missing.
        if (!CProjectFiles::FileExists(m_strRawSource)) {
            CPrompt prompt(CLoadStr(IDS_RAW_MISSING_TITLE), 4);
            prompt.ShowMessage(CLoadStr(IDS_RAW_MISSING));
            return false;
        }
        CPrompt ask(CLoadStr(IDS_RAW_MISSING_TITLE), 4);
        // Overwriting is asked about only after a yes to re-processing. A no clears both flags,
        // which may still be set from an earlier OK that a later check stopped.
        if (ask.AskYesNo(CLoadStr(IDS_REPROCESS), 1) == 1) {
            m_bReprocess = 1;
            CPrompt overwrite(CLoadStr(IDS_RAW_MISSING_TITLE), 4);
            m_bReprocessOverwrite = overwrite.AskYesNo(CLoadStr(IDS_REPROCESS_OVERWRITE), 1) == 1 ? 1 : 0;
        } else {
            m_bReprocess = 0;
            m_bReprocessOverwrite = 0;
        }
    }
    CString message;
    if (!m_strProjectName.IsEmpty() && !CProjectFiles::ValidateRawFileName(&m_strRawFile, m_bEnciphered, &message)) {
        ShowFileMessage(message);
        return false;
    }
    // Copying a template into an existing project would replace the list already there, so the
    // user must agree first. A new project is not asked.
    if (!m_bNewProject && m_bCopyTemplate && CProjectFiles::FileExists(m_strFolder + m_strAutomapFile)) {
        CPrompt prompt(GetAppTitle(), 4);
        if (prompt.AskYesNo(CLoadStr(IDS_REPLACE_AUTOMAP), 1) != 1)
            return false;
    }
    if (!m_strProjectName.IsEmpty() && !CProjectFiles::ValidateAutomapFileName(&m_strAutomapFile, &message)) {
        ShowFileMessage(message);
        return false;
    }
    // No feature file is a valid choice. For one that is missing, yes goes on without it and
    // anything else returns to the dialog with the path kept.
    if (!m_strFeatureFile.IsEmpty() && !CProjectFiles::FileExists(m_strFeatureFile)) {
        CString text;
        text.Format(CLoadStr(IDS_FEATURE_MISSING), m_strFeatureFile);
        CPrompt prompt(GetAppTitle(), 4);
        if (prompt.AskYesNo(text, 1) != 1)
            return false;
        m_strFeatureFile.Empty();
    }
    return true;
}

void CProjFilesDlg::OnOK()
{
    if (!TakeControls())
        return;
    const bool ok = ValidateChoices();
    // Runs whether or not the checks passed, because ValidateChoices may have changed names and
    // flags. It also comes before the base OnOK, so that if the controls are read again on
    // closing, as in MFC, they hold the corrected values.
    UpdateControls();
    if (ok)
        CXGDialog::OnOK();
}
