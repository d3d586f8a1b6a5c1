/*
 * Runs the file helpers on real files in a temporary folder: file_open with its flag word,
 * file_exists, file_del and the report writer fldrpt_cogoResults. The open, exists and delete
 * helpers answer 1 for success and 0 for failure. Where a test writes through a stream, it closes
 * the stream before it reads the file back, since buffered text might not have arrived earlier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../support/TempDir.h"
#include "compute/file_utils.h"

namespace {
// One row of the flag table. An empty string in before would mean an existing empty file, which is
// not the same as none.
struct OpenCase {
    int flags;
    std::optional<std::string> before;  // none: the file is missing
    int result;
    bool readable;
    std::string after;  // after writing "XY" through the stream
};
}  // namespace

TEST(FileOpen, FlagWordDecidesCreationModeAndPosition) {
    // The flags are sums of bits: 3 is 1 + 2, must exist and read; 20 is 16 + 4, create anew and
    // write; 10 is 8 + 2, append and read.
    const OpenCase cases[] = {
        {3, "abc", 1, true, "abc"},         // must exist, read only: the write fails
        {3, std::nullopt, 0, false, ""},    // must exist: not created
        {20, "abc", 1, false, "XY"},        // write, create anew: emptied
        {4, "abc", 1, true, "XYc"},         // write in place from the start
        {8, "abc", 1, false, "abcXY"},      // append
        {10, "abc", 1, true, "abcXY"},      // append and read
        {6, "abc", 1, true, "XYc"},         // read and write
        {2, std::nullopt, 1, true, ""},     // read: a missing file is created empty
        {0, "abc", 1, true, "XYc"},         // no access bits: read and write
        {36, "abc", 1, true, "XYc"},        // binary
        {64 | 3, "abc", 1, true, "abc"},    // bit 64 changes nothing
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.file("f.txt");
        if (c.before) TempDir::write(path, *c.before);
        // A non-null dummy that is never dereferenced. A failed open has to replace it with
        // nullptr, which a null start value could not prove.
        FILE* stream = reinterpret_cast<FILE*>(1);
        ASSERT_EQ(file_open(dir.wfile("f.txt").c_str(), c.flags, &stream), c.result);
        if (c.result == 0) {
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(TempDir::exists(path), c.before.has_value());
            continue;
        }
        ASSERT_NE(stream, nullptr);
        if (c.readable && c.before) {
            // For flags 10 this shows that reading starts at the front of the file although
            // writing goes to its end.
            EXPECT_EQ(fgetc(stream), c.before->empty() || c.flags == 20 ? EOF : (*c.before)[0]);
            // C requires repositioning between a read and a write on one stream. It also returns
            // to offset 0, so that writing in place turns abc into XYc.
            rewind(stream);
        }
        fputs("XY", stream);
        fflush(stream);
        // Moves back to the start for the read and clears the error state that a refused write
        // leaves on a read-only stream.
        rewind(stream);
        const int first = fgetc(stream);
        if (c.readable) {
            EXPECT_EQ(first, c.after.empty() ? EOF : static_cast<unsigned char>(c.after[0]));
        } else {
            EXPECT_EQ(first, EOF);
        }
        fclose(stream);
        EXPECT_EQ(TempDir::read(path), c.after);
    }
}

TEST(FileOpen, WithoutStreamOnlyTestsCreatesOrEmpties) {
    TempDir dir;
    const std::string path = dir.file("f.txt");
    const std::wstring wpath = dir.wfile("f.txt");
    // Bit 1 makes this a pure test for existence, whereas flags 0 create the missing file.
    EXPECT_EQ(file_open(wpath.c_str(), 1, nullptr), 0);
    EXPECT_FALSE(TempDir::exists(path));
    EXPECT_EQ(file_open(wpath.c_str(), 0, nullptr), 1);
    EXPECT_TRUE(TempDir::exists(path));
    TempDir::write(path, "keep");
    EXPECT_EQ(file_open(wpath.c_str(), 4, nullptr), 1);
    EXPECT_EQ(TempDir::read(path), "keep");
    // The old contents are emptied even though no stream is asked for; flags 4 above left them
    // alone.
    EXPECT_EQ(file_open(wpath.c_str(), 20, nullptr), 1);
    EXPECT_EQ(TempDir::read(path), "");
}

TEST(FileOpen, EmptyPathAndFolders) {
    TempDir dir;
    FILE* stream = nullptr;
    EXPECT_EQ(file_open(L"", 2, &stream), 0);
    EXPECT_EQ(file_open(nullptr, 2, nullptr), 0);
    EXPECT_EQ(file_exists(L""), 0);
    // A missing file can be created, but not a missing folder on the way to it.
    EXPECT_EQ(file_open(dir.wfile("missing/f.txt").c_str(), 0, &stream), 0);
    EXPECT_EQ(stream, nullptr);
}

TEST(FileDel, DeletesExistingFilesOnly) {
    TempDir dir;
    const std::string path = dir.file("f.txt");
    EXPECT_EQ(file_del(dir.wfile("f.txt").c_str()), 0);
    TempDir::write(path, "x");
    EXPECT_EQ(file_exists(dir.wfile("f.txt").c_str()), 1);
    EXPECT_EQ(file_del(dir.wfile("f.txt").c_str()), 1);
    EXPECT_FALSE(TempDir::exists(path));
}

TEST(FileDel, ReadOnlyFileIsNotDeleted) {
    TempDir dir;
    const std::string path = dir.file("ro.txt");
    TempDir::write(path, "x");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // On POSIX systems deletion depends on the folder's permissions rather than the file's, so
    // there the refusal has to come from file_del itself.
    EXPECT_EQ(file_del(dir.wfile("ro.txt").c_str()), 0);
    EXPECT_TRUE(TempDir::exists(path));
}

TEST(CogoResults, TitleBetweenRulesThenTheRest) {
    TempDir dir;
    const std::string path = dir.file("CogoCalcs.txt");
    FILE* stream = nullptr;
    ASSERT_EQ(file_open(dir.wfile("CogoCalcs.txt").c_str(), 8, &stream), 1);
    fldrpt_cogoResults(L"Inverse\nAz 45", stream);
    fldrpt_cogoResults(L"Title only", stream);
    // The newline makes an empty remainder, which still gets its own line end, so two newlines
    // follow the rule; a title without a newline gets just one. The accented letter is written as
    // the single byte E9.
    fldrpt_cogoResults(L"Caf\u00e9\n", stream);
    fldrpt_cogoResults(L"ignored", nullptr);
    fclose(stream);
    const std::string rule = "-------------------------------";
    EXPECT_EQ(TempDir::read(path), "\n" + rule + "\n Inverse\n" + rule + "\nAz 45\n" +  //
                                       "\n" + rule + "\n Title only\n" + rule + "\n" +  //
                                       "\n" + rule + "\n Caf\xe9\n" + rule + "\n\n");
}
