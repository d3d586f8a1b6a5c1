#include "framework/TestDriver.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/clock.h"
#include "framework/commctrl.h"
#include "framework/control_bars.h"
#include "framework/menu.h"
#include "framework/winctrl.h"
#include "framework/window_internal.h"

namespace kv::ui::test {

namespace {
std::string describe(const WindowDriver& w) {
    std::string s = w.class_name() + " \"" + Session::narrow(w.title()) + "\"";
    if (UINT id = w.template_id()) s += " (template " + std::to_string(id) + ")";
    std::string texts;
    for (const CString& t : w.visible_texts()) {
        if (t.IsEmpty()) continue;
        texts += texts.empty() ? "" : " | ";
        texts += Session::narrow(t);
    }
    if (!texts.empty()) s += " showing: " + texts;
    return s;
}

HWND find_item(HWND parent, int id) {
    if (HWND h = ::GetDlgItem(parent, id)) return h;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (HWND h = find_item(c, id)) return h;
    return nullptr;
}

void collect_texts(HWND parent, std::vector<CString>& out) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        CString t;
        const int n = ::GetWindowTextLength(c);
        ::GetWindowText(c, t.GetBufferSetLength(n), n + 1);
        t.ReleaseBuffer();
        out.push_back(t);
        collect_texts(c, out);
    }
}

std::wstring class_of(HWND h) {
    wchar_t buf[64] = {};
    ::GetClassName(h, buf, 64);
    return buf;
}

CString item_text(HWND h, UINT lenMessage, UINT textMessage, int i) {
    CString t;
    const int n = static_cast<int>(::SendMessage(h, lenMessage, static_cast<WPARAM>(i), 0));
    if (n < 0) return t;
    ::SendMessage(h, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.GetBufferSetLength(n)));
    t.ReleaseBuffer(n);
    return t;
}

void post_and_run(Session& s, HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!::IsWindow(target)) {
        // The window went away under the finger: the finger is lifted all
        // the same, and what waited for the tap to end runs.
        if (message == WM_LBUTTONUP) {
            ::PostMessage(nullptr, message, wParam, lParam);
            s.pump();
        }
        return;
    }
    ::PostMessage(target, message, wParam, lParam);
    s.pump();
}
}  // namespace

// ---------------------------------------------------------------------------
CString WindowDriver::title() const {
    CString t;
    if (CWnd* w = CWnd::FromHandle(m_hwnd)) w->GetWindowText(t);
    return t;
}

std::string WindowDriver::class_name() const {
    if (CWnd* w = CWnd::FromHandlePermanent(m_hwnd)) return Session::demangle(typeid(*w).name());
    wchar_t buf[64] = {};
    ::GetClassName(m_hwnd, buf, 64);
    return Session::narrow(CString(buf));
}

UINT WindowDriver::template_id() const {
    if (auto* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(m_hwnd))) return d->GetTemplateID();
    return 0;
}

HWND WindowDriver::item(int id) const {
    HWND h = find_item(m_hwnd, id);
    if (!h) m_session.fail("no control " + std::to_string(id) + " in " + describe(*this));
    return h;
}

CString WindowDriver::text(int id) const {
    CString t;
    if (HWND h = item(id)) CWnd::FromHandle(h)->GetWindowText(t);
    return t;
}

bool WindowDriver::is_enabled(int id) const {
    HWND h = item(id);
    return h && ::IsWindowEnabled(h);
}
bool WindowDriver::is_visible(int id) const {
    HWND h = item(id);
    return h && ::IsWindowVisible(h);
}
bool WindowDriver::is_checked(int id) const {
    HWND h = item(id);
    return h && ::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

CRect WindowDriver::rect(int id) const {
    CRect r;
    if (HWND h = item(id)) {
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<LPPOINT>(&r), 2);
    }
    return r;
}

int WindowDriver::focus_id() const {
    HWND f = ::GetFocus();
    // A combo box's inner edit stands for the combo box.
    if (f && ::GetDlgCtrlID(f) == KV_COMBO_EDIT_ID && ::GetParent(f) && class_of(::GetParent(f)) == L"COMBOBOX")
        f = ::GetParent(f);
    return (f && (f == m_hwnd || ::IsChild(m_hwnd, f))) ? ::GetDlgCtrlID(f) : 0;
}

std::vector<CString> WindowDriver::visible_texts() const {
    std::vector<CString> out;
    if (::IsWindow(m_hwnd)) collect_texts(m_hwnd, out);
    return out;
}

void WindowDriver::tap(int x, int y) {
    if (!exists()) {
        m_session.fail("tap on a window that is gone");
        return;
    }
    POINT screen{x, y};
    ::ClientToScreen(m_hwnd, &screen);
    HWND target = ::WindowFromPoint(screen);
    if (!target) return;
    // A disabled window (the owner of a modal dialog) takes no taps.
    HWND top = target;
    while (top && (::GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
    if (!::IsWindowEnabled(top)) return;
    POINT p = screen;
    ::ScreenToClient(target, &p);
    post_and_run(m_session, target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    HWND up = ::GetCapture() ? ::GetCapture() : target;
    p = screen;
    ::ScreenToClient(up, &p);
    post_and_run(m_session, up, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

namespace {
// The window a finger at a screen point lands on; null when a disabled
// window (the owner of a modal dialog) would take it.
HWND finger_target(POINT screen) {
    HWND target = ::WindowFromPoint(screen);
    HWND top = target;
    while (top && (::GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
    return target && ::IsWindowEnabled(top) ? target : nullptr;
}

LPARAM client_point(HWND h, POINT screen) {
    ::ScreenToClient(h, &screen);
    return MAKELPARAM(screen.x, screen.y);
}
}  // namespace

void WindowDriver::drag(int x0, int y0, int x1, int y1) {
    if (!exists()) {
        m_session.fail("drag on a window that is gone");
        return;
    }
    POINT from{x0, y0}, to{x1, y1};
    ::ClientToScreen(m_hwnd, &from);
    ::ClientToScreen(m_hwnd, &to);
    HWND target = finger_target(from);
    if (!target) return;
    post_and_run(m_session, target, WM_LBUTTONDOWN, MK_LBUTTON, client_point(target, from));
    HWND moved = ::GetCapture() ? ::GetCapture() : target;
    post_and_run(m_session, moved, WM_MOUSEMOVE, MK_LBUTTON, client_point(moved, to));
    HWND up = ::GetCapture() ? ::GetCapture() : target;
    post_and_run(m_session, up, WM_LBUTTONUP, 0, client_point(up, to));
}

void WindowDriver::hold(int x, int y, ULONGLONG milliseconds) {
    if (!exists()) {
        m_session.fail("hold on a window that is gone");
        return;
    }
    POINT at{x, y};
    ::ClientToScreen(m_hwnd, &at);
    HWND target = finger_target(at);
    if (!target) return;
    post_and_run(m_session, target, WM_LBUTTONDOWN, MK_LBUTTON, client_point(target, at));
    m_session.advance(milliseconds);
    HWND up = ::GetCapture() ? ::GetCapture() : target;
    post_and_run(m_session, up, WM_LBUTTONUP, 0, client_point(up, at));
}

CRect WindowDriver::scroll_bar(int id, int bar) const {
    HWND h = item(id);
    if (!h) return CRect();
    if (HWND drop = kv::ui::detail::combo_drop_window(h)) h = drop;
    kv::draw::ScrollBarLook look;
    if (!kv::ui::ctl::bar_look(h, bar, look)) return CRect();
    POINT corners[2] = {{look.rect.left, look.rect.top}, {look.rect.right, look.rect.bottom}};
    ::MapWindowPoints(h, m_hwnd, corners, 2);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

void WindowDriver::click(int id) {
    HWND h = item(id);
    if (!h) return;
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("control " + std::to_string(id) + " cannot be clicked (" +
                       (::IsWindowVisible(h) ? "disabled" : "hidden") + ") in " + describe(*this));
        return;
    }
    const CRect r = rect(id);
    tap(r.CenterPoint().x, r.CenterPoint().y);
}

void WindowDriver::type(int id, const CString& text) {
    HWND h = item(id);
    if (!h) return;
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("field " + std::to_string(id) + " cannot be typed into in " + describe(*this));
        return;
    }
    const CRect r = rect(id);
    tap(r.CenterPoint().x, r.CenterPoint().y);
    // A combo box's inner edit takes the focus for it.
    HWND f = ::GetFocus();
    if (f != h && !::IsChild(h, f)) {
        m_session.fail("field " + std::to_string(id) + " did not take the focus in " + describe(*this));
        return;
    }
    ::SendMessage(f, EM_SETSEL, 0, -1);
    type(text);
}

void WindowDriver::type(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        HWND f = ::GetFocus();
        if (!f) {
            m_session.fail("typing with no window to take the keys");
            return;
        }
        post_and_run(m_session, f, WM_CHAR, static_cast<WPARAM>(text[i]), 1);
    }
}

void WindowDriver::press(UINT vk, bool shift, bool control) {
    HWND f = ::GetFocus();
    if (!f) f = ::GetActiveWindow();
    if (!f) f = m_hwnd;
    std::vector<UINT> held;
    if (shift) held.push_back(VK_SHIFT);
    if (control) held.push_back(VK_CONTROL);
    for (UINT modifier : held) post_and_run(m_session, f, WM_KEYDOWN, modifier, 1);
    post_and_run(m_session, f, WM_KEYDOWN, vk, 1);
    HWND g = ::GetFocus() ? ::GetFocus() : f;
    post_and_run(m_session, g, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    for (UINT modifier : held) {
        HWND k = ::GetFocus() ? ::GetFocus() : g;
        if (::IsWindow(k)) {
            post_and_run(m_session, k, WM_KEYUP, modifier, static_cast<LPARAM>(0xC0000001u));
        } else {
            // The window went away: the key is released all the same.
            ::PostMessage(nullptr, WM_KEYUP, modifier, static_cast<LPARAM>(0xC0000001u));
            m_session.pump();
        }
    }
}

void WindowDriver::check(int id, bool checked) {
    HWND h = item(id);
    if (!h) return;
    for (int taps = 0; taps < 3; ++taps) {
        const LRESULT state = ::SendMessage(h, BM_GETCHECK, 0, 0);
        if ((state == BST_CHECKED) == checked) return;
        click(id);
        if (!::IsWindow(h)) return;
    }
    m_session.fail("check box " + std::to_string(id) + " does not become " + (checked ? "checked" : "unchecked") +
                   " in " + describe(*this));
}

CString WindowDriver::selected_text(int id) const {
    HWND h = item(id);
    if (!h) return CString();
    if (class_of(h) == L"LISTBOX") {
        const int i = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
        return item_text(h, LB_GETTEXTLEN, LB_GETTEXT, i);
    }
    const int i = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    return item_text(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, i);
}

void WindowDriver::choose(int comboId, const CString& itemText) {
    HWND h = item(comboId);
    if (!h) return;
    const int index = static_cast<int>(
        ::SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(itemText.GetString())));
    if (index < 0) {
        m_session.fail("combo box " + std::to_string(comboId) + " offers no \"" + Session::narrow(itemText) + "\" in " +
                       describe(*this));
        return;
    }
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("combo box " + std::to_string(comboId) + " cannot be opened in " + describe(*this));
        return;
    }
    if (!::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0)) {
        // The arrow at the right end opens any kind of combo box.
        const CRect r = rect(comboId);
        tap(r.right - 4, r.CenterPoint().y);
    }
    RECT row{};
    HWND drop = kv::ui::detail::combo_drop_window(h);
    if (!drop || !kv::ui::detail::combo_drop_row(h, index, &row)) {
        m_session.fail("combo box " + std::to_string(comboId) + " did not open in " + describe(*this));
        return;
    }
    m_session.pump();
    POINT p{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ::ClientToScreen(drop, &p);
    ::ScreenToClient(m_hwnd, &p);
    tap(p.x, p.y);
}

void WindowDriver::select(int listId, const CString& itemText) {
    HWND h = item(listId);
    if (!h) return;
    const int index = static_cast<int>(
        ::SendMessage(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(itemText.GetString())));
    if (index < 0) {
        m_session.fail("list " + std::to_string(listId) + " holds no \"" + Session::narrow(itemText) + "\" in " +
                       describe(*this));
        return;
    }
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("list " + std::to_string(listId) + " cannot be used in " + describe(*this));
        return;
    }
    RECT row{}, client{};
    ::GetClientRect(h, &client);
    ::SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    if (row.top < 0 || row.bottom > client.bottom) {
        // Scrolled into view as a finger would.
        ::SendMessage(h, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        ::SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    }
    POINT p{(row.left + row.right) / 2, (row.top + std::min(row.bottom, client.bottom)) / 2};
    ::MapWindowPoints(h, m_hwnd, &p, 1);
    tap(p.x, p.y);
}

void WindowDriver::select_row(int listViewId, const CString& text) {
    HWND h = item(listViewId);
    if (!h) return;
    LVFINDINFO find{};
    find.flags = LVFI_STRING;
    find.psz = text.GetString();
    const int i = static_cast<int>(::SendMessage(h, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    if (i < 0) {
        m_session.fail("list " + std::to_string(listViewId) + " has no row \"" + Session::narrow(text) + "\" in " +
                       describe(*this));
        return;
    }
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("list " + std::to_string(listViewId) + " cannot be used in " + describe(*this));
        return;
    }
    ::SendMessage(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row));
    // Right of any check box, on the row's text.
    POINT p{std::min<LONG>(row.left + 60, (row.left + row.right) / 2), (row.top + row.bottom) / 2};
    ::MapWindowPoints(h, m_hwnd, &p, 1);
    tap(p.x, p.y);
}

void WindowDriver::select_tree_item(int treeId, const std::vector<CString>& path) {
    HWND h = item(treeId);
    if (!h || path.empty()) return;
    HTREEITEM parent = nullptr;
    HTREEITEM found = nullptr;
    for (size_t level = 0; level < path.size(); ++level) {
        found = nullptr;
        HTREEITEM c = reinterpret_cast<HTREEITEM>(
            ::SendMessage(h, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent ? parent : TVI_ROOT)));
        for (; c; c = reinterpret_cast<HTREEITEM>(::SendMessage(h, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
            wchar_t buf[512] = {};
            TVITEM it{};
            it.mask = TVIF_TEXT;
            it.hItem = c;
            it.pszText = buf;
            it.cchTextMax = 512;
            ::SendMessage(h, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
            if (path[level] == buf) {
                found = c;
                break;
            }
        }
        if (!found) {
            m_session.fail("tree " + std::to_string(treeId) + " has no item \"" + Session::narrow(path[level]) + "\" in " +
                           describe(*this));
            return;
        }
        if (level + 1 == path.size()) break;
        TVITEM st{};
        st.mask = TVIF_STATE;
        st.hItem = found;
        st.stateMask = TVIS_EXPANDED;
        ::SendMessage(h, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&st));
        if (!(st.state & TVIS_EXPANDED)) {
            // Opens the branch with its button, left of the text.
            ::SendMessage(h, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
            RECT r{};
            std::memcpy(&r, &found, sizeof(found));
            ::SendMessage(h, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
            POINT p{r.left - 12, (r.top + r.bottom) / 2};
            ::MapWindowPoints(h, m_hwnd, &p, 1);
            tap(p.x, p.y);
            if (!::IsWindow(h)) return;
        }
        parent = found;
    }
    ::SendMessage(h, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
    RECT r{};
    std::memcpy(&r, &found, sizeof(found));
    if (!::SendMessage(h, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        m_session.fail("tree " + std::to_string(treeId) + " does not show \"" + Session::narrow(path.back()) + "\"");
        return;
    }
    POINT p{r.left + 40, (r.top + r.bottom) / 2};
    ::MapWindowPoints(h, m_hwnd, &p, 1);
    tap(p.x, p.y);
}

void WindowDriver::choose_tab(int tabId, const CString& text) {
    HWND h = item(tabId);
    if (!h) return;
    const int n = static_cast<int>(::SendMessage(h, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t buf[256] = {};
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = 256;
        ::SendMessage(h, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        if (text != buf) continue;
        RECT r{};
        ::SendMessage(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::MapWindowPoints(h, m_hwnd, &p, 1);
        tap(p.x, p.y);
        return;
    }
    m_session.fail("tabs " + std::to_string(tabId) + " have no \"" + Session::narrow(text) + "\" in " + describe(*this));
}

void WindowDriver::slide(int sliderId, int pos) {
    HWND h = item(sliderId);
    if (!h) return;
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) {
        m_session.fail("slider " + std::to_string(sliderId) + " cannot be moved in " + describe(*this));
        return;
    }
    const bool vert = (::GetWindowLong(h, GWL_STYLE) & TBS_VERT) != 0;
    const int lo = static_cast<int>(::SendMessage(h, TBM_GETRANGEMIN, 0, 0));
    const int hi = static_cast<int>(::SendMessage(h, TBM_GETRANGEMAX, 0, 0));
    const int now = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    RECT c;
    ::GetClientRect(h, &c);
    // The thumb (24 pixels long) travels the length less its own.
    const int len = std::max<int>(1, (vert ? c.bottom : c.right) - 24);
    auto along = [&](int v) { return 12 + static_cast<int>(static_cast<long>(len) * (std::clamp(v, lo, hi) - lo) / std::max(1, hi - lo)); };
    auto at = [&](int a) { return vert ? MAKELPARAM((c.right) / 2, a) : MAKELPARAM(a, (c.bottom) / 2); };
    post_and_run(m_session, h, WM_LBUTTONDOWN, MK_LBUTTON, at(along(now)));
    post_and_run(m_session, h, WM_MOUSEMOVE, MK_LBUTTON, at(along(pos)));
    post_and_run(m_session, h, WM_LBUTTONUP, 0, at(along(pos)));
}

void WindowDriver::choose_command(UINT commandId) {
    if (!kv::ui::is_menu_window(m_hwnd)) {
        m_session.fail("no popup menu to choose " + std::to_string(commandId) + " from");
        return;
    }
    HWND level = m_hwnd;
    for (int depth = 0; depth < 16 && level; ++depth) {
        RECT row{};
        if (kv::ui::menu_item_row(level, commandId, &row)) {
            POINT p{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
            ::MapWindowPoints(level, m_hwnd, &p, 1);
            tap(p.x, p.y);
            if (!kv::ui::menu_choice_made())
                m_session.fail("menu command " + std::to_string(commandId) + " is disabled in " + describe(*this));
            return;
        }
        if (!kv::ui::menu_path_row(level, commandId, &row)) break;
        POINT p{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        ::MapWindowPoints(level, m_hwnd, &p, 1);
        tap(p.x, p.y);
        level = kv::ui::innermost_menu_window();
    }
    m_session.fail("the menu has no command " + std::to_string(commandId) + ": " + describe(*this));
}

void WindowDriver::dismiss_menu() {
    const SIZE size = kv::ui::screen_size();
    const RECT screen{0, 0, size.cx, size.cy};
    HWND target = nullptr;
    POINT p{};
    // A point of the screen outside every open level.
    for (int y = screen.bottom - 1; y > screen.top && !target; y -= 16)
        for (int x = screen.left + 1; x < screen.right && !target; x += 16) {
            HWND w = ::WindowFromPoint(POINT{x, y});
            if (w && !kv::ui::is_menu_window(w)) {
                target = w;
                p = POINT{x, y};
            }
        }
    // Left for the menu's own loop to read once the handler returns.
    if (!target) {
        ::PostMessage(m_hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
        return;
    }
    ::ScreenToClient(target, &p);
    ::PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

std::vector<CString> WindowDriver::menu_texts() const {
    std::vector<CString> out;
    for (auto& [id, text] : kv::ui::menu_window_items(m_hwnd)) out.push_back(text);
    return out;
}

// ---------------------------------------------------------------------------
Session::Session(int width, int height) : m_previousScreen(kv::screen_geometry()) {
    kv::ScreenGeometry screen = m_previousScreen;
    screen.width = width;
    screen.height = height;
    kv::set_screen_geometry(screen);
    m_previousCanvas = set_canvas(&m_canvas);
    m_clockWasVirtual = virtual_clock_installed();
    install_virtual_clock(1000000);
    m_previousIdle = set_modal_idle_hook([this](CWnd* modal) { return on_modal_idle(modal); });
    m_previousBox = kv::msgbox::set_handler([this](const kv::msgbox::Request& r) { return on_box(r); });
}

Session::~Session() {
    set_modal_idle_hook(std::move(m_previousIdle));
    kv::msgbox::set_handler(std::move(m_previousBox));
    if (!m_clockWasVirtual) remove_virtual_clock();
    set_canvas(m_previousCanvas);
    kv::set_screen_geometry(m_previousScreen);
    if (!m_queue.empty() && !m_failed && std::uncaught_exceptions() == 0) {
        std::string what = "handlers never used:";
        for (const Entry& e : m_queue) what += " [" + e.description + "]";
        m_queue.clear();
        if (m_reporter) {
            m_reporter(what);
        } else {
            std::fprintf(stderr, "kv::ui::test::Session: %s\n", what.c_str());
            std::abort();
        }
    }
}

std::string Session::demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = (status == 0 && d) ? d : name;
    std::free(d);
    return s;
}

void Session::fail(const std::string& what) {
    m_failed = true;
    if (m_reporter) {
        m_reporter(what);
        return;
    }
    throw Failure(what);
}

void Session::queue_dialog(std::string description, std::function<bool(CWnd*)> matches, DialogHandler handler) {
    Entry e;
    e.description = std::move(description);
    e.matches = std::move(matches);
    e.dialog = std::move(handler);
    m_queue.push_back(std::move(e));
}

void Session::on_template(UINT id, DialogHandler handler) {
    queue_dialog("template " + std::to_string(id),
                 [id](CWnd* w) {
                     auto* d = dynamic_cast<CDialog*>(w);
                     return d && d->GetTemplateID() == id;
                 },
                 std::move(handler));
}

void Session::on_title(const CString& title, DialogHandler handler) {
    queue_dialog("title \"" + narrow(title) + "\"",
                 [title](CWnd* w) {
                     CString t;
                     w->GetWindowText(t);
                     return t == title;
                 },
                 std::move(handler));
}

void Session::on_menu(DialogHandler handler) {
    queue_dialog("popup menu", [](CWnd* w) { return w && kv::ui::is_menu_window(w->m_hWnd); }, std::move(handler));
}

void Session::on_menu_command(UINT commandId) {
    on_menu([commandId](WindowDriver& d) {
        if (commandId) d.choose_command(commandId);
        else d.dismiss_menu();
    });
}

void Session::on_message_box(int answer, const CString& containing) {
    on_message_box([answer](const kv::msgbox::Request&) { return answer; }, containing);
}

void Session::on_message_box(BoxHandler handler, const CString& containing) {
    Entry e;
    e.box = true;
    e.description = "message box" + (containing.IsEmpty() ? std::string() : " containing \"" + narrow(containing) + "\"");
    e.answer = std::move(handler);
    e.containing = containing;
    m_queue.push_back(std::move(e));
}

bool Session::on_modal_idle(CWnd* modal) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->box || !it->matches(modal)) continue;
        DialogHandler handler = std::move(it->dialog);
        m_queue.erase(it);
        WindowDriver driver(*this, modal->m_hWnd);
        handler(driver);
        return true;
    }
    WindowDriver driver(*this, modal->m_hWnd);
    const std::string what = "modal dialog " + describe(driver) + " left open with no handler";
    fail(what);
    // With a reporter that does not throw, the dialog is cancelled so the
    // test can go on.
    if (auto* d = dynamic_cast<CDialog*>(modal)) {
        d->EndDialog(IDCANCEL);
    } else {
        modal->EndModalLoop(-1);
    }
    return true;
}

int Session::on_box(const kv::msgbox::Request& request) {
    if (request.kind == kv::msgbox::Request::Kind::Beep) return 1;
    const CString text(request.text);
    m_boxes.push_back(text);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (!it->box) continue;
        if (!it->containing.IsEmpty() && text.Find(it->containing) < 0) continue;
        BoxHandler handler = std::move(it->answer);
        m_queue.erase(it);
        return handler(request);
    }
    fail("message box \"" + narrow(text) + "\" shown with no handler");
    return kv::msgbox::default_button(request.type);
}

void Session::pump() {
    for (int guard = 0; guard < 1000000; ++guard) {
        MSG m;
        if (!::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return;
        if (m.message == WM_QUIT) {
            // Left for the loop that owns it.
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (m.message != WM_NULL && !AfxPreTranslateMessage(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    fail("messages keep coming: a window posts or repaints without end");
}

void Session::idle() {
    pump();
    if (CWinApp* app = AfxGetApp()) {
        for (LONG count = 0; count < 100 && app->OnIdle(count); ++count) {
        }
    }
    pump();
}

void Session::advance(ULONGLONG milliseconds) {
    const ULONGLONG target = clock_now() + milliseconds;
    auto& ts = kv::ui::detail::current_thread();
    for (int guard = 0; guard < 10000000; ++guard) {
        pump();
        ULONGLONG next = ~0ull;
        for (const auto& t : ts.timers) next = std::min(next, t.due);
        if (next > target) break;
        const ULONGLONG now = clock_now();
        if (next > now) advance_virtual_clock(next - now);
    }
    const ULONGLONG now = clock_now();
    if (target > now) advance_virtual_clock(target - now);
    pump();
}

bool Session::wait_for(const std::function<bool()>& pred, DWORD timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pump();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        ::WaitMessage();
    }
}

}  // namespace kv::ui::test
