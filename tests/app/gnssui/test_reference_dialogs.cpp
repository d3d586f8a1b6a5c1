// The reference-station dialogs: a known point checked against the
// receiver's fix, and the averaged own position, with the raw records they
// write into an open project.
#include <gtest/gtest.h>
#include <cstdlib>

#include <cmath>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/RefusedEntry.h"
#include "../coordsys/UserSystems.h"
#include "../core/ExchangeProject.h"
#include "StatusDriver.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointKV.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgRefAuto.h"
#include "app/gnssui/GPSDlgRefKnown.h"
#include "app/gnssui/GPSMeasureDlg.h"
#include "ui/CLoadStr.h"
#include "app/gnssui/GPSOffsetDlg.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/gnssui/PageGPSCfgLnk.h"
#include "app/coordsys/LTPairsDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/TextDlg.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "../../support/Eventually.h"
#include "../../support/FakeInstrument.h"
#include "../../support/PictureReference.h"
#include "../gnss/drivers/NmeaLog.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/totalstation/GPSSerial.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// The numbers of a record's fields by their keys ("N ", "E ", "EL", ...).
double RecordNumber(const std::string& record, const std::string& key)
{
    std::istringstream in(record);
    for (std::string field; std::getline(in, field, ',');)
        if (field.rfind(key, 0) == 0)
            return std::strtod(field.c_str() + key.size(), nullptr);
    ADD_FAILURE() << key << " in " << record;
    return 0.0;
}

// A point record against the stored point: every coordinate to the double,
// and within a tenth of a millimetre of what the test expects of it.
void ExpectPointRecord(const std::string& record, const std::string& start, CgPointKV* point, double n, double e,
                       double z)
{
    SCOPED_TRACE(record);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(record.rfind(start, 0), 0u);
    EXPECT_EQ(RecordNumber(record, "N "), point->getNorthing());
    EXPECT_EQ(RecordNumber(record, "E "), point->getEasting());
    EXPECT_EQ(RecordNumber(record, "EL"), point->getElevation());
    EXPECT_NEAR(RecordNumber(record, "N "), n, 0.5e-4);
    EXPECT_NEAR(RecordNumber(record, "E "), e, 0.5e-4);
    EXPECT_NEAR(RecordNumber(record, "EL"), z, 0.5e-4);
}

struct Reference : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
        CGPSPosition& gps = *g2().GetGPSPosition();
        gps.SetMappingFolder(mapping.folder);
        CGeoCoordSys().SetDictionaryFolder(mapping.folder);
        CString error;
        ASSERT_EQ(gps.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1) << error.ToUtf8();
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Base", 16);
        config().ValidateProfile();
        active().Reference.Latitude = 34.0;
        active().Reference.Longitude = -117.0;
        active().Reference.Height = 100.0;
        auto driver = std::make_unique<kvtest::StatusDriver>(&config());
        fake = driver.get();
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
        session().pump();
    }
    void TearDown() override
    {
        g2().Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project.app(); }
    kv::ui::test::Session& session() { return project.session(); }
    G2& g2() { return *app().GetG2(); }
    CGPSConfig& config() { return *g2().GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    // The correction-link page that every acceptance opens.
    void ExpectLinkPage()
    {
        session().on<CPageGPSCfgLnk>([](WindowDriver& p) { ::SendMessage(p.hwnd(), WM_COMMAND, IDCANCEL, 0); });
    }
    std::string Raw() { return kvtest::read_bytes(project.dir / "Site.raw"); }
    void Fix(double lat, double lon, double h)
    {
        G2Data d;
        d.position.solutionType = 8;
        d.position.position.latitude = lat;
        d.position.position.longitude = lon;
        d.position.position.height = h;
        d.position.position.sdNorth = d.position.position.sdEast = 1.2;
        d.position.position.sdHeight = 2.5;
        d.satellites.satellitesUsed = 9;
        d.satellites.pdop = 1.5;
        fake->Publish(d);
    }
    // Lines of the raw log from the first that starts with prefix.
    std::vector<std::string> From(const std::string& prefix)
    {
        std::vector<std::string> lines;
        std::string text = Raw();
        size_t at = 0;
        bool on = false;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(prefix, 0) == 0)
                on = true;
            if (on)
                lines.push_back(line);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return lines;
    }

    void Look(WindowDriver& d, const std::string& name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    kvtest::ExchangeProject project{"Site"};
    kvtest::DictionaryFolder mapping;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
    kvtest::StatusDriver* fake = nullptr;
};

}  // namespace

TEST_F(Reference, KnownPointWithinNineHundredMetresOfTheFix)
{
    // The receiver stands 900.1 m above the typed position: refused.
    Fix(34.0, -117.0, 1000.1);
    CGPSDlgRefKnown dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    dlg.ResetPosition();
    session().pump();
    WindowDriver w = session().window(&dlg);
    EXPECT_TRUE(w.is_enabled(IDOK));
    EXPECT_NEAR(dlg.GetEasting(), 500000.0, 1e-6);
    EXPECT_FALSE(w.is_enabled(CGPSDlgRefKnown::IDC_NORTHING)) << "geodetic entry";
    Look(w, "gnss_reference_known");
    EXPECT_DOUBLE_EQ(dlg.GetHeight(), 100.0);
    G2Data seen;
    ASSERT_EQ(g2().GetData(seen), 1);
    EXPECT_DOUBLE_EQ(seen.position.position.height, 1000.1);
    session().on<CPrompt>([&](WindowDriver& p) {
        EXPECT_NE(dynamic_cast<CPrompt*>(p.wnd())->GetMessage().Find(L"0.900 km"), -1)
            << dynamic_cast<CPrompt*>(p.wnd())->GetMessage().ToUtf8();
        p.click(IDCANCEL);
    });
    w.click(IDOK);
    EXPECT_TRUE(From("AH").empty()) << "nothing is written";
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Exactly 900.0 m is taken; the surveyor declines to store a point.
    Fix(34.0, -117.0, 1000.0);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // No
    ExpectLinkPage();
    w.click(IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(fake->GetReferencePositionFlag(), 1);
    const std::vector<std::string> lines = From("AH");
    ASSERT_GE(lines.size(), 2u);
    // A base point not stored is point "0" and has no grid record.
    EXPECT_EQ(lines[1].rfind("BP,PN0,", 0), 0u) << lines[1];
    for (const std::string& l : lines)
        EXPECT_NE(l.rfind("GS,", 0), 0u) << l;
}

TEST_F(Reference, KnownPointTypedAsGridWithAnUnsetEasting)
{
    Fix(34.0, -117.0, 100.0);
    CGPSDlgRefKnown dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    session().pump();
    WindowDriver w = session().window(&dlg);
    w.click(CGPSDlgRefKnown::IDC_GRID);
    EXPECT_EQ(dlg.GetEntryMode(), 1);
    EXPECT_TRUE(w.is_enabled(CGPSDlgRefKnown::IDC_NORTHING));
    EXPECT_FALSE(w.is_enabled(CGPSDlgRefKnown::IDC_LATITUDE));
    w.type(CGPSDlgRefKnown::IDC_EASTING, L"50000000");
    w.click(CGPSDlgRefKnown::IDC_NORTHING);
    EXPECT_EQ(w.text(CGPSDlgRefKnown::IDC_EASTING), w.text(CGPSDlgRefKnown::IDC_ELEVATION));
    EXPECT_EQ(w.text(CGPSDlgRefKnown::IDC_LATITUDE), gnssui::CLoadText(26969)) << "no position for it";
    EXPECT_FALSE(w.is_enabled(IDOK));
    dlg.HideModeless();
}

// A known position typed that does not read is refused in its field,
// however the field is left: told once, the text and the focus stay, the
// position held stays, and OK sets no base up from it.
TEST_F(Reference, KnownPositionEntriesThatDoNotReadStayInTheirFields)
{
    Fix(34.0, -117.0, 100.0);
    CGPSDlgRefKnown dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    dlg.ResetPosition();
    session().pump();
    WindowDriver w = session().window(&dlg);
    const double height = dlg.GetHeight(), easting = dlg.GetEasting();
    const struct {
        int field, other;
        const wchar_t* refused;
    } fields[] = {
        {CGPSDlgRefKnown::IDC_HEIGHT, CGPSDlgRefKnown::IDC_LATITUDE, L"1OO.5"},
        {CGPSDlgRefKnown::IDC_LATITUDE, CGPSDlgRefKnown::IDC_HEIGHT, L"N34x"},
    };
    for (const auto& f : fields) {
        const CString written = w.text(f.field);
        kvtest::ExpectRefusedEveryWay(session(), w, f.field, f.refused, f.other, IDOK, [&] {
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_DOUBLE_EQ(dlg.GetHeight(), height);
            EXPECT_DOUBLE_EQ(dlg.GetEasting(), easting);
            EXPECT_TRUE(From("AH").empty()) << "nothing is written";
        });
        w.type(f.field, written);
        w.press(VK_TAB);
    }
    dlg.HideModeless();
}

TEST_F(Reference, AveragingTakesAcceptedEpochsAndStoresTheMean)
{
    CGPSDlgRefAuto dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    dlg.StartAveraging(0);
    session().pump();
    EXPECT_EQ(fake->roverModes, (std::vector<int>{-1}));
    EXPECT_EQ(fake->correctionStops, 1);
    WindowDriver w = session().window(&dlg);
    EXPECT_FALSE(w.is_enabled(IDOK));
    EXPECT_FALSE(w.is_visible(CGPSDlgRefAuto::IDC_POINT)) << "mode 0 has no known point";
    // A fix below the autonomous solution is rejected with its reason.
    G2Data rejected;
    rejected.position.solutionType = 4;
    rejected.position.position.latitude = 34.0;
    rejected.position.position.longitude = -117.0;
    rejected.satellites.satellitesUsed = 9;
    rejected.satellites.pdop = 1.5;
    fake->Publish(rejected);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    EXPECT_EQ(dlg.GetAverage().Count(), 0);
    EXPECT_EQ(dlg.GetStatusText().Find(gnssui::CLoadText(26933)), 0) << dlg.GetStatusText().ToUtf8();
    EXPECT_TRUE(w.text(CGPSDlgRefAuto::IDC_LATITUDE).IsEmpty());
    Fix(34.0, -117.0, 100.0);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    EXPECT_EQ(dlg.GetAverage().Count(), 1);
    EXPECT_DOUBLE_EQ(dlg.GetAverage().MeanLatitude(), 34.0) << "the first accepted epoch is the mean";
    EXPECT_TRUE(w.is_enabled(IDOK));
    Fix(34.00001, -117.00001, 102.0);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    EXPECT_NEAR(dlg.GetAverage().MeanHeight(), 101.0, 1e-9);
    Look(w, "gnss_reference_average");
    // Restart: the next rejected epoch leaves the mean empty and OK off.
    w.click(IDC_XG_EXTRA);
    fake->Publish(rejected);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    EXPECT_FALSE(w.is_enabled(IDOK));
    EXPECT_TRUE(w.text(CGPSDlgRefAuto::IDC_LATITUDE).IsEmpty());
    Fix(34.0, -117.0, 100.0);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    // Accepted without storing a point: BP names point "0", no GS.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    ExpectLinkPage();
    w.click(IDOK);
    EXPECT_DOUBLE_EQ(active().Reference.Latitude, 34.0);
    EXPECT_DOUBLE_EQ(active().Reference.Height, 100.0);
    EXPECT_EQ(fake->GetReferencePositionFlag(), 1);
    const std::vector<std::string> lines = From("AH");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "BP,PN0,LA34.00000000000,LN-117.00000000000,HT100.0000,SG0");
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(Reference, KnownPointModeNeedsAPoint)
{
    CGPSDlgRefAuto dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    dlg.StartAveraging(1);
    session().pump();
    WindowDriver w = session().window(&dlg);
    EXPECT_TRUE(w.is_visible(CGPSDlgRefAuto::IDC_POINT));
    Fix(34.0, -117.0, 100.0);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    w.type(CGPSDlgRefAuto::IDC_POINT, L"NOPE");
    session().on<CPrompt>([](WindowDriver& p) {
        EXPECT_EQ(dynamic_cast<CPrompt*>(p.wnd())->GetMessage(), gnssui::CLoadText(26944));
        p.click(IDCANCEL);
    });
    w.click(IDOK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.HideModeless();
}

TEST_F(Reference, KnownPointModeWritesThePairAndRecomputesTheLocalisation)
{
    CLTParamDlg* params = app().GetLTParamDlg();
    ASSERT_NE(params, nullptr);
    params->ResetParameters();
    ASSERT_EQ(project.store_point(L"K1", 5000.0, 1000.0, 50.0), 1);
    CGPSDlgRefAuto dlg;
    ASSERT_EQ(dlg.ShowModeless(1), 1);
    dlg.StartAveraging(1);
    session().pump();
    WindowDriver w = session().window(&dlg);
    Fix(34.0, -117.0, 100.0);
    ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    w.type(CGPSDlgRefAuto::IDC_POINT, L"K1");
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // the pair notice
    session().on<CDlgEditPnts>([](WindowDriver& s) {
        s.type(CDlgEditPnts::IDC_EP_ID, L"B1");
        s.click(IDOK);
    });
    ExpectLinkPage();
    w.click(IDOK);
    ASSERT_NE(project.store()->FindPoint(L"B1"), nullptr);
    std::vector<std::string> records;
    double origin = 0.0;
    for (const std::string& line : From("AH"))
        if (line.rfind("--", 0) != 0) {
            records.push_back(line.substr(0, line.find(',', 3)));
            // The origin is written whole: its digits past the fourth
            // decimal are the conversion's.
            if (line.rfind("HA,N ", 0) == 0) {
                origin = std::stod(line.substr(5));
                records.back() = "HA,N";
            }
        }
    // Base point, control and reference of the pair, then both adjustments
    // (the horizontal one about the observed base as its origin).
    EXPECT_EQ(records, (std::vector<std::string>{"AH,DC1", "BP,PNB1", "GS,PNB1", "CT,PNK1", "RP,PNK1", "HA,N",
                                                 "VA,PV3"}))
        << Raw();
    EXPECT_NEAR(origin, 3762155.9776, 0.00005) << Raw();
    // The stored base's one store record is its GNSS one.
    EXPECT_EQ(Raw().find("SP,PNB1,"), std::string::npos) << Raw();
    // One pair: the localisation moves the observed base onto the known point.
    const CgPointKV* base = project.store()->FindPoint(L"B1");
    double e = base->getEasting(), n = base->getNorthing(), z = base->getElevation();
    params->TransformPoint(&e, &n, &z);
    EXPECT_NEAR(n, 5000.0, 1e-6);
    EXPECT_NEAR(e, 1000.0, 1e-6);
    EXPECT_NEAR(z, 50.0, 1e-6);
    params->ResetParameters();
}

// --- The GNSS measurement ---

namespace {

struct Measure : Reference {
    void SetUp() override
    {
        Reference::SetUp();
        structToleranceG2& t = tolerance();
        t = structToleranceG2();
        t.RealTime = 1;
        t.Observations = 2;
        t.Solution = 2048;
        t.SVComputed = 5;
        t.PDOP = 4.0;
        t.StdDevHorz = 0.05;
        t.StdDevVert = 0.08;
        t.CorrectionAge = 5.0;
        active().Tolerances.Selected_Tolerance = 0;
        fake->currentFile = L"LOG01";
    }
    structToleranceG2& tolerance() { return active().Tolerances.Tolerance[0]; }
    // An epoch of the scripted receiver, delivered to the dialog.
    // sdEast below 0: sd; reported 0: deviations the driver estimated.
    // seconds: the epoch's time after the scripted noon; by default one
    // second after the last epoch sent, as a receiver at 1 Hz sends them.
    void Epoch(CGPSMeasureDlg& dlg, UINT type, double pdop, int satellites, double sd = 0.01, double age = 1.0,
               double seconds = -1.0, double sdEast = -1.0, int reported = 1)
    {
        if (seconds < 0.0)
            seconds = m_lastSeconds + 1.0;
        m_lastSeconds = seconds;
        G2Data d;
        d.position.solutionType = type;
        d.position.position.latitude = 34.0;
        d.position.position.longitude = -117.0;
        d.position.position.height = 100.0;
        d.position.position.sdNorth = sd;
        d.position.position.sdEast = sdEast < 0.0 ? sd : sdEast;
        d.position.position.sdHeight = sd;
        d.position.precisionReported = reported;
        d.position.time = 45000.5 + seconds / 86400.0;
        d.correction.age = age;
        d.satellites.pdop = pdop;
        d.satellites.satellitesUsed = satellites;
        fake->Publish(d);
        ::SendMessage(dlg.m_hWnd, ::RegisterWindowMessage(L"G2_Message"), 0, 0);
    }
    double m_lastSeconds = -1.0;
};

}  // namespace

TEST_F(Measure, ColoursWarningAndBeginMark)
{
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        EXPECT_FALSE(w.is_enabled(IDOK)) << "no override";
        EXPECT_EQ(fake->dynamics, (std::vector<int>{1})) << "static from the start";
        Epoch(dlg, 8, 5.0, 4);
        for (int id : {CGPSMeasureDlg::IDC_SOLUTION, CGPSMeasureDlg::IDC_PDOP, CGPSMeasureDlg::IDC_SATELLITES})
            EXPECT_EQ(dlg.GetValueColour(id), RGB(255, 0, 0)) << id;
        EXPECT_TRUE(w.is_visible(CGPSMeasureDlg::IDC_WARNING));
        EXPECT_EQ(fake->marks, (std::vector<std::string>{"0::"})) << "the begin mark once a log runs";
        // A receiver that sends no PDOP and no deviations of its own:
        // nothing shown for them, and no colour.
        Epoch(dlg, 8, 0.0, 4, 0.01, 1.0, 0.0, -1.0, 0);
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PDOP), CString());
        EXPECT_EQ(dlg.GetValueColour(CGPSMeasureDlg::IDC_PDOP), RGB(0, 0, 0));
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_HORZ), CString());
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_VERT), CString());
        Epoch(dlg, 0x8000, 1.5, 12);
        for (int id : {CGPSMeasureDlg::IDC_SOLUTION, CGPSMeasureDlg::IDC_PDOP, CGPSMeasureDlg::IDC_SATELLITES})
            EXPECT_EQ(dlg.GetValueColour(id), RGB(0, 128, 0)) << id;
        EXPECT_FALSE(w.is_visible(CGPSMeasureDlg::IDC_WARNING));
        // Without post-processing the time is how long the epochs the
        // occupation took cover: one so far, of no known length yet.
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PP_TIME), CString(L"0.0 sec"));
        Look(w, "gnss_measure");
        // Old corrections show a fixed solution as code differential.
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 9.0, 42.0);
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_SOLUTION), g2().GetSolutionTypeText(16, 1));
        // An epoch the occupation does not take (its corrections too old)
        // adds nothing to its time, however late it comes.
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PP_TIME).ToUtf8(), "0.0 sec");
        EXPECT_EQ(fake->marks.size(), 1u);
        // Cancel asks; No goes on, Yes sends the cancel mark.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        w.click(IDCANCEL);
        EXPECT_TRUE(dlg.IsWindowVisible());
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        w.click(IDCANCEL);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDCANCEL);
    EXPECT_EQ(fake->marks.back(), "2::");
    EXPECT_EQ(fake->dynamics.back(), 11) << "kinematic again";
}

TEST_F(Measure, CompletionIsHandledOnceAndStoresThePoint)
{
    tolerance().AutoStatistics = 1;
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        Epoch(dlg, 0x8000, 1.5, 12);
        EXPECT_FALSE(dlg.IsComplete());
        // The second epoch completes the occupation: AutoStatistics
        // accepts and the store dialog opens.
        session().on<CDlgEditPnts>([](WindowDriver& s) {
            s.type(CDlgEditPnts::IDC_EP_ID, L"G1");
            s.click(IDOK);
        });
        Epoch(dlg, 0x8000, 1.5, 12);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDOK);
    EXPECT_TRUE(dlg.IsComplete());
    EXPECT_EQ(dlg.GetStatistics().observations, 2);
    EXPECT_EQ(fake->marks, (std::vector<std::string>{"0::", "1:G1:"})) << "begin and end marks";
    ASSERT_NE(project.store()->FindPoint(L"G1"), nullptr);
    EXPECT_TRUE(project.store()->FindPoint(L"G1")->HasGeodetic());
    // The point's records after the notes: antenna, epoch (the occupation's
    // last, 12:00:01 of the scripted time, the mean position; two equal
    // epochs of 0.01 m give the mean a deviation of 0.01 / sqrt(2)), grid
    // position.
    std::vector<std::string> records;
    for (const std::string& line : From("--GNSS Profile Tolerance RT"))
        if (line.rfind("--", 0) != 0)
            records.push_back(line);
    const std::vector<std::string> expected = {
        "AH,DC2,MA0.000,ME2,RA0.000",
        "EP,TM12:00:01.0000,LA34.00000000000,LN-117.00000000000,HT100.0000,RN0.0071,RE0.0071,RV0.0071,DH0.0,"
        "DV0.0,GM4,CL1"};
    ASSERT_EQ(records.size(), 3u) << Raw();
    EXPECT_EQ(std::vector<std::string>(records.begin(), records.begin() + 2), expected) << Raw();
    ExpectPointRecord(records[2], "GS,PNG1,N ", project.store()->FindPoint(L"G1"), 3762155.9776, 500000.0, 100.0);
    EXPECT_EQ(Raw().find("SP,PNG1,"), std::string::npos) << "one store record: " << Raw();
}

// The receiver's link lost in the middle of an occupation and back 37 s
// later: the epochs from before the loss are not stored with those after it.
// The occupation starts again, and says so; what is stored is averaged from
// the epochs after the return, and its record carries the time of the
// occupation's last epoch, not the time the surveyor pressed Store.
TEST_F(Measure, AnOccupationCutByALostLinkStartsAgainAndKeepsItsOwnTime)
{
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 1.0, 0.0);
        ASSERT_EQ(dlg.GetStatistics().observations, 1);
        fake->HandleFrame("COM_DEAD", 8);
        fake->HandleFrame("$GPZDA", 6);
        CString told;
        session().on<CPrompt>([&](WindowDriver& p) {
            told = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
            p.click(IDCANCEL);
        });
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 1.0, 37.0);
        EXPECT_EQ(told, CString(CLoadStr(37101))) << told.ToUtf8();
        EXPECT_EQ(dlg.GetStatistics().observations, 0) << "nothing from before the loss";
        EXPECT_FALSE(dlg.IsComplete());
        EXPECT_FALSE(w.is_enabled(IDOK));
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 1.0, 38.0);
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 1.0, 39.0);
        ASSERT_TRUE(dlg.IsComplete());
        EXPECT_EQ(dlg.GetStatistics().observations, 2);
        // The surveyor stores a while later.
        Epoch(dlg, 0x8000, 1.5, 12, 0.01, 1.0, 75.0);
        session().on<CDlgEditPnts>([](WindowDriver& s) {
            s.type(CDlgEditPnts::IDC_EP_ID, L"G7");
            s.click(IDOK);
        });
        w.click(IDOK);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDOK);
    ASSERT_NE(project.store()->FindPoint(L"G7"), nullptr);
    const std::vector<std::string> epochs = From("EP,");
    ASSERT_FALSE(epochs.empty()) << Raw();
    EXPECT_EQ(epochs.front().rfind("EP,TM12:00:39.0000,", 0), 0u) << epochs.front();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// A receiver at ten epochs a second on its cable, pulled in the middle of the
// occupation: the page shows at once that the link is lost and nothing of the
// receiver's last epoch, neither its solution nor its PDOP, satellites or
// precision; Store says why nothing can be stored.
TEST_F(Measure, APulledReceiverLeavesNoneOfItsFiguresShownAsLive)
{
    kvtest::FakeInstrument receiver;
    ASSERT_TRUE(receiver.Ready());
    auto nmea = std::make_unique<G2NMEA>(&config());
    // Only the pull loses this link, never a pause of a loaded machine.
    nmea->GetPort().SetInactivityCheck(0);
    ASSERT_EQ(nmea->GetPort().Open(receiver.ComPort(), 9600, 8, 1, 0, 0, 0), 1);
    g2().AdoptDriver(G2BasePtr(nmea.release()), 1);
    fake = nullptr;
    tolerance().Observations = 50;
    tolerance().Override = 1;
    // The position, then the dilutions and deviations, of an epoch a tenth
    // of a second after noon.
    const auto position = [](int tenth) {
        char body[160];
        std::snprintf(body, sizeof body,
                      "GPGGA,1200%05.2f,3400.0000000,N,11700.0000000,W,4,12,0.70,70.000,M,-30.000,M,1.0,0031",
                      0.1 * tenth);
        return kvtest::Sentence(body);
    };
    const auto figures = [](int tenth) {
        char body[160];
        std::snprintf(body, sizeof body, "GPGST,1200%05.2f,0.5,0.012,0.011,0.0,0.012,0.011,0.020", 0.1 * tenth);
        return kvtest::Sentence("GPGSA,A,3,02,05,07,09,12,13,15,17,19,21,24,26,1.26,0.70,1.05") +
               kvtest::Sentence(body);
    };
    const CString fixed = g2().GetSolutionTypeText(0x8000, 1);
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        // Each epoch taken before the next is whole, so the occupation's
        // time is known: four epochs a tenth apart. The first is whole when
        // the second begins, the others with their last sentence.
        const auto taken = [&](int epochs) {
            return kvtest::Eventually([&] {
                session().pump();
                return dlg.GetStatistics().observations >= epochs;
            });
        };
        receiver.Send(position(0) + figures(0) + position(1));
        ASSERT_TRUE(taken(1));
        receiver.Send(figures(1));
        ASSERT_TRUE(taken(2));
        for (int tenth = 2; tenth < 4; ++tenth) {
            receiver.Send(position(tenth) + figures(tenth));
            ASSERT_TRUE(taken(tenth + 1)) << tenth;
        }
        EXPECT_EQ(dlg.GetStatistics().observations, 4);
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_SOLUTION), fixed);
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PP_TIME).ToUtf8(), "0.4 sec");
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PDOP), CString(L"1.26"));
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_SATELLITES), CString(L"12"));
        EXPECT_FALSE(w.text(CGPSMeasureDlg::IDC_HORZ).IsEmpty());
        receiver.HangUp();
        ASSERT_TRUE(kvtest::Eventually([&] {
            session().pump();
            return w.text(CGPSMeasureDlg::IDC_SOLUTION) == CString(CLoadStr(36948));
        })) << w.text(CGPSMeasureDlg::IDC_SOLUTION).ToUtf8();
        EXPECT_EQ(dlg.GetValueColour(CGPSMeasureDlg::IDC_SOLUTION), RGB(255, 0, 0));
        for (int id : {CGPSMeasureDlg::IDC_PDOP, CGPSMeasureDlg::IDC_SATELLITES, CGPSMeasureDlg::IDC_RT_STATUS,
                       CGPSMeasureDlg::IDC_HORZ, CGPSMeasureDlg::IDC_VERT})
            EXPECT_EQ(w.text(id), CString()) << id << " " << w.text(id).ToUtf8();
        EXPECT_TRUE(w.is_visible(CGPSMeasureDlg::IDC_WARNING));
        Look(w, "gnss_measure_link_lost");
        CString told;
        session().on<CPrompt>([&](WindowDriver& p) {
            told = dynamic_cast<CPrompt*>(p.wnd())->GetMessage();
            p.click(IDCANCEL);
        });
        w.click(IDOK);
        EXPECT_EQ(told, CString(CLoadStr(36947))) << told.ToUtf8();
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        w.click(IDCANCEL);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDCANCEL);
    EXPECT_TRUE(From("GS,").empty()) << Raw();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Five epochs of a 10 Hz receiver: the occupation lasted 0.5 s, a tenth for
// each epoch it took, and the log's epoch keeps its tenths; the horizontal
// deviation the page shows is the one the log's statistics give.
TEST_F(Measure, TenEpochsASecondKeepTheirTimeAndOneHorizontalDeviation)
{
    tolerance().Observations = 5;
    CString shown;
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        for (int k = 0; k < 5; ++k)
            Epoch(dlg, 0x8000, 1.5, 12, 0.012, 1.0, 0.1 * k, 0.020);
        ASSERT_TRUE(dlg.IsComplete());
        EXPECT_EQ(w.text(CGPSMeasureDlg::IDC_PP_TIME).ToUtf8(), "0.5 sec");
        shown = w.text(CGPSMeasureDlg::IDC_HORZ);
        session().on<CDlgEditPnts>([](WindowDriver& s) {
            s.type(CDlgEditPnts::IDC_EP_ID, L"T1");
            s.click(IDOK);
        });
        w.click(IDOK);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDOK);
    const std::vector<std::string> epochs = From("EP,");
    ASSERT_FALSE(epochs.empty()) << Raw();
    EXPECT_EQ(epochs.front().rfind("EP,TM12:00:00.4000,", 0), 0u) << epochs.front();
    // Five equal epochs: the mean's deviations are theirs over sqrt(5); the
    // larger, east, is the horizontal one, on the page and in the log.
    const double horizontal = 0.020 / std::sqrt(5.0);
    EXPECT_NEAR(std::wcstod(shown.GetString(), nullptr), horizontal, 0.0005) << shown.ToUtf8();
    const std::vector<std::string> notes = From("--GNSS Statistics RT:");
    ASSERT_FALSE(notes.empty()) << Raw();
    const size_t at = notes.front().find("StdDevH=");
    ASSERT_NE(at, std::string::npos) << notes.front();
    EXPECT_EQ(CString::FromUtf8(notes.front().substr(at + 8, static_cast<size_t>(shown.GetLength()))), shown)
        << notes.front();
}

TEST_F(Measure, OverrideWithoutRealTimeStoresFromTheLastEpoch)
{
    tolerance().RealTime = 0;
    tolerance().PostProcess = 1;
    tolerance().Override = 1;
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        EXPECT_TRUE(w.is_enabled(IDOK)) << "override enables the store button";
        Epoch(dlg, 8, 2.0, 7);
        EXPECT_EQ(dlg.GetValueColour(CGPSMeasureDlg::IDC_PDOP), RGB(0, 0, 0)) << "no real-time checks";
        EXPECT_EQ(dlg.GetStatistics().observations, 0);
        session().on<CDlgEditPnts>([](WindowDriver& s) { s.click(IDCANCEL); });
        w.click(IDOK);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(29), IDOK);
    EXPECT_EQ(dlg.WasOverrideUsed(), 1);
    EXPECT_EQ(dlg.GetStatistics().observations, 1) << "the last epoch alone";
    EXPECT_NEAR(dlg.GetPoint().easting, 500000.0, 1e-3);
    EXPECT_EQ(fake->marks.size(), 1u) << "cancelled store: no end mark";
}

TEST_F(Measure, OffsetPointFromHorizontalAndVerticalDistances)
{
    tolerance().Override = 1;
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
        Epoch(dlg, 0x8000, 1.5, 12);
        session().on<CGPSOffsetDlg>([this](WindowDriver& o) {
            // A distance that does not read is refused in its field, by a tap
            // elsewhere or by Enter: told once, the text and the focus stay,
            // and no offset is taken from it.
            for (bool enter : {false, true}) {
                SCOPED_TRACE(enter ? "Enter" : "a tap on another field");
                kvtest::ExpectRefused(session(), o, CGPSOffsetDlg::IDC_HORZ, L"3..", [&] {
                    if (enter)
                        o.press(VK_RETURN);
                    else
                        o.click(CGPSOffsetDlg::IDC_VERT);
                });
            }
            o.type(CGPSOffsetDlg::IDC_HORZ, L"3");
            o.type(CGPSOffsetDlg::IDC_DIRECTION, L"90");
            o.type(CGPSOffsetDlg::IDC_HORZ, L"3");
            o.type(CGPSOffsetDlg::IDC_VERT, L"4");
            o.click(CGPSOffsetDlg::IDC_DIRECTION);
            Look(o, "gnss_offset");
            o.click(IDOK);
        });
        session().on<CDlgEditPnts>([](WindowDriver& s) { s.click(IDCANCEL); });
        w.click(IDOK);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(31), IDOK);
    EXPECT_NEAR(dlg.GetOffsetZenith(), 36.8699, 1e-4);
    EXPECT_NEAR(dlg.GetOffsetSlope(), 5.0, 1e-9);
    EXPECT_NEAR(dlg.GetOffsetAzimuth(), 90.0, 1e-9);
    EXPECT_NEAR(dlg.GetPoint().easting, 500003.0, 1e-3) << "3 along azimuth 90";
    EXPECT_NEAR(dlg.GetPoint().elevation, 104.0, 1e-6);
}

// The offset's direction is typed as the job shows directions: the point is
// laid off along the grid azimuth it means (the horizontal distance a ground
// one, times the scale factor) and the offset record carries that azimuth,
// which re-processing lays off again.
TEST_F(Measure, OffsetDirectionIsTheJobsDirection)
{
    tolerance().Override = 1;
    const struct {
        const char* what;
        int reference;
        int unit;
        double scale;
        const wchar_t* typed;
        double grid;
    } cases[] = {
        {"north azimuths", 0, UNIT_DEG_DECIMAL, 1.0, L"90", 90.0},
        {"south azimuths", 1, UNIT_DEG_DECIMAL, 0.9996, L"300", 120.0},
        {"south azimuths in gon", 1, UNIT_GON, 1.000037, L"350", 135.0},
        {"bearings", 2, UNIT_DEG_DECIMAL, 0.9996, L"430", 330.0},
    };
    CSurveyUtility* u = app().GetSurveyUtility();
    double north = 0.0;  // the measured point's, found by the first case (due east)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.reference);
        u->SetAngleUnit(0, c.unit);
        u->SetScaleFactor(0, c.scale);
        session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
            CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
            Epoch(dlg, 0x8000, 1.5, 12);
            session().on<CGPSOffsetDlg>([&](WindowDriver& o) {
                o.type(CGPSOffsetDlg::IDC_DIRECTION, c.typed);
                o.type(CGPSOffsetDlg::IDC_HORZ, L"3");
                o.type(CGPSOffsetDlg::IDC_VERT, L"4");
                o.click(IDOK);
            });
            session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
            w.click(IDOK);
        });
        CGPSMeasureDlg dlg;
        ASSERT_EQ(dlg.DoModalForMode(31), IDOK);
        EXPECT_EQ(session().pending_handlers(), 0u);
        const double a = c.grid * M_PI / 180.0;
        if (&c == &cases[0])
            north = dlg.GetPoint().northing;
        EXPECT_NEAR(dlg.GetOffsetAzimuth(), c.grid, 1e-9);
        EXPECT_NEAR(dlg.GetPoint().easting, 500000.0 + 3.0 * c.scale * std::sin(a), 1e-6);
        EXPECT_NEAR(dlg.GetPoint().northing, north + 3.0 * c.scale * std::cos(a), 1e-6);
        EXPECT_NEAR(dlg.GetPoint().elevation, 104.0, 1e-6);
    }
}

TEST_F(Measure, CheckShotAgainstThePickedCheckPointThenStores)
{
    tolerance().Override = 1;
    CSetupManager* setup = app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(project.store_point(L"CK1", 3762000.0, 500001.0, 99.0), 1);
    struct Case {
        int checkAnswer;
        const wchar_t* stored;
    } cases[] = {{IDCANCEL, nullptr}, {IDOK, L"G23"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkAnswer);
        fake->marks.clear();
        setup->OnCheckPointPicked(2382, project.store()->FindPoint(L"CK1"));
        ASSERT_NE(setup->IsCheckPointPicked(), nullptr);
        CString known;
        session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
            CGPSMeasureDlg& dlg = *dynamic_cast<CGPSMeasureDlg*>(w.wnd());
            Epoch(dlg, 0x8000, 1.5, 12);
            session().on<CDlgCheckShot>([&](WindowDriver& k) {
                known = k.text(CDlgCheckShot::IDC_KNOWN_ID);
                k.click(c.checkAnswer);
            });
            if (c.stored)
                session().on<CDlgEditPnts>([&](WindowDriver& s) {
                    s.type(CDlgEditPnts::IDC_EP_ID, c.stored);
                    s.click(IDOK);
                });
            w.click(IDOK);
        });
        CGPSMeasureDlg dlg;
        EXPECT_EQ(dlg.DoModalForMode(23), IDOK);
        EXPECT_EQ(known, CString(L"CK1")) << "the check dialog compares with the picked point";
        EXPECT_EQ(setup->IsCheckPointPicked(), nullptr) << "the check point is cleared in every case";
        if (c.stored) {
            EXPECT_EQ(fake->marks, (std::vector<std::string>{"0::", "1:G23:"}));
            ASSERT_NE(project.store()->FindPoint(L"G23"), nullptr);
            EXPECT_FALSE(From("GS,PNG23").empty()) << Raw();
        } else {
            EXPECT_EQ(fake->marks, (std::vector<std::string>{"0::"})) << "nothing stored, no end mark";
        }
    }
    // Without a picked check point nothing is stored.
    fake->marks.clear();
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        Epoch(*dynamic_cast<CGPSMeasureDlg*>(w.wnd()), 0x8000, 1.5, 12);
        w.click(IDOK);
    });
    const size_t mark = Raw().size();
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(23), IDOK);
    EXPECT_EQ(Raw().find("GS,", mark), std::string::npos) << "nothing stored";
}

TEST_F(Measure, StakedPositionGoesThroughTheStakeCheckAndRecords)
{
    tolerance().Override = 1;
    app().OnProjectOpened(nullptr);
    session().pump();
    auto* frame = dynamic_cast<CMainFrame*>(app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CStakeBar* bar = frame->GetStakeBar();
    ASSERT_NE(bar, nullptr);
    app().GetStkManager()->SetDefaults();
    CStakeBar::ResetSoundState();
    // A rover profile makes the instrument a GNSS one, which staking needs
    // to pass without a station setup; the fixture adopts its driver directly.
    const UINT instrument = app().GetInstType();
    app().SetInstType(4);
    struct Case {
        int reportAnswer;
        const wchar_t* stored;
        size_t marks;
    } cases[] = {{IDCANCEL, nullptr, 1}, {IDOK, L"S17", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportAnswer);
        fake->marks.clear();
        Pnt design(500000.0, 3762000.0, 100.0);
        design.SetIdTxt(L"D1");
        bar->StakePoint(design);
        bar->StakingActive = 1;
        const size_t mark = Raw().size();
        int reported = 0;
        session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
            // Each case's occupation is its own: its one epoch at noon.
            Epoch(*dynamic_cast<CGPSMeasureDlg*>(w.wnd()), 0x8000, 1.5, 12, 0.01, 1.0, 0.0);
            session().on<CTextDlg>([&](WindowDriver& r) {
                ++reported;
                r.click(c.reportAnswer);
            });
            if (c.stored) {
                session().on<CDlgEditPnts>([&](WindowDriver& s) {
                    s.type(CDlgEditPnts::IDC_EP_ID, c.stored);
                    s.click(IDOK);
                });
            }
            w.click(IDOK);
        });
        CGPSMeasureDlg dlg;
        EXPECT_EQ(dlg.DoModalForMode(17), IDOK);
        EXPECT_EQ(reported, 1) << "the stake report is shown for the GNSS position";
        EXPECT_EQ(fake->marks.size(), c.marks);
        const std::string written = Raw().substr(mark);
        if (c.stored) {
            ASSERT_NE(project.store()->FindPoint(c.stored), nullptr);
            // The stake records of the design point, then the GNSS records
            // with the stake kind: design minus staked is 3762000 - 3762155.978
            // north, nothing east or in height.
            std::vector<std::string> lines;
            std::istringstream in(written);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.rfind("--", 0) != 0)
                    lines.push_back(line);
            }
            const std::vector<std::string> expected = {
                "CF,EL100.0000,GD100.0000",
                "DE,PND1,N 3762000.000,E 500000.000,EL100.000,--",
                "AH,DC2,MA0.000,ME2,RA0.000",
                "EP,TM12:00:00.0000,LA34.00000000000,LN-117.00000000000,HT100.0000,RN0.0100,RE0.0100,RV0.0100,"
                "DH0.0,DV0.0,GM4,CL1"};
            ASSERT_EQ(lines.size(), 6u) << written;
            EXPECT_EQ((std::vector<std::string>{lines[0], lines[1], lines[3], lines[4]}), expected) << written;
            CgPointKV* staked = project.store()->FindPoint(c.stored);
            ExpectPointRecord(lines[5], "GK,PNS17,N ", staked, 3762155.9776, 500000.0, 100.0);
            // The differences to the double: the design's less the staked
            // point's.
            EXPECT_EQ(lines[2].rfind("SD,ND", 0), 0u) << lines[2];
            EXPECT_EQ(RecordNumber(lines[2], "ND"), 3762000.0 - staked->getNorthing());
            EXPECT_EQ(RecordNumber(lines[2], "ED"), 500000.0 - staked->getEasting());
            EXPECT_EQ(RecordNumber(lines[2], "LD"), 100.0 - staked->getElevation());
            EXPECT_EQ(written.find("GS,"), std::string::npos) << "a staked point has the stake kind";
        } else {
            EXPECT_EQ(written.find("GS,"), std::string::npos) << "a cancelled stake stores nothing: " << written;
        }
    }
    bar->StakingActive = 0;
    app().SetInstType(instrument);
}

TEST_F(Measure, LocalisationPointGoesToThePairsEvenWhenNotStored)
{
    tolerance().Override = 1;
    CLTParamDlg* params = app().GetLTParamDlg();
    ASSERT_NE(params, nullptr);
    params->ResetParameters();
    // A localisation in force must not move the observed position.
    params->SetParameterText(CLTParamDlg::RowShiftEast, L"1.5");
    session().on<CGPSMeasureDlg>([&](WindowDriver& w) {
        Epoch(*dynamic_cast<CGPSMeasureDlg*>(w.wnd()), 0x8000, 1.5, 12);
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // do not store
        w.click(IDOK);
    });
    CGPSMeasureDlg dlg;
    EXPECT_EQ(dlg.DoModalForMode(32), IDOK);
    CLTPairsDlg* pairs = app().GetLTPairsDlg();
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs->GetMode(), CLTPairsDlg::ModeNew);
    ASSERT_NE(pairs->GetCurrentPair(), nullptr);
    EXPECT_NEAR(pairs->GetCurrentPair()->refEast, 500000.0, 1e-3);
    EXPECT_DOUBLE_EQ(pairs->GetCurrentPair()->refNorth, dlg.GetPoint().northing);
    // The occupation served the pair: the receiver's log gets its end, the
    // job no point.
    EXPECT_EQ(fake->marks, (std::vector<std::string>{"0::", "1::"}));
    EXPECT_TRUE(From("GS,").empty());
    WindowDriver(session(), pairs->m_hWnd).click(IDCANCEL);
    params->ResetParameters();
    session().pump();
}
