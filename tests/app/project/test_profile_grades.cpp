// The design grade line: tangents and parabolic vertical curves (symmetric and
// unsymmetric) against their closed forms, high and low points, extents, the
// PVI checks, and the grade line draped on its alignment.
#include <cmath>

#include <gtest/gtest.h>

#include "../../nvtools/support/TestApp.h"
#include "AlignmentFixture.h"
#include "app/project/ProfAlignKV.h"
#include "model/CircCurve.h"

using namespace fixture;

namespace {

// A grade line built from (station, elevation, kind, lengths) rows.
struct Row {
    double station, elevation;
    int kind;  // 40 PVI, 41 ParaCurve, 42 UnsymParaCurve, 43 CircCurve
    double l1 = 0, l2 = 0;
};

void Fill(ProfAlignKV& line, std::initializer_list<Row> rows)
{
    for (const Row& r : rows) {
        Object* e = nullptr;
        switch (r.kind) {
        case 41: {
            auto* c = new ParaCurve(&line);
            c->setLength(r.l1);
            c->setStation(r.station);
            c->setElevation(r.elevation);
            e = c;
            break;
        }
        case 42: {
            auto* c = new UnsymParaCurve(&line);
            c->setLengthIn(r.l1);
            c->setLengthOut(r.l2);
            c->setStation(r.station);
            c->setElevation(r.elevation);
            e = c;
            break;
        }
        case 43: {
            auto* c = new CircCurve(&line);
            c->setStation(r.station);
            c->setElevation(r.elevation);
            if (r.l1 > 0)
                c->setRadius(r.l1);
            e = c;
            break;
        }
        default: {
            auto* p = new PVIKV(&line);
            p->setStation(r.station);
            p->setElevation(r.elevation);
            e = p;
            break;
        }
        }
        line.PVIElements().AddTail(e);
    }
}

}  // namespace

class ProfileGrades : public WithTestApp {};

TEST_F(ProfileGrades, SymmetricCurveAgainstTheClosedForm)
{
    ProfAlignKV line(nullptr);
    Fill(line, {{0, 100, 40}, {100, 102, 41, 50}, {200, 100, 40}});
    // g1 0.02, g2 -0.02, L 50: y = 101.5 + 0.02 t - 0.0004 t^2 from 75.
    auto parabola = [](double x) {
        const double t = x - 75.0;
        return 101.5 + 0.02 * t + (-0.04) / (2 * 50.0) * t * t;
    };
    struct Case {
        double x, elevation;
    } cases[] = {
        {100.0, 101.75}, {75.0, 101.5}, {74.99, 101.4998}, {90.0, parabola(90.0)}, {124.0, parabola(124.0)},
        {125.0, 101.5},  {150.0, 101.0}, {0.0, 100.0},      {-0.005, 99.9999},      {200.005, 99.9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        double e = 0;
        ASSERT_EQ(line.GetVerticalCurveAt(&e, c.x), 1);
        EXPECT_NEAR(e, c.elevation, 1e-9);
    }
    double e = 0;
    EXPECT_EQ(line.GetVerticalCurveAt(&e, -0.02), 0);
    EXPECT_EQ(line.GetVerticalCurveAt(&e, 200.02), 0);
    EXPECT_NEAR(line.GradeBetween(line.PVIElements().GetHead(), line.PVIElements().GetTail()), 0.0, 1e-12);

    // The crest at -g1 L / (g2 - g1) from the curve's start.
    line.ComputeExtents();
    EXPECT_NEAR(line.MinStation().value, 0.0, 1e-12);
    EXPECT_NEAR(line.MaxStation().value, 200.0, 1e-12);
    EXPECT_NEAR(line.MinElevation(), 100.0, 1e-12);
    EXPECT_NEAR(line.MaxElevation(), 101.75, 1e-12);
}

TEST_F(ProfileGrades, HighAndLowPointsOfUnequalGrades)
{
    // g1 +0.04 over 0..200, g2 -0.01 after: the crest lies at
    // -g1 L / (g2 - g1) = 0.04 x 100 / 0.05 = 80 from the curve's start.
    ProfAlignKV crest(nullptr);
    Fill(crest, {{0, 10, 40}, {200, 18, 41, 100}, {400, 16, 40}});
    StaInternal s;
    double e = 0;
    int high = -1;
    ASSERT_EQ(crest.NextKeyPoint(&s, &e, &high), 1);
    EXPECT_EQ(high, 0);
    ASSERT_EQ(crest.NextKeyPoint(&s, &e, &high), 1);
    EXPECT_EQ(high, 1);
    EXPECT_NEAR(s.value, 150.0 + 80.0, 1e-9);
    double onCurve = 0;
    ASSERT_EQ(crest.GetVerticalCurveAt(&onCurve, 230.0), 1);
    EXPECT_NEAR(e, onCurve, 1e-9);
    EXPECT_NEAR(e, 16.0 + 0.04 * 80 - 0.05 / 200 * 80 * 80, 1e-9);
    ASSERT_EQ(crest.NextKeyPoint(&s, &e, &high), 1);
    EXPECT_NEAR(s.value, 400.0, 1e-12);
    EXPECT_EQ(crest.NextKeyPoint(&s, &e, &high), 0);

    // A sag: the mirror image.
    ProfAlignKV sag(nullptr);
    Fill(sag, {{0, -10, 40}, {200, -18, 41, 100}, {400, -16, 40}});
    sag.ComputeExtents();
    EXPECT_NEAR(sag.MinElevation(), -(16.0 + 0.04 * 80 - 0.05 / 200 * 80 * 80), 1e-9);

    // A PVI between a lower and a higher one is no key point.
    ProfAlignKV rising(nullptr);
    Fill(rising, {{0, 0, 40}, {100, 1, 40}, {200, 3, 40}});
    int count = 0;
    while (rising.NextKeyPoint(&s, &e, &high))
        ++count;
    EXPECT_EQ(count, 2);
}

TEST_F(ProfileGrades, UnsymmetricCurveAgainstTheClosedForm)
{
    // g1 +0.03, g2 -0.02, L1 60, L2 120: under the PVI the curve lies
    // L1 L2 (g2 - g1) / 2 (L1 + L2) = -1.0 from it; the tangents are met at
    // both ends of the curve with their own grades.
    ProfAlignKV line(nullptr);
    Fill(line, {{300, 44, 40}, {500, 50, 42, 60, 120}, {800, 44, 40}});
    struct Case {
        double x, elevation;
    } cases[] = {{500.0, 49.0}, {440.0, 48.2}, {620.0, 47.6}, {439.0, 48.17}, {700.0, 46.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        double e = 0;
        ASSERT_EQ(line.GetVerticalCurveAt(&e, c.x), 1);
        EXPECT_NEAR(e, c.elevation, 1e-9);
    }
    // The slopes at the curve's ends are the tangents' (central differences).
    double a = 0, b = 0;
    line.GetVerticalCurveAt(&a, 440.0 + 1e-4);
    line.GetVerticalCurveAt(&b, 440.0 + 2e-4);
    EXPECT_NEAR((b - a) / 1e-4, 0.03, 1e-5);
    line.GetVerticalCurveAt(&a, 620.0 - 2e-4);
    line.GetVerticalCurveAt(&b, 620.0 - 1e-4);
    EXPECT_NEAR((b - a) / 1e-4, -0.02, 1e-5);

    // The crest: the first half's turning point (494, 49.01) is above the
    // second half's, which is limited to the PVI.
    StaInternal s;
    double e = 0;
    int high = 0;
    ASSERT_EQ(line.NextKeyPoint(&s, &e, &high), 1);
    ASSERT_EQ(line.NextKeyPoint(&s, &e, &high), 1);
    EXPECT_EQ(high, 1);
    EXPECT_NEAR(s.value, 494.0, 1e-9);
    EXPECT_NEAR(e, 49.01, 1e-9);

    // The sag of the mirrored grades takes the lower point.
    ProfAlignKV sag(nullptr);
    Fill(sag, {{300, -44, 40}, {500, -50, 42, 60, 120}, {800, -44, 40}});
    ASSERT_EQ(sag.NextKeyPoint(&s, &e, &high), 1);
    ASSERT_EQ(sag.NextKeyPoint(&s, &e, &high), 1);
    EXPECT_EQ(high, 0);
    EXPECT_NEAR(e, -49.01, 1e-9);
}

TEST_F(ProfileGrades, ACurveAtAnEndIsItsPointAndACircleOfNoRadiusIsASharpBreak)
{
    // A curve at an end has no second grade to turn to: the grade runs
    // straight from its PVI.
    ProfAlignKV first(nullptr);
    Fill(first, {{0, 100, 41, 40}, {100, 102, 40}});
    double e = 0;
    ASSERT_EQ(first.GetVerticalCurveAt(&e, 10.0), 1);
    EXPECT_NEAR(e, 100.2, 1e-12);
    ASSERT_EQ(first.GetVerticalCurveAt(&e, 20.0), 1);  // L/2 from the PVI: on the tangent
    EXPECT_NEAR(e, 100.4, 1e-12);

    ProfAlignKV circular(nullptr), plain(nullptr);
    Fill(circular, {{0, 100, 40}, {100, 102, 43}, {200, 100, 40}});
    Fill(plain, {{0, 100, 40}, {100, 102, 40}, {200, 100, 40}});
    for (double x : {0.0, 50.0, 99.0, 100.0, 150.0}) {
        double c = 0, p = 0;
        ASSERT_EQ(circular.GetVerticalCurveAt(&c, x), 1);
        ASSERT_EQ(plain.GetVerticalCurveAt(&p, x), 1);
        EXPECT_DOUBLE_EQ(c, p);
    }
    circular.ComputeExtents();
    EXPECT_DOUBLE_EQ(circular.MaxElevation(), 102.0);
}

// Heights of a vertical curve by the textbook's own means, not the grade
// line's: a parabola as its offset from the incoming (or outgoing) tangent,
// growing with the square of the distance from the curve's end; a circle
// from the centre found by solving the two tangency conditions as linear
// equations.
struct VCurve {
    int kind;  // 41, 42 or 43
    double d0, z0, d1, z1, d2, z2;  // the PVI before, the curve's PVI, the PVI after
    double a, b = 0;  // L (41), L1 and L2 (42), R (43)
};

double Tangents(const VCurve& c, double x)
{
    const double g1 = (c.z1 - c.z0) / (c.d1 - c.d0), g2 = (c.z2 - c.z1) / (c.d2 - c.d1);
    return x < c.d1 ? c.z1 + g1 * (x - c.d1) : c.z1 + g2 * (x - c.d1);
}

// The curve's extent before and after its PVI, and its height at x.
void Textbook(const VCurve& c, double x, double* in, double* out, double* z)
{
    const double g1 = (c.z1 - c.z0) / (c.d1 - c.d0), g2 = (c.z2 - c.z1) / (c.d2 - c.d1);
    if (c.kind == 41 || c.kind == 42) {
        const double L1 = c.kind == 41 ? c.a / 2 : c.a, L2 = c.kind == 41 ? c.a / 2 : c.b;
        *in = L1;
        *out = L2;
        // The offset under the PVI; each half's offset grows from its end.
        const double e = (g2 - g1) * L1 * L2 / (2 * (L1 + L2));
        if (x <= c.d1 - L1 || x >= c.d1 + L2)
            *z = Tangents(c, x);
        else if (x < c.d1)
            *z = Tangents(c, x) + e * std::pow((x - (c.d1 - L1)) / L1, 2);
        else
            *z = Tangents(c, x) + e * std::pow(((c.d1 + L2) - x) / L2, 2);
        return;
    }
    // Each grade as the line n . p = k with a unit normal; the centre lies
    // R from both on the side the road turns to.
    const double R = c.a;
    const double n1x = -g1 / std::hypot(1, g1), n1z = 1 / std::hypot(1, g1);
    const double n2x = -g2 / std::hypot(1, g2), n2z = 1 / std::hypot(1, g2);
    const double s = g2 > g1 ? 1 : -1;  // a sag's centre above, a crest's below
    // Relative to the PVI: n1 . C = s R, n2 . C = s R.
    const double det = n1x * n2z - n1z * n2x;
    const double cx = (s * R * n2z - n1z * s * R) / det, cz = (n1x * s * R - s * R * n2x) / det;
    // The tangent points are the feet of the perpendiculars from the centre.
    *in = -(cx - s * R * n1x);
    *out = cx - s * R * n2x;
    const double dx = x - (c.d1 + cx);
    if (x <= c.d1 - *in || x >= c.d1 + *out)
        *z = Tangents(c, x);
    else
        *z = c.z1 + cz - s * std::sqrt(R * R - dx * dx);
}

TEST_F(ProfileGrades, VerticalCurvesAtRealMagnitudesAgainstTheTextbook)
{
    // Metres: a road starting at -0+050 with a sag, a crest and an
    // unsymmetric curve; US feet: a highway at 12+000 to 16+000 with grades
    // of several per cent and a circle of 20 000 ft.
    const VCurve curves[] = {
        {41, -50.0, 212.400, 180.0, 207.800, 460.0, 216.200, 120.0},       // sag, L 120 m
        {41, 1200.0, 512.250, 1480.0, 521.350, 1800.0, 509.990, 240.0},    // crest
        {42, 2000.0, 300.000, 2150.0, 304.500, 2400.0, 301.000, 60.0, 140.0},
        {43, -50.0, 32.000, 39.024, 32.781, 150.0, 31.000, 3000.0},        // crest, R 3000 m
        {43, 500.0, 188.000, 760.0, 181.500, 1100.0, 195.100, 1500.0},     // sag, R 1500 m
        {41, 12000.0, 1512.40, 13250.0, 1587.40, 14400.0, 1541.40, 800.0},  // ft: crest, L 800 ft
        {42, 12000.0, 1512.40, 13250.0, 1487.40, 14400.0, 1533.40, 300.0, 500.0},
        {43, 12000.0, 1512.40, 13250.0, 1587.40, 16000.0, 1477.40, 20000.0},  // ft: crest, R 20 000 ft
    };
    for (const VCurve& c : curves) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.d1);
        ProfAlignKV line(nullptr);
        Fill(line, {{c.d0, c.z0, 40}, {c.d1, c.z1, c.kind, c.a, c.b}, {c.d2, c.z2, 40}});
        double in = 0, out = 0, z = 0;
        Textbook(c, c.d1, &in, &out, &z);
        ASSERT_GT(in, 1.0);
        // Outside the curve on both tangents, at its ends, inside it at
        // quarters, under the PVI, and 1 mm either side of its ends.
        const double xs[] = {c.d0 + 1.0,         c.d1 - in - 25.0, c.d1 - in - 0.001, c.d1 - in,
                             c.d1 - in * 0.75,   c.d1 - in * 0.5,  c.d1 - in * 0.25,  c.d1,
                             c.d1 + out * 0.25,  c.d1 + out * 0.5, c.d1 + out * 0.9,  c.d1 + out,
                             c.d1 + out + 0.001, c.d2 - 1.0};
        for (double x : xs) {
            Textbook(c, x, &in, &out, &z);
            double got = 0;
            ASSERT_EQ(line.GetVerticalCurveAt(&got, x), 1) << x;
            EXPECT_NEAR(got, z, 1e-7) << "at " << x;
        }
        // The high or low point of the curve.
        const bool crest = (c.z1 - c.z0) / (c.d1 - c.d0) > (c.z2 - c.z1) / (c.d2 - c.d1);
        double best = crest ? -1e300 : 1e300, bestX = 0;
        for (int i = 0; i <= 200000; ++i) {
            const double x = c.d1 - in + (in + out) * i / 200000.0;
            Textbook(c, x, &in, &out, &z);
            if (crest ? z > best : z < best) {
                best = z;
                bestX = x;
            }
        }
        const bool turning = crest ? (c.z1 > c.z0 && c.z1 > c.z2) : (c.z1 < c.z0 && c.z1 < c.z2);
        if (turning) {
            line.ComputeExtents();
            EXPECT_NEAR(crest ? line.MaxElevation() : line.MinElevation(), best, 1e-6);
            StaInternal s;
            double e = 0;
            int high = 0;
            line.BeginHighLowScan();
            ASSERT_EQ(line.NextKeyPoint(&s, &e, &high), 1);
            ASSERT_EQ(line.NextKeyPoint(&s, &e, &high), 1);
            EXPECT_EQ(high, crest ? 1 : 0);
            EXPECT_NEAR(s.value, bestX, (in + out) / 100000.0);
        }
    }
}

TEST_F(ProfileGrades, AnElementWithoutItsPlaceIsNoVertex)
{
    // A PVI the editor has just added has neither station nor elevation: the
    // grade line runs on between the others and never through the unset
    // value a hundred million below.
    ProfAlignKV line(nullptr);
    Fill(line, {{0, 100, 40}, {100, 102, 40}, {200, 100, 40}});
    line.PVIElements().InsertBefore(line.PVIElements().FindIndex(1), new PVIKV(&line));
    double e = 0;
    ASSERT_EQ(line.GetVerticalCurveAt(&e, 50.0), 1);
    EXPECT_NEAR(e, 101.0, 1e-12);
    line.ComputeExtents();
    EXPECT_NEAR(line.MinElevation(), 100.0, 1e-12);
    EXPECT_NEAR(line.MinStation().value, 0.0, 1e-12);
}

TEST_F(ProfileGrades, InvalidPVIs)
{
    struct Case {
        const char* name;
        std::initializer_list<Row> rows;
        int invalid;  // index of the PVI found, -1 none
    };
    const Case cases[] = {
        {"in order", {{0, 1, 40}, {100, 2, 40}, {200, 1, 40}}, -1},
        {"not increasing", {{0, 1, 40}, {100, 2, 40}, {90, 1, 40}}, 1},
        {"same station", {{0, 1, 40}, {0, 2, 40}, {90, 1, 40}}, 1},
        {"touching curves", {{0, 1, 40}, {100, 2, 41, 100}, {200, 1, 41, 100}, {300, 1, 40}}, -1},
        {"overlapping curves", {{0, 1, 40}, {100, 2, 41, 100}, {200, 1, 42, 50.001, 10}, {300, 1, 40}}, 1},
        {"too few", {{0, 1, 40}, {0, 1, 40}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfAlignKV line(nullptr);
        Fill(line, c.rows);
        Object* found = line.FindInvalidPVI();
        if (c.invalid < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            POSITION pos = line.PVIElements().FindIndex(c.invalid);
            EXPECT_EQ(found, line.PVIElements().GetAt(pos));
        }
    }
}

TEST_F(ProfileGrades, DrapedOnItsAlignment)
{
    // Alignment from station 1000 along a line heading east; the grade line
    // under it through its profile.
    Built a(1000.0);
    a.AddLine(Pnt(0, 0, 0), Pnt(300, 0, 0));
    a.alignment.setLength(300.0);
    auto* profile = new Profile(&a.alignment.getProfiles());
    a.alignment.getProfiles().SetAt(L"P", profile);
    auto* line = new ProfAlignKV(&profile->ProfAligns());
    profile->ProfAligns().SetAt(L"FG", line);
    Fill(*line, {{1000, 100, 40}, {1100, 102, 41, 50}, {1200, 100, 40}});
    EXPECT_EQ(line->ParentAlignment(), &a.alignment);
    double e = 0;
    ASSERT_EQ(line->GetVerticalCurveAt(&e, 100.0), 1);  // distances, not stations
    EXPECT_NEAR(e, 101.75, 1e-12);
    Pnt p;
    ASSERT_EQ(line->PointAtDistance(100.0, &p), 1);
    EXPECT_NEAR(p.easting, 100.0, 1e-12);
    EXPECT_NEAR(p.elevation, 101.75, 1e-12);
    EXPECT_EQ(line->PointAtDistance(-1.0, &p), 0);
    EXPECT_EQ(line->PointAtDistance(250.0, &p), 0);  // beyond the grade line
    EXPECT_EQ(line->PointAtDistance(300.5, &p), 0);  // beyond the alignment
}

// A grade line that begins or ends with a curve has no second grade there to
// turn to: whatever the end element's kind, the line runs straight on its
// one grade to the element's own station and elevation, and past either end
// the held height is that end's. Grades +2.5 % and -5 % meet at 1+040.
TEST_F(ProfileGrades, EndsOfEveryKindGiveTheirOwnHeight)
{
    const struct Kind {
        const char* name;
        int kind;
        double l1, l2;
    } kinds[] = {{"PVI", 40, 0, 0}, {"ParaCurve", 41, 20, 0}, {"UnsymParaCurve", 42, 8, 12}, {"CircCurve", 43, 500, 0}};
    const double g1 = 1.0 / 40.0, g2 = -2.0 / 40.0;
    const struct At {
        double station;
        int onLine;  // GetVerticalCurveAt's answer
        double elevation;
    } at[] = {
        {990.0, 0, 245.0},                      // before the start: the start's height held
        {1000.0, 1, 245.0},                     // the start
        {1005.0, 1, 245.0 + 5 * g1},            // within the first element's length
        {1075.0, 1, 244.0 - 5 * g2},            // within the last element's length
        {1080.0, 1, 244.0},                     // the end
        {1080.005, 1, 244.0 + 0.005 * g2},      // within the look-up's tolerance
        {1100.0, 0, 244.0},                     // past the end: the end's height held
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ProfAlignKV line(nullptr);
        Fill(line, {{1000, 245.0, k.kind, k.l1, k.l2}, {1040, 246.0, 40}, {1080, 244.0, k.kind, k.l1, k.l2}});
        for (const At& a : at) {
            SCOPED_TRACE(a.station);
            double z = 0;
            ASSERT_EQ(line.GetVerticalCurveAt(&z, a.station), a.onLine);
            if (a.onLine)
                EXPECT_NEAR(z, a.elevation, 1e-9);
            z = 0;
            ASSERT_EQ(line.GetElevationHeldPastEnds(&z, a.station), 1);
            EXPECT_NEAR(z, a.elevation, 1e-9);
        }
    }
    // A grade the line cannot work out (two elements at one station) gives
    // no height between its ends, held or not.
    ProfAlignKV broken(nullptr);
    Fill(broken, {{1000, 245.0, 40}, {1000, 246.0, 40}, {1080, 244.0, 40}});
    double z = 0;
    EXPECT_EQ(broken.GetElevationHeldPastEnds(&z, 1000.0), 0);
}
