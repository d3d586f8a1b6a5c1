// Shows or hides a window's scroll bars by changing its window style.
#pragma once

#include "core/wintypes.h"

// kind: 0 horizontal, 1 vertical, 3 both; show 1 adds the scroll-bar
// styles, 0 removes them. 1 when the window took the new style; any other
// kind sets the error ERROR_INVALID_PARAMETER and gives 0.
int ShowScrollBarStyle(HWND window, int kind, int show);
