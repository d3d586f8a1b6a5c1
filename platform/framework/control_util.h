// Small helpers the built-in controls share: notifying the parent, reading
// texts and painting through the drawing layer.
#pragma once

#include <map>
#include <string>

#include "draw/ControlLook.h"
#include "framework/CDC.h"
#include "framework/winctrl.h"

namespace kv::ui::ctl {

inline DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// A group box draws its frame and caption and nothing inside them: what
// shows there is its parent's to paint, as on the device.
inline bool paints_frame_only(HWND h) {
    wchar_t name[16] = {};
    if (GetClassName(h, name, 16) <= 0) return false;
    return std::wstring(name) == L"BUTTON" && (style_of(h) & BS_TYPEMASK) == BS_GROUPBOX;
}

// WM_COMMAND with the control's id and `code` to its parent (children only).
inline void command_parent(HWND h, int code) {
    HWND parent = GetParent(h);
    if (!parent || !(style_of(h) & WS_CHILD)) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// WM_NOTIFY with `hdr` filled in for the control; returns the parent's answer.
inline LRESULT notify_parent(HWND h, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = h;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
    hdr.code = code;
    HWND parent = GetParent(h);
    if (!parent) return 0;
    return SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

inline std::wstring window_text(HWND h) {
    const int n = GetWindowTextLength(h);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(std::max(0, GetWindowText(h, s.data(), n + 1))));
    return s;
}

inline POINT point_of(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Per-window state of a control kind, on the thread that owns the windows.
template <class T>
struct StateMap {
    std::map<HWND, T> map;
    T& of(HWND h) { return map[h]; }
    T* find(HWND h) {
        auto it = map.find(h);
        return it == map.end() ? nullptr : &it->second;
    }
    void erase(HWND h) { map.erase(h); }
};

// Row height of lists, combo drop-downs, list views and trees: a finger's
// width, in pixels.
constexpr int kRowHeight = 28;

// Plain high-contrast pieces the controls draw with.
void paint_frame(CDC& dc, const RECT& r, int width, COLORREF colour);
// A row of text: highlighted when selected, the text vertically centred.
void paint_row(CDC& dc, const RECT& r, const std::wstring& text, bool selected, bool enabled, UINT align = DT_LEFT);
// A filled triangle pointing down (or up, left, right) centred in r.
using Arrow = kv::draw::Arrow;
using kv::draw::paint_arrow;

// Runs `paint` between BeginPaint and EndPaint with the window's client
// rectangle.
template <class F>
void with_paint(HWND h, F paint) {
    PAINTSTRUCT ps;
    CDC dc;
    dc.Attach(BeginPaint(h, &ps));
    RECT r;
    GetClientRect(h, &r);
    const int saved = dc.SaveDC();
    paint(dc, r);
    dc.RestoreDC(saved);
    dc.Detach();
    EndPaint(h, &ps);
}

// The item list behind list boxes and combo boxes.
struct ListItem {
    std::wstring text;
    ULONG_PTR data = 0;
    bool selected = false;  // multiple-selection list boxes
};
struct ItemList {
    std::vector<ListItem> items;
    // Returns the new index. sorted: in order of the texts, case-insensitive.
    int add(const std::wstring& text, bool sorted);
    // index -1: at the end. Returns the index, -1 when out of range.
    int insert(int index, const std::wstring& text);
    // Returns the count left, -1 when out of range.
    int remove(int index);
    // The first item after `after` (wrapping; -1 searches from the start)
    // whose text starts with (exact: equals) `text`, case-insensitive; -1.
    int find(int after, const std::wstring& text, bool exact) const;
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(items.size()); }
    int count() const { return static_cast<int>(items.size()); }
};

}  // namespace kv::ui::ctl
