// Tap-and-hold: a touch held 800 ms on a button becomes a notification that
// makes the button show its tip. One touch is held at a time in the process.
#pragma once

#include "framework/CWnd.h"

// The hold timer's identifier, also the notification's code and wParam.
constexpr UINT TAPHOLD_ID = 2341;
// How long a touch must be held, in milliseconds.
constexpr UINT TAPHOLD_PERIOD_MS = 800;

// What the main window is sent (WM_NOTIFY, wParam TAPHOLD_ID) when a hold
// fires: the window the touch began on, id 0, code TAPHOLD_ID, and where the
// touch began in screen pixels.
struct NMTAPHOLD {
    NMHDR hdr;
    POINT pt;
};

// On every press; at: the press in window's client pixels. A press elsewhere
// stops a running hold and starts a new one; the same point keeps it.
void TapHold_Start(CWnd* window, POINT at);
// On release and on a click: no hold fires.
void TapHold_Cancel();
// The hold timer's procedure.
void CALLBACK TapHold_TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
