// The project's points as the program keeps them: the table re-read by an
// independent xBase reader, the job-file form re-read by an XML parser, the
// field record a point gives, offsets, images, the summary of the
// coordinate browser and the searches of a group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../points/Readers.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SmartMenu.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/PointCollectionsKV.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

const char* kDumpTable = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding="latin-1")
for f in t.fields:
    print("field", f.name, f.type, f.length, f.decimal_count)
for r in t:
    print("row", "|".join(repr(v) for v in r.values()))
)";

const char* kDumpXml = R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for p in root.iter("CgPoint"):
    print(";".join(k + "=" + v for k, v in p.attrib.items()), "|", p.text)
)";

struct ProjectPoints : ::testing::Test {
    ExchangeProject project;
    std::vector<CString> told;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
    }
    // Answers the next message prompt, keeping its text.
    void expect_prompt()
    {
        project.session().on<CPrompt>([this](WindowDriver& p) {
            told.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(IDCANCEL);
        });
    }
    CgPointsKV* group() { return TheLXDoc().GetActivePoints(); }
    std::string dump(const char* modules, const char* script, const fs::path& file)
    {
        return kvtest::python(modules, script, kvtest::quoted(file.string()));
    }
    // Writes the active group through its job-file form into a small
    // LandXML document.
    fs::path write_group()
    {
        const fs::path file = project.dir / "group.xml";
        FStream out(W(file).GetString());
        out.write(L"<LandXML>");
        group()->toXml(out);
        out.write(L"</LandXML>");
        EXPECT_TRUE(out.close());
        return file;
    }
};

}  // namespace

TEST_F(ProjectPoints, TableReadByAnIndependentReader)
{
    if (!kvtest::has_python_module("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(project.store_point(L"7", 1000.5, 2000.25, 12.125, L"IP"), 1);
    ASSERT_EQ(project.store_point(L"BM12", 10.0, 20.0, UNSET_VALUE, CString(CLoadStr(22087)).GetString()), 1);
    const std::string out = dump("dbfread", kDumpTable, project.dir / "Site.dbf");
    EXPECT_NE(out.find("field NAME C 32 0\nfield DESC C 32 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("field NORTH N 16 6\nfield EAST N 16 6\nfield ELEVATION N 16 6\n"), std::string::npos) << out;
    EXPECT_NE(out.find("field NOTE C 32 0\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 2, 19) << out;  // 19 fields, two rows
    // Names stand right-aligned in the whole field; the placeholder text and
    // the missing elevation leave their fields blank.
    EXPECT_NE(out.find("row '" + std::string(31, ' ') + "7'|''|1000.5|2000.25|12.125|'IP'"), std::string::npos) << out;
    EXPECT_NE(out.find("row '" + std::string(28, ' ') + "BM12'|''|10.0|20.0|None|''"), std::string::npos) << out;
}

TEST_F(ProjectPoints, TextsTheCodePageCannotHoldAreRefused)
{
    // Stored as "?" both names would be one name in the unique index.
    expect_prompt();
    expect_prompt();
    EXPECT_EQ(project.store_point(L"P\u0101", 1.0, 2.0, 3.0), 0);
    EXPECT_EQ(project.store_point(L"P\u0107", 1.0, 2.0, 3.0), 0);
    EXPECT_EQ(group()->GetTable()->RecCount(), 0);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().Find(L"P\u0101"), -1);
    // What Windows-1252 holds is stored and read back unchanged.
    ASSERT_EQ(project.store_point(L"\u00C9T\u20AC", 1.0, 2.0, 3.0, L"caf\u00E9"), 1);
    CgPointKV read;
    ASSERT_TRUE(group()->GetTable()->RecFind(L"\u00C9T\u20AC"));
    group()->GetTable()->RecToPoint(&read);
    EXPECT_EQ(read.getName(), CString(L"\u00C9T\u20AC"));
}

// A text longer than its field is cut to the field's width, and the point
// and the store's caller hold the cut text as well (what the raw record is
// then written from); a name longer than the name field is refused, never
// cut into another name.
TEST_F(ProjectPoints, TextsWiderThanTheirFieldsAreCutAlikeAndWideNamesRefused)
{
    CCgPointDBKV* table = group()->GetTable();
    const long before = table->GetCutTextCount();
    const CString desc(L"Fence corner post, star picket with a red cap");
    ASSERT_EQ(desc.GetLength(), 45);
    Pnt p;
    p.SetIdTxt(L"8");
    p.northing = 5000.0;
    p.easting = 1000.0;
    p.elevation = 10.0;
    p.SetDesc(desc);
    p.SetNote(L"kerb");
    ASSERT_EQ(project.store()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(table->GetCutTextCount(), before + 1);
    EXPECT_EQ(p.GetDesc(), desc.Left(CCgPointDB::kDescWidth));
    EXPECT_EQ(p.GetNote(), CString(L"kerb"));
    // A record's description is its point's code.
    EXPECT_EQ(project.store()->FindPoint(L"8")->getCode(), desc.Left(32));
    CgPointKV read;
    ASSERT_TRUE(table->RecFind(L"8"));
    table->RecToPoint(&read);
    EXPECT_EQ(read.getCode(), desc.Left(32));
    // A text that fits is no cut.
    ASSERT_EQ(project.store_point(L"9", 1.0, 2.0, 3.0, CString(L'D', 32).GetString()), 1);
    EXPECT_EQ(table->GetCutTextCount(), before + 1);

    auto* wide = new CgPointKV(group());
    wide->setName(CString(L'W', 33));
    wide->setNorthing(1.0);
    wide->setEasting(2.0);
    EXPECT_EQ(group()->StorePoint(wide), 0);
    EXPECT_EQ(table->DBLastError(), CCgPointDB::kErrNameTooWide);
    delete wide;
    EXPECT_EQ(table->RecCount(), 2);
}

TEST_F(ProjectPoints, ADuplicateNameFoundAtReindexIsReportedAndFails)
{
    ASSERT_EQ(project.store_point(L"7", 1.0, 2.0, 3.0), 1);
    ASSERT_EQ(project.store_point(L"8", 4.0, 5.0, 6.0), 1);
    CCgPointDBKV* table = group()->GetTable();
    // An index without duplicates rebuilds silently.
    EXPECT_EQ(table->DBReindex(), 1);
    EXPECT_EQ(project.session().pending_handlers(), 0u);

    // Point 8's record renamed to 7 with the tag not watching, as a table
    // written by another program could hold it.
    Tag4 tag(table->GetData(), CCgPointDB::kTagName);
    ASSERT_TRUE(tag.isValid());
    tag.unique(0);
    ASSERT_TRUE(table->RecFind(L"8"));
    table->GetField(CCgPointDB::fNAME).assign((std::string(31, ' ') + "7").c_str());
    ASSERT_EQ(table->DBFlush(), 1);
    tag.unique(r4unique);
    expect_prompt();
    EXPECT_EQ(table->DBReindex(), 0);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], CString(CLoadStr(27517)));
}

TEST_F(ProjectPoints, JobFileFormReadByAnXmlParser)
{
    CEdFcfDoc* codes = project.doc()->GetFeatureCodeDoc();
    ASSERT_NE(codes, nullptr);
    FeatureControl* tree = codes->AddCode(L"TREE");
    ASSERT_NE(tree, nullptr);
    tree->slot4 = 1;  // kept out of surfaces
    ASSERT_EQ(project.store_point(L"1", 100.0, 200.0, 5.5, L"TREE"), 1);
    ASSERT_EQ(project.store_point(L"2", 110.0, 210.0, UNSET_VALUE, L"", L"by the gate"), 1);
    ASSERT_EQ(project.store_point(L"3", 120.0, 220.0, 7.0, L"FENCE & \"A\""), 1);
    group()->FindPoint(L"2")->resetValue_Code();
    group()->FindPoint(L"2")->resetValue_Desc();
    group()->FindPoint(L"3")->setRole(8);

    project.app().m_prefixCode = 1;
    std::string out = dump("xml", kDumpXml, write_group());
    EXPECT_NE(out.find("name=TREE1;code=TREE;pointGeometry=point;DTMAttribute=donotinclude"), std::string::npos) << out;
    EXPECT_NE(out.find("name=NODESC2;desc=by the gate;pointGeometry=point;DTMAttribute=ground"), std::string::npos) << out;
    EXPECT_NE(out.find("name=FENCE & \"A\"3;code=FENCE & \"A\";pointGeometry=point;DTMAttribute=ground"), std::string::npos) << out;
    EXPECT_NE(out.find("role=staked out"), std::string::npos) << out;
    EXPECT_NE(out.find("| 110.00000000 210.00000000\n"), std::string::npos) << out;

    project.app().m_prefixCode = 0;
    group()->FindPoint(L"1")->setDTMAttribute(4);
    out = dump("xml", kDumpXml, write_group());
    EXPECT_NE(out.find("name=1;code=TREE;pointGeometry=point;DTMAttribute=spotandbreak"), std::string::npos) << out;
}

TEST_F(ProjectPoints, EveryRoleIsCalledAlikeInTheListsAndInTheJobFile)
{
    // A list text names the same role as the word the job file and the
    // exports write: "Control" is a control point, never a measured one.
    const auto lower = [](CString text) {
        text.MakeLower();
        return text.ToUtf8();
    };
    for (const SurveyRoleInfo& row : kSurveyRoles) {
        const CString name = CString(L"R") + CString(std::to_wstring(row.role).c_str());
        ASSERT_EQ(project.store_point(name, 10.0 * row.role, 5.0, 1.0), 1);
        group()->FindPoint(name)->setRole(row.role);
    }
    const std::string out = dump("xml", kDumpXml, write_group());
    for (const SurveyRoleInfo& row : kSurveyRoles) {
        SCOPED_TRACE(row.role);
        const std::string text = lower(project.app().GetPointRoleText(row.role));
        const std::string word = CString(row.word).ToUtf8();
        if (row.role == 0)
            EXPECT_EQ(text, "none");
        else
            EXPECT_TRUE(text.starts_with(word) || word.starts_with(text)) << text << " / " << word;
        const size_t line = out.find("name=R" + std::to_string(row.role) + ";");
        ASSERT_NE(line, std::string::npos) << out;
        const std::string attrs = out.substr(line, out.find('\n', line) - line);
        EXPECT_NE(attrs.find("role=" + word), std::string::npos) << attrs;
    }
}

TEST_F(ProjectPoints, FieldRecordKeyAndStatusFollowWhereThePointBelongs)
{
    ASSERT_EQ(project.store_point(L"1", 100.0, 200.0, 5.0, L"IP"), 1);
    CgPointKV* own = group()->FindPoint(L"1");
    Pnt pnt;
    own->getPnt(&pnt);
    EXPECT_EQ(pnt.status, 1);
    EXPECT_EQ(pnt.key, static_cast<int>(own->GetKey()));
    EXPECT_EQ(pnt.GetDesc(), CString(L"IP"));

    CgPointsKV other(&TheLXDoc());
    struct Case {
        Object* parent;
        int type;
        int status;
    } cases[] = {{&other, 6, 3}, {&other, CgPointKV::kTypeDxfPoint, 2}, {nullptr, CgPointKV::kTypeDxfPoint, 2},
                 {nullptr, 6, 0}};
    for (const Case& c : cases) {
        CgPointKV p(c.parent);
        p.setType(c.type);
        p.SetKey(99);
        p.setName(L"X");
        p.setDesc(L"D");
        Pnt r;
        r.key = 5;
        p.getPnt(&r);
        EXPECT_EQ(r.status, c.status) << c.type;
        EXPECT_EQ(r.key, 0) << c.type;
        EXPECT_EQ(r.GetDesc(), CString(L"D"));
    }
}

TEST_F(ProjectPoints, CopiesAndOffsets)
{
    CgPointKV from;
    from.setName(L"A");
    from.setNorthing(1000.0);
    from.setEasting(500.0);
    from.setElevation(10.0);
    from.setCode(L"CP");
    from.setRole(7);

    CgPointKV to;
    to.SetGeodetic(45.0, -75.0, 100.0, 0.01, 0.02, 0.03);
    from.SetFromAzimuthDistance(25.0, 90.0, &to);
    EXPECT_NEAR(to.getEasting(), 525.0, 1e-9);
    EXPECT_NEAR(to.getNorthing(), 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(to.getElevation(), 10.0);
    EXPECT_EQ(to.getCode(), CString(L"CP"));
    EXPECT_EQ(to.getRole(), 7);
    EXPECT_DOUBLE_EQ(to.GetLat(), 45.0);  // a source without geodetic values leaves them
    EXPECT_FALSE(to.hasValue_Note());
    EXPECT_DOUBLE_EQ(from.getEasting(), 500.0);

    // Slope distance 10 at zenith 60 degrees to the south-west.
    from.SetFromAzimuthZenithDistance(10.0, 225.0, 60.0, &to);
    const double h = 10.0 * std::sin(M_PI / 3.0);
    EXPECT_NEAR(to.getNorthing(), 1000.0 - h / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(to.getEasting(), 500.0 - h / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(to.getElevation(), 15.0, 1e-9);

    // Without a target the point itself moves.
    from.SetFromAzimuthDistance(3.0, 0.0);
    EXPECT_NEAR(from.getNorthing(), 1003.0, 1e-9);
}

TEST_F(ProjectPoints, ImagesByRoleAndByStation)
{
    const int expected[][2] = {{0, -1}, {1, 39}, {2, 16}, {3, 35}, {4, 38}, {5, -1}, {6, 40}, {7, 36}, {8, 34}};
    for (const auto& [role, image] : expected) {
        CgPointKV p;
        p.setRole(role);
        EXPECT_EQ(p.GetPointImage(nullptr), image) << role;
    }
    ASSERT_EQ(project.store_point(L"STN", 0.0, 0.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"BS", 10.0, 0.0, 0.0), 1);
    CSetupManager* setup = project.app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    COrientate* o = setup->GetOrientate();
    o->stationPoint = group()->FindPoint(L"STN");
    o->backsightPoint = group()->FindPoint(L"BS");
    EXPECT_EQ(group()->FindPoint(L"STN")->GetPointImage(setup), 40);  // keyed in, not yet oriented
    o->stationSet = o->heightSet = o->backsightObserved = 1;
    EXPECT_EQ(group()->FindPoint(L"STN")->GetPointImage(setup), 10);
    EXPECT_EQ(group()->FindPoint(L"BS")->GetPointImage(setup), 11);
    o->Clear();
}

TEST_F(ProjectPoints, DisplayTextsOfStoredValues)
{
    CCgPointDBKV* table = group()->GetTable();
    EXPECT_EQ(table->FieldDisplayText(L"TIMESTAMP", L"2026-03-01T08:15:00"), CString(L"2026-03-01 08:15:00"));
    EXPECT_EQ(table->FieldDisplayText(L"ELEVATION", L""), CString());
    EXPECT_EQ(table->FieldDisplayText(L"STATE", L"3"), CString(L"existing"));
    EXPECT_EQ(table->FieldDisplayText(L"PNTGEO", L"1"), CString(L"point"));
    EXPECT_EQ(table->FieldDisplayText(L"NAME", L"7"), CString(L"7"));
    EXPECT_FALSE(table->FieldDisplayText(L"NORTH", L"1234.5").IsEmpty());
    EXPECT_NE(table->FieldDisplayText(L"LAT", L"-33.5").Find(L"33"), -1);
}

TEST(PointNumberRanges, UsedAndFreeLists)
{
    struct Case {
        std::vector<long> numbers;
        const wchar_t* used;
        const wchar_t* free;
    } cases[] = {
        {{1, 2, 3, 5, 6, 10, 11, 12}, L"  1-3,\r\n  5-6,\r\n  10-12", L"  4,\r\n  7-9,\r\n  13-"},
        {{7, 8, 9}, L"  7-9", L"  1-6,\r\n  10-"},
        {{1}, L"  1", L"  2-"},
        {{2, 4}, L"  2,\r\n  4", L"  1,\r\n  3,\r\n  5-"},
        {{10, 1, 2, 2}, L"  1-2,\r\n  10", L"  3-9,\r\n  11-"},
    };
    for (const Case& c : cases) {
        CString used, free;
        CgPointsKV::NumberRanges(c.numbers, used, free);
        EXPECT_EQ(used, CString(c.used));
        EXPECT_EQ(free, CString(c.free));
    }
}

TEST_F(ProjectPoints, SummaryOfTheProject)
{
    EXPECT_EQ(group()->PointSummary(), CString(CLoadStr(27614)));
    for (const wchar_t* name : {L"1", L"2", L"3", L"5", L"6", L"10", L"11", L"12"})
        ASSERT_EQ(project.store_point(name, 100.0 + std::wcstol(name, nullptr, 10), 200.0, 50.0 - std::wcstol(name, nullptr, 10)), 1);
    // Names that are no plain numbers count but stay out of the lists; the
    // last of them in the table closes nothing early.
    ASSERT_EQ(project.store_point(L"007", 5.0, 300.0, UNSET_VALUE), 1);
    ASSERT_EQ(project.store_point(L"ZZ", 150.0, 150.0, UNSET_VALUE), 1);
    const CString text = group()->PointSummary();
    EXPECT_NE(text.Find(L"10"), -1);
    EXPECT_NE(text.Find(L"  1-3,\r\n  5-6,\r\n  10-12"), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(L"  4,\r\n  7-9,\r\n  13-"), -1) << text.ToUtf8();
    // The smallest elevation is a real one, not the unset value.
    EXPECT_EQ(text.Find(L"-99999999"), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(L"38.0"), -1) << text.ToUtf8();
}

TEST_F(ProjectPoints, NearestPointsAndMarkers)
{
    ASSERT_EQ(project.store_point(L"A", 0.0, 0.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"B", 0.0, 0.002, 0.0), 1);
    ASSERT_EQ(project.store_point(L"C", 3.0, 4.0, 12.0), 1);
    CgPointsKV* g = group();
    CgPointKV* a = g->FindPoint(L"A");
    EXPECT_EQ(g->FindNearestPoint(0.001, a, 0), nullptr);
    EXPECT_EQ(g->FindNearestPoint(0.0021, a, 0), g->FindPoint(L"B"));
    EXPECT_EQ(g->FindNearestToCoordinate(5.0, 3.0, 4.0, 0.0, 0), g->FindPoint(L"C"));
    EXPECT_EQ(g->FindNearestToCoordinate(5.0, 0.0, 0.0, 0.0, 1), g->FindPoint(L"A"));
    EXPECT_EQ(g->FindNearestToCoordinate(5.0, 3.0, 4.0, 11.0, 1), g->FindPoint(L"C"));
    EXPECT_EQ(g->FindNearestToCoordinate(12.9, 0.0, 100.0, 0.0, 1), nullptr);

    // Stored points have markers in the group's segment; unknown codes share
    // the no-code style.
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        CgPointKV* p = g->FindPoint(name);
        ASSERT_NE(p->getNDCkey(), 0) << CString(name).ToUtf8();
        EXPECT_EQ(g->FindPointByKey(p->getNDCkey()), p);
    }
    EXPECT_NE(g->StyleKey(CString(CLoadStr(22087))), 0);
    EXPECT_EQ(g->FindPointByKey(0), nullptr);
}

TEST_F(ProjectPoints, JobPointGroupsAreKeyedAndUnloadedWhenCached)
{
    LXDocKV& job = TheLXDoc();
    auto make = [&](const wchar_t* name) {
        auto* g = new CgPointsKV(&job);
        g->setName(name);
        g->CreateSegment(name);
        return g;
    };
    job.AddPointGroup(make(L"Background"));
    job.AddPointGroup(make(L"Other"));
    // A second group of one name replaces the first.
    job.AddPointGroup(make(L"Background"));
    EXPECT_EQ(job.PointGroups().GetCount(), 2);

    CgPointsKV* held = nullptr;
    ASSERT_TRUE(job.PointGroups().Lookup(L"Background", held));
    EXPECT_NE(held->getNDCkey(), 0);
    held->setCache();
    CgPointsKV* other = nullptr;
    ASSERT_TRUE(job.PointGroups().Lookup(L"Other", other));
    job.PointGroups().UnloadCachedGroups();
    EXPECT_FALSE(held->isLoadedCache());
    EXPECT_EQ(held->getNDCkey(), 0);
    EXPECT_NE(other->getNDCkey(), 0);  // never loaded: left as it is
}

namespace {

GV_ITEM Cell(int row, int col, UINT state = 0)
{
    GV_DISPINFO info;
    info.item.row = row;
    info.item.col = col;
    info.item.nState = state;
    CgPointsKV::OnGridCell(&info, 0);
    return info.item;
}

}  // namespace

TEST_F(ProjectPoints, BrowserGridReadsTheSortedTable)
{
    ASSERT_EQ(project.store_point(L"20", 300.0, 10.0, 1.0, L"B"), 1);
    ASSERT_EQ(project.store_point(L"3", 100.0, 30.0, 2.0, L"A"), 1);
    ASSERT_EQ(project.store_point(L"100", 200.0, 20.0, 3.0, L"C"), 1);
    EXPECT_EQ(CgPointsKV::VisibleColumnCount(), 10);

    CGridCtrl grid;
    group()->AttachGrid(&grid, 0);
    EXPECT_EQ(grid.GetRowCount(), 4);
    // Name order by the right-aligned names: 3, 20, 100.
    EXPECT_EQ(Cell(1, 0).strText, CString(L"3"));
    EXPECT_EQ(Cell(3, 0).strText, CString(L"100"));
    EXPECT_EQ(Cell(1, 4).strText, CString(L"A"));
    EXPECT_TRUE(Cell(0, 0).nState & GVIS_SORTASC);
    EXPECT_EQ(Cell(1, 1).crBkClr, RGB(240, 240, 240));
    EXPECT_EQ(Cell(2, 1).crBkClr, RGB(255, 255, 255));
    EXPECT_EQ(Cell(1, 1, GVIS_FIXED).crBkClr, CLR_DEFAULT);
    EXPECT_TRUE(Cell(2, 3).nState & GVIS_READONLY);

    // Column 1 shows the first display coordinate: northing here.
    EXPECT_EQ(CgPointsKV::ColumnField(1), 3);
    group()->SortByColumn(&grid, 0, 1);
    EXPECT_EQ(Cell(1, 0).strText, CString(L"3"));   // northing 100
    EXPECT_EQ(Cell(3, 0).strText, CString(L"20"));  // northing 300
    EXPECT_TRUE(Cell(0, 1).nState & GVIS_SORTASC);
    group()->SortByColumn(&grid, 0, 1);
    EXPECT_EQ(Cell(1, 0).strText, CString(L"20"));
    EXPECT_TRUE(Cell(0, 1).nState & GVIS_SORTDESC);
    EXPECT_FALSE(Cell(0, 0).nState & (GVIS_SORTASC | GVIS_SORTDESC));

    // The selected row's point is the project's point of that name.
    grid.SetSelectedRange(2, 0, 2, 9);
    EXPECT_EQ(group()->GetSelectedPoint(&grid), group()->FindPoint(L"100"));

    // With easting first, column 1 shows and sorts by the easting.
    project.app().GetSurveyUtility()->SetCoordinateOrder(2);
    EXPECT_EQ(CgPointsKV::ColumnField(1), 4);
    group()->SortByColumn(&grid, 0, 1);
    EXPECT_EQ(Cell(1, 0).strText, CString(L"20"));  // easting 10
    project.app().GetSurveyUtility()->SetCoordinateOrder(1);
}

TEST_F(ProjectPoints, LineworkWrittenAsTheSourceDataOfOneSurface)
{
    const fs::path file = project.dir / "figures.xml";
    const char* kDumpChains = R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for s in root.iter("Surface"):
    print("surface", s.get("name"), "|", s.get("desc"), "|", len(list(s.iter("SourceData"))))
for c in root.iter("Chain"):
    print(";".join(k + "=" + v for k, v in c.attrib.items()), "|", c.text)
)";
    auto write = [&] {
        FStream out(W(file).GetString());
        out.write(L"<LandXML>");
        TheLXDoc().Figures().toXml(out);
        out.write(L"</LandXML>");
        EXPECT_TRUE(out.close());
        return dump("xml", kDumpChains, file);
    };
    // No linework: one surface with empty source data.
    std::string out = write();
    EXPECT_EQ(out, "surface " + std::string(CString(group()->getName()).ToUtf8()) + " | " +
                       std::string(CString(CLoadStr(27641)).ToUtf8()) + " | 1\n");

    CEdFcfDoc* codes = project.doc()->GetFeatureCodeDoc();
    FeatureControl* kerb = codes->AddCode(L"KERB");
    FeatureControl* hedge = codes->AddCode(L"HEDGE<&>");
    ASSERT_TRUE(kerb && hedge);
    hedge->slot4 = 1;
    for (const wchar_t* name : {L"1", L"2", L"3", L"A&B"})
        ASSERT_EQ(project.store_point(name, 10.0 + name[0], 20.0, 1.0), 1);
    CFigures& figures = *project.doc()->GetFigures();
    auto pnt = [&](const wchar_t* name) {
        Pnt p;
        project.store()->ReadPoint(&p, name);
        return p;
    };
    Pnt p1 = pnt(L"1"), p2 = pnt(L"2"), p3 = pnt(L"3"), p4 = pnt(L"A&B");
    FigInfo* first = figures.AddPoint(&p1, 2332, kerb, nullptr, 0, 0);
    figures.AddPoint(&p2, 2332, kerb, first, 0, 0);
    figures.AddPoint(&p3, 2332, kerb, first, 0, 0);
    FigInfo* second = figures.AddPoint(&p4, 2332, hedge, nullptr, 0, 0);
    figures.AddPoint(&p1, 2332, hedge, second, 0, 0);
    second->name = L"by \"the\" road";
    out = write();
    // One chain per figure in the project's list order, texts escaped; the
    // name is the code and the figure's sequence number.
    const std::string chainKerb = "name=KERB" + std::to_string(first->grp) +
                                  ";desc=KERB;code=KERB;DTMAttribute=ground | 1 2 3\n";
    const std::string chainHedge = "name=HEDGE<&>" + std::to_string(second->grp) +
                                   ";desc=by \"the\" road;code=HEDGE<&>;DTMAttribute=feature | A&B 1\n";
    EXPECT_NE(out.find(chainKerb), std::string::npos) << out;
    EXPECT_NE(out.find(chainHedge), std::string::npos) << out;
    EXPECT_LT(out.find(chainHedge), out.find(chainKerb)) << out;  // the newest figure heads the list
}

TEST_F(ProjectPoints, PickPointListsByNumberAndGivesTheChosenPoint)
{
    ASSERT_EQ(project.store_point(L"10", 300.0, 10.0, 1.0, L"B"), 1);
    ASSERT_EQ(project.store_point(L"2", 100.0, 30.0, UNSET_VALUE, L"A"), 1);
    ASSERT_EQ(project.store_point(L"1", 200.0, 20.0, 3.0, L"C"), 1);
    group()->FindPoint(L"10")->SetGeodetic(45.5, -75.25, 80.0, 0.01, 0.02, 0.03);

    CgPoint* chosen = group()->FindPoint(L"2");
    project.session().on<CSmartMenu>([&](WindowDriver& d) {
        CGridCtrl& grid = *dynamic_cast<CSmartMenu*>(d.wnd())->GetGridCtrl();
        EXPECT_EQ(dynamic_cast<CSmartMenu*>(d.wnd())->GetTitle(), CString(CLoadStr(27609)));
        ASSERT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetColumnCount(), 5);
        // Numeric order, the unset elevation left empty, the given point
        // preselected.
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"1"));
        EXPECT_EQ(grid.GetItemText(3, 0), CString(L"10"));
        EXPECT_EQ(grid.GetItemText(2, 4), CString());
        EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 2);
        kv::kits::test::click_cell(project.session(), grid, 3, 1);
        d.click(IDOK);
    });
    EXPECT_EQ(group()->PickPoint(&chosen, 0, CString()), 1);
    EXPECT_EQ(chosen, group()->FindPoint(L"10"));

    // Geodetic mode lists only the point that has geodetic values.
    project.session().on<CSmartMenu>([&](WindowDriver& d) {
        CGridCtrl& grid = *dynamic_cast<CSmartMenu*>(d.wnd())->GetGridCtrl();
        EXPECT_EQ(dynamic_cast<CSmartMenu*>(d.wnd())->GetTitle(), CString(L"Geodetic"));
        EXPECT_EQ(grid.GetColumnCount(), 11);
        ASSERT_EQ(grid.GetRowCount(), 2);
        EXPECT_NE(grid.GetItemText(1, 5), CString());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(group()->PickPoint(&chosen, 1, L"Geodetic"), 0);
    EXPECT_EQ(chosen, group()->FindPoint(L"10"));

    // OK without a selection chooses nothing.
    CgPoint* none = nullptr;
    project.session().on<CSmartMenu>([&](WindowDriver& d) { d.click(IDOK); });
    EXPECT_EQ(group()->PickPoint(&none, 0, CString()), 0);
    EXPECT_EQ(none, nullptr);
}

// A point keeps its time stamp and its rarer values apart from its common
// texts in memory, in a form of their own where they allow one: what the
// table holds comes back whole, with or without them, and written again it
// is the same record.
TEST_F(ProjectPoints, TimeStampsAndRareValuesComeBackFromTheTable)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* stamp;  // null: none set
        int state, geometry, dtm, role;
        bool set;              // whether the enumerations are set
    } cases[] = {
        {L"1", nullptr, 0, 0, 0, 0, false},
        {L"2", L"2026-12-16T14:30:05", 1, 2, 3, 4, true},
        {L"3", L"2026-12-16 14:30", 300, 1000, -200, 8, true},
        {L"4", L"0000-00-00T00:00:00", -1, 127, -128, 0, true},
        {L"5", L"2026-12-16T14:30:05Z", 0, 0, 0, 0, false},
    };
    CCgPointDBKV* table = group()->GetTable();
    ASSERT_NE(table, nullptr);
    for (const Case& c : cases) {
        CgPointKV p;
        p.setName(c.name);
        p.setNorthing(10.0);
        p.setEasting(20.0);
        if (c.stamp)
            p.setTimeStamp(c.stamp);
        if (c.set) {
            p.setState(c.state);
            p.setPointGeometry(c.geometry);
            p.setDTMAttribute(c.dtm);
            p.setRole(c.role);
        }
        ASSERT_EQ(table->RecAdd(&p), 1);
    }
    ASSERT_EQ(table->DBFlush(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CgPointKV read;
        ASSERT_TRUE(table->RecFind(c.name));
        table->RecToPoint(&read);
        EXPECT_EQ(read.hasValue_TimeStamp(), c.stamp != nullptr);
        EXPECT_EQ(read.getTimeStamp(), CString(c.stamp ? c.stamp : L""));
        EXPECT_EQ(read.getState(), c.state);
        // The table's "no geometry" is read as a point.
        EXPECT_EQ(read.getPointGeometry(), c.geometry == 0 ? 1 : c.geometry);
        EXPECT_EQ(read.getDTMAttribute(), c.dtm);
        EXPECT_EQ(read.getRole(), c.role);
        // Written back from the point's own form, the fields hold the
        // same bytes: the text padded with blanks, the numbers right-aligned.
        ASSERT_EQ(table->RecUpdate(&read, 1), 1);
        ASSERT_TRUE(table->RecFind(c.name));
        const auto raw = [table](CCgPointDB::FieldId id) {
            Field4& field = table->GetField(id);
            return std::string(field.ptr(), field.len());
        };
        std::string stamp = c.stamp ? CString(c.stamp).ToUtf8() : std::string();
        stamp.resize(32, ' ');
        EXPECT_EQ(raw(CCgPointDB::fTIMESTAMP), stamp);
        char number[8];
        std::snprintf(number, sizeof number, "%4d", c.state);
        EXPECT_EQ(raw(CCgPointDB::fSTATE), number);
        std::snprintf(number, sizeof number, "%4d", c.dtm);
        EXPECT_EQ(raw(CCgPointDB::fDTMATTRIB), c.set && c.dtm ? number : "    ");
    }
}
