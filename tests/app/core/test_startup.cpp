#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StartedApp.h"
#include "ViewedApp.h"
#include "app/setup/SetupManager.h"
#include "app/core/InstanceLock.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kvtest::TestApp;
namespace fs = std::filesystem;

TEST(Startup, CancelInTheProjectManagerShutsDownInOrder)
{
    ProgramFolder folder;
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.session.pending_handlers(), 0u) << "the start-up project manager was not shown";

    // While the manager was up the program ran; leaving it ended the run.
    EXPECT_EQ(run.statusWhileManagerShown, L"YES");
    EXPECT_EQ(kvtest::running_status(), L"NO");
    EXPECT_EQ(run.app->m_pMainWnd, nullptr) << "the main window was not closed";

    // The first start wrote every default, the shut-down wrote them again.
    const std::string ini = folder.ini_text();
    for (const char* group : {"[VERSION]", "[SETTINGS]", "[DXF]", "[DISPLAY]", "[DEFAULTS]", "[SHORTCUTS]",
                              "[STAKING]", "[COORDSYSLIST]", "[INSTRUMENT]", "[TOTALSTATION01]"})
        EXPECT_NE(ini.find(group), std::string::npos) << group;
    EXPECT_LT(ini.find("[COORDSYSLIST]"), ini.find("[INSTRUMENT]"));
    // The post-start-up step forced its staking modes before the write.
    EXPECT_NE(ini.find("RefModeTS=2"), std::string::npos);
    EXPECT_NE(ini.find("RoboticMode=NO"), std::string::npos);

    // The instrument: total station, forced model; nothing answered.
    EXPECT_EQ(run.app->GetInstType(), 2u);
    ASSERT_NE(run.app->GetT2(), nullptr);
    EXPECT_EQ(run.app->GetT2()->GetModelCode(), 65537u);
    EXPECT_FALSE(run.app->GetT2()->IsConnected());
    EXPECT_EQ(run.app->GetOnboardMode(), 1);

    // The data folder by the program folder's own rule.
    EXPECT_TRUE(fs::is_directory(folder.root / "KV Projects"));
    EXPECT_EQ(run.app->GetDataPath(), CString::FromUtf8((folder.root / "KV Projects").string()) + L"/");
}

// What the surveyor set up and the settings file kept comes back from a
// start as it was: the profile's make, model, port and search mode, the
// instrument type and the staking modes. Only what was never set takes the
// start-up instrument's values (the first start above). A receiver is not
// connected before a project gives it its coordinate system.
TEST(Startup, AKeptProfileTypeAndStakingModesAreNotRewritten)
{
    const struct {
        const char* what;
        unsigned type;
        unsigned model;
        int port;
        int searchMode;
        const char* staking;
        unsigned typeAfter, modelAfter;
        int portAfter, searchAfter, refModeAfter, roboticAfter;
    } cases[] = {
        {"a robot of another make on COM3", 2, 0x40001, 3, 2048, "RefModeTS=0\nRoboticMode=YES\n", 2, 0x40001, 3, 2048, 0, 1},
        {"a GNSS rover with its total-station profile", 4, 0x20001, 5, 4096, "RefModeTS=4\nRoboticMode=NO\n", 4, 0x20001, 5,
         4096, 4, 0},
        {"a profile never set up", 2, 0, 0, 0, "", 2, 65537, 0, 64, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        std::string ini = "[VERSION]\nVersionNumber=3.0.1\n\n[STAKING]\n" + std::string(c.staking) +
                          "\n[INSTRUMENT]\nType=" + std::to_string(c.type) +
                          "\nTotalStationProfile=1\nRanvexProfile=0\n\n[TOTALSTATION01]\nProfile=Mine\n";
        if (c.model)
            ini += "Make&Model=" + std::to_string(c.model) + "\nPort1Port=" + std::to_string(c.port) +
                   "\nPort1Baud=9600\nSearchMode=" + std::to_string(c.searchMode) + "\n";
        folder.write_ini(ini);
        std::string after;
        {
            StartedApp run(folder);
            ASSERT_TRUE(run.started);
            T2* t2 = run.app->GetT2();
            ASSERT_NE(t2, nullptr);
            EXPECT_EQ(run.app->GetInstType(), c.typeAfter);
            EXPECT_EQ(t2->GetModelCode(), c.modelAfter);
            EXPECT_EQ(t2->GetPortSettings(0).m_port, c.portAfter);
            CSearchSettings search;
            t2->GetSearchSettings(&search);
            EXPECT_EQ(search.searchMode, c.searchAfter);
            EXPECT_EQ(run.app->GetStkManager()->m_refModeTS, c.refModeAfter);
            EXPECT_EQ(run.app->GetStkManager()->m_roboticMode, c.roboticAfter);
            EXPECT_FALSE(t2->IsConnected());
            if (run.app->GetG2()) {
                EXPECT_FALSE(run.app->GetG2()->IsReceiverActive());
            }
            after = folder.ini_text();
        }
        // What the shut-down wrote is what the next start reads.
        for (const std::string& line :
             {"Type=" + std::to_string(c.typeAfter), "Make&Model=" + std::to_string(c.modelAfter),
              "Port1Port=" + std::to_string(c.portAfter), "SearchMode=" + std::to_string(c.searchAfter),
              "RefModeTS=" + std::to_string(c.refModeAfter), std::string("RoboticMode=") + (c.roboticAfter ? "YES" : "NO")})
            EXPECT_NE(after.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

// The main window closed from the desktop (its close button) is the
// program's Exit: the same question first; No leaves the program as it was,
// Yes ends it as Exit does, and what was set since the settings were last
// written is in the file for the next start.
TEST(Startup, ClosingTheWindowFromTheDesktopAsksAndWritesTheSettings)
{
    ProgramFolder folder;
    kvtest::ViewedApp viewed(folder);
    ASSERT_NE(viewed.frame, nullptr);
    CSetupManager* setup = viewed.run.app->GetSetupManager();
    ASSERT_NE(setup, nullptr);
    setup->SetDefaultMeasureMode(1);
    ASSERT_EQ(folder.ini_text().find("DefaultMeasureMode=1"), std::string::npos);
    CString question;
    for (const int answer : {IDCANCEL, IDOK}) {
        viewed.run.session.on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
            question = d.text(IDC_PROMPT_MESSAGE);
            d.click(answer);
        });
        viewed.frame->SendMessage(WM_CLOSE, 0, 0);
        viewed.run.session.pump();
        EXPECT_EQ(viewed.run.session.pending_handlers(), 0u);
        EXPECT_EQ(question, CString(L"Do you want to close Kestrova?"));
        if (answer == IDCANCEL) {
            ASSERT_NE(viewed.run.app->m_pMainWnd, nullptr) << "No keeps the program";
            EXPECT_FALSE(viewed.run.app->IsExiting());
        }
    }
    EXPECT_EQ(viewed.run.app->m_pMainWnd, nullptr);
    EXPECT_NE(folder.ini_text().find("\nDefaultMeasureMode=1\n"), std::string::npos);
}

TEST(Startup, MissingResourceLibraryEndsTheStartBeforeTheLock)
{
    ProgramFolder folder(false);
    {
        kv::ui::test::Session session;
        session.on_message_box(IDOK, L"Corrupt Installation, missing nvresources.dll");
        TestApp app(folder);
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
        ASSERT_EQ(session.message_boxes().size(), 1u);
        EXPECT_EQ(session.message_boxes()[0], L"Corrupt Installation, missing nvresources.dll");
    }
    // Nothing was left behind that refuses a correct start.
    folder.add_resources();
    StartedApp run(folder);
    EXPECT_TRUE(run.started);
}

TEST(Startup, SecondInstanceIsRefusedAndTheFirstKeepsItsSettings)
{
    ProgramFolder folder;
    StartedApp first(folder);
    ASSERT_TRUE(first.started);
    const std::string before = folder.ini_text();
    // The first run's lock is still held (its process lives on).
    {
        kv::ui::test::Session session;
        session.on_message_box(IDOK);
        TestApp second(folder);
        EXPECT_FALSE(second.InitInstance());
        second.ExitInstance();
        EXPECT_EQ(session.message_boxes().size(), 1u);
    }
    EXPECT_EQ(folder.ini_text(), before);
}

TEST(Startup, LockOfAProcessThatDiedIsFree)
{
    char tmpl[] = "/tmp/kvlockXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    CInstanceLock lock(L"AppAlreadyRunningKV", CString::FromUtf8(dir));
    const std::string path = lock.GetPath().ToUtf8();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child holds the lock until it is killed.
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
            _exit(2);
        char c = 1;
        if (write(ready[1], &c, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    EXPECT_EQ(lock.Acquire(), CInstanceLock::HeldElsewhere);
    // A crash: the holder gets no chance to clean up.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(lock.Acquire(), CInstanceLock::Acquired);

    // Held by this process now: a second lock of the same name is refused.
    CInstanceLock other(L"AppAlreadyRunningKV", CString::FromUtf8(dir));
    EXPECT_EQ(other.Acquire(), CInstanceLock::HeldElsewhere);
    std::filesystem::remove_all(dir);
}

TEST(StartupDeathTest, MainFrameAskedForWithoutMainWindowEndsWithFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CKestrovaApp app;
            app.GetMainFrm();
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "main window");
}
