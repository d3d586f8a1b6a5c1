/*
 * Checks the settings module, which keeps named groups of key and value pairs in memory and moves
 * them to and from an INI file. The file name is set first, the file is opened for reading or
 * writing, groups are loaded or written, and closing completes the file. All of this is state
 * shared by the whole process, so the fixture frees it after each test. Tests compare the file's
 * exact bytes as well as the values read back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "compute/config.h"

namespace {
class Config : public ::testing::Test {
protected:
    // Each test gets its own folder, and the file does not exist until a test writes it.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        path = dir.file("settings.ini");
        wpath = dir.wfile("settings.ini");
    }
    // Groups, file name and open file belong to the module and not to the fixture; left behind,
    // they would leak into the next test.
    void TearDown() override { config_freeAll(); }

    // Sets the name and opens the file with these bytes for reading.
    void openWith(const std::string& bytes) {
        // The bytes must be on disk before the module opens the file for reading.
        TempDir::write(path, bytes);
        config_setIniFileName(wpath.c_str());
        ASSERT_EQ(config_openIniFile(), 1);
    }

    TempDir dir;
    // The same file under two names: the narrow one for the test's own reading and writing, the
    // wide one for the module.
    std::string path;
    std::wstring wpath;
};

// Returning a string object makes the comparisons go by content. A missing group or key reads as
// empty text, so use config_ItemValid to tell it from an empty value.
std::wstring value(const wchar_t* group, const wchar_t* key) { return config_getItemValue(group, key); }
}  // namespace

TEST_F(Config, CommentsTrimmingAndQuotes) {
    openWith(
        "; leading comment\n"
        "[UNITS]\n"
        "Units=ft ; feet\n"
        ";Hidden=1\n"
        "Path=a;b\n"
        "  \tPadded=x y\t \r\n"
        "Quoted=\"  two words \"\n"
        "Spaced= \"kept\"\n"
        "Open=\"half\n"
        "Lone=\"\n"
        "Blank =1\n");
    ASSERT_EQ(config_loadGroup(L"UNITS"), 1);
    // A semicolon starts a comment even in the middle of a value, which is why "a;b" reads as "a".
    EXPECT_EQ(value(L"UNITS", L"Units"), L"ft");
    EXPECT_EQ(config_ItemValid(L"UNITS", L"Hidden"), 0);
    EXPECT_EQ(value(L"UNITS", L"Path"), L"a");
    EXPECT_EQ(value(L"UNITS", L"Padded"), L"x y");
    // Quotes are removed only when they are the first and last characters of the value, and blanks
    // inside them are kept. A blank before the opening quote, a missing closing quote or a single
    // quote leaves the text as it stands.
    EXPECT_EQ(value(L"UNITS", L"Quoted"), L"  two words ");
    EXPECT_EQ(value(L"UNITS", L"Spaced"), L" \"kept\"");
    EXPECT_EQ(value(L"UNITS", L"Open"), L"\"half");
    EXPECT_EQ(value(L"UNITS", L"Lone"), L"\"");
    EXPECT_EQ(config_ItemValid(L"UNITS", L"Blank"), 0);
    EXPECT_EQ(value(L"units", L"Units"), L"ft");  // group names ignore case
    EXPECT_EQ(config_ItemValid(L"UNITS", L"units"), 0);  // keys do not

    config_setItemValue(L"UNITS", L"Blank", L"2");  // replaces "Blank =1"
    EXPECT_EQ(value(L"UNITS", L"Blank"), L"2");
}

// The repeated key changes the value already held instead of adding a second item, so A keeps its
// place before B when the group is written.
TEST_F(Config, LastLineForAKeyWinsAtTheFirstPlace) {
    openWith("[G]\nA=1\nB=x\nA=2\n");
    ASSERT_EQ(config_loadAllGroups(), 1);
    EXPECT_EQ(config_getItemIntValue(L"G", L"A"), 2);
    config_closeFile();
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtGroupToIniFile(L"G"), 1);
    config_closeFile();
    EXPECT_EQ(TempDir::read(path), "[G]\nA=2\nB=x\n\n");
}

TEST_F(Config, TypedGetters) {
    openWith(
        "[T]\nb1=yes\nb2=On\nb3=ok\nb4=true\nb5=NOT OKAY\nb6=NO\nb7=1\nb8=\nb9=okay\n"
        "d1=\nd2=abc\nd3=12.5x\ni1=42abc\ni2=x\n");
    ASSERT_EQ(config_loadGroup(L"T"), 1);
    const struct { const wchar_t* key; int expected; } bools[] = {
        {L"b1", 1}, {L"b2", 1}, {L"b3", 1}, {L"b4", 1}, {L"b5", 1},
        {L"b6", 0}, {L"b7", 0}, {L"b8", -1}, {L"b9", 0}, {L"missing", -1},
    };
    for (const auto& b : bools) {
        // The result has three states: -1 stands for a missing key or an empty value, so it must
        // not be used directly as a condition.
        EXPECT_EQ(config_getItemBoolValue(L"T", b.key), b.expected) << b.key;
    }
    // An empty or missing number gives -99999999. Text without a leading number gives 0, and
    // trailing text is ignored, so "12.5x" is 12.5.
    EXPECT_DOUBLE_EQ(config_getItemDblValue(L"T", L"d1"), -99999999.0);
    EXPECT_DOUBLE_EQ(config_getItemDblValue(L"T", L"d2"), 0.0);
    EXPECT_DOUBLE_EQ(config_getItemDblValue(L"T", L"d3"), 12.5);
    EXPECT_DOUBLE_EQ(config_getItemDblValue(L"NONE", L"d3"), -99999999.0);
    EXPECT_EQ(config_getItemIntValue(L"T", L"i1"), 42);
    EXPECT_EQ(config_getItemIntValue(L"T", L"i2"), 0);
    EXPECT_EQ(value(L"NONE", L"i1"), L"");

    wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
    // The count excludes the terminator: three characters are copied and the fourth element takes
    // the zero, so the buffer needs one more element than the count.
    EXPECT_EQ(config_getItemStrValue(buffer, 3, L"T", L"i1"), 1);
    EXPECT_STREQ(buffer, L"42a");
}

TEST_F(Config, HeaderFoundByPartOfItsName) {
    openWith("[SETTINGS]\nA=1\n[SET]\nA=2\n");
    ASSERT_EQ(config_loadGroup(L"SET"), 1);
    EXPECT_EQ(value(L"SET", L"A"), L"1");
}

// Groups may be asked for in any order, whatever their place in the file. Loading one the file
// does not have still succeeds and creates it empty, so it is later written as a bare header.
TEST_F(Config, GroupsLoadInAnyOrderAndMissingOnesStayEmpty) {
    openWith("[A]\nx=1\n[B]\ny=2\n[C]\nz=3\n");
    EXPECT_EQ(config_loadGroupTest(L"B"), 0);  // not in memory yet
    ASSERT_EQ(config_loadGroup(L"B"), 1);
    ASSERT_EQ(config_loadGroup(L"C"), 1);
    ASSERT_EQ(config_loadGroup(L"A"), 1);      // found after rewinding
    EXPECT_EQ(config_loadGroup(L"NOPE"), 1);
    EXPECT_EQ(value(L"A", L"x"), L"1");
    EXPECT_EQ(value(L"B", L"y"), L"2");
    EXPECT_EQ(value(L"C", L"z"), L"3");
    EXPECT_EQ(config_ItemValid(L"B", L"x"), 0);
    EXPECT_EQ(config_loadGroupTest(L"B"), 1);

    config_closeFile();
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    config_closeFile();
    // Creation order: B, C, A, then the empty NOPE.
    EXPECT_EQ(TempDir::read(path), "[B]\ny=2\n\n[C]\nz=3\n\n[A]\nx=1\n\n[NOPE]\n\n");
}

// Groups are written in the order they were first set, and a later item joins its existing group:
// Name follows Version although other groups came between. Doubles get ten decimals, flags become
// YES or NO, and a null value is kept as an empty one.
TEST_F(Config, RoundTripKeepsGroupsItemsAndOrder) {
    config_setIniFileName(wpath.c_str());
    config_setItemValue(L"VERSION", L"Version", L"7.1");
    config_setItemBoolValue(L"SETTINGS", L"Beep", 1);
    config_setItemBoolValue(L"SETTINGS", L"Auto", 0);
    config_setItemIntValue(L"SETTINGS", L"Count", -3);
    config_setItemDblValue(L"DISPLAY", L"Scale", 0.9996);
    config_setItemValue(L"DISPLAY", L"Empty", nullptr);
    config_setItemValue(L"VERSION", L"Name", L"Caf\u00e9 \u20ac");
    config_setItemCharValue(L"DISPLAY", L"Bytes", "A\xe9\x80\xff");
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    // There is no separate close here: freeing the module must also complete the file being
    // written, or the bytes read next would be missing.
    config_freeAll();

    EXPECT_EQ(TempDir::read(path),
              "[VERSION]\nVersion=7.1\nName=Caf\xe9 \x80\n\n"
              "[SETTINGS]\nBeep=YES\nAuto=NO\nCount=-3\n\n"
              "[DISPLAY]\nScale=0.9996000000\nEmpty=\nBytes=A\xe9\x80\xff\n\n");

    config_setIniFileName(wpath.c_str());
    ASSERT_EQ(config_openIniFile(), 1);
    ASSERT_EQ(config_loadAllGroups(), 1);
    EXPECT_EQ(value(L"VERSION", L"Name"), L"Caf\u00e9 \u20ac");
    EXPECT_EQ(config_getItemBoolValue(L"SETTINGS", L"Beep"), 1);
    EXPECT_EQ(config_getItemBoolValue(L"SETTINGS", L"Auto"), 0);
    EXPECT_EQ(config_getItemIntValue(L"SETTINGS", L"Count"), -3);
    EXPECT_DOUBLE_EQ(config_getItemDblValue(L"DISPLAY", L"Scale"), 0.9996);
    EXPECT_EQ(config_ItemValid(L"DISPLAY", L"Empty"), 1);
    // Raw bytes above 0x7F have to survive the trip through wide characters and the file
    // unchanged.
    EXPECT_EQ(std::string(config_getItemCharValue(L"DISPLAY", L"Bytes")), "A\xe9\x80\xff");

    // And written again unchanged.
    const std::string first = TempDir::read(path);
    config_closeFile();
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    config_closeFile();
    EXPECT_EQ(TempDir::read(path), first);
}

TEST_F(Config, CharValueBytesSurviveInMemory) {
    config_setItemCharValue(L"G", L"k", "\x80\xfe\x7f");
    // Bytes are widened with their sign, so 0x80 is held as 0xFF80 while 0x7F stays as it is.
    // Reading back as bytes keeps the low half, which restores the original.
    EXPECT_EQ(value(L"G", L"k"), std::wstring({wchar_t(0xFF80), wchar_t(0xFFFE), wchar_t(0x7F)}));
    EXPECT_EQ(std::string(config_getItemCharValue(L"G", L"k")), "\x80\xfe\x7f");
}

// The quotes are dropped on loading, so the module no longer knows of them when it writes. Opening
// for writing also works while the file is still open for reading.
TEST_F(Config, QuotedValueIsWrittenWithoutQuotes) {
    openWith("[Q]\nk=\"a b\"\n");
    ASSERT_EQ(config_loadGroup(L"Q"), 1);
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtGroupToIniFile(L"Q"), 1);
    config_closeFile();
    EXPECT_EQ(TempDir::read(path), "[Q]\nk=a b\n\n");
}

// The new content replaces the old file only at the close, so a reader sees the complete old file
// until then. With no group written the result is an empty file.
TEST_F(Config, OpeningForWriteEmptiesTheFileButOnlyWhenClosed) {
    openWith("[A]\nx=1\n");
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    EXPECT_EQ(TempDir::read(path), "[A]\nx=1\n");  // the old file stays whole while writing
    config_closeFile();
    EXPECT_EQ(TempDir::read(path), "");
    // Nothing but the file is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Setting and reading items needs no file; loading and writing return 0 without one. A null group
// or key is ignored.
TEST_F(Config, WithoutAFileOnlyTheMemoryWorks) {
    EXPECT_EQ(config_loadAllGroups(), 0);
    EXPECT_EQ(config_loadGroup(L"A"), 0);
    EXPECT_EQ(config_wrtAllGroupsToIniFile(), 0);
    config_setItemValue(L"A", L"k", L"v");
    EXPECT_EQ(value(L"A", L"k"), L"v");
    EXPECT_EQ(config_wrtGroupToIniFile(L"A"), 0);
    config_setItemValue(nullptr, L"k", L"v");
    config_setItemValue(L"B", nullptr, L"v");
    EXPECT_EQ(config_ItemValid(L"B", L"k"), 0);

    config_setIniFileName(dir.wfile("missing.ini").c_str());
    EXPECT_EQ(config_openIniFile(), 0);
    // Opening for writing does not create missing folders.
    config_setIniFileName(dir.wfile("no/such/folder.ini").c_str());
    EXPECT_EQ(config_openIniFileForWrite(), 0);
}

TEST_F(Config, ReadOnlyFileIsNotWritten) {
    TempDir::write(path, "[A]\nx=1\n");
    chmod(path.c_str(), 0444);
    config_setIniFileName(wpath.c_str());
    // The refusal comes at opening, before the content is touched.
    EXPECT_EQ(config_openIniFileForWrite(), 0);
    EXPECT_EQ(TempDir::read(path), "[A]\nx=1\n");
}

TEST_F(Config, OpenedWithoutANameUsesTheDefault) {
    const auto old = std::filesystem::current_path();
    // The default name is looked up in the current directory. That directory is shared by the
    // whole process, so it is put back at the end for the tests that follow.
    std::filesystem::current_path(dir.path());
    TempDir::write(dir.file("NORVIX.INI"), "[V]\nk=1\n");
    EXPECT_EQ(config_openIniFile(), 1);
    EXPECT_EQ(config_loadGroup(L"V"), 1);
    EXPECT_EQ(value(L"V", L"k"), L"1");
    config_freeAll();
    std::filesystem::current_path(old);
}

TEST_F(Config, LongLinesAndValuesStayWhole) {
    // A line beyond 1999 characters continues as a further line.
    const std::string longValue(2500, 'v');
    openWith("[L]\nk=" + longValue + "\nnext=1\n");
    ASSERT_EQ(config_loadGroup(L"L"), 1);
    // The key and equals sign use two of the 1999 characters, leaving 1997 for the value. The
    // other 503 form a line without an equals sign, which does not disturb the next key.
    EXPECT_EQ(value(L"L", L"k"), std::wstring(1997, L'v'));
    EXPECT_EQ(config_ItemValid(L"L", L"next"), 1);
    // Values far beyond the device's 999 characters.
    const std::string huge(5000, 'x');
    // The line limit applies to reading a file; a value set in memory is held at its full length.
    config_setItemCharValue(L"L", L"huge", huge.c_str());
    EXPECT_EQ(std::string(config_getItemCharValue(L"L", L"huge")), huge);
    EXPECT_EQ(value(L"L", L"huge").size(), 5000u);
}
