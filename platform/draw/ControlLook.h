// How the built-in controls look on a field controller: plain, high
// contrast, with large boxes and marks that are easy to hit with a finger.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "draw/CDC.h"

namespace kv::draw {

// A filled triangle pointing down (or up, left, right) centred in r.
enum class Arrow { Down, Up, Left, Right };
void paint_arrow(CDC& dc, const RECT& r, Arrow dir, COLORREF colour);

// Scroll bars: the scroll bar control and the bars lists, trees and edits
// draw inside their own window share one look and one hit test.
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
struct ScrollBarLook {
    RECT rect{};  // the whole bar, pixels
    bool vertical = true;
    // The scroll values: the first and last position and the positions a
    // page shows (0: no page, the thumb is square).
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    // False: grey arrows and no thumb (a disabled window, or a bar shown
    // while everything fits).
    bool enabled = true;
    ScrollPart pressed = ScrollPart::None;  // the part a finger holds
};
// Lengths along the bar from its start, pixels: the square arrow buttons at
// both ends, the thumb between them.
struct ScrollBarParts {
    int length = 0;
    int arrow = 0;
    int thumbStart = 0;
    int thumbSize = 0;
};
ScrollBarParts scroll_bar_parts(const ScrollBarLook& bar);
// The part under a point (pixels, the same space as bar.rect).
ScrollPart scroll_bar_hit(const ScrollBarLook& bar, POINT p);
// The position that puts the thumb's start at `along` - `grab` pixels from
// the bar's start, kept in range.
int scroll_bar_pos_at(const ScrollBarLook& bar, int along, int grab);
void paint_scroll_bar(CDC& dc, const ScrollBarLook& bar);

// How a multi-line edit breaks its text into the lines it shows in `width`
// pixels with the context's font: at line breaks, then between words, a
// word longer than the width broken where it overflows. Each line is its
// first character's index and its length (without the break or the spaces
// the wrap swallowed); an empty text is one empty line.
std::vector<std::pair<int, int>> edit_lines(CDC& dc, const std::wstring& text, int width);
// The height of one of those lines, pixels.
int edit_line_height(CDC& dc);
// Where a multi-line edit's text goes in its client rectangle, leaving
// `barWidth` pixels inside the frame at the right for a vertical bar.
RECT edit_text_rect(const RECT& client, int barWidth);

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
    // Multi-line edits: the first line shown (of the lines edit_lines
    // makes), and the vertical bar drawn inside the frame when it shows.
    int firstLine = 0;
    const ScrollBarLook* bar = nullptr;
};

// Draws the whole control into dc, covering all of its rectangle except a
// group box's inside.
void paint_control(CDC& dc, const ControlPaint& c);

// The side of a check box's or radio button's mark for a control `height`
// pixels high.
int mark_size(int height);

}  // namespace kv::draw
