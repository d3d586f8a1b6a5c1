// A new project described before it exists: the name rules, the summary, the
// settings menu with its pages, and the new-project dialog driven as a
// surveyor would.
#include <filesystem>
#include <fstream>

#include "StartedApp.h"
#include "app/core/NewProjEngine.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjectFiles.h"
#include "compute/StatusRecords.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

// Control numbers the window driver uses. The first three belong to the name dialog, kLengthFamily
// to the units page.
enum : int {
    kName = 744,
    kSummary = 1015,
    kSettings = 2624,
    kLengthFamily = 897,
};

// The same text also answers control characters such as tab and line break, although it does not
// list them.
const CString kBadCharacters = L"A project name cannot contain any of these characters: ? ' , * / | \\ . : ; \" < > ";

struct NewProject : ::testing::Test {
    // The started program is given the folder, so the member order below matters: folder has to be
    // constructed before run and data after folder.
    NewProject() : run(folder)
    {
        // Empties the message queue of what the start-up posted, so that a test's dialogs do not
        // receive leftovers.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Job1 and notes.txt are the names already taken in the data folder, one a folder and one
        // a file.
        fs::create_directories(data / "Job1");
        std::ofstream(data / "notes.txt") << "x";
    }
    // Ends in a slash, because the expected paths are built by appending the project name
    // directly.
    CString data_folder() const { return CString::FromUtf8(data.string() + "/"); }
    // The engine prepared as the start-up project manager prepares it.
    int init(CNewProjEngine& engine, CString& error)
    {
        return engine.Init(data_folder(), run.app->GetSurveyUtility(), &status, error);
    }
    ProgramFolder folder;
    StartedApp run;
    fs::path data = folder.root / "KV Projects";
    // Passed to the engine by address, so a test fills in the job texts before it calls init.
    TscStat status;
};

CString summary_of(const CNewProjEngine& engine)
{
    CString s;
    return engine.GetSummary(s);
}

}  // namespace

TEST_F(NewProject, NamesAreCheckedAgainstTheRulesAndTheDataFolder)
{
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1) << error.ToUtf8();
    // A valid name expects an empty message, not an untouched one. Trailing spaces do not make a
    // name different, so "Job1  " collides with Job1, while the leading space of " Job1" does.
    struct Case {
        const wchar_t* name;
        int valid;
        CString message;
    } cases[] = {
        {L"Site 12 north", 1, L""},
        {L"Job2", 1, L""},
        {L"", 0, L"Please enter a project name."},
        {L"a.b", 0, kBadCharacters},
        {L"a/b", 0, kBadCharacters},
        {L"O'Hara", 0, kBadCharacters},
        {L"a,b", 0, kBadCharacters},
        {L"what?", 0, kBadCharacters},
        {L"x*", 0, kBadCharacters},
        {L"back\\slash", 0, kBadCharacters},
        {L"c:d", 0, kBadCharacters},
        {L"semi;", 0, kBadCharacters},
        {L"\"quoted\"", 0, kBadCharacters},
        {L"<lt", 0, kBadCharacters},
        {L"gt>", 0, kBadCharacters},
        {L"pi|pe", 0, kBadCharacters},
        {L"..", 0, kBadCharacters},
        {L"Job1", 0, L"A file or project named 'Job1' already exists in the data folder."},
        {L"notes txt", 1, L""},
        // A device's file system would take these as the same folder.
        {L"JOB1", 0, L"A file or project named 'JOB1' already exists in the data folder."},
        {L"Job1  ", 0, L"A file or project named 'Job1  ' already exists in the data folder."},
        {L"   ", 0, L"Please enter a project name."},
        {L"tab\there", 0, kBadCharacters},
        {L"line\nbreak", 0, kBadCharacters},
        {L" Job1", 1, L""},
        // The raw log and the exports write the name in Windows-1252: a
        // name they cannot hold is refused with the characters, one that
        // they can is a name like any other.
        {L"P\u014Dneke NZTM", 0,
         L"The project's raw data and settings files cannot hold these characters of a project name: \u014D. "
         L"Please name the project without them."},
        {L"\u0141\u00F3d\u017A \u0141\u00F3d\u017A", 0,
         L"The project's raw data and settings files cannot hold these characters of a project name: \u0141 "
         L"\u017A. Please name the project without them."},
        {L"K\u00F8benhavn \u20AC", 1, L""},
    };
    for (const Case& c : cases) {
        // The marker shows that ValidateName writes the message in every case, including for a
        // valid name.
        CString message = L"(unset)";
        EXPECT_EQ(engine.ValidateName(c.name, &message), c.valid) << CString(c.name).ToUtf8();
        EXPECT_EQ(message, c.message) << CString(c.name).ToUtf8();
        // The message is optional: a null pointer has to give the same verdict.
        EXPECT_EQ(engine.ValidateName(c.name, nullptr), c.valid);
    }
    // The file itself, under its full name.
    EXPECT_EQ(engine.ValidateName(L"notes", nullptr), 1);
    // notes.txt did not block "notes", since names are compared with their extension. A plain file
    // of exactly that name does, just as a folder would.
    std::ofstream(data / "notes") << "x";
    EXPECT_EQ(engine.ValidateName(L"notes", nullptr), 0);
}

TEST_F(NewProject, PreparingNeedsUnitsAndAnExistingDataFolder)
{
    CNewProjEngine engine;
    CString error;
    // Without units Init returns 0; only the missing data folder below has its message checked.
    EXPECT_EQ(engine.Init(data_folder(), nullptr, &status, error), 0);
    const CString missing = CString::FromUtf8((folder.root / "nowhere").string());
    EXPECT_EQ(engine.Init(missing, run.app->GetSurveyUtility(), &status, error), 0);
    EXPECT_EQ(error, L"Data folder not found: " + missing + L".");

    // Without a data folder no name is valid, and no reason is given.
    CNewProjEngine empty;
    // The marker has to be cleared although the name is refused, so a caller sees an empty reason
    // and not old text.
    CString message = L"(unset)";
    EXPECT_EQ(empty.ValidateName(L"Fine", &message), 0);
    EXPECT_EQ(message, L"");
}

TEST_F(NewProject, PreparingTakesTheDefaultsAndTheOpenProjectsJobTexts)
{
    CSurveyUtility* units = run.app->GetSurveyUtility();
    // The two slots get different values, so the 4 read from the engine's slot 0 can only come
    // from the program's slot 1. The new project starts from that slot, not from the program's
    // current units in slot 0.
    units->SetLengthUnit(0, 1);
    units->SetLengthUnit(1, 4);
    units->SetDirection(1, 2);
    // Set before init, because preparing is the step that copies the job texts into the engine.
    status.crewMembers = L"Ana";
    status.note2 = L"carried over";
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1);
    EXPECT_EQ(engine.GetUnits()->GetLengthUnit(0), 4);
    EXPECT_EQ(engine.GetUnits()->GetDirection(0), 2);
    EXPECT_EQ(units->GetLengthUnit(0), 1);  // the program's units are untouched
    EXPECT_EQ(engine.GetJobInfo()->crewMembers, L"Ana");
    EXPECT_EQ(engine.GetJobInfo()->note2, L"carried over");
    EXPECT_EQ(engine.GetProjectFiles()->GetRawFileMode(), 3);
    EXPECT_EQ(engine.GetDataFolder(), data_folder());
    EXPECT_EQ(engine.GetCoordSysKey(), run.app->GetDefaultCoordSysName());

    // Pressing new again offers the program's list once, not twice.
    const size_t listed = run.app->GetCoordSysList()->size();
    ASSERT_EQ(init(engine, error), 1);
    ASSERT_EQ(init(engine, error), 1);
    EXPECT_EQ(engine.GetCoordSysList()->size(), listed);
}

TEST_F(NewProject, TheSummaryNamesUnitsScaleDirectionSystemAndTheFilesThatDiffer)
{
    CSurveyUtility* units = run.app->GetSurveyUtility();
    // Slot 1 has to be set before init, which copies it to the engine's slot 0. These three values
    // become the Meters, North Azimuth and 1.00000000 of the expected text.
    units->SetLengthUnit(1, 1);
    units->SetDirection(1, 0);
    units->SetScaleFactor(1, 1.0);
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1);
    engine.SetCoordSys(L"UTM83-11", L"Ellipsoidal");
    // Before a name is typed the file set names no automap list.
    EXPECT_EQ(summary_of(engine).Find(L"AutoMap File:"), -1) << summary_of(engine).ToUtf8();
    engine.SetProjectName(L"Road A");
    CString name;
    EXPECT_EQ(engine.GetProjectName(name), L"Road A");
    // Compared as a whole, so this also fixes the order of the lines and shows that files with
    // their default names add none.
    EXPECT_EQ(summary_of(engine),
              L"Units: Meters\r\nScale Factor: 1.00000000\r\nDirection: North Azimuth\r\n"
              L"Coord System: UTM83-11\r\nGeoid: Ellipsoidal\r\n");

    // A raw file named after the project needs no line; another one does.
    engine.GetProjectFiles()->SetRawFile(data_folder() + L"Road A/Road A.raw");
    EXPECT_EQ(summary_of(engine).Find(L"Raw File:"), -1);
    // The line shows the file name without its folder and keeps the case of the extension.
    engine.GetProjectFiles()->SetRawFile(data_folder() + L"Road A/older.RAW");
    EXPECT_NE(summary_of(engine).Find(L"Raw File: older.RAW\r\n"), -1);
    // Likewise an automap list of another name than the project's.
    engine.GetProjectFiles()->SetAutomapFile(L"Road A_AUTOMAP.csv");
    EXPECT_EQ(summary_of(engine).Find(L"AutoMap File:"), -1);
    engine.GetProjectFiles()->SetAutomapFile(L"shared codes.csv");
    EXPECT_NE(summary_of(engine).Find(L"AutoMap File: shared codes.csv\r\n"), -1);

    // The dialog asks for the automap template to be copied.
    engine.GetProjectFiles()->SetAutomapTemplate(L"/templates/codes.csv");
    // This dialog is never opened: handing it the engine is enough to switch the copying of the
    // template on.
    CNewProjNameDlg dlg;
    dlg.SetEngine(&engine);
    EXPECT_EQ(engine.GetProjectFiles()->GetCopyAutomapTemplate(), 1);
    EXPECT_NE(summary_of(engine).Find(L"AutoMap Template: codes.csv\r\n"), -1);

    engine.GetProjectFiles()->SetFeatureFile(L"/templates/attributes.fea");
    EXPECT_NE(summary_of(engine).Find(L"Feature List: attributes.fea\r\n"), -1);

    // Slot 0 belongs to the engine, and the summary is built from it anew at each call, so no
    // second init is needed.
    engine.GetUnits()->SetLengthUnit(0, 5);
    engine.GetUnits()->SetDirection(0, 2);
    const CString feet = summary_of(engine);
    // Position 0 requires the units line to come first; the checks against -1 only require a line
    // to be somewhere in the text.
    EXPECT_EQ(feet.Find(L"Units: US Survey Feet\r\n"), 0);
    EXPECT_NE(feet.Find(L"Direction: Bearings\r\n"), -1);

    // An empty name empties the project folder.
    engine.SetProjectName(L"");
    EXPECT_EQ(engine.GetProjectName(name), L"");
}

TEST_F(NewProject, AssignmentCopiesTheValuesButNotThePages)
{
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1);
    engine.SetProjectName(L"Copy me");
    engine.SetCoordSys(L"KEY-A", L"geoid.bin");
    // Values are changed after init, so that the copy cannot match merely by having the same
    // defaults.
    engine.GetUnits()->SetLengthUnit(0, 2);
    engine.GetJobInfo()->note1 = L"n1";
    CNewProjEngine copy;
    copy = engine;
    CString name;
    EXPECT_EQ(copy.GetProjectName(name), L"Copy me");
    EXPECT_EQ(copy.GetCoordSysKey(), L"KEY-A");
    EXPECT_EQ(copy.GetGeoid(), L"geoid.bin");
    EXPECT_EQ(copy.GetUnits()->GetLengthUnit(0), 2);
    EXPECT_EQ(copy.GetJobInfo()->note1, L"n1");
    EXPECT_EQ(copy.GetDataFolder(), data_folder());
    // Compares the contents of the two lists, not their addresses.
    EXPECT_EQ(*copy.GetCoordSysList(), *engine.GetCoordSysList());
    // Each engine has a units page of its own; a shared page would tie the copy to the engine it
    // was copied from.
    EXPECT_NE(copy.GetUnitsPage(), engine.GetUnitsPage());
    // An assignment that clears its target before copying would lose the name here.
    copy = copy;  // to itself: nothing changes
    EXPECT_EQ(copy.GetProjectName(name), L"Copy me");
}

TEST_F(NewProject, TheDialogRefusesBadNamesWithTheirReasonAndTakesAGoodOne)
{
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1);
    std::vector<CString> prompts;
    // Notes the reason shown and closes the prompt. The modal prompt has to be closed for the
    // click on OK that raised it to return.
    auto answer = [&](WindowDriver& p) {
        prompts.push_back(p.text(IDC_PROMPT_MESSAGE));
        p.click(IDCANCEL);
    };
    // Handlers are registered before DoModal, which does not return until the dialog is closed, so
    // all of this runs inside it.
    run.session.on<CNewProjNameDlg>([&](WindowDriver& d) {
        EXPECT_NE(d.text(kSummary).Find(L"Units:"), -1);
        d.click(IDOK);  // nothing typed
        EXPECT_TRUE(d.exists());
        d.type(kName, L"Lot.7");
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        // After a refusal the focus is back in the name field, ready for another name.
        EXPECT_EQ(d.focus_id(), kName);
        d.type(kName, L"Job1");
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.type(kName, L"Lot 7");
        d.click(IDOK);
    });
    // One handler for each of the three refusals: the empty name, "Lot.7" and "Job1". "Lot 7" has
    // to pass without a prompt.
    run.session.on<CPrompt>(answer);
    run.session.on<CPrompt>(answer);
    run.session.on<CPrompt>(answer);
    CNewProjNameDlg dlg;
    dlg.SetEngine(&engine);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Zero means that each expected window really opened; a prompt that never came would leave its
    // handler waiting.
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], L"Please enter a project name.");
    EXPECT_EQ(prompts[1], kBadCharacters);
    EXPECT_EQ(prompts[2], L"A file or project named 'Job1' already exists in the data folder.");
    CString name;
    EXPECT_EQ(engine.GetProjectName(name), L"Lot 7");
    // Confirming the name already fixes the project folder in the file set, although only as a
    // path.
    EXPECT_EQ(engine.GetProjectFiles()->GetFolder(1), data_folder() + L"Lot 7/");
    EXPECT_FALSE(fs::exists(data / "Lot 7"));  // nothing is created yet
}

TEST_F(NewProject, SettingsMenuChangesAreKeptOnlyWhenTheMenuIsConfirmed)
{
    CSurveyUtility* units = run.app->GetSurveyUtility();
    units->SetLengthUnit(1, 1);
    CNewProjEngine engine;
    CString error;
    ASSERT_EQ(init(engine, error), 1);

    // Units page: feet, OK; then the menu is left with the given button.
    auto change_units_then = [&](int menuButton) {
        run.session.on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDC_MENU_FIRST_ITEM + 0); });
        run.session.on<CPageSettingsMisc>([](WindowDriver& p) {
            p.choose(kLengthFamily, L"Feet");
            p.click(IDOK);
        });
        // The button is captured by value, because the handler runs after this lambda has returned
        // and its parameter is gone.
        run.session.on<CMenu1Dlg>([menuButton](WindowDriver& m) { m.click(menuButton); });
    };

    // The texts are read while the dialog is open and compared after it has closed.
    CString before, afterCancel, afterOk;
    run.session.on<CNewProjNameDlg>([&](WindowDriver& d) {
        d.type(kName, L"Menu test");
        before = d.text(kSummary);
        // Has to come before the click, since the menu opens during the click and needs its
        // handler by then.
        change_units_then(IDCANCEL);
        d.click(kSettings);
        afterCancel = d.text(kSummary);
        change_units_then(IDOK);
        d.click(kSettings);
        afterOk = d.text(kSummary);
        d.click(IDCANCEL);
    });
    CNewProjNameDlg dlg;
    dlg.SetEngine(&engine);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(before.Find(L"Units: Meters"), 0) << before.ToUtf8();
    // Feet was confirmed on the page, but leaving the menu with Cancel brings back the whole
    // earlier summary.
    EXPECT_EQ(afterCancel, before) << before.ToUtf8() << "\n---\n" << afterCancel.ToUtf8();
    EXPECT_EQ(afterOk.Find(L"Units: Feet"), 0) << afterOk.ToUtf8();
    // Feet, unit 2, stays in the engine even though the name dialog itself was cancelled:
    // confirming the menu is what counts.
    EXPECT_EQ(engine.GetUnits()->GetLengthUnit(0), 2);
    // The typed name survived the menu.
    CString name;
    EXPECT_EQ(engine.GetProjectName(name), L"Menu test");
}
