// The instrument bar with a GNSS receiver: its layout, the fields the
// receiver fills (satellites, quality, solution), the display switch and the
// option menus of the workflow modes on the total-station layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "BarOnScreen.h"
#include "../core/FakePort.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// A receiver that only publishes what the test puts in its snapshot.
class QuietReceiver : public G2Base {
public:
    explicit QuietReceiver(CGPSConfig* config) : G2Base(config) {}
    // The inner block ends the lock's lifetime before PublishData is called, so listeners are
    // never notified while this method still holds the work lock. Each call replaces the whole
    // snapshot, so nothing carries over from an earlier one.
    void Publish(const G2Data& data)
    {
        {
            auto lock = WorkLock();
            Work() = data;
        }
        PublishData(0);
    }
};

// Baseline snapshot that the tests adjust field by field. The correction age of 1.0 lies within
// the 5.0 that ConnectReceiver allows. VDOP is not a parameter, so every expected "VDOP\n1.9"
// depends on the constant set here.
G2Data Fixed(double pdop, double hdop, int used)
{
    G2Data data;
    data.position.solutionType = 32;
    data.correction.age = 1.0;
    data.satellites.pdop = pdop;
    data.satellites.hdop = hdop;
    data.satellites.vdop = 1.9;
    data.satellites.satellitesUsed = used;
    data.position.position.sdNorth = 0.012;
    data.position.position.sdEast = 0.015;
    data.position.position.sdHeight = 0.021;
    return data;
}

class GnssBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>();
        // A failed assertion leaves SetUp at once, but gtest still runs TearDown, which must
        // therefore cope with surfaces being null.
        ASSERT_TRUE(project->opened);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    void TearDown() override
    {
        // Both instruments are disconnected while the project lives, because g2() and app() reach
        // them through it. The font caches go last, after the windows' surfaces and the project.
        if (project) {
            g2().Disconnect(0);
            app().GetT2()->Disconnect(0);
        }
        surfaces.reset();
        project.reset();
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project->app(); }
    G2& g2() { return *app().GetG2(); }
    kv::ui::test::Session& session() { return project->session(); }
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    CT2DialogBar* bar() { return frame()->GetT2DialogBar(); }
    // A missing button and a button without text both give an empty string. Where the difference
    // matters, test GetButton itself.
    CString Caption(int command)
    {
        CString text;
        if (CBtn* b = bar()->GetButton(command))
            b->GetWindowText(text);
        return text;
    }
    // Puts the bar into its receiver layout. Tolerance set 0 asks for solution 32 and a correction
    // age of 5.0, so an unchanged Fixed() snapshot meets it.
    QuietReceiver& ConnectReceiver()
    {
        app().SetInstType(4);
        g2().GetConfig()->GetActiveProfile().Mode = 4;
        auto& tolerances = g2().GetConfig()->GetActiveProfile().Tolerances;
        tolerances.Selected_Tolerance = 0;
        tolerances.Tolerance[0].Solution = 32;
        tolerances.Tolerance[0].CorrectionAge = 5.0;
        auto driver = std::make_unique<QuietReceiver>(g2().GetConfig());
        // The reference is taken before release() empties the unique_ptr. Ownership then passes to
        // G2BasePtr, so the returned reference is good only while the manager keeps this driver.
        QuietReceiver& receiver = *driver;
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
        bar()->OnInstrumentChanged();
        return receiver;
    }
    // The bar as it stands beside the map, its commands updated.
    void ShowBar()
    {
        kvtest::ShowInstrumentBar(frame(), session());
        // Invalidate marks the whole bar and UpdateWindow paints it immediately instead of waiting
        // for a queued paint message; pump then handles whatever is still queued.
        bar()->Invalidate(TRUE);
        bar()->UpdateWindow();
        session().pump();
    }

    std::unique_ptr<kvtest::ExchangeProject> project;
    // As a fixture member the port outlives the project, which TearDown resets explicitly, so a
    // connected instrument never outlasts its port.
    kvtest::FakePort port;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST(GnssQuality, EachFigureAsTheBarShowsIt)
{
    // A PDOP of 0.0 counts as absent and gives no text. 1.26 is rounded to 1.3, while the later
    // 12.3 loses its decimal and reads 12.
    G2Data data = Fixed(0.0, 1.26, 9);
    EXPECT_EQ(G2::QualityText(data, 0, 3), CString());  // no PDOP reported
    EXPECT_EQ(G2::QualityText(data, 1, 3), CString(L"HDOP\n1.3"));
    data.satellites.pdop = 12.3;
    EXPECT_EQ(G2::QualityText(data, 0, 3), CString(L"PDOP\n12"));
    EXPECT_EQ(G2::QualityText(data, 2, 3), CString(L"VDOP\n1.9"));
    EXPECT_EQ(G2::QualityText(data, 3, 3), CString());  // no figure of merit
    // The FOM figure is read from satellitesReported, whatever that name suggests; satellitesUsed,
    // 9 here, plays no part in it.
    data.satellites.satellitesReported = 4;
    EXPECT_EQ(G2::QualityText(data, 3, 3), CString(L"FOM\n4"));
    // A zero height deviation is enough to blank figure 4, although the north and east deviations
    // are still set.
    data.position.position.sdHeight = 0.0;
    EXPECT_EQ(G2::QualityText(data, 4, 3), CString());
    EXPECT_EQ(G2::QualityText(data, 5, 3), CString());

    G2 manager;
    // The counter runs from 0 to 4 and wraps, so 4 is the value whose successor shows the wrap.
    manager.m_nDisplayCounter = 4;
    manager.NextDisplayMode();
    EXPECT_EQ(manager.m_nDisplayCounter, 0);
    // Without a receiver: nothing to count and nothing that stops measuring.
    EXPECT_EQ(manager.GetSatelliteCountText(), CString(L"0"));
    EXPECT_EQ(manager.CanMeasure(), 1);
}

TEST_F(GnssBar, TheReceiversFieldsFollowItsSnapshotAndTheDisplaySwitch)
{
    QuietReceiver& receiver = ConnectReceiver();
    ASSERT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutGnss);
    EXPECT_EQ(bar()->GetCurrentMode(), 29);
    // The total station's measure button does not exist in this layout; IDC_T2_GNSS_MEASURE takes
    // its place.
    EXPECT_EQ(bar()->GetButton(IDC_T2_MEASURE), nullptr);

    receiver.Publish(Fixed(0.0, 1.26, 11));
    g2().m_nDisplayCounter = 0;
    ShowBar();
    EXPECT_EQ(Caption(IDC_T2_GNSS_SKYPLOT), CString(L"11"));
    // PDOP missing: the display moves on to the first figure there is.
    EXPECT_EQ(Caption(IDC_T2_GNSS_DISPLAY), CString(L"HDOP\n1.3"));
    // Skipping the missing figure changes the counter itself, not just the caption. The later
    // press of the display button therefore starts from 1 and lands on 2, VDOP.
    EXPECT_EQ(g2().m_nDisplayCounter, 1);
    EXPECT_EQ(Caption(IDC_T2_GNSS_MEASURE), g2().GetSolutionTypeText(32, 0));
    // Corrections too old for the tolerance set: no longer fixed.
    G2Data stale = Fixed(0.0, 1.26, 11);
    // 600.0 exceeds the 5.0 of the active tolerance set, so the caption is that of solution 16
    // although the snapshot still says 32. Measuring stays enabled in this state.
    stale.correction.age = 600.0;
    receiver.Publish(stale);
    session().idle();
    EXPECT_EQ(Caption(IDC_T2_GNSS_MEASURE), g2().GetSolutionTypeText(16, 0));
    EXPECT_EQ(Caption(IDC_T2_GNSS_MODE), CString(CLoadStr(28301)));
    EXPECT_TRUE(bar()->GetButton(IDC_T2_GNSS_MEASURE)->IsWindowEnabled());

    bar()->SendMessage(WM_COMMAND, IDC_T2_GNSS_DISPLAY, 0);
    session().idle();
    EXPECT_EQ(Caption(IDC_T2_GNSS_DISPLAY), CString(L"VDOP\n1.9"));

    // An autonomous solution cannot be measured.
    G2Data autonomous = Fixed(2.0, 1.0, 5);
    autonomous.position.solutionType = 4;
    receiver.Publish(autonomous);
    session().idle();
    EXPECT_EQ(g2().CanMeasure(), 0);
    EXPECT_FALSE(bar()->GetButton(IDC_T2_GNSS_MEASURE)->IsWindowEnabled());

    receiver.Publish(Fixed(1.8, 1.0, 12));
    // With PDOP at 1.8 the counter can stay at 0, so the picture does not depend on the display
    // presses made above.
    g2().m_nDisplayCounter = 0;
    ShowBar();
    const kv::draw::OwnedImage picture = surfaces->capture(bar()->GetSafeHwnd());
    ASSERT_FALSE(picture.view().empty());
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/t2_bar_gnss.png"));
}

TEST_F(GnssBar, TheModeButtonDoesNothingWhileStakingAndTheMenuOffersTheReceiversModes)
{
    ConnectReceiver();
    std::vector<int> offered;
    int menus = 0;
    // The handler runs inside SendMessage, so menus and offered can be checked straight after the
    // call. Cancelling closes the menu without choosing a mode.
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        ++menus;
        auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
        offered.clear();
        for (int i = 0; i < menu->GetItemCount(); ++i)
            offered.push_back(menu->GetCommand(i));
        d.click(IDCANCEL);
    });
    bar()->SetMeasurementMode(17);
    bar()->SendMessage(WM_COMMAND, IDC_T2_GNSS_MODE, 0);
    EXPECT_EQ(menus, 0);
    // Mode 17 was set on top of 29, and restoring brings 29 back, after which the same button
    // opens its menu.
    bar()->RestoreMeasurementMode();
    EXPECT_EQ(bar()->GetCurrentMode(), 29);
    bar()->SendMessage(WM_COMMAND, IDC_T2_GNSS_MODE, 0);
    EXPECT_EQ(menus, 1);
    // The vectors are compared in order, so rearranging the menu fails here as surely as adding or
    // removing a mode.
    EXPECT_EQ(offered, (std::vector<int>{29, 31, 30, 32, 23, 15, 26}));
    // A mode outside the receiver's own reads as measuring off.
    EXPECT_EQ(CT2DialogBar::GetGnssModeCaption(2), CString(CLoadStr(28429)));
    EXPECT_EQ(CT2DialogBar::GetGnssModeCaption(23), CString(CLoadStr(28332)));
}

TEST_F(GnssBar, OptionMenusOfTheWorkflowModes)
{
    app().SetInstType(3);
    ASSERT_TRUE(app().GetT2()->SelectModel(kvtest::kModelManual, 1));
    // The fake port has to be in place before Connect, which is called with no window or port of
    // its own.
    kvtest::use_fake_port(app(), port);
    ASSERT_EQ(app().GetT2()->Connect(nullptr), 1);
    session().pump();
    std::vector<CString> captions;
    // The next menu: its items read, then the item chosen (-1 cancels).
    auto answer = [&](int choose) {
        // choose is captured by value because answer has returned before the menu opens. captions
        // is refilled only when a menu appears, so otherwise it keeps the previous menu's texts.
        session().on<CMenu1Dlg>([&captions, choose](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            captions.clear();
            for (int i = 0; i < menu->GetItemCount(); ++i)
                captions.push_back(menu->GetCaption(i));
            if (choose < 0)
                d.click(IDCANCEL);
            else
                menu->SelectItem(choose);
        });
    };
    auto text = [](UINT id) { return CString(CLoadStr(id)); };

    // Mode 4: the measure option, then leaving the resection.
    bar()->OnMeasurementMode(2);
    bar()->SetMeasurementMode(4);
    // Choices are zero-based: 1 picks the entry captioned 28355, which sets angles only. The bar
    // stays in mode 4, so the next menu opens without setting the mode again.
    answer(1);
    EXPECT_EQ(bar()->RunOptionMenu(), 1);
    EXPECT_EQ(captions, (std::vector<CString>{text(28354), text(28355), text(28356)}));
    EXPECT_EQ(bar()->m_resectionMeasureKind, CT2DialogBar::kAnglesOnly);
    EXPECT_NE(bar()->GetModeCaption(4).Find(text(28324)), -1);
    answer(2);
    EXPECT_EQ(bar()->RunOptionMenu(), 1);
    EXPECT_EQ(bar()->GetCurrentMode(), 2);

    // Mode 5's first item only shows what it measures.
    bar()->m_offsetMeasureKind = CT2DialogBar::kAnglesOnly;
    bar()->SetMeasurementMode(5);
    answer(-1);
    // Cancelling returns 0, where a chosen entry returned 1 above, and leaves the mode alone.
    EXPECT_EQ(bar()->RunOptionMenu(), 0);
    EXPECT_EQ(captions, (std::vector<CString>{text(28368), text(28363)}));
    EXPECT_EQ(bar()->GetCurrentMode(), 5);

    // Mode 18: the option, then leaving the setup for the default.
    bar()->SetMeasurementMode(18);
    answer(1);
    bar()->RunOptionMenu();
    EXPECT_EQ(bar()->m_setupMeasureKind, CT2DialogBar::kAnglesOnly);
    EXPECT_EQ(bar()->GetCurrentMode(), 18);
    answer(2);
    bar()->RunOptionMenu();
    EXPECT_EQ(bar()->GetCurrentMode(), 2);

    // Mode 23's second item forgets the check point and ends the mode.
    bar()->SetMeasurementMode(23);
    answer(1);
    bar()->RunOptionMenu();
    EXPECT_EQ(bar()->GetCurrentMode(), 2);
    // Despite its name the method returns a pointer, and null means that no check point is held.
    EXPECT_EQ(app().GetSetupManager()->IsCheckPointPicked(), nullptr);

    // A plain mode's button opens the mode menu.
    answer(-1);
    bar()->RunOptionMenu();
    EXPECT_EQ(captions.front(), text(28405));
    EXPECT_EQ(CT2DialogBar::FindOptionMenu(2), nullptr);
    // Mode 2 has no option table, hence the fallback to the mode menu, while mode 24 has one. The
    // u suffix keeps the comparison unsigned.
    EXPECT_EQ(CT2DialogBar::FindOptionMenu(24)->items[1], 28401u);
}
