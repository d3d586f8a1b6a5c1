// The wheel message: HIWORD(wParam) the turn in WHEEL_DELTA steps (positive
// away from the user), LOWORD(wParam) the buttons held, lParam the pointer in
// screen pixels. The presenter sends it to the window under the pointer; a
// child that does not take it hands it to its parent.
#pragma once

#include "framework/winuser.h"

#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
