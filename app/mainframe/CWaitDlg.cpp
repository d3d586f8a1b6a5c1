/*
 * Runs a modal wait window on the user-interface thread while another thread reports through a
 * mutex-guarded state that both hold by shared pointer. Update and End store their text and post a
 * registered message; OnWaitUpdate then reads the state back on the dialog's thread and either
 * refreshes the controls or closes the window. Posting happens only between Attach, at the end of
 * OnInitDialog, and the first Detach. The progress bar is moved by a timer alone, so it shows that
 * the wait is alive, not how far the job has come.
 */
#include "app/mainframe/CWaitDlg.h"

#include "app/mainframe/Prompt.h"

#include "core/msgbox.h"
#include "framework/CDC.h"
#include "framework/commctrl.h"
#include "framework/winctrl.h"
#include "framework/winuser.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/WindowFont.h"

namespace {
constexpr int IDC_WAIT_TEXT = 1270;
constexpr int IDC_WAIT_PROGRESS = 2931;
constexpr int IDC_WAIT_TITLE = 2932;
constexpr int IDC_WAIT_FRAME = 2933;
constexpr UINT IDD_WAIT = 2896;
constexpr UINT_PTR kStepTimer = 4;
constexpr UINT kStepPeriod = 500;  // milliseconds
constexpr int kSteps = 10;

// Registered ids lie in 0xC000 to 0xFFFF, apart from the WM_USER and WM_APP ranges. The value is
// known only at run time, hence ON_REGISTERED_MESSAGE in the map.
const UINT g_waitUpdate = ::RegisterWindowMessage(L"WaitUpdate");

// The resource library's template; the one made here when the library has
// none, so a wait can always be shown.
kv::ui::DialogTemplate wait_template()
{
    if (const kv::ui::DialogTemplate* t =
            kv::ui::find_dialog_template(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_WAIT)))
        return *t;
    kv::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 110;
    t.fontFace = L"Tahoma";
    t.pointSize = 8;
    // The ids must stay those that OnInitDialog and FillControls look up.
    t.items = {
        {L"BUTTON", IDC_WAIT_FRAME, L"", BS_GROUPBOX | WS_VISIBLE, 0, 5, 5, 190, 100},
        {L"STATIC", IDC_WAIT_TITLE, L"", SS_LEFT | WS_VISIBLE, 0, 10, 12, 180, 16},
        {PROGRESS_CLASS, IDC_WAIT_PROGRESS, L"", WS_VISIBLE, 0, 10, 32, 180, 14},
        {L"STATIC", IDC_WAIT_TEXT, L"", SS_LEFT | WS_VISIBLE, 0, 10, 52, 180, 48},
    };
    return t;
}
// A template without a progress bar is accepted: the message is then dropped.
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

// Only Update raises m_updated, so this still replaces a text given through SetText.
void CWaitState::SetInitialText(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_updated)
        m_text = text;
}

void CWaitState::SetErrorText(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error.IsEmpty())
        m_error = text;
}

void CWaitState::ClearErrorText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error.Empty();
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
    // Built from the characters, not by copying the CString, so the result shares no buffer with
    // the member once the lock is released.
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

// Texts are not queued: if two updates come before the dialog handles the first message, both
// messages show the second text. Posting under the lock means that once Detach has returned, no
// further post goes to that window. It must remain a post, because a send would wait for the
// dialog's thread while that thread may be waiting for this lock.
void CWaitState::Update(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
    m_updated = true;
    if (m_window)
        ::PostMessage(m_window, g_waitUpdate, 0, 0);
}

// An earlier SetErrorText wins: after "A" there, End with "B" leaves "A". For the same reason an
// empty text here does not turn a recorded error into success; ClearErrorText has to come first.
void CWaitState::End(const CString& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error.IsEmpty())
        m_error = error;
    m_ended = true;
    if (m_window)
        ::PostMessage(m_window, g_waitUpdate, 1, 0);
}

// Storing the window and reading m_ended under one lock leaves no gap for an end to be lost. If
// End ran before, it had no window to post to and TRUE reports it; if it runs later, it finds the
// window and posts.
BOOL CWaitState::Attach(HWND window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
    return m_ended ? TRUE : FALSE;
}

// May be called repeatedly, as the end message, DestroyWindow and the destructor all do. The
// comparison keeps a late call from cutting off another window attached since.
void CWaitState::Detach(HWND window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_window == window)
        m_window = nullptr;
}

BEGIN_MESSAGE_MAP(CWaitDlg, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_waitUpdate, OnWaitUpdate)
END_MESSAGE_MAP()

CWaitDlg::CWaitDlg(CWnd* parent, std::shared_ptr<CWaitState> state)
    : m_state(state ? std::move(state) : std::make_shared<CWaitState>()), m_template(wait_template())
{
    // The template is passed by address, so it is a member; EnlargeForDenseScreen reads its sizes
    // again later.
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

// Stacks title, bar and text with a gap of a between them and 2 * a at the sides. With a = 20, t =
// 32 and p = 28 the title spans 40 to 72, the bar 92 to 120, and the text starts at 140. The
// window grows right and down from its old corner, so CenterWindow must follow.
void CWaitDlg::EnlargeForDenseScreen()
{
    const CHiDpi* dpi = KVGetApp()->GetHiDpi();
    CRect window;
    GetWindowRect(&window);
    const int a = dpi->ScaleX2(10);
    const int W = dpi->ScaleX2(m_template.cx);
    const int H = dpi->ScaleY2(m_template.cy);
    MoveWindow(window.left, window.top, W, H, FALSE);
    const int r = W - 2 * a;
    auto height_of = [this](int id) {
        for (const kv::ui::DialogItem& item : m_template.items)
            if (item.id == id)
                return item.cy;
        return 0;
    };
    if (CWnd* frame = GetDlgItem(IDC_WAIT_FRAME))
        frame->MoveWindow(a, a, W - 2 * a, H - 2 * a, FALSE);
    const int t = dpi->ScaleY2(height_of(IDC_WAIT_TITLE));
    const int p = dpi->ScaleY2(height_of(IDC_WAIT_PROGRESS));
    if (CWnd* title = GetDlgItem(IDC_WAIT_TITLE))
        title->MoveWindow(2 * a, 2 * a, r - 2 * a, t, FALSE);
    if (CWnd* bar = GetDlgItem(IDC_WAIT_PROGRESS))
        bar->MoveWindow(2 * a, t + 3 * a, r - 2 * a, p, FALSE);
    if (CWnd* text = GetDlgItem(IDC_WAIT_TEXT)) {
        // In screen coordinates, so only its height is used.
        CRect own;
        text->GetWindowRect(&own);
        text->MoveWindow(2 * a, t + p + 4 * a, r - 2 * a, own.Height(), FALSE);
    }
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CKVBaseApp* app = KVGetApp();
    LOGFONT lf{};
    lf.lfHeight = app->GetHiDpi()->ScaleY2(80);  // tenths of a point
    wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    m_normalFont.CreatePointFontIndirect(&lf);
    // The same description serves for both fonts; only the weight differs.
    lf.lfWeight = 700;
    m_boldFont.CreatePointFontIndirect(&lf);
    if (GetDlgItem(IDC_WAIT_TITLE) && m_titleField.SubclassDlgItem(IDC_WAIT_TITLE, this))
        kv::nvui::SetWindowFont(&m_titleField, static_cast<HFONT>(m_boldFont.GetSafeHandle()), FALSE);
    if (GetDlgItem(IDC_WAIT_TEXT) && m_textField.SubclassDlgItem(IDC_WAIT_TEXT, this))
        kv::nvui::SetWindowFont(&m_textField, static_cast<HFONT>(m_normalFont.GetSafeHandle()), FALSE);
    if (app->IsHD())
        EnlargeForDenseScreen();
    m_background.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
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

// Detaching needs the handle, so it comes before the base class destroys the window.
BOOL CWaitDlg::DestroyWindow()
{
    // However the window goes, the worker posts to it no more.
    if (m_hWnd)
        m_state->Detach(m_hWnd);
    m_background.DeleteObject();
    return CDialog::DestroyWindow();
}

HBRUSH CWaitDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);
    // m_background keeps ownership of the brush; the one from the base class is not used.
    return static_cast<HBRUSH>(m_background.GetSafeHandle());
}

// The controls draw themselves.
void CWaitDlg::OnPaint() { ValidateRect(nullptr); }

void CWaitDlg::OnTimer(UINT_PTR id)
{
    if (id == kStepTimer) {
        // Runs 0 to 10 and starts over: eleven ticks of 500 ms, or 5.5 seconds a round.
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
    // Detached and stopped before a prompt can open, so the worker posts nothing more to a dialog
    // that is closing.
    m_state->Detach(m_hWnd);
    KillTimer(kStepTimer);
    // Told in the program's own prompt, under the wait's title.
    const CString error = m_state->GetErrorText();
    // An error outranks a warning: with both set, only the error is told and the dialog ends with
    // IDCANCEL. A warning alone still ends with IDOK.
    if (!error.IsEmpty()) {
        CPrompt told{m_state->GetTitle()};
        told.ShowMessage(error);
        EndDialog(IDCANCEL);
        return 0;
    }
    const CString warning = m_state->GetWarningText();
    if (!warning.IsEmpty()) {
        CPrompt told{m_state->GetTitle()};
        told.ShowMessage(warning);
    }
    EndDialog(IDOK);
    return 0;
}
