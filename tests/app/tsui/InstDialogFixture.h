// The started, viewed program with a robot of the remote-procedure-call make
// connected on the fake instrument's port, for the instrument dialogs: what
// the dialogs send is read back as the fake's request lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/ViewedApp.h"
#include "FakeInstrument.h"
#include "QuickLinkEnvironment.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/T2.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace kvtest {

constexpr double kRadPerDeg = 0.017453292519943295;

struct InstDialogTest : ::testing::Test {
    // width, height: the screen in pixels (portrait unless told).
    explicit InstDialogTest(int width = 480, int height = 640) : app(folder, width, height) {}
    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        ASSERT_TRUE(app.run.started);
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        for (int call : {111, 0, 2024, 109, 2020, 2008, 9027, 9037, 9013, 6001, 6002, 6004, 1004, 1059, 18005, 18006,
                         18007, 5043, 17008, 5041})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        fake.Answer(5035, "%R1P,0,5035:0,1,4095");
        fake.Answer(5003, "%R1P,0,5003:0,1001");
        fake.Answer(5040, "%R1P,0,5040:0,70");
        fake.Answer(6021, "%R1P,0,6021:0,0");
        fake.Unlist(6021);
        AnswerAngles(0.0, 90.0);
        app.run.app->SetInstType(2);
        ASSERT_EQ(t2().SelectModel(0x10001, 1), 1);
        PortSettings port = t2().GetPortSettings(0);
        port.m_port = fake.ComPort();
        t2().SetPortSettings(port, 0);
        t2().SetLinkEnvironment(&links);
        kvtest::UseReplyTimes(t2(), fake);
        ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
        t2().SetPausePolling(1);
        // A status cycle already under way finishes before the test takes
        // the link: a later step of it would use the row the test selects.
        ASSERT_EQ(t2().WaitStatusIdle(60000), 1);
        fake.ClearRequests();
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    void TearDown() override
    {
        t2().Disconnect(1);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    T2& t2() { return *app.run.app->GetT2(); }
    kv::ui::test::Session& session() { return app.run.session; }

    // The instrument's pointing (degrees) for the next angle and full
    // measurements.
    void AnswerAngles(double hz, double zenith, double slope = 10.0)
    {
        char angles[96], all[128];
        std::snprintf(angles, sizeof angles, "%%R1P,0,2107:0,%.9f,%.9f", hz * kRadPerDeg, zenith * kRadPerDeg);
        std::snprintf(all, sizeof all, "%%R1P,0,2108:0,%.9f,%.9f,%.4f", hz * kRadPerDeg, zenith * kRadPerDeg, slope);
        fake.Answer(2107, angles);
        fake.Answer(2108, all);
    }
    // The request lines of one call, in order.
    std::vector<std::string> Calls(int call)
    {
        const std::string prefix = "%R1Q," + std::to_string(call) + ",";
        std::vector<std::string> out;
        for (const std::string& r : fake.Requests())
            if (r.rfind(prefix, 0) == 0)
                out.push_back(r);
        return out;
    }
    // Answers the next prompt with OK (first) or its closing button.
    void Answer(bool first)
    {
        session().on<CPrompt>([first](kv::ui::test::WindowDriver& d) { d.click(first ? IDOK : IDCANCEL); });
    }
    void Look(kv::ui::test::WindowDriver& d, const char* name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(matches_reference(picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    FakeInstrument fake{FakeInstrument::Transport::Pty, 6};
    QuickLinkEnvironment links;  // outlives the driver, as the fake does
    ProgramFolder folder;
    ViewedApp app;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

// The turn request to (hz, v) degrees as the robot is sent it.
inline std::string TurnRequest(double hz, double v)
{
    char text[96];
    std::snprintf(text, sizeof text, "%%R1Q,9027,9027:%.6f,%.6f,1,0,0", hz * kRadPerDeg, v * kRadPerDeg);
    return text;
}

}  // namespace kvtest
