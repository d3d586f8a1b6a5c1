// Feature attribute tables: the definition file, each feature's xBase table
// re-read by an independent reader as points are given, moved between and
// taken out of features, and what the surveyor is told when a row or a line
// cannot be taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../core/ExchangeProject.h"
#include "Readers.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/points/FeatureDB.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::W;
using kvtest::write_bytes;
namespace fs = std::filesystem;

namespace {

const fs::path kFixture = fs::path(KV_TEST_DATA_DIR) / "points" / "trees.fea";
enum { kTree = 0, kPole = 1, kHydrant = 2, kKerb = 3 };

// Every field and row of a table as dbfread reads it.
const char* kDumpTable = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding="latin-1")
for f in t.fields:
    print("field", f.name, f.type, f.length, f.decimal_count)
for r in t:
    print("row", "|".join("" if v is None else str(v) for v in r.values()))
)";

struct FeatureTables : ::testing::Test {
    ExchangeProject project;
    std::unique_ptr<CFeatureDB> db;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        db = std::make_unique<CFeatureDB>();
        ASSERT_EQ(db->LoadDefinitions(W(kFixture)), 1);
    }
    std::vector<structATTR>& values(int feature) { return *db->GetFeature(feature).attributes; }
    // The tree values the attribute dialog would leave.
    void tree(const wchar_t* species, double height, const wchar_t* condition, int surveyed)
    {
        std::vector<structATTR>& v = values(kTree);
        v[0].text.value = species;
        v[1].numeric.value = height;
        for (structMENU& item : v[2].menu)
            item.selected = item.text == condition ? 1 : 0;
        v[4].logical.value = surveyed;
    }
    // The point's feature chosen in the dialog, then the point stored.
    void store(const wchar_t* point, int feature)
    {
        db->SetCurrentFeature(feature);
        db->StorePointAttributes(point);
    }
    // Edits a stored point: its row is looked up first.
    void edit(const wchar_t* point)
    {
        db->ResetPointState();
        db->FindPoint(point);
    }
    // P1 stored as a Maple tree, then the definitions changed: the new set
    // with P1's row found, as the point edit dialog leaves it.
    std::unique_ptr<CFeatureDB> maple_then(const std::string& definitions)
    {
        db->ResetPointState();
        tree(L"Maple", 12.25, L"Poor", 1);
        store(L"P1", kTree);
        const fs::path file = project.dir / "changed.fea";
        write_bytes(file, definitions);
        auto later = std::make_unique<CFeatureDB>();
        EXPECT_EQ(later->LoadDefinitions(W(file)), 1);
        later->ResetPointState();
        EXPECT_TRUE(later->FindPoint(L"P1"));
        return later;
    }
    // The next message's text goes into told.
    void tell(CString& told)
    {
        project.session().on<CPrompt>([&told](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
    }
    std::string table(const char* file)
    {
        const fs::path path = project.dir / file;
        if (!fs::exists(path))
            return "(no table)";
        return kvtest::python("dbfread", kDumpTable, kvtest::quoted(path.string()));
    }
};

const char* kTreeFields = "field NAME C 32 0\n"
                          "field SPECIES_1 C 20 0\n"
                          "field HEIGHT N 6 2\n"
                          "field CONDITION C 4 0\n"
                          "field TYPE C 12 0\n"
                          "field SURVEYED L 1 0\n";

}  // namespace

TEST_F(FeatureTables, RowsFollowTheirPointsFromFeatureToFeature)
{
    if (!kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    db->ResetPointState();
    tree(L"Maple", 12.25, L"Poor", 1);
    store(L"P1", kTree);
    db->ResetPointState();
    tree(L"Oak", 3, L"Good", 0);
    store(L"P2", kTree);
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P1|Maple|12.25|Poor||True\n"
                                                             "row P2|Oak|3.0|Good||False\n");

    // Edited: the row is found, its values held, and rewritten in place.
    edit(L"P1");
    EXPECT_EQ(db->GetPreviousFeature(), kTree);
    EXPECT_EQ(values(kTree)[0].text.value, L"Maple");
    EXPECT_EQ(values(kTree)[2].menu[1].selected, 1);
    values(kTree)[1].numeric.value = 20;
    store(L"P1", kTree);
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P1|Maple|20.0|Poor||True\n"
                                                             "row P2|Oak|3.0|Good||False\n");

    // Moved to another feature: a row there, none left here.
    edit(L"P1");
    values(kHydrant)[0].numeric.value = 0;
    store(L"P1", kHydrant);
    EXPECT_EQ(table("HYDRANTS.dbf"), "field NAME C 32 0\nfield PRESSURE N 4 1\nfield PAINTED L 1 0\n"
                                     "row P1|0.0|False\n");
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P2|Oak|3.0|Good||False\n");

    // No feature any more: the row goes.
    edit(L"P2");
    store(L"P2", CFeatureDB::kNoFeature);
    EXPECT_EQ(table("TREES.dbf"), kTreeFields);

    // A cancelled dialog writes nothing, and identifiers are compared with
    // case.
    edit(L"P1");
    store(L"P1", CFeatureDB::kCancelled);
    db->ResetPointState();
    EXPECT_FALSE(db->FindPoint(L"p1"));
    EXPECT_TRUE(db->FindPoint(L"P1"));
    EXPECT_EQ(db->GetPreviousFeature(), kHydrant);
}

TEST_F(FeatureTables, AHalfFilledRowNeverReachesTheFile)
{
    if (!kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    // The definitions gained an attribute the table does not have.
    std::string text = kvtest::read_bytes(kFixture);
    text.insert(text.find("$F2"), "1,Extra,5,\n");
    std::unique_ptr<CFeatureDB> later = maple_then(text);
    (*later->GetFeature(kTree).attributes)[0].text.value = L"Changed";
    CString told;
    tell(told);
    later->SetCurrentFeature(kTree);
    later->StorePointAttributes(L"P1");
    CString expected;
    expected.Format(CLoadStr(21933), L"P1");
    EXPECT_EQ(told, expected);
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P1|Maple|12.25|Poor||True\n");
    // A new point is not added half either.
    later->ResetPointState();
    tell(told);
    later->SetCurrentFeature(kTree);
    later->StorePointAttributes(L"P9");
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P1|Maple|12.25|Poor||True\n");
}

TEST_F(FeatureTables, AFailedMoveKeepsTheOldRow)
{
    if (!kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    // A menu without items makes a field of no width: its table cannot be
    // made, so the point stays where it was.
    std::unique_ptr<CFeatureDB> later =
        maple_then(kvtest::read_bytes(kFixture) + "$F5,\nSign,,1,,,,SIGNS,\n3,Shape,0,0,\n");
    CString told;
    tell(told);
    later->SetCurrentFeature(4);
    later->StorePointAttributes(L"P1");
    EXPECT_FALSE(told.IsEmpty());
    EXPECT_FALSE(fs::exists(project.dir / "SIGNS.dbf"));
    EXPECT_EQ(table("TREES.dbf"), std::string(kTreeFields) + "row P1|Maple|12.25|Poor||True\n");
}

TEST_F(FeatureTables, LinesPassedOverAreNamedInOneMessage)
{
    const fs::path file = project.dir / "bad.fea";
    write_bytes(file, "1,Orphan,5,\n"     // 1: no feature yet
                      "$F2,\n"            // 2: out of sequence
                      "Ignored,\n"        // 3: the line it would have started
                      "$F1,\n"
                      "Tree,\n"
                      "7,Unknown,\n"      // 6: no such kind
                      "\n"                // a blank line is nothing
                      "100,NAME2,1,\n"    // 8: no attribute yet to modify
                      "2,Height,2,50,0,\n"
                      "$END\n"
                      "1,After,3,\n");    // 11: outside the feature
    ASSERT_EQ(db->LoadDefinitions(W(file)), 1);
    EXPECT_EQ(db->GetFeatureCount(), 1);
    EXPECT_EQ(db->GetFeature(0).AttributeCount(), 1);
    EXPECT_EQ(db->GetSkippedLines(), (std::vector<int>{1, 2, 3, 6, 8, 11}));
    CString told;
    tell(told);
    db->ReportSkippedLines();
    CString expected;
    expected.Format(CLoadStr(21932), L"1, 2, 3, 6, 8, 11");
    EXPECT_EQ(told, expected);

    // A long line is read in pieces; its pieces are passed over as one line.
    write_bytes(file, "$F1,\nTree,\n1," + std::string(600, 'x') + ",5,\n1,Species,20,\n");
    ASSERT_EQ(db->LoadDefinitions(W(file)), 1);
    EXPECT_EQ(db->GetSkippedLines(), (std::vector<int>{3}));
    EXPECT_EQ(db->GetFeature(0).AttributeCount(), 2);
}

TEST_F(FeatureTables, TextsTooLongForTheEngineFailWhole)
{
    db->ResetPointState();
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    // An identifier the engine cannot take is not cut into another one.
    store(CString(std::wstring(1200, L'7').c_str()), kPole);
    EXPECT_FALSE(fs::exists(project.dir / "Pole.dbf") && db->FindPoint(CString(std::wstring(1200, L'7').c_str())));
}

TEST_F(FeatureTables, OpeningAProjectLoadsItsDefinitionsAndNamesBadLines)
{
    const fs::path dir = project.data / "Trees";
    fs::create_directories(dir);
    std::string text = kvtest::read_bytes(kFixture);
    text.insert(text.find("$F2"), "9,Unknown,\n");
    write_bytes(dir / "trees.fea", text);
    write_bytes(dir / "Trees.ini", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Trees.raw\nRAWEncrypt=3\nFEATURELIST=" +
                                       (dir / "trees.fea").string() + "\n");
    CString told;
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    tell(told);
    ASSERT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);
    project.session().pump();
    CFeatureDB* opened = project.app().GetFeatureDB();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetFeatureCount(), 4);
    CString expected;
    expected.Format(CLoadStr(21932), L"9");
    EXPECT_EQ(told, expected) << told.ToUtf8();
}
