#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "nvsurface/nvsurface.h"

namespace {

// Every test leaves the registry as it found it.
class Registry : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"NorthPad25", "Ground", "Design", "Fin\xe9", "T0", "T1", "T2", "T3"})
            dmClearSurface(name);
        EXPECT_EQ(dmGetSurfaceCount(), 0);
    }
};

TEST_F(Registry, NamesLoseDotsAndBlanks) {
    ASSERT_EQ(dmAddXMLSurface(L"North Pad 2.5"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceKind(L"North Pad 2.5"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceKind(L"N.o.r.t.h Pad25"), dmSurfaceXML);
    EXPECT_EQ(dmGetSurfaceCount(), 1);
    EXPECT_EQ(dmClearSurface("North Pad 2.5"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"NorthPad25"), dmSurfaceNone);
    EXPECT_EQ(dmClearSurface("NorthPad25"), 0);
}

TEST_F(Registry, EmptyLibraryNamesAreRefused) {
    EXPECT_EQ(dmAddXMLSurface(L""), 0);
    EXPECT_EQ(dmAddUserSurface(L". ."), 0);
    EXPECT_EQ(dmAddXMLSurface(nullptr), 0);
    EXPECT_EQ(dmClearSurface(nullptr), 0);
    EXPECT_EQ(dmGetSurfaceCount(), 0);
}

TEST_F(Registry, HoldsPointsAndFacesHanded) {
    ASSERT_EQ(dmAddUserSurface(L"Ground"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Ground"), dmSurfaceUser);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 1, 100, 200, 10), 1);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 65537, 110, 210, 11), 1);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 3, 120, 190, 12), 1);
    // Same id: replaced in place.
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 1, 101, 201, 9), 1);
    EXPECT_EQ(dmAddSurfacePoint(L"Ground", 4, NAN, 0, 0), 0);
    EXPECT_EQ(dmAddSurfaceFace(L"Ground", 1, 65537, 3), 1);
    EXPECT_EQ(dmGetSurfacePointCount(L"Ground"), 3);
    EXPECT_EQ(dmGetSurfaceFaceCount(L"Ground"), 1);

    int id = 0;
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(dmGetSurfacePoint(L"Ground", 0, &id, &n, &e, &z), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(n, 101);
    EXPECT_EQ(z, 9);
    ASSERT_EQ(dmFindSurfacePoint(L"Ground", 65537, &n, &e, &z), 1);
    EXPECT_EQ(e, 210);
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
    EXPECT_EQ(dmGetSurfacePointCount(L"Design"), -1);
    EXPECT_EQ(dmGetSurfaceFaceCount(L"Design"), -1);
}

TEST_F(Registry, AddingAgainStartsAnEmptySurface) {
    ASSERT_EQ(dmAddXMLSurface(L"Design"), 1);
    dmAddSurfacePoint(L"Design", 1, 0, 0, 0);
    ASSERT_EQ(dmAddUserSurface(L"De sign"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Design"), dmSurfaceUser);
    EXPECT_EQ(dmGetSurfacePointCount(L"Design"), 0);
    EXPECT_EQ(dmGetSurfaceCount(), 1);
}

TEST_F(Registry, ClearingNameIsAnsiText) {
    ASSERT_EQ(dmAddXMLSurface(L"Fin\u00e9"), 1);
    EXPECT_EQ(dmClearSurface("Fin\xe9"), 1);
    EXPECT_EQ(dmGetSurfaceKind(L"Fin\u00e9"), dmSurfaceNone);
}

TEST_F(Registry, CallsFromSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const std::wstring name = L"T" + std::to_wstring(t);
            dmAddXMLSurface(name.c_str());
            for (int i = 0; i < 500; ++i) dmAddSurfacePoint(name.c_str(), i, i, i, i);
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        const std::wstring name = L"T" + std::to_wstring(t);
        EXPECT_EQ(dmGetSurfacePointCount(name.c_str()), 500);
    }
}

}  // namespace
