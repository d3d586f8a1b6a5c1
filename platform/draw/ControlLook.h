// How the built-in controls look on a field controller: plain, high
// contrast, with large boxes and marks that are easy to hit with a finger.
#pragma once

#include <string>

#include "draw/CDC.h"

namespace kv::draw {

enum class ControlKind { Static, PushButton, DefPushButton, CheckBox, RadioButton, GroupBox, Edit };

// What a control shows; the window layer fills it from the control's state.
struct ControlPaint {
    ControlKind kind = ControlKind::Static;
    RECT rect{};  // the control's client area, pixels
    std::wstring text;
    UINT align = DT_LEFT;  // DT_LEFT, DT_CENTER or DT_RIGHT
    bool multiline = false;
    bool enabled = true;
    bool focused = false;
    bool pushed = false;
    int check = 0;  // 0 unchecked, 1 checked, 2 indeterminate
    // Edits: selection (character positions), read-only, password character.
    int selStart = 0;
    int selEnd = 0;
    bool readOnly = false;
    wchar_t passwordChar = 0;
    // The parent's answer to the control-colour message: the background
    // brush (a hollow brush leaves the background as it is), with the text
    // colour and background mode it set on the context. Null: the standard
    // look. Push buttons keep their own colours.
    HBRUSH background = nullptr;
};

// Draws the whole control into dc, covering all of its rectangle except a
// group box's inside.
void paint_control(CDC& dc, const ControlPaint& c);

// The side of a check box's or radio button's mark for a control `height`
// pixels high.
int mark_size(int height);

}  // namespace kv::draw
