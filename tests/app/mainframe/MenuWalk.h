// Walks the program's button-page menus as the surveyor meets them: every menu
// opened through its own entry point of the menu builder, and every entry of it
// brought on screen with the page's scroll bar. A test checks what it needs
// of each entry through the visit callback (that it can be seen and tapped;
// what it opens).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MenuApp.h"
#include "framework/TestDriver.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

namespace kvtest {

// A menu and how the surveyor opens it.
struct MenuToWalk {
    const char* name;
    // Opens the menu through the builder; the walk's handler answers it.
    std::function<void(CMenuApp&)> open;
};

inline std::vector<MenuToWalk> every_menu()
{
    return {
        {"main", [](CMenuApp& m) { m.ShowMainMenu(); }},
        {"settings", [](CMenuApp& m) { m.ShowSettingsMenu(); }},
        {"survey", [](CMenuApp& m) { m.ShowSurveyMenu(); }},
        {"calculations", [](CMenuApp& m) { m.ShowCalculationsMenu(); }},
        {"staking", [](CMenuApp& m) { m.ShowStakingMenu(); }},
        {"data management", [](CMenuApp& m) { m.ShowDataManagementMenu(); }},
        {"import/export", [](CMenuApp& m) { m.ShowImportExportMenu(); }},
        {"staking tool", [](CMenuApp& m) { m.ShowStakingToolMenu(); }},
        {"stake method", [](CMenuApp& m) { m.ChooseStakeMethod(); }},
    };
}

// One entry on screen: its place in the menu's list, its caption, and the
// window of its button, scrolled into view.
struct MenuEntryOnScreen {
    int index;
    CString caption;
    HWND button;
};

// The page button that shows the menu's item `index`, null when none does.
inline CBtn* button_of_item(CMenu1Dlg& menu, int index)
{
    CMenu2Dlg* page = menu.GetPage();
    for (int i = 0; page && i < CMenu2Dlg::kMaxButtons; ++i)
        if (page->GetButton(i) && page->MapIndex(i) == index)
            return page->GetButton(i);
    return nullptr;
}

// True when the button lies wholly inside the page's client area.
inline bool wholly_in_view(CMenu2Dlg& page, CBtn& button)
{
    CRect area, rect;
    page.GetClientRect(&area);
    button.GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    CRect both;
    return both.IntersectRect(&area, &rect) && both == rect;
}

// Scrolls the page with taps on its scroll bar's arrows, as a person would,
// until the item's button is wholly in view; fails the test when it cannot
// be brought there.
inline HWND bring_into_view(kv::ui::test::Session& session, kv::ui::test::WindowDriver& d, CMenu1Dlg& menu,
                            int index)
{
    session.pump();
    CMenu2Dlg* page = menu.GetPage();
    CBtn* button = button_of_item(menu, index);
    if (!page || !button) {
        ADD_FAILURE() << "no button shows item " << index;
        return nullptr;
    }
    // At most one tap per row each way, twice over.
    const int most = 4 * (menu.GetItemCount() + 1);
    for (int taps = 0; taps < most && !wholly_in_view(*page, *button); ++taps) {
        CRect rect, area;
        button->GetWindowRect(&rect);
        page->GetWindowRect(&area);
        if (!page->GetScrollBar().IsWindowVisible())
            break;
        const CRect bar = d.rect(IDC_MENU_SCROLL);
        const bool down = rect.bottom > area.bottom;
        d.tap(bar.CenterPoint().x, down ? bar.bottom - 3 : bar.top + 3);
    }
    if (!wholly_in_view(*page, *button)) {
        CRect rect;
        button->GetWindowRect(&rect);
        page->ScreenToClient(&rect);
        CRect area;
        page->GetClientRect(&area);
        ADD_FAILURE() << "item " << index << " (" << menu.GetCaption(index).ToUtf8() << ") cannot be brought on screen: "
                      << "button at " << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom
                      << ", page " << area.Width() << " x " << area.Height();
        return nullptr;
    }
    return button->m_hWnd;
}

// Opens every menu and brings each of its entries on screen in turn, handing
// each to visit; the menu is then left through its Cancel or Close button
// (the main menu through OK), so no entry is run.
inline void walk_every_menu(kv::ui::test::Session& session, CMenuApp& menus,
                            const std::function<void(const char* menu, kv::ui::test::WindowDriver& d,
                                                     const MenuEntryOnScreen& entry)>& visit)
{
    for (const MenuToWalk& walk : every_menu()) {
        SCOPED_TRACE(walk.name);
        bool shown = false;
        session.on<CMenu1Dlg>([&](kv::ui::test::WindowDriver& d) {
            shown = true;
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            ASSERT_NE(menu, nullptr);
            EXPECT_GT(menu->GetItemCount(), 0);
            for (int k = 0; k < menu->GetItemCount(); ++k) {
                const HWND button = bring_into_view(session, d, *menu, k);
                if (button)
                    visit(walk.name, d, MenuEntryOnScreen{k, menu->GetCaption(k), button});
            }
            d.click(menu->GetOkButton() && d.is_visible(IDOK) ? IDOK : IDCANCEL);
        });
        walk.open(menus);
        EXPECT_TRUE(shown) << walk.name << " menu was not shown";
    }
}

// Taps the button of the menu page on screen that reads the text of string
// `caption`, as a surveyor picks an entry by what it says; a failure when no
// button reads it.
inline void tap_item(kv::ui::test::Session& session, kv::ui::test::WindowDriver& d, UINT caption)
{
    session.pump();
    auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetPage(), nullptr);
    const CString text{CLoadStr(caption)};
    for (int i = 0; i < CMenu2Dlg::kMaxButtons; ++i) {
        CBtn* button = menu->GetPage()->GetButton(i);
        if (!button)
            break;
        CString shown;
        button->GetWindowText(shown);
        if (shown == text) {
            d.click(IDC_MENU_FIRST_ITEM + i);
            return;
        }
    }
    ADD_FAILURE() << "no menu button reads " << text.ToUtf8();
}

}  // namespace kvtest
