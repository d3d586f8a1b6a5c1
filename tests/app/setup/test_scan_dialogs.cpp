// The scan wizard's pages as a surveyor works them, through the test driver.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../core/ViewedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ScanControlDlg.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanExtentsDlg.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/ScanSettingsDlg.h"
#include "app/setup/ScanWizard.h"
#include "app/totalstation/T2.h"
#include "../../support/PictureReference.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Controls are addressed by number throughout these tests; several pages use 1151, 744 and others
// for different controls, so a number means something only together with the window it is looked
// up in.
constexpr int IDC_TAB = 2158;
constexpr int IDC_LIST1 = 2779;

// Each test gets a fresh program, record and set of dialogs. Handlers queued with session().on<>
// run as dialogs of that type open, the earliest queued first, so they must be in place before the
// modal call that opens the dialog.
struct ScanWizard : ::testing::Test {
    ScanWizard() : app(folder) {}
    void SetUp() override { ASSERT_TRUE(app.run.started); }
    CKestrovaApp& a() { return *app.run.app; }
    kv::ui::test::Session& session() { return app.run.session; }
    int Run()
    {
        // All pages work on the one record, so what a page stores is seen by the next page and by
        // the checks after the run. The tests pin the result as the number of pages shown, repeats
        // included.
        return RunScanWizard(&record, settings, extents, manual, control);
    }
    // Ends a page as the dialog base's own cancel would.
    static void EndWith(WindowDriver& d, int result) { static_cast<CDialog*>(d.wnd())->EndDialog(result); }
    // A one-button message, its text kept.
    void ExpectMessage(CString* text)
    {
        // Call this before the click or key that raises the message: the message is modal, so that
        // call returns only once this handler has closed it. The text is then ready on the
        // following line. The target string must outlive the handler.
        session().on<CPrompt>([text](WindowDriver& d) {
            *text = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
    }

    // The order matters: app is constructed from folder, and the dialogs come after the program.
    // Destruction runs in reverse, so the dialogs go first and the folder last.
    kvtest::ProgramFolder folder;
    kvtest::ViewedApp app;
    CScanParameters record;
    CScanSettingsDlg settings;
    CScanExtentsDlg extents;
    CScanManualDlg manual;
    CScanControlDlg control;
};

}  // namespace

TEST_F(ScanWizard, BackOnTheSettingsPageLeavesAtOnce)
{
    // On the wizard's pages IDOK is the way back and IDCANCEL the way forward, so a click on
    // IDCANCEL below means Next, not giving up.
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDOK); });
    EXPECT_EQ(Run(), 1);
}

TEST_F(ScanWizard, ThePartialDomeTypeLeadsToTheAngleEntryAndAnotherTypeToTheMeasuredExtents)
{
    // The handlers follow the visiting order: settings, angle entry, settings again, extents,
    // settings a third time. Changing the route through the wizard means reordering them.
    session().on<CScanSettingsDlg>([](WindowDriver& d) {
        d.choose(IDC_LIST1, CString(CLoadStr(16120)));
        d.click(IDCANCEL);
    });
    session().on<CScanManualDlg>([this](WindowDriver& d) {
        // First opening: the full circle, 0 to 359.9996 degrees, zenith 90
        // to 130, the horizontal fields locked.
        EXPECT_TRUE(d.is_checked(1401));
        EXPECT_FALSE(d.is_enabled(744));
        EXPECT_FALSE(d.is_enabled(747));
        EXPECT_TRUE(d.is_enabled(772));
        // The page has already written its two default corners into the record on opening, before
        // anything is typed or confirmed.
        ASSERT_EQ(record.GetPointCount(), 2);
        double hz = -1.0, zenith = -1.0;
        record.GetPoint(1, &hz, &zenith);
        EXPECT_NEAR(hz, 359.9996, 1e-9);
        EXPECT_NEAR(zenith, 130.0, 1e-9);
        // Clearing the box frees the fields and keeps their values.
        const CString before = d.text(747);
        d.check(1401, false);
        EXPECT_TRUE(d.is_enabled(744));
        EXPECT_TRUE(d.is_enabled(747));
        EXPECT_EQ(d.text(747), before);
        d.click(IDOK);
    });
    session().on<CScanSettingsDlg>([](WindowDriver& d) {
        d.choose(IDC_LIST1, CString(CLoadStr(15737)));
        d.click(IDCANCEL);
    });
    session().on<CScanExtentsDlg>([this](WindowDriver& d) {
        // The extents step starts without directions, and a polygon needs
        // three before it goes on.
        EXPECT_EQ(record.GetPointCount(), 0);
        // The two corners left by the angle entry do not count towards the polygon's three, so
        // forward is still closed and only Back remains.
        EXPECT_FALSE(d.is_enabled(IDCANCEL));
        EXPECT_TRUE(d.is_visible(1151));
        d.click(IDOK);
    });
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDOK); });
    // Five pages were shown: settings, angle entry, settings, extents, settings.
    EXPECT_EQ(Run(), 5);
    // Leaving by Back does not undo the type chosen on the second visit to the settings.
    EXPECT_EQ(record.GetAreaType(), CScanParameters::kPolygon);
}

TEST_F(ScanWizard, AFullDomeNeedsNoDirectionAndTheControlStepOffersOnlyStartAndBack)
{
    record.SetAreaType(CScanParameters::kFullDome);
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    // One handler serves both visits to the extents page, on the way forward and after Back from
    // the control step, so the page must look the same each time.
    auto extentsPage = [](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(IDCANCEL));
        EXPECT_FALSE(d.is_visible(1151));
        EXPECT_FALSE(d.is_visible(3367));
        d.click(IDCANCEL);
    };
    session().on<CScanExtentsDlg>(extentsPage);
    // Created before the control page opens, so that the page's first painting already goes into
    // these surfaces and no repaint has to be forced before the capture.
    kv::screen::WindowSurfaces surfaces;
    session().on<CScanControlDlg>([&](WindowDriver& d) {
        // Start with its picture and the greyed pause and abort.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/scan_control.png"));
        EXPECT_TRUE(d.is_enabled(IDOK));
        // Forward is greyed while no scan has run, so the second visit ends the dialog directly
        // with IDCANCEL instead of clicking.
        EXPECT_FALSE(d.is_enabled(IDCANCEL));
        EXPECT_TRUE(d.is_enabled(1151));
        EXPECT_EQ(d.text(1151), CString(CLoadStr(15743)));
        EXPECT_FALSE(d.is_enabled(1157));
        EXPECT_FALSE(d.is_enabled(1158));
        EXPECT_EQ(d.text(821), CString(CLoadStr(15759)));
        d.click(IDOK);
    });
    session().on<CScanExtentsDlg>(extentsPage);
    // Forward from the control step leaves the wizard directly.
    session().on<CScanControlDlg>([](WindowDriver& d) { EndWith(d, IDCANCEL); });
    // Settings, extents, control, extents, control: five pages again, though this time the wizard
    // is left forward.
    EXPECT_EQ(Run(), 5);
    // The control step let go of the main window's progress relay.
    auto* frame = dynamic_cast<CMainFrame*>(a().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // The call is itself the check. The control dialog's window has closed by now, so an observer
    // still attached would be told of progress with no window to show it in.
    frame->GetScanSubject()->Notify();
}

TEST_F(ScanWizard, StartWithoutAScannerTellsTheUserAndStaysIdle)
{
    record.SetAreaType(CScanParameters::kFullDome);
    CString message;
    session().on<CScanControlDlg>([&](WindowDriver& d) {
        ExpectMessage(&message);
        d.click(1151);
        EXPECT_EQ(message, CString(CLoadStr(15748)));
        EXPECT_TRUE(d.is_enabled(IDOK));
        EXPECT_TRUE(d.is_enabled(1151));
        EXPECT_FALSE(d.is_enabled(1157));
        d.click(IDOK);
    });
    // Opened on its own here, without RunScanWizard, so the test has to hand over the record
    // itself.
    control.SetParameters(&record);
    EXPECT_EQ(control.DoModal(), IDOK);
}

TEST_F(ScanWizard, ARectangleKeepsNoLeftoverPolygonCorners)
{
    record.SetAreaType(CScanParameters::kRectangle);
    for (int i = 0; i < 4; ++i)
        record.AddPoint(10.0 * i, 90.0);
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    settings.SetParameters(&record);
    EXPECT_EQ(settings.DoModal(), IDCANCEL);
    // All four corners are dropped, not just the surplus two: the first two of a polygon do not
    // describe the rectangle.
    EXPECT_EQ(record.GetPointCount(), 0);
    // Two corners are a rectangle's own and stay.
    record.AddPoint(0.0, 80.0);
    record.AddPoint(20.0, 100.0);
    session().on<CScanSettingsDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    EXPECT_EQ(settings.DoModal(), IDCANCEL);
    EXPECT_EQ(record.GetPointCount(), 2);
}

TEST_F(ScanWizard, InvalidEntriesKeepTheSettingsOpenOnTheFailingPage)
{
    // The page's fields are acted on through the page itself: the pages
    // share control numbers.
    const struct {
        const char* name;
        UINT tab;
        std::function<void(WindowDriver&)> enter;
        // String number of the message expected, compared with the whole text shown.
        UINT message;
        int focus;  // 0: none named
    } cases[] = {
        {"reference distance 0", 15710, [](WindowDriver& d) { d.type(772, L"0"); }, 15716, 772},
        {"minimum above maximum", 15711,
         [](WindowDriver& d) {
             d.check(1401, true);
             d.type(744, L"50");
             d.type(747, L"10");
         },
         15723, 0},
        {"minimum missing", 15711,
         [](WindowDriver& d) {
             d.check(1401, true);
             d.type(744, L"");
             d.type(747, L"10");
         },
         15721, 744},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and dialog per case, so that a bad entry from one case cannot cause the
        // refusal in the next.
        CScanParameters fresh;
        CString message;
        CScanSettingsDlg dlg;
        session().on<CScanSettingsDlg>([&](WindowDriver& d) {
            d.choose_tab(IDC_TAB, CString(CLoadStr(c.tab)));
            const int index = c.tab == 15710 ? 1 : 2;
            // A failed ASSERT leaves only this handler, not the test, and the clicks that close
            // the dialog are then not reached.
            ASSERT_EQ(dlg.GetTabCtrl()->GetCurrent(), index);
            WindowDriver page = session().window(dlg.GetTabCtrl()->GetPage(index));
            c.enter(page);
            ExpectMessage(&message);
            d.click(IDCANCEL);
            EXPECT_EQ(message, CString(CLoadStr(c.message)));
            EXPECT_TRUE(d.exists());
            if (c.focus) {
                EXPECT_EQ(page.focus_id(), c.focus);
            }
            // Back is not held up by the entry that Next has just refused.
            d.click(IDOK);
        });
        dlg.SetParameters(&fresh);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Nothing pending proves that the message handler was used; a leftover one would answer a
        // message in a later case.
        EXPECT_EQ(session().pending_handlers(), 0u);
    }
}

TEST_F(ScanWizard, ASpacingBecomesTheAngleItSpansAtTheReferenceDistance)
{
    // 0.02 at 20.0 is asin(0.001) in degrees.
    const double expected = std::asin(0.001) * 57.295779513082195;
    EXPECT_NEAR(CScanSetPage_Res::AngleFromSpacing(20.0, 0.02), expected, 1e-12);
    EXPECT_NEAR(CScanSetPage_Res::SpacingFromAngle(20.0, expected), 0.02, 1e-12);
    // A spacing at or beyond the distance has no angle.
    EXPECT_EQ(CScanSetPage_Res::AngleFromSpacing(20.0, 25.0), -99999999.0);
    // The same rule covers a zero distance, since 0.02 is beyond 0. A caller has to compare with
    // this value before using the result as an angle.
    EXPECT_EQ(CScanSetPage_Res::AngleFromSpacing(0.0, 0.02), -99999999.0);

    session().on<CScanSettingsDlg>([&](WindowDriver& d) {
        d.choose_tab(IDC_TAB, CString(CLoadStr(15710)));
        WindowDriver page = session().window(settings.GetTabCtrl()->GetPage(1));
        page.type(746, L"0.02");
        page.press(VK_TAB);  // leaving the field stores it
        // The record changes as soon as the field is left, while the dialog is still open. No
        // distance was typed, so the page worked with 20, giving about 0.0573 degrees; the
        // vertical value keeps its 0.1.
        EXPECT_NEAR(record.GetResolutionHz(), expected, 1e-9);
        EXPECT_NEAR(record.GetResolutionV(), 0.1, 1e-12);
        d.click(IDCANCEL);
    });
    settings.SetParameters(&record);
    EXPECT_EQ(settings.DoModal(), IDCANCEL);
    // Next must not read the angle back from the displayed spacing, where rounding could move it
    // by more than this tolerance.
    EXPECT_NEAR(record.GetResolutionHz(), expected, 1e-9);
}

TEST_F(ScanWizard, VideoIsOffForDomesWhateverItsFlagSays)
{
    for (int type : {CScanParameters::kFullDome, CScanParameters::kPartialDome, CScanParameters::kPolygon}) {
        SCOPED_TRACE(type);
        CScanParameters r;
        r.SetAreaType(type);
        // The flag is set for all three types, so only the type can explain the difference: the
        // polygon shows it ticked and enabled, the domes show it clear and greyed.
        r.SetVideoEnabled(1);
        const bool on = type == CScanParameters::kPolygon;
        CScanSettingsDlg dlg;
        session().on<CScanSettingsDlg>([&](WindowDriver& d) {
            d.choose_tab(IDC_TAB, L"Video");
            WindowDriver page = session().window(dlg.GetTabCtrl()->GetPage(3));
            EXPECT_TRUE(page.is_visible(3354));
            EXPECT_EQ(page.is_checked(1151), on);
            EXPECT_EQ(page.is_enabled(3354), on);
            EXPECT_EQ(page.is_enabled(2779), on);
            d.click(IDOK);
        });
        dlg.SetParameters(&r);
        dlg.DoModal();
    }
}

TEST_F(ScanWizard, TheCompletionDialogChecksAndCompletesTheExportName)
{
    const auto project = folder.root / "Job 7";
    std::filesystem::create_directories(project);
    CScanCompleteDlg dlg;
    dlg.Init(a().GetT2(), CString::FromUtf8(project.string() + "/"), L"north.xyz");
    dlg.m_download = 0;  // no instrument here
    // The default name comes from the last folder of the project path, here "Job 7", with the
    // trailing slash ignored.
    EXPECT_EQ(dlg.GetExportFileName(), CString(L"Job 7_Scan.xml"));
    CString message;
    session().on<CScanCompleteDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(821), CString(L"north.xyz"));
        EXPECT_TRUE(d.is_enabled(744));
        d.check(1417, false);
        EXPECT_FALSE(d.is_enabled(744));
        d.check(1417, true);
        d.type(744, L"a/b");
        ExpectMessage(&message);
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), 744);
        d.type(744, L"northwall");
        // In this dialog IDOK confirms, unlike on the wizard's pages: the first click was refused
        // for the slash, this one closes it.
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Position 0 means the message begins with this string; the refused characters, the slash
    // among them, follow it.
    EXPECT_EQ(message.Find(CString(CLoadStr(16086))), 0);
    EXPECT_NE(message.Find(L"/ "), -1);
    // The extension is added to a name typed without one, and the file is created in the project
    // folder given to Init.
    EXPECT_EQ(dlg.GetExportFileName(), CString(L"northwall.xml"));
    EXPECT_TRUE(std::filesystem::exists(project / "northwall.xml"));
}

TEST_F(ScanWizard, ASpacingAsLongAsTheReferenceDistanceIsRefusedAloud)
{
    CString message;
    session().on<CScanSettingsDlg>([&](WindowDriver& d) {
        d.choose_tab(IDC_TAB, CString(CLoadStr(15710)));
        WindowDriver page = session().window(settings.GetTabCtrl()->GetPage(1));
        page.type(746, L"25");
        // Queued before the Tab key, because this refusal comes on leaving the field and not on
        // Next. 25 is longer than the reference distance of 20, so no angle exists and the stored
        // 0.1 stays.
        ExpectMessage(&message);
        page.press(VK_TAB);
        EXPECT_EQ(message, CString(CLoadStr(15717)));
        EXPECT_DOUBLE_EQ(record.GetResolutionHz(), 0.1);
        d.click(IDOK);
    });
    settings.SetParameters(&record);
    EXPECT_EQ(settings.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(record.GetResolutionHz(), 0.1);
}

TEST_F(ScanWizard, APartialDomeAngleThatDoesNotReadKeepsTheDialogOpen)
{
    record.SetAreaType(CScanParameters::kPartialDome);
    session().on<CScanManualDlg>([this](WindowDriver& d) {
        d.check(1401, false);
        d.type(744, L"north-ish");
        // Told where it was typed, the text kept with the focus.
        const size_t told = session().message_boxes().size();
        // This refusal arrives as a message box and not as a CPrompt, so ExpectMessage would not
        // catch it.
        session().on_message_box(IDOK, L"north-ish");
        d.click(IDCANCEL);
        EXPECT_TRUE(d.exists());
        // Exactly one more box: the unreadable text must not be reported once on losing the focus
        // and again on Next.
        EXPECT_EQ(session().message_boxes().size(), told + 1);
        EXPECT_EQ(d.text(744), CString(L"north-ish"));
        EXPECT_EQ(d.focus_id(), 744);
        // A good angle goes on.
        d.type(744, L"15");
        d.type(747, L"200");
        d.click(IDCANCEL);
    });
    manual.SetParameters(&record);
    EXPECT_EQ(manual.DoModal(), IDCANCEL);
    double hz1 = 0.0, hz2 = 0.0, zenith = 0.0;
    record.GetPoint(0, &hz1, &zenith);
    EXPECT_NEAR(zenith, 90.0, 1e-9);
    record.GetPoint(1, &hz2, &zenith);
    EXPECT_NEAR(zenith, 130.0, 1e-9);
    // The angles read in the job's angle unit; whatever it is, 15 and 200
    // are not the defaults any more.
    EXPECT_GT(std::fabs(hz1), 1e-6);
    // The defaults are 0 and 359.9996, so each angle is compared with its own default; the zeniths
    // were not typed and keep 90 and 130.
    EXPECT_GT(std::fabs(hz2 - 359.9996), 1e-6);
}

TEST_F(ScanWizard, EnterInAPageFieldMovesOnInsteadOfClosing)
{
    session().on<CScanSettingsDlg>([&](WindowDriver& d) {
        d.choose_tab(IDC_TAB, CString(CLoadStr(15710)));
        WindowDriver page = session().window(settings.GetTabCtrl()->GetPage(1));
        page.type(772, L"25");
        // Enter in a dialog normally presses its default button, which would close the settings.
        // Here it acts like Tab: the focus moves on and the 25 is stored on the way.
        page.press(VK_RETURN);
        EXPECT_TRUE(d.exists());
        EXPECT_NE(page.focus_id(), 772);
        EXPECT_DOUBLE_EQ(record.GetReferenceDistance(), 25.0);
        d.click(IDOK);
    });
    settings.SetParameters(&record);
    EXPECT_EQ(settings.DoModal(), IDOK);
}

TEST_F(ScanWizard, TheResolutionIsTypedAsSpacingsOrAsAngles)
{
    session().on<CScanSettingsDlg>([&](WindowDriver& d) {
        d.choose_tab(IDC_TAB, CString(CLoadStr(15710)));
        WindowDriver page = session().window(settings.GetTabCtrl()->GetPage(1));
        EXPECT_TRUE(page.is_visible(772));
        EXPECT_TRUE(page.is_visible(1151));
        EXPECT_FALSE(page.is_visible(744));
        // The list switches which fields are shown: the reference distance gives way to the two
        // angle fields.
        page.choose(IDC_LIST1, CString(CLoadStr(15714)));
        EXPECT_TRUE(page.is_visible(744));
        EXPECT_TRUE(page.is_visible(747));
        EXPECT_FALSE(page.is_visible(772));
        EXPECT_FALSE(page.is_visible(1151));
        // A zero angle is refused on Next with the field named.
        page.type(747, L"0");
        page.press(VK_TAB);
        CString message;
        // Queued only after the Tab key: leaving the field with a zero angle raises no message,
        // unlike a spacing that is too long. The refusal waits for Next.
        ExpectMessage(&message);
        d.click(IDCANCEL);
        EXPECT_EQ(message, CString(CLoadStr(15720)));
        EXPECT_EQ(page.focus_id(), 747);
        d.click(IDOK);
    });
    settings.SetParameters(&record);
    EXPECT_EQ(settings.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(record.GetResolutionHz(), 0.1);
    // The zero was stored when the field was left and survives Back, so a record can hold an angle
    // that Next would refuse.
    EXPECT_DOUBLE_EQ(record.GetResolutionV(), 0.0);
}
