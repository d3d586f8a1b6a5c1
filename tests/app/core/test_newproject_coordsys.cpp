// The coordinate-system page of a new project: the choice kept for a project
// that does not exist yet, then made the program's once it is open.
#include <filesystem>
#include <fstream>

#include "../coordsys/UserSystems.h"
#include "StartedApp.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/core/NewProjEngine.h"
#include "app/mainframe/Prompt.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;

namespace {

// Control numbers of the coordinate-system dialog: the two lists and the button that stores the
// default.
enum : int {
    kSystem = 2787,
    kGeoid = 1278,
    kSetDefault = 2624,
};

struct CoordSysPage : ::testing::Test {
    CoordSysPage() : run(folder)
    {
        // Empties the queue of messages left from the start-up before a test opens its dialog.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Declared before run, which is constructed from it and therefore has to be destroyed first.
    ProgramFolder folder;
    StartedApp run;
    std::vector<CString> keys = {L"UTM83-11", L"CA83-V", L"NZGD2K"};
};

}  // namespace

TEST_F(CoordSysPage, SelectionIsCopiedOutOnlyWhenEveryOutputIsThere)
{
    CGeoSelectDlg dlg;
    dlg.Init(1, CString(), &keys, L"CA83-V", L"g2018.bin");
    // The outputs start with recognisable values, to show that a refused call changes none of
    // them, not even those whose pointers were given.
    std::vector<CString> list = {L"stale"};
    CString key = L"k", geoid = L"g";
    EXPECT_EQ(dlg.GetSelection(nullptr, &key, &geoid), 0);
    EXPECT_EQ(dlg.GetSelection(&list, nullptr, &geoid), 0);
    EXPECT_EQ(dlg.GetSelection(&list, &key, nullptr), 0);
    EXPECT_EQ(list, std::vector<CString>{L"stale"});
    EXPECT_EQ(key, L"k");
    // The dialog was never opened, so the selection is simply what Init was given.
    EXPECT_EQ(dlg.GetSelection(&list, &key, &geoid), 1);
    EXPECT_EQ(list, keys);
    EXPECT_EQ(key, L"CA83-V");
    EXPECT_EQ(geoid, L"g2018.bin");
}

TEST_F(CoordSysPage, AKeyNotOfferedComesBackEmptyAndOkWaitsForAChoice)
{
    CGeoSelectDlg dlg;
    // The unknown key leaves the system list without a selection, while the empty geoid falls back
    // to "None".
    dlg.Init(1, CString(), &keys, L"NOT-LISTED", L"");
    std::vector<CString> prompts;
    run.session.on<CGeoSelectDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(kSystem), L"");
        EXPECT_EQ(d.selected_text(kGeoid), L"None");
        // With no system chosen, OK raises the prompt and the dialog stays open.
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.choose(kSystem, L"NZGD2K");
        d.choose(kGeoid, L"Ellipsoidal");
        d.click(IDOK);
    });
    // Only one prompt is provided for, so the second OK, after both choices, has to close the
    // dialog without asking.
    run.session.on<CPrompt>([&](WindowDriver& p) {
        prompts.push_back(p.text(IDC_PROMPT_MESSAGE));
        p.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], L"Please choose a coordinate system.");
    EXPECT_EQ(dlg.GetKey(), L"NZGD2K");
    EXPECT_EQ(dlg.GetGeoid(), L"Ellipsoidal");
}

TEST_F(CoordSysPage, TheEnginesPageKeepsTheChoiceForTheNewProjectOnly)
{
    CNewProjEngine engine;
    CString error;
    const CString data = CString::FromUtf8(folder.root.string());
    // The job status is optional here, and the data folder is accepted without a trailing slash.
    ASSERT_EQ(engine.Init(data, run.app->GetSurveyUtility(), nullptr, error), 1) << error.ToUtf8();
    // Puts the key into the engine's own list so that the page can offer it. Applying the choice
    // later has to bring it into the program's list as well.
    engine.GetCoordSysList()->push_back(L"CA83-V");
    CString before;
    run.app->GetCoordSysName(before);

    run.session.on<CGeoSelectDlg>([](WindowDriver& d) {
        d.choose(kSystem, L"CA83-V");
        d.click(IDCANCEL);
    });
    engine.RunCoordSysPage();
    // A cancelled page leaves the default key from Init in place, although another system had been
    // selected in it.
    EXPECT_EQ(engine.GetCoordSysKey(), run.app->GetDefaultCoordSysName());

    run.session.on<CGeoSelectDlg>([](WindowDriver& d) {
        d.choose(kSystem, L"CA83-V");
        d.click(IDOK);
    });
    engine.RunCoordSysPage();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(engine.GetCoordSysKey(), L"CA83-V");
    CString now;
    EXPECT_EQ(run.app->GetCoordSysName(now), before);  // nothing applied yet

    // Once the project is open the choice becomes the program's.
    engine.ApplyCoordSys();
    EXPECT_EQ(run.app->GetCoordSysName(now), L"CA83-V");
    EXPECT_EQ(run.app->GetGeoidName(), engine.GetGeoid());
    const std::vector<CString>& list = *run.app->GetCoordSysList();
    EXPECT_NE(std::find(list.begin(), list.end(), CString(L"CA83-V")), list.end());
}

TEST_F(CoordSysPage, SetDefaultStoresTheChoiceForNewProjectsAndStaysOpen)
{
    CGeoSelectDlg dlg;
    dlg.Init(1, CString(), &keys, L"UTM83-11", L"None");
    run.session.on<CGeoSelectDlg>([&](WindowDriver& d) {
        d.choose(kSystem, L"CA83-V");
        // Storing the default does not depend on how the dialog ends: the key is found in the
        // settings file although the dialog is cancelled next.
        d.click(kSetDefault);
        EXPECT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    // Closes the one prompt that the button raises.
    run.session.on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_NE(folder.ini_text().find("CA83-V"), std::string::npos);
}

TEST_F(CoordSysPage, ASouthOrientedSystemOffersToTurnTheDisplayAndANormalOneToTurnItBack)
{
    std::filesystem::create_directories(folder.programs / "mapping");
    kvtest::UserRecords r = kvtest::user_records("SITE:SOUTH");
    // This projection is what makes the user system south-oriented, and so what triggers the
    // question about turning the display.
    nvmap::SetField(r.cs.prj_knm, "SOTM");
    {
        CGeoCoordSys sys;
        sys.SetDictionaryFolder(CString());
        sys.SetDefinition(r.cs, r.dt, r.el);
        ASSERT_EQ(sys.SaveToDictionaries(nullptr), 1);
    }
    // Starts from the normal orientation, so the first question can only be about turning the
    // display to 180 degrees.
    run.app->SetCoordinatesOriented(0.0);
    keys.push_back(L"SITE:SOUTH");

    std::vector<CString> questions;
    auto answer = [&](int button) {
        // questions outlives the dialog and is captured by reference; button is a parameter of the
        // outer lambda, so the handler needs its own copy.
        run.session.on<CPrompt>([&questions, button](WindowDriver& p) {
            questions.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(button);
        });
    };
    CGeoSelectDlg dlg;
    dlg.Init(1, CString(), &keys, L"SITE:SOUTH", L"");
    // The three answers are used up in the order they are registered, so this order has to match
    // the order of the questions.
    answer(IDCANCEL);  // asked on opening: declined
    answer(IDOK);      // asked again after choosing it once more: turned
    answer(IDOK);      // a normal system: turned back
    run.session.on<CGeoSelectDlg>([&](WindowDriver& d) {
        // The question on opening has already been asked and declined by now, so the display is
        // still unturned.
        EXPECT_EQ(run.app->GetCoordinatesOriented(), 0.0);
        // Moving to another system first also makes the next line a real change of selection. A
        // question here would use up the IDOK meant for that line.
        d.choose(kSystem, L"UTM83-11");  // already normal: nothing asked
        d.choose(kSystem, L"SITE:SOUTH");
        EXPECT_EQ(run.app->GetCoordinatesOriented(), 180.0);
        // The turned display is stored with the program settings at once.
        EXPECT_NE(folder.ini_text().find("CoordinatesOriented=180"), std::string::npos);
        d.choose(kSystem, L"CA83-V");
        // Turning takes effect with the choice itself, so the Cancel that follows does not undo
        // it.
        EXPECT_EQ(run.app->GetCoordinatesOriented(), 0.0);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_NE(questions[0].Find(L"180 degrees"), -1) << questions[0].ToUtf8();
    EXPECT_EQ(questions[1], questions[0]);
    EXPECT_NE(questions[2].Find(L"normal orientation"), -1) << questions[2].ToUtf8();
    // The definition cache is shared by the whole process; clearing it keeps SITE:SOUTH from
    // reaching later tests.
    CGeoCoordSys::ClearDefinitionCache();
}

// Only models the library can open are offered: its own layouts of the
// mapping folder, then the projection library's vertical grids.
TEST_F(CoordSysPage, TheGeoidListOffersTheModelsOfTheMappingFolder)
{
    const std::filesystem::path mapping = folder.programs / "mapping";
    std::filesystem::create_directories(mapping);
    // Only the .bin and .BYN files are expected in the list; the .bos, .txt and .geo files have to
    // be left out.
    for (const char* name : {"g2018u0.bin", "EGM08.BYN", "osgm15.bos", "other.bos", "readme.txt", "x.geo", "b.bin"})
        std::ofstream(mapping / name) << "model";
    // A folder whose name ends like a model file, which must not be offered either.
    std::filesystem::create_directories(mapping / "folder.bin");

    // The match ignores case and takes the spelling of the file, so "G2018U0.BIN" comes back as
    // "g2018u0.bin".
    struct Case {
        const wchar_t* geoid;
        const wchar_t* selected;
    } cases[] = {
        {L"G2018U0.BIN", L"g2018u0.bin"},
        // A kind of file the library cannot open is not offered.
        {L"x.geo\r\n", L"None"},
        // A model that is not there gives way to the first entry.
        {L"gone.bin", L"None"},
        {L"Ellipsoidal", L"Ellipsoidal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.geoid)));
        CGeoSelectDlg dlg;
        dlg.Init(1, CString(), &keys, L"UTM83-11", c.geoid);
        std::vector<CString> items;
        run.session.on<CGeoSelectDlg>([&](WindowDriver& d) {
            auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(d.item(kGeoid)));
            ASSERT_NE(combo, nullptr);
            // Reads every entry and not just the selected one, since the order and the absence of
            // other files are checked below.
            for (int i = 0; i < combo->GetCount(); ++i) {
                CString text;
                combo->GetLBText(i, text);
                items.push_back(text);
            }
            EXPECT_EQ(d.selected_text(kGeoid), c.selected);
            d.click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // OK without touching the list returns the entry shown, so a model that was not found is
        // replaced by "None" in the result too.
        EXPECT_EQ(dlg.GetGeoid(), c.selected);
        // The two fixed entries come first, then the models in character-code order: "E" is 69,
        // "b" 98 and "g" 103, so the upper-case name leads.
        const std::vector<CString> expected = {L"None", L"Ellipsoidal", L"EGM08.BYN", L"b.bin", L"g2018u0.bin"};
        // Stops the test here if the list is too short, because the next line reads five entries.
        ASSERT_GE(items.size(), expected.size());
        EXPECT_EQ(std::vector<CString>(items.begin(), items.begin() + 5), expected);
        // What follows are the projection library's own grids. Their number depends on the
        // installation, so only the extension of each is checked.
        for (std::size_t i = expected.size(); i < items.size(); ++i)
            EXPECT_TRUE(items[i].Right(4).CompareNoCase(L".gtx") == 0 || items[i].Right(4).CompareNoCase(L".tif") == 0)
                << items[i].ToUtf8();
    }
}
