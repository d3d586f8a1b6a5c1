// The application's menu tree as the surveyor walks it with a project open:
// sub-menus that come back, leave or arm the main menu for when a tool
// closes, the number keys, the staking menus, the exit question and the
// shortcut keys and user button that reach the same commands.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "MenuWalk.h"
#include "ProjectFrame.h"
#include "../core/FakePort.h"
#include "app/coordsys/GeoCalcDlg.h"
#include "app/core/PageSettingsMisc.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/roads/SurfaceSelectDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "framework/session.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

using kvtest::tap_item;

namespace {

CMenu1Dlg* menu_of(WindowDriver& d) { return dynamic_cast<CMenu1Dlg*>(d.wnd()); }

std::vector<int> commands_of(WindowDriver& d)
{
    std::vector<int> commands;
    CMenu1Dlg* menu = menu_of(d);
    for (int i = 0; menu && i < menu->GetItemCount(); ++i)
        commands.push_back(menu->GetCommand(i));
    return commands;
}

struct MenuTest : kvtest::ProjectFrameTest {
    CMenuApp* menus() { return app().GetMenuApp(); }

    // The main menu, shown next: chooses the sub-menu of caption.
    void expect_main_menu_choosing(UINT caption)
    {
        session().on<CMenu1Dlg>([this, caption](WindowDriver& d) {
            EXPECT_EQ(menu_of(d)->GetItemCount(), 9);
            tap_item(session(), d, caption);
        });
    }
    // The main menu, shown next: OK, back to the map.
    void expect_main_menu_closed(int* shown = nullptr)
    {
        session().on<CMenu1Dlg>([shown](WindowDriver& d) {
            EXPECT_EQ(menu_of(d)->GetItemCount(), 9);
            if (shown)
                ++*shown;
            d.click(IDOK);
        });
    }
};

}  // namespace

TEST_F(MenuTest, ASubMenuOfBackItemsComesBackToTheMainMenu)
{
    // Settings, then the keyboard shortcuts (back): the main menu again.
    expect_main_menu_choosing(20337);
    session().on<CMenu1Dlg>([this](WindowDriver& d) {
        // The settings menu has no command 2.
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 1, 3, 4, 5}));
        EXPECT_EQ(menu_of(d)->GetTitle(), CString(CLoadStr(20337)));
        tap_item(session(), d, 20414);
    });
    session().on<CKeyMapDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    // Cancel in a sub-menu is back as well.
    expect_main_menu_choosing(20342);
    session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    // The coordinate calculator is a back item of the calculations menu.
    expect_main_menu_choosing(20342);
    session().on<CMenu1Dlg>([this](WindowDriver& d) { tap_item(session(), d, 20470); });
    // The test's program folder has no coordinate-system dictionaries: the
    // calculator says so and closes.
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    int shown = 0;
    expect_main_menu_closed(&shown);

    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menus()->GetReturnToMenu(), 0);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// A settings page left by Cancel goes back to the settings menu, where the
// surveyor came from; applied, it goes on to the main menu.
TEST_F(MenuTest, CancelInTheUnitsPageGoesBackToTheSettings)
{
    expect_main_menu_choosing(20337);
    int settingsShown = 0;
    auto settings_choosing_units = [&] {
        session().on<CMenu1Dlg>([&](WindowDriver& d) {
            ++settingsShown;
            EXPECT_EQ(menu_of(d)->GetTitle(), CString(CLoadStr(20337)));
            tap_item(session(), d, 20402);
        });
    };
    settings_choosing_units();
    session().on<CPageSettingsMisc>([](WindowDriver& d) { d.click(IDCANCEL); });
    settings_choosing_units();
    session().on<CPageSettingsMisc>([](WindowDriver& d) { d.click(IDOK); });
    int mainShown = 0;
    expect_main_menu_closed(&mainShown);

    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(settingsShown, 2);
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(MenuTest, AnArmedToolBringsTheMainMenuBackWhenItClosesAndTheSkipFlagWinsOnce)
{
    expect_main_menu_choosing(20352);
    session().on<CMenu1Dlg>([this](WindowDriver& d) { tap_item(session(), d, 20411); });
    frame()->GetTopoToolbar1()->OnMenu();
    // The drawing tool runs; the menus are armed.
    EXPECT_EQ(frame()->GetUIMode(), 16);
    EXPECT_EQ(menus()->GetReturnToMenu(), 1);

    // A tool opened from the view control bar closes: the menu stays shut
    // once and the armed return waits.
    menus()->SetSkipReturn(1);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    session().pump();
    EXPECT_EQ(menus()->GetReturnToMenu(), 1);
    EXPECT_EQ(menus()->GetSkipReturn(), 0);

    // The next tool that closes brings the main menu back, disarmed.
    int shown = 0;
    expect_main_menu_closed(&shown);
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    session().pump();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menus()->GetReturnToMenu(), 0);
}

TEST_F(MenuTest, LeaveItemsEndTheMenusWithoutArmingThem)
{
    // Surface staking: Cancel in the surface choice is back to the main menu.
    expect_main_menu_choosing(20344);
    session().on<CMenu1Dlg>([this](WindowDriver& d) { tap_item(session(), d, 20365); });
    session().on<CSurfaceSelectDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    expect_main_menu_closed();
    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(menus()->GetReturnToMenu(), 0);
    EXPECT_EQ(session().pending_handlers(), 0u);

    // Parcels leaves without arming.
    expect_main_menu_choosing(20348);
    session().on<CMenu1Dlg>([this](WindowDriver& d) {
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 1, 2, 3}));
        tap_item(session(), d, 20449);
    });
    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(menus()->GetReturnToMenu(), 0);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(MenuTest, NumberKeysFollowMenuShortcuts)
{
    // Off: a digit chooses nothing and no button shows a key.
    menus()->SetMenuShortcuts(0);
    session().on<CMenu1Dlg>([](WindowDriver& d) {
        EXPECT_EQ(menu_of(d)->m_bNumberKeys, 0);
        d.press('1');
        EXPECT_TRUE(d.exists());
        d.click(IDOK);
    });
    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(session().pending_handlers(), 0u);

    // On: 9 opens import/export, whose eleventh item, key B, is the
    // shapefile import.
    menus()->SetMenuShortcuts(1);
    session().on<CMenu1Dlg>([](WindowDriver& d) {
        EXPECT_EQ(menu_of(d)->m_bNumberKeys, 1);
        EXPECT_EQ(menu_of(d)->m_bColumnMajor, 1);
        d.press('9');
    });
    int chosen = -1;
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 10, 11, 12}));
        d.press('B');
        chosen = menu_of(d)->GetSelectedCommand();
    });
    session().on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
    expect_main_menu_closed();
    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(chosen, 14);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(MenuTest, StakingMenusOfferTheHeightPresetsOnlyWithADeviceThatUsesThem)
{
    T2* t2 = app().GetT2();
    ASSERT_NE(t2, nullptr);
    t2->SetHeightPresetFlag(0);
    session().on<CMenu1Dlg>([](WindowDriver& d) {
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(menu_of(d)->m_bNumberKeys, 0);
        d.click(IDCANCEL);
    });
    menus()->ShowStakingToolMenu();

    t2->SetHeightPresetFlag(1);
    session().on<CMenu1Dlg>([](WindowDriver& d) {
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 7, 8, 9, 10, 1, 2, 3, 4}));
        d.click(IDCANCEL);
    });
    menus()->ShowStakingToolMenu();

    // Point staking from the staking menu asks for the method first.
    StkManager* stk = app().GetStkManager();
    stk->SetStakeType(1);
    expect_main_menu_choosing(20344);
    session().on<CMenu1Dlg>([this](WindowDriver& d) { tap_item(session(), d, 20361); });
    session().on<CMenu1Dlg>([this](WindowDriver& d) {
        EXPECT_EQ(commands_of(d), (std::vector<int>{0, 1, 2, 3, 4}));
        tap_item(session(), d, 15653);
    });
    // Without a connected instrument staking asks for one and stops.
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    session().on<CInstProfDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    frame()->GetTopoToolbar1()->OnMenu();
    EXPECT_EQ(stk->GetStakeType(), 5);
    EXPECT_EQ(menus()->GetReturnToMenu(), 1);
    EXPECT_EQ(session().pending_handlers(), 0u);
    menus()->SetReturnToMenu(0);

    // Cancelling the chooser keeps the type set before.
    session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    menus()->ChooseStakeMethod();
    EXPECT_EQ(stk->GetStakeType(), 5);
    t2->SetHeightPresetFlag(0);
}

TEST_F(MenuTest, CancelInTheMainMenuAsksBeforeEndingTheProgram)
{
    // No: the main menu again.
    session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    expect_main_menu_closed();
    menus()->OpenMainMenu();
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(session().pending_handlers(), 0u);

    // Yes: the program is shut down.
    session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
    HWND main = frame()->m_hWnd;
    menus()->OpenMainMenu();
    session().pump();
    EXPECT_FALSE(::IsWindow(main));
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// The end of the session asked for while an export runs from the menus: the
// main menu the export comes back to is not shown again (every menu would
// end at once and the exit question with it, round and round), so the end
// runs at the message loop as soon as the export has put its work away. In
// a process of its own, which the end finishes; a menu shown fails there.
TEST_F(MenuTest, TheMainMenuGivesWayToTheEndOfTheSession)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        int code = 10;
        try {
            {
                const kv::ui::StoppableOperation exporting([] {});
                if (!kv::ui::defer_session_end([] { ::_exit(0); }))
                    ::_exit(11);
                menus()->OpenMainMenu();
                code = 12;
            }
            MSG m;
            for (int n = 0; n < 1000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n)
                ::DispatchMessage(&m);
            code = 13;
        } catch (...) {
            code = 14;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11 no end waited, 13 the end did not come, 14 a menu was shown";
}

TEST_F(MenuTest, AShortcutKeyAndTheUserButtonRunTheirCommands)
{
    // H, the default key of the main menu, pressed over the map.
    int shown = 0;
    expect_main_menu_closed(&shown);
    frame()->SetUIMode(3);
    WindowDriver(session(), frame()->m_hWnd).press('H');
    EXPECT_EQ(shown, 1);

    // The same key typed into the next point's identifier is text.
    CWnd* field = frame()->GetTopoToolbar1()->GetDlgItem(IDC_TOPO_POINT_ID);
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    WindowDriver(session(), frame()->m_hWnd).press('H');
    EXPECT_EQ(shown, 1);
    frame()->SetFocus();

    // The user button runs the command it was given: here the main menu.
    app().GetKeyMap()->SetUserButton(28);
    expect_main_menu_closed(&shown);
    frame()->GetTopoToolbar1()->SendMessage(WM_COMMAND, IDC_TOPO_ACTION, 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST(MenuItems, AnItemNoButtonCouldShowIsRefused)
{
    CMenu1Dlg menu;
    for (int i = 0; i < CMenu2Dlg::kMaxButtons; ++i)
        ASSERT_EQ(menu.AddItem(L"Item", i, 0), i);
    EXPECT_EQ(menu.AddItem(L"One too many", 99, 0), -1);
    EXPECT_EQ(menu.GetItemCount(), CMenu2Dlg::kMaxButtons);
}
