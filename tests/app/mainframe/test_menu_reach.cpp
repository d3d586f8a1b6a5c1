// Every entry of every menu can be reached on the screens the program runs on:
// the handheld's 640 x 480 and the 800 x 600 of larger controllers, each in
// landscape and in portrait. Each entry is scrolled into view with the page's
// scroll bar and must then show its caption in a button a tap reaches; the
// menu's own bottom buttons stay on screen as well.
#include <tuple>

#include "MenuWalk.h"
#include "ProjectFrame.h"
#include "ui/ResourceMisses.h"

using kv::ui::test::WindowDriver;

namespace {

struct Screen {
    int width, height;
};

class MenuReach : public kvtest::ProjectFrameTest, public ::testing::WithParamInterface<Screen> {
public:
    MenuReach() : ProjectFrameTest(GetParam().width, GetParam().height) {}
};

TEST_P(MenuReach, EveryEntryOfEveryMenuCanBeBroughtOnScreenAndTapped)
{
    CMenuApp* menus = app().GetMenuApp();
    ASSERT_NE(menus, nullptr);
    kv::nvui::ClearResourceMisses();
    int entries = 0;
    kvtest::walk_every_menu(session(), *menus, [&](const char* menu, WindowDriver& d, const kvtest::MenuEntryOnScreen& e) {
        ++entries;
        SCOPED_TRACE(e.caption.ToUtf8());
        CWnd* button = CWnd::FromHandle(e.button);
        EXPECT_TRUE(button->IsWindowVisible());
        EXPECT_TRUE(button->IsWindowEnabled());
        CString shown;
        button->GetWindowText(shown);
        EXPECT_EQ(shown, e.caption) << menu;
        // A tap at the button's middle reaches the button, nothing over it.
        CRect rect;
        button->GetWindowRect(&rect);
        EXPECT_EQ(::WindowFromPoint(rect.CenterPoint()), e.button) << menu;
        // The way out stays on screen too.
        CRect dialog, close;
        d.wnd()->GetClientRect(&dialog);
        close = d.rect(IDCANCEL);
        EXPECT_TRUE(dialog.PtInRect(close.TopLeft()) && dialog.PtInRect(CPoint(close.right - 1, close.bottom - 1)))
            << menu;
    });
    EXPECT_GT(entries, 40);
    EXPECT_TRUE(kv::nvui::MissingImages().empty()) << "the menus asked for images the resources lack";
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuReach,
                         ::testing::Values(Screen{640, 480}, Screen{480, 640}, Screen{800, 600}, Screen{600, 800}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
