/*
 * Paints the built-in controls through a CDC and answers the geometry questions that go with them,
 * such as where a scroll bar's thumb lies and where an edit's text wraps. paint_control saves the
 * context, picks one painter by the control's kind and restores the context afterwards, so a
 * painter may leave clip, colours and modes changed. Painting, hit testing and dragging a scroll
 * bar take their lengths from scroll_bar_parts, so what is drawn and what a finger hits agree.
 * Nothing is kept between calls: results come from the structures passed in and the context's
 * current font and state.
 */
#include "draw/ControlLook.h"

#include <algorithm>
#include <cstdlib>

namespace kv::draw {

namespace {

constexpr int kPad = 6;  // pixels between a border and the text
// The smallest text (pixels) that still reads on the devices' screens.
constexpr int kSmallestText = 11;

COLORREF text_colour(const ControlPaint& c) { return GetSysColor(c.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT); }

// The background under a control's text: the parent's brush when it gave
// one (keeping the colours it set), else the standard colour.
void fill_background(CDC& dc, const ControlPaint& c, const RECT& r, int standard) {
    // Without a parent brush the helper also sets the text colour and mode, so callers can draw
    // text straight after it.
    if (!c.background) {
        dc.FillSolidRect(&r, GetSysColor(standard));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text_colour(c));
        return;
    }
    // A handle that GetObject cannot describe as a brush, or a hollow brush, fills nothing and
    // leaves the pixels that are there.
    LOGBRUSH lb{};
    if (GetObject(c.background, sizeof lb, &lb) && lb.lbStyle != BS_NULL) {
        // The handle is only borrowed: Detach takes it back out before the wrapper's destructor
        // could delete the parent's brush.
        CBrush brush;
        brush.Attach(c.background);
        dc.FillRect(&r, &brush);
        brush.Detach();
    }
    // Grey wins over a text colour the parent set, so a disabled control still looks disabled.
    if (!c.enabled) dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
}

// Draws one-pixel rings inwards, so the border never leaves r. It stops once a ring would be under
// 2 pixels either way: a 5 by 5 box with width 3 gets rings of 5 and 3, and the 1 by 1 ring is
// dropped.
void frame(CDC& dc, const RECT& r, int width, COLORREF colour) {
    for (int i = 0; i < width; ++i) {
        const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (f.right - f.left < 2 || f.bottom - f.top < 2) return;
        dc.Draw3dRect(&f, colour, colour);
    }
}

// Derives a bold copy of the current font and selects it. The caller owns it through holder, and
// must select the returned font back before holder goes out of scope.
CFont* bold_font(CDC& dc, CFont& holder) {
    LOGFONT lf{};
    dc.GetCurrentFont()->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    holder.CreateFontIndirect(&lf);
    return dc.SelectObject(&holder);
}

// Wrapped lines of text in the font selected now: their height in pixels
// within the width.
int wrapped_height(CDC& dc, const std::wstring& text, const RECT& r, UINT align) {
    // The box starts with no height; DT_CALCRECT draws nothing and only moves the edges to the
    // measured text, so bottom minus top is the height.
    RECT m{r.left, r.top, r.right, r.top};
    dc.DrawText(text.c_str(), -1, &m, align | DT_WORDBREAK | DT_CALCRECT);
    return m.bottom - m.top;
}

// Measures the text in the current font first and draws it at once when it fits. Otherwise it
// tries fonts one pixel smaller at a time, measuring each with wrapped_height before anything is
// drawn.
void paint_static(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    fill_background(dc, c, r, COLOR_BTNFACE);
    const int room = r.bottom - r.top;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int needed = c.text.empty() ? 0 : wrapped_height(dc, c.text, r, c.align);
    // One line stands as it is, even in a box a little lower than its font.
    if (needed <= room || needed <= tm.tmHeight + tm.tmExternalLeading) {
        dc.DrawText(c.text.c_str(), -1, &r, c.align | DT_WORDBREAK);
        return;
    }
    // A text that wraps to more lines than the control holds reads whole in
    // a smaller font, down to the smallest that still reads; only a text too
    // long even for that ends its last line in an ellipsis.
    LOGFONT lf{};
    // With no usable current font lf stays zeroed, and the height below comes from the text
    // metrics instead.
    if (CFont* current = dc.GetCurrentFont(); current && current->GetSafeHandle()) current->GetLogFont(&lf);
    const int height = lf.lfHeight ? std::abs(static_cast<int>(lf.lfHeight)) : static_cast<int>(tm.tmHeight);
    CFont smaller;
    CFont* before = nullptr;
    // A 16-pixel font tries 15 down to 11. A font already at 11 or less skips the loop and is
    // drawn as it is, with the ellipsis.
    for (int h = height - 1; h >= kSmallestText; --h) {
        LOGFONT trial = lf;
        // The sign of lfHeight tells cell height (positive) from character height (negative), so
        // it is kept to make the trial measure the same thing as the original.
        trial.lfHeight = lf.lfHeight > 0 ? h : -h;
        // Zero lets the width follow the new height; a fixed width would keep the lines as long as
        // before.
        trial.lfWidth = 0;
        CFont candidate;
        if (!candidate.CreateFontIndirect(&trial)) break;
        // Selected only for measuring, and swapped out again before the candidate is destroyed at
        // the end of this pass.
        CFont* previous = dc.SelectObject(&candidate);
        const bool fits = wrapped_height(dc, c.text, r, c.align) <= room;
        dc.SelectObject(previous);
        if (fits || h == kSmallestText) {
            // The font is made again in an object that outlives the loop, because the candidate
            // ends with this pass and the drawing comes later.
            smaller.CreateFontIndirect(&trial);
            before = dc.SelectObject(&smaller);
            break;
        }
    }
    dc.DrawText(c.text.c_str(), -1, &r, c.align | DT_WORDBREAK | DT_END_ELLIPSIS);
    if (before) dc.SelectObject(before);
}

void paint_button(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    const bool def = c.kind == ControlKind::DefPushButton;
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const COLORREF fill = c.pushed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DLIGHT);
    dc.FillSolidRect(&face, fill);
    // The thicker frame is what tells the default button from the others. It is drawn after the
    // fills so they cannot cover it.
    frame(dc, r, def ? 3 : 2, GetSysColor(c.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    CFont bold;
    CFont* old = bold_font(dc, bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.pushed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_colour(c));
    RECT t{r.left + kPad, r.top, r.right - kPad, r.bottom};
    dc.DrawText(c.text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The bold font is a local, so the old one goes back here and does not wait for
    // paint_control's restore.
    dc.SelectObject(old);
    if (c.focused) {
        // Five pixels in clears even the three-pixel frame of a default button.
        RECT f{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
        dc.DrawFocusRect(&f);
    }
}

void paint_check(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    fill_background(dc, c, r, COLOR_BTNFACE);
    // Remembers the label's colour and mode as fill_background or the parent left them. They are
    // set again before the label is drawn, so drawing the mark cannot affect it.
    const COLORREF label = dc.GetTextColor();
    const int labelMode = dc.GetBkMode();
    const int s = mark_size(r.bottom - r.top);
    // Centres the mark vertically: a control 30 high has a mark of 22, starting 4 pixels below its
    // top.
    const int top = r.top + (r.bottom - r.top - s) / 2;
    const RECT box{r.left + 2, top, r.left + 2 + s, top + s};
    const COLORREF ink = GetSysColor(c.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const COLORREF paper = GetSysColor(c.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    CPen outline(PS_SOLID, 2, ink);
    CBrush inside(c.pushed ? GetSysColor(COLOR_3DLIGHT) : paper);
    CPen* oldPen = dc.SelectObject(&outline);
    CBrush* oldBrush = dc.SelectObject(&inside);
    if (c.kind == ControlKind::RadioButton) {
        dc.Ellipse(&box);
        if (c.check) {
            CBrush dot(ink);
            dc.SelectObject(&dot);
            // The dot is inset by a quarter of the mark: for a mark of 22 that is 5 a side,
            // leaving a dot 12 across.
            const int m = std::max(3, s / 4);
            dc.Ellipse(box.left + m, box.top + m, box.right - m, box.bottom - m);
            dc.SelectObject(&inside);
        }
    } else {
        dc.Rectangle(&box);
        if (c.check == 2) {
            const int m = std::max(3, s / 4);
            dc.FillSolidRect(box.left + m, box.top + m, s - 2 * m, s - 2 * m, GetSysColor(COLOR_GRAYTEXT));
        } else if (c.check) {
            CPen tick(PS_SOLID, std::max(2, s / 7), ink);
            dc.SelectObject(&tick);
            // The tick's corners are fractions of the side, so it scales with the box: for s = 20
            // they are (4, 10), (8, 15) and (16, 5) from the box's corner.
            const POINT mark[] = {{box.left + s / 5, box.top + s / 2},
                                  {box.left + s * 2 / 5, box.top + s * 3 / 4},
                                  {box.left + s * 4 / 5, box.top + s / 4}};
            dc.Polyline(mark, 3);
            // Takes the tick pen out of the context before its scope ends; the dot brush above is
            // handled the same way.
            dc.SelectObject(&outline);
        }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(labelMode);
    dc.SetTextColor(label);
    RECT t{box.right + kPad, r.top, r.right, r.bottom};
    // Measured on a copy, since DT_CALCRECT changes the rectangle and t must keep the full width
    // for drawing.
    RECT measured = t;
    dc.DrawText(c.text.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT);
    // Any label that fits is centred, several lines included: 18 pixels of text in a control 30
    // high start 6 down. A taller label keeps the control's top and ends in an ellipsis.
    const int h = measured.bottom - measured.top;
    // One line is centred on the mark; more lines start at the top.
    if (h <= r.bottom - r.top) t.top = r.top + (r.bottom - r.top - h) / 2;
    dc.DrawText(c.text.c_str(), -1, &t, DT_WORDBREAK | DT_END_ELLIPSIS);
    if (c.focused) {
        // The focus frame hugs the measured text, not the whole control, and is cut at the
        // control's right and bottom edges.
        RECT f{t.left - 2, t.top, std::min(t.left + (measured.right - measured.left) + 2, r.right), std::min(t.top + h, r.bottom)};
        dc.DrawFocusRect(&f);
    }
}

void paint_group(CDC& dc, const ControlPaint& c) {
    const RECT& r = c.rect;
    const CSize ext = dc.GetTextExtent(c.text.c_str(), static_cast<int>(c.text.size()));
    // The top border runs through the middle of the caption's height: a caption 16 high puts it 8
    // pixels down.
    const int mid = r.top + ext.cy / 2;
    const RECT box{r.left, mid, r.right, r.bottom};
    frame(dc, box, 1, GetSysColor(COLOR_BTNSHADOW));
    if (c.text.empty()) return;
    const CSize label = dc.GetTextExtent(c.text.c_str(), static_cast<int>(c.text.size()));
    // Painted after the frame to open a gap in its top border, with 2 pixels to spare on each side
    // of the caption, which starts at left + 8.
    fill_background(dc, c, RECT{r.left + 6, r.top, r.left + 10 + label.cx, r.top + label.cy}, COLOR_BTNFACE);
    dc.TextOut(r.left + 8, r.top, c.text.c_str(), static_cast<int>(c.text.size()));
}

// Draws background, frame and bar first, then clips to the text area. A multi-line edit draws only
// its visible lines; a single-line one also places its text and shows a selection or caret.
void paint_edit(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    const bool editable = c.enabled && !c.readOnly;
    fill_background(dc, c, r, editable ? COLOR_WINDOW : COLOR_BTNFACE);
    frame(dc, r, 2, c.focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(c.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    std::wstring shown = c.text;
    // One mask character stands for each real one, so selection and caret positions still index
    // the shown string.
    if (c.passwordChar) shown.assign(c.text.size(), c.passwordChar);
    // The bar must be drawn before the clip below, which ends short of it.
    if (c.multiline && c.bar) paint_scroll_bar(dc, *c.bar);
    const RECT t = c.multiline ? edit_text_rect(r, c.bar ? c.bar->rect.right - c.bar->rect.left : 0)
                               : RECT{r.left + kPad, r.top + 2, r.right - kPad, r.bottom - 2};
    // Nothing here lifts this clip, not even on the early return; paint_control's RestoreDC does.
    dc.IntersectClipRect(&t);
    dc.SetBkMode(TRANSPARENT);
    if (c.multiline) {
        const auto lines = edit_lines(dc, shown, t.right - t.left);
        const int lineHeight = std::max(1, edit_line_height(dc));
        int y = t.top;
        // A negative first line counts as 0, and one past the end draws nothing. The last visible
        // line may be cut by the clip.
        for (size_t i = static_cast<size_t>(std::max(0, c.firstLine)); i < lines.size() && y < t.bottom; ++i) {
            if (lines[i].second > 0) dc.TextOut(t.left, y, shown.c_str() + lines[i].first, lines[i].second);
            y += lineHeight;
        }
        return;
    }
    const int n = static_cast<int>(shown.size());
    // A selection may run backwards, with selEnd as the end that carries the caret: start 5 and
    // end 2 give a = 2, b = 5 and a caret at 2. Clamping keeps positions inside the string if they
    // lie beyond it.
    const int a = std::clamp(std::min(c.selStart, c.selEnd), 0, n);
    const int b = std::clamp(std::max(c.selStart, c.selEnd), 0, n);
    const int caret = std::clamp(c.selEnd, 0, n);
    auto width = [&](int from, int to) { return dc.GetTextExtent(shown.c_str() + from, to - from).cx; };
    const TEXTMETRIC tm = [&] {
        TEXTMETRIC m{};
        dc.GetTextMetrics(&m);
        return m;
    }();
    const int y = t.top + (t.bottom - t.top - tm.tmHeight) / 2;
    // Left-aligned text scrolls so the caret stays in view.
    const int avail = t.right - t.left;
    int x = t.left;
    if (c.align == DT_CENTER) x = t.left + std::max(0, (avail - width(0, n)) / 2);
    // Text wider than the box starts at its left edge, and the caret step below then shifts it as
    // needed.
    if (c.align == DT_RIGHT) x = t.right - std::min(avail, width(0, n));
    const int caretX = x + width(0, caret);
    // Keeps 2 pixels free for the caret itself. With a text area from 6 to 106 and a caret 150
    // into the text, caretX is 156, so x moves from 6 to -46 and the caret lands at 104.
    if (caretX > t.right - 2) x -= caretX - (t.right - 2);
    dc.TextOut(x, y, shown.c_str(), n);
    // The selected run is painted over the plain text already drawn. The caret shows only when
    // nothing is selected and the text can be edited.
    if (c.focused && a < b) {
        const int sx = x + width(0, a);
        dc.FillSolidRect(sx, y, width(a, b), tm.tmHeight, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc.TextOut(sx, y, shown.c_str() + a, b - a);
    } else if (c.focused && editable) {
        const int cx = x + width(0, caret);
        dc.FillSolidRect(cx, y, 2, tm.tmHeight, GetSysColor(COLOR_WINDOWTEXT));
    }
}

}  // namespace

void paint_arrow(CDC& dc, const RECT& r, Arrow dir, COLORREF colour) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The half-width is a quarter of the shorter side but at least 3. In a 28 by 28 box at the
    // origin s is 7, and a Down arrow has corners (7, 11), (21, 11) and (14, 18).
    const int s = std::max(3, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    switch (dir) {
    case Arrow::Down: p[0] = {cx - s, cy - s / 2}; p[1] = {cx + s, cy - s / 2}; p[2] = {cx, cy + s / 2 + 1}; break;
    case Arrow::Up: p[0] = {cx - s, cy + s / 2}; p[1] = {cx + s, cy + s / 2}; p[2] = {cx, cy - s / 2 - 1}; break;
    case Arrow::Left: p[0] = {cx + s / 2, cy - s}; p[1] = {cx + s / 2, cy + s}; p[2] = {cx - s / 2 - 1, cy}; break;
    case Arrow::Right: p[0] = {cx - s / 2, cy - s}; p[1] = {cx - s / 2, cy + s}; p[2] = {cx + s / 2 + 1, cy}; break;
    }
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    dc.Polygon(p, 3);
    dc.SelectObject(op);
    dc.SelectObject(ob);
}

namespace {

// The last position the thumb's start can take: a page shown whole ends
// the range.
int last_pos(const ScrollBarLook& b) { return std::max(b.min, b.max - std::max(b.page - 1, 0)); }

int across(const ScrollBarLook& b) {
    return b.vertical ? b.rect.right - b.rect.left : b.rect.bottom - b.rect.top;
}

}  // namespace

// Turns scroll values into pixels. A vertical bar 20 wide and 200 long with range 0 to 99, page 10
// and position 45 has arrows of 20 and a track of 160. The page's share, 16, is raised to a thumb
// of 20; the last position is 90, so the thumb starts at 20 + 140 * 45 / 90 = 90.
ScrollBarParts scroll_bar_parts(const ScrollBarLook& b) {
    ScrollBarParts g;
    const int thick = across(b);
    g.length = b.vertical ? b.rect.bottom - b.rect.top : b.rect.right - b.rect.left;
    // On a short bar each arrow gives way to a third of the length, so some track remains: 30 long
    // and 20 wide gives arrows of 10.
    g.arrow = std::max(0, std::min(thick, g.length / 3));
    const int track = std::max(0, g.length - 2 * g.arrow);
    // At least 1, so an inverted range cannot make the division below fail.
    const long span = std::max(1L, static_cast<long>(b.max) - b.min + 1);
    // The thumb is as long as its share of the range, never shorter than
    // the bar is wide, so a finger can still take it.
    g.thumbSize = b.page > 0 ? std::max<long>(std::min(track, thick), track * static_cast<long>(b.page) / span)
                             : std::min(track, thick);
    // A page larger than the range would otherwise give a thumb longer than its track.
    g.thumbSize = std::min(g.thumbSize, track);
    // When everything fits the last position equals min; the floor of 1 avoids dividing by zero
    // and the thumb rests against the first arrow.
    const long range = std::max(1L, static_cast<long>(last_pos(b)) - b.min);
    // last_pos is never below min, which std::clamp needs of its bounds.
    const int pos = std::clamp(b.pos, b.min, last_pos(b));
    g.thumbStart = g.arrow + static_cast<int>(static_cast<long>(track - g.thumbSize) * (pos - b.min) / range);
    return g;
}

ScrollPart scroll_bar_hit(const ScrollBarLook& b, POINT p) {
    if (p.x < b.rect.left || p.x >= b.rect.right || p.y < b.rect.top || p.y >= b.rect.bottom) return ScrollPart::None;
    const ScrollBarParts g = scroll_bar_parts(b);
    const int along = b.vertical ? p.y - b.rect.top : p.x - b.rect.left;
    if (along < g.arrow) return ScrollPart::LineUp;
    if (along >= g.length - g.arrow) return ScrollPart::LineDown;
    // The arrows were tested first, so they are still reported on a disabled bar; only the track
    // and thumb stop answering.
    if (!b.enabled) return ScrollPart::None;
    if (along < g.thumbStart) return ScrollPart::PageUp;
    if (along < g.thumbStart + g.thumbSize) return ScrollPart::Thumb;
    return ScrollPart::PageDown;
}

// The inverse of the thumbStart calculation in scroll_bar_parts, used to turn a dragged thumb back
// into a position.
int scroll_bar_pos_at(const ScrollBarLook& b, int along, int grab) {
    const ScrollBarParts g = scroll_bar_parts(b);
    // The pixels the thumb can move; at least 1, so a thumb that fills its track does not divide
    // by zero.
    const long travel = std::max(1, g.length - 2 * g.arrow - g.thumbSize);
    const long range = static_cast<long>(last_pos(b)) - b.min;
    // Multiplied before dividing to keep precision. On the bar of 200 with range 0 to 99 and page
    // 10, along 95 and grab 5 give 70 * 90 = 6300, and (6300 + 70) / 140 is position 45.
    const long moved = static_cast<long>(along - grab - g.arrow) * range;
    // Rounded to the nearest position, so the thumb lands where the finger
    // left it.
    const long pos = b.min + (moved >= 0 ? (moved + travel / 2) / travel : -((-moved + travel / 2) / travel));
    return static_cast<int>(std::clamp<long>(pos, b.min, last_pos(b)));
}

void paint_scroll_bar(CDC& dc, const ScrollBarLook& b) {
    const RECT& r = b.rect;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const ScrollBarParts g = scroll_bar_parts(b);
    // Maps a stretch along the bar to a rectangle across its full thickness, so the code below
    // serves both directions.
    auto along = [&](int from, int to) {
        return b.vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
    };
    dc.FillSolidRect(&r, GetSysColor(COLOR_3DLIGHT));
    const COLORREF ink = GetSysColor(b.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    auto button = [&](const RECT& a, Arrow dir, ScrollPart part) {
        const bool held = b.enabled && b.pressed == part;
        dc.FillSolidRect(&a, GetSysColor(held ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        paint_arrow(dc, a, dir, held ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        frame(dc, a, 1, ink);
    };
    button(along(0, g.arrow), b.vertical ? Arrow::Up : Arrow::Left, ScrollPart::LineUp);
    button(along(g.length - g.arrow, g.length), b.vertical ? Arrow::Down : Arrow::Right, ScrollPart::LineDown);
    if (b.enabled && g.thumbSize > 0) {
        const RECT thumb = along(g.thumbStart, g.thumbStart + g.thumbSize);
        dc.FillSolidRect(&thumb, GetSysColor(b.pressed == ScrollPart::Thumb ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    }
    frame(dc, r, 1, ink);
}

// Measures with the context's font, so callers must select the edit's font first. With 10-pixel
// characters and a width of 60, "one two three" gives (0, 3), (4, 3) and (8, 5).
std::vector<std::pair<int, int>> edit_lines(CDC& dc, const std::wstring& text, int width) {
    std::vector<std::pair<int, int>> lines;
    auto width_of = [&](size_t from, size_t to) {
        return to > from ? static_cast<int>(dc.GetTextExtent(text.c_str() + from, static_cast<int>(to - from)).cx) : 0;
    };
    const size_t n = text.size();
    size_t start = 0;
    while (true) {
        // One paragraph: up to the next line break.
        size_t end = start;
        while (end < n && text[end] != L'\r' && text[end] != L'\n') ++end;
        // Looking for the next space no further than the paragraph's end:
        // a long text with few spaces was otherwise searched to its end
        // once per line.
        const auto space_or_end = [&](size_t from) {
            return static_cast<size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                 text.begin() + static_cast<std::ptrdiff_t>(end), L' ') -
                                       text.begin());
        };
        if (width_of(start, end) <= width) {
            lines.emplace_back(static_cast<int>(start), static_cast<int>(end - start));
        } else {
            size_t pos = start;
            while (pos < end) {
                // The longest run of whole words from pos that fits.
                size_t fit = std::wstring::npos;
                // Extends the run one word at a time and keeps the last end that fitted. next + 1
                // cannot pass end, because the loop stops when next reaches it.
                for (size_t from = pos;;) {
                    const size_t next = space_or_end(from);
                    if (width_of(pos, next) > width) break;
                    fit = next;
                    if (next == end) break;
                    from = next + 1;
                }
                if (fit == std::wstring::npos) {
                    // A word wider than the line is broken where it overflows.
                    const size_t next = space_or_end(pos);
                    // Starts at 1 so each pass takes a character, even when the width is narrower
                    // than one; otherwise the loop would not end.
                    size_t k = 1;
                    while (pos + k < next && width_of(pos, pos + k + 1) <= width) ++k;
                    fit = pos + k;
                }
                lines.emplace_back(static_cast<int>(pos), static_cast<int>(fit - pos));
                // Spaces at a wrap belong to neither line. Skipping them also moves pos on when a
                // paragraph opens with a space before a word that does not fit, which yields a
                // line of length 0.
                pos = fit;
                while (pos < end && text[pos] == L' ') ++pos;
            }
        }
        // Leaving only here gives a text that ends in a break one more, empty line: "ab\n" makes
        // (0, 2) and (3, 0).
        if (end >= n) break;
        start = end + 1;
        // "\r\n" ends a line, and so does "\r\r\n", an edit control's soft
        // line break.
        if (text[end] == L'\r' && start + 1 < n && text[start] == L'\r' && text[start + 1] == L'\n')
            start += 2;
        else if (text[end] == L'\r' && start < n && text[start] == L'\n')
            ++start;
    }
    return lines;
}

int edit_line_height(CDC& dc) {
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    return tm.tmHeight + tm.tmExternalLeading;
}

// A client 200 wide with a bar of 20 leaves text from 6 to 174. A negative bar width counts as
// none.
RECT edit_text_rect(const RECT& client, int barWidth) {
    return RECT{client.left + kPad, client.top + 2, client.right - kPad - std::max(0, barWidth), client.bottom - 2};
}

// Leaves 8 pixels of the height free, within limits: 30 gives 22, 16 gives 14 and 60 gives 28.
int mark_size(int height) { return std::clamp(height - 8, 14, 28); }

void paint_control(CDC& dc, const ControlPaint& c) {
    const int saved = dc.SaveDC();
    switch (c.kind) {
    case ControlKind::Static:
        paint_static(dc, c);
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        paint_button(dc, c);
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        paint_check(dc, c);
        break;
    case ControlKind::GroupBox:
        paint_group(dc, c);
        break;
    case ControlKind::Edit:
        paint_edit(dc, c);
        break;
    }
    dc.RestoreDC(saved);
}

}  // namespace kv::draw
