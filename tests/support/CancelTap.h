// The person at the screen during a long operation: once its progress window
// shows the bar moved (past a given place), one tap on Cancel, posted as the
// screen posts a tap.
// The tapper is the screen's input for as long as it lives.
#pragma once

#include <gtest/gtest.h>

#include "ScreenLooks.h"
#include "framework/input.h"
#include "kits/CProgressWnd.h"

namespace kvtest {

class CancelTap {
public:
    explicit CancelTap(const CString& title, int past = 0) : m_title(title), m_past(past) {}

    // The window tapped; null while no tap was given.
    HWND window() const { return m_window; }
    // Where the bar stood at the tap, and where it ends.
    int barWhenTapped() const { return m_bar; }
    int barEnd() const { return m_barEnd; }

private:
    void Look()
    {
        if (m_window)
            return;
        const HWND h = FindWindow(nullptr, m_title);
        auto* progress = h ? dynamic_cast<CProgressWnd*>(CWnd::FromHandle(h)) : nullptr;
        if (!progress || !::IsWindowVisible(h) || progress->GetPos() <= m_past)
            return;
        const HWND cancel = GetDlgItem(h, IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        RECT r{};
        GetWindowRect(cancel, &r);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        m_window = h;
        m_bar = progress->GetPos();
        int lower = 0;
        progress->GetRange(lower, m_barEnd);
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
    }

    CString m_title;
    int m_past = 0;
    HWND m_window = nullptr;
    int m_bar = -1;
    int m_barEnd = -1;
    // Last, so that the screen is looked at only once the rest is set.
    ScreenLooks m_screen{[this] { Look(); }};
};

}  // namespace kvtest
