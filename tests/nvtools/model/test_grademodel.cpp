/*
 * Feeds GradeModel and GradeSurface the way an XML parser does: a null-terminated array of
 * alternating names and values goes to OnStartElement, and OnEndElement closes the element. The
 * load flags in force at that time decide whether the start tag asks for a segment and which
 * loaded marks the end tag sets. Probe records the virtual calls made on the way, and CountedStart
 * shows when a surface deletes its start point.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/EnumTypes.h"
#include "model/GradeModel.h"
#include "model/LXFeature.h"
#include "model/PointType.h"

namespace {

// Records segment requests and the names its (overridden) setter was given.
template <class BASE>
class Probe : public BASE {
public:
    Probe() : BASE(nullptr) {}
    // Not passed on to BASE, so the request is recorded and no segment is made.
    void CreateNDCSegment(const wchar_t* name) override { segments.push_back(CString(name)); }
    void setName(CString name) override {
        names.push_back(name);
        // BASE still has to store the name, otherwise the element would lose it.
        BASE::setName(name);
    }
    std::vector<CString> segments;
    std::vector<CString> names;
};

// A start point that tells when it is deleted.
class CountedStart : public Start {
public:
    explicit CountedStart(int& deaths) : m_deaths(deaths) {}
    ~CountedStart() override { ++m_deaths; }

private:
    // Refers to the test's counter, which must outlive the start point.
    int& m_deaths;
};

TEST(GradeModel, NewElementsHaveNoValuesTypeNoneAndFlagsFive) {
    Object parent(nullptr);
    GradeModel model(&parent);
    GradeSurface surface(&parent);
    EXPECT_EQ(model.getParent(), &parent);
    EXPECT_EQ(surface.getParent(), &parent);
    // The casts give both entries one type, which the braced list needs.
    for (const Object* e : {static_cast<const Object*>(&model), static_cast<const Object*>(&surface)}) {
        EXPECT_EQ(e->getType(), 71);
        // A plain Object starts with 0x805; these two elements start with 5.
        EXPECT_EQ(e->loadAny(), 5);
    }
    EXPECT_FALSE(model.hasValue_Name() || model.hasValue_Desc() || model.hasValue_State());
    EXPECT_EQ(model.getState(), 0);
    EXPECT_TRUE(model.Feature().IsEmpty());
    EXPECT_EQ(surface.getStart(), nullptr);
    EXPECT_FALSE(surface.hasValue_AlignmentRef() || surface.hasValue_StationAlignmentRef() ||
                 surface.hasValue_SurfaceType() || surface.hasValue_SurfaceRef() || surface.hasValue_Name() ||
                 surface.hasValue_Desc() || surface.hasValue_State());
    EXPECT_TRUE(surface.Feature().IsEmpty());
}

TEST(GradeSurface, ReadsItsStartTagWithoutRegardToNameCase) {
    const XML_Char* atts[] = {"NAME", "FG", "desc", "finished", "state", "proposed", "AlignmentRef", "CL",
                              "stationAlignmentRef", "CL2", "surfaceType", "subgrade", "surfaceRef", "Design",
                              nullptr};
    GradeSurface s(nullptr);
    // Attributes are read even when no load bit is set.
    s.setLoadFlag(0);
    s.OnStartElement(atts);
    EXPECT_EQ(s.getName(), CString(L"FG"));
    EXPECT_EQ(s.getDesc(), CString(L"finished"));
    EXPECT_EQ(s.getState(), EnumStateType::proposed);
    EXPECT_EQ(s.getAlignmentRef(), CString(L"CL"));
    EXPECT_EQ(s.getStationAlignmentRef(), CString(L"CL2"));
    EXPECT_EQ(s.getSurfaceType(), EnumZoneSurfaceType::subgrade);
    EXPECT_TRUE(s.hasValue_SurfaceType());
    EXPECT_EQ(s.getSurfaceRef(), CString(L"Design"));

    // Attribute names match without regard to case, but enumeration words must match exactly:
    // "Subgrade" is refused although "subgrade" is accepted, and so is "Proposed" below. A refused
    // word leaves the attribute without a value and the getter at 0.
    for (const char* word : {"Subgrade", "pavement", ""}) {
        const XML_Char* bad[] = {"surfaceType", word, "state", "Proposed", nullptr};
        GradeSurface other(nullptr);
        other.setLoadFlag(0);
        other.OnStartElement(bad);
        EXPECT_EQ(other.getSurfaceType(), 0) << word;
        EXPECT_FALSE(other.hasValue_SurfaceType()) << word;
        EXPECT_FALSE(other.hasValue_State()) << word;
    }
}

TEST(GradeModel, ReadsThroughOverriddenSettersAndMakesItsSegmentOnce) {
    const XML_Char* atts[] = {"name", "Road", "DESC", "stage 1", "State", "existing", nullptr};
    Probe<GradeModel> model;
    model.OnStartElement(atts);
    // The reader goes through the virtual setter, and just once; writing the member directly would
    // leave this list empty.
    EXPECT_EQ(model.names, (std::vector<CString>{L"Road"}));
    EXPECT_EQ(model.getDesc(), CString(L"stage 1"));
    EXPECT_EQ(model.getState(), EnumStateType::existing);
    // The segment is asked for after the attributes are read, so the request already carries the
    // name.
    ASSERT_EQ(model.segments, (std::vector<CString>{L"Road"}));
    model.OnEndElement();
    EXPECT_TRUE(model.isLoadedCache());
    EXPECT_TRUE(model.isLoadedNDC());
    // The segment exists now: a second start tag makes no other.
    model.OnStartElement(atts);
    EXPECT_EQ(model.segments.size(), 1u);

    // A reset takes away the "has a value" mark and leaves the stored text readable.
    model.resetValue_Desc();
    EXPECT_FALSE(model.hasValue_Desc());
    EXPECT_EQ(model.getDesc(), CString(L"stage 1"));
}

TEST(GradeSurface, WithoutThreeDLoadingMakesNoSegmentAndEndsCachedOnly) {
    const XML_Char* atts[] = {"name", "FG", nullptr};
    Probe<GradeSurface> s;
    s.setLoadFlag(Object::kLoadCache);
    s.OnStartElement(atts);
    EXPECT_TRUE(s.segments.empty());
    s.OnEndElement();
    EXPECT_TRUE(s.isLoadedCache());
    EXPECT_FALSE(s.isLoadedNDC());

    // With no load bits the end tag marks nothing as loaded, so the flags stay 0.
    Probe<GradeSurface> none;
    none.setLoadFlag(0);
    none.OnEndElement();
    EXPECT_EQ(none.loadAny(), 0);
}

TEST(GradeSurface, OwnsItsStartPointAndFeatures) {
    // Declared outside the block because the surface's destructor still adds to it.
    int deaths = 0;
    {
        GradeSurface s(nullptr);
        auto* first = new CountedStart(deaths);
        s.setStart(first);
        EXPECT_EQ(s.getStart(), first);
        s.setStart(first);  // the same point again: kept
        EXPECT_EQ(deaths, 0);
        s.setStart(new CountedStart(deaths));  // replaced: the old one goes
        EXPECT_EQ(deaths, 1);
        s.Feature().AddTail(new LXFeature(&s));
    }
    // One point went when it was replaced and the second with the surface, which makes two.
    EXPECT_EQ(deaths, 2);
}

}  // namespace
