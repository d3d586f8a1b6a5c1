// Which elements may be copied: those that own children withhold copying
// (or copy deeply), those that own none copy every field, the parent link and
// the 3D segment key included.
#include <type_traits>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/Alignment.h"
#include "model/CgPoint.h"
#include "model/CgPoints.h"
#include "model/Chain.h"
#include "model/CircCurve.h"
#include "model/CoordGeom.h"
#include "model/CoordGeomType.h"
#include "model/CrossSect.h"
#include "model/CrossSectSurf.h"
#include "model/CrossSects.h"
#include "model/Curve.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/GradeModel.h"
#include "model/HeaderElements.h"
#include "model/IrregularLine.h"
#include "model/LXDoc.h"
#include "model/LXFeature.h"
#include "model/LXP.h"
#include "model/LXPnts.h"
#include "model/Line.h"
#include "model/OffsetVals.h"
#include "model/Parcel.h"
#include "model/PlanFeature.h"
#include "model/PntList2D.h"
#include "model/PointType.h"
#include "model/ProfAlign.h"
#include "model/ProfSurf.h"
#include "model/Project.h"
#include "model/Roadway.h"
#include "model/Spiral.h"
#include "model/StaEquation.h"
#include "model/Surface.h"
#include "model/Surfaces.h"
#include "model/Units.h"
#include "model/Zone.h"
#include "model/Zones.h"

namespace {

// Both ways of copying must be missing. This is not the opposite of the next constant: a type with
// only a copy constructor satisfies neither.
template <class T>
constexpr bool kNotCopied = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;
template <class T>
constexpr bool kCopied = std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>;
// The fold is true only if it holds for each listed type, so a single type that changes its
// copying stops the build.
template <class... T>
constexpr bool kNoneCopied = (kNotCopied<T> && ...);
template <class... T>
constexpr bool kAllCopied = (kCopied<T> && ...);
// Elements are deleted through pointers to their base, which C++ allows only when the destructor
// is virtual.
template <class... T>
constexpr bool kAllElements = (std::has_virtual_destructor_v<T> && ...);

// Owners of children: a copy would delete them a second time.
static_assert(kNoneCopied<Alignment, CoordGeom, CoordGeomType, Line, Curve, Spiral, LXPnts, Units, CrossSects,
                          CrossSect, CrossSectSurf, Parcels, Parcel, Definition, CgPoints, ProfAlign, ProfSurf,
                          AutomapObject, Surfaces, Surface, Zones, GradeSurface, GradeModel, LXDoc>);
// Holders of a framework collection.
static_assert(kNoneCopied<Zone, Faces, Chain, Roadways, PntList2D, F, FeatureCollection, FacesCollection,
                          FCollection, PntList2DCollection, UnitsCollection, ZoneCollection, PCollection>);
// Owners of nothing: every field is copied.
static_assert(kAllCopied<Object, DoubleCollection, PointType, Start, Center, End, POI, LXP, CgPoint, Imperial,
                         Metric, IrregularLine, ZoneHinge, ZoneWidth, ZoneSlope, ZoneCutFill, ZoneMaterial, Roadway,
                         PlanFeatures, PlanFeature, PVI, ParaCurve, UnsymParaCurve, CircCurve, SourceData,
                         Application, DXFObject, StakingList, StaEquation, OffsetVals, LXFeature>);
// Project copies deeply: its copy gets features of its own.
static_assert(kCopied<Project>);
// A sample of element types, from the base itself to small leaf elements and owners of children.
static_assert(kAllElements<Object, Definition, Faces, F, CrossSectSurf, GradeSurface, CircCurve, OffsetVals>);

std::string Xml(Object& e) {
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

// The base fields a copy carries over unchanged.
void ExpectSameBase(const Object& copy, const Object& source) {
    // Parents are compared by address: a copy points to the same parent and does not get one of
    // its own.
    EXPECT_EQ(copy.getParent(), source.getParent());
    EXPECT_EQ(copy.getType(), source.getType());
    EXPECT_EQ(copy.loadAny(), source.loadAny());
    // The segment key is copied as a plain number, so copy and source name the same segment.
    EXPECT_EQ(copy.getNDCkey(), source.getNDCkey());
    EXPECT_EQ(copy.isDirty(), source.isDirty());
    EXPECT_EQ(copy.getCurrent(), source.getCurrent());
}

class Copying : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the elements that a test body creates with it as
    // their parent.
    Object parent{nullptr};
};

TEST_F(Copying, CircCurveCopiesAndAssignsEveryValue) {
    CircCurve source(&parent);
    // Key and dirty mark are moved off their defaults; otherwise the base comparison would pass
    // even if the copy ignored them.
    source.setNDCkey(77);
    source.markDirty();
    source.setLength(120.0);
    source.setDesc(L"crest");
    source.setStation(1500.0);
    source.setEasting(0.0);
    source.setElevation(45.5);
    source.setRadius(3000.0);
    // Resetting leaves 3000 stored with its flag off. The copy has to carry both, and the XML
    // cannot show this because an unset value is not written; hence the two direct checks on the
    // copy.
    source.resetValue_Radius();

    CircCurve copy(source);
    ExpectSameBase(copy, source);
    EXPECT_EQ(copy.getRadius(), 3000.0);
    EXPECT_FALSE(copy.hasValue_Radius());
    EXPECT_EQ(Xml(copy), Xml(source));

    CircCurve target(nullptr);
    // Gives the target a radius that the source does not have set, so the assignment must also
    // clear a flag and not only set some.
    target.setRadius(10.0);
    target = source;
    ExpectSameBase(target, source);
    EXPECT_FALSE(target.hasValue_Radius());
    EXPECT_EQ(Xml(target), Xml(source));
    // The copy is its own: changing it leaves the source as it was.
    target.setDesc(L"sag");
    EXPECT_EQ(source.getDesc(), CString(L"crest"));
}

TEST_F(Copying, OffsetValsCopiesValuesAndFlags) {
    OffsetVals source;
    source.setParent(&parent);
    source.setOffsetLeftRight(-2.5);
    source.setOffsetUpDown(0.75);
    // The same state as with the radius above: 0.75 stays stored but is not written, so it is
    // checked through the getter.
    source.resetValue_OffsetUpDown();
    OffsetVals copy(source);
    ExpectSameBase(copy, source);
    EXPECT_EQ(Xml(copy), "<OffsetVals offsetLeftRight=\"-2.50000000\"></OffsetVals>");
    EXPECT_EQ(copy.getOffsetUpDown(), 0.75);
    OffsetVals target;
    // The source has no such value, so it must be gone after the assignment; equal XML proves it.
    target.setOffsetInOut(9.0);
    target = source;
    EXPECT_EQ(Xml(target), Xml(source));
}

TEST_F(Copying, StartPointStaysAStartWithTheSameValues) {
    Start source;
    source.setParent(&parent);
    source.setName(L"P1");
    source.setCode(L"CL");
    source.setState(EnumStateType::existing);
    source.setNorthing(1000.0);
    source.setEasting(2000.0);
    source.setElevation(30.0);
    Start copy(source);
    ExpectSameBase(copy, source);
    // The type number stays that of a start point, so the copy was not cut down to a general
    // point.
    EXPECT_EQ(copy.getType(), 13);
    EXPECT_EQ(copy.getName(), CString(L"P1"));
    EXPECT_EQ(copy.getNorthing(), 1000.0);
    EXPECT_EQ(Xml(copy), Xml(source));
}

TEST_F(Copying, ImperialCopyWritesTheSameAsItsSource) {
    Imperial source;
    source.setParent(&parent);
    source.setLinearUnit(EnumImpLinear::USSurveyFoot);
    source.setAngularUnit(EnumAngularType::decimal_degrees);
    Imperial copy(source);
    ExpectSameBase(copy, source);
    EXPECT_EQ(copy.getType(), 52);
    // The units are compared through the written text, which covers their values and flags
    // together.
    EXPECT_EQ(Xml(copy), Xml(source));
}

TEST_F(Copying, ProjectAssignmentIsDeep) {
    Project source;
    source.setName(L"Job");
    source.setDesc(L"bridge");
    source.setState(EnumStateType::proposed);
    source.setDir(L"/data/job");
    auto* feature = new LXFeature(&source);
    feature->setCode(L"F1");
    source.Feature().AddTail(feature);
    {
        Project target;
        // The target starts with a feature of its own. A count of 1 after the assignment shows
        // that the old list was replaced and not extended.
        target.Feature().AddTail(new LXFeature(&target));
        target = source;
        EXPECT_EQ(target.getName(), CString(L"Job"));
        // The directory is copied but not written to XML, so comparing the XML alone would miss
        // it.
        EXPECT_EQ(target.getDir(), CString(L"/data/job"));
        EXPECT_TRUE(target.hasValue_State());
        ASSERT_EQ(target.Feature().GetCount(), 1);
        // The feature is a different object with the same content. If both projects held the same
        // pointer, each would delete it.
        EXPECT_NE(target.Feature().GetHead(), feature);
        EXPECT_EQ(Xml(target), Xml(source));
    }
    // The target's features went with it; the source's are untouched.
    EXPECT_EQ(source.Feature().GetHead(), feature);
    EXPECT_EQ(Xml(source), "<Project name=\"Job\" desc=\"bridge\" state=\"proposed\"><Feature code=\"F1\"></Feature>"
                           "</Project>");
}

// Deleting through the element base deletes the owned children with the
// element (the sanitizer reports any left behind).
TEST_F(Copying, DeletingThroughTheBaseDeletesOwnedChildren) {
    // Takes each concrete type, since the feature list is reached through the element itself, and
    // returns the base pointer so that the deletions below go through the base.
    auto withFeature = [](auto* e) {
        e->Feature().AddTail(new LXFeature(e));
        return static_cast<Object*>(e);
    };
    auto* surf = new CrossSectSurf(&parent);
    auto* list = new PntList2D(surf);
    list->getCollection().Add(1.0);
    list->getCollection().Add(2.0);
    // From here the surface owns the list, and with it the two values.
    surf->getPntList2D().AddTail(list);
    auto* def = new Definition(&parent);
    def->setPnts(new LXPnts(def));
    auto* faces = new Faces();
    auto* face = new F();
    face->Add(1);
    // Ownership is nested here: the definition owns the face set filed under "main", which in turn
    // owns the face.
    faces->Flist().AddTail(face);
    def->Faces().SetAt(L"main", faces);
    auto* surface = new Surface(&parent);
    surface->setName(L"copy test");
    auto* held = new Definition(surface);
    held->setPnts(new LXPnts(held));
    // The definition passes to the surface together with its point list, so deleting the surface
    // has to clear two levels.
    surface->setDefinition(held);
    auto* grade = new GradeSurface(&parent);
    // A grade surface owns its start point, whereas an irregular line only refers to one.
    grade->setStart(new Start());

    Object* owners[] = {withFeature(surf), withFeature(def), withFeature(grade),
                        withFeature(new GradeModel(&parent)), withFeature(new CrossSect(&parent)),
                        withFeature(new CrossSects(&parent)), surface};
    // Each deletion starts from the base type alone, so the virtual destructor has to find the way
    // to the children.
    for (Object* e : owners) delete e;
}

}  // namespace
