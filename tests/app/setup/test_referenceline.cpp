// Reference line setup: observations made here from a station known in the
// local frame of the line must place it there again, whichever end is
// measured first and on either side of the line.
#include <gtest/gtest.h>

#include <cmath>

#include "../../nvtools/support/TestApp.h"
#include "app/setup/ReferenceLineDlg.h"

namespace {

// Readings are computed from known coordinates and fed to the dialog, which has to find the
// station they were made from. Along places points on a bearing and Observe turns a station and a
// point into a shot. Enter fills in the line and Measure delivers a shot for one of its ends. The
// line follows from the entered segments alone, while the station also needs an instrument height
// and a shot to each end. The other tests cover the misclosure, leftover shots and geometry that
// gives no triangle.
constexpr double kPi = 3.14159265358979323846;
// Azimuth in degrees and segments in metres; the line is 20 + 30 + 25 = 75 long.
constexpr double kAz = 60.0, kS1 = 20.0, kS2 = 30.0, kS3 = 25.0;
// kOffset turns the circle away from north, so a station comes out right only if the dialog uses
// the difference of two readings and never one reading as an azimuth.
constexpr double kHI = 1.5, kHT = 1.7, kOffset = 77.7;

struct Xyz {
    double e, n, z;
};

// Azimuths run clockwise from north, so the sine goes to easting: 10 at 90 degrees adds 10 to e
// and nothing to n. The height is taken as given, not carried over from the start point.
Xyz Along(Xyz from, double azDeg, double d, double z)
{
    return {from.e + d * std::sin(azDeg * kPi / 180.0), from.n + d * std::cos(azDeg * kPi / 180.0), z};
}

Shot Observe(const Xyz& s, const Xyz& p)
{
    const double hd = std::hypot(p.e - s.e, p.n - s.n);
    // The ray runs from instrument to target, so both heights count. For a station at 98.5 and a
    // point at 100.0 this is 101.7 - 100.0 = 1.7.
    const double dz = p.z + kHT - (s.z + kHI);
    Shot shot;
    double hz = std::atan2(p.e - s.e, p.n - s.n) * 180.0 / kPi - kOffset;
    // atan2 gives -180 to 180, so after the offset the lowest value is -257.7 and one added turn
    // is enough.
    shot.hz = hz < 0 ? hz + 360.0 : hz;
    // With the horizontal distance first the angle counts from straight up: 90 is level and a
    // target below gives more.
    shot.zenith = std::atan2(hd, dz) * 180.0 / kPi;
    shot.slopeDist = std::hypot(hd, dz);
    shot.targetHt = kHT;
    return shot;
}

class ReferenceLine : public WithTestApp {
protected:
    // Reset comes first because it also drops the state of the last run; Refresh comes last
    // because setting the fields computes nothing by itself.
    void Enter(CReferenceLineDlg& dlg, double lastSegment = kS3)
    {
        dlg.Reset();
        dlg.instrumentHeight = kHI;
        dlg.lineAzimuth = kAz;
        dlg.firstSegment = kS1;
        dlg.middleSegment = kS2;
        dlg.lastSegment = lastSegment;
        dlg.Refresh();
    }
    void Measure(CReferenceLineDlg& dlg, int target, const Shot& shot)
    {
        // The target must be set before the shot arrives, as it decides which end the shot belongs
        // to: 0 the first, 1 the second.
        dlg.measureTarget = target;
        dlg.OnMeasured(shot);
    }
};

TEST_F(ReferenceLine, StationInTheLocalFrameEitherOrderEitherSide)
{
    const Xyz A{5000.0, 5000.0, 100.0};
    // The second end lies 0.4 higher. The dialog is never told this, so its elevation has to come
    // from the shots.
    const Xyz B = Along(A, kAz, kS1 + kS2 + kS3, 100.4);
    // Positive turns put the station right of the line and negative ones left. At 150 it stands
    // behind the first point, and at -20 it is close to the line between the ends.
    for (double turn : {70.0, -70.0, 150.0, -20.0}) {
        const Xyz S = Along(A, kAz + turn, 40.0, 98.5);
        for (bool secondFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << (secondFirst ? " second first" : ""));
            CReferenceLineDlg dlg;
            Enter(dlg);
            EXPECT_EQ(dlg.lineComputed, 1);
            EXPECT_EQ(dlg.stationComputed, 0);
            if (secondFirst) {
                Measure(dlg, 1, Observe(S, B));
                EXPECT_EQ(dlg.stationComputed, 0);
                Measure(dlg, 0, Observe(S, A));
            } else {
                Measure(dlg, 0, Observe(S, A));
                EXPECT_EQ(dlg.stationComputed, 0);
                Measure(dlg, 1, Observe(S, B));
            }
            ASSERT_EQ(dlg.stationComputed, 1);
            EXPECT_NEAR(dlg.station.easting, S.e, 0.001);
            EXPECT_NEAR(dlg.station.northing, S.n, 0.001);
            EXPECT_NEAR(dlg.station.elevation, S.z, 0.001);
            EXPECT_NEAR(dlg.misclosure, 0.0, 1e-6);
            // Enter never sets these coordinates; the dialog itself puts the first point at 5000,
            // 5000, 100.
            EXPECT_DOUBLE_EQ(dlg.firstPoint.easting, 5000.0);
            EXPECT_DOUBLE_EQ(dlg.firstPoint.elevation, 100.0);
            EXPECT_NEAR(dlg.secondPoint.easting, B.e, 1e-6);
            EXPECT_NEAR(dlg.secondPoint.elevation, 100.4, 1e-6);
            const Xyz m1 = Along(A, kAz, kS1, 100.0);
            EXPECT_NEAR(dlg.firstMark.easting, m1.e, 1e-9);
            EXPECT_NEAR(dlg.firstMark.northing, m1.n, 1e-9);
            // The marks keep the elevation of the first point and do not follow the rise to the
            // second.
            EXPECT_DOUBLE_EQ(dlg.secondMark.elevation, 100.0);
            // This prefix also appears after a good solution, so it is no sign of failure.
            EXPECT_TRUE(dlg.statusText.Find(L"Error: ") == 0) << dlg.statusText.ToUtf8();
        }
    }
}

TEST_F(ReferenceLine, MisclosureAndOldObservations)
{
    const Xyz A{5000.0, 5000.0, 100.0};
    const Xyz B = Along(A, kAz, kS1 + kS2 + kS3, 100.0);
    const Xyz S = Along(A, kAz + 80.0, 30.0, 100.0);
    CReferenceLineDlg dlg;
    // The entered length is 75.012 and the measured one 75.000, so the misclosure is entered minus
    // measured, +0.012.
    Enter(dlg, kS3 + 0.012);
    Measure(dlg, 0, Observe(S, A));
    Measure(dlg, 1, Observe(S, B));
    ASSERT_EQ(dlg.stationComputed, 1);
    EXPECT_NEAR(dlg.misclosure, 0.012, 1e-9);

    // A new run: the first observation left from the last run does not
    // count until the first point is measured again.
    Enter(dlg);
    Measure(dlg, 1, Observe(S, B));
    EXPECT_EQ(dlg.stationComputed, 0);
    EXPECT_EQ(dlg.lineComputed, 1);
    Measure(dlg, 0, Observe(S, A));
    EXPECT_EQ(dlg.stationComputed, 1);

    // Without an instrument height only the line.
    dlg.instrumentHeight = UNSET_VALUE;
    dlg.Refresh();
    EXPECT_EQ(dlg.stationComputed, 0);
    EXPECT_EQ(dlg.lineComputed, 1);
    // A segment of 0 computes nothing.
    dlg.instrumentHeight = kHI;
    dlg.middleSegment = 0.0;
    dlg.Refresh();
    EXPECT_EQ(dlg.lineComputed, 0);
}

TEST_F(ReferenceLine, DegenerateObservationsPlaceNoStation)
{
    const Xyz A{5000.0, 5000.0, 100.0};
    const Xyz B = Along(A, kAz, kS1 + kS2 + kS3, 100.0);
    const Xyz S = Along(A, kAz + 80.0, 30.0, 100.0);
    CReferenceLineDlg dlg;
    // Both ends observed at one place.
    Enter(dlg);
    Measure(dlg, 0, Observe(S, A));
    Measure(dlg, 1, Observe(S, A));
    EXPECT_EQ(dlg.stationComputed, 0);
    EXPECT_EQ(dlg.degenerate, 1);
    EXPECT_FALSE(dlg.statusText.IsEmpty());
    // The first line point at the station.
    Shot atStation = Observe(S, A);
    // Only the distance is cleared; with no length to the first point there is no triangle to
    // solve.
    atStation.slopeDist = 0.0;
    Measure(dlg, 0, atStation);
    Measure(dlg, 1, Observe(S, B));
    EXPECT_EQ(dlg.stationComputed, 0);
    EXPECT_EQ(dlg.degenerate, 1);
    // Sighted along the line: the station on its extension is still placed.
    const Xyz T = Along(A, kAz + 180.0, 10.0, 100.0);
    Measure(dlg, 0, Observe(T, A));
    Measure(dlg, 1, Observe(T, B));
    ASSERT_EQ(dlg.stationComputed, 1);
    EXPECT_NEAR(dlg.station.easting, T.e, 0.001);
    EXPECT_NEAR(dlg.station.northing, T.n, 0.001);
    // The angle returned lies opposite the third side. A negative result means no triangle: 1, 1,
    // 3 would need a cosine of -3.5, and a zero side would divide by zero. The flat 1, 2, 3 has a
    // cosine of exactly -1 and is accepted.
    EXPECT_NEAR(CReferenceLineDlg::AngleFromSides(3, 4, 5), 90.0, 1e-12);
    EXPECT_LT(CReferenceLineDlg::AngleFromSides(1, 1, 3), 0.0);
    EXPECT_LT(CReferenceLineDlg::AngleFromSides(0, 1, 1), 0.0);
    EXPECT_NEAR(CReferenceLineDlg::AngleFromSides(1, 2, 3), 180.0, 1e-9);
}

} // namespace
