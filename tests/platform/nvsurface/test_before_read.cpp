// The program's hook before a surface is read: every reading call asks it
// first, outside the library's lock, so a surface rebuilt there is what the
// call reads.
#include <cstdio>
#include <string>
#include <vector>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

// A square 0..10 by 0..10 at a constant height.
std::vector<P> flat(double z) { return lattice(0, 0, 10, 10, 3, 3, [z](double, double) { return z; }); }

class BeforeRead : public Library {
protected:
    void TearDown() override {
        dmSetBeforeRead(nullptr);
        Library::TearDown();
    }
};

TEST_F(BeforeRead, EveryReadingCallAsksFirstWithEachName) {
    ASSERT_EQ(buildFrom("A", flat(1.0)), 1);
    ASSERT_EQ(buildFrom("B", flat(2.0)), 1);
    std::vector<std::string> asked;
    dmSetBeforeRead([&asked](const char* name) { asked.push_back(name); });
    double z = 0, r[5] = {};
    const struct {
        const char* call;
        std::function<void()> run;
        std::vector<std::string> names;
    } cases[] = {
        {"dmTinNew", [] { dmTinNew("A"); }, {"A"}},
        {"dmGetZ", [&] { dmGetZ("A", 5, 5, &z); }, {"A"}},
        {"dmGetStats", [] {
             double d[6];
             unsigned long c[3];
             float f[6];
             char text[64];
             unsigned int mode;
             dmGetStats("A", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &c[0], &c[1], &c[2], &f[0], &f[1], &f[2],
                        &f[3], &f[4], &f[5], text, sizeof text, &mode);
         }, {"A"}},
        {"dmContour", [] { dmContour("A", 0, 0, 0, 0, 0); }, {"A"}},
        {"dmVolSurface", [&] { dmVolSurface("A", "B", 0, &r[0], &r[1], &r[2], &r[3], &r[4]); }, {"A", "B"}},
        {"dmVolSurface to a level", [&] { dmVolSurface("A", "", 0, &r[0], &r[1], &r[2], &r[3], &r[4]); }, {"A"}},
        {"dmVolAreaStart", [] { dmVolAreaStart("B", "A", 0); }, {"B", "A"}},
        {"dmWriteDMBfile", [] { dmWriteDMBfile("A", "/nonexistent-folder/a.dmb", ""); }, {"A"}},
        // Building and settings read no network.
        {"dmAddListStart", [] { dmAddListStart("C"); dmAddListEnd(); dmClearSurface("C"); }, {}},
        {"dmGetContourInterval", [] { dmGetContourInterval(); }, {}},
    };
    for (const auto& c : cases) {
        asked.clear();
        c.run();
        EXPECT_EQ(asked, c.names) << c.call;
    }
}

TEST_F(BeforeRead, ASurfaceRebuiltByTheHookIsWhatTheCallReads) {
    ASSERT_EQ(buildFrom("Ground", flat(1.0)), 1);
    double level = 1.0;
    int rebuilt = 0;
    // The hook calls back into the library: it must not be holding its lock.
    dmSetBeforeRead([&](const char* name) {
        if (std::string(name) != "Ground" || level == 1.0 || rebuilt) return;
        ++rebuilt;
        buildFrom("Ground", flat(level));
    });
    double z = 0;
    ASSERT_EQ(dmGetZ("Ground", 5, 5, &z), 1);
    EXPECT_DOUBLE_EQ(z, 1.0);
    level = 3.0;
    ASSERT_EQ(dmGetZ("Ground", 5, 5, &z), 1);
    EXPECT_DOUBLE_EQ(z, 3.0);
    EXPECT_EQ(rebuilt, 1);
    // Rebuilt at 4.0: 10 by 10 against level 0 is 400 of cut.
    double r[5] = {};
    rebuilt = 0;
    level = 4.0;
    ASSERT_EQ(dmVolSurface("Ground", "", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]), 1);
    EXPECT_NEAR(r[0], 400.0, 1e-9);
    EXPECT_NEAR(r[4], 100.0, 1e-9);
}

TEST_F(BeforeRead, RemovedAndKeptOverAReload) {
    ASSERT_EQ(buildFrom("A", flat(1.0)), 1);
    int calls = 0;
    dmSetBeforeRead([&calls](const char*) { ++calls; });
    dmLoadDm("");
    dmClearManager();
    dmGetZ("A", 5, 5, nullptr);
    EXPECT_EQ(calls, 1);
    dmSetBeforeRead(nullptr);
    dmGetZ("A", 5, 5, nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
