/*
 * Tests the registry calls, which keep their keys and values in a text file, through reloads,
 * damaged lines, failed writes and a writer killed midway. Each test gets a file of its own, named
 * to the library by set_registry_file. Calling that again with the same name stands for a program
 * restart: what is read afterwards comes from the disk, and keys are opened anew. The usual path
 * is therefore create, write, close, set the file again, reopen and compare.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/registry.h"

namespace fs = std::filesystem;

namespace {

// The second part holds spaces, a comma and a dot; only the backslashes divide the key into
// levels.
const wchar_t kProgramKey[] = L"SOFTWARE\\Norvane Software, Inc.\\Kestrova";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("kvreg_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same process id would make keys exist that a test
        // expects to create. The folder is not made again here, so the first write has to create
        // it.
        fs::remove_all(dir);
        file = (dir / "registry.txt").string();
        kv::os::set_registry_file(file);
    }
    void TearDown() override { fs::remove_all(dir); }

    static LONG set_text(HKEY key, const wchar_t* name, const std::wstring& text) {
        // The byte count includes the terminating zero, as the callers pass it.
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(TCHAR)));
    }
    // Any failure gives "<missing>", also a text too long for the buffer. With its terminating
    // zero a text must fit in 256 characters; the longest used here has 200.
    static std::wstring get_text(HKEY key, const wchar_t* name) {
        wchar_t buf[256] = {0};
        DWORD type = 0, size = sizeof buf;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            return L"<missing>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        return buf;
    }
    std::string file_text() const {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir;
    std::string file;
};

TEST_F(RegistryTest, ValuesSurviveAReload) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE, 0, nullptr, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(set_text(key, L"StatusRunning", L"YES"), ERROR_SUCCESS);
    // Backslashes, quotes and a letter outside ASCII are what a quoted line in a text file must
    // escape or encode to give back unchanged.
    EXPECT_EQ(set_text(key, L"InstallLoc", L"\\Storage\\ \"quoted\" \u00e9"), ERROR_SUCCESS);
    // The leading zero byte shows that binary data goes by its size and does not end at a zero.
    const BYTE blob[] = {0x00, 0x7f, 0xff};
    EXPECT_EQ(RegSetValueEx(key, L"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    HKEY onTop = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Shell\\OnTop", 0, nullptr, 0, 0, nullptr,
                             &onTop, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    // A null name means the key's default value, which the file shows as "@". It is read back
    // further down with an empty name, which must mean the same.
    EXPECT_EQ(RegSetValueEx(onTop, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    // A DWORD is four bytes, so a size of 2 is refused.
    EXPECT_EQ(RegSetValueEx(onTop, L"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 2),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(onTop);

    // Read back from the file by a fresh start, names in another letter case.
    kv::os::set_registry_file(file);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"software\\NORVANE SOFTWARE, INC.\\kestrova", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(get_text(key, L"statusrunning"), L"YES");
    EXPECT_EQ(get_text(key, L"InstallLoc"), L"\\Storage\\ \"quoted\" \u00e9");
    BYTE back[8];
    DWORD type = 0, size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(key, L"Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // The call sets size to the bytes stored, 3 of the 8 offered, so only those are compared.
    EXPECT_EQ(std::vector<BYTE>(back, back + size), std::vector<BYTE>(blob, blob + 3));

    // Sizes: asked for, and too small a buffer.
    size = 0;
    // Without a buffer the call succeeds and only reports the size in bytes: "YES" and its zero,
    // four characters.
    ASSERT_EQ(RegQueryValueEx(key, L"StatusRunning", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    wchar_t small[2];
    size = sizeof small;
    // Two characters cannot hold four: the call fails, yet still reports the size needed so that a
    // caller can try again.
    EXPECT_EQ(RegQueryValueEx(key, L"StatusRunning", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));

    // Another letter case must replace the value, not add a second one. The file keeps the first
    // spelling, as the search for "StatusRunning"="NO" below shows.
    EXPECT_EQ(set_text(key, L"STATUSRUNNING", L"NO"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, L"Blob"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, L"Blob"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    kv::os::set_registry_file(file);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_text(key, L"StatusRunning"), L"NO");
    EXPECT_EQ(get_text(key, L"Blob"), L"<missing>");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Shell\\OnTop", 0, 0, &key), ERROR_SUCCESS);
    DWORD dword = 0;
    size = sizeof dword;
    ASSERT_EQ(RegQueryValueEx(key, L"", nullptr, &type, reinterpret_cast<BYTE*>(&dword), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(dword, 1u);
    RegCloseKey(key);

    // Keys above a key exist; others do not.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, 0, &key), ERROR_SUCCESS);
    HKEY sub = nullptr;
    // Opened relative to the key above, so the path starts below SOFTWARE. That key was never
    // created by itself; it exists as the parent of others.
    EXPECT_EQ(RegOpenKeyEx(key, L"Microsoft\\Shell\\OnTop", 0, 0, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Nobody", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, 0, &key), ERROR_FILE_NOT_FOUND);
    // A number never handed out as a handle must be refused, not followed as a pointer.
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(0x1234), L"x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);

    const std::string text = file_text();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane Software, Inc.\\Kestrova]"), std::string::npos);
    EXPECT_NE(text.find("\"StatusRunning\"=\"NO\""), std::string::npos);
    EXPECT_NE(text.find("@=dword:00000001"), std::string::npos);
    // The temporary file used for writing must be gone once a write has finished.
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestKept) {
    fs::create_directories(dir);
    // Each bad line breaks one rule, such as a dword with two digits instead of eight, an unknown
    // escape, or a hex byte with a letter beyond f. The stream is a temporary, closed at the end
    // of this statement, so the file is complete before it is loaded.
    std::ofstream(file) << "garbage before any key\n"
                           "[HKEY_LOCAL_MACHINE\\A]\n"
                           "\"Good\"=\"kept\"\n"
                           "\"Open=\"no closing quote\n"
                           "\"Bad\"=dword:12\n"
                           "\"Esc\"=\"\\q\"\n"
                           "\"Hex\"=hex:0g\n"
                           "[broken\n"
                           "\"Lost\"=\"belongs to no key\"\n"
                           "[HKEY_LOCAL_MACHINE\\B]\n"
                           "\"N\"=dword:0000002a\n"
                        << std::string(100000, 'x') << "\n";
    kv::os::set_registry_file(file);
    HKEY a = nullptr, b = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"A", 0, 0, &a), ERROR_SUCCESS);
    EXPECT_EQ(get_text(a, L"Good"), L"kept");
    // "Lost" follows a heading without its closing bracket. It must not fall to A, the last good
    // key before it.
    for (const wchar_t* name : {L"Open", L"Bad", L"Esc", L"Hex", L"Lost"}) EXPECT_EQ(get_text(a, name), L"<missing>");
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"B", 0, 0, &b), ERROR_SUCCESS);
    DWORD n = 0, size = sizeof n;
    ASSERT_EQ(RegQueryValueEx(b, L"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&n), &size), ERROR_SUCCESS);
    // Hex 2a is 2 * 16 + 10 = 42. Reading it shows that a good heading after the damage is taken
    // up again.
    EXPECT_EQ(n, 42u);
    RegCloseKey(a);
    RegCloseKey(b);
}

TEST_F(RegistryTest, AWriteThatCannotReachTheDiskChangesNothing) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(set_text(key, L"StatusRunning", L"YES"), ERROR_SUCCESS);
    // The temporary file's name taken by a folder: the write cannot happen.
    fs::create_directories(file + ".tmp");
    // The failure must reach the caller and leave the value in memory as it was; otherwise the
    // program would go on with a setting that the next start does not find.
    EXPECT_EQ(set_text(key, L"StatusRunning", L"NO"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(get_text(key, L"StatusRunning"), L"YES");
    EXPECT_EQ(RegDeleteValue(key, L"StatusRunning"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(get_text(key, L"StatusRunning"), L"YES");
    RegCloseKey(key);
    fs::remove_all(file + ".tmp");
    // Loading again shows that the file on disk, too, still holds the old value.
    kv::os::set_registry_file(file);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_text(key, L"StatusRunning"), L"YES");
    RegCloseKey(key);
}

// A writer killed at any moment leaves a whole file: the old one or the new.
TEST_F(RegistryTest, AKilledWriterLeavesAWholeFile) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // 50 texts of 200 characters make each write of the file long enough to be caught midway, and
    // give it content whose loss would show.
    for (int i = 0; i < 50; ++i) set_text(key, (L"Filler" + std::to_wstring(i)).c_str(), std::wstring(200, L'f'));
    ASSERT_EQ(set_text(key, L"Counter", L"0"), ERROR_SUCCESS);
    RegCloseKey(key);

    // Whatever way the round ends, the writer is killed and reaped.
    struct Writer {
        pid_t pid = -1;
        ~Writer() { stop(); }
        // Does nothing for a pid of 0 or below: in the child fork gave 0, and kill with 0 or -1
        // would reach a whole group of processes. Setting -1 afterwards lets the destructor follow
        // an explicit stop without harm.
        void stop() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    };
    for (int round = 0; round < 5; ++round) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        Writer writer;
        // The child inherits the file name and the loaded registry, so it can open the key without
        // setting the file again.
        writer.pid = fork();
        ASSERT_GE(writer.pid, 0);
        if (writer.pid == 0) {
            close(pipefd[0]);
            HKEY k = nullptr;
            RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0, &k);
            // Writes on until killed; the bound only ends a writer whose
            // test is gone.
            for (int i = 1; i < 1000000; ++i) {
                // The number of dots depends on the number before them, so a text mixed from two
                // writes gives itself away. The changing length also changes the size of the file.
                set_text(k, L"Counter", std::to_wstring(i) + std::wstring(static_cast<size_t>(i % 97), L'.'));
                // The go-ahead comes after write 20, 27, 34, 41 or 48, by round, so the kill falls
                // at different points.
                if (i == 20 + round * 7) {
                    const char go = 'g';
                    if (write(pipefd[1], &go, 1) != 1) _exit(1);
                }
            }
            // _exit skips the fixture's TearDown, which in the child would delete the folder the
            // parent is still using.
            _exit(0);
        }
        // With the parent's writing end closed, a child that dies early makes the read below
        // return 0 instead of waiting forever.
        close(pipefd[1]);
        char go = 0;
        const ssize_t got = read(pipefd[0], &go, 1);  // the child is writing now
        close(pipefd[0]);
        writer.stop();
        ASSERT_EQ(got, 1);

        // The parent's memory still has the values from before the fork; only a reload shows what
        // the child left on disk.
        kv::os::set_registry_file(file);
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0, &key), ERROR_SUCCESS);
        const std::wstring counter = get_text(key, L"Counter");
        ASSERT_NE(counter, L"<missing>");
        // With no dot the whole text is the number, as for 97, where 97 % 97 is 0.
        const size_t digits = counter.find(L'.') == std::wstring::npos ? counter.size() : counter.find(L'.');
        const int value = std::stoi(counter.substr(0, digits));
        // That write had returned before the child gave its go-ahead, so an older number would
        // mean a finished write was lost.
        EXPECT_GE(value, 20 + round * 7);
        // For 100 the text is "100..." with 100 % 97 = 3 dots.
        EXPECT_EQ(counter.size() - digits, static_cast<size_t>(value % 97));
        EXPECT_EQ(get_text(key, L"Filler49"), std::wstring(200, L'f'));
        RegCloseKey(key);
    }
}

}  // namespace
