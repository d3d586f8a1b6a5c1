/*
 * Checks cross-sections, sets of them and the surface lines within them. The reading tests feed
 * attribute arrays straight into the start-tag handlers and catch the segment names the elements
 * ask for. The surface tests fill point lists with alternating offsets and elevations, then query
 * them by offset, by index, by walking and by extremes. Those queries treat several lists, null
 * lists and odd counts differently, and the tests pin down each difference.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/CrossSect.h"
#include "model/CrossSectSurf.h"
#include "model/CrossSects.h"
#include "model/EnumTypes.h"
#include "model/LXFeature.h"
#include "model/PntList2D.h"

namespace {

// Records the names the elements ask their 3D segments to be made under.
template <class BASE>
class SegmentProbe : public BASE {
public:
    SegmentProbe() : BASE(nullptr) {}
    // Replaces the creation of a segment with a note of its name, so the tests see whether one was
    // requested, and under which name, without any drawing behind it.
    void CreateNDCSegment(const wchar_t* name) override { names.push_back(CString(name)); }
    std::vector<CString> names;
};

// Values alternate between offset and elevation: {-10, 100, 0, 101} is two points. The surface
// that receives the list deletes it.
PntList2D* List(std::initializer_list<double> values) {
    auto* list = new PntList2D(nullptr);
    for (double v : values) list->getCollection().Add(v);
    return list;
}

// ---- Cross-sections.

TEST(CrossSect, ReadsEveryAttributeButTheTypeAndNamesItsSegmentByStation) {
    const XML_Char* atts[] = {"NAME", "XS 12", "desc", "left & right", "sta", "1234.5", "angleSkew", "2.25",
                              "areaCut", "10.5", "AREAFILL", "3", "centroidCut", "-4.5", "centroidFill", "6",
                              "volumeCut", "100", "volumeFill", "200", "sectType", "design", nullptr};
    SegmentProbe<CrossSect> xs;
    EXPECT_EQ(xs.getType(), 45);
    EXPECT_EQ(xs.loadAny(), 4);
    xs.OnStartElement(atts);
    EXPECT_EQ(xs.getName(), CString(L"XS 12"));
    EXPECT_EQ(xs.getDesc(), CString(L"left & right"));
    EXPECT_DOUBLE_EQ(xs.getSta(), 1234.5);
    EXPECT_DOUBLE_EQ(xs.getAngleSkew(), 2.25);
    EXPECT_DOUBLE_EQ(xs.getAreaCut(), 10.5);
    EXPECT_DOUBLE_EQ(xs.getAreaFill(), 3.0);
    EXPECT_DOUBLE_EQ(xs.getCentroidCut(), -4.5);
    EXPECT_DOUBLE_EQ(xs.getCentroidFill(), 6.0);
    EXPECT_DOUBLE_EQ(xs.getVolumeCut(), 100.0);
    EXPECT_DOUBLE_EQ(xs.getVolumeFill(), 200.0);
    EXPECT_TRUE(xs.hasValue_VolumeFill());
    // The section type was in the attributes but is not read, so it stays unset.
    EXPECT_FALSE(xs.hasValue_SectType());
    EXPECT_TRUE(xs.names.empty()) << "cached only: no 3D segment";

    SegmentProbe<CrossSect> shown;
    // The load flag decides whether a segment is requested, so it must be set before the start tag
    // is handled. The name is the station with six decimals, not the section's name.
    shown.setLoadFlag(Object::kLoadNDC);
    shown.OnStartElement(atts);
    ASSERT_EQ(shown.names.size(), 1u);
    EXPECT_EQ(shown.names[0], CString(L"1234.500000"));
}

TEST(CrossSect, ANumberThatDoesNotReadIsSkippedAndTheRestIsRead) {
    const XML_Char* atts[] = {"sta", "10", "areaCut", "n/a", "areaFill", "7.5", nullptr};
    // The value "n/a" leaves the cut area unset, its getter returning 0.0, and reading goes on
    // with the next pair.
    CrossSect xs(nullptr);
    xs.OnStartElement(atts);
    EXPECT_FALSE(xs.hasValue_AreaCut());
    EXPECT_DOUBLE_EQ(xs.getAreaCut(), 0.0);
    EXPECT_TRUE(xs.hasValue_AreaFill());
    EXPECT_DOUBLE_EQ(xs.getAreaFill(), 7.5);
    // Only the flag is cleared; the number stays readable, so callers must ask the flag.
    xs.resetValue_AreaFill();
    EXPECT_FALSE(xs.hasValue_AreaFill());
    EXPECT_DOUBLE_EQ(xs.getAreaFill(), 7.5);
}

TEST(CrossSects, ReadsNameDescStateOnlyAndEndsAsLoadedAndShown) {
    const XML_Char* atts[] = {"name", "Main", "desc", "sections", "state", "proposed", "swellFactor", "1.2",
                              "shrinkFactor", "0.9", "calcMethod", "Prismoidal", "curveCorrection", "true", nullptr};
    SegmentProbe<CrossSects> set;
    EXPECT_EQ(set.getType(), 44);
    EXPECT_EQ(set.loadAny(), 0x805);
    set.OnStartElement(atts);
    EXPECT_EQ(set.getName(), CString(L"Main"));
    EXPECT_EQ(set.getState(), EnumStateType::proposed);
    // The factors, the method and the curve correction were all given valid-looking values and are
    // still passed over.
    EXPECT_FALSE(set.hasValue_SwellFactor());
    EXPECT_FALSE(set.hasValue_ShrinkFactor());
    EXPECT_DOUBLE_EQ(set.getSwellFactor(), 0.0);
    EXPECT_FALSE(set.hasValue_CalcMethod());
    EXPECT_FALSE(set.hasValue_CurveCorrection());
    // A set requests its segment with its default load flags, unlike a single section, and uses
    // the name just read from the attributes.
    ASSERT_EQ(set.names.size(), 1u);
    EXPECT_EQ(set.names[0], CString(L"Main"));
    set.OnEndElement();
    EXPECT_TRUE(set.isLoadedCache());
    EXPECT_TRUE(set.isLoadedNDC());
    EXPECT_EQ(set.isVisible(), 1);

    // State words match by exact case, while attribute names do not.
    const XML_Char* unknown[] = {"state", "Proposed", nullptr};
    CrossSects other(nullptr);
    other.OnStartElement(unknown);
    EXPECT_FALSE(other.hasValue_State());
}

// ---- Section surfaces.

class SectionLine : public ::testing::Test {
protected:
    CrossSectSurf surf{nullptr};
};

TEST_F(SectionLine, OneListBetweenAtAndBeyondTheEnds) {
    surf.getPntList2D().AddTail(List({-10, 100, 0, 101, 10, 99}));
    EXPECT_EQ(surf.getCount(), 3);
    // An offset counts as found when it is within a small tolerance of a point: 0.00005 away still
    // matches, 0.0002 away does not.
    EXPECT_EQ(surf.getOffsetIndex(0.00005), 1);
    EXPECT_EQ(surf.getOffsetIndex(0.0002), -1);
    EXPECT_EQ(surf.getOffsetIndex(-10), 0);

    struct Case {
        double offset;
        int found;
        double elev;
    } cases[] = {
        {5.0, 1, 100.0},    // between: 101 + (99 - 101) / 10 * 5
        {-5.0, 1, 100.5},   // between on the first segment
        {-10.0, 1, 100.0},  // at the first point
        {0.0, 1, 101.0},    // at the shared point: the segment ending there
        {10.0, 1, 99.0},    // at the last point
        {10.5, 0, -1.0},    // beyond the right end
        {-10.0001, 0, -1.0},  // beyond the left end
        {std::numeric_limits<double>::quiet_NaN(), 0, -1.0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case can produce, so a failed query is also seen to leave the
        // output alone.
        double elev = -1.0;
        // The ends have no such tolerance here: -10.0001 is refused. NaN compares false with
        // everything and so lies in no segment.
        EXPECT_EQ(surf.getOffsetElev(c.offset, &elev), c.found) << c.offset;
        EXPECT_NEAR(elev, c.elev, 1e-12) << c.offset;
    }

    double o = 0, e = 0;
    ASSERT_EQ(surf.getOffsetElevAt(2, &o, &e), 1);
    EXPECT_EQ(o, 10.0);
    EXPECT_EQ(e, 99.0);
    // Three points have the indexes 0 to 2; an index on either side is refused.
    EXPECT_EQ(surf.getOffsetElevAt(3, &o, &e), 0);
    EXPECT_EQ(surf.getOffsetElevAt(-1, &o, &e), 0);

    // The four extremes are stored by this call, so it has to come before the getters and again
    // after the points change.
    surf.CalcMinMax();
    EXPECT_EQ(surf.getMinOffset(), -10.0);
    EXPECT_EQ(surf.getMaxOffset(), 10.0);
    EXPECT_EQ(surf.getMinElevation(), 99.0);
    EXPECT_EQ(surf.getMaxElevation(), 101.0);
}

TEST_F(SectionLine, TwoListsCountTogetherButIndexOffsetsInTheirOwnList) {
    surf.getPntList2D().AddTail(List({-5, 10, -1, 11}));
    surf.getPntList2D().AddTail(List({2, 12, 6, 13}));
    EXPECT_EQ(surf.getCount(), 4);
    double o = 0, e = 0;
    // Indexes here run on across the lists: 3 less the first list's two points is point 1 of the
    // second, (6, 13).
    ASSERT_EQ(surf.getOffsetElevAt(3, &o, &e), 1);
    EXPECT_EQ(o, 6.0);
    EXPECT_EQ(e, 13.0);
    // This index counts within the list where the offset was found. Passing the 0 on to
    // getOffsetElevAt would give the first list's (-5, 10), not (2, 12).
    EXPECT_EQ(surf.getOffsetIndex(2.0), 0);
    EXPECT_EQ(surf.getOffsetIndex(6.0), 1);
    // The gap between the lists is no segment.
    EXPECT_EQ(surf.getOffsetElev(0.0, &e), 0);
    // Interpolated within the second list: 12 + (13 - 12) / 4 * 2 = 12.5.
    ASSERT_EQ(surf.getOffsetElev(4.0, &e), 1);
    EXPECT_DOUBLE_EQ(e, 12.5);

    surf.setListStart();
    std::vector<double> walked;
    // The walk covers the first list only and ends there, although the surface counts four points.
    while (surf.getNextOffsetElev(&o, &e)) {
        walked.push_back(o);
        walked.push_back(e);
    }
    EXPECT_EQ(walked, (std::vector<double>{-5, 10, -1, 11}));
    // Starting again returns to the first point, even after a walk has run out.
    surf.setListStart();
    EXPECT_EQ(surf.getNextOffsetElev(&o, &e), 1);
    EXPECT_EQ(o, -5.0);
}

TEST_F(SectionLine, VerticalSegmentGivesTheFirstPointsElevation) {
    surf.getPntList2D().AddTail(List({0, 100, 0, 95, 5, 95}));
    double e = 0;
    // Both ends of the segment lie at offset 0, so interpolating would divide by a width of zero.
    // The first point's elevation is taken instead.
    ASSERT_EQ(surf.getOffsetElev(0.0, &e), 1);
    EXPECT_EQ(e, 100.0);
    EXPECT_TRUE(std::isfinite(e));
    // Past the vertical step the level segment from 0 to 5 answers, with 95.
    ASSERT_EQ(surf.getOffsetElev(2.5, &e), 1);
    EXPECT_EQ(e, 95.0);
}

TEST_F(SectionLine, SinglePointHasNoSegmentButIsFound) {
    surf.getPntList2D().AddTail(List({3, 50}));
    double e = -1;
    // An elevation needs two points, even when the offset hits the single one exactly; the index
    // lookup needs only one.
    EXPECT_EQ(surf.getOffsetElev(3.0, &e), 0);
    EXPECT_EQ(e, -1.0);
    EXPECT_EQ(surf.getOffsetIndex(3.0), 0);
}

TEST_F(SectionLine, LoneTrailingValueIsNoPointAndIsNeverRead) {
    // An odd count, as a file with a number too many gives.
    surf.getPntList2D().AddTail(List({0, 10, 4, 14, 8}));
    surf.getPntList2D().AddTail(List({20, 30}));
    EXPECT_EQ(surf.getCount(), 3);
    double o = 0, e = 0;
    EXPECT_EQ(surf.getOffsetIndex(8.0), -1);
    EXPECT_EQ(surf.getOffsetElev(6.0, &e), 0);
    // The leftover value takes up no index: point 2 is the first one of the second list, (20, 30).
    ASSERT_EQ(surf.getOffsetElevAt(2, &o, &e), 1);
    EXPECT_EQ(o, 20.0);
    EXPECT_EQ(e, 30.0);
    surf.setListStart();
    EXPECT_EQ(surf.getNextOffsetElev(&o, &e), 1);
    EXPECT_EQ(surf.getNextOffsetElev(&o, &e), 1);
    EXPECT_EQ(surf.getNextOffsetElev(&o, &e), 0);
    surf.CalcMinMax();
    EXPECT_EQ(surf.getMaxOffset(), 20.0);
    EXPECT_EQ(surf.getMinElevation(), 10.0);
}

TEST_F(SectionLine, NullListEndsQueriesAsFailuresAndIsPassedOverByCounts) {
    surf.getPntList2D().AddTail(List({0, 1, 2, 3}));
    surf.getPntList2D().AddTail(nullptr);
    surf.getPntList2D().AddTail(List({10, 5, 12, 7}));
    EXPECT_EQ(surf.getCount(), 4);
    double o = 0, e = 0;
    // Offset 12 exists, but behind the null list, where the search stops. Offset 2 lies before it
    // and is found as usual.
    EXPECT_EQ(surf.getOffsetIndex(12.0), -1);
    EXPECT_EQ(surf.getOffsetElev(11.0, &e), 0);
    // Four points are counted, yet index 2 fails at the null list, so an index below the count can
    // still be refused.
    EXPECT_EQ(surf.getOffsetElevAt(2, &o, &e), 0);
    EXPECT_EQ(surf.getOffsetIndex(2.0), 1);
    // The extremes pass over the null list like the count does, and so reach the 12 behind it.
    surf.CalcMinMax();
    EXPECT_EQ(surf.getMaxOffset(), 12.0);
}

TEST_F(SectionLine, EmptyLineAnswersNothing) {
    double o = 7, e = 7;
    EXPECT_EQ(surf.getCount(), 0);
    EXPECT_EQ(surf.getOffsetIndex(0.0), -1);
    EXPECT_EQ(surf.getOffsetElev(0.0, &e), 0);
    EXPECT_EQ(surf.getOffsetElevAt(0, &o, &e), 0);
    surf.setListStart();
    EXPECT_EQ(surf.getNextOffsetElev(&o, &e), 0);
    // Failed queries leave the caller's values as they were.
    EXPECT_EQ(o, 7.0);
    surf.CalcMinMax();
    // With no points the starting values remain, the maximum below the minimum, which tells an
    // empty line from a real one. Any ordinary point replaces them.
    EXPECT_EQ(surf.getMaxOffset(), -99999999.0);
    EXPECT_EQ(surf.getMaxElevation(), -99999999.0);
    EXPECT_EQ(surf.getMinOffset(), 99999999.0);
    EXPECT_EQ(surf.getMinElevation(), 99999999.0);
}

TEST(CrossSectSurf, ReadsItsStartTagAndNamesItsSegmentNamePlusDesc) {
    const XML_Char* atts[] = {"Name", "EG", "DESC", "Existing", "state", "existing", nullptr};
    SegmentProbe<CrossSectSurf> surf;
    EXPECT_EQ(surf.getType(), 46);
    surf.setLoadFlag(Object::kLoadNDC | Object::kLoadCache);
    surf.OnStartElement(atts);
    EXPECT_EQ(surf.getName(), CString(L"EG"));
    EXPECT_EQ(surf.getState(), EnumStateType::existing);
    ASSERT_EQ(surf.names.size(), 1u);
    // Name and description are joined with a plus sign, so both must have been read before the
    // segment is requested.
    EXPECT_EQ(surf.names[0], CString(L"EG+Existing"));
    surf.OnEndElement();
    EXPECT_TRUE(surf.isLoadedCache());
    // The end tag marks this element as cached only, although its flags also ask for a segment; a
    // set of sections gets both marks.
    EXPECT_FALSE(surf.isLoadedNDC());

    const XML_Char* bad[] = {"state", "Existing", nullptr};
    CrossSectSurf other(nullptr);
    other.OnStartElement(bad);
    EXPECT_FALSE(other.hasValue_State());
}

TEST(CrossSectSurf, WritesAttributesListsAndFeatures) {
    CrossSectSurf surf(nullptr);
    EXPECT_EQ(CaptureXml([&](FStream& out) { surf.toXml(out); }), "<CrossSectSurf></CrossSectSurf>");
    surf.setName(L"FG");
    surf.setDesc(L"a<b");
    surf.setState(EnumStateType::proposed);
    // Each list is written as its own element, the values parted by single blanks with none after
    // the last, and the features follow all the lists.
    surf.getPntList2D().AddTail(List({-1, 2.5}));
    surf.getPntList2D().AddTail(List({3, 4}));
    auto* feature = new LXFeature(&surf);
    feature->setCode(L"X");
    surf.Feature().AddTail(feature);
    EXPECT_EQ(CaptureXml([&](FStream& out) { surf.toXml(out); }),
              "<CrossSectSurf name=\"FG\" desc=\"a&lt;b\" state=\"proposed\">"
              "<PntList2D>-1.00000000 2.50000000</PntList2D><PntList2D>3.00000000 4.00000000</PntList2D>"
              "<Feature code=\"X\"></Feature></CrossSectSurf>");
    surf.resetValue_Desc();
    EXPECT_EQ(CaptureXml([&](FStream& out) { surf.toXml(out); }).find("desc="), std::string::npos);
}

}  // namespace
