// Menus and the tracking of popup menus: a popup window per open level,
// rows a finger can hit, a tap outside or Escape cancels.
#include "framework/menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/CWinApp.h"
#include "framework/canvas.h"
#include "framework/control_util.h"
#include "framework/window_internal.h"

namespace {

// One row of a menu. `id` is set for commands and `sub` for MF_POPUP items; make_item leaves the
// other at its zero default, so a popup item has id 0.
struct MenuItemData {
    UINT flags = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::wstring text;
    ULONG_PTR data = 0;  // owner-drawn items
};
// The contents behind one menu handle. It is held by shared_ptr, so code that has looked it up
// keeps it alive even if DestroyMenu takes the handle out of the table meanwhile.
struct MenuData {
    bool popup = false;
    std::vector<MenuItemData> items;
};

// Menus may be built on any thread; handles are numbers never reused.
std::mutex g_menuLock;
// The handle table, allocated on first use and left allocated, so it still exists when static
// destructors run at exit. Callers hold g_menuLock while they touch it.
std::map<ULONG_PTR, std::shared_ptr<MenuData>>& menus() {
    static auto* m = new std::map<ULONG_PTR, std::shared_ptr<MenuData>>;
    return *m;
}
// Read and advanced under g_menuLock. It starts above zero, so a null handle matches no entry.
ULONG_PTR g_nextMenu = 0x10;

// Gives null for a handle that is unknown or already destroyed. The lock covers the table lookup
// and is released on return; it does not cover later work on the items.
std::shared_ptr<MenuData> find_menu(HMENU h) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    auto it = menus().find(reinterpret_cast<ULONG_PTR>(h));
    return it == menus().end() ? nullptr : it->second;
}

HMENU new_menu(bool popup) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    const ULONG_PTR id = g_nextMenu++;
    auto data = std::make_shared<MenuData>();
    data->popup = popup;
    menus()[id] = data;
    return reinterpret_cast<HMENU>(id);
}

// The item `item` names (a command id searched through submenus, or a
// position); the menu holding it is returned in `owner`.
MenuItemData* locate(const std::shared_ptr<MenuData>& m, UINT item, UINT flags, std::shared_ptr<MenuData>* owner,
                     int depth = 0) {
    // The root is depth 0, so the search goes at most 16 submenus down. This also ends the
    // recursion when a menu has been nested inside itself.
    if (!m || depth > 16) return nullptr;
    // A position counts in this menu alone and does not descend into submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        return &m->items[item];
    }
    // This menu's own commands are tried before its submenus, so an id present in both is found at
    // the outer level.
    for (MenuItemData& it : m->items) {
        // Popups and separators are left out of the id search; a popup's id is 0 and would
        // otherwise answer a search for command 0.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = m;
            return &it;
        }
    }
    for (MenuItemData& it : m->items)
        if (it.flags & MF_POPUP)
            if (MenuItemData* found = locate(find_menu(it.sub), item, flags, owner, depth + 1)) return found;
    return nullptr;
}

// Fills `out` from the arguments of AppendMenu, InsertMenu and ModifyMenu. It fails if MF_POPUP
// names a handle that is not a live menu, and callers check this before they change the menu.
bool make_item(UINT flags, UINT_PTR idOrPopup, LPCTSTR text, MenuItemData& out) {
    out = MenuItemData{};
    // MF_BYPOSITION says how the caller addressed an item and is no property of the item itself,
    // so it is not stored.
    out.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    if (flags & MF_POPUP) {
        out.sub = reinterpret_cast<HMENU>(idOrPopup);
        if (!find_menu(out.sub)) return false;
    } else {
        out.id = static_cast<UINT>(idOrPopup);
    }
    // For owner-drawn items the text argument is the program's own value: the pointer is kept as a
    // number and handed back as itemData, and no characters are read through it.
    if (flags & MF_OWNERDRAW) out.data = reinterpret_cast<ULONG_PTR>(text);
    else if (text && !(flags & MF_SEPARATOR)) out.text = text;
    return true;
}

// CMenu objects attached to a handle on this thread. The map does not own them; Attach adds an
// entry, Detach and DestroyMenu remove it.
thread_local std::map<HMENU, CMenu*> t_menuObjects;
// Wrappers that FromHandle made for handles with no attached object. The map owns them, and they
// last until DestroyMenu is called for the handle on this thread.
thread_local std::map<HMENU, std::unique_ptr<CMenu>> t_tempMenus;

MenuLoader& loader() {
    static MenuLoader* l = new MenuLoader;
    return *l;
}

}  // namespace

// ---------------------------------------------------------------------------
HMENU CreateMenu() { return new_menu(false); }
HMENU CreatePopupMenu() { return new_menu(true); }

// Destroys the menu and, recursively, the submenus its items hold. A handle that is not in the
// table gives FALSE, which also ends the recursion if a submenu leads back to a menu already taken
// out.
BOOL DestroyMenu(HMENU h) {
    std::shared_ptr<MenuData> m;
    {
        // The lock is held just for the removal. The recursive calls below lock the same mutex
        // again, and std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(g_menuLock);
        auto it = menus().find(reinterpret_cast<ULONG_PTR>(h));
        if (it == menus().end()) return FALSE;
        m = it->second;
        menus().erase(it);
    }
    for (const MenuItemData& it : m->items)
        if (it.flags & MF_POPUP) DestroyMenu(it.sub);
    // The wrapper's destructor leaves the handle alone because m_temporary is set, so this does
    // not destroy the menu a second time.
    t_tempMenus.erase(h);
    if (auto obj = t_menuObjects.find(h); obj != t_menuObjects.end()) {
        // Clearing the handle keeps ~CMenu from calling DestroyMenu later for a menu that is gone.
        obj->second->m_hMenu = nullptr;
        t_menuObjects.erase(obj);
    }
    return TRUE;
}

BOOL IsMenu(HMENU h) { return find_menu(h) != nullptr; }

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    auto m = find_menu(h);
    MenuItemData item;
    if (!m || !make_item(flags, idOrPopup, text, item)) return FALSE;
    m->items.push_back(std::move(item));
    return TRUE;
}

// With MF_BYPOSITION the item goes in front of that position; otherwise `position` is a command id
// and the item goes in front of that command, in whichever submenu holds it.
BOOL InsertMenu(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    auto m = find_menu(h);
    MenuItemData item;
    if (!m || !make_item(flags, idOrPopup, text, item)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // 0xFFFFFFFF means append, and a position past the end is brought back to it: position 9
        // in a menu of 3 items inserts at 3.
        const size_t at = position == 0xFFFFFFFFu ? m->items.size() : std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    std::shared_ptr<MenuData> owner;
    MenuItemData* before = locate(m, position, MF_BYCOMMAND, &owner);
    if (!before) return FALSE;
    // `before` points into the owner's vector, so its distance from data() is the index to insert
    // at.
    owner->items.insert(owner->items.begin() + (before - owner->items.data()), std::move(item));
    return TRUE;
}

// `flags` does two jobs: its MF_BYPOSITION bit says how `position` finds the old item, and the
// rest describes the new one. If make_item fails the old item stays as it was.
BOOL ModifyMenu(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    auto m = find_menu(h);
    MenuItemData* it = locate(m, position, flags, nullptr);
    MenuItemData item;
    if (!it || !make_item(flags, idOrPopup, text, item)) return FALSE;
    // The replaced item's submenu is destroyed with it, unless the new item carries the same
    // handle, which must then stay alive.
    if ((it->flags & MF_POPUP) && it->sub != item.sub) DestroyMenu(it->sub);
    *it = std::move(item);
    return TRUE;
}

namespace {
// Shared by RemoveMenu and DeleteMenu, which differ in what happens to a submenu: RemoveMenu
// leaves its handle valid for reuse, DeleteMenu destroys it.
BOOL remove_item(HMENU h, UINT position, UINT flags, bool destroy) {
    auto m = find_menu(h);
    std::shared_ptr<MenuData> owner;
    MenuItemData* it = locate(m, position, flags, &owner);
    if (!it) return FALSE;
    // Read before the erase, after which `it` no longer points at this item.
    const HMENU sub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    owner->items.erase(owner->items.begin() + (it - owner->items.data()));
    if (destroy && sub) DestroyMenu(sub);
    return TRUE;
}
}  // namespace

BOOL RemoveMenu(HMENU h, UINT position, UINT flags) { return remove_item(h, position, flags, false); }
BOOL DeleteMenu(HMENU h, UINT position, UINT flags) { return remove_item(h, position, flags, true); }

// An unknown handle gives -1, which keeps it apart from an empty menu's 0.
int GetMenuItemCount(HMENU h) {
    auto m = find_menu(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// Popups and bad positions give 0xFFFFFFFF, as they have no command id; separators give 0.
UINT GetMenuItemID(HMENU h, int position) {
    auto m = find_menu(h);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
    const MenuItemData& it = m->items[static_cast<size_t>(position)];
    if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU h, int position) {
    auto m = find_menu(h);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    const MenuItemData& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

int GetMenuString(HMENU h, UINT item, LPTSTR buffer, int maxCount, UINT flags) {
    MenuItemData* it = locate(find_menu(h), item, flags, nullptr);
    if (!it) return 0;
    // Without a buffer the full length is returned, terminator not counted. The CString overload
    // of CMenu::GetMenuString uses this to size its string.
    if (!buffer || maxCount <= 0) return static_cast<int>(it->text.size());
    // One place is kept for the terminator: with maxCount 5 the text "Open file" is cut to "Open",
    // the zero goes into buffer[4], and 4 is returned.
    const int n = std::min(static_cast<int>(it->text.size()), maxCount - 1);
    std::copy_n(it->text.c_str(), n, buffer);
    buffer[n] = 0;
    return n;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
    MenuItemData* it = locate(find_menu(h), item, flags, nullptr);
    if (!it) return 0xFFFFFFFFu;
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW);
    // For a popup the number of its submenu's items is added from bit 8 upward, so 3 items
    // contribute 0x300. A submenu that no longer exists counts -1, which is raised to 0 before the
    // shift.
    if (it->flags & MF_POPUP) state |= static_cast<UINT>(std::max(0, GetMenuItemCount(it->sub))) << 8;
    return state;
}

// `enable` carries both the addressing flag for locate and the new state. Both state bits are
// cleared first, so passing neither enables the item. The previous bits are returned, or
// 0xFFFFFFFF if there is no such item.
UINT EnableMenuItem(HMENU h, UINT item, UINT enable) {
    MenuItemData* it = locate(find_menu(h), item, enable, nullptr);
    if (!it) return 0xFFFFFFFFu;
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Works as EnableMenuItem does, for the MF_CHECKED bit.
DWORD CheckMenuItem(HMENU h, UINT item, UINT check) {
    MenuItemData* it = locate(find_menu(h), item, check, nullptr);
    if (!it) return 0xFFFFFFFFu;
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

HMENU LoadMenu(HINSTANCE instance, LPCTSTR name) { return loader() ? loader()(instance, name) : nullptr; }

// The swap leaves the previous loader in `l`, which is returned so that a caller can put it back.
MenuLoader kv::ui::set_menu_loader(MenuLoader l) {
    std::swap(loader(), l);
    return l;
}

// ---------------------------------------------------------------------------
// Tracking.
namespace {

constexpr int kMenuRow = 40;       // pixels: a finger's height and some
constexpr int kSeparatorRow = 9;   // pixels
constexpr int kMenuPad = 12;       // pixels either side of the text

struct Tracking;

// One open level of a tracked menu.
class CMenuPopupWnd : public CWnd {
public:
    // Set by open_level; it points at the Tracking on TrackPopupMenu's stack, which closes its
    // levels before it goes.
    Tracking* track = nullptr;
    HMENU menu = nullptr;
    std::vector<MenuItemData> items;  // a copy: the program may change the menu meanwhile
    // Runs parallel to `items`, in pixels, filled by open_level.
    std::vector<int> heights;
    // Index of the highlighted row, or -1 when there is none.
    int hot = -1;
    int width = 0;

    // Client rectangle of row i, which must be a valid index. Rows start 2 pixels down, half of
    // the 4 that open_level adds to the window's height. With heights 40, 9 and 40, row 2 runs
    // from 51 to 91.
    RECT row(int i) const {
        int y = 2;
        for (int k = 0; k < i; ++k) y += heights[static_cast<size_t>(k)];
        RECT c;
        ::GetClientRect(m_hWnd, &c);
        return RECT{c.left, y, c.right, y + heights[static_cast<size_t>(i)]};
    }
    // Gives -1 outside the client area and in the strips above the first row and below the last.
    // PtInRect leaves out the bottom edge, so a point where two rows meet belongs to the lower
    // one.
    int row_at(POINT p) const {
        RECT c;
        ::GetClientRect(m_hWnd, &c);
        if (!PtInRect(&c, p)) return -1;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            RECT r = row(i);
            if (PtInRect(&r, p)) return i;
        }
        return -1;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint();
};

// State of one TrackPopupMenu call. It owns the windows in `levels`, which close_levels_after
// destroys and deletes. `done` with `chosen` still 0 means the menu was cancelled.
struct Tracking {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<CMenuPopupWnd*> levels;  // outermost first
    bool done = false;
    UINT chosen = 0;
    // The menu opened under a finger still down (a tap on the map offering
    // the points near it): that tap's lift is not a choice, or the row that
    // opened under the finger would be taken unseen.
    bool liftBelongsToOpeningTap = false;
};

// Separators count as not enabled, so the keys step over them and a tap on one chooses nothing.
bool enabled(const MenuItemData& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

CMenu* menu_object(HMENU h) {
    auto it = t_menuObjects.find(h);
    return it == t_menuObjects.end() ? nullptr : it->second;
}

// Size of one row for open_level. The CMenu attached to the menu on this thread measures an
// owner-drawn item; without one the owner window is sent WM_MEASUREITEM.
void measure(HWND owner, HMENU menu, const MenuItemData& it, int& w, int& h) {
    if (it.flags & MF_SEPARATOR) {
        w = 0;
        h = kSeparatorRow;
        return;
    }
    if (it.flags & MF_OWNERDRAW) {
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = ODT_MENU;
        mi.itemID = it.id;
        mi.itemData = it.data;
        if (CMenu* obj = menu_object(menu)) obj->MeasureItem(&mi);
        else if (owner) ::SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
        w = static_cast<int>(mi.itemWidth) + 8;
        // At least one pixel, so a row nobody measured still has a height.
        h = std::max<int>(1, static_cast<int>(mi.itemHeight));
        return;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CSize ext = dc.GetTextExtent(it.text.c_str(), static_cast<int>(it.text.size()));
    // Padding on both sides, 20 pixels on the left where paint puts the check mark, and 20 more
    // for a submenu's arrow: text 100 wide needs 144, or 164 for a popup.
    w = ext.cx + 2 * kMenuPad + kMenuRow / 2 + ((it.flags & MF_POPUP) ? kMenuRow / 2 : 0);
    // A text 20 high gets the 40-pixel row; one 30 high gets 42.
    h = std::max<int>(kMenuRow, ext.cy + 12);
}

void CMenuPopupWnd::paint() {
    PAINTSTRUCT ps;
    CDC dc;
    dc.Attach(::BeginPaint(m_hWnd, &ps));
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    dc.FillSolidRect(&c, GetSysColor(COLOR_MENU));
    // Drawing an owner-drawn item runs the program's code, which may destroy this window, so the
    // window is tested again before each row and before the closing steps.
    for (int i = 0; i < static_cast<int>(items.size()) && ::IsWindow(m_hWnd); ++i) {
        const MenuItemData& it = items[static_cast<size_t>(i)];
        RECT r = row(i);
        if (it.flags & MF_SEPARATOR) {
            dc.FillSolidRect(r.left + 6, (r.top + r.bottom) / 2 - 1, r.right - r.left - 12, 2, GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        const bool sel = i == hot && enabled(it);
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_MENU;
            di.itemID = it.id;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (sel ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                           ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
            // For menu items this field carries the menu handle rather than a window.
            di.hwndItem = reinterpret_cast<HWND>(menu);
            di.hDC = dc.GetSafeHdc();
            di.rcItem = r;
            di.itemData = it.data;
            // Saved and restored around the program's drawing, so that fonts, colours or clipping
            // it leaves selected do not reach the next rows.
            const int saved = dc.SaveDC();
            if (CMenu* obj = menu_object(menu)) obj->DrawItem(&di);
            else if (track && track->owner) ::SendMessage(track->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
            if (::IsWindow(m_hWnd)) dc.RestoreDC(saved);
            continue;
        }
        RECT text{r.left + kMenuRow / 2, r.top, r.right - kMenuPad, r.bottom};
        // The row is painted with empty text and the text is drawn over it below, where its colour
        // can depend on whether the item is enabled.
        kv::ui::ctl::paint_row(dc, RECT{r.left + 2, r.top, r.right - 2, r.bottom}, L"", sel, true);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(!enabled(it) ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        dc.DrawText(it.text.c_str(), -1, &text, DT_VCENTER | DT_SINGLELINE | DT_LEFT);
        if (it.flags & MF_CHECKED) {
            RECT mark{r.left + 6, r.top + kMenuRow / 2 - 5, r.left + 16, r.top + kMenuRow / 2 + 5};
            dc.FillSolidRect(&mark, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
        if (it.flags & MF_POPUP) {
            RECT arrow{r.right - kMenuRow / 2 - 4, r.top, r.right - 4, r.bottom};
            kv::ui::ctl::paint_arrow(dc, arrow, kv::ui::ctl::Arrow::Right,
                                     GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
    }
    if (::IsWindow(m_hWnd)) kv::ui::ctl::paint_frame(dc, c, 2, GetSysColor(COLOR_WINDOWFRAME));
    // The DC comes from BeginPaint and is given back by EndPaint, so the CDC must let go of it
    // before its destructor runs.
    dc.Detach();
    if (::IsWindow(m_hWnd)) ::EndPaint(m_hWnd, &ps);
}

CMenuPopupWnd* open_level(Tracking& t, HMENU menu, int x, int y, UINT align);

// Closes levels from the innermost outward until `level` is the last one open. Null matches no
// level, so it closes them all.
void close_levels_after(Tracking& t, CMenuPopupWnd* level) {
    while (!t.levels.empty() && t.levels.back() != level) {
        CMenuPopupWnd* last = t.levels.back();
        // Taken off the list before it is destroyed, so messages sent during DestroyWindow no
        // longer find it through level_of.
        t.levels.pop_back();
        last->DestroyWindow();
        delete last;
    }
}

// Takes row i as picked, by tap or key. A command ends the tracking, a popup opens its submenu as
// the next level; -1, separators and disabled rows do nothing and the menu stays open.
void choose(Tracking& t, CMenuPopupWnd* level, int i) {
    if (i < 0 || i >= static_cast<int>(level->items.size())) return;
    const MenuItemData& it = level->items[static_cast<size_t>(i)];
    if (!enabled(it)) return;
    if (it.flags & MF_POPUP) {
        // Submenus opened from another row go first, so the new one directly follows `level` in
        // the list.
        close_levels_after(t, level);
        level->hot = i;
        level->Invalidate(FALSE);
        RECT r = level->row(i);
        // The submenu's top left corner is put at the row's top right; open_level moves it if it
        // would leave the screen.
        POINT p{r.right, r.top};
        ::ClientToScreen(level->m_hWnd, &p);
        open_level(t, it.sub, p.x, p.y, TPM_LEFTALIGN | TPM_TOPALIGN);
        return;
    }
    // This just records the choice. The loop in TrackPopupMenu sees `done` and closes the windows
    // once this call has returned, so the window handling the tap is not deleted under itself.
    t.chosen = it.id;
    t.done = true;
}

LRESULT CMenuPopupWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased because paint fills the whole client area itself.
        return 1;
    case WM_NCHITTEST:
        // The border counts as client area too, so presses there arrive as the ordinary mouse
        // messages handled below.
        return HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
        const int i = row_at(kv::ui::ctl::point_of(lParam));
        if (i != hot) {
            hot = i;
            Invalidate(FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (track) choose(*track, this, row_at(kv::ui::ctl::point_of(lParam)));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Opens `menu` as the next level at screen point x, y, placed by the TPM_ bits in `align`. Returns
// null, with nothing added to the list, if the menu is gone or empty or the window cannot be
// created.
CMenuPopupWnd* open_level(Tracking& t, HMENU menu, int x, int y, UINT align) {
    auto data = find_menu(menu);
    if (!data) return nullptr;
    // Sent before the items are copied, so the owner can still fill, grey or check them. The low
    // word is the number of levels already open, 0 for the outermost.
    if (t.owner && !(t.flags & TPM_NONOTIFY))
        ::SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                      MAKELPARAM(static_cast<int>(t.levels.size()), 0));
    // Looked up again because the owner's handler may have destroyed the menu.
    data = find_menu(menu);
    if (!data || data->items.empty()) return nullptr;
    auto* w = new CMenuPopupWnd;
    w->track = &t;
    w->menu = menu;
    w->items = data->items;
    // Height starts with the 2 pixels above the first row and 2 below the last: rows of 40, 9 and
    // 40 make a window 93 high.
    int width = 0, height = 4;
    std::wstring texts;
    for (const MenuItemData& it : w->items) {
        int iw = 0, ih = 0;
        measure(t.owner, menu, it, iw, ih);
        w->heights.push_back(ih);
        width = std::max(width, iw);
        height += ih;
        if (!(it.flags & (MF_SEPARATOR | MF_OWNERDRAW))) texts += (texts.empty() ? L"" : L" | ") + it.text;
    }
    width = std::max(width + 4, 4 * kMenuRow);
    const SIZE size = kv::ui::screen_size();
    const RECT screen{0, 0, size.cx, size.cy};
    if (align & TPM_RIGHTALIGN) x -= width;
    else if (align & TPM_CENTERALIGN) x -= width / 2;
    if (align & TPM_BOTTOMALIGN) y -= height;
    else if (align & TPM_VCENTERALIGN) y -= height / 2;
    // Keeps the window on the screen: on one 480 wide, a menu 200 wide asked for at 400 opens at
    // 280. The inner max keeps the upper bound from falling below the lower, which std::clamp
    // requires; a menu wider than the screen opens at 0.
    x = std::clamp<int>(x, screen.left, std::max<int>(screen.left, screen.right - width));
    y = std::clamp<int>(y, screen.top, std::max<int>(screen.top, screen.bottom - height));
    // The window's text lists the items, so a menu left open is reported
    // with what it offered.
    if (!w->CreateEx(WS_EX_TOPMOST, nullptr, texts.c_str(), WS_POPUP | WS_BORDER, x, y, width, height,
                     t.owner ? t.owner : nullptr, 0)) {
        delete w;
        return nullptr;
    }
    t.levels.push_back(w);
    // Ending its modal state (as a script does with a menu it cannot
    // answer) cancels the menu.
    w->m_nFlags |= WF_CONTINUEMODAL;
    // Shown without activation, so the active window stays active while the menu is up.
    w->ShowWindow(SW_SHOWNOACTIVATE);
    return w;
}

// Null means the window is not part of the open menu, which is how TrackPopupMenu tells a tap
// outside.
CMenuPopupWnd* level_of(Tracking& t, HWND h) {
    for (CMenuPopupWnd* l : t.levels)
        if (l->m_hWnd == h) return l;
    return nullptr;
}

// Keys while a menu is open go to the innermost level.
void menu_key(Tracking& t, WPARAM vk) {
    if (t.levels.empty()) return;
    CMenuPopupWnd* l = t.levels.back();
    const int n = static_cast<int>(l->items.size());
    // Moves the highlight to the next enabled row in direction `dir`, wrapping at the ends. With k
    // up to n it may come back to where it started, and if no row is enabled nothing changes.
    auto step = [&](int dir) {
        for (int k = 1; k <= n; ++k) {
            // With no highlight, down starts before the first row and up after the last. For n =
            // 3, down gives (-1 + 1 + 6) % 3 = 0 and up gives (3 - 1 + 6) % 3 = 2. Adding n * 2
            // keeps the sum from going negative, where % would give a negative index.
            const int i = ((l->hot < 0 ? (dir > 0 ? -1 : n) : l->hot) + dir * k + n * 2) % n;
            if (enabled(l->items[static_cast<size_t>(i)])) {
                l->hot = i;
                l->Invalidate(FALSE);
                return;
            }
        }
    };
    switch (vk) {
    case VK_DOWN: step(1); break;
    case VK_UP: step(-1); break;
    case VK_RIGHT:
    case VK_RETURN: choose(t, l, l->hot); break;
    case VK_LEFT:
        // Closes down to the second innermost level; the outermost is not closed by this key.
        if (t.levels.size() > 1) close_levels_after(t, t.levels[t.levels.size() - 2]);
        break;
    case VK_ESCAPE:
        // Escape steps back one level at a time, and at the outermost it ends the tracking with
        // nothing chosen.
        if (t.levels.size() > 1) close_levels_after(t, t.levels[t.levels.size() - 2]);
        else t.done = true;
        break;
    default: break;
    }
}

// The menu being tracked on this thread, or null. It lets the kv::ui queries below see the open
// levels, and makes a nested TrackPopupMenu on the same thread return FALSE.
thread_local Tracking* t_tracking = nullptr;

}  // namespace

// Runs its own message loop until something is chosen or the menu is cancelled, so the caller is
// blocked while its windows keep getting messages.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
    if (!find_menu(menu) || t_tracking) return FALSE;
    Tracking t;
    t.owner = ::IsWindow(owner) ? owner : nullptr;
    t.flags = flags;
    // A negative key state means the button is down now.
    t.liftBelongsToOpeningTap = ::GetKeyState(VK_LBUTTON) < 0;
    t_tracking = &t;
    // Closes the levels and clears t_tracking on every way out, the failed open below included. It
    // is declared after `t`, so it is destroyed first, while `t` still exists.
    struct Reset {
        Tracking& t;
        ~Reset() {
            close_levels_after(t, nullptr);
            t_tracking = nullptr;
        }
    } reset{t};
    if (!open_level(t, menu, x, y, flags)) return FALSE;
    // Every level must still have its window and its modal flag; if the program destroys one or
    // ends its modal state, the whole menu is cancelled.
    auto open = [&t] {
        for (CMenuPopupWnd* l : t.levels)
            if (!(l->m_nFlags & WF_CONTINUEMODAL) || !::IsWindow(l->m_hWnd)) return false;
        return !t.levels.empty();
    };
    while (!t.done && open()) {
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Posted again so that the loop outside this one also gets to see the quit.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Keys go to the menu and are not dispatched, so the window with the focus does not
            // act on them. The releases and characters below are dropped for the same reason.
            if (msg.message == WM_KEYDOWN) {
                menu_key(t, msg.wParam);
                continue;
            }
            if (msg.message == WM_KEYUP || msg.message == WM_CHAR) continue;
            if (msg.message == WM_LBUTTONUP && t.liftBelongsToOpeningTap) {
                t.liftBelongsToOpeningTap = false;
                // Lifted over the menu it is dropped; elsewhere (the field
                // that opened the menu holds the mouse) it ends that tap.
                if (level_of(t, msg.hwnd)) continue;
            }
            // A fresh press means the opening tap is over, so the next lift may choose a row.
            if (msg.message == WM_LBUTTONDOWN) t.liftBelongsToOpeningTap = false;
            if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) && !level_of(t, msg.hwnd)) {
                // A tap outside closes the menu and goes no further.
                break;
            }
            if (msg.message == WM_CANCELMODE) break;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            continue;
        }
        // `levels` is not empty here, since open() was tested at the top of this pass and no
        // message has been handled since. While idle work reports true the queue is polled again
        // instead of waiting.
        if (kv::ui::run_modal_idle(t.levels.back())) continue;
        ::WaitMessage();
    }
    // Leaving the loop by a break or a closed window counts as choosing nothing.
    const UINT chosen = t.done ? t.chosen : 0;
    close_levels_after(t, nullptr);
    // The caller gets the command id itself and no WM_COMMAND is posted. Without this flag the
    // result just tells whether something was chosen.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The owner is tested again because it may have been destroyed while the loop ran.
    if (chosen && t.owner && ::IsWindow(t.owner)) ::PostMessage(t.owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

bool kv::ui::is_menu_window(HWND h) {
    return t_tracking && level_of(*t_tracking, h) != nullptr;
}

// True from the moment a command is picked until TrackPopupMenu has cleaned up; a cancelled menu
// does not count.
bool kv::ui::menu_choice_made() { return t_tracking && t_tracking->done && t_tracking->chosen; }

HWND kv::ui::innermost_menu_window() {
    return t_tracking && !t_tracking->levels.empty() ? t_tracking->levels.back()->m_hWnd : nullptr;
}

// Finds a command shown in this very level and gives its row in the window's client coordinates.
// Commands inside submenus are left to menu_path_row.
bool kv::ui::menu_item_row(HWND menuWindow, UINT id, RECT* row) {
    if (!t_tracking) return false;
    CMenuPopupWnd* l = level_of(*t_tracking, menuWindow);
    if (!l) return false;
    for (int i = 0; i < static_cast<int>(l->items.size()); ++i) {
        const MenuItemData& it = l->items[static_cast<size_t>(i)];
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) {
            *row = l->row(i);
            return true;
        }
    }
    return false;
}

// Finds the popup row whose submenu holds command `id` at some depth. Opening that row and asking
// again with the new innermost window leads, level by level, to where menu_item_row finds the
// command.
bool kv::ui::menu_path_row(HWND menuWindow, UINT id, RECT* row) {
    if (!t_tracking) return false;
    CMenuPopupWnd* l = level_of(*t_tracking, menuWindow);
    if (!l) return false;
    for (int i = 0; i < static_cast<int>(l->items.size()); ++i) {
        const MenuItemData& it = l->items[static_cast<size_t>(i)];
        if ((it.flags & MF_POPUP) && locate(find_menu(it.sub), id, MF_BYCOMMAND, nullptr)) {
            *row = l->row(i);
            return true;
        }
    }
    return false;
}

// Separators are left out; popup rows are listed with id 0.
std::vector<std::pair<UINT, CString>> kv::ui::menu_window_items(HWND menuWindow) {
    std::vector<std::pair<UINT, CString>> out;
    if (!t_tracking) return out;
    if (CMenuPopupWnd* l = level_of(*t_tracking, menuWindow))
        for (const MenuItemData& it : l->items)
            if (!(it.flags & MF_SEPARATOR)) out.emplace_back(it.id, CString(it.text.c_str()));
    return out;
}

// ---------------------------------------------------------------------------
CMenu::~CMenu() {
    // A temporary wrapper does not own its handle, so just an attached object destroys its menu
    // here.
    if (m_hMenu && !m_temporary) DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU h) { return menu_object(h); }

// Gives the attached object if there is one, otherwise a temporary wrapper. Repeated calls for a
// handle return the same wrapper, which stays valid until the menu is destroyed, so callers must
// not delete it.
CMenu* CMenu::FromHandle(HMENU h) {
    if (!IsMenu(h)) return nullptr;
    if (CMenu* p = menu_object(h)) return p;
    auto& slot = t_tempMenus[h];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = h;
        slot->m_temporary = true;
    }
    return slot.get();
}

// Takes ownership of the handle. It refuses if this object already has a menu, the handle is not a
// live menu, or another object on this thread is attached to it.
BOOL CMenu::Attach(HMENU h) {
    if (m_hMenu || !IsMenu(h) || menu_object(h)) return FALSE;
    m_hMenu = h;
    t_menuObjects[h] = this;
    return TRUE;
}

// Gives the handle back to the caller, who then has to destroy it. The map entry is removed only
// if it names this object, as a temporary wrapper has no entry there.
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (h && menu_object(h) == this) t_menuObjects.erase(h);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }
BOOL CMenu::LoadMenu(LPCTSTR name) { return Attach(::LoadMenu(AfxGetResourceHandle(), name)); }
// Detached first, so the object is already empty when the global function runs; with no menu
// attached the result is FALSE.
BOOL CMenu::DestroyMenu() {
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}
BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCTSTR t) { return ::AppendMenu(m_hMenu, f, id, t); }
BOOL CMenu::InsertMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR t) { return ::InsertMenu(m_hMenu, p, f, id, t); }
BOOL CMenu::ModifyMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR t) { return ::ModifyMenu(m_hMenu, p, f, id, t); }
BOOL CMenu::RemoveMenu(UINT p, UINT f) { return ::RemoveMenu(m_hMenu, p, f); }
BOOL CMenu::DeleteMenu(UINT p, UINT f) { return ::DeleteMenu(m_hMenu, p, f); }
// A missing menu's -1 becomes 0xFFFFFFFF in the unsigned result.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int p) const { return ::GetMenuItemID(m_hMenu, p); }
UINT CMenu::GetMenuState(UINT id, UINT f) const { return ::GetMenuState(m_hMenu, id, f); }
int CMenu::GetMenuString(UINT id, LPTSTR s, int n, UINT f) const { return ::GetMenuString(m_hMenu, id, s, n, f); }
// The first call asks for the length, the second copies. For "Open" n is 4, and n + 1 = 5 is
// passed so that the terminator fits without cutting the text.
int CMenu::GetMenuString(UINT id, CString& s, UINT f) const {
    const int n = ::GetMenuString(m_hMenu, id, nullptr, 0, f);
    ::GetMenuString(m_hMenu, id, s.GetBufferSetLength(n), n + 1, f);
    s.ReleaseBuffer(n);
    return n;
}
// Returns null when the position holds no submenu. Otherwise the result usually is a temporary
// wrapper owned by the thread's map.
CMenu* CMenu::GetSubMenu(int p) const { return FromHandle(::GetSubMenu(m_hMenu, p)); }
UINT CMenu::EnableMenuItem(UINT id, UINT e) { return ::EnableMenuItem(m_hMenu, id, e); }
UINT CMenu::CheckMenuItem(UINT id, UINT c) { return ::CheckMenuItem(m_hMenu, id, c); }
BOOL CMenu::TrackPopupMenu(UINT f, int x, int y, CWnd* w, LPCRECT r) {
    return ::TrackPopupMenu(m_hMenu, f, x, y, 0, w ? w->m_hWnd : nullptr, r);
}
// Does nothing by default, yet paint calls it instead of sending WM_DRAWITEM to the owner whenever
// an object is attached to the menu, so such a class has to override it for its items to be drawn.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
// Likewise leaves the sizes at zero, which measure turns into a row 8 wide and 1 high.
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
