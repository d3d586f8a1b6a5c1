// Menus: popup menus built in code or loaded, tracked on screen until the
// user chooses a command, with owner drawing of their items.
#pragma once

#include <functional>

#include "core/CString.h"
#include "framework/CWnd.h"
#include "framework/winctrl.h"

typedef struct HMENU__* HMENU;

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPCTSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif

#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_OWNERDRAW 0x0100
#define MF_SEPARATOR 0x0800
#define MF_HILITE 0x0080

#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_LEFTBUTTON 0x0000
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus; FALSE for a stale handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// idOrPopup: the command id, or the submenu's handle with MF_POPUP (the menu
// then owns it). text: the item's text, or with MF_OWNERDRAW its item data.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCTSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text);
// RemoveMenu keeps a submenu alive (the caller owns it again); DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a popup item or a bad position; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPTSTR buffer, int maxCount, UINT flags);
// The item's MF_ flags; 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous MF_GRAYED/MF_DISABLED state, 0xFFFFFFFF for no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// x, y in screen pixels. Shows the menu and runs messages until the user
// chooses a command or cancels (a tap outside, Escape). With TPM_RETURNCMD
// returns the command (0 for none); otherwise sends WM_COMMAND to the owner
// and returns nonzero when a command was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT notUsed);
// A menu resource by number (MAKEINTRESOURCE) or name; NULL without a
// loader or when the module has none. The resource layer installs the loader.
HMENU LoadMenu(HINSTANCE instance, LPCTSTR name);
using MenuLoader = std::function<HMENU(HINSTANCE instance, LPCTSTR name)>;
namespace kv::ui {
MenuLoader set_menu_loader(MenuLoader loader);
}  // namespace kv::ui

class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    // Destroys the menu it holds.
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The object attached to a menu, or a temporary one kept until the menu
    // is destroyed; null for NULL or a stale handle.
    static CMenu* FromHandle(HMENU hMenu);
    static CMenu* FromHandlePermanent(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // From the resource handle's module.
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // x, y in screen pixels; see ::TrackPopupMenu.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // Owner-drawn items (MF_OWNERDRAW) are measured and drawn here; sizes in
    // pixels.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

private:
    bool m_temporary = false;
};

namespace kv::ui {
// The popup window of a menu being tracked, for the test driver: whether a
// window is one, and where an item's row lies in it (client pixels). An item
// inside a submenu is found after the submenu's row was tapped open.
bool is_menu_window(HWND hwnd);
bool menu_item_row(HWND menuWindow, UINT commandId, RECT* row);
// Whether the menu being tracked has its answer (a command was chosen).
bool menu_choice_made();
// The innermost open level of the menu being tracked, NULL when none is.
HWND innermost_menu_window();
// The command ids and texts of the items a menu window shows.
std::vector<std::pair<UINT, CString>> menu_window_items(HWND menuWindow);
// The submenu row leading to a command, in the given menu window; false when
// the command is not below one of its popup items.
bool menu_path_row(HWND menuWindow, UINT commandId, RECT* row);
}  // namespace kv::ui
