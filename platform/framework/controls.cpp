// The built-in controls the first dialogs need: static text, push button and
// single-line edit, with the notifications the system sends.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/msgbox.h"
#include "draw/ControlLook.h"
#include "framework/CDC.h"
#include "framework/control_bars.h"
#include "framework/winctrl.h"
#include "framework/window_internal.h"
#include "os/system.h"

namespace {

void notify_parent(HWND h, int code) {
    HWND parent = GetParent(h);
    if (!parent || !(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

POINT point_of(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool inside(HWND h, POINT p) {
    RECT r;
    GetClientRect(h, &r);
    return PtInRect(&r, p);
}

// A control's paint: the common part of what it shows, then the look draws it.
kv::draw::ControlPaint paint_of(HWND h, kv::draw::ControlKind kind) {
    kv::draw::ControlPaint c;
    c.kind = kind;
    GetClientRect(h, &c.rect);
    const int n = GetWindowTextLength(h);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowText(h, text.data(), n + 1))));
    c.text = text;
    c.enabled = IsWindowEnabled(h) != FALSE;
    c.focused = GetFocus() == h;
    return c;
}

void paint_with(HWND h, const kv::draw::ControlPaint& paint) {
    PAINTSTRUCT ps;
    CDC dc;
    dc.Attach(BeginPaint(h, &ps));
    // The parent may set colours or take note of the control (WM_CTLCOLOR*);
    // a brush it answers with paints the background, and the colours it set
    // in the context are the ones the text is drawn in.
    kv::draw::ControlPaint c = paint;
    using kv::draw::ControlKind;
    const UINT ask = c.kind == ControlKind::Edit ? ((c.readOnly || !c.enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT)
                     : c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton ? WM_CTLCOLORBTN
                                                                                               : WM_CTLCOLORSTATIC;
    if (HWND parent = GetParent(h)) {
        const LRESULT brush =
            SendMessage(parent, ask, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(h));
        if (!IsWindow(h)) {
            dc.Detach();
            return;
        }
        c.background = reinterpret_cast<HBRUSH>(brush);
    }
    // The font the control was given; the context's own font otherwise.
    HGDIOBJ oldFont = nullptr;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)))
        oldFont = dc.SelectObject(static_cast<HGDIOBJ>(font));
    kv::draw::paint_control(dc, c);
    if (oldFont) dc.SelectObject(oldFont);
    dc.Detach();
    EndPaint(h, &ps);
}

// ---------------------------------------------------------------------------
LRESULT CALLBACK StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        // A static without SS_NOTIFY lets taps through to its parent.
        return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT: {
        kv::draw::ControlPaint c = paint_of(h, kv::draw::ControlKind::Static);
        const DWORD align = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x3;
        c.align = align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        paint_with(h, c);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) notify_parent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) notify_parent(h, STN_DBLCLK);
        return 0;
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Per-window state of buttons and edits, kept in the window's user-data slot
// would collide with the program's own use; a map keyed by handle instead.
struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    // While a press moves the focus to the button (the field left checks its
    // entry), and whether the tap was lifted on the button meanwhile.
    bool focusing = false;
    bool liftedMeanwhile = false;
};
struct EditState {
    int selStart = 0;
    int selEnd = 0;
    int limit = 30000;
    bool modified = false;
    wchar_t passwordChar = 0;
    int top = 0;  // multi-line: the first line shown (of the lines it shows)
    // The last wrappings of a multi-line text, one per width asked (a layout
    // asks with and without the bar). Wrapping measures every line, and an
    // edit asks for its lines several times a change: a terminal's text of
    // thousands of characters was wrapped three times per line received.
    struct Wrapping {
        std::wstring text;
        LOGFONT font{};
        int width = 0;
        std::vector<std::pair<int, int>> lines;
    };
    std::vector<Wrapping> wrappings;
};

template <class T>
struct StateMap {
    std::map<HWND, T> map;
    T& of(HWND h) { return map[h]; }
    void erase(HWND h) { map.erase(h); }
};
thread_local StateMap<ButtonState> t_buttons;
thread_local StateMap<EditState> t_edits;

DWORD button_type(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }

// An automatic radio button takes the check from the others of its group
// (the siblings from the last WS_GROUP up to the next).
void uncheck_group_others(HWND h) {
    HWND first = h;
    while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
        if (c == h || button_type(c) != BS_AUTORADIOBUTTON) continue;
        wchar_t cls[16] = {};
        GetClassName(c, cls, 16);
        if (std::wstring(cls) != L"BUTTON") continue;
        if (auto it = t_buttons.map.find(c); it != t_buttons.map.end() && it->second.check) {
            it->second.check = BST_UNCHECKED;
            InvalidateRect(c, nullptr, FALSE);
        }
    }
}

void button_click(HWND h) {
    const DWORD type = button_type(h);
    ButtonState& s = t_buttons.of(h);
    if (type == BS_AUTOCHECKBOX) {
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTO3STATE) {
        s.check = (s.check + 1) % 3;
    } else if (type == BS_AUTORADIOBUTTON) {
        s.check = BST_CHECKED;
        uncheck_group_others(h);
    }
    InvalidateRect(h, nullptr, FALSE);
    notify_parent(h, BN_CLICKED);
}

// The entry field a window is part of: a combo box for its inner edit.
HWND entry_of(HWND w) {
    const HWND parent = GetParent(w);
    wchar_t cls[16] = {};
    if (parent && GetClassName(parent, cls, 16) && std::wstring(cls) == L"COMBOBOX") return parent;
    return w;
}

// A press on a button. The button holds the mouse first and then takes the
// focus, so that the field it leaves checks its entry before the button
// acts, and the tap's lift comes back to the button whatever runs meanwhile.
// Whatever that check does with the focus (moves it on to the next field,
// leaves it nowhere), the tap presses the button once, at its lift, unless
// - the field refused its entry and took the focus back (it, or the combo
//   box it is the edit of, has it again): nothing may act on an entry the
//   surveyor is correcting;
// - the check disabled, hid or destroyed the button;
// - something took the mouse from the button meanwhile (a box the check
//   showed disables the window under it): that tap ended there.
// A lift taken while the check ran (a message loop within it) clicks once
// the check is over, never in its middle.
void press_button(HWND h) {
    const HWND left = GetFocus();
    {
        ButtonState& s = t_buttons.of(h);
        s.pushed = true;
        s.tracking = true;
        s.focusing = true;
        s.liftedMeanwhile = false;
    }
    SetCapture(h);
    InvalidateRect(h, nullptr, FALSE);
    SetFocus(h);
    if (!IsWindow(h)) return;
    ButtonState& s = t_buttons.of(h);
    s.focusing = false;
    const bool lifted = std::exchange(s.liftedMeanwhile, false);
    const HWND now = GetFocus();
    const bool refused = now != h && left && left != h && now && entry_of(now) == entry_of(left);
    if (refused || !IsWindowEnabled(h) || !IsWindowVisible(h)) {
        s.tracking = false;
        s.pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        return;
    }
    if (lifted) button_click(h);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_buttons.erase(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE: {
        const DWORD type = button_type(h);
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_PAINT: {
        const DWORD type = button_type(h);
        if (type == BS_OWNERDRAW) {
            // The owner draws it, into the button's paint context.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            const ButtonState& s = t_buttons.of(h);
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_BUTTON;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (s.pushed ? ODS_SELECTED : 0) | (GetFocus() == h ? ODS_FOCUS : 0) |
                           (IsWindowEnabled(h) ? 0 : ODS_DISABLED) | (s.check ? ODS_CHECKED : 0);
            di.hwndItem = h;
            di.hDC = dc;
            GetClientRect(h, &di.rcItem);
            if (HWND parent = GetParent(h)) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            if (IsWindow(h)) EndPaint(h, &ps);
            return 0;
        }
        using kv::draw::ControlKind;
        const ControlKind kind = type == BS_DEFPUSHBUTTON                                     ? ControlKind::DefPushButton
                                 : type == BS_GROUPBOX                                        ? ControlKind::GroupBox
                                 : type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON       ? ControlKind::RadioButton
                                 : type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                                           type == BS_3STATE || type == BS_AUTO3STATE         ? ControlKind::CheckBox
                                                                                              : ControlKind::PushButton;
        kv::draw::ControlPaint c = paint_of(h, kind);
        const ButtonState& s = t_buttons.of(h);
        c.check = s.check;
        c.pushed = s.pushed;
        paint_with(h, c);
        return 0;
    }
    case WM_NCHITTEST:
        return button_type(h) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (message == WM_LBUTTONDBLCLK && (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY)) {
            notify_parent(h, BN_DOUBLECLICKED);
            return 0;
        }
        press_button(h);
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonState& s = t_buttons.of(h);
        const bool click = s.tracking && inside(h, point_of(lParam));
        // Lifted while the field left still checks its entry: the click
        // waits for the check's outcome (press_button).
        const bool waiting = s.focusing;
        if (waiting) s.liftedMeanwhile = click;
        s.tracking = false;
        s.pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        if (click && !waiting) button_click(h);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        ButtonState& s = t_buttons.of(h);
        if (reinterpret_cast<HWND>(lParam) != h) {
            s.tracking = false;
            s.pushed = false;
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            t_buttons.of(h).pushed = true;
            return 0;
        }
        return DefWindowProc(h, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && t_buttons.of(h).pushed) {
            t_buttons.of(h).pushed = false;
            button_click(h);
            return 0;
        }
        return DefWindowProc(h, message, wParam, lParam);
    case WM_SETFOCUS:
        if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_SETFOCUS);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        t_buttons.of(h).pushed = false;
        if (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_KILLFOCUS);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(h)) button_click(h);
        return 0;
    case BM_GETCHECK:
        return t_buttons.of(h).check;
    case BM_SETCHECK:
        t_buttons.of(h).check = static_cast<int>(wParam) & 3;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case BM_GETSTATE: {
        ButtonState& s = t_buttons.of(h);
        return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        t_buttons.of(h).pushed = wParam != 0;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        const LONG_PTR style = GetWindowLong(h, GWL_STYLE);
        SetWindowLong(h, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (static_cast<LONG_PTR>(wParam) & 0xFFFF));
        if (lParam) InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
std::wstring text_of(HWND h) {
    const int n = GetWindowTextLength(h);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void store_text(HWND h, const std::wstring& text) {
    // Straight to the window's text, without the notifications of WM_SETTEXT.
    DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Character positions where the lines of a text start (lines end in "\r\n"
// or "\n").
std::vector<int> line_starts(const std::wstring& text) {
    std::vector<int> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n') starts.push_back(static_cast<int>(i + 1));
    return starts;
}

int line_of(const std::vector<int>& starts, int at) {
    int line = 0;
    while (line + 1 < static_cast<int>(starts.size()) && starts[static_cast<size_t>(line + 1)] <= at) ++line;
    return line;
}

int line_length(const std::wstring& text, const std::vector<int>& starts, size_t line) {
    int end = line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<int>(text.size());
    if (end > starts[line] && line + 1 < starts.size() && text[static_cast<size_t>(end - 1)] == L'\r') --end;
    return end - starts[line];
}

void clamp_selection(EditState& s, int length) {
    s.selStart = std::clamp(s.selStart, 0, length);
    s.selEnd = std::clamp(s.selEnd, 0, length);
}

// ---------------------------------------------------------------------------
// Multi-line edits show their text in lines wrapped to their width and
// scroll by those lines.
bool is_multiline(HWND h) { return (GetWindowLong(h, GWL_STYLE) & ES_MULTILINE) != 0; }

struct EditView {
    kv::ui::ctl::BarsLayout bars;
    std::vector<std::pair<int, int>> lines;  // as kv::draw::edit_lines makes them
    int page = 1;                            // lines the text area shows whole
};

// Measured with the edit's font, as it paints.
EditView edit_view(HWND h) {
    using namespace kv::ui::ctl;
    const std::wstring text = text_of(h);
    EditView v;
    HDC hdc = GetDC(h);
    CDC dc;
    dc.Attach(hdc);
    LOGFONT logFont{};
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0))) {
        dc.SelectObject(static_cast<HGDIOBJ>(font));
        GetObject(static_cast<HGDIOBJ>(font), sizeof logFont, &logFont);
    }
    const int lineHeight = std::max(1, kv::draw::edit_line_height(dc));
    const int barWidth = std::max(0, GetSystemMetrics(SM_CXVSCROLL));
    auto lines_for = [&](const RECT& client, bool bar) -> std::vector<std::pair<int, int>> {
        const RECT t = kv::draw::edit_text_rect(client, bar ? barWidth : 0);
        const int width = std::max<int>(1, t.right - t.left);
        std::vector<EditState::Wrapping>& kept = t_edits.of(h).wrappings;
        for (const EditState::Wrapping& w : kept) {
            if (w.width == width && std::memcmp(&w.font, &logFont, sizeof logFont) == 0 && w.text == text)
                return w.lines;
        }
        EditState::Wrapping w{text, logFont, width, kv::draw::edit_lines(dc, text, width)};
        if (kept.size() >= 2) kept.erase(kept.begin());
        kept.push_back(w);
        return std::move(w.lines);
    };
    auto page_of = [&](const RECT& client) {
        const RECT t = kv::draw::edit_text_rect(client, 0);
        return std::max(1, static_cast<int>(t.bottom - t.top) / lineHeight);
    };
    RECT client;
    GetClientRect(h, &client);
    const BarRule rule = (GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) ? BarRule::WhenNeeded : BarRule::Never;
    v.bars = lay_out_bars(h, rule, BarRule::Never, 2, [&](const RECT& view, bool vertical) {
        return vertical && static_cast<int>(lines_for(client, view.right < client.right).size()) > page_of(client);
    });
    v.lines = lines_for(client, v.bars.vert);
    v.page = page_of(client);
    dc.Detach();
    ReleaseDC(h, hdc);
    return v;
}

int line_of_char(const std::vector<std::pair<int, int>>& lines, int at) {
    int line = 0;
    while (line + 1 < static_cast<int>(lines.size()) && lines[static_cast<size_t>(line + 1)].first <= at) ++line;
    return line;
}

// Keeps the first line within the text and the bar's values with it.
void edit_sync(HWND h) {
    EditState& s = t_edits.of(h);
    const EditView v = edit_view(h);
    kv::ui::ctl::ScrollExtent e{static_cast<int>(v.lines.size()), v.page, s.top};
    t_edits.of(h).top = e.pos = std::clamp(s.top, 0, e.last());
    kv::ui::ctl::set_bars(h, v.bars, e, kv::ui::ctl::ScrollExtent{});
}

// An edit that scrolls (ES_AUTOVSCROLL or its own bar) brings the caret's
// line into view.
void show_caret_line(HWND h) {
    if (!is_multiline(h) || !(GetWindowLong(h, GWL_STYLE) & (ES_AUTOVSCROLL | WS_VSCROLL))) return;
    const EditView v = edit_view(h);
    EditState& s = t_edits.of(h);
    const int line = line_of_char(v.lines, s.selEnd);
    const int top = std::clamp(s.top, line - v.page + 1, line);
    if (top != s.top) {
        s.top = top;
        InvalidateRect(h, nullptr, FALSE);
    }
}

// Replaces the selection as typing does; FALSE when nothing changed (limit,
// read-only or refused character).
bool replace_selection(HWND h, const std::wstring& insert, bool byUser) {
    EditState& s = t_edits.of(h);
    const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    if (byUser && (style & ES_READONLY)) return false;
    std::wstring text = text_of(h);
    clamp_selection(s, static_cast<int>(text.size()));
    const int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    std::wstring add = insert;
    if (!(style & ES_MULTILINE)) {
        const auto cut = add.find_first_of(L"\r\n");
        if (cut != std::wstring::npos) add.resize(cut);
    }
    if (style & ES_UPPERCASE) std::transform(add.begin(), add.end(), add.begin(), ::towupper);
    if (style & ES_LOWERCASE) std::transform(add.begin(), add.end(), add.begin(), ::towlower);
    const int room = s.limit - (static_cast<int>(text.size()) - (b - a));
    if (room <= 0 && !add.empty()) {
        notify_parent(h, EN_MAXTEXT);
        return false;
    }
    if (static_cast<int>(add.size()) > room) {
        add.resize(static_cast<size_t>(room));
        notify_parent(h, EN_MAXTEXT);
        if (!IsWindow(h)) return false;
    }
    if (add.empty() && a == b) return false;
    text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), add);
    store_text(h, text);
    EditState& s2 = t_edits.of(h);
    s2.selStart = s2.selEnd = a + static_cast<int>(add.size());
    s2.modified = true;
    InvalidateRect(h, nullptr, TRUE);
    show_caret_line(h);
    notify_parent(h, EN_UPDATE);
    if (IsWindow(h)) notify_parent(h, EN_CHANGE);
    return true;
}

LRESULT edit_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        t_edits.erase(h);
        kv::ui::ctl::forget_bars(h);
        return DefWindowProc(h, message, wParam, lParam);
    case WM_VSCROLL: {
        if (!is_multiline(h)) return 0;
        const EditView v = edit_view(h);
        EditState& s = t_edits.of(h);
        const int top = kv::ui::ctl::scroll_request(
            h, message, kv::ui::ctl::ScrollExtent{static_cast<int>(v.lines.size()), v.page, s.top}, wParam, 1);
        if (top != s.top) {
            s.top = top;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_CREATE:
        if (GetWindowLong(h, GWL_STYLE) & ES_PASSWORD) t_edits.of(h).passwordChar = L'*';
        return 0;
    case WM_PAINT: {
        if (is_multiline(h)) edit_sync(h);
        kv::draw::ControlPaint c = paint_of(h, kv::draw::ControlKind::Edit);
        const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        const EditState& s = t_edits.of(h);
        kv::draw::ScrollBarLook bar;
        if (style & ES_MULTILINE) {
            c.firstLine = s.top;
            if (kv::ui::ctl::bar_look(h, SB_VERT, bar)) c.bar = &bar;
        }
        c.align = (style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
        c.multiline = (style & ES_MULTILINE) != 0;
        c.readOnly = (style & ES_READONLY) != 0;
        c.passwordChar = s.passwordChar;
        c.selStart = s.selStart;
        c.selEnd = s.selEnd;
        paint_with(h, c);
        return 0;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && lParam) {
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        }
        return kv::ui::detail::combo_edit_dlgcode(h, code, lParam);
    }
    case WM_SETTEXT: {
        // Setting the text in code notifies as typing does.
        const wchar_t* t = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        std::wstring text(t);
        if (static_cast<int>(text.size()) > t_edits.of(h).limit) text.resize(static_cast<size_t>(t_edits.of(h).limit));
        store_text(h, text);
        EditState& s = t_edits.of(h);
        s.selStart = s.selEnd = 0;
        s.modified = false;
        s.top = 0;
        InvalidateRect(h, nullptr, TRUE);
        notify_parent(h, EN_UPDATE);
        if (IsWindow(h)) notify_parent(h, EN_CHANGE);
        return TRUE;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        notify_parent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        notify_parent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // A tap into a field selects what it holds, so that typing replaces
        // it (there is no mouse to drag a selection with); a tap into the
        // field being typed in puts the caret at the end.
        const bool focused = GetFocus() == h;
        SetFocus(h);
        if (GetFocus() == h) {
            EditState& s = t_edits.of(h);
            const int length = GetWindowTextLength(h);
            s.selStart = focused ? length : 0;
            s.selEnd = length;
            InvalidateRect(h, nullptr, FALSE);
            show_caret_line(h);
        }
        return 0;
    }
    case WM_CHAR: {
        const wchar_t ch = static_cast<wchar_t>(wParam);
        const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        if (ch == 8) {
            EditState& s = t_edits.of(h);
            if (style & ES_READONLY) return 0;
            if (s.selStart == s.selEnd) {
                if (s.selStart == 0) return 0;
                s.selStart = std::min(s.selStart, s.selEnd) - 1;
            }
            replace_selection(h, L"", true);
            return 0;
        }
        if (ch == L'\r' && (style & ES_MULTILINE) && !(style & ES_NUMBER)) {
            replace_selection(h, L"\r\n", true);
            return 0;
        }
        if (ch < L' ') return 0;  // Tab, Escape and control keys type nothing
        if ((style & ES_NUMBER) && (ch < L'0' || ch > L'9')) {
            MessageBeep(0xFFFFFFFFu);
            return 0;
        }
        replace_selection(h, std::wstring(1, ch), true);
        return 0;
    }
    case WM_KEYDOWN: {
        if (kv::ui::detail::combo_edit_key(h, wParam)) return 0;
        EditState& s = t_edits.of(h);
        const int length = GetWindowTextLength(h);
        clamp_selection(s, length);
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        int caret = s.selEnd;
        const bool lines = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT;
        if (lines && !is_multiline(h)) return 0;
        if (lines && (GetWindowLong(h, GWL_STYLE) & ES_READONLY)) {
            // Nothing to edit: the keys scroll what there is to read.
            const int code = wParam == VK_UP ? SB_LINEUP : wParam == VK_DOWN ? SB_LINEDOWN : wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN;
            SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
            return 0;
        }
        if (lines) {
            // The caret goes up or down by shown lines, keeping its column.
            const EditView v = edit_view(h);
            const int line = line_of_char(v.lines, caret);
            const int step = wParam == VK_UP ? -1 : wParam == VK_DOWN ? 1 : wParam == VK_PRIOR ? -v.page : v.page;
            const int to = std::clamp(line + step, 0, static_cast<int>(v.lines.size()) - 1);
            const auto& from = v.lines[static_cast<size_t>(line)];
            const auto& dest = v.lines[static_cast<size_t>(to)];
            caret = dest.first + std::min(caret - from.first, dest.second);
        }
        switch (wParam) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            break;
        case VK_LEFT:
            caret = std::max(0, caret - 1);
            break;
        case VK_RIGHT:
            caret = std::min(length, caret + 1);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = length;
            break;
        case 'A':
            // Ctrl+A selects the whole text.
            if (GetKeyState(VK_CONTROL) >= 0) return 0;
            s.selStart = 0;
            s.selEnd = length;
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case VK_DELETE:
            if (GetWindowLong(h, GWL_STYLE) & ES_READONLY) return 0;
            if (s.selStart == s.selEnd) {
                if (s.selEnd >= length) return 0;
                s.selEnd++;
            }
            replace_selection(h, L"", true);
            return 0;
        default:
            return 0;
        }
        s.selEnd = caret;
        if (!shift) s.selStart = caret;
        InvalidateRect(h, nullptr, FALSE);
        show_caret_line(h);
        return 0;
    }
    case EM_GETSEL: {
        EditState& s = t_edits.of(h);
        clamp_selection(s, GetWindowTextLength(h));
        const int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        return MAKELONG(a, b);
    }
    case EM_SETSEL: {
        EditState& s = t_edits.of(h);
        const int length = GetWindowTextLength(h);
        int a = static_cast<int>(static_cast<INT_PTR>(wParam));
        int b = static_cast<int>(lParam);
        if (a < 0) {
            // -1 start removes the selection.
            s.selStart = s.selEnd;
        } else {
            if (b < 0 || b > length) b = length;
            s.selStart = std::min(a, length);
            s.selEnd = b;
        }
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL:
        replace_selection(h, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", false);
        return 0;
    case EM_LIMITTEXT:
        t_edits.of(h).limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return t_edits.of(h).limit;
    case EM_GETMODIFY:
        return t_edits.of(h).modified;
    case EM_SETMODIFY:
        t_edits.of(h).modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        LONG_PTR style = GetWindowLong(h, GWL_STYLE);
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
        SetWindowLong(h, GWL_STYLE, style);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        t_edits.of(h).passwordChar = static_cast<wchar_t>(wParam);
        return 0;
    case EM_GETPASSWORDCHAR:
        return t_edits.of(h).passwordChar;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(line_starts(text_of(h)).size());
    case EM_LINEINDEX: {
        // wParam -1: the caret's line.
        const std::wstring text = text_of(h);
        const auto starts = line_starts(text);
        int line = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (line < 0) line = line_of(starts, t_edits.of(h).selEnd);
        return line < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
        const auto starts = line_starts(text_of(h));
        const int at = static_cast<int>(static_cast<INT_PTR>(wParam));
        return line_of(starts, at < 0 ? t_edits.of(h).selEnd : at);
    }
    case EM_LINELENGTH: {
        // The length of the line holding character wParam, without its break.
        const std::wstring text = text_of(h);
        const auto starts = line_starts(text);
        const int at = static_cast<int>(static_cast<INT_PTR>(wParam));
        const size_t line = static_cast<size_t>(line_of(starts, at < 0 ? t_edits.of(h).selEnd : at));
        return line_length(text, starts, line);
    }
    case EM_GETLINE: {
        // The buffer's first WORD gives its size in characters; no terminator.
        const std::wstring text = text_of(h);
        const auto starts = line_starts(text);
        if (wParam >= starts.size() || !lParam) return 0;
        wchar_t* out = reinterpret_cast<wchar_t*>(lParam);
        const int room = static_cast<int>(*reinterpret_cast<WORD*>(out));
        const int n = std::min(room, line_length(text, starts, wParam));
        std::copy_n(text.c_str() + starts[wParam], n, out);
        return n;
    }
    default:
        return DefWindowProc(h, message, wParam, lParam);
    }
}

// A multi-line edit's bar takes its taps first; whatever changed, it
// follows.
LRESULT CALLBACK EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (kv::ui::ctl::bars_mouse(h, message, wParam, lParam)) return 0;
    const LRESULT result = edit_message(h, message, wParam, lParam);
    if (kv::ui::ctl::may_change_bars(message) && IsWindow(h) && is_multiline(h)) edit_sync(h);
    return result;
}

}  // namespace

namespace kv::ui::detail {

void register_builtin_controls() {
    WNDCLASS wc{};
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = L"STATIC";
    RegisterClass(&wc);
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = L"BUTTON";
    RegisterClass(&wc);
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = L"EDIT";
    RegisterClass(&wc);
    register_list_controls();
    register_scrollbar();
    register_common_controls();
}

}  // namespace kv::ui::detail
