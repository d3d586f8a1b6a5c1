// Dialog templates built in code for the framework's tests: one visible control.
#pragma once

#include "framework/DialogTemplate.h"
#include "framework/winuser.h"

namespace kvtest {

inline kv::ui::DialogItem item(const wchar_t* cls, int id, const wchar_t* text, DWORD style, int x, int y, int cx,
                               int cy) {
    kv::ui::DialogItem i;
    i.className = cls;
    i.id = id;
    i.text = text;
    i.style = style | WS_VISIBLE;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    return i;
}

}  // namespace kvtest
