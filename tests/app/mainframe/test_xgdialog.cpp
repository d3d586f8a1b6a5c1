#include <algorithm>

#include "DialogKitApp.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "framework/DialogTemplate.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;

namespace {

constexpr UINT kTemplate = 39001;  // made in code for these tests only
constexpr int kFirstEdit = 1001;
constexpr int kSecondEdit = 1002;

void add_test_template()
{
    kv::ui::DialogTemplate t = kvtest::plain_template();
    kv::ui::DialogItem a;
    a.className = L"EDIT";
    a.id = kFirstEdit;
    a.style = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
    a.x = 10;
    a.y = 40;
    a.cx = 100;
    a.cy = 16;
    kv::ui::DialogItem b = a;
    b.id = kSecondEdit;
    b.y = 70;
    t.items = {a, b};
    kv::ui::add_dialog_template(kTemplate, t);
}

struct XGDialogTest : DialogKitTest {
    XGDialogTest() { add_test_template(); }
    ~XGDialogTest() override { kv::ui::remove_dialog_template(kTemplate); }
};

}  // namespace

TEST_F(XGDialogTest, ButtonLayoutsPlaceTheBottomRow)
{
    struct Case {
        int layout;
        bool ok, third, cancel;
    };
    const Case cases[] = {
        {1, true, false, true}, {2, false, false, true}, {3, true, true, true},
        {4, true, true, true},  {5, true, false, false}, {6, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CXGDialog dlg(kTemplate);
        dlg.SetButtonLayout(c.layout);
        run.session.on<CXGDialog>([&](WindowDriver& d) {
            CRect client;
            d.wnd()->GetClientRect(&client);
            const int W = client.Width();
            const int h = sy(32);
            const int y = client.bottom - sy(1) - h;
            const int x0 = sx(1);
            const int u = std::min(W / 6, sx(120));
            EXPECT_EQ(c.ok, dlg.GetOkButton() != nullptr && d.is_visible(IDOK));
            EXPECT_EQ(c.cancel, dlg.GetCancelButton() != nullptr && d.is_visible(IDCANCEL));
            EXPECT_EQ(c.third, dlg.GetExtraButton() != nullptr && d.is_visible(IDC_XG_EXTRA));
            if (c.layout == 1) {
                EXPECT_EQ(d.rect(IDOK), CRect(x0, y, x0 + 3 * u - 1, y + h));
                EXPECT_EQ(d.rect(IDCANCEL), CRect(x0 + 3 * u, y, client.right - sx(1), y + h));
            } else if (c.layout == 3) {
                EXPECT_EQ(d.rect(IDOK), CRect(x0, y, x0 + 2 * u - sx(1), y + h));
                EXPECT_EQ(d.rect(IDC_XG_EXTRA), CRect(x0 + 2 * u, y, x0 + 4 * u - sx(1), y + h));
                EXPECT_EQ(d.rect(IDCANCEL), CRect(x0 + 4 * u, y, client.right - sx(1), y + h));
            } else if (c.layout == 4) {
                const int okW = static_cast<int>(0.4 * W);
                const int thirdW = static_cast<int>(0.2 * W);
                const int x1 = x0 + sx(1) + okW;
                EXPECT_EQ(d.rect(IDOK), CRect(x0, y, x0 + okW, y + h));
                EXPECT_EQ(d.rect(IDC_XG_EXTRA), CRect(x1, y, x1 + thirdW, y + h));
                EXPECT_EQ(d.rect(IDCANCEL), CRect(x1 + sx(1) + thirdW, y, client.right - sx(1), y + h));
            } else if (c.layout == 5) {
                EXPECT_EQ(d.rect(IDOK), CRect(x0, y, x0 + W - 2 * sx(1), y + h));
            } else {
                EXPECT_EQ(d.rect(IDCANCEL), CRect(x0, y, x0 + W - 2 * sx(1), y + h));
            }
            // Layout 5 has no Cancel button: OK is the only way out.
            d.click(c.cancel ? IDCANCEL : IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), c.cancel ? IDCANCEL : IDOK);
    }
}

TEST_F(XGDialogTest, FreeAreaLosesTheHeaderAlwaysAndTheButtonRowUnlessLayoutZero)
{
    CXGDialog dlg(kTemplate);
    dlg.SetButtonLayout(0);
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetOkButton(), nullptr);
        EXPECT_EQ(dlg.GetCancelButton(), nullptr);
        CRect r(0, 50, 300, 400);
        dlg.LayoutFrame(r);
        EXPECT_EQ(r, CRect(0, sy(20), 300, 400));
        dlg.SetButtonLayout(1);
        CRect r1(0, 50, 300, 400);
        dlg.LayoutFrame(r1);
        EXPECT_EQ(r1, CRect(0, sy(20), 300, 400 - sy(32)));
        d.wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(XGDialogTest, ThirdButtonKeptButHiddenAfterLeavingLayoutThree)
{
    CXGDialog dlg(kTemplate);
    dlg.SetButtonLayout(3);
    dlg.SetButtonLayout(1);
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        ASSERT_NE(dlg.GetExtraButton(), nullptr);
        EXPECT_FALSE(d.is_visible(IDC_XG_EXTRA));
        EXPECT_TRUE(d.is_visible(IDOK));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(XGDialogTest, EnterMovesOnOrPressesTheFocusedClosingButtonAndEscapeNeverCloses)
{
    CXGDialog dlg(kTemplate);
    dlg.SetButtonLayout(3);
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        d.click(kFirstEdit);
        d.press(VK_RETURN);
        EXPECT_EQ(d.focus_id(), kSecondEdit);
        d.press(VK_ESCAPE);
        EXPECT_TRUE(d.exists());
        // Enter on the third button moves on instead of pressing it.
        dlg.GetExtraButton()->SetFocus();
        d.press(VK_RETURN);
        EXPECT_TRUE(d.exists());
        EXPECT_NE(d.focus_id(), IDC_XG_EXTRA);
        dlg.GetOkButton()->SetFocus();
        d.press(VK_RETURN);
        run.session.pump();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(XGDialogTest, TitleCaptionsAndModalFlagAsSet)
{
    CXGDialog dlg(kTemplate);
    EXPECT_EQ(dlg.GetTitle(), L"Kestrova");
    EXPECT_EQ(CXGDialog::GetAppTitle(), L"Kestrova");
    dlg.SetTitle(L"Stake Point");
    dlg.SetOkButton(L"Store", -1, -1);
    dlg.SetExtraButton(L"Skip", 0, 0);
    dlg.SetButtonLayout(4);
    EXPECT_EQ(dlg.IsModal(), 0);
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    ASSERT_NE(app, nullptr);
    app->SetRedraw(1);
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        EXPECT_EQ(app->GetRedraw(), 0) << "the map waits while the dialog is up";
        EXPECT_EQ(dlg.IsModal(), 1);
        EXPECT_EQ(dlg.IsInitialised(), 1);
        EXPECT_EQ(dlg.GetTitle(), L"Stake Point");
        // The closing button's caption is not the title.
        EXPECT_EQ(dlg.GetHeaderCaption(), CString(CLoadStr(26296)));
        CString header;
        dlg.GetHeader()->GetWindowText(header);
        EXPECT_EQ(header, L"Stake Point");
        EXPECT_EQ(d.text(IDOK), L"Store");
        EXPECT_EQ(d.text(IDC_XG_EXTRA), L"Skip");
        // The battery is watched while a modal dialog is up.
        EXPECT_EQ(dlg.IsBatteryTimerRunning(), 1);
        d.click(IDC_XG_EXTRA);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.IsModal(), 0);
    EXPECT_EQ(dlg.IsBatteryTimerRunning(), 0);
    EXPECT_EQ(app->GetRedraw(), 1);
}

TEST_F(XGDialogTest, MissingHelpPageIsDroppedAndShowsNoHelpImage)
{
    CXGDialog dlg(kTemplate);
    dlg.SetHelpFile(L"No_Such_Page.htm");
    EXPECT_TRUE(dlg.GetHelpFile().IsEmpty());
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetHeader()->GetImages() & XGH_HELP, 0);
        EXPECT_NE(dlg.GetHeader()->GetImages() & XGH_CALCULATOR, 0);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(XGDialogTest, HeaderTapOnTheBatteryEdgeOpensTheBatteryStatus)
{
    CXGDialog dlg(kTemplate);
    dlg.m_bShowCalculatorImage = 0;
    dlg.m_bShowKeyboardImage = 0;
    run.session.on<CXGDialog>([&](WindowDriver& d) {
        CXGHeader* header = dlg.GetHeader();
        ASSERT_EQ(header->GetZoneCount(), 1);
        const CRect zone = header->GetZone(0);
        EXPECT_EQ(header->HitTest(zone.right, zone.bottom), XGH_BATTERY);
        EXPECT_EQ(header->HitTest(zone.left - 1, zone.top), 0);
        // The prompt carries its title in its header strip.
        run.session.on<CPrompt>([](WindowDriver& box) {
            auto* prompt = dynamic_cast<CPrompt*>(box.wnd());
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->GetTitle(), L"Battery Status");
            EXPECT_EQ(prompt->m_bShowBatteryImage, 0);
            box.click(IDCANCEL);
        });
        d.tap(zone.right, zone.bottom);
        EXPECT_EQ(run.session.pending_handlers(), 0u);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(XGHeader, BatteryImageByFlag)
{
    const struct {
        int flag, image;
    } cases[] = {{1, 2796}, {2, 3214}, {8, 3216}, {9, 3215}, {4, 3215}, {255, 3215}, {0, 3215}};
    for (const auto& c : cases)
        EXPECT_EQ(CXGHeader::BatteryImageFor(c.flag), c.image) << c.flag;
}

TEST_F(XGDialogTest, ModelessDialogIsMadeOnceHiddenByOkAndMadeAgainAfterClosing)
{
    CXGDialog dlg(kTemplate);
    EXPECT_EQ(dlg.ShowModeless(1), 1);
    ASSERT_NE(dlg.m_hWnd, nullptr);
    const HWND first = dlg.m_hWnd;
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.IsBatteryTimerRunning(), 1);
    // The bottom buttons are placed when the dialog first paints.
    run.session.pump();
    run.session.window(&dlg).click(IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.IsBatteryTimerRunning(), 0);
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.m_hWnd, first);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.CloseModeless();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.IsModelessCreated(), 0);
    dlg.ShowModeless(0);
    EXPECT_NE(dlg.m_hWnd, nullptr);
    EXPECT_NE(dlg.GetOkButton(), nullptr);
    dlg.CloseModeless();
}
