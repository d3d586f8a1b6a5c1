// What the driver puts before the surveyor: angles split for the
// instruments, the tolerance question, the plummet brightness and profile
// lists, in the started application.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "framework/controls.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

// Checks the splitting of angles by plain calls, then drives the instrument object of a started
// application through a shared fixture. The tolerance test answers the prompt from a registered
// handler and reads its message there, while the return value shows what the clicked button
// decided. The list test refills one combo box model by model and then with profiles, so stale
// entries would show up in the counts. The last test computes the same shot twice, and only the
// keep argument differs.
TEST(AngleSplit, WholeCircleWithCarries)
{
    // Angles are brought into one circle and, with 0 as second argument, seconds come out whole.
    // 359.99999 is 0.036 seconds short of the full circle, so it rounds up, carries through
    // minutes and degrees and wraps to 0.
    const struct {
        double angle;
        int degrees, minutes;
        double seconds;
    } cases[] = {
        {12.5, 12, 30, 0.0},      {-90.0, 270, 0, 0.0},  {720.0, 0, 0, 0.0},
        {359.99999, 0, 0, 0.0},   {10.9999999, 11, 0, 0.0}, {123.0 + 4.0 / 60 + 5.4 / 3600, 123, 4, 5.0},
    };
    for (const auto& c : cases) {
        // Starting from -1, which no case expects, reveals an output that was left unwritten.
        int d = -1, m = -1;
        double s = -1;
        T2::SplitAngleDms(c.angle, 0, &d, &m, &s);
        EXPECT_EQ(d, c.degrees) << c.angle;
        EXPECT_EQ(m, c.minutes) << c.angle;
        EXPECT_NEAR(s, c.seconds, 1e-9) << c.angle;
    }
}

namespace {

struct Choices : ::testing::Test {
    Choices() : app(folder) {}
    void SetUp() override { ASSERT_TRUE(app.run.started); }
    T2& t2() { return *app.run.app->GetT2(); }

    // Must stay declared before app, which is constructed from it and destroyed first.
    kvtest::ProgramFolder folder;
    kvtest::ViewedApp app;
};

}  // namespace

TEST_F(Choices, DifferencesBeyondTheTolerancesAreAsked)
{
    t2().SetLimitValue(30.0, 4);
    t2().SetLimitValue(20.0, 5);
    // Within every tolerance: no question (a prompt would fail the test).
    EXPECT_EQ(t2().CheckTolerances(L"Check", 29.0, -19.0, 0.005), 1);
    CString asked;
    int prompts = 0;
    // The button is captured by copy because this parameter is gone by the time the prompt opens.
    auto answer = [&](int button) {
        return [&, button](WindowDriver& d) {
            ++prompts;
            asked = d.text(IDC_PROMPT_MESSAGE);
            d.click(button);
        };
    };
    app.run.session.on<CPrompt>(answer(IDOK));
    EXPECT_EQ(t2().CheckTolerances(L"Check", -31.0, 5.0, 0.0), 1);
    EXPECT_NE(asked.Find(L"(30.0\")."), -1) << asked.ToUtf8();
    // Limits count by magnitude: -31 exceeds 30 and is named, while 5 stays within 20 and is not.
    EXPECT_EQ(asked.Find(L"(20.0"), -1);
    app.run.session.on<CPrompt>(answer(IDCANCEL));
    EXPECT_EQ(t2().CheckTolerances(L"Check", 0.0, 25.0, 0.02), 0);
    EXPECT_NE(asked.Find(L"(20.0\")."), -1) << asked.ToUtf8();
    EXPECT_NE(asked.Find(CString(CLoadStr(35511))), -1);
    EXPECT_EQ(prompts, 2);
}

TEST_F(Choices, PlummetBrightnessAndProfileLists)
{
    CComboBox list;
    ASSERT_TRUE(list.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 100, 200), app.run.app->m_pMainWnd, 4711));
    ASSERT_TRUE(t2().SelectModel(0x10001, 0));
    t2().FillLaserPointerIntensities(&list);
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetItemData(1), 80u);
    EXPECT_EQ(list.GetItemData(5), 0u);
    ASSERT_TRUE(t2().SelectModel(0x10000004, 0));
    t2().FillLaserPointerIntensities(&list);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItemData(0), 4u);
    ASSERT_TRUE(t2().SelectModel(0x10008, 0));
    t2().FillLaserPointerIntensities(&list);
    EXPECT_EQ(list.GetCount(), 0);

    // Starts from an empty list so that the profiles get indices 0 to 2 and index 1 is "Second".
    t2().DeleteAllProfiles();
    t2().AddProfile(L"First", 0);
    t2().AddProfile(L"Second", 0);
    t2().AddProfile(L"Third", 0);
    t2().SelectProfile(1);
    EXPECT_EQ(t2().FillProfileList(&list, 2), 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurSel(), 1);
    CString name;
    list.GetLBText(2, name);
    EXPECT_EQ(name, L"Third");
    // Laser meters list no profile.
    t2().FillProfileList(&list, 256);
    EXPECT_EQ(list.GetCount(), 0);
    list.DestroyWindow();
}

TEST_F(Choices, AShotFromTheStationSetupIsKeptWhenAsked)
{
    CgPointKV station;
    station.setName(L"1");
    station.setEasting(1000.0);
    station.setNorthing(5000.0);
    station.setElevation(100.0);
    COrientate& setup = *app.run.app->GetSetupManager()->GetOrientate();
    setup.stationPoint = &station;
    setup.backsightPoint = nullptr;
    setup.backsightAzimuth = 0.0;
    setup.backsightShot.hz = 0.0;
    setup.stationSet = setup.heightSet = setup.backsightObserved = 1;
    t2().SetTargetHeight(1.5, 4);  // the driver's instrument height, not the setup's

    Shot& kept = app.run.app->m_lastObservation;
    // Zeroed so that a record written without being asked for would be noticed.
    kept.hz = kept.zenith = kept.slopeDist = kept.targetHt = 0.0;
    Pnt p;
    ASSERT_EQ(t2().ComputeShotCoordinates(90.0, 90.0, 10.0, 1.7, &p, 0, nullptr), 1);
    // A level sight at azimuth 90 moves 10 m due east. The height is 100.0 + 1.5 - 1.7 = 99.8.
    EXPECT_NEAR(p.easting, 1010.0, 1e-6);
    EXPECT_NEAR(p.northing, 5000.0, 1e-6);
    EXPECT_NEAR(p.elevation, 99.8, 1e-4);  // curvature over 10 m is below 0.01 mm
    EXPECT_EQ(kept.slopeDist, 0.0);
    ASSERT_EQ(t2().ComputeShotCoordinates(90.0, 90.0, 10.0, 1.7, &p, 1, nullptr), 1);
    EXPECT_EQ(kept.hz, 90.0);
    EXPECT_EQ(kept.zenith, 90.0);
    EXPECT_EQ(kept.slopeDist, 10.0);
    EXPECT_EQ(kept.targetHt, 1.7);
    // The setup points at the local station, which ends before the fixture's application does, so
    // it is cleared while the station still exists.
    setup.Clear();
}
