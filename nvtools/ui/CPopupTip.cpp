#include "ui/CPopupTip.h"

#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/WindowFont.h"

namespace {
// One tip at a time in the process.
int g_tipShown = 0;
constexpr DWORD kTipStyle = 0x94800001;  // popup, visible, clip siblings, border, centred
}  // namespace

CPopupTip::CPopupTip() { m_font.CreatePointFont(KVGetApp()->GetHiDpi()->ScaleY2(80), L"Tahoma"); }

CPopupTip::~CPopupTip() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

int CPopupTip::IsShown() { return g_tipShown; }

int CPopupTip::Show(const wchar_t* text, POINT* at, int owner) {
    if (!text || !*text || !at) {
        return 0;
    }
    m_nOwner = owner;
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd()) {
        return 0;
    }
    if (m_hWnd) {
        DestroyWindow();
    }
    CSize extent;
    {
        CClientDC dc(main);
        CFont* old = dc.SelectObject(&m_font);
        extent = dc.GetTextExtent(text, static_cast<int>(wcslen(text)));
        if (old) {
            dc.SelectObject(old);
        }
    }
    const int available = KVGetApp()->GetHiDpi()->ScaleX2(220);
    const int lines = available > 0 ? (extent.cx - 12) / available + 1 : 1;
    CRect rect;
    if (lines <= 1) {
        rect.right = at->x;
        rect.left = at->x - extent.cx - 12;
    } else {
        rect.left = 0;
        rect.right = available;
    }
    rect.bottom = at->y;
    rect.top = at->y - extent.cy * lines - 2;

    CRect bounds;
    main->GetWindowRect(&bounds);
    if (rect.left < bounds.left) {
        rect.OffsetRect(bounds.left - rect.left, 0);
    } else if (rect.right > bounds.right) {
        rect.OffsetRect(bounds.right - rect.right, 0);
    }
    if (rect.top < bounds.top) {
        rect.OffsetRect(0, bounds.top - rect.top);
    } else if (rect.bottom > bounds.bottom) {
        rect.OffsetRect(0, bounds.bottom - rect.bottom);
    }
    if (!CreateEx(0, L"STATIC", text, kTipStyle, rect, main, 0)) {
        return 0;
    }
    kv::nvui::SetWindowFont(this, static_cast<HFONT>(m_font.GetSafeHandle()), TRUE);
    SetCapture();
    g_tipShown = 1;
    return 1;
}

BOOL CPopupTip::DestroyWindow() {
    // This tip's own window, whatever other tips did meanwhile: a tip that
    // outlived the flag would stay painted over the map for good.
    if (!m_hWnd || m_bClosing) {
        return 0;
    }
    m_bClosing = true;
    g_tipShown = 0;
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
    }
    const BOOL done = CWnd::DestroyWindow();
    m_bClosing = false;
    return done;
}

// The tip holds the pointer: any release, a lost focus or a closing key ends it.
LRESULT CPopupTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONUP:
    case WM_KILLFOCUS:
        DestroyWindow();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the pointer (the pressed button under the
        // tip, a dialog): the release that ends the tip would never come.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
            DestroyWindow();
        }
        return 0;
    case WM_NCDESTROY:
        // Gone with its owner: no tip is shown any more.
        g_tipShown = 0;
        break;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE || wParam == VK_RETURN || wParam == 0x03 /* cancel */) {
            DestroyWindow();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
