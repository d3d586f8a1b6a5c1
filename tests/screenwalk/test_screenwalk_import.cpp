// The import walk: the real KVLumoTS under Xvfb, driven by real X input
// events. A coordinate file of 100,000 lines imported from the
// import/export menu shows its progress window, which holds the dialog
// beneath (a second tap on Import starts nothing); its Cancel ends the
// import after the point in hand, the message says so, and the project's
// point table and raw log hold exactly the points stored before it, in the
// file's order. The program's ends in the middle of it (SIGTERM, its window
// killed from outside, its card pulled) and a second program on the same
// project each leave the table and the log in step: the reopen compares
// them point by point (dbfread for the table, the log read as text).
#include <sys/mount.h>

#include <iomanip>

#include "../app/points/Readers.h"
#include "../support/SmallDisk.h"
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;

constexpr Box kMenuButton{1, 385, 114, 68};
constexpr Box kMenuImportExport{323, 263, 313, 68};
constexpr Box kMenuMap{1, 414, 318, 64};
constexpr Box kImportAscii{4, 43, 310, 70};
// The ASCII import: the file button; the chooser's first file and Open;
// Import.
constexpr Box kBrowse{412, 56, 60, 36};
constexpr Box kFirstFile{324, 70, 236, 26};
constexpr Box kChooserOk{1, 414, 210, 64};
constexpr Box kDialogOk{1, 414, 318, 64};
// The progress window: its bar, which moves, and its Cancel button.
constexpr Box kProgressBar{170, 240, 300, 24};
constexpr Box kProgressCancel{260, 271, 120, 36};
// The closing message's first line: the count, which depends on where the
// Cancel was taken; and its lines of counts when the card was pulled.
constexpr Box kCountLine{0, 44, 640, 28};
constexpr Box kCountLines{0, 44, 640, 130};
// The refusal's lines, which name the machine and the holding program.
constexpr Box kHolderLines{0, 44, 640, 60};
// A message's title.
constexpr Box kTitleBar{0, 0, 320, 40};

constexpr int kLines = 100000;

// The names of the store records of a raw log, in its order.
std::vector<std::string> LoggedNames(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SP,PN", 0) == 0) names.push_back(line.substr(5, line.find(',', 5) - 5));
    return names;
}

// Whole records of a table file, from its header's lengths and its size.
long TableRecords(const fs::path& table) {
    std::ifstream in(table, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12) return 0;
    const auto u16 = [&bytes](size_t at) {
        return static_cast<long>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const long header = u16(8), length = u16(10);
    return length > 0 && static_cast<long>(bytes.size()) > header ? (static_cast<long>(bytes.size()) - header) / length : 0;
}

// The ASCII import of a 100,000-line grid, taken up to its progress window.
class ImportWalk : public ScreenWalk {
protected:
    void StartLargeImport() {
        ASSERT_NO_FATAL_FAILURE(new_project("Grid"));
        {
            // In the project's folder, where the chooser opens, first in its list.
            std::ofstream out(m_projects / "Grid" / "00grid.csv", std::ios::binary);
            for (int i = 1; i <= kLines; ++i)
                out << i << ',' << 5000 + (i / 316) * 2.5 << ',' << 1000 + (i % 316) * 2.5 << ",100.0,TOPO:grid\n";
        }
        ASSERT_NO_FATAL_FAILURE(OpenImportOfFirstFile());
        // The progress window over the dialog, its bar on its way.
        ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "import_progress", {.ignore = &kProgressBar}));
    }
    // The ASCII import's dialog with the first file of the project's folder chosen.
    void OpenImportOfFirstFile() {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, "main menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuImportExport, "import/export menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kImportAscii, "ASCII import"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kBrowse, "file chooser"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstFile, "grid.csv chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kChooserOk, "file taken"));
    }
    // The points stored before the import stopped, each in the table and
    // the log: a beginning of the file, ended before its end.
    void ExpectABeginningStored() {
        const fs::path project = m_projects / "Grid";
        const std::vector<std::string> logged = LoggedNames(project / "Grid.raw");
        ASSERT_GT(logged.size(), 0u);
        EXPECT_LT(logged.size(), static_cast<size_t>(kLines));
        for (size_t i = 0; i < logged.size(); ++i) ASSERT_EQ(logged[i], std::to_string(i + 1));
        EXPECT_EQ(TableRecords(project / "Grid.dbf"), static_cast<long>(logged.size()));
    }
    // The desktop's close over the main menu is its Exit: asked, then done.
    void CloseFromTheMainMenu() {
        close_window();
        ASSERT_NO_FATAL_FAILURE(expect_screen("import_close_asked"));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    }
};

}  // namespace

// A second tap on Import, beneath the progress window, starts nothing: the
// one import stops at Cancel with the file's beginning stored once, in order.
TEST_F(ImportWalk, ALargeImportShowsItsProgressAndStopsAtCancel) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    click(kDialogOk);
    ASSERT_NO_FATAL_FAILURE(tap(kProgressCancel, "import_cancelled", {.ignore = &kCountLine}));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "import told"));
    ASSERT_NO_FATAL_FAILURE(ExpectABeginningStored());
    ASSERT_NO_FATAL_FAILURE(CloseFromTheMainMenu());
}

// The desktop's close box in the middle of the import: the import stops as
// at its Cancel, with what it stored whole, and nothing is torn down under
// it; once what it stored is told, the close goes on as at idle: the
// program asks as its Exit does.
TEST_F(ImportWalk, TheDesktopsCloseDuringAnImportStopsItAndLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_cancelled", {.ignore = &kCountLine}));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_close_asked"));
    ASSERT_NO_FATAL_FAILURE(ExpectABeginningStored());
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// The project the walks import into.
const fs::path kProject = "Grid";

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's ends and a second program, each followed by a reopen that
// compares the project's table with its log.
class ImportEndWalk : public ImportWalk {
protected:
    // Polls until the project's log holds at least that many store records:
    // the import is under way, its first steps on the storage.
    void WaitForLoggedPoints(size_t count) {
        const auto deadline = Clock::now() + kStepTimeout;
        while (LoggedNames(m_projects / kProject / "Grid.raw").size() < count) {
            ASSERT_NO_FATAL_FAILURE(expect_running("import under way"));
            if (Clock::now() >= deadline) {
                fail_step("import under way", "the import wrote fewer than " + std::to_string(count) + " points",
                          screenshot());
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
    // Polls until the program ended; its wait status. Nothing is asked of
    // the display meanwhile: it may be the one that stopped answering.
    int WaitForEnd(Child& program, const std::string& what) {
        const auto deadline = Clock::now() + kStepTimeout;
        while (!program.ended()) {
            if (Clock::now() >= deadline) {
                ADD_FAILURE() << what << ": KVLumoTS did not end within "
                              << std::chrono::duration_cast<std::chrono::seconds>(kStepTimeout).count() << " s";
                return -1;
            }
            std::this_thread::sleep_for(kPoll);
        }
        return program.status();
    }
    // Polls until the table holds as many records as the log stores points.
    void WaitForTableToHoldTheLog() {
        const fs::path folder = m_projects / kProject;
        const auto deadline = Clock::now() + kStepTimeout;
        while (TableRecords(folder / "Grid.dbf") < static_cast<long>(kvtest::points_in_log(ReadText(folder / "Grid.raw")).size())) {
            ASSERT_NO_FATAL_FAILURE(expect_running("points restored"));
            if (Clock::now() >= deadline) {
                fail_step("points restored", "the table does not hold the log's points", screenshot());
                return;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
    // The table against the log, point by point; at least `atLeast` points.
    void ExpectTableAndLogInStep(size_t atLeast) {
        const fs::path folder = m_projects / kProject;
        const auto log = kvtest::points_in_log(ReadText(folder / "Grid.raw"));
        EXPECT_GE(log.size(), atLeast);
        if (!kvtest::has_python_module("dbfread")) {
            kvtest::UncheckedWithout("dbfread", "python3-dbfread is not installed: the table is not compared with the log");
            return;
        }
        std::string error;
        const auto table = kvtest::points_in_table((folder / "Grid.dbf").string(), error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(kvtest::compare_table_with_log(table, log), "");
    }
    // Started again, the project reopened from the project manager; the
    // table and the log compared once it is open. offerExpected: the log
    // holds points the table lacks, which the reopen offers back (a box
    // under the raw file's title) and, accepted, restores.
    void RestartAndReopen(size_t atLeast, bool offerExpected = false) {
        ASSERT_NO_FATAL_FAILURE(restart_program());
        ASSERT_NO_FATAL_FAILURE(settle_after(kv::draw::OwnedImage{}, "project manager"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files"));
        if (offerExpected) {
            click(kDialogOk);
            ASSERT_NO_FATAL_FAILURE(expect_part("import_card_log_told", kTitleBar, "points offered back"));
            ASSERT_NO_FATAL_FAILURE(key(XK_Return));
            ASSERT_NO_FATAL_FAILURE(WaitForTableToHoldTheLog());
            ASSERT_NO_FATAL_FAILURE(expect_part("import_card_log_told", kTitleBar, "points restored"));
            ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "project reopened"));
        } else {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "project reopened"));
        }
        ASSERT_NO_FATAL_FAILURE(expect_running("reopened"));
        ASSERT_NO_FATAL_FAILURE(ExpectTableAndLogInStep(atLeast));
    }

    static constexpr Box kFirstProject{2, 136, 348, 28};
    static constexpr Box kOpen{1, 414, 158, 64};
};

}  // namespace

// A second program on the project, with a runtime folder of its own (another
// login, another user): it starts, but the project is refused, naming the
// program that holds it. SIGTERM at the map then ends the first as its Exit
// does, without a question, and SIGTERM during the next import ends it with
// its log and table written: each reopen finds them in step.
TEST_F(ImportEndWalk, ASecondProgramIsRefusedAndSigtermEndsTheProgramAsExitDoes) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    ASSERT_NO_FATAL_FAILURE(tap(kProgressCancel, "import_cancelled", {.ignore = &kCountLine}));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "import told"));

    // The second program, on the same display, with its own runtime folder.
    {
        const fs::path run2 = m_tmp.path / "run2";
        fs::create_directories(run2);
        fs::permissions(run2, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> env;
        for (const std::string& e : m_programEnv)
            if (e.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(e);
        env.push_back("XDG_RUNTIME_DIR=" + run2.string());
        const fs::path said = m_tmp.path / "second.txt";
        Child second;
        ASSERT_EQ(second.start({(m_programs / "KVLumoTS").string()}, env, said.string(), m_tmp.path.string()), 0);
        m_preferPid = second.pid();
        m_window = 0;
        const auto deadline = Clock::now() + kStepTimeout;
        while (!refresh_window()) {
            ASSERT_FALSE(second.ended()) << "the second program ended: " << ReadText(said);
            ASSERT_LT(Clock::now(), deadline) << "no window of the second program";
            std::this_thread::sleep_for(kPoll);
        }
        m_previous = {};
        ASSERT_NO_FATAL_FAILURE(settle_after(kv::draw::OwnedImage{}, "second program: project manager"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "second program: project chosen"));
        click(kOpen);
        // Its text names the holder: this machine and the first program's id.
        ASSERT_NO_FATAL_FAILURE(expect_screen("import_second_program_refused", {.ignore = &kHolderLines}));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "second program: back at the project manager"));
        ::kill(second.pid(), SIGTERM);
        const int status = WaitForEnd(second, "second program ended");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
        EXPECT_EQ(ReadText(said).find("already running"), std::string::npos) << ReadText(said);
        m_preferPid = 0;
        m_window = 0;
        ASSERT_TRUE(refresh_window());
    }
    ExpectABeginningStored();

    // SIGTERM at the map: no question, the files written, the lock let go.
    ::kill(m_program.pid(), SIGTERM);
    int status = WaitForEnd(m_program, "ended at the map");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
    EXPECT_FALSE(fs::exists(m_projects / kProject / ".Kestrova.lock"));
    const size_t first = LoggedNames(m_projects / kProject / "Grid.raw").size();
    ASSERT_NO_FATAL_FAILURE(RestartAndReopen(first));

    // SIGTERM in the middle of the next import: a file of other names, first
    // in the chooser's list.
    {
        std::ofstream out(m_projects / kProject / "000more.csv", std::ios::binary);
        out << std::fixed << std::setprecision(3);
        for (int i = 1; i <= kLines; ++i)
            out << 200000 + i << ',' << 5302000 + (i / 316) * 2.5 << ',' << 3521000 + (i % 316) * 2.5
                << ",312.125,TOPO:more\n";
    }
    ASSERT_NO_FATAL_FAILURE(OpenImportOfFirstFile());
    click(kDialogOk);
    ASSERT_NO_FATAL_FAILURE(WaitForLoggedPoints(first + 3000));
    ::kill(m_program.pid(), SIGTERM);
    status = WaitForEnd(m_program, "ended during the import");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
    const size_t second = LoggedNames(m_projects / kProject / "Grid.raw").size();
    EXPECT_LT(second, first + kLines) << "the import was not ended in its middle";
    ASSERT_NO_FATAL_FAILURE(RestartAndReopen(second));
    ::kill(m_program.pid(), SIGTERM);
    status = WaitForEnd(m_program, "ended again");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
}

// The window killed from outside in the middle of an import (xkill: the
// program's connection to the display cut): the program ends, its log
// written before its table, and the reopen finds them in step.
TEST_F(ImportEndWalk, AWindowKilledFromOutsideDuringAnImportLeavesTheLogAndTheTableInStep) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    ASSERT_NO_FATAL_FAILURE(WaitForLoggedPoints(3000));
    XKillClient(m_display.get(), m_window);
    XSync(m_display.get(), False);
    const int status = WaitForEnd(m_program, "ended with its window");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe_status(status);
    const size_t logged = LoggedNames(m_projects / kProject / "Grid.raw").size();
    EXPECT_LT(logged, static_cast<size_t>(kLines)) << "the import was not ended in its middle";
    ASSERT_NO_FATAL_FAILURE(ExpectTableAndLogInStep(3000));
    ASSERT_NO_FATAL_FAILURE(RestartAndReopen(logged));
    close_over_main_menu();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// The projects' card: a file system of its own under the program's data
// folder, which a walk pulls while the program writes to it. Where no mount
// can be had, the project's folder is moved away instead.
class CardWalk : public ImportEndWalk {
protected:
    void SetUp() override {
        m_card = std::make_unique<kvtest::SmallDisk>(m_tmp.path / "KV Projects", size_t{256} << 20);
        m_mounted = std::string(m_card->kind()) == "a small tmpfs";
        if (!m_mounted) m_card.reset();
        ImportEndWalk::SetUp();
    }
    void TearDown() override {
        if (m_cardRoot >= 0) ::close(m_cardRoot);
    }
    // Taken out: what the program wrote through the files it holds open
    // goes on to a file system no path reaches any more.
    void Pull() {
        if (m_mounted) {
            m_cardRoot = ::open(m_projects.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(m_cardRoot, 0);
            ASSERT_EQ(::umount2(m_projects.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        } else {
            fs::rename(m_projects / kProject, m_projects / "Grid pulled");
        }
    }
    // Put back: the card's files where they were, now a folder other than
    // the one the project was opened from.
    void PutBack() {
        if (m_mounted) {
            const fs::path taken = fs::path("/proc") / std::to_string(::getpid()) / "fd" / std::to_string(m_cardRoot);
            fs::copy(taken, m_projects, fs::copy_options::recursive);
        } else {
            fs::rename(m_projects / "Grid pulled", m_projects / kProject);
        }
    }

    std::unique_ptr<kvtest::SmallDisk> m_card;
    bool m_mounted = false;
    int m_cardRoot = -1;
};

}  // namespace

// The card pulled in the middle of an import: the import stops at its next
// step and says the folder is gone, counting only what its last look found
// on the card; on the map the program asks for the card, and with the card
// back OK opens the project again from it, offering back the points its
// table lacks: the table and the log then agree point by point.
TEST_F(CardWalk, ACardPulledDuringAnImportIsToldAndTheProjectComesBackInStep) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    ASSERT_NO_FATAL_FAILURE(WaitForLoggedPoints(3000));
    ASSERT_NO_FATAL_FAILURE(Pull());
    // The log says its file cannot be written, then the import says why it
    // stopped and what it could not vouch for.
    ASSERT_NO_FATAL_FAILURE(expect_part("import_card_log_told", kTitleBar, "the log tells"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    // The counts and the folder's name differ from run to run.
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_card_pulled", {.ignore = &kCountLines}));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "main menu again"));
    // On the map: the card is asked for, with OK and Cancel.
    click(kMenuMap);
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_card_gone", {.ignore = &kCountLines}));
    ASSERT_NO_FATAL_FAILURE(PutBack());
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("import_card_files"));
    // Opened again: the points the log holds beyond the table are offered
    // back (a box under the raw file's title), counted, and restored.
    click(kDialogOk);
    ASSERT_NO_FATAL_FAILURE(expect_part("import_card_log_told", kTitleBar, "points offered back"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(WaitForTableToHoldTheLog());
    ASSERT_NO_FATAL_FAILURE(expect_part("import_card_log_told", kTitleBar, "points restored"));
    ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Return, "back on the map"));
    ASSERT_NO_FATAL_FAILURE(ExpectTableAndLogInStep(3000));
    close_over_main_menu();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// The display stops answering (its server frozen) with the program under a
// short time-out for it.
class HungDisplayWalk : public ImportEndWalk {
protected:
    void SetUp() override {
        ::setenv("KV_DISPLAY_TIMEOUT", "3", 1);
        ImportEndWalk::SetUp();
    }
    void TearDown() override { ::unsetenv("KV_DISPLAY_TIMEOUT"); }
};

}  // namespace

// The X server stops answering in the middle of an import: the program
// notices within its time-out, writes its log and then its table, and ends;
// the two are in step.
TEST_F(HungDisplayWalk, AHungDisplayDuringAnImportEndsTheProgramWithItsFilesInStep) {
    ASSERT_NO_FATAL_FAILURE(StartLargeImport());
    ASSERT_NO_FATAL_FAILURE(WaitForLoggedPoints(3000));
    ::kill(m_xvfb.pid(), SIGSTOP);
    const int status = WaitForEnd(m_program, "ended with its display hung");
    ::kill(m_xvfb.pid(), SIGCONT);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe_status(status);
    EXPECT_LT(LoggedNames(m_projects / kProject / "Grid.raw").size(), static_cast<size_t>(kLines));
    ASSERT_NO_FATAL_FAILURE(ExpectTableAndLogInStep(3000));
}

namespace {

// The test build's hook (nvdatabase): the table holds at most a quarter of a
// megabyte of new records, and the program is killed (SIGKILL) right after
// the first time they are written because they grew that large.
class HeldWriteKillWalk : public ImportEndWalk {
protected:
    void SetUp() override {
        ::setenv("KV_TEST_HELD_BYTES", "262144", 1);
        ::setenv("KV_TEST_KILL_AFTER_HELD_WRITE", "1", 1);
        ImportEndWalk::SetUp();
        Unhook();
    }
    void TearDown() override { Unhook(); }
    // Later starts of the program run without the hook.
    void Unhook() {
        ::unsetenv("KV_TEST_HELD_BYTES");
        ::unsetenv("KV_TEST_KILL_AFTER_HELD_WRITE");
        std::erase_if(m_programEnv, [](const std::string& e) { return e.rfind("KV_TEST_", 0) == 0; });
    }
};

}  // namespace

// A kill right after the table wrote the records it held in the middle of
// an import, the one moment a power cut finds the table furthest ahead: the
// log holds every point the table holds already, value by value, since the
// log's records reach the storage first; and one point more, the one whose
// record went to the log as the table wrote what it held before taking it.
// The reopen offers that point back, and then finds them in step.
TEST_F(HeldWriteKillWalk, AKillRightAfterTheTablesHeldRecordsAreWrittenLeavesTheLogHoldingThemAll) {
    ASSERT_NO_FATAL_FAILURE(new_project("Grid"));
    {
        std::ofstream out(m_projects / "Grid" / "00grid.csv", std::ios::binary);
        out << std::fixed << std::setprecision(3);
        for (int i = 1; i <= kLines; ++i)
            out << i << ',' << 5302000 + (i / 316) * 2.5 + 0.125 << ',' << 3521000 + (i % 316) * 2.5 + 0.375
                << ',' << 312.0 + (i % 7) * 0.001 << ",TOPO:grid\n";
    }
    ASSERT_NO_FATAL_FAILURE(OpenImportOfFirstFile());
    click(kDialogOk);
    const int status = WaitForEnd(m_program, "killed right after the table's write");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << describe_status(status);

    const fs::path folder = m_projects / kProject;
    const long records = TableRecords(folder / "Grid.dbf");
    // The table wrote what it held: hundreds of points, not the file.
    EXPECT_GT(records, 100);
    EXPECT_LT(records, kLines);
    const auto log = kvtest::points_in_log(ReadText(folder / "Grid.raw"));
    EXPECT_EQ(static_cast<long>(log.size()), records + 1);
    if (!kvtest::has_python_module("dbfread")) {
        kvtest::UncheckedWithout("dbfread", "python3-dbfread is not installed: the table is not compared with the log");
    } else {
        std::string error;
        const auto table = kvtest::points_in_table((folder / "Grid.dbf").string(), error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(static_cast<long>(table.size()), records);
        // Every point of the table is in the log, at the table's values.
        std::map<std::string, kvtest::StoredXYZ> logged;
        for (const auto& [name, p] : table)
            if (const auto it = log.find(name); it != log.end()) logged.emplace(name, it->second);
        EXPECT_EQ(kvtest::compare_table_with_log(table, logged), "");
    }
    ASSERT_NO_FATAL_FAILURE(RestartAndReopen(static_cast<size_t>(records) + 1, true));
    close_over_main_menu();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
