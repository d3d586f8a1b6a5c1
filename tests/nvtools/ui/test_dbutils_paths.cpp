/*
 * Checks the text, number, path and database field conversions at their edges: characters outside
 * Windows-1252, null pointers, overflow and buffers that are too short. The plain conversions run
 * on local buffers, while the field tests share a fixture that builds a small table in a temporary
 * folder and opens a new record. Text goes into a field and comes back out through the same family
 * of calls, so blank filling and trimming are checked against each other. Buffers and strings
 * often start with a marker value, which shows whether a call wrote to them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "../support/TempDir.h"
#include "core/codepage.h"
#include "core/files.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/DBUtils.h"
#include "ui/wce_utils.h"

// Written and read in one encoding: what goes in comes back, and a character
// the code page cannot hold becomes "?" instead of a different letter.
TEST(DBUtils, TextAndBytesRoundTripInWindows1252) {
    // é is byte E9 and € is byte 80 in Windows-1252, while Ł (U+0141) has no place there and
    // becomes "?". Reading back therefore gives the first three characters and a question mark.
    const CString text(L"A\u00e9\u20ac\u0141");
    char buffer[8];
    DBUtils::ConvertString(&text, buffer);
    EXPECT_EQ(std::string(buffer), std::string("A\xe9\x80?"));
    CString back(L"old");
    DBUtils::ConvertString(buffer, &back);
    EXPECT_EQ(back, CString(L"A\u00e9\u20ac?"));
    // A null source empties the target and does not leave the previous text in place.
    DBUtils::ConvertString(static_cast<const char*>(nullptr), &back);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(DBUtils, ConvertInteger) {
    struct Case { const wchar_t* text; int value; };
    // Leading blanks are skipped, one sign is accepted and reading stops at the first character
    // that is not a digit, so "  -17x" gives -17. Text without digits gives 0, and a number too
    // large for int stops at 2147483647. The smallest int is written as a subtraction because
    // 2147483648 alone does not fit in an int.
    const Case cases[] = {
        {L"42", 42}, {L"  -17x", -17}, {L"+5", 5}, {L"", 0}, {L"abc", 0}, {L"   ", 0},
        {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1}, {L"99999999999", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DBUtils::ConvertInteger(c.text), c.value) << c.text;
    }
}

TEST(WceText, BytesAndWideInWindows1252) {
    wchar_t wide[8];
    EXPECT_EQ(wce_bytesToWideStr(wide, "a\xe9\x80"), wide);
    EXPECT_STREQ(wide, L"a\u00e9\u20ac");
    char bytes[8];
    EXPECT_EQ(wce_wideToByteStr(bytes, L"a\u00e9\u20ac\u0141"), bytes);
    EXPECT_EQ(std::string(bytes), std::string("a\xe9\x80?"));
    // Null is allowed on either side. A null target is handed back as null, and a null source
    // leaves the target as it was, which the 'z' below shows.
    EXPECT_EQ(wce_wideToByteStr(nullptr, L"x"), nullptr);
    bytes[0] = 'z';
    wce_wideToByteStr(bytes, nullptr);
    EXPECT_EQ(bytes[0], 'z');
}

TEST(WcePath, Split) {
    struct Case { const wchar_t* path; const wchar_t* dir; const wchar_t* name; const wchar_t* ext; };
    // The directory keeps its final separator, and both slash styles count. Only a dot after the
    // last separator can start an extension, so "Rev4.2" stays whole in the directory, and of
    // several dots the last one wins: "a.tar.gz" splits into "a.tar" and ".gz".
    const Case cases[] = {
        {L"\\Projects\\Job1\\Job1.dbf", L"\\Projects\\Job1\\", L"Job1", L".dbf"},
        {L"\\Projects\\Rev4.2\\notes", L"\\Projects\\Rev4.2\\", L"notes", L""},
        {L"bare", L"", L"bare", L""},
        {L"/home/u/a.tar.gz", L"/home/u/", L"a.tar", L".gz"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        // The drive starts as "x" to prove that an absent drive is written as an empty string and
        // not skipped.
        wchar_t drive[WCE_PATH_PART] = L"x", dir[WCE_PATH_PART], name[WCE_PATH_PART], ext[WCE_PATH_PART];
        wce_splitPath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, L"");
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(WcePath, SplitCutsOversizedPartsToTheBuffer) {
    // 400 characters are cut to 255 plus the terminator. The null pointers show that a caller may
    // leave out the parts it does not want.
    const std::wstring longName(400, L'n');
    wchar_t name[WCE_PATH_PART];
    wce_splitPath(longName.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::wstring(name), std::wstring(255, L'n'));
}

TEST(WcePath, Make) {
    wchar_t out[64];
    // A separator or dot is added only where it is missing, and the separator follows the style of
    // the directory. An empty extension adds no dot. A drive without a directory gets its colon
    // and nothing more, giving "C:a".
    wce_makePath(out, nullptr, L"\\Temp", L"a", L"txt");
    EXPECT_STREQ(out, L"\\Temp\\a.txt");
    wce_makePath(out, nullptr, L"\\Temp\\", L"a", L".txt");
    EXPECT_STREQ(out, L"\\Temp\\a.txt");
    wce_makePath(out, nullptr, L"/tmp", L"a", L"");
    EXPECT_STREQ(out, L"/tmp/a");
    wce_makePath(out, L"C", nullptr, L"a", nullptr);
    EXPECT_STREQ(out, L"C:a");
}

TEST(WcePath, MakeMayWriteOverItsInput) {
    wchar_t buffer[64] = L"name";
    // The output buffer is also the name. Writing "/dir/" straight into it would destroy "name"
    // before it was read.
    wce_makePath(buffer, nullptr, L"/dir", buffer, L"ini");
    EXPECT_STREQ(buffer, L"/dir/name.ini");
}

TEST(WcePath, TmpNameCreatesANewEmptyFile) {
    wchar_t folder[MAX_PATH];
    ASSERT_GT(GetTempPath(MAX_PATH, folder), 0u);
    const wchar_t* first = wce_tmpName();
    ASSERT_NE(first, nullptr);
    // Copied at once, so the comparison does not depend on what the second call does with the
    // returned pointer.
    const std::wstring a(first);
    const std::wstring b(wce_tmpName());
    EXPECT_NE(a, b);
    for (const std::wstring& w : {a, b}) {
        const std::string path = kv::wstring_to_utf8(w);
        EXPECT_EQ(path.substr(path.rfind('/') + 1, 3), "tmp") << path;
        EXPECT_EQ(w.compare(0, wcslen(folder), folder), 0) << path;  // in the temporary folder
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_size, 0);
        // The name comes with a real file on disk, so the test has to remove both.
        unlink(path.c_str());
    }
}

// The folder is declared first and so destroyed last, after the table whose file lies in it. Both
// fields are bound to the open table and write into its current record.
class FieldConversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The list ends at the entry with a null name. The widths 32 and 4 are what the expected
        // padding and cuts below rest on.
        const FIELD4INFO fields[] = {{"NAME", 'C', 32, 0, 0}, {"SHORT", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
        ASSERT_EQ(table.create(code, dir.file("t.dbf").c_str(), fields), 0);
        ASSERT_EQ(table.appendStart(), 0);
        name.init(table, "NAME");
        shortField.init(table, "SHORT");
    }
    void TearDown() override { table.close(); }
    TempDir dir;
    Code4 code;
    Data4 table;
    Field4 name;
    Field4 shortField;
};

TEST_F(FieldConversion, FieldToTextDropsTheBlankFill) {
    name.assign("AB\xe9\x80");
    ASSERT_EQ(table.append(), 0);
    CString text(L"old");
    DBUtils::ConvertString(name, &text);
    EXPECT_EQ(text, CString(L"AB\u00e9\u20ac"));
    // 32 bytes for the full field width and one for the terminator.
    char buffer[33];
    DBUtils::ConvertString(name, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string("AB\xe9\x80"));
}

TEST_F(FieldConversion, TextIntoFieldsIsBlankFilledOrCut) {
    DBUtils::ConvertString("ABCDEF", shortField);
    EXPECT_EQ(std::string(shortField.ptr(), shortField.len()), "ABCD");
    DBUtils::ConvertString(CString(L"x\u20ac"), name);
    // Two bytes of text and 30 blanks fill the 32-byte field. The stored bytes are compared
    // through ptr and len because a field has no terminator of its own to rely on.
    EXPECT_EQ(std::string(name.ptr(), name.len()), "x\x80" + std::string(30, ' '));
    const CString polish(L"\u0141\u00f3d\u017a");
    DBUtils::ConvertString(&polish, shortField);
    // The literal is split after \xf3 because the "d" would otherwise be read as another hex
    // digit.
    EXPECT_EQ(std::string(shortField.ptr(), shortField.len()), "?\xf3" "d?");
    CString back;
    DBUtils::ConvertString(shortField, &back);
    EXPECT_EQ(back, CString(L"?\u00f3d?"));
}

TEST_F(FieldConversion, FieldToBufferHonoursTheLength) {
    DBUtils::ConvertString("ABCDEFGH  ", name);
    char buffer[6];
    std::memset(buffer, '#', sizeof buffer);
    // The length includes the terminator, so 4 leaves room for "ABC".
    DBUtils::ConvertString(name, buffer, 4);
    EXPECT_EQ(std::string(buffer), "ABC");
    EXPECT_EQ(buffer[4], '#');  // nothing written past the length
    DBUtils::ConvertString("AB  CD", name);
    // Length 5 takes the four characters "AB  ", and the blanks are trimmed after the cut.
    DBUtils::ConvertString(name, buffer, 5);
    EXPECT_EQ(std::string(buffer), "AB");  // the cut leaves trailing blanks, removed
    buffer[0] = '#';
    // With length 0 not even a terminator may be written, so the marker stays.
    DBUtils::ConvertString(name, buffer, 0);
    EXPECT_EQ(buffer[0], '#');
    DBUtils::ConvertString("", name);
    DBUtils::ConvertString(name, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "");
}
