/*
 * Checks what the started program answers through the hooks of its library base class, and the
 * services behind those hooks: sounds, entry menus, memory and socket checks, distance meter
 * readings, link traces, colours and point texts. Tests on the Hooks fixture set values through
 * app() and read many of them back through base(), so a setting has to travel from the application
 * to the hook. Handlers for sounds and message boxes are process-wide and are swapped in by the
 * test that needs them. The last two tests build their own program folder, one to watch the
 * process exit and one to watch the start-up reset the surface library.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "FakeInstrument.h"
#include "StartedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "core/msgbox.h"
#include "framework/menu.h"
#include "nvsurface/nvsurface.h"
#include "os/system.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
using kvtest::StartedApp;

namespace fs = std::filesystem;

namespace {

constexpr int kPromptCheck = 1402;
// The system gives the same number for the same message name throughout a session, so registering
// the text here yields the id under which the driver posts. The number is only known at run time.
const UINT kT2Message = ::RegisterWindowMessage(L"T2_Message");

// What the tools library sees: the base's answers against the program's.
struct Hooks : kvtest::StartedAppTest {};

}  // namespace

TEST_F(Hooks, ProgramAnswersInPlaceOfTheDefaults)
{
    EXPECT_EQ(base().IsDesktop(), 0) << "layout mode 1 is the device build";
    EXPECT_EQ(base().GetBuildProd(), L"Kestrova");
    EXPECT_EQ(base().GetBuildVer(), L" 7.1.11.2");
    EXPECT_EQ(base().GetProductType(), 0u);
    EXPECT_EQ(base().GetPlatformType(), 4u);
    EXPECT_EQ(base().GetProgramPath(), CString::FromUtf8(folder.programs.string()));
    EXPECT_NE(base().GetAppColoursPtr(), nullptr);
    // Scale and old units come from the units object.
    ASSERT_NE(app().GetSurveyUtility(), nullptr);
    // The expected factor is asked from the units object rather than written out, so the test
    // holds for whatever units the start-up chose.
    for (int kind : {0, 1, 2})
        EXPECT_DOUBLE_EQ(base().Util_GetScale(kind), app().GetSurveyUtility()->GetScaleFactor(kind)) << kind;
    EXPECT_EQ(base().Util_GetOldUnits(1), app().GetSurveyUtility()->GetOldUnits(1));
}

namespace {

// The library's own answers, from a base that is not the current program.
struct LibraryDefaults : CKVBaseApp {
    LibraryDefaults() : CKVBaseApp(DetachedTag{}) {}
};

}  // namespace

TEST_F(Hooks, EveryOverriddenHookAnswersOtherwiseThanTheLibrarysDefault)
{
    // This object adds no overrides, so every answer it gives is the library's own. Calling it
    // through the base reference puts both columns of the tables on the same interface.
    LibraryDefaults defaults;
    CKVBaseApp& library = defaults;
    // These settings must come before the tables, because the hooks are called while the tables
    // are being initialised. A screen of 320 by 240 is wider than high, so the program's landscape
    // answer can differ from the library's.
    app().SetInstType(2);
    app().SetScreenSize(320, 240);
    // The program's own values for the hooks whose defaults say "nothing".
    const struct {
        const char* hook;
        long long library, program;
    } answers[] = {
        {"GetSIPType", library.GetSIPType(), base().GetSIPType()},
        {"GetExtendedEditEnable", library.GetExtendedEditEnable(), base().GetExtendedEditEnable()},
        {"GetInstType", library.GetInstType(), base().GetInstType()},
        {"GetLayoutMode", library.GetLayoutMode(), base().GetLayoutMode()},
        {"GetFullScreen", library.GetFullScreen(), base().GetFullScreen()},
        {"GetAlphaNumericID", library.GetAlphaNumericID(), base().GetAlphaNumericID()},
        {"IsLandscape", library.IsLandscape(), base().IsLandscape()},
        {"GetPlatformType", library.GetPlatformType(), base().GetPlatformType()},
        {"CEditEx_IsValidRanvex", library.CEditEx_IsValidRanvex(), base().CEditEx_IsValidRanvex()},
        {"CEditEx_OpenDialogBar", library.CEditEx_OpenDialogBar(nullptr), base().CEditEx_OpenDialogBar(nullptr)},
        {"CEditEx_HideDialogBar", library.CEditEx_HideDialogBar(nullptr), base().CEditEx_HideDialogBar(nullptr)},
        {"crds_IsPntInUse", library.crds_IsPntInUse(L"NOSUCH", nullptr), base().crds_IsPntInUse(L"NOSUCH", nullptr)},
    };
    // Only the difference is tested here. An override that is lost falls back to the library's
    // answer, makes both columns equal and fails under the name of its hook.
    for (const auto& a : answers)
        EXPECT_NE(a.library, a.program) << a.hook;
    // Holding the results as const void* lets hooks with unrelated pointer types share one table.
    // The library must answer null and the program must not.
    const struct {
        const char* hook;
        const void *library, *program;
    } objects[] = {
        {"GetState", library.GetState(), base().GetState()},
        {"GetCodebase", library.GetCodebase(), base().GetCodebase()},
        {"GetT2", library.GetT2(), base().GetT2()},
        {"GetKeyMap", library.GetKeyMap(), base().GetKeyMap()},
        {"GetAppColoursPtr", library.GetAppColoursPtr(), base().GetAppColoursPtr()},
        {"GetResourceHandleImage", library.GetResourceHandleImage(), base().GetResourceHandleImage()},
    };
    for (const auto& o : objects) {
        EXPECT_EQ(o.library, nullptr) << o.hook;
        EXPECT_NE(o.program, nullptr) << o.hook;
    }
    EXPECT_TRUE(library.GetBuildProd().IsEmpty());
    EXPECT_EQ(base().GetBuildProd(), L"Kestrova");
    // English: no language library, so both handles are the resource library.
    EXPECT_EQ(base().IsLanguageEnglish(), 1);
    EXPECT_EQ(base().GetResourceHandle(), base().GetResourceHandleImage());
}

// Only 256 changes on the way in: it is stored as 2, while 16, 4 and 64 come back as given. Code
// that reads the type through the hook therefore sees 2 after 256 was set.
TEST_F(Hooks, InstrumentTypeStoresTheDistanceMeterAsTotalStation)
{
    const struct {
        UINT in, stored;
    } cases[] = {{256, 2}, {16, 16}, {4, 4}, {64, 64}};
    for (const auto& c : cases) {
        app().SetInstType(c.in);
        EXPECT_EQ(base().GetInstType(), c.stored) << c.in;
    }
}

TEST_F(Hooks, SoundsPlayTheirResourceAndOtherEventsBeep)
{
    std::vector<kv::os::SoundRequest> played;
    // The handler records the request in place of playing it, so the test can look at the
    // resource, module and flags.
    auto previous = kv::os::set_sound_handler([&](const kv::os::SoundRequest& r) {
        played.push_back(r);
        return TRUE;
    });
    std::vector<UINT> beeps;
    auto previousBox = kv::msgbox::set_handler([&](const kv::msgbox::Request& r) {
        if (r.kind == kv::msgbox::Request::Kind::Beep)
            beeps.push_back(r.type);
        return 1;
    });
    const struct {
        int event;
        UINT resource;
    } cases[] = {{1, 69}, {2, 72}, {5, 76}, {6, 65}, {7, 614}, {12, 619}};
    for (const auto& c : cases) {
        // Emptied for each event, so a size of one means that this event asked for exactly one
        // sound.
        played.clear();
        base().playSound(c.event);
        ASSERT_EQ(played.size(), 1u) << c.event;
        EXPECT_EQ(played[0].resourceId, c.resource);
        EXPECT_EQ(played[0].module, base().GetResourceHandleImage());
        EXPECT_EQ(played[0].flags, 0x42007u);
    }
    // Events 0 and 13 have no sound and must beep instead. The beeps are not cleared during the
    // test, so finding exactly two of them also shows that none of the six events above beeped.
    played.clear();
    base().playSound(0);
    base().playSound(13);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(beeps, (std::vector<UINT>{0x30, 0x30}));
    // Both handlers hold references to vectors of this test, so the earlier handlers are put back
    // here while those vectors still exist.
    kv::msgbox::set_handler(previousBox);
    kv::os::set_sound_handler(previous);
}

TEST_F(Hooks, EntryMenuHasTheItemsOfItsModeBitsThenCancel)
{
    // The ids are listed in menu order, and an id may occur twice: 2 + 1024 gives two items with
    // id 2, and 64 + 4 + 2048 gives two with id 4 ahead of 64. With no bits set, only the
    // separator and Cancel remain.
    const struct {
        UINT bits;
        std::vector<UINT> ids;  // 0xFFFF marks the separator
    } cases[] = {
        {1 + 8 + 16, {1, 8, 16, 0xFFFF, 0}},
        {2 + 1024, {2, 2, 0xFFFF, 0}},
        {0, {0xFFFF, 0}},
        {64 + 4 + 2048, {4, 4, 64, 0xFFFF, 0}},
    };
    for (const auto& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_EQ(base().CEditEx_CreateMenu(c.bits, &menu), 1);
        std::vector<UINT> ids;
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT id = menu.GetMenuItemID(static_cast<int>(i));
            // A separator and Cancel both report id 0, so position tells them apart. A 0 before
            // the last item is written as 0xFFFF, and a 0 in last place stays as Cancel. For bits
            // 0 the two items become 0xFFFF and 0.
            ids.push_back(id == 0 && i + 1 < menu.GetMenuItemCount() ? 0xFFFF : id);
        }
        EXPECT_EQ(ids, c.ids) << c.bits;
    }
}

TEST_F(Hooks, FontSizesAreCheckedAgainstTheirLimits)
{
    // One size out of range resets both. In the third case 7 is a valid heads-up size, as the last
    // case shows, but 19 is too large for observations, so the pair becomes 10 and 11. The second
    // case has the largest accepted values, 25 and 18.
    const struct {
        int hud, obs, hudAfter, obsAfter;
    } cases[] = {{26, 11, 10, 11}, {25, 18, 25, 18}, {7, 19, 10, 11}, {7, 11, 7, 11}};
    for (const auto& c : cases) {
        app().m_hudFontSize = c.hud;
        app().m_observationFontSize = c.obs;
        app().CheckFontSizes();
        EXPECT_EQ(app().m_hudFontSize, c.hudAfter) << c.hud << "/" << c.obs;
        EXPECT_EQ(app().m_observationFontSize, c.obsAfter) << c.hud << "/" << c.obs;
    }
    // The defaults already ask the heads-up display to take its size.
    EXPECT_EQ(app().IsHudFontSizeChanged(), 1);
    app().m_hudFontSize = 7;
    app().SetHudFontSize(7);
    EXPECT_EQ(app().m_hudFontSize, 7);
    app().SetHudFontSize(9);
    EXPECT_EQ(app().IsHudFontSizeChanged(), 1);
    EXPECT_EQ(app().m_hudFontSize, 9);
}

TEST_F(Hooks, SocketsAreCountedAndMemoryCheckedOnlyWhenSwitchedOn)
{
    EXPECT_EQ(app().SocketsCleanup(), 0) << "no start to clean up";
    // One start allows one cleanup: the first answers 1, and the next answers 0 because the count
    // is back at zero.
    ASSERT_EQ(app().SocketsStartup(), 1);
    EXPECT_EQ(app().SocketsCleanup(), 1);
    EXPECT_EQ(app().SocketsCleanup(), 0);

    // Far more than any machine has: short, and told when asked.
    const double huge = 1e15;  // kilobytes
    // With 0 as second argument the shortage is only returned, and no box appears. With 1 the user
    // is told as well.
    EXPECT_EQ(app().CheckFreeMemory(huge, 0), 0);
    EXPECT_TRUE(run.session.message_boxes().empty());
    EXPECT_EQ(app().CheckFreeMemory(0.0, 1), 1);

    // Told, the user keeps the check on; then switches it off in the box.
    for (bool keep : {true, false}) {
        CString told;
        // The handler has to be in place before CheckFreeMemory is called, since the box is
        // answered while that call is still running. No handler left pending afterwards proves
        // that the box did appear.
        run.session.on<CPrompt>([&](WindowDriver& d) {
            told = d.text(IDC_PROMPT_MESSAGE);
            // The box opens checked in both rounds because the first one keeps the setting.
            // Running false first would switch the check off, and the second round would get no
            // box.
            EXPECT_TRUE(d.is_checked(kPromptCheck));
            d.check(kPromptCheck, keep);
            // Leaving with Cancel still stores the state of the check box, as the setting read
            // after the call shows.
            d.click(IDCANCEL);
        });
        EXPECT_EQ(app().CheckFreeMemory(huge, 1), 0);
        EXPECT_EQ(run.session.pending_handlers(), 0u);
        EXPECT_NE(told.Find(L"1000000000000000"), -1) << told.ToUtf8();
        EXPECT_EQ(app().m_freeMemoryCheck, keep ? 1 : 0);
    }
    // Switched off: enough, and nobody is asked.
    EXPECT_EQ(app().CheckFreeMemory(huge, 1), 1);
}

TEST_F(Hooks, StatusRecordIsTheSetupManagers)
{
    ASSERT_NE(app().GetSetupManager(), nullptr);
    // Pointers are compared, so the hook must hand out the setup manager's own record and not a
    // copy of it.
    EXPECT_EQ(base().GetState(), app().GetSetupManager()->GetStatus());
}

TEST_F(Hooks, DistanceMeterReadingReachesTheEntryFields)
{
    T2* driver = base().GetT2();
    ASSERT_NE(driver, nullptr);
    // Not connected: the meter is usable whatever the instrument type.
    for (UINT type : {2u, 3u, 4u, 16u, 64u}) {
        app().SetInstType(type);
        EXPECT_EQ(base().CEditEx_IsValidRanvex(), 1) << type;
    }

    RanvexReading reading;
    reading.distance = 12.3456;
    reading.direction = 90.0;
    reading.directionCode = 3;
    reading.text = L"D 12.346";
    driver->SetRanvexReading(reading);
    CString text;
    EXPECT_EQ(base().CEditEx_GetRanvexDeviceStr(&text), 1);
    EXPECT_EQ(text, L"D 12.346...");
    CString expected;
    // The expected text comes from the program's own formatter, which keeps the test free of the
    // current unit and number of decimals.
    app().GetSurveyUtility()->FormatDistance(expected, 12.3456, CSurveyUtility::DistanceOptions{0, 0, 0, -1});
    EXPECT_EQ(base().CEditEx_GetRanvexDist(&text), 1);
    EXPECT_EQ(text, expected);

    // Menu bit 128 offers the last reading.
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    base().CEditEx_CreateMenu(128, &menu);
    // The three items are the reading, the separator and Cancel.
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_EQ(menu.GetMenuItemID(0), 128u);
    CString item;
    menu.GetMenuString(0, item, MF_BYPOSITION);
    // Position 0 means the item begins with the reading's text; whatever follows it is left open.
    EXPECT_EQ(item.Find(L"D 12.346"), 0) << item.ToUtf8();

    // A reading from the link's thread is posted to the receiver window.
    CWnd receiver;
    // The window is not made visible. It only supplies a handle whose messages arrive in the queue
    // of this thread.
    ASSERT_TRUE(receiver.CreateEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    CWnd* frame = &receiver;
    base().CEditEx_SetRanvexPost(frame);
    EXPECT_EQ(driver->GetRanvexPost(), frame->m_hWnd);
    // The thread gets its own copy of the reading. It must be joined before the queue is looked
    // at, because PeekMessage does not wait for a message still to come.
    std::thread link([driver, reading] { driver->SetRanvexReading(reading); });
    link.join();
    MSG m;
    EXPECT_TRUE(::PeekMessage(&m, frame->m_hWnd, kT2Message, kT2Message, PM_REMOVE));
    // Without a receiver a reading is stored but not posted. The null window in the next
    // PeekMessage covers every window of this thread, so a message posted to any of them would be
    // found.
    base().CEditEx_SetRanvexPost(nullptr);
    driver->SetRanvexReading(reading);
    EXPECT_FALSE(::PeekMessage(&m, nullptr, kT2Message, kT2Message, PM_REMOVE));
    receiver.DestroyWindow();
}

TEST_F(Hooks, TraceLinesAreTimedAndShowUnprintableBytes)
{
    const fs::path file = folder.root / "TraceTS.txt";
    kvtest::FakeInstrument instrument(kvtest::FakeInstrument::Transport::Pty, 7);
    ASSERT_TRUE(instrument.Ready());
    CGPSSerial* link = base().GetT2()->GetPort();
    link->SetTraceFile(CString::FromUtf8(file.string()));
    ASSERT_EQ(link->Open(7, 9600, 8, 1, 0, 0, 0), 1);
    app().m_traceLog = 1;
    // The driver is not connected: the program's own lines are not traced.
    base().PrintTrace(L"not traced");
    ASSERT_EQ(link->StartTrace(), 1);
    // Each trace line carries the time since the start and the time since the line before. After
    // 1500 ms both are 1.50; 250 ms later they are 1.75 and 0.25.
    run.session.advance(1500);
    link->WriteTrace("%R1P,0,0:0\r\n", -1, 2);
    run.session.advance(250);
    const char sent[] = {'A', 0, 'B'};
    // The length is given because the data contains a zero byte. The other calls pass -1 and have
    // their text measured up to its terminator.
    link->WriteTrace(sent, 3, 1);
    // The setting switched off closes the trace.
    app().m_traceLog = 0;
    link->WriteTrace("after", -1, 3);
    EXPECT_EQ(link->IsTraceOpen(), 0);
    link->Close();

    std::ifstream in(file, std::ios::binary);
    std::string header;
    std::getline(in, header);
    // The file is read in binary and getline removes only the line feed, so the carriage return is
    // still there and the pattern must end with it.
    EXPECT_TRUE(std::regex_match(header, std::regex(R"(\*\* TRACE STARTED \d{4}-\d\d-\d\d \d\d:\d\d \*\* )"
                                                    R"(COM7-9600-8-N-1 \*\* Kestrova v 7\.1\.11\.2 \(\d{4}-\d\d-\d\d\) \*\*\r)")))
        << header;
    std::stringstream rest;
    rest << in.rdbuf();
    // Everything after the header is compared, which also proves that neither "not traced" nor
    // "after" reached the file. Last arguments 2 and 1 gave the RX and TX marks.
    EXPECT_EQ(rest.str(), "RX:00001.50:01.50:%R1P,0,0:0[0x0D][0x0A]\r\n"
                          "TX:00001.75:00.25:A[0x00]B\r\n");
}

TEST_F(Hooks, ColourTableFollowsTheSystemAndTheMapColour)
{
    for (int mapColour : {1, 2}) {
        // Of the colours checked, only crFace2 depends on the map colour: 1 gives black and 2
        // gives white. The theme is set to 3 first so that its return to 0 can be seen.
        app().m_mapColour = mapColour;
        app().m_displayTheme = 3;
        app().InitColours();
        const structAppColours& c = *base().GetAppColoursPtr();
        EXPECT_EQ(app().m_displayTheme, 0);
        EXPECT_EQ(c.crFace1, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(c.crFace2, mapColour == 1 ? 0x000000u : 0xFFFFFFu);
        EXPECT_EQ(c.crTextIn, ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(c.crTextFocus, ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(c.crBkIn, 0x0028FFC0u);
        EXPECT_EQ(c.crBkOut, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(c.crShadow, ::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(c.crHighlight, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

TEST_F(Hooks, PointAttributeCodesHaveTheirTextsAndOthersNone)
{
    using Getter = CString (CKestrovaApp::*)(int);
    // The text ids do not follow from the codes by a fixed offset: state 1 is 22045 but state 2 is
    // 22044, and terrain jumps from code 2 to 12. The unlisted codes lie next to the listed ones,
    // where a range test that is off by one would show.
    const struct {
        const char* what;
        Getter get;
        std::vector<std::pair<int, UINT>> listed;
        std::vector<int> unlisted;
    } tables[] = {
        {"role",
         &CKestrovaApp::GetPointRoleText,
         {{0, 22030}, {1, 22031}, {2, 22032}, {3, 22033}, {4, 22034}, {5, 22035}, {6, 22036}, {7, 22037}, {8, 22058}},
         {-1, 9}},
        {"terrain", &CKestrovaApp::GetDtmAttribText, {{0, 22030}, {1, 22038}, {2, 22039}, {12, 22041}}, {3, 11, 13}},
        {"state", &CKestrovaApp::GetPointStateText, {{0, 22030}, {1, 22045}, {2, 22044}, {3, 22046}}, {4}},
        {"geometry", &CKestrovaApp::GetPointGeometryText, {{0, 22030}, {1, 22048}, {2, 22049}}, {3}},
    };
    for (const auto& t : tables) {
        for (const auto& [code, text] : t.listed) {
            const CString got = (app().*t.get)(code);
            // Two empty texts would pass the comparison below, so the text must first be shown to
            // hold something.
            EXPECT_FALSE(got.IsEmpty()) << t.what << " " << code;
            EXPECT_EQ(got, CString(CLoadStr(text))) << t.what << " " << code;
        }
        for (int code : t.unlisted)
            EXPECT_TRUE((app().*t.get)(code).IsEmpty()) << t.what << " " << code;
    }
}

TEST_F(Hooks, DescriptionAndLineworkWithoutAMainWindowChangeOnlyTheApplication)
{
    // The start-up was left, so the main window is gone.
    ASSERT_EQ(app().m_pMainWnd, nullptr);
    app().SetCurrentDescription(L"TREE");
    // The variable is filled beforehand to show that a call answering 0 leaves the caller's text
    // alone.
    CString out = L"kept";
    EXPECT_EQ(app().GetCurrentDescription(out), 0);
    EXPECT_EQ(out, L"kept");
    EXPECT_EQ(app().GetCurrentFeature(), nullptr);
    app().SetLineCommand(2333);
    EXPECT_EQ(app().GetLineCommand(), 2333);
}

TEST(MainWindowAccess, WithoutAMainWindowTheProgramEndsReportingAFailure)
{
    // In this style the test program is run again for the child process, which avoids forking
    // while other threads exist. The application is built inside the statement, so only the child
    // creates it and exits.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProgramFolder folder;
    // Nothing can go on without the window; ending with success would hide
    // the fault from whatever started the program.
    EXPECT_EXIT(
        {
            kvtest::TestApp app(folder);
            app.GetMainFrm();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "main window is missing");
}

TEST(StartUp, SurfaceLibraryStartsEmptyWithItsDefaults)
{
    // The library keeps its settings outside the application object, so values from before survive
    // until the start-up resets them. Each one set here differs from its default, for example 7.5
    // against a contour interval of 2.0; otherwise a reset left out would go unnoticed.
    ASSERT_EQ(dmAddListStart("left from before"), 1);
    dmSetContourInterval(7.5);
    dmSetMinZ(3.0);
    dmSetGridSize(4.0);
    dmSetMaxside(50.0);
    dmSetTinOrTgrid(1);
    ProgramFolder folder;
    StartedApp run(folder);
    EXPECT_EQ(dmGetContourInterval(), 2.0);
    EXPECT_EQ(dmGetMinZ(), dmUnsetElevation);  // only points without an elevation kept out
    EXPECT_EQ(dmGetGridSize(), 0.0);
    EXPECT_EQ(dmGetMaxside(), 0.0);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
    EXPECT_EQ(dmGetSurfaceKind(L"left from before"), dmSurfaceNone);
}
