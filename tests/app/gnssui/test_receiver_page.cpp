// The receiver page: the connection state, the controller's port and its
// line, which changes let the receiver go, and OK as connect or disconnect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgSen.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

using Page = CPageGPSCfgSen;

// Every test starts from a reset profile store with the controller port set to 3, which the page
// shows as "COM3  (no device)".
struct ReceiverPage : kvtest::StartedAppTest {
    ReceiverPage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
        active().Port.m_port = 3;
    }
    // This body runs before the members are destroyed, so the driver is disconnected while the
    // host it points to still exists. The surfaces are reset by hand because their own destruction
    // would come only after the font caches are released.
    ~ReceiverPage() override
    {
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    G2* g2() { return app().GetG2(); }
    // The driver borrows the fixture's host by address and gets it before adoption; release() then
    // hands ownership of the driver to the G2BasePtr.
    void Connect()
    {
        auto driver = std::make_unique<G2Base>(&config());
        driver->SetHost(&host);
        g2()->AdoptDriver(G2BasePtr(driver.release()), 1);
    }
    // A failed ASSERT here returns from Look only, and the calling test goes on.
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // DoModal returns only when the page closes, so a test must register its on<Page> handler
    // first, and that handler must end by closing the page.
    int Run()
    {
        Page page(&config());
        return static_cast<int>(page.DoModal());
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost host{folder.programs};
};

}  // namespace

TEST_F(ReceiverPage, LineSettingsAndWhichChangesLetTheReceiverGo)
{
    Connect();
    session().on<Page>([&](WindowDriver& d) {
        auto& page = *dynamic_cast<Page*>(d.wnd());
        EXPECT_EQ(d.text(Page::IDC_STATUS), CString(L"Connected"));
        EXPECT_EQ(page.GetOkCaption(), CString(L"Disconnect"));
        EXPECT_EQ(d.selected_text(Page::IDC_COM), CString(L"COM3  (no device)"));
        // No receiver-port names for this model: the box is hidden.
        EXPECT_FALSE(d.is_visible(Page::IDC_PORT));
        Look(d, "gnss_receiver_connected");

        // A new choice reaches the active profile at once, without OK. Data bits keep the
        // receiver, while parity, stored as 1 for Odd, lets it go and turns the OK caption back to
        // Connect.
        d.choose(Page::IDC_DATABITS, L"7");
        EXPECT_EQ(active().Port.m_dataBits, 7);
        EXPECT_TRUE(g2()->IsReceiverActive()) << "the data bits leave the receiver connected";
        d.choose(Page::IDC_PARITY, L"Odd");
        EXPECT_EQ(active().Port.m_parity, 1);
        EXPECT_FALSE(g2()->IsReceiverActive());
        EXPECT_EQ(d.text(Page::IDC_STATUS), CString(L"Not connected"));
        EXPECT_EQ(page.GetOkCaption(), CString(L"Connect"));

        // Bluetooth is held as port -1 and swaps the four line boxes for the device and search
        // controls.
        d.choose(Page::IDC_COM, L"Bluetooth");
        EXPECT_EQ(active().Port.m_port, -1);
        for (int id : {Page::IDC_BAUD, Page::IDC_PARITY, Page::IDC_DATABITS, Page::IDC_STOPBITS})
            EXPECT_FALSE(d.is_visible(id)) << id;
        EXPECT_TRUE(d.is_visible(Page::IDC_BTDEVICE));
        EXPECT_TRUE(d.is_visible(Page::IDC_BTSEARCH));
        // Going back to a COM port shows the baud box again, which the next choice uses.
        d.choose(Page::IDC_COM, L"COM5  (no device)");
        EXPECT_TRUE(d.is_visible(Page::IDC_BAUD));
        d.choose(Page::IDC_BAUD, L"38400");
        d.choose(Page::IDC_STOPBITS, L"2");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // Cancel undoes nothing: COM5, 38400 and 2 stop bits remain as chosen.
    EXPECT_EQ(active().Port.m_port, 5);
    EXPECT_EQ(active().Port.m_baud, 38400u);
    EXPECT_EQ(active().Port.m_stopBits, 2);
}

TEST_F(ReceiverPage, OkWhileConnectedDisconnectsAndStays)
{
    Connect();
    session().on<Page>([&](WindowDriver& d) {
        // With a receiver connected, OK only disconnects, so the Cancel below is what ends the
        // modal loop and gives Run its result.
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        EXPECT_FALSE(g2()->IsReceiverActive());
        EXPECT_EQ(d.text(Page::IDC_STATUS), CString(L"Not connected"));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(Run(), IDCANCEL);
}
