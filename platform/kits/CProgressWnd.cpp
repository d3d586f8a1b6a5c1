// The progress window paints its own title band, since windows here have no
// frame; the cancel button is an ordinary push button.
#include "kits/CProgressWnd.h"

#include <algorithm>
#include <chrono>

#include "core/sync.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "framework/canvas.h"
#include "framework/input.h"
#include "framework/winctrl.h"

IMPLEMENT_DYNAMIC(CProgressWnd, CWnd)

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_KEYDOWN()
    ON_BN_CLICKED(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {
constexpr int kTitleHeight = 32;
constexpr int kMargin = 10;
constexpr int kBarTop = 76;
constexpr int kBarHeight = 22;
}  // namespace

CProgressWnd::CProgressWnd() = default;

CProgressWnd::CProgressWnd(CWnd* pParent, LPCTSTR pszTitle, BOOL bSmooth, BOOL bCancelButton) {
    Create(pParent, pszTitle, bSmooth, bCancelButton);
}

CProgressWnd::~CProgressWnd() { CloseWindow(); }

BOOL CProgressWnd::Create(CWnd* pParent, LPCTSTR pszTitle, BOOL bSmooth, BOOL bCancelButton) {
    if (m_hWnd) return FALSE;
    m_bSmooth = bSmooth;
    m_bCancelled = FALSE;
    m_strTitle = pszTitle ? pszTitle : L"";
    if (!pParent) pParent = AfxGetMainWnd();
    HWND hParent = pParent ? pParent->GetSafeHwnd() : nullptr;
    // Centred over the parent (or the screen).
    const SIZE screen = kv::ui::screen_size();
    RECT area{0, 0, screen.cx, screen.cy};
    if (hParent) ::GetWindowRect(hParent, &area);
    const int x = area.left + std::max(0, (area.right - area.left - kWidth) / 2);
    const int y = area.top + std::max(0, (area.bottom - area.top - kHeight) / 2);
    NoteFocus();
    // Made hidden, so that the windows beneath are held before it shows.
    if (!CreateEx(0, nullptr, m_strTitle, WS_POPUP, x, y, kWidth, kHeight, hParent, 0)) return FALSE;
    m_bCanCancel = bCancelButton;
    if (bCancelButton) {
        const CRect rc(kWidth / 2 - 60, kHeight - 44, kWidth / 2 + 60, kHeight - 8);
        m_wndCancel.Create(L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rc, this, IDCANCEL);
    }
    HoldOthers();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    BeginStoppable();
    return TRUE;
}

void CProgressWnd::CloseWindow() {
    ReleaseOthers();
    RestoreFocus();
    if (m_hWnd) DestroyWindow();
    EndStoppable();
}

void CProgressWnd::BeginStoppable() {
    if (!m_bCanCancel || m_stoppable) return;
    m_stoppable = std::make_unique<kv::ui::StoppableOperation>([this] { m_bEnding = TRUE; });
}

// An end of the session or a close that waited for the operation goes on
// once the operation is back at the message loop, not here: it has yet to
// put away what it holds.
void CProgressWnd::EndStoppable() { m_stoppable.reset(); }

// The window that started the operation is seldom the parent given (a
// dialog over the main window, a dialog over that dialog): every shown
// window of the program is held, as a modal box holds its owner, so that
// what lies around this window takes no tap while the operation pumps.
void CProgressWnd::HoldOthers() {
    if (!m_held.empty()) return;
    const DWORD self = ::GetCurrentThreadId();
    std::vector<HWND> tops;
    for (HWND h = ::FindWindow(nullptr, nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) tops.push_back(h);
    for (HWND h : tops) {
        if (h == m_hWnd || ::GetWindowThreadProcessId(h, nullptr) != self) continue;
        if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
        ::EnableWindow(h, FALSE);
        m_held.push_back(h);
    }
}

void CProgressWnd::ReleaseOthers() {
    std::vector<HWND> held;
    held.swap(m_held);
    for (HWND h : held)
        if (::IsWindow(h)) ::EnableWindow(h, TRUE);
}

void CProgressWnd::NoteFocus() {
    const HWND focus = ::GetFocus();
    if (focus && (!m_hWnd || (focus != m_hWnd && !::IsChild(m_hWnd, focus)))) m_hWndFocusBefore = focus;
}

void CProgressWnd::RestoreFocus() {
    const HWND before = m_hWndFocusBefore;
    m_hWndFocusBefore = nullptr;
    if (!before || !::IsWindow(before) || !::IsWindowEnabled(before)) return;
    // Only a keyboard this window took, not one the operation moved on.
    const HWND now = ::GetFocus();
    if (!now || (m_hWnd && (now == m_hWnd || ::IsChild(m_hWnd, now)))) ::SetFocus(before);
}

// Destroyed from outside (its owner closed), the window still lets go.
void CProgressWnd::PostNcDestroy() { ReleaseOthers(); }

void CProgressWnd::Redraw() {
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// A step or a new text repaints only its own band: a long operation steps
// the bar many times, and the title and text above it have not changed.
void CProgressWnd::RedrawBand(Band band) {
    if (!m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    const CRect area = band == Band::Bar ? CRect(kMargin, kBarTop, rc.right - kMargin, kBarTop + kBarHeight)
                                         : CRect(kMargin, kTitleHeight + 6, rc.right - kMargin, kBarTop - 4);
    InvalidateRect(&area, FALSE);
    UpdateWindow();
}

void CProgressWnd::SetTitle(LPCTSTR pszTitle) {
    m_strTitle = pszTitle ? pszTitle : L"";
    if (m_hWnd) SetWindowText(m_strTitle);
    Redraw();
}

CString CProgressWnd::SetText(LPCTSTR pszText) {
    CString old = m_strText;
    m_strText = pszText ? pszText : L"";
    RedrawBand(Band::Text);
    return old;
}

void CProgressWnd::SetRange(int nLower, int nUpper, int nStep) {
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nStep = nStep;
    m_nPos = std::clamp(m_nPos, nLower, std::max(nLower, nUpper));
    RedrawBand(Band::Bar);
}

void CProgressWnd::GetRange(int& nLower, int& nUpper) const {
    nLower = m_nLower;
    nUpper = m_nUpper;
}

// A log of a hundred thousand lines steps the bar once a line, while the bar
// is some three hundred pixels wide: a step that fills no new pixel paints
// nothing.
int CProgressWnd::SetPos(int nPos) {
    const int old = m_nPos;
    m_nPos = std::clamp(nPos, m_nLower, std::max(m_nLower, m_nUpper));
    if (m_nPos != old && FilledWidth(m_nPos) != FilledWidth(old)) RedrawBand(Band::Bar);
    return old;
}

int CProgressWnd::BarInnerWidth() const {
    if (!m_hWnd) return 0;
    CRect rc;
    GetClientRect(&rc);
    return rc.Width() - 2 * kMargin - 4;
}

int CProgressWnd::FilledWidth(int nPos) const {
    const long long span = static_cast<long long>(m_nUpper) - m_nLower;
    if (span <= 0) return 0;
    return static_cast<int>(BarInnerWidth() * (static_cast<long long>(nPos) - m_nLower) / span);
}

int CProgressWnd::OffsetPos(int nPos) {
    // In 64 bits, so a large offset clamps instead of wrapping.
    const long long p = static_cast<long long>(m_nPos) + nPos;
    return SetPos(static_cast<int>(std::clamp<long long>(p, m_nLower, std::max(m_nLower, m_nUpper))));
}

int CProgressWnd::SetStep(int nStep) {
    const int old = m_nStep;
    m_nStep = nStep;
    return old;
}

int CProgressWnd::StepIt() { return OffsetPos(m_nStep); }

void CProgressWnd::Clear() {
    m_strText.Empty();
    m_nPos = m_nLower;
    m_bCancelled = FALSE;
    Redraw();
}

void CProgressWnd::Show() {
    if (m_hWnd) {
        if (!IsWindowVisible()) NoteFocus();
        HoldOthers();
        ShowWindow(SW_SHOW);
        UpdateWindow();
        BeginStoppable();
    }
}

void CProgressWnd::Hide() {
    if (!m_hWnd) return;
    ShowWindow(SW_HIDE);
    ReleaseOthers();
    RestoreFocus();
    EndStoppable();
}

BOOL CProgressWnd::PeekAndPump(BOOL bCancelOnESCkey) {
    MSG msg;
    for (int i = 0; i < 500 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // The application's loop must still see it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (bCancelOnESCkey && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            OnCancel();
            continue;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return !Cancelled();
}

BOOL CProgressWnd::KeepAlive() {
    const auto now = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    if (now - m_lastKeepAlive < kKeepAliveMs && !kv::ui::input_scripted()) return !Cancelled();
    m_lastKeepAlive = now;
    MSG msg;
    // Windows the operation uncovered or changed show as they are now.
    for (int i = 0; i < 100 && ::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) ::DispatchMessage(&msg);
    // This window's own input: a tap on Cancel, Escape. Looking at the queue
    // also shows the screen what was painted.
    for (int i = 0; i < 200 && m_hWnd && ::PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            OnCancel();
            continue;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return !Cancelled();
}

void CProgressWnd::OnCancel() { m_bCancelled = TRUE; }

// Closing the window is a cancel: the operation owns the object and ends it.
void CProgressWnd::OnClose() { m_bCancelled = TRUE; }

void CProgressWnd::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_ESCAPE) OnCancel();
}

void CProgressWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    CRect title(rc.left + 1, rc.top + 1, rc.right - 1, rc.top + kTitleHeight);
    dc.SetBkMode(TRANSPARENT);
    // Text is laid out glyph by glyph: a paint of the bar alone skips it.
    if (dc.RectVisible(&title)) {
        dc.FillSolidRect(&title, GetSysColor(COLOR_ACTIVECAPTION));
        dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
        CRect tt = title;
        tt.DeflateRect(kMargin, 0);
        dc.DrawText(m_strTitle, &tt, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }

    CRect text(kMargin, kTitleHeight + 6, rc.right - kMargin, kBarTop - 4);
    if (dc.RectVisible(&text)) {
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(m_strText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }

    CRect bar(kMargin, kBarTop, rc.right - kMargin, kBarTop + kBarHeight);
    dc.FillSolidRect(&bar, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(&bar, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (static_cast<long long>(m_nUpper) - m_nLower > 0) {
        const int inner = bar.Width() - 4;
        const int filled = FilledWidth(m_nPos);
        const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
        if (m_bSmooth) {
            dc.FillSolidRect(bar.left + 2, bar.top + 2, filled, bar.Height() - 4, c);
        } else {
            const int block = 10;
            for (int x = 0; x + block <= filled + block / 2 && x < inner; x += block + 2)
                dc.FillSolidRect(bar.left + 2 + x, bar.top + 2, std::min(block, inner - x), bar.Height() - 4, c);
        }
    }
}
