/*
 * Runs Windows-style file calls against real files in a POSIX temporary folder and checks names,
 * contents, attributes and error codes. The Files fixture gives each test its own folder and
 * removes it afterwards, and FindFiles adds a fixed set of entries for pattern searches. Tests
 * hand the calls a backslash spelling built by win(), often in the wrong letter case, and inspect
 * the disk through path(), read() and listing(), which use the exact names. Error codes are read
 * directly after the failing call, before another one can change them. Folder listings at the end
 * of a test also reveal temporary files left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/files.h"

namespace {

// The test framework builds a new fixture object for each test, so dir_ and the files under it are
// not shared between tests.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv_files_XXXXXX";
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The path as the system spells it: backslashes after the test folder.
    std::wstring win(const std::string& name) const {
        // The folder prefix keeps its forward slashes, so results mix both separators. An empty
        // name gives the test folder with a trailing backslash, which the temporary-name test
        // uses.
        std::wstring w = kv::utf8_to_wstring(name);
        std::replace(w.begin(), w.end(), L'/', L'\\');
        return kv::utf8_to_wstring(dir_) + L"\\" + w;
    }
    void write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of the statement, so the bytes are written
        // out and the file closed before the next call looks at it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A missing file also reads as an empty string, so an empty result does not prove that the
    // file exists; listing() does.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A failed ASSERT in a helper leaves just the helper, and the calling test goes on.
    void make_dir(const std::string& name) const { ASSERT_EQ(mkdir(path(name).c_str(), 0777), 0); }
    // Gives the names of one level, folders included, in their exact spelling. Being a set, it
    // does not depend on the order in which the system returns them.
    std::set<std::string> listing(const std::string& name = "") const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(name.empty() ? dir_ : path(name)))
            names.insert(e.path().filename().string());
        return names;
    }

    // Absolute path of the test folder, without a trailing separator; the helpers add their own.
    std::string dir_;
};

TEST_F(Files, ResolvePathFindsWrongCaseAndBackslashes) {
    make_dir("KV Projects");
    make_dir("KV Projects/Job1");
    write("KV Projects/Job1/Job1.INI", "x");
    // These two files can exist side by side only on a file system that tells letter case apart.
    write("both.txt", "lower");
    write("BOTH.TXT", "upper");
    struct Case {
        std::wstring spelled;
        std::string expected;
    };
    // Each part of a path is looked up on its own, so "kv projects" and "JOB1" are corrected
    // separately. The parts . and .. and a trailing separator stay in the result.
    const Case cases[] = {
        {win("KV Projects/Job1/Job1.INI"), path("KV Projects/Job1/Job1.INI")},
        {win("kv projects/JOB1/job1.ini"), path("KV Projects/Job1/Job1.INI")},
        {win("KV PROJECTS/job1/"), path("KV Projects/Job1/")},
        // The tail that does not exist is kept as spelled, below the found folders.
        {win("kv projects/job1/New Folder/File.txt"), path("KV Projects/Job1/New Folder/File.txt")},
        // Where both spellings exist, the spelled one wins.
        {win("BOTH.TXT"), path("BOTH.TXT")},
        {win("both.txt"), path("both.txt")},
        {win("kv projects/./job1/../JOB1/job1.ini"), path("KV Projects/./Job1/../Job1/Job1.INI")},
        {L"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::resolve_path(c.spelled.c_str()), c.expected);
    // Two entries that differ only in case, neither spelled exactly: one of them.
    const std::string either = kv::resolve_path(win("Both.Txt").c_str());
    // The order of entries in a folder is not fixed, so either file is a valid answer.
    EXPECT_TRUE(either == path("BOTH.TXT") || either == path("both.txt")) << either;
    EXPECT_EQ(kv::resolve_path(nullptr), "");
    EXPECT_TRUE(kv::path_exists(win("kv projects/job1/JOB1.ini").c_str()));
    // The parent folder is found here, but that is not enough: the last part must exist too.
    EXPECT_FALSE(kv::path_exists(win("kv projects/job2").c_str()));
}

// A name the surveyor gives a new file is taken as spelled: a file whose
// name differs only in letter case is another file, neither asked about nor
// written over; the folders on the way are still found in any case.
TEST_F(Files, NamedPathKeepsTheFileNameAsSpelled) {
    make_dir("KV Projects");
    write("KV Projects/cut.csv", "kept");
    struct Case {
        std::wstring spelled;
        std::string expected;
        bool exists;
    };
    // Folders are corrected but the file name is not: "kv projects/CUT.CSV" becomes "KV
    // Projects/CUT.CSV" and does not exist, although cut.csv does. With a trailing separator there
    // is no file name, and the folder itself is the answer.
    const Case cases[] = {
        {win("KV Projects/cut.csv"), path("KV Projects/cut.csv"), true},
        {win("kv projects/cut.csv"), path("KV Projects/cut.csv"), true},
        {win("KV Projects/Cut.csv"), path("KV Projects/Cut.csv"), false},
        {win("kv projects/CUT.CSV"), path("KV Projects/CUT.CSV"), false},
        {win("KV Projects/new.csv"), path("KV Projects/new.csv"), false},
        {win("kv projects/"), path("KV Projects/"), true},
        {L"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::resolve_named_path(c.spelled.c_str()), c.expected) << kv::wstring_to_utf8(c.spelled);
        EXPECT_EQ(kv::named_path_exists(c.spelled.c_str()), c.exists) << kv::wstring_to_utf8(c.spelled);
    }
    EXPECT_EQ(kv::resolve_named_path(nullptr), "");
    EXPECT_FALSE(kv::named_path_exists(nullptr));
    // The system's own lookup still finds the other spelling: the two
    // questions differ exactly there.
    EXPECT_TRUE(kv::path_exists(win("KV Projects/Cut.csv").c_str()));
    // Writing under the new spelling leaves the other file as it was.
    std::ofstream(kv::resolve_named_path(win("kv projects/Cut.csv").c_str()), std::ios::binary) << "new";
    // Both files must now exist with different contents, which shows that the write did not go to
    // the older spelling.
    EXPECT_EQ(read("KV Projects/cut.csv"), "kept");
    EXPECT_EQ(read("KV Projects/Cut.csv"), "new");
}

TEST_F(Files, AttributesAndDelete) {
    make_dir("Sub");
    write("File.dat", "abc");
    // Cleared first, so that the code read below must come from the call under test.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributes(win("missing.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing folder on the way gives a different error from a missing file in an existing
    // folder.
    EXPECT_EQ(GetFileAttributes(win("nofolder/missing.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(win("SUB").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributes(win("file.DAT").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));

    // Read-only is honoured by delete even for a privileged user.
    ASSERT_TRUE(SetFileAttributes(win("file.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    // The archive flag stays with an ordinary file when it becomes read-only, so both bits are
    // expected.
    EXPECT_EQ(GetFileAttributes(win("file.dat").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // POSIX decides about removing a file by the permissions of its folder, not of the file, so
    // the refusal has to come from a check of the read-only state before the removal.
    EXPECT_FALSE(DeleteFile(win("file.dat").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read("File.dat"), "abc");
    // Clearing the read-only state is what lets the next delete succeed.
    ASSERT_TRUE(SetFileAttributes(win("file.dat").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(win("FILE.dat").c_str()));
    EXPECT_FALSE(std::filesystem::exists(path("File.dat")));
    EXPECT_FALSE(DeleteFile(win("File.dat").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A folder is not deleted as a file, and never becomes read-only.
    EXPECT_FALSE(DeleteFile(win("Sub").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The call reports success for a folder, yet the attributes read next are unchanged.
    EXPECT_TRUE(SetFileAttributes(win("Sub").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(win("Sub").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(SetFileAttributes(win("none").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, CopyFileNeverLeavesAHalfWrittenTarget) {
    write("src.txt", "new contents");
    write("dst.txt", "old contents");
    // The unusual mode and a time far in the past make it visible whether the copy takes both over
    // from its source.
    ASSERT_EQ(chmod(path("src.txt").c_str(), 0640), 0);
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("src.txt").c_str(), past, 0), 0);

    // TRUE refuses an existing target. DST.TXT counts as existing because dst.txt matches without
    // regard to case.
    EXPECT_FALSE(CopyFile(win("src.txt").c_str(), win("DST.TXT").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(read("dst.txt"), "old contents");

    // The existing file is replaced under its own spelling; the listing further down would show a
    // second name otherwise.
    EXPECT_TRUE(CopyFile(win("SRC.txt").c_str(), win("DST.TXT").c_str(), FALSE));
    EXPECT_EQ(read("dst.txt"), "new contents");
    struct stat st {};
    ASSERT_EQ(stat(path("dst.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_TRUE(CopyFile(win("src.txt").c_str(), win("fresh.txt").c_str(), TRUE));
    EXPECT_EQ(read("fresh.txt"), "new contents");
    // The exact listing rules out both a leftover temporary file and a separate DST.TXT.
    EXPECT_EQ(listing(), (std::set<std::string>{"src.txt", "dst.txt", "fresh.txt"}));

    struct Failure {
        std::wstring from, to;
        BOOL failIfExists;
        DWORD error;
    };
    // Takes away write permission so that this file can serve as the read-only target in the
    // table.
    ASSERT_EQ(chmod(path("fresh.txt").c_str(), 0444), 0);
    make_dir("folder");
    // In the last row both spellings lead to the same file. Copying it onto itself must be
    // refused, and the source is read again after the loop to show that it survived.
    const Failure failures[] = {
        {win("missing.txt"), win("x.txt"), FALSE, ERROR_FILE_NOT_FOUND},
        {win("src.txt"), win("nofolder/x.txt"), FALSE, ERROR_PATH_NOT_FOUND},
        {win("src.txt"), win("fresh.txt"), FALSE, ERROR_ACCESS_DENIED},  // read-only target
        {win("src.txt"), win("folder"), FALSE, ERROR_ACCESS_DENIED},
        {win("folder"), win("y.txt"), FALSE, ERROR_ACCESS_DENIED},
        {win("src.txt"), win("SRC.TXT"), FALSE, ERROR_SHARING_VIOLATION},
    };
    for (const auto& f : failures) {
        // Resetting the code keeps one row's error from passing as the next row's.
        SetLastError(0);
        EXPECT_FALSE(CopyFile(f.from.c_str(), f.to.c_str(), f.failIfExists));
        EXPECT_EQ(GetLastError(), f.error) << kv::wstring_to_utf8(f.from) << " -> " << kv::wstring_to_utf8(f.to);
    }
    EXPECT_EQ(read("src.txt"), "new contents");
    EXPECT_EQ(listing(), (std::set<std::string>{"src.txt", "dst.txt", "fresh.txt", "folder"}));
}

TEST_F(Files, ReplaceFileContentsKeepsTheOldFileUntilTheNewIsWhole) {
    write("a.bin", "old");
    ASSERT_EQ(chmod(path("a.bin").c_str(), 0640), 0);
    // The length is given because the text contains a zero: three letters, the zero and five
    // letters make 9.
    EXPECT_TRUE(kv::replace_file_contents(path("a.bin"), std::string("new\0bytes", 9)));
    EXPECT_EQ(read("a.bin"), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(stat(path("a.bin").c_str(), &st), 0);
    // The replaced file keeps the permissions of the old one, although its contents are new.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The target need not exist, and empty contents are allowed. Reading back an empty string
    // would also fit a missing file, so the listing below is what proves that b.bin was created.
    EXPECT_TRUE(kv::replace_file_contents(path("b.bin"), ""));
    EXPECT_EQ(read("b.bin"), "");
    // A folder in the way, or no folder to write in: nothing changes.
    make_dir("c.bin");
    // The target is a folder, the parent is missing, or the path is empty: each must fail, and the
    // listing then shows that no partial file was left.
    EXPECT_FALSE(kv::replace_file_contents(path("c.bin"), "x"));
    EXPECT_FALSE(kv::replace_file_contents(path("none/d.bin"), "x"));
    EXPECT_FALSE(kv::replace_file_contents("", "x"));
    EXPECT_EQ(listing(), (std::set<std::string>{"a.bin", "b.bin", "c.bin"}));
}

TEST_F(Files, CopyFileThatFailsWhileReadingKeepsTheOldTarget) {
    // Reading this process's memory file from offset 0 fails part-way, as a
    // damaged medium would.
    const int probe = open("/proc/self/mem", O_RDONLY);
    if (probe < 0) GTEST_SKIP() << "no /proc/self/mem";
    char byte;
    // The first page of a process is normally unmapped, so reading at offset 0 fails although the
    // open succeeded. The probe confirms this before the test relies on it.
    const bool readFails = ::read(probe, &byte, 1) < 0;
    close(probe);
    // If the read works on this system, the copy would not fail part-way and the test would prove
    // nothing.
    if (!readFails) GTEST_SKIP() << "/proc/self/mem reads at offset 0";
    write("dst.txt", "old contents");
    // The source opens but cannot be read. The old target survives only if it is left alone until
    // the new contents are complete.
    EXPECT_FALSE(CopyFile(L"/proc/self/mem", win("dst.txt").c_str(), FALSE));
    EXPECT_EQ(read("dst.txt"), "old contents");
    // The temporary copy must be gone after the failure as well.
    EXPECT_EQ(listing(), std::set<std::string>{"dst.txt"});
}

TEST_F(Files, CopyFileOfALargeFile) {
    // 3 * 65536 + 17 is 196625 bytes, not a multiple of 64 KiB, so a copy that works in blocks of
    // that size ends with a short one.
    std::string data(3 * 65536 + 17, '\0');
    // The bytes vary with their position, so data shifted by one byte is noticed. For i = 1, 7919
    // >> 3 is 989 and its low byte is 0xDD.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 3);
    write("big.bin", data);
    ASSERT_TRUE(CopyFile(win("big.bin").c_str(), win("copy.bin").c_str(), TRUE));
    // Comparing inside EXPECT_TRUE keeps a failure from printing nearly 200,000 bytes.
    EXPECT_TRUE(read("copy.bin") == data);
    // A name near the file system's limit still has room for the temporary copy.
    const std::string longName(250, 'n');
    // Linux file systems commonly allow 255 bytes in a name. This one has 250, so a temporary name
    // made by adding more than five characters to it would be refused.
    ASSERT_TRUE(CopyFile(win("big.bin").c_str(), win(longName).c_str(), FALSE));
    EXPECT_TRUE(read(longName) == data);
}

TEST_F(Files, MoveFile) {
    write("a.txt", "A");
    write("b.txt", "B");
    // The target is looked up without regard to case, so B.TXT meets b.txt and the move is refused
    // with both files left as they were.
    EXPECT_FALSE(MoveFile(win("a.txt").c_str(), win("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read("a.txt"), "A");
    EXPECT_EQ(read("b.txt"), "B");

    // Only the letter case changes.
    EXPECT_TRUE(MoveFile(win("a.txt").c_str(), win("A.txt").c_str()));
    // Looking up A.txt without regard to case finds the source itself. That must not count as an
    // existing target, or a change of case would be impossible.
    EXPECT_EQ(listing(), (std::set<std::string>{"A.txt", "b.txt"}));

    make_dir("Dest");
    EXPECT_TRUE(MoveFile(win("A.TXT").c_str(), win("dest/moved.txt").c_str()));
    EXPECT_EQ(read("Dest/moved.txt"), "A");
    // A folder moves together with its contents, which the next read confirms under the new name.
    EXPECT_TRUE(MoveFile(win("dest").c_str(), win("Renamed").c_str()));
    EXPECT_EQ(read("Renamed/moved.txt"), "A");

    EXPECT_FALSE(MoveFile(win("missing").c_str(), win("x").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The source exists here, so the path error comes from the missing target folder.
    EXPECT_FALSE(MoveFile(win("b.txt").c_str(), win("nofolder/b.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, Folders) {
    EXPECT_TRUE(CreateDirectory(win("KV Projects").c_str(), nullptr));
    // The parent is found in another letter case, and a trailing separator after the new name is
    // accepted.
    EXPECT_TRUE(CreateDirectory(win("kv projects/Job\u00e9/").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(path("KV Projects/Job\xC3\xA9")));  // UTF-8 on disk
    EXPECT_FALSE(CreateDirectory(win("KV PROJECTS").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // One call creates one level; a missing parent is an error and is not created on the way.
    EXPECT_FALSE(CreateDirectory(win("no/such").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    write("KV Projects/file.txt", "");
    // A folder that still holds a file is refused, with a different code from the one for a path
    // that is not a folder.
    EXPECT_FALSE(RemoveDirectory(win("kv projects").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectory(win("kv projects/file.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(RemoveDirectory(win("gone").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The accented capital finds the folder created with the small letter, so matching ignores
    // case beyond ASCII too.
    EXPECT_TRUE(RemoveDirectory(win("kv projects/JOB\u00c9").c_str()));
    // The file has to go first, because the folder can be removed only when it is empty.
    EXPECT_TRUE(DeleteFile(win("kv projects/file.txt").c_str()));
    EXPECT_TRUE(RemoveDirectory(win("kv projects").c_str()));
    EXPECT_TRUE(listing().empty());
}

class FindFiles : public Files {
protected:
    void SetUp() override {
        // The base setup must run first, since it creates the folder that the entries below are
        // written into.
        Files::SetUp();
        make_dir("Data");
        // Each file contains its own name, so its size is the length of that name;
        // FindDataAndHandles relies on this for gamma.csv.
        for (const char* name : {"Alpha.TXT", "beta.txt", "gamma.csv", "noext", "a.b.c"}) write(std::string("Data/") + name, name);
        make_dir("Data/sub");
    }
    // Names found for a pattern, in the order given; empty when none.
    std::vector<std::string> find(const std::wstring& pattern, DWORD* error = nullptr) {
        std::vector<std::string> names;
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            // Read before anything else is called, so that the code still belongs to the failed
            // search.
            if (error) *error = GetLastError();
            return names;
        }
        // FindFirstFile has already filled in the first entry, so it is recorded before asking for
        // the next one.
        do names.push_back(kv::wstring_to_utf8(data.cFileName));
        while (FindNextFile(h, &data));
        // FindNextFile returns false both at the end and on failure; the code tells a finished
        // search from a broken one.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }
};

TEST_F(FindFiles, PatternsMatchWithoutRegardToCase) {
    using V = std::vector<std::string>;
    // The expected order ignores case: a.b.c comes before Alpha.TXT because a dot sorts before l.
    // The entries . and .. are not expected.
    const V all = {"a.b.c", "Alpha.TXT", "beta.txt", "gamma.csv", "noext", "sub"};
    struct Case {
        const char* pattern;
        V expected;
    };
    const Case cases[] = {
        {"data/*.txt", {"Alpha.TXT", "beta.txt"}},
        {"DATA/*.TXT", {"Alpha.TXT", "beta.txt"}},
        {"Data/*", all},
        {"Data/*.*", all},
        {"Data/?ETA.txt", {"beta.txt"}},
        {"Data/??.txt", {}},
        {"Data/*a*", {"a.b.c", "Alpha.TXT", "beta.txt", "gamma.csv"}},
        {"Data/*.", {"noext", "sub"}},
        {"Data/noext.*", {"noext"}},
        {"Data/alpha.txt", {"Alpha.TXT"}},
        {"Data/*.c", {"a.b.c"}},
        {"Data/a*.*", {"a.b.c", "Alpha.TXT"}},
        {"Data/g*.c?v", {"gamma.csv"}},
        {"Data/SUB", {"sub"}},
        {"Data/zzz*", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(win(c.pattern)), c.expected) << c.pattern;
    DWORD error = 0;
    // An existing folder with no match and a missing folder both give an empty result, so the
    // error code is needed to tell them apart.
    EXPECT_TRUE(find(win("Data/zzz*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(find(win("Nowhere/*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FindFiles, FindDataAndHandles) {
    // The first entry is the access time and the second the modification time. The half second in
    // the second one checks that fractions are kept.
    const struct timespec when[2] = {{1234567890, 0}, {1234567890, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("Data/gamma.csv").c_str(), when, 0), 0);
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(win("data/G*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"gamma.csv");
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    // The contents are the name gamma.csv, nine bytes long.
    EXPECT_EQ(data.nFileSizeLow, 9u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // 2009-02-13 23:31:30.5 UTC in 100 ns since 1601.
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // 11644473600 seconds lie between 1601 and 1970, a second has ten million ticks, and the half
    // second adds five million.
    EXPECT_EQ(ticks, (1234567890ull + 11644473600ull) * 10000000ull + 5000000ull);
    EXPECT_FALSE(FindNextFile(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // Closing twice must fail with an error, so a handle has to be recognised as closed before it
    // is used.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    h = FindFirstFile(win("data/sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(h);
    // A folder path with its separator names no entry.
    EXPECT_EQ(FindFirstFile(win("data/").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ProgramPaths, ModuleFileNameAndProgramFolder) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileName(nullptr, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    // The returned count leaves out the terminator.
    EXPECT_EQ(wcslen(buf), n);
    const std::wstring exe(buf);
    // The expected name is that of the test program itself, so renaming its build target breaks
    // this test.
    EXPECT_EQ(exe.substr(exe.rfind(L'/') + 1), L"core_test_files");
    const CString folder = kv::program_folder();
    // The folder keeps its trailing slash, which is why a file name can be added to it directly
    // below.
    EXPECT_EQ(folder.str(), exe.substr(0, exe.rfind(L'/') + 1));
    EXPECT_TRUE(std::filesystem::exists(kv::resolve_path(folder + L"core_test_files")));

    wchar_t small[5];
    // When the path does not fit, the result is the buffer size and not the length needed. Four
    // characters and a terminator fill the five elements.
    EXPECT_EQ(GetModuleFileName(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(small), exe.substr(0, 4));
}

TEST_F(Files, TempPathAndTempFileName) {
    const char* old = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, old
    // serves just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    wchar_t buf[MAX_PATH];
    const DWORD n = GetTempPath(MAX_PATH, buf);
    const std::wstring expected = kv::utf8_to_wstring(dir_) + L"/";
    EXPECT_EQ(std::wstring(buf), expected);
    EXPECT_EQ(n, expected.size());
    wchar_t tiny[3] = {L'x', 0, 0};
    // A buffer that is too small is left untouched, and the result is the size needed with the
    // terminator, one more than the count returned on success.
    EXPECT_EQ(GetTempPath(3, tiny), expected.size() + 1);
    EXPECT_EQ(tiny[0], L'x');
    // The environment belongs to the whole process, so it is put back before later code or tests
    // can see the changed folder.
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");

    wchar_t first[MAX_PATH], second[MAX_PATH];
    // The number 0 asks for a unique name and creates the file at once, which keeps the second
    // call from returning the same name.
    const UINT u1 = GetTempFileName(win("").c_str(), L"tmpX", 0, first);
    const UINT u2 = GetTempFileName(win("").c_str(), L"tmpX", 0, second);
    ASSERT_NE(u1, 0u);
    ASSERT_NE(u2, 0u);
    EXPECT_NE(std::wstring(first), std::wstring(second));
    EXPECT_EQ(listing().size(), 2u);
    for (const auto& name : listing()) {
        EXPECT_EQ(name.rfind("tmp", 0), 0u) << name;  // three characters of the prefix
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    }
    // A given number is used as it is and written in hexadecimal, so 0x1A appears as 1A in the
    // name.
    EXPECT_EQ(GetTempFileName(win("").c_str(), L"kv", 0x1A, first), 0x1Au);
    EXPECT_EQ(std::wstring(first), kv::utf8_to_wstring(dir_) + L"/kv1A.tmp");
    EXPECT_EQ(listing().size(), 2u);  // a given number creates nothing
    // The folder must exist; a return value of 0 means that no name was made.
    EXPECT_EQ(GetTempFileName(win("none").c_str(), L"kv", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
