// The image button: check behaviour, click sound, colours by state, image
// alignment and its picture.
#include "kits/CCeButtonST.h"
#include "kits/KitsDriver.h"
#include "kits_fixture.h"
#include "os/system.h"

namespace {

using kits_test::KitsFixture;
using ImageButton = KitsFixture;

// A 16 x 16 picture: opaque red with a transparent centre.
kv::draw::OwnedImage symbol() {
    kv::draw::OwnedImage img(16, 16, 0xFFFF0000u);
    // The hole is the 4 x 4 block from 6 to 9 in both directions. Drawn at 32 x 32 it covers 12 to
    // 19, so a test that samples for red has to pick a pixel outside it.
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) img.view().at(x, y) = 0;
    return img;
}

// Stands in as the buttons' parent and records what reaches it through its message map: a count of
// clicks, and the menu commands in order of arrival.
struct Clicks : CWnd {
    int clicks = 0;
    std::vector<UINT> commands;
    void on_click() { ++clicks; }
    void on_command(UINT id) { commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
// Clicks are counted for control 100 alone, so the button under test must be created with that id;
// taps on 101 would not show. The command range includes both ends, and one handler receives the
// id.
BEGIN_MESSAGE_MAP(Clicks, CWnd)
    ON_BN_CLICKED(100, on_click)
    ON_COMMAND_RANGE(4000, 4001, on_command)
END_MESSAGE_MAP()

TEST_F(ImageButton, CheckBehaviourTogglesBeforeTheParentHears) {
    Clicks parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, host.m_hWnd, 5));
    CCeButtonST b;
    ASSERT_TRUE(b.Create(L"Store", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 60), &parent, 100));
    EXPECT_TRUE(b.IsCheckBox());
    // Create leaves owner draw in the type bits where BS_AUTOCHECKBOX was passed, so the style no
    // longer tells a check box from a plain button; IsCheckBox() does.
    EXPECT_EQ(b.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));

    std::vector<kv::os::SoundRequest> sounds;
    // The handler writes to the local vector by reference, so it may only be installed while this
    // test runs. The previous handler is kept to be put back.
    auto old = kv::os::set_sound_handler([&](const kv::os::SoundRequest& r) {
        sounds.push_back(r);
        return TRUE;
    });
    kv::kits::test::click_button(session, b);
    EXPECT_EQ(b.GetCheck(), 1);
    EXPECT_EQ(parent.clicks, 1);
    EXPECT_TRUE(sounds.empty());  // no sound set: silent
    b.SetSound(L"/sounds/click.wav");
    kv::kits::test::click_button(session, b);
    EXPECT_EQ(b.GetCheck(), 0);
    EXPECT_EQ(parent.clicks, 2);
    // Stops the test here if nothing was recorded, since the next line reads element 0.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, std::wstring(L"/sounds/click.wav"));
    kv::os::set_sound_handler(old);

    // A plain button has no check state to set.
    CCeButtonST plain;
    ASSERT_TRUE(plain.Create(L"Go", WS_CHILD | WS_VISIBLE, CRect(120, 10, 220, 60), &parent, 101));
    plain.SetCheck(1);
    EXPECT_EQ(plain.GetCheck(), 0);
    // A disabled button ignores taps.
    b.EnableWindow(FALSE);
    kv::kits::test::click_button(session, b);
    // Still the 2 from the earlier taps.
    EXPECT_EQ(parent.clicks, 2);
}

TEST_F(ImageButton, DropDownMenuSendsItsCommandToTheParent) {
    Clicks parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, host.m_hWnd, 5));
    CCeButtonST b;
    ASSERT_TRUE(b.Create(L"Zone", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 100));
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 4000, L"Insert zone");
    AppendMenu(popup, MF_STRING, 4001, L"Delete zone");
    // With MF_POPUP the id argument carries the popup's handle, and the popup then belongs to the
    // bar.
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Zone");
    ASSERT_TRUE(b.SetMenu(bar, &parent));
    EXPECT_FALSE(b.SetMenu(65000u, &parent));  // no such resource: nothing changes
    // The choice is set before the tap, because the menu opens and is answered while click_button
    // runs.
    session.on_menu_command(4001);
    kv::kits::test::click_button(session, b);
    EXPECT_EQ(parent.commands, std::vector<UINT>{4001});
    EXPECT_EQ(parent.clicks, 0);  // the menu answers the tap
}

TEST_F(ImageButton, ColoursFollowTheState) {
    CCeButtonST b;
    ASSERT_TRUE(b.Create(L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(10, 10, 110, 60), &host, 100));
    EXPECT_EQ(b.SetColor(CCeButtonST::BTNST_COLOR_BK_OUT, RGB(0, 128, 0)), static_cast<DWORD>(CCeButtonST::BTNST_OK));
    b.SetColor(CCeButtonST::BTNST_COLOR_BK_IN, RGB(200, 0, 0));
    EXPECT_EQ(b.SetColor(6, RGB(1, 2, 3)), static_cast<DWORD>(CCeButtonST::BTNST_INVALIDINDEX));
    // The point is 50 pixels across and 10 down inside the button. The empty caption keeps text
    // off it, so the background alone is read.
    EXPECT_EQ(pixel(host.m_hWnd, 60, 20), RGB(0, 128, 0));
    // A checked button takes the BK_IN colour without being pressed.
    b.SetCheck(1);
    EXPECT_EQ(pixel(host.m_hWnd, 60, 20), RGB(200, 0, 0));
}

TEST_F(ImageButton, RendersLegibly) {
    const kv::draw::OwnedImage img = symbol();
    CCeButtonST flat, raised, vert, disabled;
    ASSERT_TRUE(flat.Create(L"Measure", WS_CHILD | WS_VISIBLE, CRect(10, 10, 170, 60), &host, 100));
    ASSERT_TRUE(raised.Create(L"Store", WS_CHILD | WS_VISIBLE, CRect(180, 10, 340, 60), &host, 101));
    ASSERT_TRUE(vert.Create(L"Stake", WS_CHILD | WS_VISIBLE, CRect(10, 70, 170, 150), &host, 102));
    ASSERT_TRUE(disabled.Create(L"Off", WS_CHILD | WS_VISIBLE, CRect(180, 70, 340, 150), &host, 103));
    flat.SetIcon(img.view(), 32, 32);
    raised.SetIcon(img.view(), 16, 16);
    raised.SetFlat(FALSE);
    raised.SetAlign(CCeButtonST::ST_ALIGN_HORIZ_RIGHT);
    vert.SetIcon(img.view(), 32, 32);
    vert.SetAlign(CCeButtonST::ST_ALIGN_VERT);
    vert.EnableLargeFont();
    kv::draw::OwnedImage grey(16, 16, 0xFF808080u);
    disabled.SetIcon(img.view(), 32, 32);
    disabled.SetDisabledIcon(grey.view(), 32, 32);
    disabled.EnableWindow(FALSE);
    // One picture of the host covers all four buttons, so their rectangles must stay apart: x 10
    // to 170 and 180 to 340, y 10 to 60 and 70 to 150.
    expect_picture(host.m_hWnd, "buttons");
    // The image sits left of the caption, above it, or grey when disabled.
    EXPECT_EQ(pixel(host.m_hWnd, 16, 20), RGB(255, 0, 0));
    // The button's middle is x = 90, where a centred 32 pixel image spans 74 to 106 with its hole
    // from 86 to 93; x = 80 falls on solid red.
    EXPECT_EQ(pixel(host.m_hWnd, 80, 90), RGB(255, 0, 0));
    EXPECT_EQ(pixel(host.m_hWnd, 190, 100), RGB(128, 128, 128));
}

}  // namespace
