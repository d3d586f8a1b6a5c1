// The prism target library: built-in lists, adding, current targets of the
// connected make, EDM mode choice and the "TargetCollection" section of
// "Settings.xml" in its current and its legacy form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/SettingsXML.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "ui/CKVBaseApp.h"

namespace fs = std::filesystem;

namespace {

// A robot of the maker's RPC protocol: modes 0-2 prism, 3 tape, 4 tracking,
// 5-6 reflectorless, 7 on unnamed.
constexpr UINT kRobot = 0x10001;

class DriverApp : public CKVBaseApp {
public:
    T2* GetT2() override { return &driver; }
    UINT GetInstType() override { return 2; }
    T2 driver;
};

struct TargetsTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(app.driver.SelectModel(kRobot, 1));
        app.driver.GetProfile()->m_edmModeIndex = 0;
        char pattern[] = "/tmp/kv_targets_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    static fs::path Fixture(const char* name) { return fs::path(KV_TEST_DATA_DIR) / "setup" / name; }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CString Path(const char* name) const { return CString::FromUtf8((fs::path(folder) / name).string()); }
    int RecordedEdmMode() { return app.driver.GetProfile()->m_edmModeIndex; }

    DriverApp app;
    std::string folder;
};

int CountNamed(const CTargetCollection& targets, const wchar_t* name, int manufacturer)
{
    int n = 0;
    for (int i = 0; i < targets.GetCount(); ++i)
        if (targets.GetAt(i)->m_name == name && targets.GetAt(i)->m_manufacturer == manufacturer)
            ++n;
    return n;
}

}  // namespace

TEST_F(TargetsTest, BuiltInListsAndAdding)
{
    CTargetCollection targets;
    EXPECT_EQ(targets.GetAt(0), nullptr);
    EXPECT_EQ(targets.GetCurrentPrismKind(1), 1);
    targets.AddBuiltInTargets();
    ASSERT_EQ(targets.GetCount(), 31);
    int perGroup[5] = {};
    for (int i = 0; i < targets.GetCount(); ++i)
        ++perGroup[targets.GetAt(i)->m_manufacturer];
    EXPECT_EQ(perGroup[0], 2);
    EXPECT_EQ(perGroup[1], 9);
    EXPECT_EQ(perGroup[2], 7);
    EXPECT_EQ(perGroup[3], 6);
    EXPECT_EQ(perGroup[4], 7);
    for (int group = 1; group <= 4; ++group)
        EXPECT_EQ(CountNamed(targets, L"Reflectorless", group), 1) << group;

    // Out of range reads the first target.
    EXPECT_EQ(targets.GetAt(31), targets.GetAt(0));
    EXPECT_EQ(targets.GetAt(-1), targets.GetAt(0));

    // Same name and make refused; another letter case or another make added.
    CTarget copy = *targets.GetAt(0);
    EXPECT_EQ(targets.Add(&copy), 0);
    copy.m_name = L"DEFAULT PRISM";
    EXPECT_EQ(targets.Add(&copy), 1);
    CTarget user = *targets.FindByName(L"davro 360 prism");
    EXPECT_EQ(user.m_manufacturer, 1);
    user.m_manufacturer = 0;
    EXPECT_EQ(targets.Add(&user), 1);
    EXPECT_EQ(targets.GetCount(), 33);
    EXPECT_EQ(targets.Add(nullptr), 0);

    EXPECT_EQ(targets.SetAt(33, user), 0);
    EXPECT_EQ(targets.RemoveAt(33), 0);
    EXPECT_EQ(targets.RemoveAt(-1), 0);
    EXPECT_EQ(targets.RemoveAt(32), 1);
    EXPECT_EQ(targets.GetCount(), 32);
}

TEST_F(TargetsTest, TargetFieldsAndBuiltInTest)
{
    CTarget t;
    EXPECT_EQ(t.m_icon, 4);
    EXPECT_EQ(t.m_define, 9);
    EXPECT_EQ(t.m_edmMode, -1);
    EXPECT_EQ(t.SetType(3), 0);
    EXPECT_EQ(t.SetType(2), 1);
    EXPECT_EQ(t.GetReflectorType(), 2);
    EXPECT_EQ(t.SetPrismKind(10), 0);
    EXPECT_EQ(t.SetManufacturer(5), 0);
    EXPECT_DOUBLE_EQ(t.GetPrismConstantOffset(), -34.4);
    t.SetPrismConstantOffset(0.0);
    EXPECT_DOUBLE_EQ(t.GetPrismConstant(), 34.4);
    EXPECT_EQ(CTarget::GetTypeName(1), L"RL");
    EXPECT_EQ(CTarget::GetTypeName(9), L"Prism");
    EXPECT_EQ(CTarget::GetPrismKindName(7), L"QRX Tape");
    EXPECT_EQ(CTarget::GetPrismKindName(10), L"Undefined");
    EXPECT_EQ(CTargetCollection::GetPrismKindIcon(4, 0), 3348u);
    EXPECT_EQ(CTargetCollection::GetPrismKindIcon(4, 1), 3364u);
    EXPECT_EQ(CTargetCollection::GetPrismKindIcon(-1, 0), 3346u);

    const struct {
        const wchar_t* name;
        int manufacturer;
        int builtIn;
    } cases[] = {{L"Default Prism", 0, 1}, {L"Default Reflectorless", 0, 1}, {L"default prism", 0, 0},
                 {L"Mini", 3, 1},          {L"Foil", 4, 0},                  {L"Rod", 0, 0}};
    for (const auto& c : cases) {
        CTarget x(c.name, 0, 1, 9, 0.0, c.manufacturer);
        EXPECT_EQ(x.IsBuiltIn(), c.builtIn) << CString(c.name).ToUtf8();
    }
}

TEST_F(TargetsTest, NameChecks)
{
    CTargetCollection& library = *new CTargetCollection;
    std::unique_ptr<CTargetCollection> own(&library);
    library.AddBuiltInTargets();
    app.driver.SetTargets(&library);

    const struct {
        const wchar_t* name;
        int flags;
        int maxLength;
        int ok;
        const wchar_t* stored;
    } cases[] = {
        {L"  Rod 2m ", 0, 16, 1, L"Rod 2m"},
        {L"   ", 0, 0, 0, nullptr},
        {L"1234567890123456", 0, 16, 1, L"1234567890123456"},
        {L"12345678901234567", 0, 16, 0, nullptr},
        {L"12345678901234567", 0, 0, 1, L"12345678901234567"},
        {L"a,b", 0, 0, 0, nullptr},
        {L"a.b", 0, 0, 0, nullptr},
        {L"a|b", 0, 0, 0, nullptr},
        {L"a'b", 0, 0, 0, nullptr},
        {L"Mini", 1, 0, 0, nullptr},   // taken in the application's library
        {L"MINI", 1, 0, 1, L"MINI"},   // the check is case-sensitive
        {L"Mini", 0, 0, 1, L"Mini"},   // no duplicate check asked
    };
    for (const auto& c : cases) {
        CTarget t;
        t.m_name = L"before";
        CString error;
        EXPECT_EQ(t.SetName(c.name, &error, c.flags, c.flags, c.maxLength), c.ok) << CString(c.name).ToUtf8();
        EXPECT_EQ(t.m_name, c.ok ? CString(c.stored) : CString(L"before")) << CString(c.name).ToUtf8();
        EXPECT_EQ(error.IsEmpty(), c.ok == 1) << CString(c.name).ToUtf8();
    }
    app.driver.SetTargets(nullptr);
}

TEST_F(TargetsTest, EdmModeChoiceFollowsTheType)
{
    const struct {
        int type;
        int stored;
        int expected;
    } cases[] = {
        {CTarget::kPrism, 2, 2},           // kept
        {CTarget::kPrism, 5, 0},           // reflectorless mode on a prism
        {CTarget::kPrism, -1, 0},          // none chosen
        {CTarget::kPrism, 15, 0},          // past the table
        {CTarget::kReflectorless, 6, 6},   // kept
        {CTarget::kReflectorless, 0, 5},
        {CTarget::kTape, 1, 3},            // tape keeps only a reflectorless mode
        {CTarget::kTape, 5, 5},
    };
    for (const auto& c : cases) {
        CTarget t(L"T", c.type, 1, 9, 0.0, 0);
        t.m_edmMode = c.stored;
        app.driver.GetProfile()->m_edmModeIndex = 4;
        EXPECT_EQ(t.ValidateEdmMode(), 1);
        EXPECT_EQ(t.m_edmMode, c.expected) << c.type << " " << c.stored;
        // The driver records a changed choice, and only a changed one.
        EXPECT_EQ(RecordedEdmMode(), c.stored == c.expected ? 4 : c.expected) << c.type << " " << c.stored;
    }
    // A type no mode suits gets the first unnamed index.
    app.driver.GetRow().edmModes[3].name = L"IR Short";
    CTarget tape(L"T", CTarget::kTape, 6, 2, 34.4, 0);
    EXPECT_EQ(tape.FindEdmMode(), 7);
    EXPECT_TRUE(app.driver.GetEdmModeName(7).IsEmpty());
}

TEST_F(TargetsTest, CurrentTargetsFollowTheConnectedMake)
{
    CTargetCollection targets;
    EXPECT_EQ(targets.MatchCurrentTargetsToMake(1), 0);
    targets.AddBuiltInTargets();
    CTarget user(L"Rod", CTarget::kPrism, 4, 9, 0.0, 0);
    targets.Add(&user);
    const int rod = targets.GetCount() - 1;

    const int circularOfGroup2 = targets.FindNthTargetOfMake(0, 2);
    EXPECT_EQ(targets.GetAt(circularOfGroup2)->m_name, L"Circular Prism");
    EXPECT_EQ(targets.FindNthTargetOfMake(7, 2), rod);  // a user-defined kind belongs to every group
    EXPECT_EQ(targets.FindNthTargetOfMake(8, 2), -1);
    EXPECT_EQ(targets.FirstTargetOfMake(0), 0);
    EXPECT_EQ(targets.FirstTargetOfMake(1), 2);

    // Group 0 with a make-2 target: the first make-0 target instead.
    targets.SetForesightIndex(circularOfGroup2);
    targets.SetBacksightIndex(rod);
    EXPECT_EQ(targets.MatchCurrentTargetsToMake(0), 1);
    EXPECT_EQ(targets.GetCurrentIndex(1), 0);
    EXPECT_EQ(targets.GetCurrentIndex(0), rod);
    EXPECT_EQ(targets.GetCurrentTarget(1)->m_edmMode, 0);  // validated

    // Group 1: the user-defined kind stays, the make-0 default moves.
    EXPECT_EQ(targets.MatchCurrentTargetsToMake(1), 1);
    EXPECT_EQ(targets.GetCurrentIndex(1), 2);
    EXPECT_EQ(targets.GetCurrentIndex(0), rod);

    // Selecting by type and make: the scan's reflectorless target.
    EXPECT_EQ(targets.SelectTargetByTypeAndMake(1, CTarget::kReflectorless, 3, 1.25), 1);
    const CTarget* rl = targets.GetCurrentTarget(1);
    EXPECT_EQ(rl->m_name, L"Reflectorless");
    EXPECT_EQ(rl->m_manufacturer, 3);
    EXPECT_DOUBLE_EQ(rl->m_height, 1.25);
    EXPECT_EQ(rl->m_edmMode, 5);
    EXPECT_EQ(RecordedEdmMode(), 5);
    EXPECT_EQ(targets.SelectTargetByTypeAndMake(0, CTarget::kTape, 0, 1.0), 0);
    EXPECT_EQ(targets.GetCurrentIndex(0), rod);

    // The indexes go to and come from the profile.
    CProfileT2 profile;
    targets.SaveCurrentIndexes(profile, 0);
    EXPECT_EQ(profile.GetBacksightIndex(), rod);
    CTargetCollection other;
    other.LoadCurrentIndexes(profile, 0);
    EXPECT_EQ(other.GetCurrentIndex(0), rod);
    EXPECT_EQ(other.GetCurrentIndex(1), targets.GetCurrentIndex(1));
}

TEST_F(TargetsTest, SettingsFileWithUserTargets)
{
    CSettingsXML store;
    ASSERT_TRUE(fs::exists(Fixture("targets_v21.xml")));
    store.Load(CString::FromUtf8(Fixture("targets_v21.xml").string()));
    CTargetCollection* targets = store.GetTargets();
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->GetCount(), 34);
    // The built-ins are the lists' own, whatever the file said of them;
    // only the rod height and the EDM mode the surveyor gave one are kept.
    const CTarget* round = targets->FindByName(L"Davro Round Prism");
    EXPECT_DOUBLE_EQ(round->m_prismConstant, 0.0);
    EXPECT_EQ(round->m_icon, 1);
    EXPECT_EQ(round->m_define, 0);
    EXPECT_DOUBLE_EQ(round->m_height, 9.0);
    EXPECT_EQ(round->m_edmMode, -1);
    EXPECT_EQ(CountNamed(*targets, L"Default Prism", 0), 1);
    EXPECT_DOUBLE_EQ(targets->GetAt(0)->m_height, 1.5);
    EXPECT_EQ(targets->GetAt(0)->m_edmMode, 0);

    const CTarget* rod = targets->GetAt(31);
    EXPECT_EQ(rod->m_name, L"Rod 2m");
    EXPECT_DOUBLE_EQ(rod->m_height, 2.0);
    EXPECT_DOUBLE_EQ(rod->m_prismConstant, -30.0);
    EXPECT_EQ(rod->m_icon, 3);
    EXPECT_EQ(rod->m_edmMode, 1);
    const CTarget* sheet = targets->GetAt(32);
    EXPECT_EQ(sheet->m_type, CTarget::kTape);
    // An element that leaves values out keeps the element before's; a type
    // of 7 is refused.
    const CTarget* partial = targets->GetAt(33);
    EXPECT_EQ(partial->m_name, L"reflectorless");
    EXPECT_EQ(partial->m_type, CTarget::kTape);
    EXPECT_DOUBLE_EQ(partial->m_height, 0.25);
    EXPECT_DOUBLE_EQ(partial->m_prismConstant, 34.4);
    EXPECT_EQ(partial->m_edmMode, 3);
    // The last EdmMode read is the driver's.
    EXPECT_EQ(RecordedEdmMode(), 3);

    // Saved with the built-ins, read again without duplicates, saved the same.
    ASSERT_EQ(store.SaveAs(Path("first.xml")), 1);
    CSettingsXML again;
    again.Load(Path("first.xml"));
    EXPECT_EQ(again.GetTargets()->GetCount(), 34);
    ASSERT_EQ(again.SaveAs(Path("second.xml")), 1);
    const std::string first = Read(fs::path(folder) / "first.xml");
    EXPECT_EQ(first, Read(fs::path(folder) / "second.xml"));
    EXPECT_NE(first.find("<Target Name=\"Davro Round Prism\" Manufacturer=\"1\">"), std::string::npos);
    EXPECT_NE(first.find("<Height>2.000000</Height>"), std::string::npos);
    EXPECT_NE(first.find("<PrismConstant>-30.000000</PrismConstant>"), std::string::npos);
}

// The rod height and the EDM mode chosen for a built-in target (the one a
// robot of its make measures to) are settings: they come back from the file.
TEST_F(TargetsTest, ABuiltInTargetKeepsItsHeightAndEdmModeAcrossASave)
{
    CSettingsXML store;
    CTargetCollection* targets = store.GetTargets();
    ASSERT_NE(targets, nullptr);
    CTarget* round = targets->FindByName(L"Davro Round Prism");
    CTarget* prism = targets->FindByName(L"Default Prism");
    ASSERT_TRUE(round && prism);
    round->m_height = 1.65;
    round->m_edmMode = 2;
    prism->m_height = 2.0;
    ASSERT_EQ(store.SaveAs(Path("kept.xml")), 1);

    CSettingsXML again;
    again.Load(Path("kept.xml"));
    const CTargetCollection& back = *again.GetTargets();
    EXPECT_EQ(back.GetCount(), CTargetCollection::kBuiltInCount);
    for (int i = 0; i < back.GetCount(); ++i) {
        const CTarget& t = *back.GetAt(i);
        SCOPED_TRACE(t.m_name.ToUtf8());
        const bool isRound = t.m_name == L"Davro Round Prism" && t.m_manufacturer == 1;
        const bool isPrism = t.m_name == L"Default Prism";
        EXPECT_DOUBLE_EQ(t.m_height, isRound ? 1.65 : isPrism ? 2.0 : 0.0);
        EXPECT_EQ(t.m_edmMode, isRound ? 2 : targets->GetAt(i)->m_edmMode);
    }
}

TEST_F(TargetsTest, LegacySettingsFile)
{
    CSettingsXML store;
    store.Load(CString::FromUtf8(Fixture("targets_legacy.xml").string()));
    CTargetCollection* targets = store.GetTargets();
    ASSERT_EQ(targets->GetCount(), 34);
    EXPECT_EQ(targets->FindByName(L"Old Davro"), nullptr);
    const CTarget* kerb = targets->GetAt(31);
    EXPECT_EQ(kerb->m_name, L"Kerb face");
    EXPECT_EQ(kerb->m_type, CTarget::kReflectorless);
    EXPECT_DOUBLE_EQ(kerb->m_height, 0.0);  // not read from the old form
    EXPECT_EQ(kerb->m_edmMode, -1);
    EXPECT_DOUBLE_EQ(kerb->m_prismConstant, 12.5);
    EXPECT_EQ(kerb->m_icon, 2);
    const CTarget* foil = targets->GetAt(32);
    EXPECT_EQ(foil->m_type, CTarget::kTape);
    EXPECT_EQ(foil->m_icon, 2);  // kept from the element before
    const CTarget* pole = targets->GetAt(33);
    EXPECT_EQ(pole->m_type, CTarget::kPrism);
    EXPECT_DOUBLE_EQ(pole->m_prismConstant, -17.5);
    EXPECT_EQ(pole->m_icon, 3);
}

TEST_F(TargetsTest, MissingAndHostileSections)
{
    CSettingsXML store;
    store.Load(Path("none.xml"));
    EXPECT_EQ(store.GetTargets()->GetCount(), 31);

    std::ofstream(fs::path(folder) / "bad.xml")
        << "<VSettings Version=\"2.1\"><TargetCollection>"
           "<Target><Type>1</Type></Target>"
           "<Target Name=\"x/y\"><Type>1</Type></Target>"
           "<Target Name=\"Big\"><Height>1e999</Height><EdmMode>1e300</EdmMode><Icon>-3</Icon></Target>"
           "</TargetCollection></VSettings>";
    CSettingsXML bad;
    bad.Load(Path("bad.xml"));
    CTargetCollection* targets = bad.GetTargets();
    // Unnamed targets are offered unchanged and refused as the default's
    // twin or added once; the hostile numbers never reach the target.
    const CTarget* big = targets->FindByName(L"Big");
    ASSERT_NE(big, nullptr);
    EXPECT_DOUBLE_EQ(big->m_height, 0.0);
    EXPECT_EQ(big->m_edmMode, -1);
    EXPECT_EQ(big->m_icon, 4);
    EXPECT_LE(targets->GetCount(), 33);
}
