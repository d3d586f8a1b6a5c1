// The launch itself over temporary installation and system folders: which
// program starts with which argument, when the update is copied, the
// memory question, the input-method library and the shortcuts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "RecordingSystem.h"
#include "Splash/LaunchMainProgram.h"
#include "framework/TestDriver.h"

using namespace splashtest;

namespace {

// Sets a file's modification time (seconds since 1970).
void set_time(const fs::path& p, long seconds)
{
    // The file clock may count from another epoch than the system clock, so the seconds are
    // converted and not used directly.
    fs::last_write_time(p, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// Looks at the owner's execute bit alone.
bool executable(const fs::path& p) { return (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none; }

}  // namespace

// Runs the launch once for each row of a table that combines where the program is installed with
// what update lies beside the launcher, then checks the result, the program started and what the
// system folder holds.
TEST(Launch, ProgramAndUpdateCases)
{
    enum class Installed { None, Here, System };
    struct Case {
        const char* what;
        Installed installed;
        const char* systemBytes;  // the program in the system folder (Installed::System)
        long systemTime;
        const char* updateBytes;  // null: no update file
        long updateTime;
        bool expectCopy;
        const char* expectProgram;  // relative to the root: "Programs/..." or "system/..."
        int expectResult;
    };
    // The rows separate the two reasons to copy. "old program" and "new" share the time 1000 but
    // have 11 and 3 bytes, so size decides; "abc" and "xyz" both have 3 bytes, so only the times
    // 1000 and 2000 differ. The row with equal times has different bytes all the same, which
    // proves that contents are not compared.
    const Case cases[] = {
        {"installed here: no update logic, even with an update beside it", Installed::Here, nullptr, 0, "new",
         1000, false, "Programs/KVLumoTS", 1},
        {"system copy older in size: replaced", Installed::System, "old program", 1000, "new", 1000, true,
         "system/KVLumoTS", 1},
        {"system copy older in time: replaced", Installed::System, "abc", 1000, "xyz", 2000, true, "system/KVLumoTS",
         1},
        {"system copy alike in size and time: kept", Installed::System, "abc", 1000, "xyz", 1000, false,
         "system/KVLumoTS", 1},
        {"system copy and no update: started as it is", Installed::System, "abc", 1000, nullptr, 0, false,
         "system/KVLumoTS", 1},
        {"only the update: copied into the system folder", Installed::None, nullptr, 0, "new", 1000, true,
         "system/KVLumoTS", 1},
        {"nothing installed: the message, nothing started", Installed::None, nullptr, 0, nullptr, 0, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session and new folders for each row: no file, recorded start or message box
        // carries over.
        kv::ui::test::Session session;
        RecordingSystem sys;
        if (c.installed == Installed::Here)
            write_file(sys.install / "KVLumoTS", "here");
        if (c.installed == Installed::System) {
            write_file(sys.system / "KVLumoTS", c.systemBytes);
            set_time(sys.system / "KVLumoTS", c.systemTime);
        }
        if (c.updateBytes) {
            write_file(sys.install / "KVLumoTS.ex_", c.updateBytes);
            set_time(sys.install / "KVLumoTS.ex_", c.updateTime);
        }
        // The answer has to be set before the launch, which shows the box while it runs.
        if (!c.expectProgram)
            session.on_message_box(IDOK, L"Kestrova not installed. Please re-install.");

        EXPECT_EQ(LaunchMainProgram(sys), c.expectResult);

        // A refused launch must leave no trace: no start, no wait and no program in the system
        // folder.
        if (!c.expectProgram) {
            EXPECT_TRUE(sys.starts.empty());
            EXPECT_TRUE(sys.sleeps.empty());
            EXPECT_FALSE(fs::exists(sys.system / "KVLumoTS"));
            continue;
        }
        ASSERT_EQ(sys.starts.size(), 1u);
        EXPECT_EQ(sys.starts[0].program.ToUtf8(), (sys.root.path / c.expectProgram).string());
        // The one argument is the installation folder with its '/'.
        EXPECT_EQ(sys.starts[0].argument.ToUtf8(), sys.install.string() + "/");
        // One wait of 10000 ms follows the start; it is only recorded here.
        EXPECT_EQ(sys.sleeps, std::vector<DWORD>{10000});
        if (c.installed != Installed::Here) {
            // The update's bytes differ from the installed program's in every row that has both,
            // so the contents tell whether a copy was made.
            const std::string now = read_file(sys.system / "KVLumoTS");
            EXPECT_EQ(now, c.expectCopy ? std::string(c.updateBytes) : std::string(c.systemBytes ? c.systemBytes : ""));
        }
        EXPECT_TRUE(session.message_boxes().empty());
    }
}

// Launches twice over the same folders: the first copies the update, the second must see that the
// copy is current.
TEST(Launch, CopiedUpdateKeepsItsExecuteBitAndIsNotCopiedAgain)
{
    kv::ui::test::Session session;
    RecordingSystem sys;
    write_file(sys.install / "KVLumoTS.ex_", "#!/bin/sh\n", fs::perms::owner_all | fs::perms::group_read);
    set_time(sys.install / "KVLumoTS.ex_", 5000);
    ASSERT_EQ(LaunchMainProgram(sys), 1);
    const fs::path installed = sys.system / "KVLumoTS";
    EXPECT_TRUE(executable(installed));
    // No temporary file of the copy is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(sys.system), fs::directory_iterator()), 1);
    // Next start: alike in size and time, so the (changed) program stays.
    write_file(installed, "#!/bin/SH\n");
    // Both texts are 10 bytes long and the time is the update's 5000, so size and time match while
    // the contents differ. A second copy would bring back the lower-case "sh".
    set_time(installed, 5000);
    ASSERT_EQ(LaunchMainProgram(sys), 1);
    EXPECT_EQ(read_file(installed), "#!/bin/SH\n");
}

// Covers two failures in one launch: the copy falls back to starting the update file where it
// lies, and a start that fails still goes through the wait before the result 0.
TEST(Launch, FailedCopyStartsTheUpdateItselfAndAFailedStartGivesZeroAfterTheWait)
{
    kv::ui::test::Session session;
    RecordingSystem sys;
    write_file(sys.install / "KVLumoTS.ex_", "new");
    // A folder where the program should be: nothing can be copied there.
    fs::create_directories(sys.system / "KVLumoTS");
    // The recording starter now reports failure, though it still notes the program it was asked
    // for.
    sys.startResult = FALSE;
    EXPECT_EQ(LaunchMainProgram(sys), 0);
    ASSERT_EQ(sys.starts.size(), 1u);
    EXPECT_EQ(sys.starts[0].program.ToUtf8(), (sys.install / "KVLumoTS.ex_").string());
    EXPECT_EQ(sys.sleeps, std::vector<DWORD>{10000});
}

// Checks the 12 MB limit from both sides and both answers to the question.
TEST(Launch, MemoryQuestion)
{
    struct Case {
        unsigned long long bytes;
        std::optional<int> answer;  // none: no question expected
        // A part of the message the box must show; null where no box is expected.
        const wchar_t* shown;
        int expectResult;
    };
    const unsigned long long mb = 1ull << 20;
    // Exactly 12 MB is enough, so no question comes. A tenth less is about 11.9 MB and is shown as
    // 11.0MB: the figure is cut to whole megabytes, not rounded. Half a megabyte shows as 0.0MB
    // with a space in front, padded to the width of two digits.
    const Case cases[] = {
        {12 * mb, std::nullopt, nullptr, 1},
        {12 * mb - mb / 10, IDNO, L"Available free memory space is 11.0MB and a minimum of 12MB is required", 0},
        {12 * mb - mb / 10, IDYES, L"11.0MB", 1},
        {mb / 2, IDYES, L"space is  0.0MB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        kv::ui::test::Session session;
        RecordingSystem sys;
        write_file(sys.install / "KVLumoTS", "here");
        sys.availableBytes = c.bytes;
        if (c.answer)
            session.on_message_box(*c.answer, c.shown);
        EXPECT_EQ(LaunchMainProgram(sys), c.expectResult);
        // Counting the boxes also catches a question asked where none is expected.
        EXPECT_EQ(session.message_boxes().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_NE(session.message_boxes()[0].Find(L"Continue with program start up?"), -1);
        }
        // The program starts exactly when the result is 1; answering No starts nothing.
        EXPECT_EQ(sys.starts.size(), c.expectResult == 1 ? 1u : 0u);
    }
}

// Uses three different contents, so the final read tells which file won: "library 1" must survive
// although "library 3" lies ready in the installation folder.
TEST(Launch, InputMethodLibraryIsInstalledOnlyWhereMissing)
{
    kv::ui::test::Session session;
    RecordingSystem sys;
    write_file(sys.install / "KVLumoTS", "here");
    write_file(sys.install / "NorvaneIM.dll", "library 2");
    ASSERT_EQ(LaunchMainProgram(sys), 1);
    EXPECT_EQ(read_file(sys.system / "NorvaneIM.dll"), "library 2");
    // An existing one is never replaced, even by a newer one.
    write_file(sys.system / "NorvaneIM.dll", "library 1");
    write_file(sys.install / "NorvaneIM.dll", "library 3");
    ASSERT_EQ(LaunchMainProgram(sys), 1);
    EXPECT_EQ(read_file(sys.system / "NorvaneIM.dll"), "library 1");
}

// The desktop folder has an old entry and the applications folder none, so one launch covers both
// replacing and creating.
TEST(Launch, ShortcutsAreWrittenAtEveryStartAndValidate)
{
    kv::ui::test::Session session;
    RecordingSystem sys;
    write_file(sys.install / "KVLumoTS", "here");
    write_file(sys.desktop / "Kestrova.desktop", "stale");
    ASSERT_EQ(LaunchMainProgram(sys), 1);
    // The shortcut must lead to the launcher and not to the main program, so that each start goes
    // through the update check.
    const std::string exec = "Exec=\"" + (sys.install / "SplashLumoTS").string() + "\"\n";
    for (const fs::path& folder : {sys.desktop, sys.applications}) {
        const fs::path entry = folder / "Kestrova.desktop";
        const std::string text = read_file(entry);
        EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << entry;
        EXPECT_NE(text.find("Name=Kestrova\n"), std::string::npos);
        EXPECT_NE(text.find(exec), std::string::npos) << text;
        // The validator is optional on the test machine. Without it only the syntax check is left
        // out; the text checks above have already run for this folder.
        if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
            GTEST_LOG_(INFO) << "desktop-file-validate is not installed: the entry's syntax is not checked";
            continue;
        }
        const std::string command = "desktop-file-validate '" + entry.string() + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << text;
    }
}

// Checks the text of the entry alone, without a launch. Two escapes follow each other: inside the
// quotes a backslash goes before each dollar sign, backquote, double quote and backslash, and then
// every backslash is doubled, as in any string value of a desktop entry. So one backslash in the
// path ends up as four, and a dollar sign gets two in front. A percent sign is doubled because it
// would begin a field code; a space needs only the quotes.
TEST(Launch, DesktopEntryQuotesWhatTheExecKeyReserves)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/Kestrova/Programs/SplashLumoTS", "Exec=\"/opt/Kestrova/Programs/SplashLumoTS\"\n"},
        {"/home/a b/SplashLumoTS", "Exec=\"/home/a b/SplashLumoTS\"\n"},
        {"/x/100%/$HOME/`q`/\"s\"/SplashLumoTS", "Exec=\"/x/100%%/\\\\$HOME/\\\\`q\\\\`/\\\\\"s\\\\\"/SplashLumoTS\"\n"},
        {"/x\\y/SplashLumoTS", "Exec=\"/x\\\\\\\\y/SplashLumoTS\"\n"},
    };
    for (const Case& c : cases) {
        const std::string entry = SplashDesktopEntry(CString::FromUtf8(c.path)).ToUtf8();
        EXPECT_NE(entry.find(c.exec), std::string::npos) << entry;
    }
}

namespace {

// The machine's own starter, over the temporary folders: the program is
// really started, detached.
class StartingSystem : public RecordingSystem {
public:
    BOOL StartProcess(const CString& program, const CString& argument) override
    {
        // Noted before the real start is tried, so a start that fails is recorded too.
        starts.push_back({program, argument});
        return CLauncherSystem::StartProcess(program, argument);
    }
};

// A fake main program: writes how many arguments it got and the first one
// to `out` (whole, through a rename) and ends.
std::string fake_program(const fs::path& out)
{
    // The shell fills in the argument count and the first argument when the script runs, giving
    // "1|" and the folder. The .part file lies in the same folder as the final one, so the move is
    // a plain rename and a reader never sees half the text.
    return "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() + ".part' && mv '" + out.string() +
           ".part' '" + out.string() + "'\n";
}

// Waits for the file the fake program writes: at most 30 s.
bool wait_for(const fs::path& p)
{
    // The program runs detached, so its file is the only sign that it ran: 3000 looks, 10 ms
    // apart.
    for (int i = 0; i < 3000; ++i) {
        if (fs::exists(p))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

// Goes through the real process start, unlike the tests above, and proves that the program runs
// and receives the folder as its one argument.
TEST(Launch, AFakeProgramIsReallyStartedWithTheInstallationFolder)
{
    struct Case {
        const char* what;
        bool installedHere;  // else only the update beside the launcher
        fs::perms perms;
        int expectResult;
    };
    const Case cases[] = {
        {"installed beside the launcher", true, fs::perms::owner_all, 1},
        {"installed from the update into the system folder", false, fs::perms::owner_all, 1},
        {"not executable: the start fails", true, fs::perms::owner_read | fs::perms::owner_write, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::ui::test::Session session;
        StartingSystem sys;
        const fs::path out = sys.root.path / "started.txt";
        // Only one of the two files exists in a row, so the launcher has no other program to
        // choose.
        write_file(sys.install / (c.installedHere ? "KVLumoTS" : "KVLumoTS.ex_"), fake_program(out), c.perms);
        EXPECT_EQ(LaunchMainProgram(sys), c.expectResult);
        ASSERT_EQ(sys.starts.size(), 1u);
        EXPECT_EQ(sys.sleeps, std::vector<DWORD>{10000});
        // After a failed start no file will appear, and waiting for it would take the full 30
        // seconds.
        if (c.expectResult != 1)
            continue;
        ASSERT_TRUE(wait_for(out)) << "the fake program did not run";
        EXPECT_EQ(read_file(out), "1|" + sys.install.string() + "/");
        if (!c.installedHere) {
            // The update must run from its copy in the system folder, not from the .ex_ file,
            // which is started only when copying fails.
            EXPECT_EQ(sys.starts[0].program.ToUtf8(), (sys.system / "KVLumoTS").string());
        }
    }
}
