// The hand-off at start: the data folder made sure of, the project chosen in
// the start-up project manager opened or created, and the manager shown
// again when the program asks for another project.
#include <functional>

#include "StartedApp.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/NewProjNameDlg.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/mainframe/FileBrowse.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::TestApp;
namespace fs = std::filesystem;
using Driver = kv::ui::test::WindowDriver;

namespace {

// A program started in its folder through the test driver and kept running
// until the test ends.
struct RunningApp {
    explicit RunningApp(ProgramFolder& f) : folder(f), app(std::make_unique<TestApp>(f)) {}
    ~RunningApp()
    {
        kvtest::shut_down(session, app);
        kvtest::drain_messages();
    }
    // Queues act for the next start-up project manager.
    void on_manager(const std::function<void(CDlgStart&, Driver&)>& act)
    {
        session.on<CDlgStart>([act](Driver& w) {
            auto* dlg = dynamic_cast<CDlgStart*>(w.wnd());
            ASSERT_NE(dlg, nullptr);
            act(*dlg, w);
        });
    }
    BOOL start()
    {
        const BOOL ok = app->InitInstance();
        session.pump();
        return ok;
    }
    // Starts the program and leaves the start-up project manager at once:
    // the data folder it showed.
    CString start_and_leave_manager()
    {
        CString shown;
        on_manager([&](CDlgStart& dlg, Driver& w) {
            shown = dlg.GetDataFolder();
            w.click(IDCANCEL);
        });
        EXPECT_TRUE(start());
        return shown;
    }
    CString project_name() const
    {
        CString name;
        if (CKestrovaDoc* doc = app->GetDocument())
            doc->GetProjectName(name);
        return name;
    }
    void choose(CDlgStart& dlg, const CString& name)
    {
        CGridCtrl& grid = dlg.GetList();
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            if (grid.GetItemText(row, 0) == name) {
                kv::kits::test::click_cell(session, grid, row, 0);
                return;
            }
        }
        ADD_FAILURE() << "no project " << name.ToUtf8() << " in the list";
    }

    ProgramFolder& folder;
    kv::ui::test::Session session;
    std::unique_ptr<TestApp> app;
};

std::string read_text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr int kNameEdit = 744;  // the new-project dialog's name field

fs::path make_project(const fs::path& data, const std::string& name)
{
    const fs::path dir = data / name;
    fs::create_directories(dir);
    std::ofstream(dir / (name + ".ini")) << "[VERSION]\nVersionNumber=1\n[FILES]\nProjectType=KV2004\n"
                                             "RAW=" << name << ".raw\nRAWEncrypt=3\n";
    return dir;
}

// The files that make a project: settings, point table, figures, raw-data
// log and automap list.
void expect_project_files(const fs::path& dir, const std::string& name)
{
    for (const std::string suffix : {".ini", ".dbf", "_figures.dbf", ".raw", "_automap.csv"})
        EXPECT_TRUE(fs::is_regular_file(dir / (name + suffix))) << name + suffix;
}

}  // namespace

TEST(Handoff, ProgramOutsideAProgramsFolderMakesKVProjectsInItsOwnFolderWithoutANotice)
{
    ProgramFolder folder;
    // Letter case counts: "programs" is not the installation's folder.
    const fs::path lower = folder.root / "programs";
    fs::rename(folder.programs, lower);
    folder.programs = lower;

    // A first start has nothing to say about a folder the program makes:
    // a message would be a dialog without a handler, which fails.
    RunningApp run(folder);
    const CString shownFolder = run.start_and_leave_manager();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    const fs::path projects = lower / "KV Projects";
    EXPECT_EQ(shownFolder, CString::FromUtf8(projects.string()) + L"/");
    EXPECT_TRUE(fs::is_directory(projects));
    EXPECT_FALSE(fs::exists(folder.root / "KV Projects"));
    EXPECT_NE(read_text(lower / "norvix.ini").find("DataPath=" + projects.string() + "/"), std::string::npos);
}

// A program run where the build laid it out (its folder named in the
// folder's "build-tree" file, also through a symbolic link) keeps its
// projects in the user's data folder, out of reach of a clean build. A copy
// of that folder installed elsewhere, or one without the file, keeps the
// rule of an installation: beside "Programs".
TEST(Handoff, OnlyTheBuildsOwnProgramFolderKeepsProjectsInTheUsersDataFolder)
{
    enum class Marker { None, Itself, ThroughLink, Elsewhere };
    const struct {
        const char* what;
        Marker marker;
    } cases[] = {{"no build-tree file", Marker::None},
                 {"the build's own folder", Marker::Itself},
                 {"the build's own folder through a link", Marker::ThroughLink},
                 {"a copy installed elsewhere", Marker::Elsewhere}};
    // The user's data folder as it was for the tests after this one.
    struct RestoreDataHome {
        const char* saved = std::getenv("XDG_DATA_HOME");
        std::string value = saved ? saved : "";
        ~RestoreDataHome() { saved ? setenv("XDG_DATA_HOME", value.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        const fs::path userData = folder.root / "user data";
        setenv("XDG_DATA_HOME", userData.c_str(), 1);
        fs::path named = folder.programs;
        if (c.marker == Marker::ThroughLink) {
            fs::create_directory_symlink(folder.root, folder.root / "link");
            named = folder.root / "link" / "Programs";
        } else if (c.marker == Marker::Elsewhere) {
            fs::create_directories(folder.root / "build" / "Programs");
            named = folder.root / "build" / "Programs";
        }
        if (c.marker != Marker::None)
            std::ofstream(folder.programs / "build-tree") << named.string() << "\n";

        RunningApp run(folder);
        const CString shownFolder = run.start_and_leave_manager();
        const bool userFolder = c.marker == Marker::Itself || c.marker == Marker::ThroughLink;
        const fs::path projects = userFolder ? userData / "Kestrova" / "KV Projects" : folder.root / "KV Projects";
        EXPECT_EQ(shownFolder, CString::FromUtf8(projects.string()) + L"/");
        EXPECT_TRUE(fs::is_directory(projects));
        EXPECT_EQ(fs::exists(folder.root / "KV Projects"), !userFolder);
        EXPECT_EQ(fs::exists(userData), userFolder);
    }
}

TEST(Handoff, AMissingDataFolderBesideProgramsBecomesKVProjectsBeforeTheManagerShows)
{
    ProgramFolder folder;
    folder.write_ini("[SETTINGS]\nDataPath=" + (folder.root / "gone").string() + "/\n");
    RunningApp run(folder);
    std::string iniWhileShown;
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        iniWhileShown = folder.ini_text();
        EXPECT_EQ(dlg.GetDataFolder(), CString::FromUtf8((folder.root / "KV Projects").string()) + L"/");
        w.click(IDCANCEL);
    });
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(fs::is_directory(folder.root / "KV Projects"));
    EXPECT_NE(iniWhileShown.find("DataPath=" + (folder.root / "KV Projects").string() + "/"), std::string::npos)
        << iniWhileShown;
    // Quitting the manager at start ends the program.
    EXPECT_EQ(run.app->m_pMainWnd, nullptr);
}

// A surveyor's first day: start, new, type a name, OK, decline the occupied
// point; the project exists with its files, and the next start opens it from
// the list with the project files confirmed.
TEST(Handoff, ANewProjectTypedInTheManagerIsCreatedAndOpensAgainNextStart)
{
    ProgramFolder folder;
    const fs::path data = folder.root / "KV Projects";
    {
        RunningApp run(folder);
        run.on_manager([&](CDlgStart&, Driver& w) {
            run.session.on<CNewProjNameDlg>([](Driver& d) {
                d.type(kNameEdit, L"Boundary 12");
                d.click(IDOK);
            });
            // The instrument is a total station: the occupied point is asked.
            run.session.on<CPrompt>([](Driver& p) {
                EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(21987)));
                p.click(IDCANCEL);
            });
            w.click(CDlgStart::IDC_START_NEW);
        });
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.session.pending_handlers(), 0u);
        ASSERT_NE(run.app->m_pMainWnd, nullptr) << "the program ended after the new project";
        EXPECT_EQ(run.project_name(), L"Boundary 12");
        EXPECT_EQ(run.app->IsProjectReady(), 1);
        expect_project_files(data / "Boundary 12", "Boundary 12");
        const std::string ini = read_text(data / "Boundary 12" / "Boundary 12.ini");
        EXPECT_NE(ini.find("RAW=Boundary 12.raw"), std::string::npos) << ini;
        // The log holds the job and the units it is measured in.
        const std::string log = read_text(data / "Boundary 12" / "Boundary 12.raw");
        EXPECT_NE(log.find("JB,NMBoundary 12,"), std::string::npos) << log;
        EXPECT_NE(log.find("\nMO,"), std::string::npos) << log;
        EXPECT_NE(folder.ini_text().find("RecentProject=Boundary 12"), std::string::npos);
    }

    RunningApp again(folder);
    bool confirmed = false;
    again.on_manager([&](CDlgStart& dlg, Driver& w) {
        // The project made last time is the one chosen.
        const CCellRange sel = dlg.GetList().GetSelectedCellRange();
        ASSERT_TRUE(sel.IsValid());
        EXPECT_EQ(dlg.GetList().GetItemText(sel.GetMinRow(), 0), L"Boundary 12");
        again.session.on<CProjFilesDlg>([&](Driver& d) {
            confirmed = true;
            d.click(IDOK);
        });
        w.click(IDOK);
    });
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.session.pending_handlers(), 0u);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(again.project_name(), L"Boundary 12");
}

// Opening from the list, and changing project later: the project open
// before is emptied, the one chosen is opened, and choosing the open one
// again is refused with the manager left up.
TEST(Handoff, AnExistingProjectIsOpenedFromTheListAndAnotherLater)
{
    ProgramFolder folder;
    const fs::path data = folder.root / "KV Projects";
    make_project(data, "Quarry");
    make_project(data, "Ridge");
    RunningApp run(folder);
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        run.choose(dlg, L"Quarry");
        run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDOK); });
        w.click(IDOK);
    });
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.project_name(), L"Quarry");
    expect_project_files(data / "Quarry", "Quarry");
    EXPECT_NE(read_text(data / "Quarry" / "Quarry.raw").find("JB,NMQuarry,"), std::string::npos);
    EXPECT_NE(folder.ini_text().find("RecentProject=Quarry"), std::string::npos);

    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        // Project open: Cancel goes back to it rather than leaving.
        EXPECT_NE(w.text(IDCANCEL), CString(CLoadStr(21737)));
        // The open project cannot be deleted.
        run.choose(dlg, L"Quarry");
        run.session.on<CPrompt>([](Driver& p) {
            EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(21733)));
            p.click(IDCANCEL);
        });
        w.click(CDlgStart::IDC_START_DELETE);
        EXPECT_TRUE(fs::is_regular_file(data / "Quarry" / "Quarry.ini"));
        run.choose(dlg, L"Quarry");
        run.session.on<CPrompt>([](Driver& p) {
            EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(21734)));
            p.click(IDCANCEL);
        });
        w.click(IDOK);
        ASSERT_TRUE(w.exists());
        run.choose(dlg, L"Ridge");
        run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDOK); });
        w.click(IDOK);
    });
    EXPECT_EQ(run.app->RunStartDialog(0), 0xE101);
    run.session.pump();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(run.project_name(), L"Ridge");
    EXPECT_NE(folder.ini_text().find("RecentProject=Ridge"), std::string::npos);
    expect_project_files(data / "Ridge", "Ridge");
}

// An open that fails (the project files not confirmed) leaves an empty
// document and the manager comes back; quitting it then ends the hand-off.
TEST(Handoff, AFailedOpenShowsTheManagerAgain)
{
    ProgramFolder folder;
    const fs::path data = folder.root / "KV Projects";
    make_project(data, "Shaky");
    RunningApp run(folder);
    int shown = 0;
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        ++shown;
        run.choose(dlg, L"Shaky");
        run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDCANCEL); });
        w.click(IDOK);
    });
    run.on_manager([&](CDlgStart&, Driver& w) {
        ++shown;
        // Nothing is open again: the way out leaves the program.
        EXPECT_EQ(w.text(IDCANCEL), CString(CLoadStr(21737)));
        w.click(IDCANCEL);
    });
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(run.app->IsProjectReady(), 0);
    EXPECT_FALSE(fs::exists(data / "Shaky" / "Shaky.dbf"));
    // The choice was kept although the open failed.
    EXPECT_NE(folder.ini_text().find("RecentProject=Shaky"), std::string::npos);
}

// Another data folder chosen in the manager is kept once a project opens
// from it.
TEST(Handoff, AnotherDataFolderIsKeptWhenAProjectOpensFromIt)
{
    ProgramFolder folder;
    fs::create_directories(folder.root / "KV Projects");
    const fs::path other = folder.root / "Survey 2026";
    make_project(other, "Far");
    RunningApp run(folder);
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        run.session.on<CFileBrowseKV>([&](Driver& b) {
            b.select_tree_item(IDC_FB_TREE, {CString(CLoadStr(22338)), L"tmp",
                                             CString::FromUtf8(folder.root.filename().string()), L"Survey 2026"});
            b.click(IDOK);
        });
        w.click(CDlgStart::IDC_START_FOLDER);
        run.choose(dlg, L"Far");
        run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDOK); });
        w.click(IDOK);
    });
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(run.project_name(), L"Far");
    EXPECT_EQ(run.app->GetDataPath(), CString::FromUtf8(other.string()) + L"/");
    EXPECT_NE(folder.ini_text().find("DataPath=" + other.string() + "/"), std::string::npos);
}

// The automatic open of the recent project that fails falls back to the
// manager once, rather than trying the same project again and again.
TEST(Handoff, AFailedAutomaticOpenFallsBackToTheManager)
{
    ProgramFolder folder;
    const fs::path data = folder.root / "KV Projects";
    make_project(data, "Quarry");
    fs::create_directories(data / "Hollow");  // no settings file
    RunningApp run(folder);
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        run.choose(dlg, L"Quarry");
        run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDOK); });
        w.click(IDOK);
    });
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.project_name(), L"Quarry");

    run.app->SetRecentProject(L"Hollow");
    run.session.on<CPrompt>([](Driver& p) {
        EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(22118)) + CString(CLoadStr(22116)));
        p.click(IDCANCEL);
    });
    int shown = 0;
    run.on_manager([&](CDlgStart&, Driver& w) {
        ++shown;
        w.click(IDCANCEL);
    });
    EXPECT_EQ(run.app->RunStartDialog(1), 0);
    run.session.pump();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(run.project_name(), L"");
}

// With a GNSS receiver as the instrument no occupied point is asked for; with
// a total station, No leaves the occupied-point default as it was.
TEST(Handoff, TheOccupiedPointIsAskedOnlyWithATotalStation)
{
    ProgramFolder folder;
    RunningApp run(folder);
    const auto new_project = [&run](const wchar_t* name, UINT instrument) {
        run.on_manager([&run, name, instrument](CDlgStart&, Driver& w) {
            run.app->SetInstType(instrument);
            run.session.on<CNewProjNameDlg>([name](Driver& d) {
                d.type(kNameEdit, name);
                d.click(IDOK);
            });
            w.click(CDlgStart::IDC_START_NEW);
        });
    };
    // No prompt is queued: a question would fail the test.
    new_project(L"Gnss", 1);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    ASSERT_EQ(run.project_name(), L"Gnss");

    const Pnt before = run.app->m_occupied;
    new_project(L"Total", 2);
    bool asked = false;
    run.session.on<CPrompt>([&](Driver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE) == CString(CLoadStr(21987));
        p.click(IDCANCEL);
    });
    EXPECT_EQ(run.app->RunStartDialog(0), 0xE100);
    run.session.pump();
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_TRUE(asked);
    EXPECT_EQ(run.project_name(), L"Total");
    EXPECT_EQ(run.app->m_occupied.GetIdTxt(), before.GetIdTxt());
    EXPECT_EQ(run.app->m_occupied.key, before.key);
    EXPECT_EQ(run.app->m_occupied.northing, before.northing);
}

// What is in force when the program is killed (no Exit, nothing written on
// the way out) comes back at the next start: a description, a rod height of
// 6.5 US survey feet and the rod target's EDM mode, set once the program is
// up, as the files stood the instant they were set, are all that start has.
// The lock the killed program held is left behind too.
TEST(Handoff, WhatIsInForceComesBackAfterAKill)
{
    ProgramFolder folder;
    // A profile the surveyor set up, with no port to connect at start.
    folder.write_ini("[VERSION]\nVersionNumber=3.0.1\n\n[INSTRUMENT]\nType=2\nTotalStationProfile=1\n\n"
                     "[TOTALSTATION01]\nProfile=Mine\nMake&Model=65544\nPort1Port=0\n");
    const fs::path data = folder.root / "KV Projects";
    make_project(data, "Kerb");
    const fs::path killed = folder.root.string() + "-killed";
    const CString description = CString::FromUtf8("KERB \xC5\x81\xC3\xB3" "d\xC5\xBA");
    const double rod = 6.5 * 1200.0 / 3937.0;
    int mode = -1;
    auto open = [](RunningApp& run) {
        run.on_manager([&run](CDlgStart& dlg, Driver& w) {
            run.choose(dlg, L"Kerb");
            run.session.on<CProjFilesDlg>([](Driver& d) { d.click(IDOK); });
            w.click(IDOK);
        });
        ASSERT_TRUE(run.start());
        ASSERT_EQ(run.project_name(), L"Kerb");
        ASSERT_NE(run.app->GetT2(), nullptr);
    };
    {
        RunningApp run(folder);
        ASSERT_NO_FATAL_FAILURE(open(run));
        T2* t2 = run.app->GetT2();
        run.app->SetCurrentDescription(description);
        t2->SetTargetHeight(rod, 1);
        ASSERT_NEAR(t2->GetTargetHeight(1), rod, 1e-12);
        // The EDM mode in force is the rod's target's, as the target dialog
        // sets it.
        CTarget* target = t2->GetTargets() ? t2->GetTargets()->GetCurrentTarget(CTargetCollection::kForesight) : nullptr;
        ASSERT_NE(target, nullptr);
        mode = t2->GetEdmModeIndex() == 0 ? 1 : 0;
        ASSERT_EQ(target->SetEdmMode(mode), 1);
        ASSERT_EQ(t2->GetEdmModeIndex(), mode);
        // Killed here: the files as they stand now.
        fs::copy(folder.root, killed, fs::copy_options::recursive);
    }
    ASSERT_TRUE(fs::exists(killed));
    fs::remove_all(folder.root);
    fs::copy(killed, folder.root, fs::copy_options::recursive);
    fs::remove_all(killed);
    RunningApp run(folder);
    ASSERT_NO_FATAL_FAILURE(open(run));
    CString now;
    ASSERT_EQ(run.app->GetCurrentDescription(now), 1);
    EXPECT_EQ(now, description);
    T2* t2 = run.app->GetT2();
    // The target library keeps heights to the micrometre.
    EXPECT_NEAR(t2->GetTargetHeight(1), rod, 1e-6);
    const CTarget* target = t2->GetTargets() ? t2->GetTargets()->GetCurrentTarget(CTargetCollection::kForesight) : nullptr;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetEdmMode(), mode);
}
