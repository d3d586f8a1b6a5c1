// Every measure mode that builds its point from other shots, and the checks
// of a setup, in every job frame a surveyor meets: north and south azimuths
// and bearings, scale factors of 1, 0.9996 and 1.000037, curvature and
// refraction on and off, metres, US survey feet and international feet, grid
// coordinates of real size (a negative northing, 16.5 million feet). The
// scene is laid out here in grid coordinates; the observations the manual
// instrument is given are worked out from it with this file's own reduction
// (the curvature model 1.86 / 0.86 on R = 6 370 000 m, the ground distance
// the grid one over the scale factor), and each stored point must be the
// scene's point again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "../core/ExchangeProject.h"
#include "BarProjectTest.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/DistOffsetDlg.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "app/tsui/LineModeDlg.h"
#include "app/tsui/PlanarProjDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "draw/Canvas.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

struct Frame {
    const char* name;
    int direction;  // 0 north azimuths, 1 south azimuths, 2 bearings
    double scale;
    int curvature;
    int unit;
    double n0, e0, z0;  // the station, job units
};

const Frame kFrames[] = {
    {"NorthScale1Metres", 0, 1.0, 0, UNIT_METRE, 5000.0, 1000.0, 100.0},
    {"SouthAzimuthsScale09996CurvatureNegativeGrid", 1, 0.9996, 1, UNIT_METRE, -1160653.0, 512345.0, -12.5},
    {"SouthAzimuthsScale1000037CurvatureUsFeet16M", 1, 1.000037, 1, UNIT_US_FOOT, 16500000.0, 2100000.0, 350.0},
    {"NorthScale1000037CurvatureInternationalFeet", 0, 1.000037, 1, UNIT_FOOT, 10234568.0, 3000000.0, 100.0},
    {"BearingsScale09996NoCurvatureMetres", 2, 0.9996, 0, UNIT_METRE, 4000000.0, 500000.0, 20.0},
    {"SouthAzimuthsScale1NoCurvatureUsFeet", 1, 1.0, 0, UNIT_US_FOOT, 1000.0, 1000.0, 500.0},
};

void PrintTo(const Frame& f, std::ostream* os) { *os << f.name; }

double MetresPerUnit(int unit)
{
    switch (unit) {
    case UNIT_FOOT: return 0.3048;
    case UNIT_US_FOOT: return 1200.0 / 3937.0;
    default: return 1.0;
    }
}

struct Xyz {
    double e, n, z;
};

double Azimuth(const Xyz& a, const Xyz& b)
{
    double az = std::atan2(b.e - a.e, b.n - a.n) / kRad;
    return az < 0.0 ? az + 360.0 : az;
}

Xyz Along(const Xyz& from, double azimuthDeg, double d, double z)
{
    return {from.e + d * std::sin(azimuthDeg * kRad), from.n + d * std::cos(azimuthDeg * kRad), z};
}

class JobFrames : public kvtest::BarProjectTest, public ::testing::WithParamInterface<Frame> {
protected:
    void SetUp() override
    {
        f = GetParam();
        project = std::make_unique<kvtest::ExchangeProject>("Site");
        ASSERT_TRUE(project->opened);
        CDlgManualShot::SetLastValues(0.0, 0.0, 0.0);
        CSurveyUtility* u = app().GetSurveyUtility();
        u->SetLengthUnit(0, f.unit);
        u->SetDirection(0, f.direction);
        u->SetScaleFactor(0, f.scale);
        u->SetCorrection(0, f.curvature);
        radius = 6370000.0 / MetresPerUnit(f.unit);
        tolerance = 1e-4 / MetresPerUnit(f.unit);
        ASSERT_NO_FATAL_FAILURE(Connect());
        ht = u->ConvertLength(t2().GetTargetHeight(1), UNIT_METRE, 0);
        t2().SetTargetHeight(u->ConvertLength(hi, 0, UNIT_METRE), 4);
        station = {f.e0, f.n0, f.z0};
        backsight = Along(station, 33.0, 140.0, f.z0 + 2.0);
        ASSERT_EQ(project->store_point(L"STN", station.n, station.e, station.z), 1);
        ASSERT_EQ(project->store_point(L"BS", backsight.n, backsight.e, backsight.z), 1);
        COrientate* o = setup()->GetOrientate();
        o->stationPoint = project->store()->FindPoint(L"STN");
        o->backsightPoint = project->store()->FindPoint(L"BS");
        o->backsightShot = Observe(backsight, ht);
        o->instrumentHeight = hi;
        o->stationSet = o->heightSet = o->backsightObserved = 1;
        ASSERT_EQ(t2().IsStationOriented(), 1);
    }

    // The reduction of a shot as the job's frame defines it: ground
    // horizontal distance and height difference.
    void Forward(double slope, double zenithDeg, double* h, double* v) const
    {
        const double z = zenithDeg * kRad;
        *h = slope * std::sin(z);
        *v = slope * std::cos(z);
        if (f.curvature) {
            *h -= 1.86 * slope * slope * std::sin(z) * std::cos(z) / (2.0 * radius);
            *v += 0.86 * slope * slope * std::sin(z) * std::sin(z) / (2.0 * radius);
        }
    }
    // The slope distance and zenith that reduce to (h, v): Newton's method
    // on the forward reduction with its derivatives.
    void Inverse(double h, double v, double* slope, double* zenithDeg) const
    {
        double s = std::hypot(h, v), z = std::atan2(h, v);
        for (int i = 0; i < 20; ++i) {
            double fh = 0, fv = 0;
            Forward(s, z / kRad, &fh, &fv);
            const double c = f.curvature ? 1.0 / (2.0 * radius) : 0.0;
            const double dhds = std::sin(z) - 2 * 1.86 * c * s * std::sin(z) * std::cos(z);
            const double dhdz = s * std::cos(z) - 1.86 * c * s * s * std::cos(2 * z);
            const double dvds = std::cos(z) + 2 * 0.86 * c * s * std::sin(z) * std::sin(z);
            const double dvdz = -s * std::sin(z) + 0.86 * c * s * s * std::sin(2 * z);
            const double det = dhds * dvdz - dhdz * dvds;
            const double rh = h - fh, rv = v - fv;
            s += (rh * dvdz - rv * dhdz) / det;
            z += (dhds * rv - dvds * rh) / det;
        }
        *slope = s;
        *zenithDeg = z / kRad;
    }
    // The slope distance along a sight of this zenith that reduces to the
    // ground horizontal distance h: bisection on the forward reduction.
    double SlopeAlong(double zenithDeg, double h) const
    {
        double lo = 0.0, hi = 4.0 * h / std::sin(zenithDeg * kRad) + 1.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            double fh = 0, fv = 0;
            Forward(mid, zenithDeg, &fh, &fv);
            (fh < h ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
    double Circle(double gridAzimuth) const
    {
        const double c = std::fmod(gridAzimuth - kCircleOffset + 720.0, 360.0);
        return c;
    }
    // The shot the instrument makes to p with a target of this height, set
    // up over `from` at instrument height fromHi.
    Shot ObserveFrom(const Xyz& from, double fromHi, const Xyz& p, double targetHeight) const
    {
        const double h = std::hypot(p.e - from.e, p.n - from.n) / f.scale;
        const double v = p.z + targetHeight - (from.z + fromHi);
        Shot s;
        Inverse(h, v, &s.slopeDist, &s.zenith);
        s.hz = Circle(Azimuth(from, p));
        s.targetHt = targetHeight;
        return s;
    }
    // The same from the station.
    Shot Observe(const Xyz& p, double targetHeight) const { return ObserveFrom(station, hi, p, targetHeight); }
    void Type(const Shot& s, bool anglesOnly = false)
    {
        const CString hz = Dms(s.hz), zenith = Dms(s.zenith);
        CString slope;
        if (!anglesOnly)
            slope.Format(L"%.7f", s.slopeDist);
        session().on<CDlgManualShot>([=](WindowDriver& d) {
            d.type(CDlgManualShot::IDC_HZ, hz);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            if (d.is_enabled(CDlgManualShot::IDC_SLOPE))
                d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(IDOK);
        });
    }
    void ExpectStored(const wchar_t* id, const Xyz& want, bool elevation = true)
    {
        Pnt p;
        ASSERT_EQ(project->store()->ReadPoint(&p, id), 1) << CString(id).ToUtf8();
        EXPECT_NEAR(p.easting, want.e, tolerance) << CString(id).ToUtf8();
        EXPECT_NEAR(p.northing, want.n, tolerance) << CString(id).ToUtf8();
        if (elevation)
            EXPECT_NEAR(p.elevation, want.z, tolerance) << CString(id).ToUtf8();
    }
    CString Length(double v)
    {
        CString out;
        app().GetSurveyUtility()->FormatDistance(out, v, CSurveyUtility::DistanceOptions());
        return out;
    }

    static constexpr double kCircleOffset = 211.3456;  // grid azimuth minus circle reading
    Frame f{};
    double radius = 0, tolerance = 0, ht = 0, hi = 1.5;
    Xyz station{}, backsight{};
};

// A plain shot: the point the scene holds, whatever the frame.
TEST_P(JobFrames, ASideShotIsTheScenesPoint)
{
    const Xyz p = Along(station, 301.25, 412.0, station.z - 6.3);
    setup()->SetNextPointId(L"SS");
    bar()->SetMeasurementMode(2);
    Type(Observe(p, ht));
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectStored(L"SS", p);
}

// Remote height: the object straight above the prism, at the height its
// sight reaches there, curvature applied to the two sights once.
TEST_P(JobFrames, RemoteHeightStoresTheObjectAboveThePrism)
{
    const Xyz ground = Along(station, 118.0, 380.0, station.z + 3.0);
    const Xyz object{ground.e, ground.n, ground.z + 42.5};
    const Shot prism = Observe(ground, ht);
    Shot up = Observe(object, 0.0);
    setup()->SetNextPointId(L"RH");
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_DISTANCE); });
    bar()->OnMeasurementMode(6);
    Type(prism);
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_ANGLES); });
    bar()->OnMeasure();
    Type(up, true);
    CString result;
    session().on<CAngleOffsetDlg>([&](WindowDriver& d) {
        result = d.text(CAngleOffsetDlg::IDC_RESULT);
        session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
        d.click(CAngleOffsetDlg::IDC_STORE);
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectStored(L"RH", object);
    // The height shown is the object's over the prism's ground point.
    EXPECT_NE(result.Find(Length(42.5)), -1) << result.ToUtf8();
}

// The projection onto a wall 420 m off: the point lies on the wall, at the
// height the sight reaches there.
TEST_P(JobFrames, PlanarProjectionStoresThePointOnThePlane)
{
    const Xyz a = Along(station, 62.0, 420.0, station.z), b = Along(a, 152.0, 30.0, station.z);
    const Xyz onWall = Along(a, 152.0, 11.25, station.z + 17.75);
    ASSERT_EQ(project->store_point(L"WA", a.n, a.e, a.z), 1);
    ASSERT_EQ(project->store_point(L"WB", b.n, b.e, b.z), 1);
    TypePlane(L"WA", L"WB");
    bar()->OnMeasurementMode(10);
    ASSERT_EQ(bar()->GetCurrentMode(), 10);
    setup()->SetNextPointId(L"PP");
    Type(Observe(onWall, 0.0), true);
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectStored(L"PP", onWall);
}

// Distance offsets from the prism's reduced position: along the sight, to
// its right and up, laid off on the ground and carried onto the grid.
TEST_P(JobFrames, DistanceOffsetCarriesTheReducedPrism)
{
    const double az = 205.5, hd = 2.0, lr = 1.25, vd = 0.5;
    const Xyz prism = Along(station, az, 310.0, station.z - 4.0);
    const Xyz along = Along(prism, az, hd * f.scale, prism.z);
    const Xyz want = Along(along, az + 90.0, lr * f.scale, prism.z + vd);
    bar()->SetMeasurementMode(7);
    setup()->SetNextPointId(L"DO");
    Type(Observe(prism, ht));
    session().on<CDistOffsetDlg>([=](WindowDriver& d) {
        CString text;
        text.Format(L"%.4f", hd);
        d.type(CDistOffsetDlg::IDC_HD, text);
        text.Format(L"%.4f", lr);
        d.type(CDistOffsetDlg::IDC_LR, text);
        text.Format(L"%.4f", vd);
        d.type(CDistOffsetDlg::IDC_VD, text);
        d.type(CDistOffsetDlg::IDC_HD, L"2");
        d.click(IDOK);
    });
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectStored(L"DO", want);
}

// Angle offset: the prism held square to the sight beside the wanted point;
// the point at the prism's reduced distance times the cosine, along the
// angle sight, at the height the prism's sight reaches there.
TEST_P(JobFrames, AngleOffsetStoresThePointBesideThePrism)
{
    const double az = 77.0;
    const Xyz wanted = Along(station, az, 260.0, station.z + 1.0);
    const Xyz prism = Along(wanted, az - 90.0, 0.8, wanted.z);
    const Shot distance = Observe(prism, ht);
    Shot angle = Observe(wanted, ht);
    setup()->SetNextPointId(L"AO");
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_ANGLES); });
    bar()->OnMeasurementMode(5);
    Type(angle, true);
    session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(CAngleOffsetDlg::IDC_MEASURE_DISTANCE); });
    bar()->OnMeasure();
    Type(distance);
    session().on<CAngleOffsetDlg>([&](WindowDriver& d) {
        session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
        d.click(CAngleOffsetDlg::IDC_STORE);
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    const double h = std::hypot(wanted.e - station.e, wanted.n - station.n) / f.scale;
    double hh = 0, vv = 0;
    Forward(SlopeAlong(distance.zenith, h), distance.zenith, &hh, &vv);
    ExpectStored(L"AO", {wanted.e, wanted.n, station.z + hi + vv - ht});
}

// Line and angle offset: a wall's two points measured, the corner on its
// extension sighted by angle; a sight away from the wall meets it behind the
// instrument and stores nothing.
TEST_P(JobFrames, LineAngleOffsetFindsTheCornerAndRefusesASightAway)
{
    const Xyz w1 = Along(station, 40.0, 95.0, station.z + 1.0);
    const Xyz w2 = Along(w1, 130.0, 20.0, station.z + 3.0);
    const Xyz corner = Along(w1, 130.0, 26.0, station.z + 1.0 + 2.0 * 26.0 / 20.0);
    auto next = [this] {
        session().on<CLineAngOffsetDlg>([](WindowDriver& d) { d.click(IDOK); });
    };
    // The wall's two points shot, each dialog taken as it comes.
    auto wall = [&] {
        next();
        bar()->OnMeasurementMode(12);
        Type(Observe(w1, ht));
        next();
        bar()->OnMeasure();
        Type(Observe(w2, ht));
        next();
        bar()->OnMeasure();
    };
    setup()->SetNextPointId(L"LA");
    wall();
    Type(Observe(corner, 0.0), true);
    session().on<CLineAngOffsetDlg>([this](WindowDriver& d) {
        ASSERT_TRUE(d.is_enabled(CLineModeDlg::IDC_STORE));
        session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDOK); });
        d.click(CLineModeDlg::IDC_STORE);
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    ExpectStored(L"LA", corner);

    // The same wall, the sight turned half a turn: no point.
    wall();
    Shot away = Observe(corner, 0.0);
    away.hz = std::fmod(away.hz + 180.0, 360.0);
    Type(away, true);
    const int before = project->store()->GetPointCount();
    CString notice;
    session().on<CLineAngOffsetDlg>([&](WindowDriver& d) {
        session().on<CPrompt>([&](WindowDriver& p) {
            notice = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
            p.click(IDCANCEL);
        });
        d.click(CLineModeDlg::IDC_STORE);
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    session().pump();
    EXPECT_EQ(project->store()->GetPointCount(), before);
    EXPECT_NE(notice.Find(L"behind"), -1) << notice.ToUtf8();
}

// The backsight sighted again and the setup's own check: ground distance
// against ground distance, the elevation reached with curvature as every
// shot: a perfect sight shows no difference.
TEST_P(JobFrames, BacksightChecksCompareGroundWithGround)
{
    const double ground = std::hypot(backsight.e - station.e, backsight.n - station.n) / f.scale;
    Shot check = Observe(backsight, ht);
    CDlgCheckBs dialog;
    dialog.SetCheckShot(&check);
    dialog.ComputeValues();
    EXPECT_EQ(dialog.m_strDistComputed, Length(ground));
    EXPECT_EQ(dialog.m_strDistMeasured, Length(ground));
    EXPECT_EQ(dialog.m_strDistDiff, Length(0.0));
    EXPECT_EQ(dialog.m_strElevDiff, Length(0.0));

    SetupSummary summary;
    summary.setupOrientation = *setup()->GetOrientate();
    setup()->ComputeCheckValues(&summary);
    EXPECT_NEAR(summary.computedDistance, ground, tolerance);
    EXPECT_NEAR(summary.distanceDifference, 0.0, tolerance);
    EXPECT_NEAR(summary.measuredElevation, backsight.z, tolerance);
    EXPECT_NEAR(summary.elevationDifference, 0.0, tolerance);
}

// A reference line typed in the job's directions, the instrument height
// typed there in force for the shots after it.
TEST_P(JobFrames, ReferenceLineReadsTheJobsDirectionsAndPutsItsHeightInForce)
{
    // The line's local frame: first point (5000, 5000), direction 60 degrees
    // grid, typed as the job shows it.
    const double lineAz = 60.0, s1 = 20.0, s2 = 30.0, s3 = 25.0, newHi = 1.623;
    const Xyz first{5000.0, 5000.0, 100.0};
    const Xyz second = Along(first, lineAz, (s1 + s2 + s3) * f.scale, 100.4);
    const Xyz local = Along(first, lineAz + 70.0, 40.0 * f.scale, 98.5);
    CReferenceLineDlg dlg;
    dlg.Reset();
    dlg.instrumentHeight = newHi;
    dlg.lineAzimuth = app().GetSurveyUtility()->ToDisplayDirection(lineAz);
    dlg.firstSegment = s1;
    dlg.middleSegment = s2;
    dlg.lastSegment = s3;
    dlg.Refresh();
    auto observe = [&](const Xyz& p) { return ObserveFrom(local, newHi, p, ht); };
    dlg.measureTarget = 0;
    dlg.OnMeasured(observe(first));
    dlg.measureTarget = 1;
    dlg.OnMeasured(observe(second));
    ASSERT_EQ(dlg.stationComputed, 1);
    EXPECT_NEAR(dlg.station.easting, local.e, tolerance);
    EXPECT_NEAR(dlg.station.northing, local.n, tolerance);
    EXPECT_NEAR(dlg.station.elevation, local.z, tolerance);
    EXPECT_NEAR(dlg.secondPoint.easting, second.e, tolerance);
    EXPECT_NEAR(dlg.secondPoint.northing, second.n, tolerance);
    EXPECT_NEAR(dlg.misclosure, 0.0, tolerance);

    // Accepted, a shot from the new station is reduced with its height.
    setup()->SetNextPointId(L"R1");
    dlg.OnAccept();
    const Xyz p = Along(local, 200.0, 55.0, 97.0);
    Shot shot = observe(p);
    Pnt out;
    ASSERT_EQ(t2().ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, shot.targetHt, &out, 0, nullptr), 1);
    EXPECT_NEAR(out.easting, p.e, tolerance);
    EXPECT_NEAR(out.northing, p.n, tolerance);
    EXPECT_NEAR(out.elevation, p.z, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Frames, JobFrames, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<Frame>& info) { return std::string(info.param.name); });

}  // namespace
