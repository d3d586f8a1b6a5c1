// New user definitions with their defaults and refusals, the projection and
// technique tables, the datum and ellipsoid checks, the check-code map, the
// readers of a set-up system, and the collection's removed names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CoordsysResources.h"
#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsCollection.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

// Runs each row on a fresh CGeoCoordSys, so a row can't inherit a key or an error from the one
// before. The last row breaks two rules at once, a key of 24 characters and a description of 64,
// and expects the text and field of the key, which pins the order of the checks.
TEST(NewUserDefinition, KeysAndDescriptionsAreCheckedInOrder)
{
    // A text of 0 marks a row that must be accepted, and its field is then not compared. Otherwise
    // text is the string resource expected in the error and field the number expected through the
    // last argument. The lengths sit on both sides of the limits: keys of 23 and 24 characters,
    // descriptions of 63 and 64.
    const struct {
        CString key;
        CString description;
        UINT text;
        int field;
    } cases[] = {
        {L"ABCDEFGHIJK:LMNOPQRSTUV", L"ok", 0, 0},                    // 23 characters with a colon
        {L"ABCDEFGHIJK:LMNOPQRSTUVW", L"ok", 15449, 11},              // 24
        {CString(), L"ok", 15450, 11},
        {L"NOCOLON", L"ok", 15452, 11},
        {L"NO:COLON", CString(L'x', 63), 0, 0},
        {L"GOOD:KEY", CString(L'x', 64), 15451, 13},
        {L"ABCDEFGHIJK:LMNOPQRSTUVW", CString(L'x', 64), 15449, 11},  // the key first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.ToUtf8());
        CGeoCoordSys sys;
        // The preset text shows that an accepted definition leaves the caller's error string
        // alone.
        CString error = L"untouched";
        int field = -1;
        const int result = sys.NewUserDefinition(c.key, c.description, &error, &field);
        if (c.text == 0) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(error, L"untouched");
            EXPECT_EQ(sys.GetName(), c.key);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(error, CString(CLoadStr(c.text)));
            EXPECT_EQ(field, c.field);
        }
    }
}

TEST(NewUserDefinition, DefaultsAndTheKeyInAllThreeRecordsReplacingOldOnes)
{
    // A first definition is made and then altered, so that the second call has old values to
    // replace. If it only overwrote the keys, the 99.0 put into delta_X would survive and the
    // check for 0.0 would fail.
    CGeoCoordSys sys;
    ASSERT_EQ(sys.NewUserDefinition(L"OLD:ONE", L"old", nullptr, nullptr), 1);
    const_cast<cs_Dtdef_*>(sys.GetDtdef())->delta_X = 99.0;
    ASSERT_EQ(sys.NewUserDefinition(L"SITE:B", L"Site grid B", nullptr, nullptr), 1);
    const cs_Csdef_& cs = *sys.GetCsdef();
    // One key must stand in five places: as the name of the three records, and as the links from
    // the system to its datum and ellipsoid and from the datum to its ellipsoid.
    EXPECT_STREQ(cs.key_nm, "SITE:B");
    EXPECT_STREQ(cs.dat_knm, "SITE:B");
    EXPECT_STREQ(cs.elp_knm, "SITE:B");
    EXPECT_STREQ(sys.GetDtdef()->key_nm, "SITE:B");
    EXPECT_STREQ(sys.GetDtdef()->ell_knm, "SITE:B");
    EXPECT_STREQ(sys.GetEldef()->key_nm, "SITE:B");
    EXPECT_EQ(sys.GetDtdef()->delta_X, 0.0);
    EXPECT_STREQ(cs.group, "UDS");
    EXPECT_STREQ(cs.unit, "METER");
    EXPECT_STREQ(cs.source, "User-Defined");
    EXPECT_STREQ(cs.desc_nm, "Site grid B");
    EXPECT_EQ(cs.scl_red, 1.0);
    EXPECT_EQ(cs.carried456, 1.0);
    // Index 0 holds the longitude limits and index 1 the latitude limits.
    EXPECT_EQ(cs.ll_min[0], -359.0);
    EXPECT_EQ(cs.ll_max[0], 359.0);
    EXPECT_EQ(cs.ll_max[1], 90.0);
    EXPECT_EQ(cs.quad, 1);
    EXPECT_STREQ(sys.GetEldef()->source, "User-Defined");
}

TEST(DefinitionTables, SupportedProjectionsAllHaveTableEntriesAndTechniquesNames)
{
    // Scans the codes 0 to 1999 rather than a fixed list, so a projection that is supported but
    // has no table entry shows up by its code. The total of 19 has to be changed along with the
    // set of supported projections.
    int supported = 0;
    for (int code = 0; code < 2000; ++code)
        if (CGeoCoordSys::IsSupportedProjection(code)) {
            ++supported;
            CString key, description;
            EXPECT_EQ(CGeoCoordSys::GetProjectionKey(code, key), 1) << code;
            EXPECT_EQ(CGeoCoordSys::GetProjectionDescription(code, description), 1) << code;
            EXPECT_FALSE(key.IsEmpty());
        }
    EXPECT_EQ(supported, 19);
    CString text = L"kept";
    // Code 5 is refused, and a refusal must leave the caller's string as it was.
    EXPECT_EQ(CGeoCoordSys::GetProjectionKey(5, text), 0);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(CGeoCoordSys::GetDatumTechniqueName(0, text), 1);
    EXPECT_EQ(text, L"NONE");
    // The string still holds NONE from technique 0 when the loop starts, so the call for technique
    // 1 has to write a name of its own to pass.
    for (int t : {1, 3, 9, 11, 12, 13, 29}) {
        EXPECT_EQ(CGeoCoordSys::IsSupportedDatumTechnique(t), 1);
        CGeoCoordSys::GetDatumTechniqueName(t, text);
        EXPECT_NE(text, L"NONE") << t;
    }
    EXPECT_EQ(CGeoCoordSys::IsSupportedDatumTechnique(26), 0);
}

TEST(DefinitionChecks, DatumEllipsoidAndCheckCodes)
{
    CGeoCoordSys sys;
    ASSERT_EQ(sys.NewUserDefinition(L"CHK:A", L"", nullptr, nullptr), 1);
    // The getters hand out const pointers to the records inside sys. Casting the const away lets
    // the test edit them in place, and the checks below see each change at once without filing
    // anything.
    auto* dt = const_cast<cs_Dtdef_*>(sys.GetDtdef());
    dt->delta_X = 60000.0;
    dt->rot_Z = -70000.0;
    std::vector<int> ids;
    // The result is the number of ids reported. Both 60000 and -70000 lie beyond the bound of
    // 50000, so the sign doesn't matter and two ids come back.
    EXPECT_EQ(sys.CheckDatumParameters(12, ids), 2);
    EXPECT_EQ(ids, (std::vector<int>{106, 111}));
    dt->delta_X = 50000.0;  // the bound itself passes
    ids.clear();
    // rot_Z is still -70000 here. Technique 1 passes all the same, so which parameters are checked
    // depends on the technique.
    EXPECT_EQ(sys.CheckDatumParameters(1, ids), 0);
    dt->rot_Z = 0.0;
    dt->extra[0] = 6.4e6;
    EXPECT_EQ(sys.CheckDatumParameters(29, ids), 0);
    dt->extra[2] = -2e10;
    dt->bwscale = 2500.0;
    EXPECT_EQ(sys.CheckDatumParameters(29, ids), 2);
    EXPECT_EQ(ids, (std::vector<int>{112, 117}));

    auto* el = const_cast<cs_Eldef_*>(sys.GetEldef());
    int field = 0;
    el->e_rad = 6378137.0;
    el->p_rad = 6378138.0;
    // CheckEllipsoid returns 1 for a refusal and 0 for a pass. Here the polar radius is one metre
    // longer than the equatorial one.
    EXPECT_EQ(sys.CheckEllipsoid(&field), 1);
    EXPECT_EQ(field, 207);
    // The polar radius is still the longer one, so two rules are broken now. The field changes
    // from 207 to 204, so the size of the equatorial radius is judged before the two are compared.
    el->e_rad = 0.5;
    EXPECT_EQ(sys.CheckEllipsoid(&field), 1);
    EXPECT_EQ(field, 204);
    el->e_rad = 6378137.0;
    el->p_rad = 6356752.0;
    EXPECT_EQ(sys.CheckEllipsoid(&field), 0);

    // Codes 200 and 256 lie just outside the range that maps to a field, while 201 and 255 are its
    // ends. Several codes may share a field, as 204 and 255 do with 53.
    const struct {
        int code, result, field;
    } codes[] = {{200, 0, 0}, {256, 0, 0}, {201, 1, 25}, {227, 1, 22}, {235, 1, 11}, {236, 1, 101},
                 {237, 1, 201}, {244, 1, 21}, {249, 1, 20}, {243, 1, 23}, {247, 1, 54}, {252, 1, 113},
                 {254, 1, 207}, {204, 1, 53}, {255, 1, 53}};
    for (const auto& c : codes) {
        // Starting from -1 shows that an unmapped code still writes a field, namely 0.
        int f = -1;
        EXPECT_EQ(CGeoCoordSys::GetCheckField(c.code, &f), c.result) << c.code;
        EXPECT_EQ(f, c.field) << c.code;
    }
    // Every code the library's check reports maps onto a field.
    for (int code : {cs_CSQ_AZM, cs_CSQ_LAT, cs_CSQ_LNG, cs_CSQ_STDLAT, cs_CSQ_SCLRED, cs_CSQ_NAME, cs_CSQ_ZONE})
        EXPECT_EQ(CGeoCoordSys::GetCheckField(code, &field), 1) << code;
}

TEST(SystemReaders, DescriptionsCodesAndOrientation)
{
    DictionaryFolder d;
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(d.folder);
    // The folder holds no dictionary files yet, so this name has to be found without one.
    sys.SetName(L"UTM84-11N");
    EXPECT_EQ(sys.GetDescriptionText(), L"UTM zone 11 north, WGS84\r\nWorld Geodetic System of 1984\r\nWorld Geodetic System of 1984");
    EXPECT_EQ(sys.GetDescription(), L"UTM zone 11 north, WGS84");
    EXPECT_EQ(sys.GetProjectionCode(), 3);
    EXPECT_EQ(sys.GetDatumTechnique(), 0);
    EXPECT_EQ(sys.IsSotmProjection(), 0);
    EXPECT_EQ(sys.IsUserDefined(), 0);
    // The same object moves from a known name to an unknown one, so an empty text and -1 also show
    // that nothing of the previous system lingers. An unknown name counts as user-defined.
    sys.SetName(L"NO-SUCH");
    EXPECT_EQ(sys.GetDescriptionText(), CString());
    EXPECT_EQ(sys.GetProjectionCode(), -1);
    EXPECT_EQ(sys.GetDatumTechnique(), -1);
    EXPECT_EQ(sys.IsUserDefined(), 1);

    UserRecords r = user_records("LO:29");
    // Replaces the TM that user_records put in, before the record is filed. The datum technique of
    // 1 expected below comes from to84_via in the same helper.
    std::strcpy(r.cs.prj_knm, "SOTM");
    CGeoCoordSys user;
    user.SetDictionaryFolder(d.folder);
    user.SetDefinition(r.cs, r.dt, r.el);
    ASSERT_EQ(user.SaveToDictionaries(nullptr), 1);
    CGeoCoordSys lo;
    // lo is given no folder, yet it finds what user filed, so objects share more than their own
    // members here. Tests therefore need a DictionaryFolder of their own.
    lo.SetName(L"LO:29");
    EXPECT_EQ(lo.IsSotmProjection(), 1);
    EXPECT_EQ(lo.GetDatumTechnique(), 1);
}

TEST(CollectionRemovals, RemovedNamesComeAndGo)
{
    DictionaryFolder d;
    CGeoCoordSys().SetDictionaryFolder(d.folder);
    ASSERT_EQ(file_user_system(d.folder, "SITE:A"), 1);
    CGeocsCollection list;
    std::vector<CString> failures;
    // One unknown name makes the result 0, but the other three are still added, in the order
    // given: UTM83-11, SITE:A, UTM83-10.
    EXPECT_EQ(list.AddNames({L"UTM83-11", L"NO-SUCH", L"SITE:A", L"UTM83-10"}, &failures), 0);
    EXPECT_EQ(failures, std::vector<CString>{L"NO-SUCH"});
    ASSERT_EQ(list.GetCount(), 3);
    // Adding a name that is already there, in whatever case, succeeds without a second entry.
    EXPECT_TRUE(list.Add(L"utm83-11"));
    EXPECT_EQ(list.GetCount(), 3);

    // With three entries the valid indexes are 0 to 2, so 3 and -1 are the nearest ones outside.
    EXPECT_FALSE(list.RemoveAt(3, 1));
    EXPECT_FALSE(list.RemoveAt(-1, 1));
    ASSERT_TRUE(list.RemoveAt(1, 1));  // SITE:A, to be deleted
    std::vector<CString> removed;
    list.GetRemovedNames(removed);
    EXPECT_EQ(removed, std::vector<CString>{L"SITE:A"});
    // Adding the name again takes it off the removed names. It goes to the end of the list, hence
    // index 2 below, not back to its old place at 1.
    EXPECT_TRUE(list.Add(L"SITE:A"));  // wanted again
    removed.clear();
    list.GetRemovedNames(removed);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(list.GetAt(2)->GetName(), L"SITE:A");

    // Two systems of one name removed for deletion: one entry.
    auto* twin = new CGeoCoordSys();
    twin->SetName(L"SITE:A");
    // On success the list owns the new system, so the test doesn't delete it. On a refusal
    // ownership stays with the caller, which is why the next one is held in a unique_ptr.
    EXPECT_EQ(list.ReplaceAt(0, twin), 1);
    auto stranger = std::make_unique<CGeoCoordSys>();
    EXPECT_EQ(list.ReplaceAt(5, stranger.get()), 0);  // not taken: the caller keeps it
    // The higher index goes first. Removing entry 0 first would shift the others down and leave
    // nothing at index 2.
    ASSERT_TRUE(list.RemoveAt(2, 1));
    ASSERT_TRUE(list.RemoveAt(0, 1));
    // GetRemovedNames adds to what the vector already holds and compares without regard to case.
    // With site:a in it beforehand, the remembered SITE:A must not come in a second time.
    removed = {L"site:a"};
    list.GetRemovedNames(removed);
    EXPECT_EQ(removed.size(), 1u);
    // A system the dictionaries no longer know is not remembered.
    auto* gone = new CGeoCoordSys();
    gone->SetName(L"GONE:X");
    ASSERT_EQ(list.ReplaceAt(0, gone), 1);
    ASSERT_TRUE(list.RemoveAt(0, 1));
    removed.clear();
    list.GetRemovedNames(removed);
    EXPECT_EQ(removed, std::vector<CString>{L"SITE:A"});
    EXPECT_EQ(list.GetCount(), 0);
}
