// Coordinate-system objects over the dictionaries: the dictionary folder,
// look-ups, user-defined systems filed and removed, and the collection.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsCollection.h"

using namespace kvtest;
namespace fs = std::filesystem;

TEST(GeoCoordSysFolder, EmptyFolderGetsThreeDictionariesHoldingTheirMagic)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    // The return value is the folder in force before the call: empty here, and d.folder on the
    // repeat call that ends the test.
    EXPECT_EQ(sys.SetDictionaryFolder(d.folder), CString());
    const struct {
        const char* name;
        // The length 4 is passed explicitly because the second byte is zero; built from the
        // literal alone, the string would end after one byte.
        std::string magic;
    } expected[] = {{"Coordsys", std::string("\x12\x00\x0D\x80", 4)},
                    {"Datums", std::string("\x11\x00\x0D\x80", 4)},
                    {"Elipsoid", std::string("\x10\x00\x0D\x80", 4)}};
    // The whole file is compared, so a new dictionary must hold these four bytes and nothing after
    // them.
    for (const auto& e : expected)
        EXPECT_EQ(TempDir::read(d.file(e.name)), e.magic) << e.name;
    EXPECT_EQ(sys.SetDictionaryFolder(d.folder), d.folder);
}

TEST(GeoCoordSysFolder, MissingFolderIsNotCreatedAndExistingDictionariesAreKept)
{
    DictionaryFolder d;
    const CString missing = d.folder + L"/nothere";
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(missing);
    EXPECT_FALSE(fs::exists(missing.ToUtf8()));

    // With a system filed, Coordsys holds more than its magic, so a dictionary started afresh
    // would show as a changed size.
    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    const auto size = fs::file_size(d.file("Coordsys"));
    CGeoCoordSys again;
    again.SetDictionaryFolder(d.folder);
    EXPECT_EQ(fs::file_size(d.file("Coordsys")), size);
}

TEST(GeoCoordSysFolder, ReadOnlyDictionaryIsMadeWritable)
{
    DictionaryFolder d;
    // The first call creates the dictionaries, chmod then takes the owner's write permission away,
    // and the second call has to give it back.
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    ::chmod(d.file("Datums").c_str(), 0444);
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    struct stat st {};
    ASSERT_EQ(::stat(d.file("Datums").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(GeoCoordSysLookup, KeysTheDictionariesCanSetUp)
{
    DictionaryFolder d;
    // IsUserDefined is 1 for an empty or unknown key too: it means "not predefined", not "filed by
    // the user", so IsValid has to be asked as well.
    const struct {
        const wchar_t* key;
        int valid;
        int userDefined;
    } cases[] = {
        {L"UTM83-11", 1, 0}, {L"utm83-11", 1, 0}, {L"LL84", 1, 0}, {L"", 0, 1}, {L"NOSUCH", 0, 1},
    };
    for (const auto& c : cases) {
        CGeoCoordSys sys;
        sys.SetDictionaryFolder(d.folder);
        sys.SetName(c.key);
        EXPECT_EQ(sys.IsValid(), c.valid) << CString(c.key).ToUtf8();
        EXPECT_EQ(sys.IsUserDefined(), c.userDefined) << CString(c.key).ToUtf8();
    }
}

TEST(GeoCoordSysUser, FiledSystemIsFoundUserDefinedAndRemovable)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    // Filed as SITE:A and looked up in lower case: keys match whatever their case.
    sys.SetName(L"site:a");
    EXPECT_EQ(sys.IsValid(), 1);
    EXPECT_EQ(sys.IsUserDefined(), 1);

    // Preset, so that a successful removal is seen to clear the text.
    CString error = L"old";
    EXPECT_EQ(sys.DeleteFromDictionaries(&error), 1);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_FALSE(known(d.folder, L"SITE:A"));
}

TEST(GeoCoordSysUser, PredefinedSystemIsNeverRemovedNorReplaced)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetName(L"UTM83-11");
    // A refused removal returns 0 and leaves this text alone, so a caller must go by the result
    // and not by the message.
    CString error = L"untouched";
    EXPECT_EQ(sys.DeleteFromDictionaries(&error), 0);
    EXPECT_EQ(error, CString(L"untouched"));
    EXPECT_TRUE(known(d.folder, L"UTM83-11"));

    EXPECT_EQ(file_user_system(d.folder, "UTM83-11"), 0);
}

TEST(GeoCoordSysUser, RejectedDatumStillTriesTheSystemAndJoinsTheComplaints)
{
    DictionaryFolder d;
    UserRecords r = user_records("SITE:B");
    // Only the datum's reference is broken; the ellipsoid record itself stays good. The datum is
    // refused for it, and the system then fails too. The save returns 0 but does not take back the
    // ellipsoid already filed.
    nvmap::SetField(r.dt.ell_knm, "NOELLIPSOID");
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetDefinition(r.cs, r.dt, r.el);
    CString error;
    EXPECT_EQ(sys.SaveToDictionaries(&error), 0);
    // The datum's and then the system's complaint.
    EXPECT_NE(error.Find(L"\r\n"), -1);
    EXPECT_NE(error.Find(L"NOELLIPSOID"), -1);
    cs_Eldef_* el = CS_eldef("SITE:B");
    EXPECT_NE(el, nullptr);  // the ellipsoid was filed first
    CS_free(el);
    EXPECT_FALSE(known(d.folder, L"SITE:B"));
}

TEST(GeoCoordSysUser, RemovingASystemWhoseRecordIsGoneStillRemovesDatumAndEllipsoid)
{
    DictionaryFolder d;
    ASSERT_EQ(file_user_system(d.folder, "SITE:C"), 1);
    // The library hands out an allocated record that the caller releases with CS_free. CS_csdel
    // reports success as 0, whereas file_user_system reports it as 1.
    cs_Csdef_* cs = CS_csdef("SITE:C");
    ASSERT_NE(cs, nullptr);
    ASSERT_EQ(CS_csdel(cs), 0);
    CS_free(cs);
    // The record was deleted through the library, behind the back of CGeoCoordSys; a definition
    // still cached could hide that it is gone.
    CGeoCoordSys::ClearDefinitionCache();

    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    sys.SetName(L"SITE:C");
    EXPECT_EQ(sys.DeleteFromDictionaries(nullptr), 1);
    EXPECT_EQ(CS_dtdef("SITE:C"), nullptr);
    EXPECT_EQ(CS_eldef("SITE:C"), nullptr);
}

TEST(GeocsCollectionNames, AddNamesKeepsTheKnownAndReportsTheRest)
{
    DictionaryFolder d;
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    CGeocsCollection list;
    std::vector<CString> failed;
    // One unknown name makes the result 0, yet the known names before and after it are added:
    // UTM83-11 at index 0 and UTM83-10 at index 1.
    EXPECT_EQ(list.AddNames({L"UTM83-11", L"GONE:1", L"UTM83-10"}, &failed), 0);
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], CString(L"GONE:1"));

    // Adding a name already listed, here in another case, succeeds without a second entry.
    EXPECT_TRUE(list.Add(L"utm83-10"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(L"UTM83-10"), 1);
    // With two entries, index 2 is the first one past the end.
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.AddNames({L"UTM83-12"}, nullptr), 1);
}

TEST(GeocsCollectionNames, ListUserSystemsNamesOnlyUserSystemsThatCanBeSetUp)
{
    DictionaryFolder d;
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    // The stale entry shows that the list is replaced, not appended to, even when nothing is
    // found.
    std::vector<CString> names{L"stale"};
    EXPECT_EQ(CGeocsCollection::ListUserSystems(names), 0);
    EXPECT_TRUE(names.empty());

    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    ASSERT_EQ(file_user_system(d.folder, "SITE:B"), 1);
    // A user system whose datum went missing cannot be set up.
    cs_Dtdef_* dt = CS_dtdef("SITE:B");
    ASSERT_NE(dt, nullptr);
    ASSERT_EQ(CS_dtdel(dt), 0);
    CS_free(dt);
    CGeoCoordSys::ClearDefinitionCache();

    EXPECT_EQ(CGeocsCollection::ListUserSystems(names), 1);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], CString(L"SITE:A"));
}
