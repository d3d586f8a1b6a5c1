// The started program with a scripted receiver for the GNSS status,
// reference and logging dialogs' tests, and their pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "StatusDriver.h"
#include "app/gnss/G2.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace kvtest {

// Starts from a reset profile of a set model, saved under the name Rover and validated, with no
// driver adopted until a test calls Connect.
struct StatusDialogTest : StartedAppTest {
    StatusDialogTest() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
    }
    ~StatusDialogTest() override
    {
        // Runs before the base fixture is torn down, so app() and the config the driver was built
        // on still exist while the link is closed.
        app().GetG2()->Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    G2& g2() { return *app().GetG2(); }
    CGPSConfig& config() { return *g2().GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    structModelG2& model() { return config().GetModel(); }
    kv::ui::test::Session& session() { return run.session; }
    // Ownership passes to G2 through the G2BasePtr, so the returned reference is only good while
    // G2 keeps this driver; the destructor's Disconnect comes after the test body has finished
    // with it.
    StatusDriver& Connect()
    {
        auto driver = std::make_unique<StatusDriver>(&config());
        StatusDriver& fake = *driver;
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
        return fake;
    }
    void Look(kv::ui::test::WindowDriver& d, const std::string& name)
    {
        // Lets the waiting messages run first, so that the capture shows the dialog after its last
        // change.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        // A failed ASSERT leaves only Look, not the calling test, so the steps after a missing
        // picture still run.
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(matches_reference(picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // A fix with a position and a few satellites.
    static G2Data Fix()
    {
        G2Data d;
        d.position.solutionType = 0x8000;
        d.position.position.latitude = 47.376887;
        d.position.position.longitude = 8.541694;
        d.position.position.height = 456.789;
        d.position.position.sdNorth = 0.012;
        d.position.position.sdEast = 0.020;
        d.position.position.sdHeight = 0.031;
        d.position.time = G2DataStatistics::kGpsEpoch + 15000.5;
        d.satellites.pdop = 1.84;
        d.satellites.satellitesUsed = 14;
        return d;
    }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace kvtest
