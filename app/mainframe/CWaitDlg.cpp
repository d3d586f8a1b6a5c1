#include "app/mainframe/CWaitDlg.h"

#include "core/msgbox.h"
#include "framework/commctrl.h"
#include "framework/winctrl.h"
#include "framework/winuser.h"

namespace {
constexpr int IDC_WAIT_TEXT = 1270;
constexpr int IDC_WAIT_PROGRESS = 2931;
constexpr int IDC_WAIT_TITLE = 2932;
constexpr int IDC_WAIT_FRAME = 2933;
constexpr UINT_PTR kStepTimer = 4;
constexpr UINT kStepPeriod = 500;  // milliseconds
constexpr int kSteps = 10;

const UINT g_waitUpdate = ::RegisterWindowMessage(L"WaitUpdate");

kv::ui::DialogTemplate wait_template()
{
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 90;
    t.fontFace = L"Tahoma";
    t.pointSize = 8;
    t.items = {
        {L"BUTTON", IDC_WAIT_FRAME, L"", BS_GROUPBOX | WS_VISIBLE, 0, 5, 5, 190, 80},
        {L"STATIC", IDC_WAIT_TITLE, L"", SS_LEFT | WS_VISIBLE, 0, 10, 12, 180, 16},
        {PROGRESS_CLASS, IDC_WAIT_PROGRESS, L"", WS_VISIBLE, 0, 10, 32, 180, 14},
        {L"STATIC", IDC_WAIT_TEXT, L"", SS_LEFT | WS_VISIBLE, 0, 10, 52, 180, 28},
    };
    return t;
}
void send_progress(CWnd* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* bar = dialog->GetDlgItem(IDC_WAIT_PROGRESS))
        bar->SendMessage(message, wParam, lParam);
}
}  // namespace

void CWaitState::SetTitle(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_title = text;
}

void CWaitState::SetText(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
}

void CWaitState::SetErrorText(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error.IsEmpty())
        m_error = text;
}

void CWaitState::SetWarningText(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_warning.IsEmpty())
        m_warning = text;
}

CString CWaitState::GetTitle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CString(static_cast<LPCTSTR>(m_title));
}

CString CWaitState::GetText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CString(static_cast<LPCTSTR>(m_text));
}

CString CWaitState::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CString(static_cast<LPCTSTR>(m_error));
}

CString CWaitState::GetWarningText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CString(static_cast<LPCTSTR>(m_warning));
}

bool CWaitState::IsEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

void CWaitState::Update(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
    if (m_window)
        ::PostMessage(m_window, g_waitUpdate, 0, 0);
}

void CWaitState::End(const CString& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error.IsEmpty())
        m_error = error;
    m_ended = true;
    if (m_window)
        ::PostMessage(m_window, g_waitUpdate, 1, 0);
}

BOOL CWaitState::Attach(HWND window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
    return m_ended ? TRUE : FALSE;
}

void CWaitState::Detach(HWND window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_window == window)
        m_window = nullptr;
}

BEGIN_MESSAGE_MAP(CWaitDlg, CDialog)
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(g_waitUpdate, OnWaitUpdate)
END_MESSAGE_MAP()

CWaitDlg::CWaitDlg(CWnd* parent, std::shared_ptr<CWaitState> state)
    : m_state(state ? std::move(state) : std::make_shared<CWaitState>()), m_template(wait_template())
{
    InitModalIndirect(&m_template, parent);
}

CWaitDlg::~CWaitDlg()
{
    if (m_hWnd)
        m_state->Detach(m_hWnd);
}

UINT CWaitDlg::WaitUpdateMessage() { return g_waitUpdate; }

void CWaitDlg::FillControls()
{
    SetDlgItemText(IDC_WAIT_TITLE, m_state->GetTitle());
    SetDlgItemText(IDC_WAIT_TEXT, m_state->GetText());
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    FillControls();
    send_progress(this, PBM_SETRANGE, 0, MAKELPARAM(0, kSteps));
    send_progress(this, PBM_SETPOS, 0, 0);
    SetTimer(kStepTimer, kStepPeriod);
    // A worker that finished before the window existed still ends the wait.
    if (m_state->Attach(m_hWnd))
        PostMessage(g_waitUpdate, 1, 0);
    return TRUE;
}

void CWaitDlg::OnTimer(UINT_PTR id)
{
    if (id == kStepTimer) {
        m_step = m_step >= kSteps ? 0 : m_step + 1;
        send_progress(this, PBM_SETPOS, static_cast<WPARAM>(m_step), 0);
    }
}

LRESULT CWaitDlg::OnWaitUpdate(WPARAM wParam, LPARAM)
{
    if (wParam == 0) {
        FillControls();
        return 0;
    }
    m_state->Detach(m_hWnd);
    KillTimer(kStepTimer);
    const CString error = m_state->GetErrorText();
    if (!error.IsEmpty()) {
        ::MessageBox(m_hWnd, error, m_state->GetTitle(), MB_OK);
        EndDialog(IDCANCEL);
        return 0;
    }
    const CString warning = m_state->GetWarningText();
    if (!warning.IsEmpty())
        ::MessageBox(m_hWnd, warning, m_state->GetTitle(), MB_OK);
    EndDialog(IDOK);
    return 0;
}
