// The DXF background reader on small drawings, one per case: what is drawn,
// in which layer, and what a failed read leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../core/ExchangeProject.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCDxf.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "CancelTap.h"
#include "ui/CLoadStr.h"
#include "nvgraphics/GraphicsDatabase.h"

using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

// Wraps entity text in the smallest drawing the tests need. DXF text is pairs of lines, a group
// code and then its value, so both arguments must be whole pairs ending in a newline, or the pairs
// after them shift by one. The TABLES section is left out when no layer entries are given:
// Drawing("") is an empty ENTITIES section followed by EOF.
std::string Drawing(const std::string& entities, const std::string& tables = std::string())
{
    std::string out;
    if (!tables.empty())
        out += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + tables + "0\nENDTAB\n0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The layer collection belongs to the open document, not to the fixture, so layers add up over the
// reads of one test until CacheUnload is called.
struct DxfRead : ::testing::Test {
    ExchangeProject project;
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // Starts from an empty collection; the tests that check GetCount rely on it.
        layers().CacheUnload();
    }
    DXFCollectionKV& layers() { return TheLXDoc().DXFLayers(); }
    nvgraphics::GraphicsDatabase& db() { return *DPDatabase(); }
    // Goes through a real file in the project folder and hands back the reader's result: 1 for a
    // completed read, 0 for a failed one.
    int Read(const std::string& text, const char* name = "t.dxf")
    {
        const fs::path file = project.dir / name;
        kvtest::write_bytes(file, text);
        return layers().Reader().ReadFile(W(file));
    }
    // Null when the collection has no layer of that name, which the tests use to check that a
    // layer is gone.
    DXFObjectKV* layer(const wchar_t* name)
    {
        DXFObjectKV* found = nullptr;
        return layers().Lookup(name, found) ? found : nullptr;
    }
    // The items of the layer's segment and below, of one kind.
    std::vector<nvgraphics::Geometry> items(const wchar_t* name, nvgraphics::GeometryKind kind)
    {
        std::vector<nvgraphics::Geometry> out;
        DXFObjectKV* l = layer(name);
        // An unknown layer gives an empty list, so a count of 0 does not tell a missing layer from
        // one with nothing drawn in it.
        if (!l)
            return out;
        std::vector<nvgraphics::Key> pending{static_cast<nvgraphics::Key>(l->getNDCkey())};
        // Walks the segment tree with an explicit stack. A segment's own items come before those
        // of its subsegments and keep the order GeometryOf gives, which the tests that index
        // lines[0] or texts[1] depend on.
        while (!pending.empty()) {
            const nvgraphics::Key k = pending.back();
            pending.pop_back();
            for (const nvgraphics::Geometry& g : db().GeometryOf(k))
                if (g.kind == kind)
                    out.push_back(g);
            // Needed because an entity with its own colour is put in a subsegment; looking at the
            // layer's segment alone would miss it.
            for (nvgraphics::Key c : db().Subsegments(k))
                pending.push_back(c);
        }
        return out;
    }
    // Coordinates read back from the drawing are relative to this model's origin, so tests add
    // GetOriginX and GetOriginY before comparing with the numbers in the file.
    NDCModel& model() { return CgPointsKV::DrawingModel(); }
};

}  // namespace

TEST_F(DxfRead, HeaderOnlyReadsAndDrawsNothing)
{
    // There is neither a TABLES nor an ENTITIES section, and a 999 comment stands between ENDSEC
    // and EOF; the read still counts as completed.
    EXPECT_EQ(Read("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n999\ncomment\n0\nEOF\n"), 1);
    EXPECT_EQ(layers().GetCount(), 0);
}

TEST_F(DxfRead, ShortLinesTinyArcsAndPaperSpaceAreNotDrawn)
{
    struct Case {
        const char* entity;
        int lines, arcs;
    };
    // A line of 0.005 is dropped and one of 0.02 is drawn. Group 67 with value 1 marks paper
    // space, so that line goes although it is 5 long. The first arc spans 0.05 degrees at radius
    // 5, a length of about 0.0044. The last one ends at a smaller angle than it starts and must be
    // taken as a sweep of 20 degrees.
    const Case cases[] = {
        {"0\nLINE\n8\nL\n10\n0\n20\n0\n30\n0\n11\n0.005\n21\n0\n31\n0\n", 0, 0},
        {"0\nLINE\n8\nL\n10\n0\n20\n0\n30\n0\n11\n0.02\n21\n0\n31\n0\n", 1, 0},
        {"0\nLINE\n8\nL\n67\n1\n10\n0\n20\n0\n30\n0\n11\n5\n21\n0\n31\n0\n", 0, 0},
        {"0\nARC\n8\nL\n10\n0\n20\n0\n30\n0\n40\n5\n50\n10\n51\n10.05\n", 0, 0},
        {"0\nARC\n8\nL\n10\n0\n20\n0\n30\n0\n40\n5\n50\n350\n51\n10\n", 0, 1},
    };
    for (const Case& c : cases) {
        // Every case draws in layer L, so without this the counts would include earlier cases.
        // Nothing is unloaded after the last case: the check below the loop reads its arc, so that
        // case must stay last.
        layers().CacheUnload();
        ASSERT_EQ(Read(Drawing(c.entity)), 1) << c.entity;
        EXPECT_EQ(items(L"L", nvgraphics::GeometryKind::Polyline).size(), static_cast<std::size_t>(c.lines)) << c.entity;
        EXPECT_EQ(items(L"L", nvgraphics::GeometryKind::CircularArc).size(), static_cast<std::size_t>(c.arcs))
            << c.entity;
    }
    // The arc from 350 to 10 degrees runs counter-clockwise through 0: its
    // middle lies on the x axis.
    const auto arcs = items(L"L", nvgraphics::GeometryKind::CircularArc);
    ASSERT_EQ(arcs.size(), 1u);
    double p[9] = {};
    // Fills three points of x, y, z: the start at p[0], a point midway at p[3] and the end at
    // p[6].
    DPShowCircularArc(arcs[0].key, &p[0], &p[3], &p[6]);
    EXPECT_NEAR(p[3] + model().GetOriginX(), 5.0, 1e-9);
    EXPECT_NEAR(p[4] + model().GetOriginY(), 0.0, 1e-9);
}

TEST_F(DxfRead, BulgesBecomeArcsBetweenStraightRuns)
{
    // Open: (0,0) (1,0) bulge 1 (1,1) (2,1).
    ASSERT_EQ(Read(Drawing("0\nPOLYLINE\n8\nP\n66\n1\n70\n0\n"
                           "0\nVERTEX\n8\nP\n10\n0\n20\n0\n30\n0\n"
                           "0\nVERTEX\n8\nP\n10\n1\n20\n0\n30\n0\n42\n1\n"
                           "0\nVERTEX\n8\nP\n10\n1\n20\n1\n30\n0\n"
                           "0\nVERTEX\n8\nP\n10\n2\n20\n1\n30\n0\n"
                           "0\nSEQEND\n8\nP\n")),
              1);
    // The same offsets serve the second drawing further down, so the test also relies on the
    // origin staying put over CacheUnload and another read.
    const double ox = model().GetOriginX(), oy = model().GetOriginY();
    const auto lines = items(L"P", nvgraphics::GeometryKind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    // The arc cuts the four vertices into two runs: the first ends where the arc starts, the
    // second begins where it ends.
    const double expected[2][4] = {{0, 0, 1, 0}, {1, 1, 2, 1}};
    for (int i = 0; i < 2; ++i) {
        double pts[6] = {};
        int n = 0;
        DPShowPolyline(lines[static_cast<std::size_t>(i)].key, &n, pts);
        ASSERT_EQ(n, 2);
        EXPECT_NEAR(pts[0] + ox, expected[i][0], 1e-9);
        EXPECT_NEAR(pts[1] + oy, expected[i][1], 1e-9);
        EXPECT_NEAR(pts[3] + ox, expected[i][2], 1e-9);
        EXPECT_NEAR(pts[4] + oy, expected[i][3], 1e-9);
    }
    // Bulge 1: a half circle from (1,0) to (1,1) about (1,0.5), bulging to
    // the right of the direction of travel's left: counter-clockwise, so
    // through (1.5, 0.5).
    const auto arcs = items(L"P", nvgraphics::GeometryKind::CircularArc);
    ASSERT_EQ(arcs.size(), 1u);
    double a[9] = {};
    DPShowCircularArc(arcs[0].key, &a[0], &a[3], &a[6]);
    EXPECT_NEAR(a[0] + ox, 1, 1e-9);
    EXPECT_NEAR(a[1] + oy, 0, 1e-9);
    EXPECT_NEAR(a[3] + ox, 1.5, 1e-9);
    EXPECT_NEAR(a[4] + oy, 0.5, 1e-9);
    EXPECT_NEAR(a[6] + ox, 1, 1e-9);
    EXPECT_NEAR(a[7] + oy, 1, 1e-9);

    // A negative bulge turns the other way; an LWPOLYLINE carries bulges too.
    layers().CacheUnload();
    ASSERT_EQ(Read(Drawing("0\nLWPOLYLINE\n8\nQ\n90\n2\n70\n0\n10\n0\n20\n0\n42\n-1\n10\n2\n20\n0\n")), 1);
    const auto cw = items(L"Q", nvgraphics::GeometryKind::CircularArc);
    ASSERT_EQ(cw.size(), 1u);
    DPShowCircularArc(cw[0].key, &a[0], &a[3], &a[6]);
    // From (0,0) to (2,0) with bulge -1 is a clockwise half circle about (1,0) with radius 1, so
    // its middle is (1,1); a bulge of 1 would put it at (1,-1).
    EXPECT_NEAR(a[3] + ox, 1, 1e-9);
    EXPECT_NEAR(a[4] + oy, 1, 1e-9);
}

TEST_F(DxfRead, ClosedPolylineEndsWhereItStarted)
{
    // Group 70 with value 1 on the POLYLINE closes it.
    ASSERT_EQ(Read(Drawing("0\nPOLYLINE\n8\nC\n66\n1\n70\n1\n"
                           "0\nVERTEX\n8\nC\n10\n0\n20\n0\n30\n0\n"
                           "0\nVERTEX\n8\nC\n10\n4\n20\n0\n30\n0\n"
                           "0\nVERTEX\n8\nC\n10\n4\n20\n3\n30\n0\n"
                           "0\nSEQEND\n8\nC\n")),
              1);
    const auto lines = items(L"C", nvgraphics::GeometryKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    double pts[12] = {};
    int n = 0;
    DPShowPolyline(lines[0].key, &n, pts);
    // Three vertices come back as four points, the last repeating the first: pts[9] and pts[10]
    // are the x and y of the fourth. Both ends are relative to the same origin, so it need not be
    // added.
    ASSERT_EQ(n, 4);
    EXPECT_DOUBLE_EQ(pts[9], pts[0]);
    EXPECT_DOUBLE_EQ(pts[10], pts[1]);
}

TEST_F(DxfRead, LayerTableFlagsColoursAndLimits)
{
    const std::string table = "0\nLAYER\n2\nFROZEN\n70\n1\n62\n1\n"
                              "0\nLAYER\n2\nOFF65\n70\n65\n62\n2\n"
                              "0\nLAYER\n2\nNEG\n70\n0\n62\n-3\n"
                              "0\nLAYER\n2\nINHERITS\n70\n0\n";
    ASSERT_EQ(Read(Drawing("", table)), 1);
    ASSERT_TRUE(layer(L"FROZEN") && layer(L"OFF65") && layer(L"NEG") && layer(L"INHERITS"));
    // A flag value of 1 alone leaves the layer visible; 65, which is 64 + 1, hides it, and so does
    // a negative colour with flags 0.
    EXPECT_TRUE(layer(L"FROZEN")->isVisible());
    EXPECT_FALSE(layer(L"OFF65")->isVisible());
    EXPECT_FALSE(layer(L"NEG")->isVisible());
    // Looks only at the colour set on the layer's own segment, not at an inherited one; -1 means
    // none is set.
    auto colourOf = [&](const wchar_t* name) {
        const auto own = db().OwnAttributes(static_cast<nvgraphics::Key>(layer(name)->getNDCkey()));
        const auto& lines = own ? own->colours[static_cast<std::size_t>(nvgraphics::ColourPart::Lines)]
                                : std::optional<nvgraphics::Colour>();
        return lines ? lines->index : -1;
    };
    // A negative colour is used as its absolute value; an entry without
    // group 62 keeps the colour of the entry before it.
    EXPECT_EQ(colourOf(L"NEG"), 3);
    EXPECT_EQ(colourOf(L"INHERITS"), 3);
    EXPECT_EQ(colourOf(L"OFF65"), 2);

    // 499 layers read; 500 fail with their own message, and only the
    // layers of that read go.
    std::string many;
    for (int i = 0; i < 499; ++i)
        many += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n1\n";
    layers().CacheUnload();
    ASSERT_EQ(Read(Drawing("0\nPOINT\n8\nKEEP\n10\n1\n20\n2\n30\n3\n"), "keep.dxf"), 1);
    EXPECT_EQ(Read(Drawing("", many), "many.dxf"), 1);
    // KEEP plus the 499 new ones: the limit counts the layers of one read, not the whole
    // collection.
    EXPECT_EQ(layers().GetCount(), 500);
    EXPECT_EQ(Read(Drawing("", many + "0\nLAYER\n2\nONE_TOO_MANY\n70\n0\n62\n1\n"), "toomany.dxf"), 0);
    EXPECT_NE(layers().Reader().GetLastError().ToUtf8().find("499"), std::string::npos);
    // The failed read names L0 to L498 again, so these go with it although many.dxf had loaded
    // them, and only KEEP is left.
    EXPECT_EQ(layers().GetCount(), 1);
    EXPECT_NE(layer(L"KEEP"), nullptr);
}

TEST_F(DxfRead, EntityColoursTextCodesAndCircles)
{
    ASSERT_EQ(Read(Drawing("0\nPOINT\n8\nE\n62\n1\n10\n1\n20\n2\n30\n3\n"
                           "0\nCIRCLE\n8\nE\n10\n0\n20\n0\n30\n0\n40\n2\n"
                           "0\nTEXT\n8\nE\n10\n0\n20\n0\n30\n0\n40\n1\n1\n45%%d 10%%p\n"
                           "0\nTEXT\n8\nE\n10\n0\n20\n0\n30\n0\n40\n1\n1\n%%c100\n")),
              1);
    // The point's own colour lives in a subsegment of the layer's.
    DXFObjectKV* e = layer(L"E");
    ASSERT_NE(e, nullptr);
    const auto subs = db().Subsegments(static_cast<nvgraphics::Key>(e->getNDCkey()));
    // Only the point carries group 62; the circle and the texts take the layer's colour and need
    // no subsegment.
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(db().GeometryOf(subs[0]).size(), 1u);
    EXPECT_EQ(items(L"E", nvgraphics::GeometryKind::Circle).size(), 1u);
    const auto texts = items(L"E", nvgraphics::GeometryKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // Once %%d has been replaced, the %%p in the same text stays as it is.
    EXPECT_EQ(texts[0].text(), "45\u00b0 10%%p");
    EXPECT_EQ(texts[1].text(), "\u00d8100");
}

TEST(DxfTextCodes, OneKindOfCodeIsReplaced)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // Upper and lower case count as different codes: in "90%%D%%d" only the lower-case one is
    // replaced. Every occurrence of the chosen code goes, as in "1%%p2%%p", and %%u is simply
    // removed.
    const Case cases[] = {
        {L"90%%d", L"90\u00b0"},         {L"90%%D%%d", L"90%%D\u00b0"},
        {L"%%C5", L"\u00d85"},           {L"1%%p2%%p", L"1\u00b12\u00b1"},
        {L"%%uUnder%%u", L"Under"},      {L"plain", L"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NDCDxf::ReplaceControlCodes(c.in), CString(c.out)) << CString(c.in).ToUtf8();
}

// The background manager's entry: the reason of a refused file comes back to
// the caller; a good read leaves the text it was given alone.
TEST_F(DxfRead, ReadHandsBackTheReasonOfARefusal)
{
    const fs::path binary = project.dir / "binary.dxf";
    // The length is given because the signature ends in a zero byte: 18 characters, CR, LF, 0x1A
    // and the terminating zero make 22.
    kvtest::write_bytes(binary, std::string("AutoCAD Binary DXF\r\n\x1a", 22) + std::string(64, '\0'));
    CString error = L"before";
    EXPECT_EQ(layers().Reader().Read(&model(), W(binary), &error), 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_NE(error, CString(L"before"));
    EXPECT_EQ(error, layers().Reader().GetLastError());

    const fs::path good = project.dir / "good.dxf";
    kvtest::write_bytes(good, Drawing("0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n10\n21\n0\n"));
    error = L"kept";
    EXPECT_EQ(layers().Reader().Read(&model(), W(good), &error), 1);
    EXPECT_EQ(error, CString(L"kept"));
    EXPECT_NE(layer(L"Walls"), nullptr);
    // The caller may pass no place for the reason; a file that does not exist still just returns
    // 0.
    EXPECT_EQ(layers().Reader().Read(nullptr, W(project.dir / "missing.dxf"), nullptr), 0);
}

// A long read shows its progress, and a tap on its Cancel stops it: nothing
// of the drawing stays loaded (the layers it made are gone), no error is
// told, and a layer loaded before is kept.
TEST_F(DxfRead, ALongReadShowsItsProgressAndCancelLeavesNothingOfIt)
{
    ASSERT_EQ(Read(Drawing("0\nLINE\n8\nKept\n10\n0\n20\n0\n11\n10\n21\n0\n"), "kept.dxf"), 1);
    std::string lines;
    // Long enough that no machine reads it between two looks of the window
    // at its input; the tap ends the reading long before the end.
    for (int i = 0; i < 150000; ++i)
        lines += "0\nLINE\n8\nL" + std::to_string(i % 7) + "\n10\n" + std::to_string(i) + "\n20\n0\n11\n" +
                 std::to_string(i) + "\n21\n5\n";
    const fs::path file = project.dir / "long.dxf";
    kvtest::write_bytes(file, Drawing(lines));

    const CString title = CLoadStr(28193);
    CString error = L"before";
    int read = 0;
    // This null and the -1 below stay if the tap never meets the window, so the checks after the
    // block fail.
    HWND window = nullptr;
    int barWhenTapped = -1;
    {
        // Must exist before Read is called, since Read returns only when the reading has ended.
        // Its findings are copied out before it goes out of scope.
        kvtest::CancelTap tap(title);
        read = layers().Reader().Read(&model(), W(file), &error);
        window = tap.window();
        barWhenTapped = tap.barWhenTapped();
    }

    ASSERT_NE(window, nullptr) << "the window never showed any of the file read";
    // Between 0 and 99 the reading was under way but not finished, so the missing layers below
    // were removed, not just never reached.
    EXPECT_GT(barWhenTapped, 0);
    EXPECT_LT(barWhenTapped, 99);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(read, 0);
    // A cancelled read returns 0 like a failed one; this flag tells them apart.
    EXPECT_TRUE(layers().Reader().WasCancelled());
    // Cancelling empties the caller's text, unlike a good read, which leaves it, and a refusal,
    // which fills it.
    EXPECT_TRUE(error.IsEmpty()) << error.ToUtf8();
    for (const wchar_t* name : {L"L0", L"L3", L"L6"})
        EXPECT_EQ(layer(name), nullptr) << CString(name).ToUtf8();
    ASSERT_NE(layer(L"Kept"), nullptr);
    EXPECT_EQ(items(L"Kept", nvgraphics::GeometryKind::Polyline).size(), 1u);
}
