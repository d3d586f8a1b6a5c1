/*
 * Drives CMenu1Dlg through a scripted session and checks which command a tap or key press yields.
 * The handler queued with on<CMenu1Dlg> has to be in place before ShowMenu, which returns only
 * once that handler has closed the menu. The outcome is then read from the return value, 8 for a
 * choice or IDCANCEL, and from GetSelectedCommand. Since fill gives item i the command 100 + i, an
 * expected command follows from the item's index.
 */
#include "DialogKitApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "ui/CBtn.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;

namespace {

using MenuTest = DialogKitTest;

void fill(CMenu1Dlg& menu, int count)
{
    for (int i = 0; i < count; ++i) {
        CString caption;
        caption.Format(L"Item %d", i);
        menu.AddItem(caption, 100 + i, 0);
    }
}

// The window of the page's button i.
HWND button(CMenu1Dlg& menu, int i)
{
    CMenu2Dlg* page = menu.GetPage();
    // Null while the page or the button is absent, so a handler can assert on the result before
    // using it.
    return page && page->GetButton(i) ? page->GetButton(i)->m_hWnd : nullptr;
}

}  // namespace

TEST_F(MenuTest, ChoosingAnItemEndsWithEightAndItsCommandAndTheMenuRunsAgain)
{
    CMenu1Dlg menu;
    fill(menu, 4);
    EXPECT_EQ(menu.GetSelectedCommand(), -1);
    run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
        // Shown without buttons: only Cancel, whatever layout was set.
        EXPECT_EQ(menu.GetOkButton(), nullptr);
        EXPECT_TRUE(d.is_visible(IDCANCEL));
        run.session.pump();
        ASSERT_NE(button(menu, 2), nullptr);
        EXPECT_EQ(d.text(IDC_MENU_FIRST_ITEM + 2), L"Item 2");
        d.click(IDC_MENU_FIRST_ITEM + 2);
    });
    EXPECT_EQ(menu.ShowMenu(0), 8);
    EXPECT_EQ(menu.GetSelectedCommand(), 102);
    EXPECT_EQ(menu.GetPage(), nullptr);

    run.session.on<CMenu1Dlg>([&](WindowDriver& d) { d.click(IDCANCEL); });
    EXPECT_EQ(menu.ShowMenu(0), IDCANCEL);
    // The same object ran before and held 102; a cancelled run must not leave that choice behind.
    EXPECT_EQ(menu.GetSelectedCommand(), -1);
}

TEST_F(MenuTest, HomeButtonGivesNinetyNine)
{
    CMenu1Dlg menu;
    fill(menu, 2);
    menu.SetButtonLayout(3);
    menu.SetExtraButton(L"Home", 0, 0);
    run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDOK));
        d.click(IDC_XG_EXTRA);
    });
    // The extra button ends the menu with 8 just as an item does; only command 99, outside the 100
    // and 101 of fill, tells them apart.
    EXPECT_EQ(menu.ShowMenu(1), 8);
    EXPECT_EQ(menu.GetSelectedCommand(), 99);
}

TEST_F(MenuTest, NumberKeysChooseTheFirstTwelveItems)
{
    const struct {
        UINT key;
        int command;  // -1: the menu stays open
    } cases[] = {{'1', 100}, {'9', 108}, {'C', 111}, {'D', -1}};
    for (const auto& c : cases) {
        CMenu1Dlg menu;
        // Fourteen items reach past the twelve keys, so 'D' has an item at index 12 that it must
        // not choose.
        fill(menu, 14);
        menu.m_bNumberKeys = 1;
        run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
            run.session.pump();
            EXPECT_EQ(menu.GetPage()->GetButton(12)->GetShortcutImage(), 0u);
            EXPECT_EQ(menu.GetPage()->GetButton(11)->GetShortcutImage(), 2560u + 11u);
            d.press(c.key);
            if (c.command < 0) {
                EXPECT_TRUE(d.exists());
                // The menu is still open after an ignored key; without this click ShowMenu would
                // not return.
                d.click(IDCANCEL);
            }
        });
        EXPECT_EQ(menu.ShowMenu(0), c.command < 0 ? IDCANCEL : 8) << static_cast<char>(c.key);
        EXPECT_EQ(menu.GetSelectedCommand(), c.command);
    }
}

TEST(MenuKeys, NumberKeyIndexes)
{
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('1'), 0);
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('9'), 8);
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('A'), 9);
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('C'), 11);
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('0'), -1);
    EXPECT_EQ(CMenu1Dlg::NumberKeyIndex('D'), -1);
}

TEST_F(MenuTest, ManyItemsGoIntoTwoColumnsFilledLeftFirstWhenColumnMajor)
{
    for (int columnMajor : {0, 1}) {
        CMenu1Dlg menu;
        fill(menu, 30);
        menu.m_bColumnMajor = columnMajor;
        run.session.on<CMenu1Dlg>([&](WindowDriver& d) {
            run.session.pump();
            CMenu2Dlg* page = menu.GetPage();
            ASSERT_NE(page, nullptr);
            CRect left, right;
            page->GetButton(0)->GetWindowRect(&left);
            page->GetButton(1)->GetWindowRect(&right);
            EXPECT_EQ(left.top, right.top);
            EXPECT_LT(left.right, right.left);
            // Thirty items make two columns of 15. Button 1 tops the right column: item 15 when
            // columns fill first, item 1 when rows do.
            EXPECT_EQ(page->MapIndex(1), columnMajor ? 15 : 1);
            EXPECT_EQ(page->MapIndex(2), columnMajor ? 1 : 2);
            // The right column's first button chooses the right item.
            d.click(IDC_MENU_FIRST_ITEM + 1);
        });
        EXPECT_EQ(menu.ShowMenu(0), 8);
        EXPECT_EQ(menu.GetSelectedCommand(), columnMajor ? 115 : 101);
    }
}
