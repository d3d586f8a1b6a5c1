/*
 * Checks who owns the members of the model's collections and how those members are written. Probe
 * elements record their own destruction in a tracker, and counted zones and features add to an
 * integer, so a missed or doubled deletion shows up as a wrong list or number. The collections are
 * mostly built in an inner scope, and the records are read after that scope has ended. The tracker
 * or counter therefore has to be declared outside it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/LXFeature.h"
#include "model/ModelCollections.h"
#include "model/Spiral.h"
#include "model/Zone.h"
#include "model/Zones.h"

namespace {

// An element that records its destruction and writes "<T></T>" with its tag.
struct Tracker {
    std::vector<std::string> deleted;
};

// Keeps a reference to the tracker and writes to it from the destructor, so the tracker must
// outlive each probe. Declaring the tracker first in a test ensures this, since locals are
// destroyed in reverse order.
class Probe : public Object {
public:
    Probe(Tracker& t, std::string tag) : Object(nullptr), m_t(t), m_tag(std::move(tag)) {}
    ~Probe() override { m_t.deleted.push_back(m_tag); }
    void toXml(FStream& out) override {
        CString tag = CString::FromUtf8(m_tag);
        out.write(L"<");
        out.write(tag);
        out.write(L"></");
        out.write(tag);
        out.write(L">");
    }

private:
    Tracker& m_t;
    std::string m_tag;
};

// A zone that counts its destruction.
class CountedZone : public Zone {
public:
    CountedZone(Object* parent, int& deaths) : Zone(parent), m_deaths(deaths) {}
    ~CountedZone() override { ++m_deaths; }

private:
    int& m_deaths;
};

TEST(Collections, ListedWritesHeadToTailSkippingNulls) {
    Tracker t;
    ObjectCollection list;
    EXPECT_EQ(CaptureXml([&](FStream& out) { list.toXml(out); }), "");
    list.AddTail(new Probe(t, "B"));
    list.AddTail(nullptr);
    list.AddTail(new Probe(t, "C"));
    // Added last but written first: the output follows list position, not the order of the calls.
    list.AddHead(new Probe(t, "A"));
    EXPECT_EQ(CaptureXml([&](FStream& out) { list.toXml(out); }), "<A></A><B></B><C></C>");
}

TEST(Collections, KeyedWritesInTheOrderKeysWereAdded) {
    Tracker t;
    ZoneCrossSectStructureCollection map;
    // The keys are deliberately unsorted. A map ordered by key would write alpha first, and one
    // ordered by hash would hardly keep this sequence.
    for (const char* key : {"zeta", "alpha", "mid", "beta", "omega"}) map.SetAt(CString::FromUtf8(key), new Probe(t, key));
    map.SetAt(L"gap", nullptr);
    // Filing again under a known key keeps its place; the replaced member is
    // no longer the map's.
    Object* old = nullptr;
    // The old member is fetched before its key is filed again, because afterwards the map no
    // longer leads to it and does not delete it. The test has to do that itself.
    ASSERT_TRUE(map.Lookup(L"mid", old));
    map.SetAt(L"mid", new Probe(t, "mid2"));
    delete old;
    EXPECT_EQ(CaptureXml([&](FStream& out) { map.toXml(out); }),
              "<zeta></zeta><alpha></alpha><mid2></mid2><beta></beta><omega></omega>");
}

TEST(Collections, MembersAreDeletedExactlyOnceAndNullsSkipped) {
    Tracker t;
    {
        ObjectCollection list;
        list.AddTail(new Probe(t, "l1"));
        list.AddTail(nullptr);
        list.AddTail(new Probe(t, "l2"));
        ZoneCrossSectStructureCollection map;
        map.SetAt(L"k1", new Probe(t, "m1"));
        map.SetAt(L"k0", nullptr);
        map.SetAt(L"k2", new Probe(t, "m2"));
        Object owner(nullptr);
        SuperelevationCollection element(&owner);
        EXPECT_EQ(element.getParent(), &owner);
        EXPECT_EQ(element.getType(), 71);
        element.AddTail(new Probe(t, "e1"));
        // An element collection writes its members and nothing around them.
        EXPECT_EQ(CaptureXml([&](FStream& out) { static_cast<Object&>(element).toXml(out); }), "<e1></e1>");
    }
    // Locals go in reverse order of declaration: the element collection, the map, then the list.
    // Within each, members are deleted from first to last.
    std::vector<std::string> expected{"e1", "m1", "m2", "l1", "l2"};
    EXPECT_EQ(t.deleted, expected);  // sanitizers report any second deletion
}

TEST(Collections, DeleteAllEmptiesAndRemovedMembersBelongToTheCaller) {
    Tracker t;
    Probe* kept = nullptr;
    {
        ObjectCollection list;
        list.AddTail(new Probe(t, "a"));
        list.AddTail(new Probe(t, "b"));
        // Removing a member hands it to the caller, so DeleteAll afterwards deletes only "b".
        kept = static_cast<Probe*>(list.RemoveHead());
        list.DeleteAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(t.deleted, std::vector<std::string>{"b"});
        // The list can be used again after DeleteAll; its destructor deletes what was added since.
        list.AddTail(new Probe(t, "c"));
    }
    EXPECT_EQ(t.deleted, (std::vector<std::string>{"b", "c"}));
    delete kept;
    EXPECT_EQ(t.deleted.back(), "a");
}

TEST(Collections, FiguresCollectionLeavesWritingToTheProgram) {
    Tracker t;
    FiguresCollection figures;
    figures.SetAt(L"F1", new Probe(t, "F1"));
    // The collection holds a member and still writes nothing, unlike the other keyed collection
    // above.
    EXPECT_EQ(CaptureXml([&](FStream& out) { figures.toXml(out); }), "");
}

TEST(Collections, ZoneListDeletesThroughTheElementDestructor) {
    int deaths = 0;
    {
        Zones side(nullptr);
        // The list knows its members only as zones, so the count rises only if deletion reaches
        // the derived destructor.
        side.zone().AddTail(new CountedZone(&side, deaths));
        side.zone().AddTail(new CountedZone(&side, deaths));
        EXPECT_EQ(side.zone().getParent(), &side);
        EXPECT_EQ(side.zonehinge().getParent(), &side);
    }
    EXPECT_EQ(deaths, 2);
}

// A feature that counts its destruction.
class CountedFeature : public LXFeature {
public:
    CountedFeature(Object* parent, int& deaths) : LXFeature(parent), m_deaths(deaths) {}
    ~CountedFeature() override { ++m_deaths; }

private:
    int& m_deaths;
};

TEST(Collections, AnElementsFeaturesAreWrittenWithItAndDeletedWithIt) {
    int deaths = 0;
    {
        Spiral spiral(nullptr);
        auto* f1 = new CountedFeature(&spiral, deaths);
        f1->setCode(L"A&B");
        spiral.Feature().AddTail(f1);
        spiral.Feature().AddTail(new CountedFeature(&spiral, deaths));
        EXPECT_EQ(CaptureXml([&](FStream& out) { spiral.toXml(out); }),
                  "<Spiral><Feature code=\"A&amp;B\"></Feature><Feature></Feature></Spiral>");
        // Copying gives the copy a feature list of its own, empty.
        Spiral copy(&spiral);
        EXPECT_EQ(copy.Feature().GetCount(), 0);
    }
    // Two features existed and two deaths are counted, although two spirals were destroyed: each
    // feature was deleted once.
    EXPECT_EQ(deaths, 2);
}

}  // namespace
