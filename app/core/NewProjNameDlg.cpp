/*
 * Asks for the name of a new project and shows a summary of what it will get. A typed name passes
 * through TakeName to the engine, and ShowSummary then displays the engine's text. Leaving the
 * field only stores the name, while OK also validates it and keeps the dialog open on a refusal.
 * The settings menu edits a copy of the engine, which replaces the original's values only when the
 * menu is confirmed.
 */
#include "app/core/NewProjNameDlg.h"

#include <memory>

#include "app/core/KestrovaApp.h"
#include "app/core/NewProjEngine.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjectFiles.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

enum : int {
    IDC_NAME = 744,
    IDC_SUMMARY = 1015,
    IDC_EXTRA = 2624,
};

constexpr UINT kTitle = 22109;
constexpr UINT kSettingsCaption = 22111;
constexpr UINT kNameErrorTitle = 15921;
constexpr int kMaxName = 256;

// The settings menu's entries: caption, command, image.
struct SettingsEntry {
    UINT caption;
    UINT command;
    UINT image;
};
// The middle number is the command that the switch in OnSettings tests, so an entry and its case
// must be changed together.
constexpr SettingsEntry kSettingsMenu[] = {
    {20402, 0, 3050},  // units
    {20483, 1, 3052},  // coordinate system
    {15922, 2, 696},   // project files
    {23386, 3, 3054},  // job information
};

}  // namespace

IMPLEMENT_DYNCREATE(CNewProjNameDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CNewProjNameDlg, CXGDialog)
ON_BN_CLICKED(IDC_EXTRA, OnSettings)
ON_EN_KILLFOCUS(IDC_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

CNewProjNameDlg::CNewProjNameDlg(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
}

CNewProjNameDlg::~CNewProjNameDlg() = default;

// Keeps the pointer without copying the engine, so the engine must outlive its use here. Null is
// accepted, and the other methods test for it. Setting the template flag also makes the summary
// show its AutoMap template line.
void CNewProjNameDlg::SetEngine(CNewProjEngine* engine)
{
    m_pEngine = engine;
    if (m_pEngine)
        m_pEngine->GetProjectFiles()->SetCopyAutomapTemplate(1);
}

void CNewProjNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Control(pDX, IDC_SUMMARY, m_summaryEdit);
    DDX_Text(pDX, IDC_NAME, m_name);
}

BOOL CNewProjNameDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetButtonLayout(3);
    SetExtraButton(CLoadStr(kSettingsCaption), 589, -1);
    CXGDialog::OnInitDialog();
    // The edit controls are bound during the base call above, so their settings have to follow it.
    m_nameEdit.SetLimitText(kMaxName);
    m_summaryEdit.SetFontName(L"Courier New");
    m_summaryEdit.SetFontBold(1);
    m_summaryEdit.SetReadOnly(1);
    ShowSummary();
    return TRUE;
}

void CNewProjNameDlg::ShowSummary()
{
    if (m_pEngine && m_summaryEdit.m_hWnd) {
        CString summary;
        m_summaryEdit.SetWindowText(m_pEngine->GetSummary(summary));
    }
    // This writes m_name back into the edit field, so typing not yet read by TakeName would be
    // lost. Handlers therefore call TakeName first.
    UpdateData(FALSE);
}

// With check 0 the name goes to the engine untested, which lets the summary follow incomplete
// input. With check 1 a refused name never reaches the engine. Without an engine the result is 1
// and OK simply closes the dialog.
int CNewProjNameDlg::TakeName(int check)
{
    if (!UpdateData(TRUE))
        return 0;
    if (!m_pEngine)
        return 1;
    if (check) {
        CString error;
        if (!m_pEngine->ValidateName(m_name, &error)) {
            // The engine gives no text when it has no data folder; the name is then refused
            // without a prompt.
            if (!error.IsEmpty()) {
                CPrompt prompt(CLoadStr(kNameErrorTitle), 4);
                prompt.ShowMessage(error);
            }
            // Selects the whole name, so that the next typing replaces it.
            m_nameEdit.SetSel(0, -1);
            m_nameEdit.SetFocus();
            return 0;
        }
        if (!m_pEngine->RefreshFilesPage())
            return 0;
    }
    m_pEngine->SetProjectName(m_name);
    return 1;
}

void CNewProjNameDlg::OnNameKillFocus()
{
    TakeName(0);
    ShowSummary();
}

void CNewProjNameDlg::OnOK()
{
    if (TakeName(1) == 1)
        CXGDialog::OnOK();
}

void CNewProjNameDlg::OnSettings()
{
    // The name must be stored before the copy is made, because the copy carries the project path
    // and would otherwise bring back the old name when confirmed.
    TakeName(0);
    if (!m_pEngine)
        return;
    // The pages work on a copy, so a cancelled menu leaves nothing behind.
    auto working = std::make_unique<CNewProjEngine>();
    *working = *m_pEngine;
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(kSettingsCaption));
    menu.SetButtonLayout(1);
    for (const SettingsEntry& e : kSettingsMenu)
        menu.AddItem(CLoadStr(e.caption), e.command, e.image);
    // Result 8 runs the chosen page and shows the menu again, so several pages can be edited in
    // one visit. Result 1 takes over the copy, and any other result drops it with all page edits.
    for (;;) {
        const int result = menu.ShowMenu(1);
        if (result == 8) {
            switch (menu.GetSelectedCommand()) {
            case 0:
                working->RunUnitsPage();
                break;
            case 1:
                working->RunCoordSysPage();
                break;
            case 2:
                working->RunFilesPage();
                break;
            case 3:
                working->RunJobPage();
                break;
            default:
                break;
            }
            continue;
        }
        if (result == 1) {
            *m_pEngine = *working;
            ShowSummary();
        }
        break;
    }
    ShowSummary();
}
