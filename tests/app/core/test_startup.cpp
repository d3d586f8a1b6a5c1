#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StartedApp.h"
#include "app/core/InstanceLock.h"
#include "app/mainframe/MainFrame.h"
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
