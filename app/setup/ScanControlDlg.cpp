/*
 * Runs the two dialogs that close the scan wizard. The control dialog turns button clicks into
 * calls on the scan driver and polls the instrument on a timer while a scan runs. Progress comes
 * back to Refresh through an observer on the main window's scan subject, or straight from the
 * timer when there is no subject. Refresh derives text and buttons from the driver's state and
 * ends the dialog once that state is complete. The completion dialog takes its folder and file
 * name from Init; on OK it checks the export name, then downloads and exports as ticked.
 */
#include "app/setup/ScanControlDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/FileTransferTessel.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"
#include "ui/DisabledImage.h"
#include "ui/CSubject.h"

namespace {

constexpr int IDC_STATUS = 821;
constexpr int IDC_START = 1151;
constexpr int IDC_ABORT = 1157;
constexpr int IDC_PAUSE = 1158;
constexpr int IDC_DOWNLOAD = 1401;
constexpr int IDC_EXPORT = 1417;
constexpr int IDC_EXPORT_NAME = 744;
constexpr UINT_PTR kPollTimerId = 3337;
constexpr UINT kKeypadMode = 256;
// Where the instrument keeps scan data, and the kind of file it is.
constexpr int kScanDevice = 4;
constexpr int kScanFileType = 175;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Null when the main window is missing or of another class; OnInitDialog then joins nothing and
// OnTimer does the refreshing.
CSubject* ScanSubject()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetScanSubject() : nullptr;
}

void Enable(CWnd* dlg, int id, bool on)
{
    if (CWnd* w = dlg->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

void CScanProgressObserver::Update()
{
    // The window handle is tested as well as the pointer, because the dialog object exists before
    // its window is created and after it is destroyed.
    if (m_pDialog && m_pDialog->GetSafeHwnd())
        m_pDialog->Refresh();
}

// --- Control --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScanControlDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CScanControlDlg, CXGDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CScanControlDlg::CScanControlDlg(CWnd* pParent)
    : CXGDialog(3337, pParent), m_pObserver(std::make_unique<CScanProgressObserver>())
{
    // The pointer is taken once, here. Without an application or instrument it stays null, and
    // Refresh then shows the dialog as idle with an empty status text.
    if (CKestrovaApp* app = App(); app && app->GetT2())
        m_pDriver = app->GetT2()->GetScanDriver();
}

CScanControlDlg::~CScanControlDlg()
{
    if (m_pObserver)
        m_pObserver->SetWindow(nullptr);
}

void CScanControlDlg::SetParameters(CScanParameters* record)
{
    // The record is kept here as well as in the driver, because the dialog compares its progress
    // in OnTimer and stamps the end time on it.
    m_pRecord = record;
    if (m_pDriver)
        m_pDriver->SetParameters(record);
}

BOOL CScanControlDlg::OnInitDialog()
{
    m_bEnded = 0;
    SetTitle(CString(CLoadStr(15742)));
    SetOkButton(L"Back", 516, 3370);
    SetCancelButton(GetDefaultText1(), 594, 628);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
        int image;
        int disabledImage;
    } buttons[] = {{m_btnStart, IDC_START, 15743, 3372, 3375},
                   {m_btnAbort, IDC_ABORT, 15744, 3374, 3377},
                   {m_btnPause, IDC_PAUSE, 15745, 3373, 3376}};
    for (auto& b : buttons) {
        const CString caption(CLoadStr(b.caption));
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, b.image, caption, 0, 32, 1);
            kv::nvui::SetDisabledImage(b.button, b.disabledImage, 32);
        }
        // Set outside the test, so a control that could not be subclassed still gets its caption.
        SetDlgItemText(b.id, caption);
    }
    if (CWnd* cancel = GetCancelButton())
        cancel->EnableWindow(FALSE);
    // The observer gets its dialog before it joins the subject, so a progress notice cannot find
    // it without one.
    m_pObserver->SetWindow(this);
    m_pSubject = ScanSubject();
    if (m_pSubject)
        m_pSubject->Attach(m_pObserver.get());
    // The instrument is asked for the progress of a running scan from here,
    // on the user-interface thread, so that no request ever crosses another
    // on the link.
    m_nPollTimer = SetTimer(kPollTimerId, kPollInterval, nullptr);
    Refresh();
    return TRUE;
}

void CScanControlDlg::Refresh()
{
    if (!GetSafeHwnd() || m_bEnded)
        return;
    CString text;
    // This must come before GetState, because it is what moves a scanning driver to complete. With
    // progress at 100 it turns kScanning into kComplete, so the state read below already closes
    // the dialog in this pass. Read the other way round, the close would wait for another refresh,
    // and the timer, which polls only while scanning, would not bring one.
    if (m_pDriver)
        m_pDriver->GetStatusText(&text);
    SetDlgItemText(IDC_STATUS, text);
    const int state = m_pDriver ? m_pDriver->GetState() : CScanDriver::kIdle;
    const bool idle = state == CScanDriver::kIdle;
    const bool scanning = state == CScanDriver::kScanning;
    const bool paused = state == CScanDriver::kPaused;
    const bool complete = state == CScanDriver::kComplete;
    if (CWnd* back = GetOkButton())
        back->EnableWindow(idle ? TRUE : FALSE);
    if (CWnd* cancel = GetCancelButton())
        cancel->EnableWindow(complete ? TRUE : FALSE);
    // Start serves two states: it begins a scan when idle and continues one when paused. The
    // caption below follows the same split, and OnStart makes the same choice.
    Enable(this, IDC_START, idle || paused);
    Enable(this, IDC_ABORT, scanning || paused);
    Enable(this, IDC_PAUSE, scanning);
    if (idle)
        SetDlgItemText(IDC_START, CLoadStr(15743));
    else if (paused)
        SetDlgItemText(IDC_START, CLoadStr(15746));
    if (complete) {
        if (m_pRecord)
            m_pRecord->SetEndTime(ScanDateTime::Now());
        // Raised before the dialog starts closing, so that a late Refresh returns at its first
        // test and neither stamps the end time again nor calls EndDialog twice.
        m_bEnded = 1;
        Detach();
        EndDialog(0);
        return;
    }
    UpdateData(FALSE);
}

BOOL CScanControlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_START:
            OnStart();
            return TRUE;
        case IDC_ABORT:
            OnAbort();
            return TRUE;
        case IDC_PAUSE:
            OnPause();
            return TRUE;
        default:
            break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CScanControlDlg::OnStart()
{
    if (!UpdateData(TRUE) || !m_pDriver)
        return;
    if (m_pDriver->GetState() == CScanDriver::kPaused)
        m_pDriver->ResumeScan();
    else
        m_pDriver->StartScan();
    // Done whether or not the request succeeded, since the buttons follow the driver's state and
    // not the click.
    Refresh();
}

void CScanControlDlg::OnAbort()
{
    if (!UpdateData(TRUE) || !m_pDriver)
        return;
    m_pDriver->AbortScan();
    Refresh();
}

void CScanControlDlg::OnPause()
{
    if (!UpdateData(TRUE) || !m_pDriver)
        return;
    m_pDriver->PauseScan();
    Refresh();
}

void CScanControlDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPollTimerId) {
        CXGDialog::OnTimer(nIDEvent);
        return;
    }
    // The timer keeps running through a pause; these tests merely skip the request, so polling
    // picks up again by itself after a resume.
    if (!m_pDriver || m_pDriver->GetState() != CScanDriver::kScanning || m_bEnded)
        return;
    CKestrovaApp* app = App();
    // Taken before the poll because the reply may change it: going from 40 to 41 refreshes the
    // dialog below, staying at 41 does not.
    const int before = m_pRecord ? m_pRecord->GetProgress() : 0;
    m_pDriver->PollStatus(app ? app->GetT2() : nullptr);
    // Without a main window nobody relays the progress message: refresh here.
    if (!ScanSubject() && m_pRecord && m_pRecord->GetProgress() != before)
        Refresh();
}

void CScanControlDlg::OnCancel()
{
    if (UpdateData(TRUE))
        EndDialog(IDCANCEL);
}

// Reached from Refresh at completion and again from DestroyWindow and OnDestroy, so it must bear
// repeated calls: the timer id and the subject are cleared after use, and a second run finds
// neither.
void CScanControlDlg::Detach()
{
    if (m_nPollTimer && GetSafeHwnd())
        KillTimer(m_nPollTimer);
    m_nPollTimer = 0;
    if (m_pObserver)
        m_pObserver->SetWindow(nullptr);
    // Only the subject this dialog joined, and only while its window is
    // closing: the main window may be gone by the time this object is.
    if (m_pSubject && GetSafeHwnd())
        m_pSubject->RemoveAll();
    m_pSubject = nullptr;
}

void CScanControlDlg::OnDestroy()
{
    Detach();
    CXGDialog::OnDestroy();
}

BOOL CScanControlDlg::DestroyWindow()
{
    Detach();
    return CXGDialog::DestroyWindow();
}

// --- Completion -----------------------------------------------------------

IMPLEMENT_DYNAMIC(CScanCompleteDlg, CXGDialog)

CScanCompleteDlg::CScanCompleteDlg(CWnd* pParent) : CXGDialog(3422, pParent) {}

CScanCompleteDlg::~CScanCompleteDlg() = default;

void CScanCompleteDlg::Init(T2* driver, const CString& folder, const CString& name)
{
    m_pDriver = driver;
    m_pTransfer = std::make_unique<CFileTransferTessel>(driver);
    // Kept with its closing separator, because OnOK builds paths by plain joining.
    m_folder = folder;
    m_dataFile = name;
    CString bare = folder;
    // Strips every trailing separator, so that the path handed to ExtractFileName ends in the
    // folder's own name: "Jobs/Site7//" becomes "Jobs/Site7". The empty test ends the loop for a
    // path made of separators alone.
    while (!bare.IsEmpty() && (bare.Right(1) == L"/" || bare.Right(1) == L"\\"))
        bare = bare.Left(bare.GetLength() - 1);
    m_exportName = CProjectFiles::ExtractFileName(bare) + L"_Scan.xml";
}

BOOL CScanCompleteDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(15770)));
    SetButtonLayout(5);
    SetHelpFile(L"scan_complete.htm");
    CXGDialog::OnInitDialog();
    m_editName.SubclassDlgItem(IDC_EXPORT_NAME, this);
    m_editName.SetMode(kKeypadMode);
    UpdateControls();
    return TRUE;
}

void CScanCompleteDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DOWNLOAD, m_download);
    DDX_Check(pDX, IDC_EXPORT, m_export);
    DDX_Text(pDX, IDC_EXPORT_NAME, m_exportName);
}

BOOL CScanCompleteDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == IDC_DOWNLOAD || id == IDC_EXPORT) && HIWORD(wParam) == BN_CLICKED) {
        // The ticks must be read before UpdateControls, which ends by writing the members back to
        // the screen and would otherwise undo the click.
        UpdateData(TRUE);
        UpdateControls();
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CScanCompleteDlg::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(821, m_dataFile);
    Enable(this, IDC_EXPORT_NAME, m_export != 0);
    UpdateData(FALSE);
}

int CScanCompleteDlg::ValidateFileName(CString* message)
{
    if (m_exportName.IsEmpty()) {
        if (message)
            *message = CLoadStr(16085);
        return 0;
    }
    if (m_exportName.FindOneOf(L",*?\\/:;\"'<>|") >= 0) {
        if (message) {
            *message = CLoadStr(16086);
            // These are the same twelve characters as in the FindOneOf set above; a change to one
            // needs the same change in the other.
            for (const wchar_t* c : {L"?", L"'", L",", L"*", L"/", L"|", L"\\", L":", L";", L"\"", L"<", L">"}) {
                *message += c;
                *message += L" ";
            }
        }
        return 0;
    }
    // The check works on a copy, so a refused name leaves m_exportName as the user typed it.
    CString name = m_exportName;
    CString why;
    if (!CProjectFiles::ValidateXmlFileName(&name, L"xml", &why)) {
        if (message)
            *message = why;
        return 0;
    }
    m_exportName = name;
    return 1;
}

int CScanCompleteDlg::Validate(int checkName)
{
    if (!UpdateData(TRUE))
        return 0;
    // Without an export the name is not looked at, so an unusable one cannot keep the dialog open.
    if (!checkName)
        return 1;
    CString message;
    if (ValidateFileName(&message)) {
        // Shows the name as ValidateFileName completed it.
        UpdateData(FALSE);
        return 1;
    }
    CPrompt prompt(CString(CLoadStr(16083)), 4);
    prompt.ShowMessage(message);
    if (CWnd* edit = GetDlgItem(IDC_EXPORT_NAME)) {
        edit->SetFocus();
        // Selects the whole text, so that typing replaces the refused name.
        if (auto* e = dynamic_cast<CEdit*>(edit))
            e->SetSel(0, -1);
    }
    return 0;
}

void CScanCompleteDlg::OnOK()
{
    // The argument is evaluated before Validate reads the controls; it is current because
    // OnCommand reads the tick on each click.
    if (!Validate(m_export))
        return;
    // Without a project folder there is nowhere to put either file.
    if (m_folder.IsEmpty()) {
        EndDialog(IDOK);
        return;
    }
    if (m_download) {
        CString error;
        if (!m_pTransfer ||
            !m_pTransfer->Download(kScanDevice, m_dataFile, kScanFileType, m_folder + L"Scans", &error)) {
            // The export is still worth having without the download.
            CPrompt prompt(CString(CLoadStr(16084)), 4);
            prompt.ShowMessage(error);
        }
    }
    if (m_export) {
        // The job is read back from the log so that it holds the scan record
        // just written.
        if (CTDSRaw* raw = App() ? App()->GetRawFile() : nullptr)
            raw->Reprocess();
        if (!TheLXDoc().ExportLandXML(m_folder + m_exportName, 0, 1, 1, 0, 0, 0)) {
            CString text;
            text.Format(CString(CLoadStr(16116)), static_cast<LPCTSTR>(m_folder + m_exportName));
            CPrompt prompt(CString(CLoadStr(16083)), 4);
            prompt.ShowMessage(text);
        }
    }
    // Also reached after a failed download or export, so IDOK does not tell the caller that the
    // files exist.
    EndDialog(IDOK);
}
