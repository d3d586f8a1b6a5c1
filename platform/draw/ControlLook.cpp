#include "draw/ControlLook.h"

#include <algorithm>

namespace kv::draw {

namespace {

constexpr int kPad = 6;  // pixels between a border and the text

COLORREF text_colour(const ControlPaint& c) { return GetSysColor(c.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT); }

// The background under a control's text: the parent's brush when it gave
// one (keeping the colours it set), else the standard colour.
void fill_background(CDC& dc, const ControlPaint& c, const RECT& r, int standard) {
    if (!c.background) {
        dc.FillSolidRect(&r, GetSysColor(standard));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text_colour(c));
        return;
    }
    LOGBRUSH lb{};
    if (GetObject(c.background, sizeof lb, &lb) && lb.lbStyle != BS_NULL) {
        CBrush brush;
        brush.Attach(c.background);
        dc.FillRect(&r, &brush);
        brush.Detach();
    }
    if (!c.enabled) dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
}

void frame(CDC& dc, const RECT& r, int width, COLORREF colour) {
    for (int i = 0; i < width; ++i) {
        const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (f.right - f.left < 2 || f.bottom - f.top < 2) return;
        dc.Draw3dRect(&f, colour, colour);
    }
}

CFont* bold_font(CDC& dc, CFont& holder) {
    LOGFONT lf{};
    dc.GetCurrentFont()->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    holder.CreateFontIndirect(&lf);
    return dc.SelectObject(&holder);
}

void paint_static(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    fill_background(dc, c, r, COLOR_BTNFACE);
    dc.DrawText(c.text.c_str(), -1, &r, c.align | DT_WORDBREAK);
}

void paint_button(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    const bool def = c.kind == ControlKind::DefPushButton;
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const COLORREF fill = c.pushed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DLIGHT);
    dc.FillSolidRect(&face, fill);
    frame(dc, r, def ? 3 : 2, GetSysColor(c.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    CFont bold;
    CFont* old = bold_font(dc, bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.pushed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_colour(c));
    RECT t{r.left + kPad, r.top, r.right - kPad, r.bottom};
    dc.DrawText(c.text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(old);
    if (c.focused) {
        RECT f{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
        dc.DrawFocusRect(&f);
    }
}

void paint_check(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    fill_background(dc, c, r, COLOR_BTNFACE);
    const COLORREF label = dc.GetTextColor();
    const int labelMode = dc.GetBkMode();
    const int s = mark_size(r.bottom - r.top);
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
            const POINT mark[] = {{box.left + s / 5, box.top + s / 2},
                                  {box.left + s * 2 / 5, box.top + s * 3 / 4},
                                  {box.left + s * 4 / 5, box.top + s / 4}};
            dc.Polyline(mark, 3);
            dc.SelectObject(&outline);
        }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(labelMode);
    dc.SetTextColor(label);
    RECT t{box.right + kPad, r.top, r.right, r.bottom};
    RECT measured = t;
    dc.DrawText(c.text.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT);
    const int h = measured.bottom - measured.top;
    // One line is centred on the mark; more lines start at the top.
    if (h <= r.bottom - r.top) t.top = r.top + (r.bottom - r.top - h) / 2;
    dc.DrawText(c.text.c_str(), -1, &t, DT_WORDBREAK | DT_END_ELLIPSIS);
    if (c.focused) {
        RECT f{t.left - 2, t.top, std::min(t.left + (measured.right - measured.left) + 2, r.right), std::min(t.top + h, r.bottom)};
        dc.DrawFocusRect(&f);
    }
}

void paint_group(CDC& dc, const ControlPaint& c) {
    const RECT& r = c.rect;
    const CSize ext = dc.GetTextExtent(c.text.c_str(), static_cast<int>(c.text.size()));
    const int mid = r.top + ext.cy / 2;
    const RECT box{r.left, mid, r.right, r.bottom};
    frame(dc, box, 1, GetSysColor(COLOR_BTNSHADOW));
    if (c.text.empty()) return;
    const CSize label = dc.GetTextExtent(c.text.c_str(), static_cast<int>(c.text.size()));
    fill_background(dc, c, RECT{r.left + 6, r.top, r.left + 10 + label.cx, r.top + label.cy}, COLOR_BTNFACE);
    dc.TextOut(r.left + 8, r.top, c.text.c_str(), static_cast<int>(c.text.size()));
}

void paint_edit(CDC& dc, const ControlPaint& c) {
    RECT r = c.rect;
    const bool editable = c.enabled && !c.readOnly;
    fill_background(dc, c, r, editable ? COLOR_WINDOW : COLOR_BTNFACE);
    frame(dc, r, 2, c.focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(c.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    std::wstring shown = c.text;
    if (c.passwordChar) shown.assign(c.text.size(), c.passwordChar);
    RECT t{r.left + kPad, r.top + 2, r.right - kPad, r.bottom - 2};
    dc.IntersectClipRect(&t);
    dc.SetBkMode(TRANSPARENT);
    if (c.multiline) {
        dc.DrawText(shown.c_str(), -1, &t, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        return;
    }
    const int n = static_cast<int>(shown.size());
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
    if (c.align == DT_RIGHT) x = t.right - std::min(avail, width(0, n));
    const int caretX = x + width(0, caret);
    if (caretX > t.right - 2) x -= caretX - (t.right - 2);
    dc.TextOut(x, y, shown.c_str(), n);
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
