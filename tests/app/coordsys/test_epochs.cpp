// GNSS epochs: the weighted least-squares average in the local frame, the
// acceptance against a tolerance set with its status texts, the occupation
// timer on an injected clock, and the automatic-recording decision.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "CoordsysResources.h"
#include "UserSystems.h"
#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

using namespace kvtest;

namespace {

// The time in milliseconds that the code under test sees. It stands still unless a test adds to
// it, so timer results don't depend on how fast the test runs.
ULONGLONG g_now = 1000;
ULONGLONG fake_clock() { return g_now; }

// Installs the fake clock for its own lifetime. set_tick_source returns the source it replaces,
// which is kept and put back at the end. The time is set to 1000 again for each test, because
// g_now outlives the fixture.
struct Clock {
    Clock() : previous(kv::set_tick_source(fake_clock)) { g_now = 1000; }
    ~Clock() { kv::set_tick_source(previous); }
    kv::TickSource previous;
};

// Origin of the local frame in which the tests give their offsets. The longitude is the central
// meridian of UTM zone 11, so a point with no east offset has an easting of 500000.
constexpr double kLat = 34.0;
constexpr double kLon = -117.0;

// Builds an epoch at an offset in metres from the origin, with values that the default tolerance
// accepts. A test for a refusal then spoils one value and knows what caused it. The horizontal
// deviation serves for north and east alike. The time is left at its default, and the tests that
// pass such epochs to AddEpoch expect each to count, not to be taken as a repeat.
G2Data epoch_at(CGPSPosition& gps, double east, double north, double up, double sdH = 0.01, double sdV = 0.02)
{
    G2Data e;
    G2DataPosGeod& p = e.position.position;
    EXPECT_EQ(gps.LocalToGeodetic(kLat, kLon, east, north, up, &p.latitude, &p.longitude, &p.height), 1);
    p.sdNorth = sdH;
    p.sdEast = sdH;
    p.sdHeight = sdV;
    e.position.solutionType = 32768;
    e.satellites.satellitesUsed = 10;
    e.satellites.pdop = 1.5;
    e.correction.age = 1.0;
    return e;
}

// The coordinate system is set before averaging is reset, since an average needs it for its grid
// position. Members are built in the order declared: gps refers to an object inside manager and so
// must follow it, and clock, being first, is the last to be destroyed.
struct Epochs : ::testing::Test {
    Epochs()
    {
        gps.SetMappingFolder(d.folder);
        CString error;
        EXPECT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1);
        gps.ResetAveraging(CGPSTolerance());
    }
    // East, north, up of a position in the test's frame.
    std::array<double, 3> local(const G2DataPosGeod& p)
    {
        // Undoes the conversion in epoch_at with the same origin, so results can be compared in
        // metres.
        std::array<double, 3> v{};
        EXPECT_EQ(gps.GeodeticToLocal(kLat, kLon, p.latitude, p.longitude, p.height, &v[0], &v[1], &v[2]), 1);
        return v;
    }
    Clock clock;
    DictionaryFolder d;
    G2 manager;
    CGPSPosition& gps = *manager.GetGPSPosition();
};

}  // namespace

TEST_F(Epochs, OneEpochAveragesToItselfWithItsOwnPrecision)
{
    std::list<G2DataPosGeod> list;
    G2DataPosGeod out;
    // Deviations unlike the defaults of epoch_at show that the result takes them from the epoch.
    // With one epoch there is no scatter to widen them.
    const G2Data e = epoch_at(gps, 1.0, 2.0, 100.0, 0.013, 0.021);
    ASSERT_EQ(gps.AverageEpochs(&e, list, out), 1);
    // 1e-11 of a degree of latitude is about a thousandth of a millimetre.
    EXPECT_NEAR(out.latitude, e.position.position.latitude, 1e-11);
    EXPECT_NEAR(out.longitude, e.position.position.longitude, 1e-11);
    EXPECT_NEAR(out.height, e.position.position.height, 1e-6);
    EXPECT_NEAR(out.sdNorth, 0.013, 1e-12);
    EXPECT_NEAR(out.sdHeight, 0.021, 1e-12);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(Epochs, WeightsAreTheInverseVariances)
{
    std::list<G2DataPosGeod> list;
    G2DataPosGeod out;
    const G2Data a = epoch_at(gps, 0.0, 0.0, 100.0, 0.01, 0.02);
    const G2Data b = epoch_at(gps, 0.1, 0.05, 100.2, 0.02, 0.04);
    ASSERT_EQ(gps.AverageEpochs(&a, list, out), 1);
    ASSERT_EQ(gps.AverageEpochs(&b, list, out), 1);
    // Horizontally the weights are 1/0.01² = 10000 and 1/0.02² = 2500, so the second epoch counts
    // for a fifth: 0.1 / 5 = 0.02 east, 0.05 / 5 = 0.01 north and 100 + 0.2 / 5 = 100.04 up.
    const auto v = local(out);
    // Weights 4 : 1.
    EXPECT_NEAR(v[0], 0.02, 1e-6);
    EXPECT_NEAR(v[1], 0.01, 1e-6);
    EXPECT_NEAR(v[2], 100.04, 1e-6);
    // A lower bound, not an equality, because the distance between the two epochs may widen the
    // deviation. From the weights alone it is 1/sqrt(12500), about 0.0089 horizontally, and
    // 1/sqrt(3125), about 0.0179 vertically.
    EXPECT_GE(out.sdNorth, std::sqrt(1.0 / (1.0 / 1e-4 + 1.0 / 4e-4)) - 1e-12);
    EXPECT_GE(out.sdHeight, std::sqrt(1.0 / (1.0 / 4e-4 + 1.0 / 16e-4)) - 1e-12);
}

TEST_F(Epochs, ScatterBeyondThePrecisionWidensItAndTightScatterKeepsIt)
{
    std::list<G2DataPosGeod> tight;
    std::list<G2DataPosGeod> loose;
    G2DataPosGeod outTight;
    G2DataPosGeod outLoose;
    for (int i = 0; i < 4; ++i) {
        const G2Data same = epoch_at(gps, 0.0, 0.0, 50.0, 0.01, 0.01);
        ASSERT_EQ(gps.AverageEpochs(&same, tight, outTight), 1);
        // The east offsets alternate between -0.2 and 0.2, so the mean stays at 0 after four
        // epochs and each residual is 0.2.
        const G2Data spread = epoch_at(gps, i % 2 ? 0.2 : -0.2, 0.0, 50.0, 0.01, 0.01);
        ASSERT_EQ(gps.AverageEpochs(&spread, loose, outLoose), 1);
    }
    EXPECT_NEAR(outTight.sdEast, 0.01 / 2.0, 1e-9);  // sigma / sqrt(n), factor 1
    // East residuals of +-0.2 m with weight 1e4 each: 4 x 400 / 3 ~ 533.
    EXPECT_NEAR(outLoose.sdEast, 0.005 * std::sqrt(4 * 0.04 / 1e-4 / 3), 1e-5);
    // The north offsets are all zero, yet the north deviation grows too, so the scatter in east
    // also affects the other axis.
    EXPECT_GT(outLoose.sdNorth, outTight.sdNorth);
}

TEST_F(Epochs, EpochsThatCannotBeWeightedAreNotAdded)
{
    std::list<G2DataPosGeod> list;
    G2DataPosGeod out;
    G2Data e = epoch_at(gps, 0, 0, 0);
    // A deviation of zero would give an infinite weight, so the epoch is refused.
    e.position.position.sdEast = 0.0;
    EXPECT_EQ(gps.AverageEpochs(&e, list, out), 0);
    // These solution types are refused even though their deviations are usable.
    for (UINT type : {2u, 4u}) {
        G2Data f = epoch_at(gps, 0, 0, 0);
        f.position.solutionType = type;
        EXPECT_EQ(gps.AverageEpochs(&f, list, out), 0);
    }
    EXPECT_EQ(gps.AverageEpochs(nullptr, list, out), 0);
    // None of the refusals may leave an entry behind, since a later average would include it.
    EXPECT_TRUE(list.empty());
}

// The window keeps the list at 29 to 30 entries by folding its two oldest
// into one entry that is their own weighted mean: every epoch stays in the
// estimate with its own weight, once.
TEST_F(Epochs, TheWindowFoldsTheTwoOldestIntoTheirOwnMean)
{
    std::list<G2DataPosGeod> list;
    G2DataPosGeod out;
    for (int i = 0; i < 30; ++i) {
        // Epoch 0 gets half the deviation of the rest, so its fold with epoch 1 is unequal. A
        // plain mean would give 0.0005 instead of 0.0002.
        const G2Data e = epoch_at(gps, 0.001 * i, 0.0, 10.0, i == 0 ? 0.01 : 0.02);
        ASSERT_EQ(gps.AverageEpochs(&e, list, out), 1);
    }
    // The 30th epoch brings the list to 30 entries, and the fold within the same call takes it
    // back to 29.
    ASSERT_EQ(list.size(), 29u);
    // Epochs 0 and 1, weights 4 : 1: east 0.0002, deviation 1/sqrt(1e4 + 2500).
    EXPECT_EQ(list.front().epochs, 2);
    EXPECT_NEAR(local(list.front())[0], 0.0002, 1e-9);
    EXPECT_NEAR(list.front().sdEast, 1.0 / std::sqrt(1e4 + 2500.0), 1e-12);
    // The 31st epoch folds again. The front entry already stands for two epochs and takes in one
    // more, so its count becomes 3 while the length stays at 29.
    const G2Data e = epoch_at(gps, 0.03, 0.0, 10.0, 0.02);
    ASSERT_EQ(gps.AverageEpochs(&e, list, out), 1);
    EXPECT_EQ(list.size(), 29u);
    EXPECT_EQ(list.front().epochs, 3);
}

// An occupation of a receiver at 10 Hz, longer than the window, against the
// inverse-variance mean of the epochs' own figures, computed here per axis:
// with the receiver's deviations on every epoch, and with them on every
// fifth only (the epochs between carry the dilution's estimate, 0.9 x 0.01
// horizontally and 1.5 x 0.01 vertically). The deviation of the mean is
// 1 / sqrt(sum of weights), the scatter being below the reported precision.
TEST_F(Epochs, AnOccupationAveragesToTheEpochsOwnWeightedMean)
{
    for (const int every : {1, 5}) {
        SCOPED_TRACE("deviations on every " + std::to_string(every) + " epoch(s)");
        std::list<G2DataPosGeod> list;
        G2DataPosGeod out;
        // Running sums of the weights and of the weighted offsets for east, north and up. Their
        // quotient is the expected mean, worked out without any window.
        double w[3] = {}, wx[3] = {};
        // 73 epochs are well beyond the window, so most of them end up in the folded front entry.
        // Any weight lost or counted twice in a fold would shift the mean.
        for (int i = 0; i < 73; ++i) {
            // A few millimetres of wander, the same for both cases.
            const double x[3] = {0.004 * std::sin(0.7 * i), 0.003 * std::cos(1.3 * i), 0.006 * std::sin(0.4 * i + 1)};
            const bool reported = i % every == 0;
            const double sh = reported ? 0.008 + 0.0005 * (i % 7) : 0.009;
            const double sv = reported ? 0.015 + 0.001 * (i % 3) : 0.015;
            const G2Data e = epoch_at(gps, x[0], x[1], 50.0 + x[2], sh, sv);
            ASSERT_EQ(gps.AverageEpochs(&e, list, out), 1) << i;
            for (int k = 0; k < 3; ++k) {
                // East and north share the horizontal deviation, and up has its own.
                const double s = k < 2 ? sh : sv;
                w[k] += 1.0 / (s * s);
                wx[k] += x[k] / (s * s);
            }
            ASSERT_LE(list.size(), 30u);
        }
        const auto v = local(out);
        EXPECT_NEAR(v[0], wx[0] / w[0], 1e-7);
        EXPECT_NEAR(v[1], wx[1] / w[1], 1e-7);
        // The base height of 50 was left out of the sums, so it is taken off the result before
        // comparing.
        EXPECT_NEAR(v[2] - 50.0, wx[2] / w[2], 1e-7);
        EXPECT_NEAR(out.sdEast, 1.0 / std::sqrt(w[0]), 1e-9);
        EXPECT_NEAR(out.sdHeight, 1.0 / std::sqrt(w[2]), 1e-9);
        long long epochs = 0;
        for (const G2DataPosGeod& p : list)
            epochs += p.epochs;
        EXPECT_EQ(epochs, 73) << "each epoch once";
    }
}

// A receiver that sends epochs again (the same epoch twice in a row, or an
// earlier one after later ones): the occupation takes each epoch once, and
// its mean is the inverse-variance mean of the distinct epochs, computed
// here per axis, whatever came twice.
TEST_F(Epochs, RepeatedEpochsAreInTheMeanOnce)
{
    constexpr int kEpochs = 40;
    // 2024-03-23, one second apart, in framework days.
    auto time_of = [](int i) { return 45374.5 + i / 86400.0; };
    const struct Case {
        const char* name;
        std::vector<int> order;  // the epochs as they arrive, by number
    } cases[] = {
        {"each once", {}},
        {"each twice in a row", {}},
        {"every third twice", {}},
        {"earlier ones resent after later ones", {}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].name);
        std::vector<int> order;
        // Builds the order of arrival for each case. With 40 epochs, case 1 sends 80, case 2 sends
        // 54, and case 3 sends 47, where epoch 1 comes again after 5, epoch 6 after 10, and so on
        // up to 31 after 35.
        for (int i = 0; i < kEpochs; ++i) {
            order.push_back(i);
            if (c == 1 || (c == 2 && i % 3 == 0))
                order.push_back(i);
            if (c == 3 && i >= 5 && i % 5 == 0)
                order.push_back(i - 4);
        }
        // An occupation that goes on past its count: every epoch averaged.
        CGPSTolerance longer;
        // The default tolerance is complete after five epochs. 1000 is more than the longest case
        // sends, so the occupation doesn't finish midway.
        longer.Observations = 1000;
        // Drops the epochs of the previous case, which carry the same times and would otherwise
        // count as already seen.
        gps.ResetAveraging(longer);
        G2DataStatistics st;
        double w[3] = {}, wx[3] = {};
        for (const int i : order) {
            const double x[3] = {0.004 * std::sin(0.7 * i), 0.003 * std::cos(1.3 * i), 0.006 * std::sin(0.4 * i + 1)};
            const double sh = 0.008 + 0.0005 * (i % 7), sv = 0.015 + 0.001 * (i % 3);
            G2Data e = epoch_at(gps, x[0], x[1], 50.0 + x[2], sh, sv);
            // A resent epoch carries the same time and position as when it first came.
            e.position.time = time_of(i);
            gps.AddEpoch(&e, &st, 0);
        }
        // Sums over the epoch numbers and not over the order of arrival, so each epoch enters the
        // expected mean once however often it was sent.
        for (int i = 0; i < kEpochs; ++i) {
            const double x[3] = {0.004 * std::sin(0.7 * i), 0.003 * std::cos(1.3 * i), 0.006 * std::sin(0.4 * i + 1)};
            const double sh = 0.008 + 0.0005 * (i % 7), sv = 0.015 + 0.001 * (i % 3);
            for (int k = 0; k < 3; ++k) {
                const double s = k < 2 ? sh : sv;
                w[k] += 1.0 / (s * s);
                wx[k] += x[k] / (s * s);
            }
        }
        EXPECT_EQ(st.observations, kEpochs);
        const auto v = local(st.position);
        EXPECT_NEAR(v[0], wx[0] / w[0], 1e-7);
        EXPECT_NEAR(v[1], wx[1] / w[1], 1e-7);
        EXPECT_NEAR(v[2] - 50.0, wx[2] / w[2], 1e-7);
        EXPECT_NEAR(st.position.sdEast, 1.0 / std::sqrt(w[0]), 1e-9);
    }
}

TEST_F(Epochs, FiveGoodEpochsCompleteTheOccupation)
{
    G2DataStatistics st;
    for (int i = 1; i <= 5; ++i) {
        const G2Data e = epoch_at(gps, 0.0, 0.0, 100.0);
        // AddEpoch returns 4 while the occupation needs more and 1 once it is complete. The
        // default tolerance asks for five epochs, so after the first the text names 4 still to
        // come.
        const int result = gps.AddEpoch(&e, &st, 0);
        EXPECT_EQ(st.observations, i);
        if (i < 5) {
            CString expected;
            expected.Format(CLoadStr(27054), 5 - i);
            EXPECT_EQ(result, 4);
            EXPECT_EQ(st.realTimeText, expected);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(st.realTimeText, CString(CLoadStr(27056)));
            EXPECT_EQ(st.realTime, 1);
        }
    }
    // The point lies on the central meridian, where the easting is the false easting of UTM.
    EXPECT_NEAR(st.firstCartesian[0], 500000.0, 1e-3);
    EXPECT_EQ(st.vectorPresent, 5);
    EXPECT_EQ(gps.AddEpoch(nullptr, &st, 0), 4);
}

TEST_F(Epochs, RejectionsAreNamedAndCountedAndAShortRunForgotten)
{
    G2DataStatistics st;
    // Each function spoils one value of an otherwise acceptable epoch, so the text has to name
    // that cause.
    const struct {
        void (*spoil)(G2Data&);
        UINT text;
    } rejections[] = {
        {[](G2Data& e) { e.satellites.satellitesUsed = 4; }, 27044},
        {[](G2Data& e) { e.correction.age = 6.0; }, 27045},
        {[](G2Data& e) { e.position.solutionType = 1; }, 27047},
        {[](G2Data& e) { e.satellites.pdop = 4.5; }, 27048},
        {[](G2Data& e) { e.position.position.sdHeight = 5.5; }, 27049},
    };
    for (const auto& r : rejections) {
        G2Data e = epoch_at(gps, 0, 0, 0);
        r.spoil(e);
        EXPECT_EQ(gps.AddEpoch(&e, &st, 0), 4);
        EXPECT_EQ(st.realTimeText, CString(CLoadStr(r.text)));
    }
    EXPECT_EQ(st.rejectedEpochs, 5);
    EXPECT_DOUBLE_EQ(st.position.sdHeight, 5.5);  // the failing values shown
    G2Data good = epoch_at(gps, 0, 0, 0);
    gps.AddEpoch(&good, &st, 0);
    // Compare the run of four below: one good epoch clears a count of 4 but leaves a count of 5
    // standing.
    EXPECT_EQ(st.rejectedEpochs, 5);  // a run of five stays counted

    gps.ResetAveraging(CGPSTolerance());
    for (int i = 0; i < 4; ++i) {
        G2Data e = epoch_at(gps, 0, 0, 0);
        e.satellites.pdop = 9.0;
        gps.AddEpoch(&e, &st, 0);
    }
    // The count is 4 and not 9, so ResetAveraging has also cleared the five refusals from before.
    EXPECT_EQ(st.rejectedEpochs, 4);
    gps.AddEpoch(&good, &st, 0);
    EXPECT_EQ(st.rejectedEpochs, 0);
}

TEST_F(Epochs, ReferenceStationsOfTheProfileAreRequired)
{
    // A reference into the manager's own configuration, so what is set here applies to the next
    // epoch without a further call.
    structProfileG2& profile = manager.GetConfig()->GetActiveProfile();
    profile.Mode = structProfileG2::ModeRover;
    profile.Reference.ID = 12;
    G2DataStatistics st;
    G2Data e = epoch_at(gps, 0, 0, 0);
    // The station is matched by the number in its name: 0013 is refused and 0012 accepted for the
    // ID 12.
    e.correction.referenceStation = L"Ref 0013";
    EXPECT_EQ(gps.AddEpoch(&e, &st, 0), 4);
    EXPECT_EQ(st.realTimeText, CString(CLoadStr(27046)));
    e.correction.referenceStation = L"Ref 0012";
    gps.AddEpoch(&e, &st, 0);
    EXPECT_EQ(st.observations, 1);

    // The L-band service's stations, when the model checks them.
    CGPSTolerance t;
    // The L-band epochs below have solution type 1024, so the tolerance must allow it. Otherwise
    // they would be refused for their solution before their stations mattered.
    t.Solution = 1024;
    gps.ResetAveraging(t);
    manager.GetConfig()->GetModel().lbandOptions = 32;
    // The mask asks for stations 7 and 9. Having 9 alone is not enough, and once 7 is there too
    // the epoch passes. The slots differ between mask and table, so the position within them
    // doesn't matter.
    profile.OmniSTAR.HPReferenceMask[0] = 7;
    profile.OmniSTAR.HPReferenceMask[5] = 9;
    G2Data l = epoch_at(gps, 0, 0, 0);
    l.position.solutionType = 1024;
    l.lband.tables[0][0] = 9;
    EXPECT_EQ(gps.AddEpoch(&l, &st, 0), 4);
    EXPECT_EQ(st.realTimeText, CString(CLoadStr(27046)));
    EXPECT_EQ(st.observations, 0);
    l.lband.tables[0][3] = 7;
    gps.AddEpoch(&l, &st, 0);
    EXPECT_EQ(st.observations, 1);
}

TEST_F(Epochs, TheTimerCountsOnTheFewestSatellitesAndRestartsBelowFour)
{
    CGPSTolerance t;
    // With real time off and post-processing on, the timer alone decides when the occupation is
    // complete.
    t.RealTime = 0;
    t.PostProcess = 1;
    gps.ResetAveraging(t);
    G2DataStatistics st;
    G2Data e = epoch_at(gps, 0, 0, 0);
    e.satellites.satellitesUsed = 8;
    EXPECT_EQ(gps.AddEpoch(&e, &st, 0), 4);
    EXPECT_EQ(st.timerText, L"10 min Remain");
    EXPECT_EQ(st.timerRunning, 1);
    g_now += 60000;
    e.satellites.satellitesUsed = 6;
    gps.AddEpoch(&e, &st, 0);
    // Six satellites need 20 minutes where eight needed 10. The change doesn't restart the timer:
    // one minute has passed, so 19 remain.
    EXPECT_EQ(st.timerText, L"19 min Remain");  // 20 minutes from the start
    e.satellites.satellitesUsed = 9;
    g_now += 60000;
    gps.AddEpoch(&e, &st, 0);
    // Nine satellites don't shorten the time again. It stays at the 20 minutes for the fewest
    // seen, 6, less the two minutes gone.
    EXPECT_EQ(st.timerText, L"18 min Remain");  // the fewest count on
    EXPECT_EQ(st.ppSatellites, 6);
    EXPECT_EQ(st.ppDuration, 120000);
    // Exactly a minute left, then 59.6 seconds.
    g_now = st.timerStart + 19 * 60000;
    gps.AddEpoch(&e, &st, 0);
    EXPECT_EQ(st.timerText, L"1 min Remain");
    g_now += 400;
    gps.AddEpoch(&e, &st, 0);
    EXPECT_EQ(st.timerText, L"60 sec Remain");
    // Now 20 minutes and 0.4 seconds after the start, so the time is up.
    g_now += 60000;
    EXPECT_EQ(gps.AddEpoch(&e, &st, 0), 1);
    EXPECT_EQ(st.timerText, CString(CLoadStr(27056)));
    EXPECT_EQ(st.postProcessing, 1);

    gps.ResetAveraging(t);
    e.satellites.satellitesUsed = 8;
    gps.AddEpoch(&e, &st, 0);
    const unsigned start = st.timerStart;
    g_now += 5000;
    e.satellites.satellitesUsed = 3;
    gps.AddEpoch(&e, &st, 0);
    // With fewer than four satellites the start moves to the present time, so the 5 seconds
    // already counted are lost.
    EXPECT_EQ(st.timerStart, start + 5000);
    EXPECT_EQ(st.timerText, CString(CLoadStr(27044)));
}

TEST_F(Epochs, TheTimerWaitsForItsUse)
{
    CGPSTolerance t;
    t.PostProcess = 1;
    t.PPUsage = 1;
    gps.ResetAveraging(t);
    G2DataStatistics st;
    G2Data bad = epoch_at(gps, 0, 0, 0);
    bad.satellites.pdop = 9.0;
    // With this usage the timer starts after a run of refused epochs: five are still not enough,
    // and the sixth starts it.
    for (int i = 0; i < 5; ++i) {
        gps.AddEpoch(&bad, &st, 0);
        EXPECT_EQ(st.timerText, L"Not Required");
        EXPECT_EQ(st.timerRunning, 0);
    }
    gps.AddEpoch(&bad, &st, 0);
    EXPECT_EQ(st.timerRunning, 1);
    EXPECT_EQ(st.timerText, L"10 min Remain");

    t.PPUsage = 2;
    gps.ResetAveraging(t);
    gps.AddEpoch(&bad, &st, 0);
    EXPECT_EQ(st.timerText, L"Waiting to start");
    // With usage 2 a refused epoch doesn't start the timer. The last argument of 1 does, even
    // though the epoch is as bad as before.
    gps.AddEpoch(&bad, &st, 1);
    EXPECT_EQ(st.timerRunning, 1);
}

TEST_F(Epochs, AutomaticRecordsBySpacingOfDistanceOrTime)
{
    // The fourth argument chooses the spacing: 1 goes by distance, here 5 metres, and 0 by time,
    // here 10 seconds.
    gps.SetAutoRecord(2, 5, 4.0, 1, 10.0, 5.0);
    double n = 0, e = 0, h = 0;
    CString text;
    G2Data at0 = epoch_at(gps, 0, 0, 0);
    // The first epoch has no earlier record to keep a distance from, so it is recorded at once.
    EXPECT_EQ(gps.CheckAutoRecord(&at0, &n, &e, &h, &text), 1);
    EXPECT_EQ(text, CString(CLoadStr(27062)));
    G2Data at3 = epoch_at(gps, 3.0, 0, 0);
    EXPECT_EQ(gps.CheckAutoRecord(&at3, &n, &e, &h, &text), 4);
    CString expected;
    expected.Format(CLoadStr(27064), 2.0);
    // At 3 metres of the 5, 2 are left. The distance has been through the conversion to geodetic
    // coordinates, so the start of the text is compared and not all of it.
    EXPECT_EQ(text.Left(4), expected.Left(4));
    G2Data at5 = epoch_at(gps, 5.01, 0, 0);
    EXPECT_EQ(gps.CheckAutoRecord(&at5, &n, &e, &h, &text), 1);
    // This epoch is also at the spot just recorded. The text names the satellites and not the
    // distance, so quality is judged before spacing.
    G2Data few = at5;
    few.satellites.satellitesUsed = 4;
    EXPECT_EQ(gps.CheckAutoRecord(&few, &n, &e, &h, &text), 4);
    EXPECT_EQ(text, CString(CLoadStr(27044)));

    gps.SetAutoRecord(2, 5, 4.0, 0, 10.0, 5.0);
    // Setting the spacing anew forgets the last record, so the first epoch is recorded at once
    // again.
    EXPECT_EQ(gps.CheckAutoRecord(&at0, &n, &e, &h, &text), 1);
    g_now += 5000;
    EXPECT_EQ(gps.CheckAutoRecord(&at0, &n, &e, &h, &text), 4);
    expected.Format(CLoadStr(27063), 5.0);
    EXPECT_EQ(text, expected);
    // Exactly 10 seconds after the last record is enough.
    g_now += 5000;
    EXPECT_EQ(gps.CheckAutoRecord(&at0, &n, &e, &h, &text), 1);
}

TEST_F(Epochs, AnEpochThatCannotBeAveragedOrGriddedSaysSo)
{
    G2DataStatistics st;
    G2Data flat = epoch_at(gps, 0, 0, 0);
    // A zero deviation is within the tolerance, so the epoch is accepted there and fails in the
    // averaging, which can't weight it. It isn't counted.
    flat.position.position.sdHeight = 0.0;  // no weight
    EXPECT_EQ(gps.AddEpoch(&flat, &st, 0), 4);
    EXPECT_EQ(st.realTimeText, CString(CLoadStr(27052)));
    EXPECT_EQ(st.observations, 0);

    CGPSPosition unset;  // no system: the average has no grid position
    unset.ResetAveraging(CGPSTolerance());
    const G2Data e = epoch_at(gps, 0, 0, 0);
    EXPECT_EQ(unset.AddEpoch(&e, &st, 0), 4);
    EXPECT_EQ(st.realTimeText, CString(CLoadStr(27051)));
    // Here the averaging worked and only the grid position failed, so the epoch counts although
    // the result is 4.
    EXPECT_EQ(st.observations, 1);
    // The epoch itself used 10 satellites, so 0 can't come from it.
    EXPECT_EQ(st.satellites, 0);  // the summary of that epoch is skipped
}
