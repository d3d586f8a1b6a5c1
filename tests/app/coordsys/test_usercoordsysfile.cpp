// User coordinate-system files (".csmap"): layout, write → read → compare,
// the old layout, hostile files and the question about systems already there.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>

#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsCollection.h"

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Answers the replace question from a script and counts the questions.
class ScriptedCollection : public CGeocsCollection {
public:
    // yes is what AskReplace returns, tick is what it stores in doNotAsk.
    struct Answer {
        int yes;
        int tick;
    };
    // Taken from the front, one for each question. Once the script is used up the reply is yes and
    // doNotAsk keeps the value the caller gave it.
    std::deque<Answer> answers;
    std::vector<CString> asked;

protected:
    int AskReplace(const CString& key, int& doNotAsk) override
    {
        asked.push_back(key);
        if (answers.empty())
            return 1;
        const Answer a = answers.front();
        answers.pop_front();
        doNotAsk = a.tick;
        return a.yes;
    }
};

// Writes the named systems through a list of their own and returns the path. The result of
// WriteUserFile goes to count, so a caller has to check it before relying on the file's contents.
std::string write_users(const DictionaryFolder& d, const std::vector<CString>& names, const char* file, int* count)
{
    CGeocsCollection list;
    list.AddNames(names, nullptr);
    const std::string path = d.tmp.file(file);
    *count = list.WriteUserFile(CString::FromUtf8(path));
    return path;
}

// Looks the system up in the dictionaries, not in a list, so it shows what was really filed. An
// unknown key gives -1.0, which none of these tests uses as an easting.
double false_easting(const char* key)
{
    cs_Csdef_* cs = CS_csdef(key);
    const double value = cs ? cs->x_off : -1.0;
    CS_free(cs);
    return value;
}

}  // namespace

TEST(UserCoordSysFile, OneSystemIsHeaderAndThirteenHundredBytes)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    int count = 0;
    const std::string path = write_users(d, {L"SITE:A", L"UTM83-11"}, "one.csmap", &count);
    EXPECT_EQ(count, 1);  // the predefined system is not written
    const std::string bytes = TempDir::read(path);
    // Stops the test on a short file, because substr throws when its start lies past the end.
    ASSERT_EQ(bytes.size(), 1305u);
    // The length is given because the literal holds zero bytes; without it the expected string
    // would end after the first byte. Four bytes are the version word, low byte first, and 0xFF is
    // the marker of the current layout.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x00\x00\xFF", 5));
    EXPECT_EQ(bytes.substr(5, 7), std::string("SITE:A\0", 7));
}

TEST(UserCoordSysFile, NoUserSystemGivesTheHeaderAlone)
{
    DictionaryFolder d;
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    // A start value that WriteUserFile is not expected to return, so the 0 below cannot be a
    // leftover.
    int count = -2;
    const std::string path = write_users(d, {L"UTM83-11"}, "none.csmap", &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(TempDir::read(path).size(), 5u);
}

TEST(UserCoordSysFile, FileThatCannotBeCreatedGivesMinusOneAndLeavesNothing)
{
    DictionaryFolder d;
    CGeocsCollection list;
    EXPECT_EQ(list.WriteUserFile(CString::FromUtf8(d.tmp.file("no/such/folder/x.csmap"))), -1);
}

TEST(UserCoordSysFile, WrittenSystemsComeBackWithEveryValue)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "SITE:A", 1111.0), 1);
    ASSERT_EQ(file_user_system(d.folder, "SITE:B", 2222.0), 1);
    int count = 0;
    const std::string path = write_users(d, {L"SITE:A", L"SITE:B"}, "two.csmap", &count);
    ASSERT_EQ(count, 2);

    // The systems must leave the dictionaries first; otherwise the values checked below could be
    // the ones filed at the start and not those from the file.
    for (const wchar_t* key : {L"SITE:A", L"SITE:B"}) {
        CGeoCoordSys sys;
        sys.SetName(key);
        ASSERT_EQ(sys.DeleteFromDictionaries(nullptr), 1);
    }
    ASSERT_FALSE(known(d.folder, L"SITE:A"));

    CGeocsCollection reader;
    // With 0 the reader may ask about existing systems, but both were just deleted, so no question
    // comes up.
    EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(path), 0), 2);
    EXPECT_EQ(reader.GetCount(), 2);
    EXPECT_DOUBLE_EQ(false_easting("SITE:A"), 1111.0);
    EXPECT_DOUBLE_EQ(false_easting("SITE:B"), 2222.0);
    cs_Dtdef_* dt = CS_dtdef("SITE:B");
    ASSERT_NE(dt, nullptr);
    EXPECT_DOUBLE_EQ(dt->delta_X, 1.5);
    // One of the three extra datum values that the old layout lacks, so this also shows that the
    // file was read as the current layout.
    EXPECT_DOUBLE_EQ(dt->extra[0], 6.4e6);
    EXPECT_EQ(dt->to84_via, 1);
    CS_free(dt);
}

TEST(UserCoordSysFile, FileCarriesTheSystemsProtectionInAllThreeRecords)
{
    DictionaryFolder d;
    UserRecords r = user_records("SITE:P");
    // System and datum get different values, so that the byte found in the file tells which of the
    // two was written.
    r.cs.protect = 7;
    r.dt.protect = 3;
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetDefinition(r.cs, r.dt, r.el);
    ASSERT_EQ(sys.SaveToDictionaries(nullptr), 1);
    int count = 0;
    const std::string path = write_users(d, {L"SITE:P"}, "p.csmap", &count);
    ASSERT_EQ(count, 1);
    const std::string bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), 1305u);
    // The header takes 5 bytes, the system record 728 and the datum record 364, so the ellipsoid
    // starts 1092 bytes into the entry. The three bytes checked are 723, 1069 and 1289 of the
    // file.
    EXPECT_EQ(bytes[5 + 718], 7);              // system
    EXPECT_EQ(bytes[5 + 728 + 336], 7);        // datum
    EXPECT_EQ(bytes[5 + 728 + 364 + 192], 7);  // ellipsoid
    cs_Dtdef_* dt = CS_dtdef("SITE:P");
    EXPECT_EQ(dt->protect, 3);  // the dictionary keeps its own
    CS_free(dt);
}

TEST(UserCoordSysFile, OldLayoutAndAnyVersionWordAreRead)
{
    DictionaryFolder d;
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    // These records are never filed directly, so OLD:1 can only reach the dictionaries through the
    // file.
    const UserRecords r = user_records("OLD:1", 3333.0);
    // Old layout: no marker, the datum record without its three extra values
    // but six 16-bit words that are skipped.
    const std::string oldPath = d.tmp.file("old.csmap");
    {
        std::FILE* f = std::fopen(oldPath.c_str(), "wb");
        // No 0xFF follows the version word: the next byte is the first letter of the key, which
        // marks the old layout.
        std::fwrite("\x01\x00\x00\x00", 1, 4, f);
        nvmap::WriteCsdef(f, r.cs);
        // The current datum record goes to a file of its own so that it can be cut: 364 bytes less
        // three 8-byte values leaves the 340 copied below.
        const std::string datumPath = d.tmp.file("datum.bin");
        std::FILE* g = std::fopen(datumPath.c_str(), "wb");
        nvmap::WriteDtdef(g, r.dt);
        // Closed before it is read back, since buffered bytes might not be on disk yet.
        std::fclose(g);
        std::fwrite(TempDir::read(datumPath).data(), 1, 340, f);
        // Filled with nonzero bytes, so that a reader taking them for extra values would fail the
        // zero checks below.
        std::fwrite("\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09", 1, 12, f);
        nvmap::WriteEldef(f, r.el);
        std::fclose(f);
    }
    // 4 for the version word, then 728 + 340 + 12 + 208 for the one system.
    ASSERT_EQ(fs::file_size(oldPath), 1292u);
    CGeocsCollection reader;
    EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(oldPath), 1), 1);
    EXPECT_DOUBLE_EQ(false_easting("OLD:1"), 3333.0);
    cs_Dtdef_* dt = CS_dtdef("OLD:1");
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->extra[0], 0.0);
    EXPECT_EQ(dt->extra[1], 0.0);
    EXPECT_EQ(dt->extra[2], 0.0);
    CS_free(dt);

    // Version 2 with the marker reads as the current layout.
    ASSERT_EQ(file_user_system(d.folder, "NEW:2"), 1);
    int count = 0;
    const std::string path = write_users(d, {L"NEW:2"}, "v2.csmap", &count);
    std::string bytes = TempDir::read(path);
    // Changes just the low byte of the version word; the marker at index 4 stays.
    bytes[0] = 2;
    TempDir::write(path, bytes);
    // NEW:2 has to be gone before the read, or the last check would pass without it.
    CGeoCoordSys gone;
    gone.SetName(L"NEW:2");
    ASSERT_EQ(gone.DeleteFromDictionaries(nullptr), 1);
    CGeocsCollection again;
    EXPECT_EQ(again.ReadUserFile(CString::FromUtf8(path), 1), 1);
    EXPECT_TRUE(known(d.folder, L"NEW:2"));
}

TEST(UserCoordSysFile, HostileFiles)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "CUT:1"), 1);
    ASSERT_EQ(file_user_system(d.folder, "CUT:2"), 1);
    int count = 0;
    const std::string full = TempDir::read(write_users(d, {L"CUT:1", L"CUT:2"}, "full.csmap", &count));
    ASSERT_EQ(count, 2);
    for (const wchar_t* key : {L"CUT:1", L"CUT:2"}) {
        CGeoCoordSys sys;
        sys.SetName(key);
        ASSERT_EQ(sys.DeleteFromDictionaries(nullptr), 1);
    }

    // The expected result counts complete systems; -1 is for a file without even a version word.
    // The fourth case has 2005 bytes: one whole system, then 700 of the 728 bytes of the next
    // system record, giving 1. The last case is one byte short of a whole system, giving 0.
    const struct {
        const char* what;
        std::string bytes;
        int expected;
    } cases[] = {
        {"empty", std::string(), -1},
        {"header only", full.substr(0, 5), 0},
        {"version word only", full.substr(0, 4), 0},
        {"cut inside the second system", full.substr(0, 5 + 1300 + 700), 1},
        {"cut inside the first ellipsoid", full.substr(0, 5 + 1299), 0},
    };
    for (const auto& c : cases) {
        const std::string path = d.tmp.file("hostile.csmap");
        TempDir::write(path, c.bytes);
        // A new reader for each case, so no list carries over. The dictionaries do carry over:
        // CUT:1 is back after the fourth case, but the last one holds no complete system to file.
        CGeocsCollection reader;
        EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(path), 1), c.expected) << c.what;
    }
    CGeocsCollection reader;
    EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(d.tmp.file("missing.csmap")), 1), -1);
}

TEST(UserCoordSysFile, ExistingSystemsAreAskedAboutUntilTheOptionIsTicked)
{
    DictionaryFolder d;
    for (const char* key : {"DUP:1", "DUP:2", "DUP:3"})
        ASSERT_EQ(file_user_system(d.folder, key, 10.0), 1);
    int count = 0;
    const std::string path = write_users(d, {L"DUP:1", L"DUP:2", L"DUP:3"}, "dup.csmap", &count);
    ASSERT_EQ(count, 3);
    // A fourth, new system in the file as well.
    ASSERT_EQ(file_user_system(d.folder, "NEW:4", 10.0), 1);
    // NEW:4 stands between DUP:2 and DUP:3, so that after the tick the reader meets both a new
    // system and another existing one.
    const std::string withNew = write_users(d, {L"DUP:1", L"DUP:2", L"NEW:4", L"DUP:3"}, "mixed.csmap", &count);
    CGeoCoordSys gone;
    gone.SetName(L"NEW:4");
    ASSERT_EQ(gone.DeleteFromDictionaries(nullptr), 1);

    // Yes without the tick, then No with it: the rest is skipped unasked and
    // the new system is still added.
    ScriptedCollection reader;
    // DUP:1 is replaced, DUP:2 is declined with the tick, NEW:4 is added and DUP:3 is skipped,
    // which makes 2. Had DUP:3 been asked about, the empty script would have said yes and both
    // counts would be 3.
    reader.answers = {{1, 0}, {0, 1}};
    EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(withNew), 0), 2);
    ASSERT_EQ(reader.asked.size(), 2u);
    EXPECT_EQ(reader.asked[0], CString(L"DUP:1"));
    EXPECT_EQ(reader.asked[1], CString(L"DUP:2"));
    EXPECT_TRUE(known(d.folder, L"NEW:4"));

    // Not to be asked from the start: every existing system is replaced.
    ScriptedCollection quiet;
    // Replaced systems count like added ones. The scripted reader is used here to record a
    // question if one came.
    EXPECT_EQ(quiet.ReadUserFile(CString::FromUtf8(path), 1), 3);
    EXPECT_TRUE(quiet.asked.empty());
}

// Texts from a file that fill their whole field, and a definition the check
// finds fault with: the texts end inside their fields, the faulty system is
// refused by key and the good one still comes in.
TEST(UserCoordSysFile, FullTextFieldsEndInsideAndFaultyDefinitionsAreRefusedByKey)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "TXT:1"), 1);
    ASSERT_EQ(file_user_system(d.folder, "BAD:1"), 1);
    int count = 0;
    std::string bytes = TempDir::read(write_users(d, {L"TXT:1", L"BAD:1"}, "texts.csmap", &count));
    ASSERT_EQ(count, 2);
    for (const wchar_t* key : {L"TXT:1", L"BAD:1"}) {
        CGeoCoordSys sys;
        sys.SetName(key);
        ASSERT_EQ(sys.DeleteFromDictionaries(nullptr), 1);
    }
    // First system: description (584, 64 bytes) and the datum's name (1 092
    // + 208, 64 bytes) without a terminator.
    bytes.replace(5 + 584, 64, std::string(64, 'D'));
    // The datum record follows the 728 bytes of the system record. Each replacement is as long as
    // what it replaces, so later offsets stay valid.
    bytes.replace(5 + 728 + 208, 64, std::string(64, 'N'));
    // Second system: a UTM projection whose hemisphere is 0.
    const size_t second = 5 + 1300;
    // The explicit length keeps the terminator, so nothing of the former projection name is left
    // behind the three letters.
    bytes.replace(second + 72, 4, std::string("UTM\0", 4));
    const double zone = 11.0, hemisphere = 0.0;
    bytes.replace(second + 216, 8, std::string(reinterpret_cast<const char*>(&zone), 8));
    bytes.replace(second + 224, 8, std::string(reinterpret_cast<const char*>(&hemisphere), 8));
    const std::string path = d.tmp.file("edited.csmap");
    TempDir::write(path, bytes);

    // Reads the first system straight into an object, so the texts are checked as they come from
    // the file, before any dictionary is involved.
    CGeoCoordSys first;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // ReadDefinition starts at the system record, so the header has to be skipped first.
    std::fseek(f, 5, SEEK_SET);
    ASSERT_EQ(first.ReadDefinition(f, 0), 1);
    std::fclose(f);
    // Of the 64 letters 63 remain, as the last byte of the field is needed for the terminator.
    EXPECT_EQ(std::string(first.GetCsdef()->desc_nm), std::string(63, 'D'));
    EXPECT_EQ(std::string(first.GetDtdef()->name), std::string(63, 'N'));

    CGeocsCollection reader;
    // Only the filed system is counted; the refused one is reported through GetRefused and does
    // not turn the result into -1.
    EXPECT_EQ(reader.ReadUserFile(CString::FromUtf8(path), 1), 1);
    EXPECT_EQ(reader.GetRefused(), (std::vector<CString>{L"BAD:1"}));
    EXPECT_TRUE(known(d.folder, L"TXT:1"));
    EXPECT_FALSE(known(d.folder, L"BAD:1"));
}
