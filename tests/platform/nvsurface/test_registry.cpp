/*
 * Exercises the surface registry through its plain function interface: surfaces are added by wide
 * name, filled with points and faces, read back by index or id, and cleared by narrow name. The
 * registry is shared by the whole process, so the fixture clears the names used here after each
 * test and checks that nothing is left. Names are compared without dots and blanks, which several
 * tests rely on. The batch calls are judged against the single calls, by filling one surface each
 * way and comparing what both hold.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>
#include <thread>
#include <vector>

#include "nvsurface/nvsurface.h"

namespace {

// Every test leaves the registry as it found it.
class Registry : public ::testing::Test {
protected:
    // A test that registers a new name must add it to this list, or the count check fails. Most
    // names are not registered after a given test, so the result of each clear is ignored.
    void TearDown() override {
        for (const char* name : {"NorthPad25", "Ground", "Design", "Fin\xe9", "T0", "T1", "T2", "T3", "Single", "Batch"})
            dmClearSurface(name);
        EXPECT_EQ(dmGetSurfaceCount(), 0);
    }
};

TEST_F(Registry, NamesLoseDotsAndBlanks) {
    // Stored as "NorthPad25": the blanks and the dot go, the digits and letter case stay. Each
    // spelling below reduces to the same name.
    ASSERT_EQ(dmAddXMLSurface(L"North Pad 2.5"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceKind(L"North Pad 2.5"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceKind(L"N.o.r.t.h Pad25"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceCount(), 1);
    EXPECT_EQ(dmClearSurface("North Pad 2.5"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceNone);
    // Already cleared under its other spelling, so there is nothing left to remove.
    EXPECT_EQ(dmClearSurface("NorthPad25"), 0);
}

TEST_F(Registry, EmptyLibraryNamesAreRefused) {
    EXPECT_EQ(dmAddXMLSurface(L""), 0);
    // Not empty as handed, but nothing remains once dots and blanks are dropped.
    EXPECT_EQ(dmAddUserSurface(L". ."), 0);
    EXPECT_EQ(dmAddXMLSurface(nullptr), 0);
    EXPECT_EQ(dmClearSurface(nullptr), 0);
    EXPECT_EQ(dmGetSurfaceCount(), 0);
}

TEST_F(Registry, HoldsPointsAndFacesHanded) {
    ASSERT_EQ(dmAddUserSurface(L"Ground"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Ground"), dmSurfaceUser);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 1, 100, 200, 10), 1);
    // An id beyond 16 bits: cut to 16 it would become 1 and collide with the first point.
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 65537, 110, 210, 11), 1);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 3, 120, 190, 12), 1);
    // Same id: replaced in place.
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 1, 101, 201, 9), 1);
    // Refused because of the northing, so the count below stays at 3.
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 4, NAN, 0, 0), 0);
    // Corners are point ids, not positions in the list.
    EXPECT_EQ(dmAddSurfaceFace(L"Ground", 1, 65537, 3), 1);
    EXPECT_EQ(dmGetSurfacePointCount(L"Ground"), 3);
    EXPECT_EQ(dmGetSurfaceFaceCount(L"Ground"), 1);

    int id = 0;
    double n = 0, e = 0, z = 0;
    // Read by position: the replaced point is still first, now with its new values. Northing comes
    // before easting in these calls.
    ASSERT_EQ(dmGetSurfacePoint(L"Ground", 0, &id, &n, &e, &z), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(n, 101);
    EXPECT_EQ(z, 9);
    ASSERT_EQ(dmFindSurfacePoint(L"Ground", 65537, &n, &e, &z), 1);
    EXPECT_EQ(e, 210);
    // Positions run from 0 to 2 here, so 3 is just past the end.
    EXPECT_EQ(dmGetSurfacePoint(L"Ground", 3, &id, &n, &e, &z), 0);
    EXPECT_EQ(dmGetSurfacePoint(L"Ground", -1, &id, &n, &e, &z), 0);
    EXPECT_EQ(dmFindSurfacePoint(L"Ground", 2, &n, &e, &z), 0);
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(dmGetSurfaceFace(L"Ground", 0, &a, &b, &c), 1);
    EXPECT_EQ(b, 65537);
    EXPECT_EQ(dmGetSurfaceFace(L"Ground", 1, &a, &b, &c), 0);
}

TEST_F(Registry, UnknownSurfaceTakesNothing) {
    EXPECT_EQ(dmAddSurfacePoint(L"Design", 1, 0, 0, 0), 0);
    EXPECT_EQ(dmAddSurfaceFace(L"Design", 1, 2, 3), 0);
    // -1 tells an unknown surface from a known one that is empty, which gives 0.
    EXPECT_EQ(dmGetSurfacePointCount(L"Design"), -1);
    EXPECT_EQ(dmGetSurfaceFaceCount(L"Design"), -1);
}

TEST_F(Registry, AddingAgainStartsAnEmptySurface) {
    ASSERT_EQ(dmAddXMLSurface(L"Design"), 1);
    dmAddSurfacePoint(L"Design", 1, 0, 0, 0);
    // The blank is dropped, so this is "Design" again: the kind changes, the earlier point is gone
    // and the count stays at 1.
    ASSERT_EQ(dmAddUserSurface(L"De sign"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Design"), dmSurfaceUser);
    EXPECT_EQ(dmGetSurfacePointCount(L"Design"), 0);
    EXPECT_EQ(dmGetSurfaceCount(), 1);
}

TEST_F(Registry, ClearingNameIsAnsiText) {
    ASSERT_EQ(dmAddXMLSurface(L"Fin\u00e9"), 1);
    // Added as wide text but cleared as single-byte text, so byte E9 has to be read as U+00E9.
    // Read as UTF-8, that lone byte would be no complete character and the name would not match.
    EXPECT_EQ(dmClearSurface("Fin\xe9"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Fin\u00e9"), dmSurfaceNone);
}

// What a surface holds, in the order handed.
struct Held {
    // Id, northing, easting, elevation. Non-finite values are refused on adding, so comparing with
    // == is not upset by NaN.
    std::vector<std::tuple<int, double, double, double>> points;
    std::vector<std::array<int, 3>> faces;
};

// An unknown surface reports -1 for both counts, so neither loop runs and the result is empty.
// Checks in here must be EXPECT, since ASSERT needs a function that returns void.
Held Read(const wchar_t* name) {
    Held held;
    const int points = dmGetSurfacePointCount(name), faces = dmGetSurfaceFaceCount(name);
    for (int i = 0; i < points; ++i) {
        int id = 0;
        double n = 0, e = 0, z = 0;
        EXPECT_EQ(dmGetSurfacePoint(name, i, &id, &n, &e, &z), 1);
        held.points.emplace_back(id, n, e, z);
    }
    for (int i = 0; i < faces; ++i) {
        std::array<int, 3> f{};
        EXPECT_EQ(dmGetSurfaceFace(name, i, &f[0], &f[1], &f[2]), 1);
        held.faces.push_back(f);
    }
    return held;
}

// A batch does what the same single calls in a loop do: the same points
// and faces held in the same order, and as many taken.
TEST_F(Registry, BatchesDoWhatSingleCallsDo) {
    struct Case {
        const char* what;
        std::vector<dmSurfacePoint> before;  // held before the batch
        std::vector<dmSurfacePoint> points;
        std::vector<std::array<int, 3>> faces;
    };
    const std::vector<Case> cases = {
        {"empty batches", {}, {}, {}},
        {"empty batches on a filled surface", {{1, 1, 2, 3}}, {}, {}},
        {"plain", {}, {{1, 100, 200, 10}, {2, 110, 210, 11}, {3, 120, 190, 12}}, {{1, 2, 3}}},
        {"an id twice in the batch: the later replaces in place",
         {},
         {{7, 1, 1, 1}, {8, 2, 2, 2}, {7, 3, 3, 3}},
         {{7, 8, 7}}},
        {"an id held before: replaced in place", {{5, 0, 0, 0}, {6, 1, 1, 1}}, {{6, 9, 9, 9}, {5, 8, 8, 8}}, {}},
        {"not finite: skipped, the rest taken",
         {},
         {{1, NAN, 0, 0}, {2, 0, INFINITY, 0}, {3, 0, 0, -INFINITY}, {4, 4, 4, 4}},
         {}},
        {"faces of ids not held, negative, zero and repeated: kept as handed",
         {},
         {{1, 0, 0, 0}},
         {{-1, 0, 99}, {1, 1, 1}, {0, 0, 0}, {2147483647, -2147483647 - 1, 1}}},
        {"extreme ids", {}, {{-2147483647 - 1, 1, 1, 1}, {2147483647, 2, 2, 2}, {0, 3, 3, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both surfaces start empty in each case and get the same points beforehand, so any
        // difference comes from the batch call.
        ASSERT_EQ(dmAddXMLSurface(L"Single"), 1);
        ASSERT_EQ(dmAddXMLSurface(L"Batch"), 1);
        for (const dmSurfacePoint& p : c.before) {
            dmAddSurfacePoint(L"Single", p.id, p.northing, p.easting, p.elevation);
            dmAddSurfacePoint(L"Batch", p.id, p.northing, p.easting, p.elevation);
        }
        int single = 0;
        for (const dmSurfacePoint& p : c.points)
            single += dmAddSurfacePoint(L"Single", p.id, p.northing, p.easting, p.elevation);
        // The result counts items taken, not points held: ids 7, 8, 7 give 3 although two points
        // remain, and the case with three non-finite points gives 1. An empty batch may pass a
        // null pointer with count 0.
        EXPECT_EQ(dmAddSurfacePoints(L"Batch", c.points.data(), static_cast<int>(c.points.size())), single);
        std::vector<int> corners;
        single = 0;
        for (const auto& f : c.faces) {
            single += dmAddSurfaceFace(L"Single", f[0], f[1], f[2]);
            // Three ids per face in one flat array, so face i starts at 3 * i; the count passed
            // below is of faces, not of ids.
            corners.insert(corners.end(), f.begin(), f.end());
        }
        EXPECT_EQ(dmAddSurfaceFaces(L"Batch", corners.data(), static_cast<int>(c.faces.size())), single);
        const Held one = Read(L"Single"), batch = Read(L"Batch");
        EXPECT_EQ(batch.points, one.points);
        EXPECT_EQ(batch.faces, one.faces);
        // Looking up by id as well shows that the batch left points findable, not just listed in
        // the right order. Skipped points must be missing from both.
        for (const dmSurfacePoint& p : c.points) {
            // Outputs start alike: a point not found leaves them untouched.
            double n1 = -1, e1 = -1, z1 = -1, n2 = -1, e2 = -1, z2 = -1;
            EXPECT_EQ(dmFindSurfacePoint(L"Batch", p.id, &n2, &e2, &z2),
                      dmFindSurfacePoint(L"Single", p.id, &n1, &e1, &z1));
            EXPECT_EQ(std::tie(n2, e2, z2), std::tie(n1, e1, z1));
        }
        dmClearSurface("Single");
        dmClearSurface("Batch");
    }
}

TEST_F(Registry, BatchesTakeNothingWithoutSurfaceOrItems) {
    const dmSurfacePoint points[] = {{1, 1, 1, 1}};
    const int corners[] = {1, 2, 3};
    // A batch for an unknown name does not create the surface, as the count of 0 below confirms.
    EXPECT_EQ(dmAddSurfacePoints(L"Design", points, 1), 0);
    EXPECT_EQ(dmAddSurfaceFaces(L"Design", corners, 1), 0);
    EXPECT_EQ(dmAddSurfacePoints(nullptr, points, 1), 0);
    EXPECT_EQ(dmGetSurfaceCount(), 0);
    ASSERT_EQ(dmAddXMLSurface(L"De sign"), 1);
    // The batch finds the surface as single calls do, dots and blanks aside.
    EXPECT_EQ(dmAddSurfacePoints(L"D.esign", points, 1), 1);
    EXPECT_EQ(dmAddSurfaceFaces(L"Design ", corners, 1), 1);
    // A null array or a negative count takes nothing, and the counts at the end show that the
    // items held before are untouched.
    EXPECT_EQ(dmAddSurfacePoints(L"Design", nullptr, 3), 0);
    EXPECT_EQ(dmAddSurfaceFaces(L"Design", nullptr, 3), 0);
    EXPECT_EQ(dmAddSurfacePoints(L"Design", points, -1), 0);
    EXPECT_EQ(dmAddSurfaceFaces(L"Design", corners, -1), 0);
    EXPECT_EQ(dmGetSurfacePointCount(L"Design"), 1);
    EXPECT_EQ(dmGetSurfaceFaceCount(L"Design"), 1);
}

TEST_F(Registry, CallsFromSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // t is captured by value because the loop changes it while the threads run.
            const std::wstring name = L"T" + std::to_wstring(t);
            dmAddXMLSurface(name.c_str());
            // Each thread fills its own surface, so what they share is the registry itself. The
            // ids 0 to 499 are distinct, so none replaces another and a lost point would lower the
            // count.
            for (int i = 0; i < 500; ++i) dmAddSurfacePoint(name.c_str(), i, i, i, i);
        });
    // All threads must be finished before the counts are read.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        const std::wstring name = L"T" + std::to_wstring(t);
        EXPECT_EQ(dmGetSurfacePointCount(name.c_str()), 500);
    }
}

}  // namespace
