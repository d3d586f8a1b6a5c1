// DXF drawings as background layers: listed with their layers, shown and
// hidden, remembered with the project, and taken out again.
#include <gtest/gtest.h>

#include <filesystem>

#include "../core/ExchangeProject.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCDxf.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "model/Units.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

// Takes a small DXF drawing through CBackGndMgrDlg: reading, listing, hiding, restoring from a
// configuration string, and removal. The drawing has a line on WALLS, a point on FENCE and a text
// on layer 0, each with its own northings, so the extents tell which layers are shown. The fixture
// writes it into the project's folder, and the tests add it to a manager and look at the records
// by kind. Two tests without the fixture check the tolerance compare and the match between a
// LandXML file's scale and the job's unit.
const char* kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nFENCE\n70\n0\n62\n3\n"
    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWALLS\n10\n100\n20\n200\n30\n0\n11\n140\n21\n230\n31\n0\n"
    "0\nPOINT\n8\nFENCE\n10\n120\n20\n210\n30\n0\n"
    "0\nTEXT\n8\n0\n10\n110\n20\n205\n30\n0\n40\n1\n1\nNote\n"
    "0\nENDSEC\n0\nEOF\n";

struct BackgroundDxf : ::testing::Test {
    ExchangeProject project;
    CBackGndMgrDlg manager;
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // TheLXDoc is reached globally rather than through the fixture, so DXF layers it still
        // holds are unloaded before the test adds its own.
        TheLXDoc().DXFLayers().CacheUnload();
        file = project.dir / "site.dxf";
        kvtest::write_bytes(file, kDrawing);
    }
    // Collects the records of one kind in the manager's order. The pointers are borrowed: the
    // manager owns the records, and a pointer is good only until its record is removed.
    std::vector<RecTree*> Records(int kind)
    {
        std::vector<RecTree*> out;
        for (const auto& r : manager.Layers())
            if (r->kind == kind)
                out.push_back(r.get());
        return out;
    }
    fs::path file;
};

}  // namespace

TEST(IsEqualTolerance, StrictOnBothSides)
{
    struct Case {
        double a, b, tolerance;
        bool equal;
    };
    // The difference must be less than the tolerance, not equal to it. 0.5 and 0.25 differ by
    // exactly 0.25, with no rounding in binary, and so are not equal at 0.25; at a tolerance of 0
    // even 1.0 does not equal itself.
    const Case cases[] = {
        {1.0, 1.0000005, 1e-6, true}, {1.0, 1.00001, 1e-6, false}, {1.0, 1.0, 0.0, false},
        {0.5, 0.25, 0.25, false},     {0.25, 0.5, 0.25, false},    {-3.0, -3.0, 1e-12, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEqualTol(c.a, c.b, c.tolerance), c.equal) << c.a << " " << c.b << " " << c.tolerance;
}

TEST(LandXmlUnits, TheFilesScaleAgainstTheJobsUnit)
{
    struct Case {
        double metresPerUnit;
        int jobUnit;
        bool matches;
    };
    // The international foot (0.3048 m) and the US survey foot (1200/3937 m)
    // are two units, 6.1e-7 m apart; only round-off is forgiven.
    const double usFoot = 1200.0 / 3937.0;
    // Job units 2 and 3 take the international foot, 4 and 5 the US survey foot.
    // 0.3048006096012192 is 1200/3937 to the last digits and matches; 0.3048006 is about 1e-8 off
    // and does not. The 1.0000005 row would pass a tolerance as loose as 1e-6, which would also
    // mix up the two feet.
    const Case cases[] = {
        {1.0, 1, true},           {0.3048, 2, true},        {0.3048, 3, true},     {usFoot, 4, true},
        {usFoot, 5, true},        {0.3048006096012192, 4, true},                  {0.3048006, 4, false},
        {1.0, 4, false},          {0.3048, 4, false},       {0.3048, 5, false},    {usFoot, 2, false},
        {usFoot, 3, false},       {0.3048, 1, false},       {1.0, 7, false},       {1.0000005, 1, false},
        {1.0 + 1e-15, 1, true},   {1.00001, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBackGndMgrDlg::LandXmlScaleMatches(c.metresPerUnit, c.jobUnit), c.matches)
            << c.metresPerUnit << " " << c.jobUnit;
    // A file without a unit element is read, and the surveyor told (the
    // words are checked where the program's texts are loaded).
    Units none;
    CBackGndMgrDlg manager;
    EXPECT_EQ(manager.CheckLandXmlUnits(none), 1);
    EXPECT_FALSE(manager.GetLastMessage().IsEmpty());
}

TEST_F(BackgroundDxf, AFileIsListedWithItsLayersSortedAndRemembered)
{
    // With an empty configuration every layer is shown and the text is on, which reads back as
    // "1".
    manager.AddDxfFile(W(file), CString());
    const auto files = Records(CBackGndMgrDlg::LayerKindDxfFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->label, CString(L"site.dxf"));
    const auto layers = Records(CBackGndMgrDlg::LayerKindDxfLayer);
    ASSERT_EQ(layers.size(), 3u);
    // The file's table has WALLS, 0, FENCE; the list is sorted by name.
    EXPECT_EQ(layers[0]->label, CString(L"0"));
    EXPECT_EQ(layers[1]->label, CString(L"FENCE"));
    EXPECT_EQ(layers[2]->label, CString(L"WALLS"));
    ASSERT_EQ(manager.GetLayerCount(), 1);
    EXPECT_EQ(manager.GetLayerConf(0), CString(L"1"));
    EXPECT_EQ(manager.GetLayerFile(0), CString(L"site.dxf"));

    BackgroundExtents all;
    manager.GetExtents(all);
    ASSERT_EQ(all.valid, 1);
    // Both limits come from the wall, which runs from (100, 200) to (140, 230).
    EXPECT_NEAR(all.minEast, 100, 1e-3);
    EXPECT_NEAR(all.maxNorth, 230, 1e-3);

    // Hiding the walls: the layer object goes, the extents shrink, the
    // configuration names it.
    layers[2]->visible = 0;
    // Setting visible only marks the record; this call carries it to the layer object, the extents
    // and the configuration.
    manager.ApplyVisibility();
    EXPECT_FALSE(layers[2]->dxfObject->isVisible());
    EXPECT_EQ(files[0]->visible, 1);
    EXPECT_EQ(manager.GetLayerConf(0), CString(L"1,WALLS"));
    BackgroundExtents some;
    manager.GetExtents(some);
    // Without the wall the point at northing 210 is the highest; the text lies at 205.
    EXPECT_NEAR(some.maxNorth, 210, 1e-3);

    // Taken out: no records, the layer objects keep no graphics.
    DXFObjectKV* walls = layers[2]->dxfObject;
    manager.RemoveDxfFile(files[0]);
    EXPECT_TRUE(Records(CBackGndMgrDlg::LayerKindDxfLayer).empty());
    EXPECT_EQ(manager.GetLayerCount(), 0);
    EXPECT_EQ(walls->getNDCkey(), 0);
}

TEST_F(BackgroundDxf, RestoredConfigurationSwitchesTextAndHidesLayers)
{
    struct Case {
        const wchar_t* conf;
        int textShown;
        int zeroShown, fenceShown, wallsShown;
    };
    // The leading field is the text switch, never a layer named 0 or 1.
    const Case cases[] = {
        {L"0", 0, 1, 1, 1},
        {L"1,0", 1, 0, 1, 1},
        {L"0,FENCE,WALLS", 0, 1, 0, 0},
        {L"1,FENC", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // A fresh manager for each case, so that the file is listed once and no earlier visibility
        // carries over.
        CBackGndMgrDlg restored;
        restored.AddDxfFile(W(file), c.conf);
        std::vector<RecTree*> layers, files;
        for (const auto& r : restored.Layers()) {
            if (r->kind == CBackGndMgrDlg::LayerKindDxfLayer)
                layers.push_back(r.get());
            if (r->kind == CBackGndMgrDlg::LayerKindDxfFile)
                files.push_back(r.get());
        }
        ASSERT_EQ(files.size(), 1u);
        ASSERT_EQ(layers.size(), 3u);
        EXPECT_EQ(files[0]->textShown, c.textShown) << CString(c.conf).ToUtf8();
        EXPECT_EQ(layers[0]->visible, c.zeroShown) << CString(c.conf).ToUtf8();
        EXPECT_EQ(layers[1]->visible, c.fenceShown) << CString(c.conf).ToUtf8();
        EXPECT_EQ(layers[2]->visible, c.wallsShown) << CString(c.conf).ToUtf8();
        // Names match whole: FENC hides nothing, and since no layer bears it, it is dropped when
        // the configuration is written again.
        EXPECT_EQ(restored.GetLayerConf(0), CString(c.conf) == L"1,FENC" ? CString(L"1") : CString(c.conf));
    }
}

TEST_F(BackgroundDxf, AFailedReadShowsTheReasonAndListsNothing)
{
    const fs::path cut = project.dir / "cut.dxf";
    // The first 120 bytes hold the complete layer table and stop at the group code before ENDSEC.
    // The three layers are thus in the data before it runs out, and still nothing may be listed.
    kvtest::write_bytes(cut, std::string(kDrawing).substr(0, 120));
    CString shown;
    // The prompt blocks AddDxfFile, so its answer is queued first; the text is copied out while
    // the window exists and checked afterwards.
    project.session().on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
        shown = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    manager.AddDxfFile(W(cut), CString());
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(shown.ToUtf8().find("end-of-file"), std::string::npos) << shown.ToUtf8();
    EXPECT_TRUE(Records(CBackGndMgrDlg::LayerKindDxfFile).empty());
    EXPECT_EQ(manager.GetLayerCount(), 0);
}
