/*
 * Tests how surface data gets from the model into the nvsurface library, the graphics database and
 * XML. Points and faces are put by hand into a definition, the definition is set on a surface, and
 * OnEndElement registers the result, which the dm functions then read back under the shortened
 * name. The library's surface list is shared by the whole process, so the SurfaceTest fixture
 * expects it to be empty after each of its tests. Point lists, surface groups and volumes are
 * tested without registering a surface.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlCapture.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/LXP.h"
#include "model/LXPnts.h"
#include "model/Surface.h"
#include "model/Surfaces.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"

namespace {

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// With withZ false the z argument is ignored and setElevation is not called, which is a different
// state from an elevation of 0.
LXP* Point(std::uint32_t id, double n, double e, double z, bool withZ = true) {
    auto* p = new LXP();
    p->setId(id);
    p->setNorthing(n), p->setEasting(e);
    if (withZ) p->setElevation(z);
    return p;
}

// A parent element with a segment of its own, so that children can make
// theirs.
struct ShownParent {
    Object element{nullptr};
    ShownParent() {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        // The segment is closed at once because the element needs just its key to stand as a
        // parent.
        const nvgraphics::Key key = db.OpenSegment("/model/surfaces-test");
        db.CloseSegment();
        element.setNDCkey(key);
    }
};

TEST(LXPntsTest, PointsKeyedByTheirWholeNumber) {
    LXPnts pnts;
    pnts.getP().SetAt(1, Point(1, 10, 20, 30));
    // 65537 is 65536 + 1, so a key cut to 16 bits would land on point 1. The count of 3 and the
    // northings 10 and 11 show that the two stay apart.
    pnts.getP().SetAt(65537, Point(65537, 11, 21, 31));
    pnts.getP().SetAt(7, Point(7, 12, 22, 0, false));
    EXPECT_EQ(pnts.getP().GetCount(), 3);

    double n = -1, e = -1, z = -1;
    ASSERT_EQ(pnts.LookupP(1, n, e, z), 1);
    EXPECT_EQ(n, 10);
    ASSERT_EQ(pnts.LookupP(65537, n, e, z), 1);
    EXPECT_EQ(n, 11);
    EXPECT_EQ(z, 31);
    // z still holds 31 from the lookup before. The new marker -5 differs from both that and the 0
    // passed to Point, so any write would show.
    z = -5;
    ASSERT_EQ(pnts.LookupP(7, n, e, z), 1);
    EXPECT_EQ(e, 22);
    EXPECT_EQ(z, -5);  // no elevation: left alone
    n = -1;
    EXPECT_EQ(pnts.LookupP(2, n, e, z), 0);
    EXPECT_EQ(n, -1);
}

TEST(LXPntsTest, WalkInTheMapsOrder) {
    LXPnts empty;
    EXPECT_EQ(empty.PListStart(), 0);
    int id = 0;
    double n, e, z;
    EXPECT_EQ(empty.GetNextP(id, n, e, z), 0);

    LXPnts pnts;
    EXPECT_EQ(pnts.GetNextP(id, n, e, z), 0);  // before a start
    for (std::uint32_t i : {5u, 3u, 70000u}) pnts.getP().SetAt(i, Point(i, i, 2.0 * i, 3.0 * i));
    // A key may hold a null pointer. The walk must not report 9 as a point.
    pnts.getP().SetAt(9, nullptr);
    ASSERT_EQ(pnts.PListStart(), 1);
    std::vector<int> ids;
    // Four calls for four entries, one of them null. The test accepts a 0 on any one call, so it
    // does not fix whether the null entry is skipped or answered with 0.
    for (int i = 0; i < 4; ++i) {
        id = -1;
        if (pnts.GetNextP(id, n, e, z)) {
            ids.push_back(id);
            EXPECT_EQ(e, 2.0 * id);
        }
    }
    // The expected order is that of insertion, not ascending numbers.
    EXPECT_EQ(ids, (std::vector<int>{5, 3, 70000}));
    EXPECT_EQ(pnts.GetNextP(id, n, e, z), 0);
    // Twenty characters reach just into the first point's northing, enough to show that writing
    // starts with point 5 as the walk does.
    EXPECT_EQ(Xml(pnts).substr(0, 20), "<Pnts><P id=\"5\">5.00");
}

class SurfaceTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are destroyed, so a count of 0 means that the surfaces
    // took their library entries with them.
    void TearDown() override { EXPECT_EQ(dmGetSurfaceCount(), 0); }
};

TEST_F(SurfaceTest, LibraryNameLosesDotsAndBlanks) {
    Surface s(nullptr);
    s.setName(L"North Pad 2.5");
    EXPECT_EQ(s.getNameSafe(), CString(L"NorthPad25"));
    EXPECT_STREQ(s.getNameChar(), "NorthPad25");
    s.setName(L"Fin\u00e9 \u20ac");
    // The narrow name has one byte per character in the Windows Western code page: U+00E9 becomes
    // E9 and U+20AC becomes 80. The blank between them is dropped.
    EXPECT_STREQ(s.getNameChar(), "Fin\xe9\x80");

    Surface longName(nullptr);
    longName.setName(CString(std::wstring(400, L'a').c_str()));
    // 400 letters are cut to 259, so long names that differ later than that share one narrow name.
    EXPECT_EQ(std::string(longName.getNameChar()).size(), 259u);
}

TEST_F(SurfaceTest, RegisteredOnceAtTheEndOfItsElementWithItsPointsAndFaces) {
    const XML_Char* atts[] = {"name", "North Pad 2.5", "desc", "pad", "state", "existing", nullptr};
    {
        auto* s = new Surface(nullptr);
        s->OnStartElement(atts);
        EXPECT_EQ(s->getState(), EnumStateType::existing);
        auto* def = new Definition(s);
        auto* pnts = new LXPnts();
        pnts->getP().SetAt(1, Point(1, 0, 0, 10));
        pnts->getP().SetAt(2, Point(2, 0, 10, 11));
        pnts->getP().SetAt(3, Point(3, 10, 0, 12));
        pnts->getP().SetAt(4, Point(4, 10, 10, 0, false));  // no elevation: not handed
        def->setPnts(pnts);
        auto* faces = new Faces();
        auto* f = new F();
        // A face refers to its corners by point id, not by position in the list.
        f->Add(1), f->Add(2), f->Add(3);
        faces->Flist().AddTail(f);
        def->Faces().SetAt(L"f", faces);
        s->setDefinition(def);

        EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceNone);
        s->OnEndElement();
        EXPECT_TRUE(s->isLoadedCache());
        EXPECT_TRUE(s->isLoadedNDC());
        EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceXML);
        EXPECT_EQ(dmGetSurfacePointCount(L"NorthPad25"), 3);
        EXPECT_EQ(dmGetSurfaceFaceCount(L"NorthPad25"), 1);
        double n, e, z;
        ASSERT_EQ(dmFindSurfacePoint(L"NorthPad25", 3, &n, &e, &z), 1);
        EXPECT_EQ(z, 12);

        // A second end registers nothing more.
        dmAddSurfacePoint(L"NorthPad25", 99, 5, 5, 5);
        s->OnEndElement();
        // Point 99 exists just in the library. Three points from the definition plus this one make
        // 4, where a rebuild from the definition would give 3 again.
        EXPECT_EQ(dmGetSurfacePointCount(L"NorthPad25"), 4);
        delete s;
    }
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceNone);
}

TEST_F(SurfaceTest, UserSurfaceAndSharedNames) {
    Surface a(nullptr);
    a.setName(L"Job points");
    a.AddUserSurface();
    EXPECT_EQ(dmGetSurfaceKind(L"Jobpoints"), dmSurfaceUser);
    Surface b(nullptr);
    b.setName(L"Job.points");
    // "Job points" and "Job.points" both shorten to Jobpoints, so two elements share one library
    // entry and the later registration decides its kind. Both are destroyed at the end, and the
    // second destructor must cope with an entry already gone.
    EXPECT_EQ(b.getNameSafe(), a.getNameSafe());
    // No definition: registered empty.
    b.OnEndElement();
    EXPECT_EQ(dmGetSurfaceKind(L"Jobpoints"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfacePointCount(L"Jobpoints"), 0);
}

TEST_F(SurfaceTest, AttributesKeepTheirValueOnReset) {
    Surface s(nullptr);
    EXPECT_EQ(s.getType(), 9);
    EXPECT_EQ(s.loadAny(), 0x805);
    EXPECT_EQ(s.initDM(), 1);
    s.setName(L"EG");
    s.resetValue_Name();
    EXPECT_FALSE(s.hasValue_Name());
    EXPECT_EQ(s.getName(), CString(L"EG"));
    const XML_Char* atts[] = {"state", "Existing", nullptr};
    s.OnStartElement(atts);
    // State words are case-sensitive: "existing" is accepted in the registration test, "Existing"
    // sets no flag.
    EXPECT_FALSE(s.hasValue_State());
    EXPECT_EQ(Xml(s), "");
    s.CacheUnload();  // no definition: nothing
    s.setTINKey(12);
    EXPECT_EQ(s.getTINKey(), 12);
    EXPECT_EQ(s.getContourKey(), 0);
}

TEST_F(SurfaceTest, CacheUnloadReachesTheDefinition) {
    Surface s(nullptr);
    auto* def = new Definition(&s);
    def->setPnts(new LXPnts());
    def->setCache();
    s.setDefinition(def);
    s.CacheUnload();
    EXPECT_EQ(def->getPnts(), nullptr);
}

TEST(SurfaceGroups, ReadFlagsAndSegment) {
    ShownParent parent;
    Surfaces group(&parent.element);
    const XML_Char* atts[] = {"NAME", "Design", "desc", "d", nullptr};
    group.OnStartElement(atts);
    EXPECT_EQ(group.getName(), CString(L"Design"));
    EXPECT_FALSE(group.hasValue_State());
    // The group gets a key of its own because its parent has a segment.
    EXPECT_NE(group.getNDCkey(), 0);
    group.OnEndElement();
    EXPECT_TRUE(group.isLoadedCache());
    EXPECT_TRUE(group.isLoadedNDC());
    group.resetValue_Name();
    EXPECT_FALSE(group.hasValue_Name());
    EXPECT_EQ(group.getName(), CString(L"Design"));
}

TEST(SurfaceGroups, VolumesWritten) {
    SurfVolume v;
    v.setVolCut(12.5);
    EXPECT_EQ(Xml(v), "<SurfVolume volCut=\"12.50000000\"></SurfVolume>");
    v.setSurfBase(L"EG"), v.setSurfCompare(L"FG"), v.setVolFill(3), v.setVolTotal(-9.5), v.setName(L"v1");
    // The order of attributes is fixed by toXml, not by the setters: surfBase is set after volCut
    // but written before it.
    EXPECT_EQ(Xml(v), "<SurfVolume surfBase=\"EG\" surfCompare=\"FG\" volCut=\"12.50000000\" volFill=\"3.00000000\" "
                      "volTotal=\"-9.50000000\" name=\"v1\"></SurfVolume>");
    SurfVolumes set;
    set.setSurfVolCalcMethod(2);
    set.setDesc(L"grid");
    auto* member = new SurfVolume();
    member->setVolCut(1);
    set.surfvolume().SetAt(L"a", member);
    EXPECT_EQ(Xml(set), "<SurfVolumes desc=\"grid\" surfVolCalcMethod=\"2\"><SurfVolume volCut=\"1.00000000\">"
                        "</SurfVolume></SurfVolumes>");
}

}  // namespace

TEST_F(SurfaceTest, JobSurfaceSegmentIsMarkedAsReadFromTheJob) {
    auto& db = nvgraphics::GraphicsDatabase::Default();
    Surfaces group(nullptr);
    const auto parentKey = db.OpenSegment("/job surfaces");
    ASSERT_NE(parentKey, nvgraphics::kNoKey);
    db.CloseSegment();
    group.setNDCkey(parentKey);

    const XML_Char* atts[] = {"name", "Marked", nullptr};
    Surface s(&group);
    s.OnStartElement(atts);
    ASSERT_NE(s.getNDCkey(), 0);
    // The mark appears with the end of the element, not with the segment, which exists from the
    // start element on.
    EXPECT_FALSE(db.UserOption(s.getNDCkey(), "landxml").has_value());
    s.OnEndElement();
    EXPECT_EQ(db.UserOption(s.getNDCkey(), "landxml").value_or(""), "on");
    // The default database outlives the test, so the segment made here is removed by its key.
    db.DeleteByKey(parentKey);
}
