/*
 * Sets or clears scroll-bar bits in a window's style and judges success by reading the style back.
 */
#include "app/figures/ScrollBarStyle.h"

#include "framework/winuser.h"

int ShowScrollBarStyle(HWND window, int kind, int show)
{
    LONG_PTR bits = 0;
    switch (kind) {
    case 0:
        bits = WS_HSCROLL;
        break;
    case 1:
        bits = WS_VSCROLL;
        break;
    case 3:
        bits = WS_HSCROLL | WS_VSCROLL;
        break;
    default:
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!::IsWindow(window))
        return 0;
    const LONG_PTR style = ::GetWindowLong(window, GWL_STYLE);
    const LONG_PTR wanted = show ? (style | bits) : (style & ~bits);
    // A style that already has the wanted bits is not written again and still counts as success.
    if (wanted != style)
        ::SetWindowLong(window, GWL_STYLE, wanted);
    return ::GetWindowLong(window, GWL_STYLE) == wanted ? 1 : 0;
}
