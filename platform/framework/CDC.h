// Device contexts of windows: the paint context of WM_PAINT and the
// client-area context, over the drawing layer's CDC, which draws into the
// window's surface when a screen (or a headless one) is attached.
#pragma once

#include "draw/CDC.h"
#include "framework/winuser.h"

class CWnd;

// BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};

// GetDC on construction, ReleaseDC on destruction.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// The whole window; windows have no frame of their own, so it is the client
// area.
class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};
