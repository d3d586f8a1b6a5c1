// The antenna page: the offered antennas, the height in the job's unit, the
// offsets the receiver holds, and sending the antenna to the receiver.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DemoDriverHost.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgAnt.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

using Page = CPageGPSCfgAnt;

// Counts every attempt to send the antenna, refused or not, and answers with the result the test
// set.
class AntennaDriver : public G2Base {
public:
    explicit AntennaDriver(CGPSConfig* config) : G2Base(config) {}
    int SetAntenna() override
    {
        ++calls;
        return result;
    }
    int calls = 0;
    int result = 1;
};

// Gives each test a validated profile and no receiver; a test that needs one calls Connect before
// it runs the page.
struct AntennaPage : kvtest::StartedAppTest {
    AntennaPage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
    }
    ~AntennaPage() override
    {
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    AntennaDriver& Connect()
    {
        auto driver = std::make_unique<AntennaDriver>(&config());
        AntennaDriver& fake = *driver;
        // The host is set before the driver is adopted, so the driver already has it when G2 takes
        // over. It is a fixture member and therefore still alive when the destructor body
        // disconnects.
        fake.SetHost(&host);
        app().GetG2()->AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    int Run()
    {
        // DoModal returns only after the page closes, so the handler that drives it must be
        // registered with session().on before Run is called.
        Page page(&config());
        return static_cast<int>(page.DoModal());
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::DemoDriverHost host{folder.programs};
};

}  // namespace

TEST_F(AntennaPage, HeightTypedInFeetIsStoredInMetresAndOffsetsWaitForTheReceiver)
{
    CSurveyUtility* su = app().GetSurveyUtility();
    // The length unit is changed on the application's own object, so the old one is kept and put
    // back after the page has closed.
    const int unit = su->GetLengthUnit(0);
    su->SetLengthUnit(0, UNIT_FOOT);
    session().on<Page>([&](WindowDriver& d) {
        // The receiver's firmware holds this antenna's calibration.
        EXPECT_EQ(d.text(Page::IDC_L1), CString(L"TBD"));
        EXPECT_EQ(d.text(Page::IDC_HORZ), CString(L"TBD"));
        Look(d, "gnss_antenna_tbd");
        d.type(Page::IDC_HEIGHT, L"1.8");
        d.click(IDOK);
    });
    Run();
    su->SetLengthUnit(0, unit);
    // 1.8 ft times 0.3048 m per foot is 0.54864 m.
    EXPECT_NEAR(active().Antenna.Height, 0.54864, 1e-9);
}

TEST_F(AntennaPage, ASingleOfferedAntennaSelectsItselfAndIsSentOnce)
{
    AntennaDriver& driver = Connect();
    // One antenna id and three zeros: zeros are empty places, so 105 is the only choice and the
    // page can select it without the user.
    const int offered[4] = {105, 0, 0, 0};
    std::copy(offered, offered + 4, config().GetModel().antennaIds);
    active().Antenna.Model = 0;
    session().on<Page>([&](WindowDriver& d) {
        // Holds as soon as the handler runs, before any input: selecting and sending both happened
        // while the page opened.
        EXPECT_EQ(active().Antenna.Model, 105);
        EXPECT_EQ(driver.calls, 1);
        // Known values: shown with one decimal.
        EXPECT_EQ(d.text(Page::IDC_L1), CString(L"103.0"));
        // Escape: the page has no Cancel button.
        ::SendMessage(d.hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    Run();
    // Still one after Escape: leaving the page this way does not send again.
    EXPECT_EQ(driver.calls, 1);
}

TEST_F(AntennaPage, ReceiverRefusingTheAntennaTwiceIsReported)
{
    AntennaDriver& driver = Connect();
    driver.result = 0;
    CString shown;
    session().on<Page>([&](WindowDriver& d) {
        // Registered before the click, because the message opens while the click on OK is being
        // handled.
        session().on<CPrompt>([&](WindowDriver& m) {
            shown = m.text(2626);
            m.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    // A refusal does not keep the page open: it reports the failure and still ends with IDOK,
    // after two attempts in all.
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(driver.calls, 2);
    EXPECT_EQ(shown, CString(L"The antenna could not be set on the receiver."));
}
