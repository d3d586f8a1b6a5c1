// The person at the screen during a long operation: once its progress window
// shows the bar moved (past a given place), one tap on Cancel, posted as the
// screen posts a tap.
// The tapper is the screen's input for as long as it lives.
#pragma once

#include <gtest/gtest.h>

#include "framework/input.h"
#include "kits/CProgressWnd.h"

namespace kvtest {

class CancelTap {
public:
    explicit CancelTap(const CString& title, int past = 0) : m_title(title), m_past(past)
    {
        kv::ui::InputSource person;
        person.poll = [this] { Look(); };
        kv::ui::set_input_source(person);
    }
    ~CancelTap() { kv::ui::set_input_source({}); }
    CancelTap(const CancelTap&) = delete;
    CancelTap& operator=(const CancelTap&) = delete;

    // The window tapped; null while no tap was given.
    HWND window() const { return m_window; }
    // Where the bar stood at the tap.
    int barWhenTapped() const { return m_bar; }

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
        kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
        kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
    }

    CString m_title;
    int m_past = 0;
    HWND m_window = nullptr;
    int m_bar = -1;
};

}  // namespace kvtest
