// Fonts of windows: the window messages that set and ask a control's font,
// for controls of this library that carry a font of their own.
#pragma once

#include "draw/wingdi.h"
#include "framework/CWnd.h"

#ifndef WM_SETFONT
#define WM_SETFONT 0x0030
#endif
#ifndef WM_GETFONT
#define WM_GETFONT 0x0031
#endif

namespace kv::nvui {

// Tells the window its font (lParam: redraw); windows that take no font
// ignore it.
inline void SetWindowFont(CWnd* wnd, HFONT font, BOOL redraw) {
    if (wnd && wnd->GetSafeHwnd()) {
        wnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
        if (redraw) {
            wnd->Invalidate();
        }
    }
}

// The font the window reports, null when it keeps none.
inline HFONT GetWindowFont(const CWnd* wnd) {
    if (!wnd || !wnd->GetSafeHwnd()) {
        return nullptr;
    }
    return reinterpret_cast<HFONT>(wnd->SendMessage(WM_GETFONT));
}

}  // namespace kv::nvui
