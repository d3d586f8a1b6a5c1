// The automap list following each style change of the attribute dialog: the
// file re-read by Python's csv reader, refused values leaving it alone,
// rows padded as read, and every code with a style segment of its own.
#include <gtest/gtest.h>

#include <string>

#include "../core/ExchangeProject.h"
#include "../points/Readers.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "nvgraphics/GraphicsDatabase.h"

using kvtest::ExchangeProject;
using kvtest::W;

namespace {

// Loads a small list into a project, changes entries through their Change methods and has Python
// read the file back, so the row checks see what reached the disk and not only what memory holds.
// SetUp writes kList afresh for every test and loads it through codes; the tests then reach the
// entries through list(). The header has three fields, FENCE nineteen and TREE two, which lets
// padding be told from given fields.
const std::string kList = "KEY,DESC TEXT,DESC LAYER\n"
                          "FENCE,Fence line,,,,,,,,,,1,FENCES,,3,,1,,\n"
                          "TREE,Tree\n";

// Row k of the file as csv reads it: its field count, then fields 1, 11,
// 12, 14, 20, 21, 22 and 23.
const char* kRow = R"(import sys, csv
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="latin-1")))
r = rows[int(sys.argv[2])]
print(len(rows), len(r), "|".join(r[i] if i < len(r) else "" for i in (0, 1, 11, 12, 14, 20, 21, 22, 23)))
)";

struct AutomapChanges : ::testing::Test {
    // Declared first, so the project is there before codes is constructed and outlives it.
    ExchangeProject project;
    std::filesystem::path path;
    CEdFcfDoc codes;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        path = project.dir / "Codes_automap.csv";
        kvtest::write_bytes(path, kList);
        ASSERT_EQ(codes.Load(W(path)), 1);
    }
    AutomapCollectionKV& list() { return TheLXDoc().Automap(); }
    // Reads the file anew on each call, so a change must have been saved by the time its Change
    // method returns.
    std::string row(int k)
    {
        return kvtest::python("csv", kRow, kvtest::quoted(path.string()) + " " + std::to_string(k));
    }
};

}  // namespace

TEST_F(AutomapChanges, EveryChangeReachesTheFileAndRefusedOnesDoNot)
{
    AutomapObjectKV* tree = list().Find(L"TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->ChangeLineWeight(0.5));
    EXPECT_TRUE(tree->ChangeMarkerSymbol(27));  // drawn as symbol 10, kept as given
    EXPECT_TRUE(tree->ChangeMarkerColour(5));
    EXPECT_TRUE(tree->ChangeLineColour(200));
    EXPECT_TRUE(tree->ChangeDescription(L"Tree trunk"));
    EXPECT_TRUE(tree->ChangeLayer(L"VEG"));
    tree->getFeature()->c.lineFlag = L'Y';
    tree->ChangeLineFlag(true);
    tree->getFeature()->slot4 = 1;
    tree->ChangeSurfaceFlag(true);
    // Three rows in the file and 32 fields in this one, though TREE was given with two. The marker
    // symbol is written as 27, the value passed in, while the record holds 10.
    const std::string changed = "3 32 TREE|Tree trunk|1|VEG|200|27|0.500000|5|1\n";
    EXPECT_EQ(row(2), changed);
    EXPECT_EQ(tree->getFeature()->b.markerSymbol, 10);

    // Refused values change neither the record nor the file.
    EXPECT_FALSE(tree->ChangeLineWeight(10.0));
    EXPECT_FALSE(tree->ChangeLineWeight(0.0));
    EXPECT_FALSE(tree->ChangeLineWeight(-0.5));
    EXPECT_FALSE(tree->ChangeMarkerColour(256));
    EXPECT_FALSE(tree->ChangeMarkerColour(-1));
    EXPECT_FALSE(tree->ChangeLineColour(-3));
    // A comma would split the field in two and a quote would upset the quoting of the row, so
    // texts with either are refused.
    EXPECT_FALSE(tree->ChangeDescription(L"Oak, old"));
    EXPECT_FALSE(tree->ChangeLayer(L"VEG \"A\""));
    EXPECT_TRUE(tree->ChangeLineWeight(9.99));
    EXPECT_EQ(row(2), "3 32 TREE|Tree trunk|1|VEG|200|27|9.990000|5|1\n");
    EXPECT_FLOAT_EQ(tree->getFeature()->b.markerSize, 9.99f);
    EXPECT_EQ(tree->getFeature()->description, CString(L"Tree trunk"));

    // The file keeps its own order: header, then the rows as read.
    EXPECT_EQ(row(0).substr(0, 5), "3 3 K");
    EXPECT_EQ(row(1).substr(0, 10), "3 32 FENCE");
}

TEST_F(AutomapChanges, RowsAndFields)
{
    AutomapObjectKV* tree = list().Find(L"TREE");
    ASSERT_NE(tree, nullptr);
    // Ten fields are padded to 32, and the last one given reads back as J without the line end.
    tree->SetRow(L"A,B,C,D,E,F,G,H,I,J\r\n");
    EXPECT_EQ(tree->CountFields(), 32);
    EXPECT_EQ(tree->GetField(9), CString(L"J"));
    CString forty = L"X";
    for (int i = 1; i < 40; ++i)
        forty += L",";
    // X and 39 commas make 40 fields: a row longer than 32 is not cut.
    tree->SetRow(forty);
    EXPECT_EQ(tree->CountFields(), 40);

    AutomapObjectKV probe(nullptr, nullptr, L"a,b,c");
    probe.SetRow(L"a,b,c");
    probe.SetField(1, L"middle");
    EXPECT_EQ(probe.GetField(0), CString(L"a"));
    EXPECT_EQ(probe.GetField(1), CString(L"middle"));
    EXPECT_EQ(probe.GetField(2), CString(L"c"));
    probe.SetFieldFloat(2, 0.25);
    EXPECT_EQ(probe.GetField(2), CString(L"0.250000"));
}

TEST_F(AutomapChanges, NewCodesAndTheirStyleSegments)
{
    int added = 0;
    // An empty code is refused as well as one with a comma or quote, and a refusal leaves the
    // added flag at 0.
    EXPECT_EQ(list().FindOrAdd(L""), nullptr);
    EXPECT_EQ(list().FindOrAdd(L"A,B", &added), nullptr);
    EXPECT_EQ(list().FindOrAdd(L"A\"B", &added), nullptr);
    EXPECT_EQ(added, 0);
    const int count = list().GetCount();

    AutomapObjectKV* slash = list().FindOrAdd(L"A/B", &added);
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(added, 1);
    added = 0;
    AutomapObjectKV* dash = list().FindOrAdd(L"A-B", &added);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(list().FindOrAdd(L"A/B", &added), slash);
    EXPECT_EQ(list().GetCount(), count + 2);
    // Two codes never share a style segment.
    EXPECT_NE(slash->getFeature()->slot2, 0);
    EXPECT_NE(dash->getFeature()->slot2, 0);
    EXPECT_NE(slash->getFeature()->slot2, dash->getFeature()->slot2);
    EXPECT_NE(AutomapObjectKV::StyleName(L"A/B"), AutomapObjectKV::StyleName(L"A-B"));
    EXPECT_NE(AutomapObjectKV::StyleName(L"A=B"), AutomapObjectKV::StyleName(L"A\"B"));
    EXPECT_EQ(slash->GetField(0), CString(L"A/B"));
    EXPECT_EQ(slash->CountFields(), 32);

    // Unloading deletes the style segments with the entries.
    const long key = dash->getFeature()->slot2;
    list().CacheUnload();
    EXPECT_EQ(list().GetCount(), 0);
    EXPECT_FALSE(nvgraphics::GraphicsDatabase::Default().IsValidKey(static_cast<nvgraphics::Key>(key)));
}
