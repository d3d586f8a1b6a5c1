// The resection tool bar in the opened program: measuring four known points
// solves the station; accepting stores it and writes the resection to the
// raw-data log in its order.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/project/CgPointKV.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/setup/ResectionToolbar.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/OrientateResultDlg.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ResectionBar : ::testing::Test {
    ResectionBar() : project("Site") {}
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        app().OnProjectOpened(nullptr);
        session().pump();
        ASSERT_NE(frame(), nullptr);
    }
    CKestrovaApp& app() { return project.app(); }
    void TearDown() override { kv::draw::release_font_caches(); }
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    kv::ui::test::Session& session() { return project.session(); }

    // The observation from (5000, 3000, 100), instrument 1.6, target 1.8,
    // the circle read 211.3456 degrees less than the azimuth.
    static Shot Observe(double e, double n, double z)
    {
        const double dE = e - 5000.0, dN = n - 3000.0;
        const double hd = std::hypot(dE, dN), dz = z + 1.8 - 101.6;
        Shot s;
        s.hz = std::fmod(std::atan2(dE, dN) * 180.0 / kPi - 211.3456 + 720.0, 360.0);
        s.zenith = std::atan2(hd, dz) * 180.0 / kPi;
        s.slopeDist = std::hypot(hd, dz);
        s.targetHt = 1.8;
        return s;
    }

    kvtest::ExchangeProject project;
};

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ResectionBar, SolvesAndLogsTheResection)
{
    struct Known {
        const wchar_t* name;
        double e, n, z;
    } known[] = {{L"P1", 5100, 3050, 101.2}, {L"P2", 4950, 3120, 99.5}, {L"P3", 4900, 2920, 100.8},
                 {L"P4", 5060, 2890, 98.7}};
    for (const Known& k : known)
        ASSERT_EQ(project.store_point(k.name, k.n, k.e, k.z), 1);

    auto* bar = dynamic_cast<CResectionToolbar*>(frame()->GetBar(CMainFrame::BarResection));
    ASSERT_NE(bar, nullptr);
    // The height is kept from one resection to the next.
    bar->GetResection().instrumentHeight = 1.6;
    frame()->ShowResectionToolbar(1);
    session().pump();
    EXPECT_EQ(bar->GetResection().GetMessageId(), CResection::kTooFew);
    for (const Known& k : known) {
        bar->SetSelectedPoint(project.store()->FindPoint(k.name));
        ASSERT_EQ(bar->HasSelectedPoint(), 1);
        bar->AddMeasurement(Observe(k.e, k.n, k.z));
        EXPECT_EQ(bar->HasSelectedPoint(), 0);
    }
    // P4 once more, in the second face.
    bar->SetSelectedPoint(project.store()->FindPoint(L"P4"));
    Shot face2 = Observe(5060, 2890, 98.7);
    face2.hz = std::fmod(face2.hz + 180.0, 360.0);
    face2.zenith = 360.0 - face2.zenith;
    bar->AddMeasurement(face2);
    CResection& r = bar->GetResection();
    ASSERT_EQ(r.result, 1) << r.GetMessage().ToUtf8();
    EXPECT_NEAR(r.easting, 5000.0, 0.0002);
    EXPECT_NEAR(r.northing, 3000.0, 0.0002);
    EXPECT_NEAR(r.elevation, 100.0, 0.0002);
    EXPECT_EQ(bar->GetStatusText(), r.GetMessage());

    // The screen's surfaces from here on: everything paints anew into them.
    kv::screen::WindowSurfaces surfaces;
    frame()->OnIdleUpdateCmdUI();
    InvalidateAll(frame()->m_hWnd);
    session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(frame()->m_hWnd);
    ASSERT_FALSE(picture.view().empty());
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/resection_bar.png"));

    // A height that does not read is refused, by a tap on the point field or
    // by Accept: told once, the text and the focus stay, the height held
    // stays, and no station is stored from it.
    {
        kv::ui::test::WindowDriver w = session().window(bar);
        for (bool accept : {false, true}) {
            SCOPED_TRACE(accept ? "Accept" : "a tap on the point field");
            kvtest::ExpectRefused(session(), w, CResectionToolbar::IDC_HEIGHT, L"1.6x", [&] {
                if (accept)
                    bar->SendMessage(WM_COMMAND, CResectionToolbar::IDC_ACCEPT, 0);
                else
                    w.click(CResectionToolbar::IDC_POINT);
            });
            EXPECT_DOUBLE_EQ(bar->GetResection().instrumentHeight, 1.6);
        }
        w.type(CResectionToolbar::IDC_HEIGHT, L"1.6");
        w.click(CResectionToolbar::IDC_POINT);
        session().pump();
        EXPECT_DOUBLE_EQ(bar->GetResection().instrumentHeight, 1.6);
        ASSERT_EQ(r.result, 1);
    }

    const size_t before = Lines(kvtest::read_bytes(project.dir / "Site.raw")).size();
    session().on<CDlgEditPnts>([](kv::ui::test::WindowDriver& d) {
        d.type(CDlgEditPnts::IDC_EP_ID, L"STN");
        d.click(IDOK);
    });
    // The setup's result dialog shows the backsight check before it orients.
    CString shown;
    session().on<COrientateResultDlg>([&shown](kv::ui::test::WindowDriver& d) {
        shown = d.text(COrientateResultDlg::IDC_INVERSE);
        d.click(IDOK);
    });
    bar->SendMessage(WM_COMMAND, CResectionToolbar::IDC_ACCEPT, 0);
    session().pump();
    EXPECT_FALSE(shown.IsEmpty());
    CgPointKV* station = project.store()->FindPoint(L"STN");
    ASSERT_NE(station, nullptr);
    EXPECT_NEAR(station->getEasting(), 5000.0, 0.0002);
    EXPECT_NEAR(station->getElevation(), 100.0, 0.0002);
    EXPECT_EQ(app().GetSetupManager()->GetOrientate()->stationPoint, station);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // Started again: no observations, the same height.
    frame()->ShowResectionToolbar(1);
    EXPECT_EQ(bar->GetResection().GetCount(), 0);
    EXPECT_DOUBLE_EQ(bar->GetResection().instrumentHeight, 1.6);
    frame()->ShowResectionToolbar(0);

    const std::vector<std::string> lines = Lines(kvtest::read_bytes(project.dir / "Site.raw"));
    ASSERT_GT(lines.size(), before);
    // Note, an SP per known point, the heights once, an RS per observation
    // (each after its note), the deviations, the station's SP, then the
    // setup on the first point with the backsight check's notes. The setup's
    // time is the clock's.
    const std::vector<std::string> golden =
        Lines(kvtest::read_bytes(std::string(KV_TEST_DATA_DIR) + "/setup/resection_accept.raw"));
    ASSERT_EQ(lines.size() - before, golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        if (golden[i] == "--setup_time,*")
            EXPECT_EQ(lines[before + i].rfind("--setup_time,", 0), 0u);
        else
            EXPECT_EQ(lines[before + i], golden[i]) << "line " << i;
    }
}

// Asked to observe again at the backsight check, the surveyor keeps the
// resection open: the station is stored, nothing is oriented.
// With curvature and refraction on and a scale factor, the sights to points
// up to 1.2 km away are reduced as a measured shot is: the station comes out
// where it stands, and a good sight shows no height residual. The sights are
// worked out here from the model 1.86 / 0.86 on R = 6 370 000 m by Newton's
// method, the ground distances the grid ones over the factor.
TEST_F(ResectionBar, CurvatureAndTheScaleFactorAsForAMeasuredShot)
{
    const double R = 6370000.0, hi = 1.6, ht = 1.8;
    const struct {
        const char* what;
        double scale;
        double e0, n0, z0;
    } jobs[] = {
        {"scale 1", 1.0, 5000.0, 3000.0, 100.0},
        {"scale 0.9996, a negative northing", 0.9996, 512345.0, -1160653.0, -12.5},
        {"scale 1.000037", 1.000037, 2100000.0, 5029000.0, 850.0},
    };
    CSurveyUtility* u = app().GetSurveyUtility();
    u->SetCorrection(0, 1);
    int run = 0;
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.what);
        u->SetScaleFactor(0, job.scale);
        auto observe = [&](double e, double n, double z) {
            const double dE = e - job.e0, dN = n - job.n0;
            const double h = std::hypot(dE, dN) / job.scale, v = z + ht - (job.z0 + hi);
            double sd = std::hypot(h, v), zen = std::atan2(h, v);
            for (int i = 0; i < 30; ++i) {
                const double c = 1.0 / (2.0 * R);
                const double fh = sd * std::sin(zen) - 1.86 * c * sd * sd * std::sin(zen) * std::cos(zen);
                const double fv = sd * std::cos(zen) + 0.86 * c * sd * sd * std::sin(zen) * std::sin(zen);
                const double a = std::sin(zen) - 2 * 1.86 * c * sd * std::sin(zen) * std::cos(zen);
                const double b = sd * std::cos(zen) - 1.86 * c * sd * sd * std::cos(2 * zen);
                const double cc = std::cos(zen) + 2 * 0.86 * c * sd * std::sin(zen) * std::sin(zen);
                const double d = -sd * std::sin(zen) + 0.86 * c * sd * sd * std::sin(2 * zen);
                const double det = a * d - b * cc;
                sd += ((h - fh) * d - (v - fv) * b) / det;
                zen += (a * (v - fv) - cc * (h - fh)) / det;
            }
            Shot s;
            s.hz = std::fmod(std::atan2(dE, dN) * 180.0 / kPi - 211.3456 + 720.0, 360.0);
            s.zenith = zen * 180.0 / kPi;
            s.slopeDist = sd;
            s.targetHt = ht;
            return s;
        };
        struct Known {
            double de, dn, z;
        } known[] = {{1150, 300, 14.0}, {-450, 1080, -6.5}, {-900, -700, 22.8}, {260, -1010, 3.3}};
        auto* bar = dynamic_cast<CResectionToolbar*>(frame()->GetBar(CMainFrame::BarResection));
        ASSERT_NE(bar, nullptr);
        bar->GetResection().instrumentHeight = hi;
        frame()->ShowResectionToolbar(1);
        session().pump();
        for (const Known& k : known) {
            const CString name = CString::FromUtf8(("K" + std::to_string(++run)).c_str());
            ASSERT_EQ(project.store_point(name.GetString(), job.n0 + k.dn, job.e0 + k.de, job.z0 + k.z), 1);
            bar->SetSelectedPoint(project.store()->FindPoint(name.GetString()));
            bar->AddMeasurement(observe(job.e0 + k.de, job.n0 + k.dn, job.z0 + k.z));
        }
        CResection& r = bar->GetResection();
        ASSERT_EQ(r.result, 1) << r.GetMessage().ToUtf8();
        EXPECT_NEAR(r.easting, job.e0, 1e-4);
        EXPECT_NEAR(r.northing, job.n0, 1e-4);
        EXPECT_NEAR(r.elevation, job.z0, 1e-4);
        for (int i = 0; i < r.GetCount(); ++i) {
            EXPECT_NEAR(r.GetAt(i)->elevationResidual, 0.0, 1e-4) << i;
            EXPECT_NEAR(r.GetAt(i)->distanceResidual, 0.0, 1e-4) << i;
        }
        frame()->ShowResectionToolbar(0);
        session().pump();
        r.Clear();
    }
    u->SetCorrection(0, 0);
    u->SetScaleFactor(0, 1.0);
}

TEST_F(ResectionBar, ObservingAgainAtTheCheckKeepsTheResectionOpen)
{
    struct Known {
        const wchar_t* name;
        double e, n, z;
    } known[] = {{L"P1", 5100, 3050, 101.2}, {L"P2", 4950, 3120, 99.5}, {L"P3", 4900, 2920, 100.8}};
    for (const Known& k : known)
        ASSERT_EQ(project.store_point(k.name, k.n, k.e, k.z), 1);
    auto* bar = dynamic_cast<CResectionToolbar*>(frame()->GetBar(CMainFrame::BarResection));
    ASSERT_NE(bar, nullptr);
    bar->GetResection().instrumentHeight = 1.6;
    frame()->ShowResectionToolbar(1);
    session().pump();
    for (const Known& k : known) {
        bar->SetSelectedPoint(project.store()->FindPoint(k.name));
        bar->AddMeasurement(Observe(k.e, k.n, k.z));
    }
    ASSERT_EQ(bar->GetResection().result, 1);
    const CgPoint* before = app().GetSetupManager()->GetOrientate()->stationPoint;
    const int resectionMode = frame()->GetUIMode();
    ASSERT_NE(resectionMode, 3);
    session().on<CDlgEditPnts>([](kv::ui::test::WindowDriver& d) {
        d.type(CDlgEditPnts::IDC_EP_ID, L"STN2");
        d.click(IDOK);
    });
    session().on<COrientateResultDlg>([](kv::ui::test::WindowDriver& d) { d.click(COrientateResultDlg::IDC_REDO); });
    bar->SendMessage(WM_COMMAND, CResectionToolbar::IDC_ACCEPT, 0);
    session().pump();
    EXPECT_NE(project.store()->FindPoint(L"STN2"), nullptr);
    EXPECT_EQ(app().GetSetupManager()->GetOrientate()->stationPoint, before);
    EXPECT_EQ(bar->GetResection().GetCount(), 3);
    EXPECT_EQ(frame()->GetUIMode(), resectionMode);
    frame()->ShowResectionToolbar(0);
}

} // namespace

namespace {

// Accepting a reference line stores the station, the two line points and
// the two marks under the next identifiers and sets up on the first point.
TEST_F(ResectionBar, ReferenceLineAcceptStoresItsPoints)
{
    CSetupManager* setup = app().GetSetupManager();
    setup->SetNextPointId(L"100");
    ASSERT_EQ(setup->GetNextPointId(), CString(L"100"));
    CReferenceLineDlg dlg;
    dlg.instrumentHeight = 1.5;
    dlg.lineAzimuth = 90.0;
    dlg.firstSegment = 10.0;
    dlg.middleSegment = 20.0;
    dlg.lastSegment = 10.0;
    // The station 30 south of the first line point, the line running east.
    auto shot = [](double hz, double d) {
        Shot s;
        s.hz = hz;
        s.zenith = 90.0;
        s.slopeDist = d;
        s.targetHt = 1.5;
        return s;
    };
    dlg.measureTarget = 0;
    dlg.OnMeasured(shot(0.0, 30.0));
    dlg.measureTarget = 1;
    dlg.OnMeasured(shot(std::atan2(40.0, 30.0) * 180.0 / kPi, 50.0));
    ASSERT_EQ(dlg.stationComputed, 1);
    session().on<CReferenceLineDlg>([](kv::ui::test::WindowDriver& d) { d.click(IDOK); });
    dlg.DoModal();
    struct Expected {
        const wchar_t* name;
        double e, n;
    } expected[] = {{L"100", 5000.0, 4970.0}, {L"101", 5000.0, 5000.0}, {L"102", 5010.0, 5000.0},
                    {L"103", 5030.0, 5000.0}, {L"104", 5040.0, 5000.0}};
    for (const Expected& e : expected) {
        CgPointKV* p = project.store()->FindPoint(e.name);
        ASSERT_NE(p, nullptr) << CString(e.name).ToUtf8();
        EXPECT_NEAR(p->getEasting(), e.e, 1e-6);
        EXPECT_NEAR(p->getNorthing(), e.n, 1e-6);
        EXPECT_NEAR(p->getElevation(), 100.0, 1e-6);
    }
    COrientate* o = setup->GetOrientate();
    ASSERT_NE(o->stationPoint, nullptr);
    EXPECT_EQ(o->stationPoint->getName(), CString(L"100"));
    ASSERT_NE(o->backsightPoint, nullptr);
    EXPECT_EQ(o->backsightPoint->getName(), CString(L"101"));
    EXPECT_EQ(o->IsReady(1), 1);
    EXPECT_EQ(setup->GetNextPointId(), CString(L"105"));
    const std::string log = kvtest::read_bytes(project.dir / "Site.raw");
    EXPECT_NE(log.find("OC,OP100,"), std::string::npos) << log;
    EXPECT_NE(log.find("BK,OP100,BP101,"), std::string::npos) << log;
}

} // namespace

namespace {

// The bar as it opens, on the handheld's and the controller's landscape
// screens: its whole message (why there is no station yet) in its status
// line, the instrument bar beside it with whole captions in its own font.
struct ResectionBarOnScreen : ::testing::TestWithParam<std::pair<int, int>> {
    void TearDown() override { kv::draw::release_font_caches(); }
};

}  // namespace

TEST_P(ResectionBarOnScreen, ShowsItsWholeMessage)
{
    const auto [width, height] = GetParam();
    kvtest::ExchangeProject project("Site", std::string(), width, height);
    ASSERT_TRUE(project.opened);
    CKestrovaApp& app = project.app();
    app.OnProjectOpened(nullptr);
    project.session().pump();
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* bar = dynamic_cast<CResectionToolbar*>(frame->GetBar(CMainFrame::BarResection));
    ASSERT_NE(bar, nullptr);
    frame->ShowResectionToolbar(1);
    project.session().pump();
    EXPECT_EQ(bar->GetResection().GetMessageId(), CResection::kTooFew);
    {
        kv::screen::WindowSurfaces surfaces;
        frame->OnIdleUpdateCmdUI();
        InvalidateAll(frame->m_hWnd);
        project.session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(frame->m_hWnd);
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(), std::string(KV_TEST_DATA_DIR) +
                                                                  "/pictures/resection_bar_" + std::to_string(width) +
                                                                  "x" + std::to_string(height) + ".png"));
    }
    frame->ShowResectionToolbar(0);
}

INSTANTIATE_TEST_SUITE_P(Landscape, ResectionBarOnScreen,
                         ::testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
