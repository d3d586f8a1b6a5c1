#include "ui/TapAndHold.h"

namespace {
constexpr int kIdle = -1;

// -1 idle, 0 the last start of the timer failed, else the running timer.
int g_state = kIdle;
HWND g_window = nullptr;
POINT g_point{0, 0};
// Sent by address, so it outlives the call.
NMTAPHOLD g_block{};

void StopTimer() {
    if (g_state > 0 && ::IsWindow(g_window)) {
        ::KillTimer(g_window, static_cast<UINT_PTR>(g_state));
    }
    g_state = kIdle;
}
}  // namespace

void TapHold_Start(CWnd* window, POINT at) {
    // A hold left running for another window (its touch lifted where the
    // button never heard of it) is no hold of this touch, at any point.
    const bool otherWindow = window && window->GetSafeHwnd() != g_window;
    if (g_state > 0 && (at.x != g_point.x || at.y != g_point.y || otherWindow)) {
        StopTimer();
    }
    if (g_state == kIdle) {
        if (!window || !window->GetSafeHwnd()) {
            return;
        }
        g_point = at;
        g_window = window->m_hWnd;
        g_state = static_cast<int>(::SetTimer(g_window, TAPHOLD_ID, TAPHOLD_PERIOD_MS, &TapHold_TimerProc));
    } else if (g_state == 0) {
        // The last start failed; this press shows nothing, the next may.
        g_state = kIdle;
    }
}

void TapHold_Cancel() { StopTimer(); }

void CALLBACK TapHold_TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    if (id != TAPHOLD_ID || g_state <= 0) {
        return;
    }
    StopTimer();
    HWND sender = g_window;
    if (!::IsWindow(sender)) {
        return;
    }
    // A pressed button holds the pointer until the touch lifts. When it no
    // longer does, the touch ended without it (a box opened as the press
    // began took the lift): a tip now would take the pointer from whatever
    // is tapped next, and that tap would be lost.
    if (::GetCapture() != sender) {
        return;
    }
    g_block.hdr.hwndFrom = sender;
    g_block.hdr.idFrom = 0;
    g_block.hdr.code = TAPHOLD_ID;
    g_block.pt = g_point;
    ::ClientToScreen(sender, &g_block.pt);
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        main->SendMessage(WM_NOTIFY, TAPHOLD_ID, reinterpret_cast<LPARAM>(&g_block));
    }
}
