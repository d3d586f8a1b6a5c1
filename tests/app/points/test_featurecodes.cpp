// The feature-code list read from the project's automap file, and the
// feature attribute definitions of a ".fea" file.
#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "compute/FeatureControl.h"

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

const char* kHeader =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,"
    "CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

// Each test writes its input into dir and loads it by full path into a document of its own, so no
// list carries over from one test to the next.
class FeatureCodes : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use dir without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
    ProjectTestApp app;
};

TEST_F(FeatureCodes, ListLoadsCodesWithTheirAttributes)
{
    std::string text = kHeader;
    // Column 11 holds 1, which gives line flag 'y'; column 16 holds 1, which gives spline 0. KERB
    // below leaves column 16 empty and gets spline 1.
    text += "FENCE,Fence line,,,,,,,,,,1,FENCES,,3,,1,,\n";           // straight lines
    text += "KERB, \"Kerb top\" ,,,,,,,,,,1,,,,,,,\n";                 // spline, layer "0"
    text += "TREE,Tree\n";                                            // defaults
    text += "\n";                                                     // a blank line is an entry
    // The values run past the nineteen named columns: 5, 0.12345, 7 and 1 stand in columns 20 to
    // 23 and 12 in column 31. They come back as marker symbol, size, colour, slot4 and flag3, so
    // one comma more or less here shifts them all.
    text += "BLDG,Building,,,,,,,,,,0,,,,,1,,,,5,0.12345,7,1,,,,,,,,12\n";
    text += std::string(60, 'L') + ",long code\n";
    // A line longer than a code line is cut, not split into two entries.
    text += "WALL,Wall" + std::string(700, ',') + "tail\n";
    const std::string path = dir.file("Job1_automap.csv");
    TempDir::write(path, text);

    CEdFcfDoc codes;
    EXPECT_EQ(codes.FindCode(L""), nullptr);  // empty until loaded
    ASSERT_EQ(codes.Load(W(path)), 1);
    // Seven lines follow the header, the blank one included, and the no-code entry makes eight.
    EXPECT_EQ(codes.GetCount(), 8);
    EXPECT_NE(codes.FindCode(L"WALL"), nullptr);
    EXPECT_EQ(codes.FindCode(L"tail"), nullptr);
    EXPECT_EQ(codes.GetHeader() + L"\n", CString::FromAnsi(kHeader));

    // The blank line is an entry too, yet an empty code must find the no-code entry. Its line flag
    // is a capital 'N', unlike the small 'n' of TREE and BLDG, so a comparison with case tells
    // them apart.
    FeatureControl* none = codes.FindCode(L"");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none, codes.GetNoCodeEntry());
    EXPECT_EQ(none->c.lineFlag, L'N');

    // The file has FENCE in capitals; the lookup ignores case.
    FeatureControl* fence = codes.FindCode(L"fence");
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->code, CString(L"FENCE"));
    EXPECT_EQ(fence->description, CString(L"Fence line"));
    EXPECT_EQ(fence->numberText, CString(L"1"));
    EXPECT_EQ(fence->c.lineFlag, L'y');
    EXPECT_EQ(fence->c.spline, 0);
    EXPECT_EQ(fence->c.layer, CString(L"FENCES"));
    EXPECT_EQ(fence->c.lineColour, 3);

    // Blanks and the enclosing quotes go.
    FeatureControl* kerb = codes.FindCode(L"KERB");
    ASSERT_NE(kerb, nullptr);
    EXPECT_EQ(kerb->description, CString(L"Kerb top"));
    EXPECT_EQ(kerb->c.spline, 1);
    EXPECT_EQ(kerb->c.layer, CString(L"0"));

    FeatureControl* tree = codes.FindCode(L"TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->c.lineFlag, L'n');
    EXPECT_EQ(tree->c.spline, 0);
    // The TREE line ends after its description, so symbol 2 and colour 0 are defaults and not
    // values read from the file.
    EXPECT_EQ(tree->b.markerSymbol, 2);
    EXPECT_EQ(tree->b.markerColour, 0);

    FeatureControl* bldg = codes.FindCode(L"BLDG");
    ASSERT_NE(bldg, nullptr);
    EXPECT_EQ(bldg->c.lineFlag, L'n');
    EXPECT_EQ(bldg->b.markerSymbol, 5);
    EXPECT_FLOAT_EQ(bldg->b.markerSize, 0.12f);  // four characters of "0.12345"
    EXPECT_EQ(bldg->b.markerColour, 7);
    EXPECT_EQ(bldg->slot4, 1);
    EXPECT_EQ(bldg->flag3, 12);

    // The file gives this code 60 letters, and it is found under the first 50.
    EXPECT_NE(codes.FindCode(CString(std::wstring(50, L'L').c_str())), nullptr);
    EXPECT_EQ(codes.FindCode(L"NOPE"), nullptr);
    // FindCode answers null for an unknown code, while GetCodeOrDefault falls back to the no-code
    // entry.
    EXPECT_EQ(codes.GetCodeOrDefault(L"NOPE"), none);

    // A path that is no CSV file changes nothing; a file that cannot be
    // opened answers -1 and changes nothing either.
    EXPECT_EQ(codes.Load(W(dir.file("codes.txt"))), 0);
    EXPECT_EQ(codes.Load(W(dir.file("missing.csv"))), -1);
    // Checked after both refused loads: the eight entries are still those of the first file.
    EXPECT_EQ(codes.GetCount(), 8);
}

// A list saved in the office as UTF-8, with its mark or without, reads as
// it was written, as does a line in the ANSI code page; the mark is no part
// of the header.
TEST_F(FeatureCodes, ListsInUtf8AndInTheAnsiCodePageReadAsWritten)
{
    for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string()}) {
        const std::string path = dir.file("Words_automap.csv");
        // The literals are split because C, c and e are hex digits and would otherwise be taken
        // into the escape before them. The first code line is UTF-8, but in the second a lone DF
        // byte followed by e is not valid UTF-8, so one encoding chosen for the whole file would
        // misread one of the two.
        TempDir::write(path, mark + kHeader + "BR\xC3\x9C" "CKE,Br\xC3\xBC" "ckenpfeiler\nSTRASSE,Stra\xDF" "e\n");
        CEdFcfDoc codes;
        ASSERT_EQ(codes.Load(W(path)), 1);
        EXPECT_EQ(codes.GetHeader() + L"\n", CString::FromAnsi(kHeader));
        FeatureControl* bridge = codes.FindCode(L"BR\u00DCCKE");
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(bridge->description, CString(L"Br\u00FCckenpfeiler"));
        FeatureControl* street = codes.FindCode(L"STRASSE");
        ASSERT_NE(street, nullptr);
        EXPECT_EQ(street->description, CString(L"Stra\u00DFe"));
    }
}

TEST_F(FeatureCodes, HeaderOnlyListHasTheNoCodeEntryAlone)
{
    // The extension in capitals is accepted as well, where codes.txt above was refused with 0.
    const std::string path = dir.file("a.CSV");
    TempDir::write(path, kHeader);
    CEdFcfDoc codes;
    ASSERT_EQ(codes.Load(W(path)), 1);
    EXPECT_EQ(codes.GetCount(), 1);
    EXPECT_EQ(codes.FindCode(L"X"), nullptr);
    EXPECT_EQ(codes.GetCodeOrDefault(L"X"), codes.GetNoCodeEntry());
    FeatureControl* added = codes.AddCode(L"NEW");
    EXPECT_EQ(codes.FindCode(L"new"), added);
    // An added code takes its own name as layer, whereas the loaded KERB line with an empty layer
    // column got "0".
    EXPECT_EQ(added->c.layer, CString(L"NEW"));
}

TEST(FeatureColumns, ExtractionRules)
{
    const CString line = L"A, b ,\"quoted\" ,(null),x\ty,";
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 0, 64), CString(L"A"));
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 1, 64), CString(L"b"));
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 2, 64), CString(L"quoted"));
    // The word (null) in a column reads as empty, the same answer as for column 9, which lies past
    // the end of the line.
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 3, 64), CString());
    // A tab ends the value, so x is kept and y is dropped.
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 4, 64), CString(L"x"));
    EXPECT_EQ(CEdFcfDoc::GetColumn(line, 9, 64), CString());
    // The limit counts the characters kept, with no place set aside for a terminator: 4 gives all
    // of "abcd".
    EXPECT_EQ(CEdFcfDoc::GetColumn(L"abcdef", 0, 4), CString(L"abcd"));
}

TEST_F(FeatureCodes, AttributeDefinitionsOfTheWorkedExample)
{
    const std::string path = dir.file("trees.fea");
    TempDir::write(path,
                   "$F1,\n"
                   "Tree,,1,,,,TREES,\n"
                   "1,Species,20,\n"
                   "100,SPECIES_1,1,Oak,\n"
                   "2,Height,2,50,0,1.5,\n"
                   "3,Condition,2,1,Good,0,,Poor,0,,\n"
                   "3,Type,2,2,Oak,0,,Pine,2,,Red,White,\n"
                   "500,Surveyed,SURVEYED,0,TRUE,\n"
                   "$F3,\n"
                   "Ignored,\n"
                   "$F2,\n"
                   "Pole,,3,\n"
                   "1,Note,12\n");
    CFeatureDB db;
    ASSERT_EQ(db.LoadDefinitions(W(path)), 1);
    ASSERT_EQ(db.GetFeatureCount(), 2);
    // GetFeature's result is held by value here, but the attributes are reached through a pointer.
    // For an index out of range, such as 5 below, that pointer is null and must be checked before
    // use.
    const structFEAT tree = db.GetFeature(0);
    EXPECT_EQ(tree.name, CString(L"Tree"));
    EXPECT_EQ(tree.label, CString(L"TREES"));
    EXPECT_EQ(tree.shapeType, structFEAT::kPoint);
    ASSERT_EQ(tree.AttributeCount(), 5);
    // Two lines make this attribute: the "1," line gives the length 20, and the "100," line after
    // it changes that same attribute, setting field name, mode and default. Six lines thus give
    // five attributes.
    const structATTR& species = (*tree.attributes)[0];
    EXPECT_EQ(species.fieldName, CString(L"SPECIES_1"));
    EXPECT_EQ(species.mode, 1);
    EXPECT_EQ(species.text.maxLength, 20);
    EXPECT_EQ(species.text.defaultValue, CString(L"Oak"));
    const structATTR& height = (*tree.attributes)[1];
    EXPECT_EQ(height.fieldName, CString(L"HEIGHT"));
    // The maximum comes before the minimum in the file: 2 decimals, then 50, 0 and the default
    // 1.5.
    EXPECT_DOUBLE_EQ(height.numeric.maximum, 50.0);
    EXPECT_DOUBLE_EQ(height.numeric.minimum, 0.0);
    EXPECT_DOUBLE_EQ(height.numeric.defaultValue, 1.5);
    // 50.00 takes five characters and the width is one more.
    EXPECT_EQ(CFeatureDB::NumericWidth(height.numeric), 6);
    const structATTR& condition = (*tree.attributes)[2];
    ASSERT_EQ(condition.menu.size(), 2u);
    EXPECT_EQ(condition.menu[0].text, CString(L"Good"));
    EXPECT_EQ(condition.menu[0].isDefault, 1);
    const structATTR& type = (*tree.attributes)[3];
    // The file lists two items, but Pine has two sub-items, and each becomes an entry of its own:
    // Oak, Pine - Red, Pine - White. The default number 2 counts from 1 and lands on menu[1].
    ASSERT_EQ(type.menu.size(), 3u);
    EXPECT_EQ(type.menu[1].text, CString(L"Pine - Red"));
    EXPECT_EQ(type.menu[1].isDefault, 1);
    EXPECT_EQ(type.menu[2].text, CString(L"Pine - White"));
    const structATTR& surveyed = (*tree.attributes)[4];
    EXPECT_EQ(surveyed.kind, structATTR::kLogical);
    EXPECT_EQ(surveyed.logical.defaultValue, 1);

    const structFEAT pole = db.GetFeature(1);
    EXPECT_EQ(pole.name, CString(L"Pole"));
    // The Pole line leaves the label column empty, so the name serves as label.
    EXPECT_EQ(pole.label, CString(L"Pole"));
    EXPECT_EQ(pole.shapeType, structFEAT::kArea);
    ASSERT_EQ(pole.AttributeCount(), 1);
    EXPECT_EQ((*pole.attributes)[0].text.maxLength, 0);  // no comma after 12

    // The marker out of sequence and the line after it were passed over.
    EXPECT_EQ(db.GetSkippedLines(), (std::vector<int>{9, 10}));
    EXPECT_EQ(db.GetFeature(5).name, CString());
    EXPECT_EQ(db.GetFeature(5).attributes, nullptr);
    // The leading digit and the hyphen are dropped, the space becomes an underscore, letters turn
    // to capitals, and the result is cut at ten characters, the longest field name an xBase table
    // holds.
    EXPECT_EQ(CFeatureDB::MakeFieldName(L"1st Tree-Height (m)"), CString(L"ST_TREEHEI"));
    EXPECT_EQ(db.LoadDefinitions(W(dir.file("missing.fea"))), 0);
    // Unlike the code list, which survives a failed load, the definitions are emptied by one.
    EXPECT_EQ(db.GetFeatureCount(), 0);
}

}  // namespace
