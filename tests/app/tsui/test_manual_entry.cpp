// The typed observation and the typed distance through the test driver: the
// remembered entry, the angles-only form, the slope or horizontal choice,
// the laser meter's reading closing the dialog, and a picture of each.
#include <gtest/gtest.h>

#include <string>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/ManualDistanceDlg.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr double kUnset = -99999999.0;

class ManualEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        started = std::make_unique<kvtest::StartedApp>(folder);
        ASSERT_TRUE(started->started);
        kvtest::drain_messages();
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
        // Every test starts from a program run's first entry.
        CDlgManualShot::SetLastValues(0.0, 0.0, 0.0);
    }
    void TearDown() override
    {
        surfaces.reset();
        started.reset();
        kv::draw::release_font_caches();
    }
    kv::ui::test::Session& session() { return started->session; }
    void Look(WindowDriver& d, const char* name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    kvtest::ProgramFolder folder;
    std::unique_ptr<kvtest::StartedApp> started;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST_F(ManualEntry, FirstUseOffersZeroNinetyZeroAndOkRemembersTheEntry)
{
    CDlgManualShot dlg;
    dlg.m_entryMode = 1;
    session().on<CDlgManualShot>([this](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(CDlgManualShot::IDC_SLOPE));
        EXPECT_NE(d.text(CDlgManualShot::IDC_ZENITH).Find(L"90"), -1) << d.text(CDlgManualShot::IDC_ZENITH).ToUtf8();
        EXPECT_EQ(d.focus_id(), CDlgManualShot::IDC_HZ);
        Look(d, "tsui_manual_shot");
        d.type(CDlgManualShot::IDC_HZ, L"123.4556");
        d.type(CDlgManualShot::IDC_ZENITH, L"88");
        d.type(CDlgManualShot::IDC_SLOPE, L"45.678");
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NEAR(dlg.m_zenith, 88.0, 1e-9);
    EXPECT_NEAR(dlg.m_slope, 45.678, 1e-9);
    double hz = 0, zenith = 0, slope = 0;
    CDlgManualShot::GetLastValues(&hz, &zenith, &slope);
    EXPECT_NEAR(zenith, 88.0, 1e-9);
    EXPECT_NEAR(slope, 45.678, 1e-9);
}

TEST_F(ManualEntry, AnglesOnlyLeavesTheDistanceUnsetAndCancelForgetsNothing)
{
    ASSERT_EQ(CDlgManualShot::SetLastValues(10.0, 0.0000001, 25.0), 1);
    // An unset value changes none of the three.
    EXPECT_EQ(CDlgManualShot::SetLastValues(11.0, 80.0, kUnset), 0);
    {
        CDlgManualShot dlg;
        dlg.m_entryMode = 2;
        session().on<CDlgManualShot>([](WindowDriver& d) {
            EXPECT_FALSE(d.is_enabled(CDlgManualShot::IDC_SLOPE));
            EXPECT_TRUE(d.text(CDlgManualShot::IDC_SLOPE).IsEmpty());
            d.click(IDCANCEL);
        });
        ASSERT_EQ(dlg.DoModal(), IDCANCEL);
        // A zenith of practically nothing is offered as level.
        EXPECT_DOUBLE_EQ(dlg.m_zenith, 90.0);
    }
    double hz = 0, zenith = 0, slope = 0;
    CDlgManualShot::GetLastValues(&hz, &zenith, &slope);
    EXPECT_DOUBLE_EQ(hz, 10.0);
    EXPECT_DOUBLE_EQ(slope, 25.0);
    {
        CDlgManualShot dlg;
        dlg.m_entryMode = 2;
        session().on<CDlgManualShot>([](WindowDriver& d) { d.click(IDOK); });
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    CDlgManualShot::GetLastValues(&hz, &zenith, &slope);
    EXPECT_EQ(slope, kUnset);
}

TEST_F(ManualEntry, DistanceKindFollowsTheRadioButtons)
{
    CManualDistanceDlg dlg;
    session().on<CManualDistanceDlg>([this](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(CManualDistanceDlg::IDC_SLOPE));
        EXPECT_TRUE(d.is_checked(CManualDistanceDlg::IDC_SLOPE));
        Look(d, "tsui_manual_distance");
        d.type(CManualDistanceDlg::IDC_DISTANCE, L"12.5");
        d.click(CManualDistanceDlg::IDC_HORIZONTAL);
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NEAR(dlg.GetDistance(), 12.5, 1e-9);
    EXPECT_EQ(dlg.GetDistanceKind(), 0);
}

TEST_F(ManualEntry, TrilaterationSettingsShowOnlyTheHorizontalChoice)
{
    CManualDistanceDlg dlg;
    dlg.SetTitleText(L"Distance to A");
    dlg.SetDistanceKind(0);
    dlg.SetOfferSlopeDistance(0);
    session().on<CManualDistanceDlg>([](WindowDriver& d) {
        EXPECT_FALSE(d.is_visible(CManualDistanceDlg::IDC_SLOPE));
        EXPECT_TRUE(d.is_checked(CManualDistanceDlg::IDC_HORIZONTAL));
        EXPECT_EQ(dynamic_cast<CXGDialog*>(d.wnd())->GetTitle(), CString(L"Distance to A"));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetDistanceKind(), 0);
}
