/*
 * Lets the surveyor pick a kind of report with radio buttons, has the job's raw file write that
 * report to a chosen file and opens the result in a modal viewer. A click turns the button's id
 * into the type code held for the next report. Creating browses for a target, converts and then
 * views; the third button goes straight from browsing to viewing. Neither path closes the dialog,
 * so several reports can be made in turn.
 */
#include "app/roads/CutSheetRpt.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/roads/CSVViewerDlg.h"
#include "app/roads/RoadDialogAids.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 20932, IDS_CREATE = 20933, IDS_VIEW = 20934;
constexpr UINT IDS_CLOSE = 26296;
constexpr UINT IDS_FAILED = 20937, IDS_VIEW_TITLE = 20938, IDS_SAVE_TITLE = 20941;
constexpr const wchar_t* kPattern = L"*.csv";
constexpr const wchar_t* kFilter = L"Cut Sheet (*.csv)|*.csv||";

struct RadioKind {
    int control;
    int type;
};
constexpr RadioKind kKinds[] = {
    {CCutSheetRpt::IDC_CS_POINT, 1},  {CCutSheetRpt::IDC_CS_LINE, 2},   {CCutSheetRpt::IDC_CS_COMBINED, 3},
    {CCutSheetRpt::IDC_CS_SLOPE, 12}, {CCutSheetRpt::IDC_CS_DELTA, 16},
};

CString project_folder()
{
    CKestrovaApp* app = roads::app_object();
    return app ? app->GetProjectPath() : CString();
}

}  // namespace

// Point, line, slope and combined have the ids 1195 to 1198, so one range serves them; delta, at
// 1212, needs an entry of its own. A kind added outside these ids has to be added here as well as
// to kKinds.
IMPLEMENT_DYNAMIC(CCutSheetRpt, CXGDialog)

BEGIN_MESSAGE_MAP(CCutSheetRpt, CXGDialog)
ON_CONTROL_RANGE(BN_CLICKED, CCutSheetRpt::IDC_CS_POINT, CCutSheetRpt::IDC_CS_COMBINED, OnReportType)
ON_CONTROL_RANGE(BN_CLICKED, CCutSheetRpt::IDC_CS_DELTA, CCutSheetRpt::IDC_CS_DELTA, OnReportType)
ON_BN_CLICKED(IDC_XG_EXTRA, OnViewFile)
END_MESSAGE_MAP()

CCutSheetRpt::CCutSheetRpt(CWnd* parent) : CXGDialog(IDD, parent) {}

CCutSheetRpt::~CCutSheetRpt() = default;

// Ids and codes do not run in step, so the table is searched: button 1197 gives 12, while 1198
// gives 3.
int CCutSheetRpt::ReportTypeOf(int control)
{
    for (const RadioKind& k : kKinds)
        if (k.control == control)
            return k.type;
    return 0;
}

void CCutSheetRpt::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CS_POINT, m_btnPoint);
    DDX_Control(pDX, IDC_CS_DELTA, m_btnDelta);
}

BOOL CCutSheetRpt::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(IDS_CREATE)));
    SetExtraButton(CString(CLoadStr(IDS_VIEW)));
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetHelpFile(L"cut_sheet_reports.htm");
    CXGDialog::OnInitDialog();
    Invalidate();
    // The checked button and m_nReportType are set together, so that a report made without
    // touching the buttons is the kind shown as chosen.
    for (const RadioKind& k : kKinds)
        CheckDlgButton(k.control, k.control == IDC_CS_POINT ? BST_CHECKED : BST_UNCHECKED);
    m_nReportType = 1;
    return TRUE;
}

void CCutSheetRpt::OnReportType(UINT id)
{
    if (const int type = ReportTypeOf(static_cast<int>(id)))
        m_nReportType = type;
}

void CCutSheetRpt::ShowFile(const CString& path)
{
    CCSVViewerDlg viewer(this);
    viewer.SetFile(path, L',', 1, -1);
    viewer.DoModal();
}

void CCutSheetRpt::OnOK()
{
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_SAVE_TITLE)));
    browse.SetFlags(FB_SAVE | FB_ASK_OVERWRITE);
    browse.SetFolder(project_folder());
    browse.SetFilter(kPattern, kFilter);
    if (browse.DoModal() != 1)
        return;
    const CString path = browse.GetPathName();
    CKestrovaApp* app = roads::app_object();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    // No job and no raw file are told with the same notice as a failed conversion, and the viewer
    // is not opened.
    if (!raw || raw->ProcessFile(6, path, m_nReportType) != 1) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowNotice(CString(CLoadStr(IDS_FAILED)));
        return;
    }
    ShowFile(path);
}

void CCutSheetRpt::OnViewFile()
{
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_VIEW_TITLE)));
    browse.SetFlags(FB_OPEN);
    browse.SetFolder(project_folder());
    browse.SetFilter(kPattern, kFilter);
    if (browse.DoModal() != 1)
        return;
    ShowFile(browse.GetPathName());
}
