/*
 * Builds zones, roadways, parcels, spirals, profiles, point lists and surfaces through their
 * setters, then checks the XML they write, what Copy carries over and when an attribute counts as
 * having a value. Those value rules differ between classes, as does what a reset leaves behind, so
 * neither can be carried from one class to another. Children are made with new and handed to a
 * parent's collection or setter, which from then on is responsible for deleting them. The last
 * test also uses the surface library, whose entries outlive the objects, and so clears up after
 * itself.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/EnumTypes.h"
#include "model/LXP.h"
#include "model/LXPnts.h"
#include "model/Parcel.h"
#include "model/PlanFeature.h"
#include "model/PntList2D.h"
#include "model/PointType.h"
#include "model/ProfAlign.h"
#include "model/ProfSurf.h"
#include "model/Roadway.h"
#include "model/Spiral.h"
#include "model/Surface.h"
#include "model/Surfaces.h"
#include "model/Definition.h"
#include "nvsurface/nvsurface.h"
#include "model/Zone.h"
#include "model/Zones.h"

// Ownership is checked by the sanitizers: a member deleted twice fails the
// test run, one never deleted is reported as a leak.

namespace {

// A station at or below this number has no value: the tests try the number itself and one less.
constexpr double kUnset = -99999999.0;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// The parent is merely passed to the constructor. The caller still has to add the zone to a
// collection, or nobody deletes it.
Zone* MakeZone(Object* parent, const wchar_t* name, int priority) {
    Zone* z = new Zone(parent);
    z->setName(name);
    z->setPriority(priority);
    return z;
}

TEST(DesignZones, ZoneIsWrittenWithTheAttributesThatHaveValues) {
    Zone z(nullptr);
    EXPECT_EQ(z.loadAny(), 4);
    EXPECT_EQ(z.GetClrIndex(), -1);
    EXPECT_EQ(Xml(z), "<Zone category=\"road surface\"></Zone>");
    z.setName(L"L1");
    z.setPriority(1);
    // Station 0 is a real station and gets written, because the unset marker lies far below any
    // station in use here. Priority differs: it has to be above 0 to count.
    z.setStaStart(0);
    z.setStaEnd(100);
    z.setStartWidth(3.5);
    z.setStartVertValue(-2);
    z.setStartVertType(EnumZoneVertType::slope);
    // The schema requires a category: a zone without one is a road surface.
    EXPECT_EQ(Xml(z),
              "<Zone name=\"L1\" category=\"road surface\" priority=\"1\" staStart=\"0.00000000\" "
              "staEnd=\"100.00000000\" startWidth=\"3.50000000\" startVertValue=\"-2.00000000\" "
              "startVertType=\"slope\"></Zone>");

    auto* w = new ZoneWidth(&z);
    w->setStaStart(10), w->setEndWidth(4);
    z.zonewidth().AddTail(w);
    auto* s = new ZoneSlope(&z);
    s->setStaStart(20), s->setStaEnd(30);
    // The enumerator vertDistance must come out as "vertical distance", the spelling of the
    // schema.
    s->setEndVertType(EnumZoneVertType::vertDistance), s->setStartVertValue(1);
    z.zoneslope().AddTail(s);
    // A slope record never given its stations applies nowhere and is not
    // written.
    z.zoneslope().AddTail(new ZoneSlope(&z));
    auto* c = new ZoneCutFill(&z);
    // Has no stations either, but unlike the slope record above it is written all the same.
    c->setCutSlope(50);
    z.zonecutfill().AddTail(c);
    auto* m = new ZoneMaterial(&z);
    // The zone keeps the material without writing it: the expected text goes straight from
    // ZoneCutFill to the closing Zone tag.
    m->setMaterial(3);
    z.zonematerial().AddTail(m);
    const std::string xml = Xml(z);
    // The leading bracket closes the Zone start tag, which pins ZoneWidth as the first child.
    // Widths, slopes and cut/fill records follow in this order whatever order they were added in.
    EXPECT_NE(xml.find("><ZoneWidth staStart=\"10.00000000\" endWidth=\"4.00000000\"></ZoneWidth>"
                       "<ZoneSlope staStart=\"20.00000000\" staEnd=\"30.00000000\" startVertValue=\"1.00000000\" "
                       "endVertType=\"vertical distance\"></ZoneSlope>"
                       "<ZoneCutFill cutSlope=\"50.00000000\"></ZoneCutFill></Zone>"),
              std::string::npos)
        << xml;
}

// Files of the LandXML 1.2 schema and files in the model's own spelling of
// a vertical value type or a category both read; a word of neither leaves
// the value unset.
TEST(DesignZones, ZoneWordsOfEitherSpellingAreRead) {
    // Each row tests one vertical type and one category independently of each other. The last row
    // has an unknown word in both places and expects null for both.
    const struct {
        const char* vertType;
        const char* category;
        int vert, category_;
    } cases[] = {
        {"slope", "road surface", EnumZoneVertType::slope, EnumZoneCategoryType::road_surface},
        {"vertical distance", "road curb-gutter", EnumZoneVertType::vertDistance,
         EnumZoneCategoryType::road_curb_gutter},
        {"vertDistance", "road_curb_gutter", EnumZoneVertType::vertDistance, EnumZoneCategoryType::road_curb_gutter},
        {"metal grate", "kerb", EnumZoneVertType::null, EnumZoneCategoryType::null},
    };
    for (const auto& c : cases) {
        Zone z(nullptr);
        // Laid out as expat passes attributes: names and values in turn, ended by a null pointer
        // that tells OnStartElement where to stop.
        const XML_Char* atts[] = {"startVertType", c.vertType, "category", c.category, nullptr};
        z.OnStartElement(atts);
        EXPECT_EQ(z.getStartVertType(), c.vert) << c.vertType;
        EXPECT_EQ(z.getCategory(), c.category_) << c.category;
    }
}

TEST(DesignZones, AccessorKinds) {
    Zone z(nullptr);
    // Zero and negative priorities both count as not set.
    for (int p : {0, -4}) {
        z.setPriority(p);
        EXPECT_FALSE(z.hasValue_Priority());
    }
    z.setStaStart(kUnset - 1);
    EXPECT_FALSE(z.hasValue_StaStart());
    z.setStaStart(0);
    EXPECT_TRUE(z.hasValue_StaStart());
    z.setName(L"");
    EXPECT_FALSE(z.hasValue_Name());
    z.setName(L"x");
    z.resetValue_Name();
    // Resetting a zone's name empties the text too, while Surfaces keeps its text after a reset.
    EXPECT_EQ(z.getName(), CString(L""));

    ZoneHinge h(nullptr);
    EXPECT_TRUE(h.hasValue_ZonePriorityRef());  // starts at 0
    // Reset stores -1, since 0 is a valid reference and the value a new hinge starts with.
    h.resetValue_ZonePriorityRef();
    EXPECT_EQ(h.getZonePriorityRef(), -1);
    EXPECT_FALSE(h.hasValue_ZonePriorityRef());
    h.setHingeType(EnumZoneHingeType::left_edge);
    EXPECT_EQ(Xml(h), "<ZoneHinge hingeType=\"left_edge\" zonePriorityRef=\"-1\"></ZoneHinge>");
    h.setZonePriorityRef(0);
    EXPECT_TRUE(h.hasValue_ZonePriorityRef());
    EXPECT_EQ(Xml(h), "<ZoneHinge hingeType=\"left_edge\"></ZoneHinge>");
}

TEST(DesignZones, CopyingZonesAndSides) {
    Zones source(nullptr);
    source.setSide(EnumSideofRoadType::left);
    source.setName(L"Left");
    Zone* a = MakeZone(&source, L"lane", 1);
    auto* w = new ZoneWidth(a);
    w->setStartWidth(3.0);
    a->zonewidth().AddTail(w);
    // Null entries are put into the lists on purpose: Copy has to pass over them, so three zone
    // entries give two copied zones and two width entries give one.
    a->zonewidth().AddTail(nullptr);
    a->zoneslope().AddTail(new ZoneSlope(a));
    a->zonematerial().AddTail(new ZoneMaterial(a));  // materials are not copied
    source.zone().AddTail(a);
    source.zone().AddTail(nullptr);
    source.zone().AddTail(MakeZone(&source, L"shoulder", 2));
    source.zonehinge().AddTail(new ZoneHinge(&source));

    Zones copy(nullptr);
    copy.setDesc(L"kept");
    // Takes over name, side and zones. The source has no description, and the copy's own one
    // survives.
    copy.Copy(&source);
    EXPECT_EQ(copy.getName(), CString(L"Left"));
    EXPECT_EQ(copy.getDesc(), CString(L"kept"));
    EXPECT_EQ(copy.getSide(), EnumSideofRoadType::left);
    ASSERT_EQ(copy.zone().GetCount(), 2);
    // The source has a hinge, but hinges are not carried over.
    EXPECT_EQ(copy.zonehinge().GetCount(), 0);
    std::vector<std::wstring> names;
    for (POSITION pos = copy.zone().GetHeadPosition(); pos;) {
        // GetNext returns the entry at pos and moves pos on, leaving it null after the last one,
        // which ends the loop.
        Zone* z = copy.zone().GetNext(pos);
        // Copied zones belong to the new side, not to the source. The width records inside them
        // get no parent at all, as checked below.
        EXPECT_EQ(z->getParent(), &copy);
        names.push_back(std::wstring(z->getName()));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"lane", L"shoulder"}));
    const Zone* lane = copy.zone().GetHead();
    ASSERT_EQ(lane->zonewidth().GetCount(), 1);
    EXPECT_EQ(lane->zonewidth().GetHead()->getParent(), nullptr);
    EXPECT_DOUBLE_EQ(lane->zonewidth().GetHead()->getStartWidth(), 3.0);
    EXPECT_EQ(lane->zoneslope().GetCount(), 1);
    EXPECT_EQ(lane->zonematerial().GetCount(), 0);

    // A second copy appends; the written side lists zones then hinges.
    Zones side(nullptr);
    side.Copy(&source);
    side.Copy(&source);
    // Copy adds to what is there instead of replacing it: 2 zones from each call make 4.
    EXPECT_EQ(side.zone().GetCount(), 4);
    side.zonehinge().AddTail(new ZoneHinge(&side));
    const std::string xml = Xml(side);
    EXPECT_EQ(xml.rfind("<Zones side=\"left\" name=\"Left\">", 0), 0u) << xml;
    EXPECT_NE(xml.find("</Zone><ZoneHinge"), std::string::npos);
    const std::string tail = "<ZoneHinge></ZoneHinge></Zones>";
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
}

TEST(DesignRoadways, RoadwaysOwnTheirRoadwaysAndWriteBareTags) {
    Roadways group(nullptr);
    EXPECT_EQ(group.loadAny(), 5);
    group.setName(L"R");
    auto* r = new Roadway(&group);
    r->setStaEnd(kUnset);
    // The boundary case: a station equal to the marker itself is already unset.
    EXPECT_FALSE(r->hasValue_StaEnd());
    r->setRoadTerrain(0);
    EXPECT_FALSE(r->hasValue_RoadTerrain());
    group.Roadway().SetAt(L"main", r);
    // Neither the name nor the contained roadway appears; the group writes a bare tag.
    EXPECT_EQ(Xml(group), "<Roadways></Roadways>");
    EXPECT_EQ(Xml(*r), "<Roadway></Roadway>");
    RoadwaysCollection all;
    all.SetAt(L"b", new Roadways(&all));
    all.SetAt(L"a", new Roadways(&all));
    // Both groups write the same text, so this shows that each is written once but says nothing
    // about their order.
    EXPECT_EQ(Xml(all), "<Roadways></Roadways><Roadways></Roadways>");
}

TEST(DesignPlanAndParcels, HasValueRulesAndOwnership) {
    PlanFeature f(nullptr);
    EXPECT_FALSE(f.hasValue_Name() || f.hasValue_Desc() || f.hasValue_State());
    f.setState(0);
    f.setName(L"");
    // State 0 is the null entry of the enumeration and an empty name is no name, so setting either
    // gives no value.
    EXPECT_FALSE(f.hasValue_State() || f.hasValue_Name());
    f.setState(EnumStateType::existing);
    EXPECT_TRUE(f.hasValue_State());
    EXPECT_EQ(f.getType(), 71);
    // Nothing is written although the state has a value.
    EXPECT_EQ(Xml(f), "");

    Parcel parcel(nullptr);
    EXPECT_EQ(parcel.getType(), 48);
    EXPECT_EQ(parcel.loadAny(), 5);
    parcel.setCenter(new Center());
    parcel.setArea(12.5);
    parcel.resetValue_Area();
    EXPECT_FALSE(parcel.hasValue_Area());
    // The reset area no longer has a value, but the number is still there, so callers must ask
    // hasValue_Area before using it.
    EXPECT_DOUBLE_EQ(parcel.getArea(), 12.5);
    EXPECT_EQ(Xml(parcel), "");
    Parcels parcels(nullptr);
    EXPECT_EQ(parcels.getType(), 47);
    EXPECT_EQ(parcels.loadAny(), 2053);
}

TEST(DesignSpiral, AttributesCopyAndOwnedPoints) {
    Object alignment(nullptr);
    Spiral s(&alignment);
    EXPECT_EQ(s.getType(), 17);
    EXPECT_EQ(s.GetCalcMethod(), 369u);
    // A new spiral starts from a straight line: its start radius is infinite, its end radius
    // finite. An infinite radius does not count as a value, although it is written as INF.
    EXPECT_TRUE(s.radiusStartIsInfinite());
    EXPECT_FALSE(s.radiusEndIsInfinite());
    EXPECT_FALSE(s.hasValue_RadiusStart());
    s.setRadiusStartInfinite(false);
    // Clearing the infinite mark is enough to give the radius a value, even though no number was
    // set.
    EXPECT_TRUE(s.hasValue_RadiusStart());
    s.setRadiusStartInfinite(true);
    s.setRadiusEnd(200);
    s.setLength(100);
    s.setRot(EnumClockwise::cw);
    s.setSpiType(EnumSpiralType::clothoid);
    s.setOID(L"o1");
    s.SetCalcMethod(15);

    auto* start = new Start();
    start->setName(L"S");
    start->setNorthing(1), start->setEasting(2);
    s.setStart(start);
    auto* pi = new POI();
    // These coordinates fit a clothoid that starts at the origin with length 100 and end radius
    // 200. It turns by 100 / (2 * 200) = 0.25 radians, which puts its end near 99.377 and 8.296,
    // and the tangents meet at 99.377 - 8.296 / tan(0.25), about 66.886. The start point 1 2 is
    // not part of that curve; the test checks that each point is written as given.
    pi->setNorthing(66.88623471), pi->setEasting(0);
    s.setPI(pi);
    auto* end = new End();
    end->setNorthing(99.37680584), end->setEasting(8.29620485);
    s.setEnd(end);

    EXPECT_EQ(Xml(s),
              "<Spiral length=\"100.00000000\" radiusEnd=\"200.00000000\" radiusStart=\"INF\" rot=\"cw\" "
              "spiType=\"clothoid\" oID=\"o1\"><Start name=\"S\">1.00000000 2.00000000</Start>"
              "<PI>66.88623471 0.00000000</PI><End>99.37680584 8.29620485</End></Spiral>");

    // Passing a Spiral pointer picks the copying constructor, not the one that takes a parent. The
    // copy therefore gets the source's parent instead of becoming its child.
    Spiral copy(&s);
    EXPECT_EQ(copy.getParent(), &alignment);
    EXPECT_EQ(copy.GetCalcMethod(), 15u);
    // The points must be copied one by one: both spirals delete their own, so a shared point would
    // be deleted twice.
    EXPECT_NE(copy.getStart(), s.getStart());
    EXPECT_EQ(Xml(copy), Xml(s));

    // Copying over a spiral that has points replaces them without a leak.
    Spiral other(nullptr);
    // This spiral has a start and a PI but no end, so Copy must replace two points and add the
    // third.
    other.setStart(new Start());
    other.setPI(new POI());
    other.Copy(&s);
    EXPECT_EQ(Xml(other), Xml(s));
}

TEST(DesignProfiles, VerticalElementsAndProfileCopy) {
    ProfAlign profile(nullptr);
    EXPECT_EQ(profile.getType(), 38);
    EXPECT_EQ(profile.loadAny(), 4);
    profile.setName(L"FG");
    auto* pvi = new PVI(&profile);
    pvi->setStation(1000);
    pvi->setElevation(125.5);
    // The station is kept in the northing, so a PVI writes station and elevation where other
    // points write northing and easting.
    EXPECT_DOUBLE_EQ(pvi->getNorthing(), 1000);
    profile.PVIElements().AddTail(pvi);
    auto* para = new ParaCurve(&profile);
    para->setLength(80);
    para->setStation(1200), para->setElevation(130);
    profile.PVIElements().AddTail(para);
    // Left without lengths or a station: the copy below still writes both lengths as zero and
    // leaves the text empty.
    profile.PVIElements().AddTail(new UnsymParaCurve(&profile));
    profile.PVIElements().AddTail(new Object(&profile));  // not a profile element
    EXPECT_EQ(Xml(*pvi), "<PVI>1000.00000000 125.50000000</PVI>");

    ProfAlign copy(nullptr);
    // This PVI must be gone after Copy. The count of 3 shows that a profile's list is replaced,
    // unlike the zones of a side, and that the plain Object among the four source entries is
    // dropped.
    copy.PVIElements().AddTail(new PVI(&copy));
    copy.Copy(&profile);
    ASSERT_EQ(copy.PVIElements().GetCount(), 3);
    // The parent of a copied element is the list that holds it, not the profile.
    for (POSITION pos = copy.PVIElements().GetHeadPosition(); pos;)
        EXPECT_EQ(copy.PVIElements().GetNext(pos)->getParent(), &copy.PVIElements());
    EXPECT_EQ(Xml(copy),
              "<ProfAlign name=\"FG\"><PVI>1000.00000000 125.50000000</PVI>"
              "<ParaCurve length=\"80.00000000\">1200.00000000 130.00000000</ParaCurve>"
              "<UnsymParaCurve lengthIn=\"0.00000000\" lengthOut=\"0.00000000\"></UnsymParaCurve></ProfAlign>");

    ProfSurf surf(nullptr);
    EXPECT_EQ(surf.getType(), 39);
    auto* list = new PntList2D(&surf);
    // The text between the tags arrives with the end tag and is split into numbers there.
    list->OnEndElement(L"1 2");
    surf.getPntList2D().AddTail(list);
    surf.setState(EnumStateType::existing);
    EXPECT_EQ(Xml(surf), "<ProfSurf state=\"existing\"><PntList2D>1.00000000 2.00000000</PntList2D></ProfSurf>");
}

TEST(DesignPntList2D, ReadsBlankSeparatedNumbers) {
    // Numbers are stored flat, two per point, without checking that they pair up. A word that is
    // no number is left out and the rest still counts, so "1.0 abc 2.0" gives two values.
    struct Case {
        const wchar_t* text;
        std::vector<double> values;
    } cases[] = {
        {L" 0.0 100.5  2.5 101.0 ", {0.0, 100.5, 2.5, 101.0}},
        {L"1.0 abc 2.0", {1.0, 2.0}},
        {L"1.0\t9 2.0", {1.0, 9.0, 2.0}},  // any white space separates
        {L"", {}},
        {L"5e2 -7", {500, -7}},
    };
    for (const Case& c : cases) {
        // Adds the text of the current case to a failure message, since all cases share the same
        // checks.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PntList2D list(nullptr);
        list.OnEndElement(c.text);
        const Pnt2DCollection& v = list.getCollection();
        ASSERT_EQ(v.GetSize(), static_cast<int>(c.values.size()));
        for (int i = 0; i < v.GetSize(); ++i) EXPECT_DOUBLE_EQ(v.GetAt(i), c.values[static_cast<size_t>(i)]);
    }
    PntList2D list(nullptr);
    EXPECT_EQ(list.getType(), 32);
    EXPECT_EQ(list.loadAny(), 5);
    list.getCollection().Add(1);
    // With one value stored, 0 is the last valid index; 1 and -1 must throw instead of reading
    // outside the storage.
    EXPECT_THROW(list.getCollection().GetAt(1), std::out_of_range);
    EXPECT_THROW(list.getCollection().GetAt(-1), std::out_of_range);
    list.getCollection().Add(2);
    EXPECT_EQ(Xml(list), "<PntList2D>1.00000000 2.00000000</PntList2D>");
}

TEST(DesignSurfaces, PointListAndVolumes) {
    LXPnts pnts;
    EXPECT_EQ(pnts.getType(), 10);
    EXPECT_EQ(pnts.loadAny(), 4);
    // The ids are deliberately unsorted: the points are written in the order they were added, 7,
    // 3, 5, not by id.
    for (WORD id : {7, 3, 5}) {
        auto* p = new LXP();
        p->setId(id);
        p->setNorthing(id), p->setEasting(1);
        pnts.getP().SetAt(id, p);
    }
    EXPECT_EQ(Xml(pnts),
              "<Pnts><P id=\"7\">7.00000000 1.00000000</P><P id=\"3\">3.00000000 1.00000000</P>"
              "<P id=\"5\">5.00000000 1.00000000</P></Pnts>");

    SurfVolume v;
    v.setVolCut(12.5);
    EXPECT_EQ(Xml(v), "<SurfVolume volCut=\"12.50000000\"></SurfVolume>");
    SurfVolumes set;
    set.setName(L"cut & fill");
    // The key "v" is for lookup and is not written; the name is, with its ampersand escaped.
    set.surfvolume().SetAt(L"v", new SurfVolume());
    EXPECT_EQ(Xml(set), "<SurfVolumes name=\"cut &amp; fill\"><SurfVolume></SurfVolume></SurfVolumes>");
    Surfaces group(nullptr);
    EXPECT_EQ(group.getType(), 8);
    EXPECT_EQ(group.loadAny(), 0x805);
    group.surfvolumes().SetAt(L"s", new SurfVolumes());
    group.setName(L"g");
    group.resetValue_Name();
    // Here a reset takes away the value but keeps the text, so getName alone does not tell whether
    // a name is set.
    EXPECT_FALSE(group.hasValue_Name());
    EXPECT_EQ(group.getName(), CString(L"g"));
    // The group writes nothing, even though it holds a set of volumes.
    EXPECT_EQ(Xml(group), "");
}

TEST(DesignSurfaces, DeletingASurfaceClearsItFromTheLibraryAndDeletesItsDefinition) {
    // Made with new because the destructor is what is being tested.
    auto* surface = new Surface(nullptr);
    EXPECT_EQ(surface->getType(), 9);
    EXPECT_EQ(surface->initDM(), 1);
    surface->setName(L"North Pad 2.5");
    // Blanks and the dot are dropped, turning "North Pad 2.5" into "NorthPad25". The library entry
    // has to be added under this form for the destructor to find it.
    EXPECT_EQ(surface->getNameSafe(), CString(L"NorthPad25"));
    surface->setDefinition(new Definition(surface));
    ASSERT_EQ(dmAddXMLSurface(L"NorthPad25"), 1);
    ASSERT_EQ(dmAddXMLSurface(L"Other"), 1);
    delete surface;
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceNone);
    // Deleting a surface clears its own entry and must leave those of other surfaces alone.
    EXPECT_EQ(dmGetSurfaceKind(L"Other"), dmSurfaceXML);
    // No Surface object stands behind this entry, so no destructor removes it; left in place it
    // would be visible to later tests.
    dmClearSurface("Other");
}

}  // namespace
