/*
 * Checks the zone model of a roadway side: widths, slopes and cut/fill values at a station, the
 * offsets summed over several zones, and reading, copying and writing as XML. A Zone interpolates
 * between its start and end values, and records in its lists override it over their own station
 * ranges. Where records overlap, the last width record wins, but the first slope or cut/fill
 * record does, so the order of adding matters. A Zones object ranks its zones by priority and sums
 * outward from the lowest number. The helpers build zones and records on the heap with their
 * parent set.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlCapture.h"
#include "model/EnumTypes.h"
#include "model/Roadway.h"
#include "model/Zone.h"
#include "model/Zones.h"

namespace {

constexpr double kUnset = -99999999.0;
using VT = EnumZoneVertType;

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// A zone from staStart to staEnd with its start and end width and vertical
// values.
Zone* MakeZone(Object* parent, int priority, double w0, double w1, double v0, int t0, double v1, int t1,
               double s0 = 0, double s1 = 100) {
    // The caller gets a bare pointer: the tests either hold it in a unique_ptr or add it to the
    // zone list of a side.
    auto* z = new Zone(parent);
    z->setPriority(priority);
    z->setStaStart(s0), z->setStaEnd(s1);
    z->setStartWidth(w0), z->setEndWidth(w1);
    z->setStartVertValue(v0), z->setStartVertType(t0);
    z->setEndVertValue(v1), z->setEndVertType(t1);
    return z;
}

// Adds the record at the tail. Call order is therefore part of a test's setup, because a later
// width record wins over an earlier one.
ZoneWidth* Width(Zone& z, double s0, double s1, double w0, double w1) {
    auto* w = new ZoneWidth(&z);
    w->setStaStart(s0), w->setStaEnd(s1), w->setStartWidth(w0), w->setEndWidth(w1);
    z.zonewidth().AddTail(w);
    return w;
}

// Adds at the tail like Width, but here the earlier record wins. Each end has its own type, which
// says whether its value is a percentage or a vertical distance.
ZoneSlope* Slope(Zone& z, double s0, double s1, double v0, int t0, double v1, int t1) {
    auto* r = new ZoneSlope(&z);
    r->setStaStart(s0), r->setStaEnd(s1);
    r->setStartVertValue(v0), r->setStartVertType(t0);
    r->setEndVertValue(v1), r->setEndVertType(t1);
    z.zoneslope().AddTail(r);
    return r;
}

TEST(ZoneWidthAtStation, AlongTheZoneAndItsRecords) {
    Zone z(nullptr);
    // The width grows by 0.02 per unit of station, so station 50 gives 3 + 50 * 0.02 = 4. Stations
    // 0.00005 outside the zone are still accepted and the line is extended to them; at 0.0002
    // outside, the width is 0.
    z.setStaStart(0), z.setStaEnd(100), z.setStartWidth(3), z.setEndWidth(5);
    const struct {
        double station, width;
    } plain[] = {{0, 3}, {50, 4}, {100, 5}, {-0.00005, 3 - 0.00005 * 0.02}, {-0.0002, 0}, {100.00005, 5.000001},
                 {100.0002, 0}};
    for (const auto& c : plain) EXPECT_NEAR(z.getWidthAtSta(StaInternal(c.station)), c.width, 1e-12) << c.station;

    // A widening from 3.5 to 5.5 between 40 and 60, and a later record over
    // 55..70 that wins where both hold.
    Width(z, 40, 60, 3.5, 5.5);
    Width(z, 55, 70, 6, 6);
    // Both ends belong to a record: 40 already gives 3.5 and 70 still gives 6. Outside the records
    // the zone's own line returns, as in 3 + 39.9 * 0.02 = 3.798 and 3 + 70.5 * 0.02 = 4.41.
    const struct {
        double station, width;
    } records[] = {{39.9, 3.798}, {40, 3.5}, {50, 4.5}, {55, 6}, {60, 6}, {65, 6}, {70, 6}, {70.5, 4.41}};
    for (const auto& c : records) EXPECT_NEAR(z.getWidthAtSta(StaInternal(c.station)), c.width, 1e-12) << c.station;

    Zone point(nullptr);
    // A zone of no length leaves nothing to interpolate over, so the start width is the answer and
    // the end width of 9 is ignored.
    point.setStaStart(10), point.setStaEnd(10), point.setStartWidth(2.5), point.setEndWidth(9);
    EXPECT_EQ(point.getWidthAtSta(StaInternal(10)), 2.5);

    // Only a start width: the width holds along the zone.
    Zone constant(nullptr);
    constant.setStaStart(0), constant.setStaEnd(100), constant.setStartWidth(3.6);
    EXPECT_EQ(constant.getWidthAtSta(StaInternal(70)), 3.6);
}

TEST(ZoneCutFillAtStation, FirstRecordThatHoldsTheStation) {
    Zone z(nullptr);
    z.setStaStart(0), z.setStaEnd(100);
    auto add = [&](double s0, double s1, double cut, double fill) {
        auto* c = new ZoneCutFill(&z);
        c->setStaStart(s0), c->setStaEnd(s1), c->setCutSlope(cut), c->setFillSlope(fill);
        z.zonecutfill().AddTail(c);
    };
    // The two records overlap from 40 to 50. Station 45 lies in both and takes 2 and 3 from the
    // one added first.
    add(0, 50, 2, 3);
    add(40, 100, 1.5, 4);
    double cut = -1, fill = -1;
    EXPECT_EQ(z.getCutFillAtSta(StaInternal(45), cut, fill), 1);
    EXPECT_EQ(cut, 2);
    EXPECT_EQ(fill, 3);
    EXPECT_EQ(z.getCutFillAtSta(StaInternal(80), cut, fill), 1);
    EXPECT_EQ(cut, 1.5);
    // Set to -1 again to show that a call returning 0 leaves both output values as they were.
    cut = fill = -1;
    EXPECT_EQ(z.getCutFillAtSta(StaInternal(100.0002), cut, fill), 0);
    EXPECT_EQ(z.getCutFillAtSta(StaInternal(100.00005), cut, fill), 0);  // in the zone, but no record holds it
    EXPECT_EQ(cut, -1);
    EXPECT_EQ(fill, -1);
}

TEST(ZoneSlopeAtStation, ZoneValuesAndTransitions) {
    // Width 4 with a vertical distance of 0.08: 2 percent.
    Zone dist(nullptr);
    // Slopes are percentages of the width: 0.08 / 4 * 100 = 2.
    dist.setStaStart(0), dist.setStaEnd(100), dist.setStartWidth(4), dist.setEndWidth(4);
    dist.setStartVertValue(0.08), dist.setStartVertType(VT::vertDistance);
    dist.setEndVertValue(0.08), dist.setEndVertType(VT::vertDistance);
    EXPECT_NEAR(dist.getSlopeAtSta(StaInternal(30)), 2, 1e-12);
    // With the end value and its type gone, the start value holds along the whole zone, so the
    // result stays 2.
    dist.resetValue_EndVertValue();
    dist.resetValue_EndVertType();
    EXPECT_NEAR(dist.getSlopeAtSta(StaInternal(30)), 2, 1e-12);

    // -2 percent to -4 percent on a constant width: -3 halfway.
    std::unique_ptr<Zone> z(MakeZone(nullptr, 1, 3.5, 3.5, -2, VT::slope, -4, VT::slope));
    EXPECT_NEAR(z->getSlopeAtSta(StaInternal(50)), -3, 1e-12);
    EXPECT_EQ(z->getSlopeAtSta(StaInternal(-0.00005)), 0);  // no tolerance here
    EXPECT_EQ(z->getSlopeAtSta(StaInternal(100.1)), 0);

    // A superelevation transition from -2 to +4 percent over 20..40; the
    // first record holding a station decides.
    Slope(*z, 20, 40, -2, VT::slope, 4, VT::slope);
    Slope(*z, 30, 60, 8, VT::slope, 8, VT::slope);
    // Station 25 is a quarter of the way through the first record: -2 + 0.25 * 6 = -0.5. At 30 and
    // 40 both records hold, and the first gives 1 and 4; from 45 the second gives 8. Stations 10
    // and 80 lie outside both, so the zone's own line gives -2.2 and -3.6.
    const struct {
        double station, slope;
    } cases[] = {{10, -2.2}, {20, -2}, {25, -0.5}, {30, 1}, {40, 4}, {45, 8}, {60, 8}, {80, -3.6}};
    for (const auto& c : cases) EXPECT_NEAR(z->getSlopeAtSta(StaInternal(c.station)), c.slope, 1e-12) << c.station;

    // A record given in vertical distance, on the zone's width at the station.
    Zone w(nullptr);
    w.setStaStart(0), w.setStaEnd(100), w.setStartWidth(2), w.setEndWidth(2);
    // The zone has no vertical values of its own here; the record's 0.1 over the width of 2 gives
    // 5 percent.
    Slope(w, 0, 100, 0.1, VT::vertDistance, 0.1, VT::vertDistance);
    EXPECT_NEAR(w.getSlopeAtSta(StaInternal(50)), 5, 1e-12);
}

TEST(ZoneSlopeAtStation, VerticalDistanceOverNoWidthIsNoSlope) {
    Zone z(nullptr);
    // Turning a distance into a slope divides by the width. With no width the result must be a
    // plain 0, whether the distance comes from the zone or from a record.
    z.setStaStart(0), z.setStaEnd(100), z.setStartWidth(0), z.setEndWidth(0);
    z.setStartVertValue(0.5), z.setStartVertType(VT::vertDistance);
    EXPECT_EQ(z.getSlopeAtSta(StaInternal(50)), 0);
    Slope(z, 0, 100, 0.5, VT::vertDistance, 0.7, VT::vertDistance);
    EXPECT_EQ(z.getSlopeAtSta(StaInternal(50)), 0);
    int type = 0;
    // Now the zone asks for slopes while the record holds distances, so the same division arises
    // in getVertValueAtSta. The value is 0, but the type is still reported.
    z.setStartVertType(VT::slope);
    EXPECT_EQ(z.getVertValueAtSta(StaInternal(50), type), 0);
    EXPECT_EQ(type, VT::slope);
}

TEST(ZoneSlopeAtStation, RecordWithoutTypesIsCompletedAndKeepsIt) {
    Zone z(nullptr);
    z.setStaStart(0), z.setStaEnd(100), z.setStartWidth(4), z.setEndWidth(4);
    // Neither end has a type. The query below treats the values as slopes and stores that type in
    // the record, so a mere lookup changes what is written to XML afterwards.
    ZoneSlope* bare = Slope(z, 0, 50, -2, VT::null, -2, VT::null);
    EXPECT_NEAR(z.getSlopeAtSta(StaInternal(10)), -2, 1e-12);
    EXPECT_EQ(Xml(*bare), "<ZoneSlope staStart=\"0.00000000\" staEnd=\"50.00000000\" startVertValue=\"-2.00000000\" "
                          "endVertValue=\"-2.00000000\" startVertType=\"slope\" endVertType=\"slope\"></ZoneSlope>");
    // Only the end has a type, and the start takes it over: 0.04 over a width of 4 is 1 percent.
    ZoneSlope* endOnly = Slope(z, 50, 100, 0.04, VT::null, 0.04, VT::vertDistance);
    // RemoveHead only unlinks the record, so the test has to delete it.
    z.zoneslope().RemoveHead();
    delete bare;
    EXPECT_NEAR(z.getSlopeAtSta(StaInternal(60)), 1, 1e-12);
    EXPECT_EQ(endOnly->getStartVertType(), VT::vertDistance);
}

TEST(ZoneVertValue, ZoneValuesAndConvertedRecords) {
    std::unique_ptr<Zone> z(MakeZone(nullptr, 1, 4, 4, -2, VT::slope, -4, VT::slope));
    // A marker value: outside the zone the call returns 0 and must leave the type untouched.
    int type = 99;
    EXPECT_EQ(z->getVertValueAtSta(StaInternal(100.5), type), 0);
    EXPECT_EQ(type, 99);
    EXPECT_NEAR(z->getVertValueAtSta(StaInternal(25), type), -2.5, 1e-12);
    EXPECT_EQ(type, VT::slope);
    // The distance is the slope applied to the width at that station: -2.5 percent of 4 is -0.1.
    EXPECT_NEAR(z->getVertDistanceAtSta(StaInternal(25)), -0.1, 1e-12);

    // A vertical-distance record read as a slope over the widths at its ends.
    Slope(*z, 40, 60, 0.08, VT::vertDistance, 0.16, VT::vertDistance);
    EXPECT_NEAR(z->getVertValueAtSta(StaInternal(50), type), 3, 1e-12);
    EXPECT_NEAR(z->getVertDistanceAtSta(StaInternal(50)), 0.12, 1e-12);

    // A zone given in vertical distance takes slope records as distances.
    std::unique_ptr<Zone> d(MakeZone(nullptr, 1, 2, 2, 0.1, VT::vertDistance, 0.1, VT::vertDistance));
    // The zone's start type decides the unit of the answer. Over a width of 2 the ends become 0.1
    // and 0.2, hence 0.15 halfway.
    Slope(*d, 0, 100, 5, VT::slope, 10, VT::slope);
    EXPECT_NEAR(d->getVertValueAtSta(StaInternal(50), type), 0.15, 1e-12);
    EXPECT_EQ(type, VT::vertDistance);
    EXPECT_NEAR(d->getVertDistanceAtSta(StaInternal(50)), 0.15, 1e-12);
}

TEST(ZoneXml, ReadWriteRoundTrip) {
    // Names and values alternate up to a closing nullptr, as expat passes them. Three values can't
    // be read: "wide" is no number, "Existing" differs in case from the accepted word, and
    // "percent" is no known type. Such attributes stay unset and are left out when written.
    const XML_Char* atts[] = {"name", "L1", "priority", "1", "staStart", "0", "staEnd", "100", "startWidth", "3.5",
                              "startVertValue", "-2", "startVertType", "slope", "endWidth", "wide",
                              "category", "road_surface", "state", "Existing", "endVertType", "percent", nullptr};
    Zone z(nullptr);
    // The handler is called directly, so no parser is needed.
    z.OnStartElement(atts);
    EXPECT_FALSE(z.hasValue_EndWidth());
    EXPECT_FALSE(z.hasValue_State());
    EXPECT_FALSE(z.hasValue_EndVertType());
    // Read in the model's words, written in the LandXML 1.2 schema's.
    const std::string xml = Xml(z);
    EXPECT_EQ(xml, "<Zone name=\"L1\" category=\"road surface\" priority=\"1\" staStart=\"0.00000000\" "
                   "staEnd=\"100.00000000\" startWidth=\"3.50000000\" startVertValue=\"-2.00000000\" "
                   "startVertType=\"slope\"></Zone>");

    const XML_Char* wAtts[] = {"staStart", "10", "staEnd", "20", "startWidth", "1", "endWidth", "2", nullptr};
    auto* w = new ZoneWidth(&z);
    w->OnStartElement(wAtts);
    z.zonewidth().AddTail(w);
    // The parabolic stations come before endVertValue here but are written after it: output
    // follows a fixed order, not the order of reading.
    const XML_Char* sAtts[] = {"staStart", "5", "staEnd", "6", "startVertValue", "1", "parabolicStartStation", "5.5",
                               "parabolicEndStation", "5.75", "endVertValue", "2", "startVertType", "slope",
                               "endVertType", "vertDistance", nullptr};
    auto* s = new ZoneSlope(&z);
    s->OnStartElement(sAtts);
    z.zoneslope().AddTail(s);
    const XML_Char* cAtts[] = {"staStart", "0", "staEnd", "100", "cutSlope", "2", "fillSlope", "3", nullptr};
    auto* c = new ZoneCutFill(&z);
    c->OnStartElement(cAtts);
    z.zonecutfill().AddTail(c);
    // The 7 is the length of "</Zone>". Cutting there leaves the records, which are written
    // between the zone's start tag and its end tag.
    EXPECT_EQ(Xml(z).substr(xml.size() - 7),
              "<ZoneWidth staStart=\"10.00000000\" staEnd=\"20.00000000\" startWidth=\"1.00000000\" "
              "endWidth=\"2.00000000\"></ZoneWidth><ZoneSlope staStart=\"5.00000000\" staEnd=\"6.00000000\" "
              "startVertValue=\"1.00000000\" endVertValue=\"2.00000000\" parabolicStartStation=\"5.50000000\" "
              "parabolicEndStation=\"5.75000000\" startVertType=\"slope\" "
              "endVertType=\"vertical distance\"></ZoneSlope>"
              "<ZoneCutFill staStart=\"0.00000000\" staEnd=\"100.00000000\" cutSlope=\"2.00000000\" "
              "fillSlope=\"3.00000000\"></ZoneCutFill></Zone>");

    const XML_Char* hAtts[] = {"staStart", "1", "hingeType", "center", "zonePriorityRef", "2", nullptr};
    ZoneHinge h(nullptr);
    h.OnStartElement(hAtts);
    EXPECT_EQ(Xml(h), "<ZoneHinge staStart=\"1.00000000\" hingeType=\"center\" zonePriorityRef=\"2\"></ZoneHinge>");
}

TEST(ZoneCopy, RecordListsReplacedOnlyWhenTheSourceHasSome) {
    Zone source(nullptr);
    source.setName(L"lane");
    Width(source, 0, 10, 1, 2);
    Zone target(nullptr);
    target.setDesc(L"kept");
    Width(target, 0, 5, 7, 7);
    Width(target, 5, 9, 8, 8);
    Slope(target, 0, 5, 1, VT::slope, 1, VT::slope);
    // Only what the source has set is taken, so the name arrives and the description survives. The
    // width list is replaced as a whole, two records by one, not merged.
    target.Copy(&source);
    EXPECT_EQ(target.getName(), CString(L"lane"));
    EXPECT_EQ(target.getDesc(), CString(L"kept"));
    ASSERT_EQ(target.zonewidth().GetCount(), 1);
    EXPECT_EQ(target.zonewidth().GetHead()->getStartWidth(), 1);
    EXPECT_EQ(target.zoneslope().GetCount(), 1);  // the source has none: kept
}

class ZoneSide : public ::testing::Test {
protected:
    // Priorities 1, 2, 3: widths 3.5, 1.0, 2.0; slopes -2, -4, 50 percent.
    void SetUp() override {
        // Added in the order 3, 1, 2, so that results which merely follow the list order would
        // fail.
        side.zone().AddTail(c = MakeZone(&side, 3, 2.0, 2.0, 50, VT::slope, 50, VT::slope));
        side.zone().AddTail(a = MakeZone(&side, 1, 3.5, 3.5, -2, VT::slope, -2, VT::slope));
        side.zone().AddTail(b = MakeZone(&side, 2, 1.0, 1.0, -4, VT::slope, -4, VT::slope));
    }
    Zones side{nullptr};
    // Shortcuts to the zones in the list, lettered by priority: a is 1, b is 2 and c is 3.
    Zone *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ZoneSide, ZonesByPriority) {
    // The argument is a rank counted from 0, not a priority: rank 0 is the zone with priority 1. A
    // rank past the last zone gives nullptr.
    EXPECT_EQ(side.getZoneByPriority(0), a);
    EXPECT_EQ(side.getZoneByPriority(1), b);
    EXPECT_EQ(side.getZoneByPriority(2), c);
    EXPECT_EQ(side.getZoneByPriority(3), nullptr);
    EXPECT_EQ(side.getZoneByPriority(10), nullptr);
    // Here the argument is a priority, and the answer is the nearest zone below it: 4 gives
    // priority 3, 3 gives priority 2, and below 1 there is none.
    EXPECT_EQ(side.getZoneByReversePriority(4), c);
    EXPECT_EQ(side.getZoneByReversePriority(3), b);
    EXPECT_EQ(side.getZoneByReversePriority(1), nullptr);
    // Although it is the fourth zone in the list, one with priority 99999999 is not found at rank
    // 3.
    Zone* huge = MakeZone(&side, 99999999, 1, 1, 0, VT::slope, 0, VT::slope);
    side.zone().AddTail(huge);
    EXPECT_EQ(side.getZoneByPriority(3), nullptr);
}

TEST_F(ZoneSide, SideOffsetsAddUpByPriority) {
    // With 0 the zones' start values are used, with 1 those at the station. These zones are
    // constant, so both must agree.
    for (int atStation : {0, 1}) {
        SCOPED_TRACE(atStation);
        // An offset reaches the outer edge of the zone, its own width included: 3.5 + 1.0 + 2.0 =
        // 6.5.
        EXPECT_NEAR(side.getZoneOffset(c, StaInternal(50), atStation), 6.5, 1e-12);
        EXPECT_NEAR(side.getZoneOffset(b, StaInternal(50), atStation), 4.5, 1e-12);
        EXPECT_NEAR(side.getZoneOffset(a, StaInternal(50), atStation), 3.5, 1e-12);
        double before = 123;
        // The heights add up as -0.07 - 0.04 + 1.0 = 0.89. The output value is the sum before c's
        // own share, -0.11, and for the innermost zone it is 0.
        EXPECT_NEAR(side.getZoneVertOffset(c, StaInternal(50), before, atStation), 0.89, 1e-12);
        EXPECT_NEAR(before, -0.11, 1e-12);
        EXPECT_NEAR(side.getZoneVertOffset(a, StaInternal(50), before, atStation), -0.07, 1e-12);
        EXPECT_NEAR(before, 0, 1e-12);
    }
    // At a station the widths and slopes of that station count.
    b->setEndWidth(3.0);
    EXPECT_NEAR(side.getZoneOffset(c, StaInternal(50), 1), 3.5 + 2.0 + 2.0, 1e-12);
    EXPECT_NEAR(side.getZoneOffset(c, StaInternal(50), 0), 6.5, 1e-12);
}

TEST_F(ZoneSide, EqualAndMissingPriorities) {
    // Zones of equal priority count in list order: a keeps rank 0, and twin lies outside it, while
    // b and c are not included.
    Zone* twin = MakeZone(&side, 1, 0.5, 0.5, -2, VT::slope, -2, VT::slope);
    side.zone().AddTail(twin);
    EXPECT_EQ(side.getZoneByPriority(0), a);
    EXPECT_NEAR(side.getZoneOffset(twin, StaInternal(0), 0), 3.5 + 0.5, 1e-12);

    // A zone with priority 0 is not stacked on the others: its offset is just its own width, the
    // vertical offset is 0, and the output value stays untouched.
    Zone* loose = MakeZone(&side, 0, 1.25, 1.25, -2, VT::slope, -2, VT::slope);
    side.zone().AddTail(loose);
    EXPECT_NEAR(side.getZoneOffset(loose, StaInternal(0), 1), 1.25, 1e-12);
    double before = 42;
    EXPECT_EQ(side.getZoneVertOffset(loose, StaInternal(0), before, 1), 0);
    EXPECT_EQ(before, 42);
}

TEST_F(ZoneSide, StartValuesWithoutTypeTakeThePreviousSlope) {
    b->setStartVertType(VT::null);
    double before = 0;
    // b takes a's -2 percent: -0.07 - 0.02 + 1.0.
    EXPECT_NEAR(side.getZoneVertOffset(c, StaInternal(0), before, 0), 0.91, 1e-12);
    // With a distance type the value is added as it stands, without regard to the width.
    b->setStartVertType(VT::vertDistance);
    b->setStartVertValue(-0.05);
    EXPECT_NEAR(side.getZoneVertOffset(c, StaInternal(0), before, 0), -0.07 - 0.05 + 1.0, 1e-12);
}

TEST_F(ZoneSide, ReadCopyAndWrite) {
    // The empty description is read but not written back.
    const XML_Char* atts[] = {"side", "left", "name", "Left", "state", "proposed", "desc", "", nullptr};
    Zones read(nullptr);
    read.OnStartElement(atts);
    EXPECT_EQ(Xml(read), "<Zones side=\"left\" name=\"Left\" state=\"proposed\"></Zones>");

    Zones copy(nullptr);
    copy.Copy(&side);
    ASSERT_EQ(copy.zone().GetCount(), 3);
    // The copy has zones of its own, whose parent is the copy and not the source.
    EXPECT_EQ(copy.zone().GetHead()->getParent(), &copy);
    EXPECT_NEAR(copy.getZoneOffset(copy.getZoneByPriority(2), StaInternal(0), 0), 6.5, 1e-12);
    // This differs from the record lists of a Zone, which an empty source leaves alone.
    copy.Copy(&read);  // no zones: the copy's are deleted
    EXPECT_EQ(copy.zone().GetCount(), 0);
    EXPECT_EQ(copy.getName(), CString(L"Left"));
}

TEST(Roadways, StartHandlersReadNoAttributes) {
    const XML_Char* atts[] = {"name", "R1", "desc", "d", nullptr};
    Roadways group(nullptr);
    // The attributes are passed in but have no effect: the group's name stays unset, and so does
    // the roadway's description below.
    group.OnStartElement(atts);
    group.OnEndElement();
    EXPECT_FALSE(group.hasValue_Name());
    auto* r = new Roadway(&group);
    r->setName(L"R1");
    r->OnStartElement(atts);
    r->OnEndElement();
    EXPECT_FALSE(r->hasValue_Desc());
    // The map holds a roadway now, yet writing the group gives only its own empty element.
    group.Roadway().SetAt(L"R1", r);
    EXPECT_EQ(Xml(group), "<Roadways></Roadways>");
}

}  // namespace
