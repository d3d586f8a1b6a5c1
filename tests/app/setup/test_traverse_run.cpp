// A traverse run in the opened program and closed on known points: the
// definition rebuilds it from the raw-data log, the closure shows the
// misclosure, and the compass adjustment moves the stations through
// adjusted-point records and a re-processing of the log.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../core/ExchangeProject.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TravCloseDlg.h"
#include "app/setup/TravDefineDlg.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "draw/Canvas.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

Pnt Field(const wchar_t* id, double n, double e, double z)
{
    Pnt p;
    p.SetIdTxt(id);
    p.northing = n;
    p.easting = e;
    p.elevation = z;
    return p;
}

Shot Observation(double hz, double slope)
{
    Shot s;
    s.hz = hz;
    s.zenith = 90.0;
    s.slopeDist = slope;
    s.targetHt = 1.5;
    return s;
}

struct TraverseRun : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        app().OnProjectOpened(nullptr);
        session().pump();
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    CKestrovaApp& app() { return project.app(); }
    kv::ui::test::Session& session() { return project.session(); }
    CgPointKV* Point(const wchar_t* name) { return project.store()->FindPoint(name); }

    // Control 1 with its backsight 2; the traverse 1 -> 4 -> 5 (50 m south
    // each) and from 5 a foresight to 6, 30 m east. The known closing
    // station K5 lies 0.04 north and 0.03 west of where 5 came out; K6
    // beside 6 when withReference.
    // n0, e0: where the grid puts the site (the points above are offsets
    // from it).
    void LogTraverse(bool withReference, double n0 = 0.0, double e0 = 0.0)
    {
        CTDSRaw* raw = app().GetRawFile();
        ASSERT_NE(raw, nullptr);
        const auto Field = [n0, e0](const wchar_t* id, double n, double e, double z) {
            return ::Field(id, n == 0 ? 0 : n0 + n, e == 0 ? 0 : e0 + e, z);
        };
        const Pnt p1 = Field(L"1", 5000.0, 1000.0, 100.0), p2 = Field(L"2", 5100.0, 1000.0, 100.0);
        const Pnt k6 = withReference ? Field(L"K6", 4900.04, 1029.97, 100.0) : Field(L"K6", 4950.0, 1100.0, 100.0);
        for (const Pnt& p : {p1, p2, Field(L"K5", 4900.04, 999.97, 100.0), k6})
            ASSERT_EQ(project.store_point(p.GetIdTxt().GetString(), p.northing, p.easting, p.elevation), 1);
        raw->WriteStorePoint(p1);
        raw->WriteStorePoint(p2);
        app().GetT2()->SetTargetHeight(1.5, 4);
        raw->WriteHeights(1.5, 1.5, 1);
        raw->WriteSetup(&p1, &p2, 0.0, Observation(0.0, 100.0), 0);
        raw->WriteTraverseShot(p1, Field(L"4", 0, 0, 0), Observation(180.0, 50.0), 1);
        const Pnt p4 = Field(L"4", 4950.0, 1000.0, 100.0);
        raw->WriteSetup(&p4, &p1, 0.0, Observation(0.0, 50.0), 0);
        raw->WriteTraverseShot(p4, Field(L"5", 0, 0, 0), Observation(180.0, 50.0), 1);
        const Pnt p5 = Field(L"5", 4900.0, 1000.0, 100.0);
        raw->WriteSetup(&p5, &p4, 0.0, Observation(0.0, 50.0), 0);
        raw->WriteTraverseShot(p5, Field(L"6", 0, 0, 0), Observation(90.0, 30.0), 1);
        ASSERT_EQ(raw->ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1), 1);
        ASSERT_NE(Point(L"5"), nullptr);
        EXPECT_NEAR(Point(L"5")->getNorthing(), n0 + 4900.0, 1e-6);
    }

    // The traverse at grid size (7.65 million north) closed on K5 with a
    // closing azimuth typed as the job shows directions (reference 0 north
    // azimuths, 1 south azimuths): 15" more than the 90 degrees observed
    // from 5 to 6. Typed half a turn off, the angular adjustment asks, with
    // its limit, before it spreads anything.
    void ClosingAzimuthTypedAsTheJobShowsIt(int reference, int lengthUnit)
    {
        CSurveyUtility* units = app().GetSurveyUtility();
        units->SetDirection(0, reference);
        units->SetLengthUnit(0, lengthUnit);
        // The job's units as its log holds them, read back by every
        // re-processing.
        app().GetRawFile()->WriteModeRecord(reference, lengthUnit, units->GetAngleUnit(0), 1.0, 0);
        LogTraverse(true, 7650000.0, 512000.0);
        ASSERT_EQ(units->GetDirection(0), reference);
        ASSERT_EQ(units->GetLengthUnit(0), lengthUnit);
        CSetupManager* setup = app().GetSetupManager();
        TravStat& trav = app().GetState()->trav;
        const CString shown = reference == 1 ? L"270\u00B000'15\"" : L"90\u00B000'15\"";
        const CString halfTurn = reference == 1 ? L"90\u00B000'15\"" : L"270\u00B000'15\"";
        const double known = 90.0 + 15.0 / 3600.0;  // the grid azimuth meant
        const std::string log = "Site.raw";
        auto close = [&](const CString& typed, double misclosure, const std::function<void(WindowDriver&)>& work) {
            session().on<CTravDefineDlg>([&](WindowDriver& d) {
                d.click(CTravDefineDlg::IDC_MODE_AZIMUTH);
                d.type(CTravDefineDlg::IDC_AZIMUTH, typed);
                d.press(VK_TAB);
                session().on<CTravCloseDlg>([&](WindowDriver& c) {
                    auto* closure = dynamic_cast<CTravCloseDlg*>(c.wnd());
                    ASSERT_NE(closure, nullptr);
                    EXPECT_NEAR(closure->m_angularMisclosure, misclosure, 1e-9);
                    work(c);
                    c.click(IDCANCEL);
                });
                d.click(IDOK);
                d.click(IDCANCEL);
            });
            setup->RunTraverseDefinition();
        };
        // As the job shows it: read back to the grid azimuth, shown again as
        // typed, a misclosure of -15".
        close(shown, -15.0 / 3600.0, [&](WindowDriver&) {
            EXPECT_NEAR(trav.closingAzimuth, known, 1e-9);
        });
        session().on<CTravDefineDlg>([&](WindowDriver& d) {
            EXPECT_EQ(d.text(CTravDefineDlg::IDC_AZIMUTH).Find(shown), 0) << d.text(CTravDefineDlg::IDC_AZIMUTH).ToUtf8();
            d.click(IDCANCEL);
        });
        setup->RunTraverseDefinition();
        // Half a turn off: the question says how far off and the limit; No
        // spreads nothing.
        close(halfTurn, 180.0 - 15.0 / 3600.0, [&](WindowDriver& c) {
            CString asked;
            session().on<CPrompt>([&](WindowDriver& p) {
                asked = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
            c.click(CTravCloseDlg::IDC_ANGULAR);
            EXPECT_NE(asked.Find(L"0\u00B005'00\""), -1) << asked.ToUtf8();
            EXPECT_NE(asked.Find(L"179\u00B059'45\""), -1) << asked.ToUtf8();
        });
        EXPECT_EQ(kvtest::read_bytes(project.dir / log).find("AP,"), std::string::npos);
        // As the job shows it, the usual question: spread, and closed.
        close(shown, -15.0 / 3600.0, [&](WindowDriver& c) {
            CString asked;
            session().on<CPrompt>([&](WindowDriver& p) {
                asked = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDOK);
            });
            c.click(CTravCloseDlg::IDC_ANGULAR);
            EXPECT_EQ(asked, CString(CLoadStr(25884)));
            auto* closure = dynamic_cast<CTravCloseDlg*>(c.wnd());
            EXPECT_EQ(closure->m_angularMisclosure, 0.0);
        });
        EXPECT_NE(kvtest::read_bytes(project.dir / log).find("AP,PN5,"), std::string::npos);
        EXPECT_EQ(session().pending_handlers(), 0u);
    }

    kvtest::ExchangeProject project{"Site"};
};

TEST_F(TraverseRun, ClosesAndAdjustsThroughTheLog)
{
    LogTraverse(true);

    CSetupManager* setup = app().GetSetupManager();
    CTravDefineDlg* definition = setup->GetTraverseDialog();
    session().on<CTravDefineDlg>([&](WindowDriver& d) {
        // Rebuilt from the log: backsight, start, and the two stations;
        // the closing points are the stored points nearest 5 and 6.
        ASSERT_EQ(definition->GetRecordCount(), 4);
        EXPECT_EQ(definition->GetRecord(3)->pnt.GetIdTxt(), CString(L"5"));
        EXPECT_EQ(d.text(CTravDefineDlg::IDC_CLOSING_STATION), CString(L"K5"));
        EXPECT_EQ(d.text(CTravDefineDlg::IDC_CLOSING_REFERENCE), CString(L"K6"));
        session().on<CTravCloseDlg>([&](WindowDriver& c) {
            EXPECT_EQ(c.text(872), CString(L"2"));
            EXPECT_EQ(c.text(909), CString(L"1:2000"));
            session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
            c.click(CTravCloseDlg::IDC_COMPASS);
            // Closed again after the adjustment: nothing left over.
            EXPECT_EQ(c.text(909), CString(CLoadStr(CTravCloseDlg::kNoMisclosure)));
            c.click(IDCANCEL);
        });
        d.click(IDOK);
        d.click(IDCANCEL);
    });
    setup->RunTraverseDefinition();

    // 4 took half the correction, 5 sits on the known station.
    EXPECT_NEAR(Point(L"4")->getNorthing(), 4950.02, 1e-6);
    EXPECT_NEAR(Point(L"4")->getEasting(), 999.985, 1e-6);
    EXPECT_NEAR(Point(L"5")->getNorthing(), 4900.04, 1e-6);
    EXPECT_NEAR(Point(L"5")->getEasting(), 999.97, 1e-6);
    const std::string log = kvtest::read_bytes(project.dir / "Site.raw");
    EXPECT_NE(log.find("AP,PN4,"), std::string::npos) << log;
    EXPECT_NE(log.find("AP,PN5,"), std::string::npos);
    EXPECT_NE(log.find("--Traverse Closure"), std::string::npos);
}

TEST_F(TraverseRun, ClosingAzimuthInANorthAzimuthJobInMetres) { ClosingAzimuthTypedAsTheJobShowsIt(0, 1); }

TEST_F(TraverseRun, ClosingAzimuthInASouthAzimuthJobInMetres) { ClosingAzimuthTypedAsTheJobShowsIt(1, 1); }

TEST_F(TraverseRun, ClosingAzimuthInASouthAzimuthJobInUsFeet) { ClosingAzimuthTypedAsTheJobShowsIt(1, 4); }

TEST_F(TraverseRun, DefinitionModesAndNearestPoints)
{
    LogTraverse(false);
    CSetupManager* setup = app().GetSetupManager();
    CTravDefineDlg* definition = setup->GetTraverseDialog();
    TravStat& trav = app().GetState()->trav;
    // Opened twice: the same list, rebuilt rather than extended. No stored
    // point lies within 3 of the foresight 6: no closing reference.
    for (int pass = 0; pass < 2; ++pass) {
        session().on<CTravDefineDlg>([&](WindowDriver& d) {
            EXPECT_EQ(definition->GetRecordCount(), 4);
            EXPECT_EQ(d.text(CTravDefineDlg::IDC_CLOSING_STATION), CString(L"K5"));
            EXPECT_TRUE(d.text(CTravDefineDlg::IDC_CLOSING_REFERENCE).IsEmpty());
            d.click(IDCANCEL);
        });
        setup->RunTraverseDefinition();
    }
    session().on<CTravDefineDlg>([&](WindowDriver& d) {
        d.type(CTravDefineDlg::IDC_CLOSING_REFERENCE, L"K6");
        d.click(CTravDefineDlg::IDC_CLOSING_STATION);
        session().pump();
        EXPECT_EQ(trav.pnt7.GetIdTxt(), CString(L"K6"));
        // A typed azimuth is kept in mode 2 when the points change ...
        d.click(CTravDefineDlg::IDC_MODE_AZIMUTH);
        EXPECT_EQ(definition->GetMode(), 2);
        EXPECT_EQ(trav.closureKind, 4);
        EXPECT_FALSE(d.is_enabled(CTravDefineDlg::IDC_CLOSING_REFERENCE));
        d.type(CTravDefineDlg::IDC_AZIMUTH, L"45");
        d.click(CTravDefineDlg::IDC_CLOSING_STATION);
        d.type(CTravDefineDlg::IDC_CLOSING_STATION, L"K5");
        d.click(CTravDefineDlg::IDC_AZIMUTH);
        session().pump();
        EXPECT_NEAR(trav.closingAzimuth, 45.0, 1e-9);
        // ... and recomputed from them in mode 0.
        d.click(CTravDefineDlg::IDC_MODE_OBSERVE);
        EXPECT_EQ(trav.closureKind, 5);
        d.click(CTravDefineDlg::IDC_MODE_STATION);
        EXPECT_EQ(trav.closureKind, 4);
        EXPECT_NEAR(trav.closingAzimuth, azm(&trav.pnt6, &trav.pnt7), 1e-9);
        EXPECT_GT(std::fabs(trav.closingAzimuth - 45.0), 1.0);
        // A closing station that is no stored point is refused: told once,
        // the name stays in its field with the focus to correct, and the
        // traverse has no closing station.
        session().on_message_box(IDOK, L"NOPE");
        d.type(CTravDefineDlg::IDC_CLOSING_STATION, L"NOPE");
        d.click(CTravDefineDlg::IDC_CLOSING_REFERENCE);
        session().pump();
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_EQ(trav.pnt6.key, 0);
        EXPECT_EQ(d.text(CTravDefineDlg::IDC_CLOSING_STATION), CString(L"NOPE"));
        EXPECT_EQ(d.focus_id(), CTravDefineDlg::IDC_CLOSING_STATION);
        // An azimuth that does not read is refused the same way, and the
        // one held stays.
        d.type(CTravDefineDlg::IDC_CLOSING_STATION, L" ");
        d.click(CTravDefineDlg::IDC_MODE_AZIMUTH);
        const double held = trav.closingAzimuth;
        session().on_message_box(IDOK);
        d.type(CTravDefineDlg::IDC_AZIMUTH, L"4S");
        d.press(VK_TAB);
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_EQ(d.text(CTravDefineDlg::IDC_AZIMUTH), CString(L"4S"));
        EXPECT_EQ(d.focus_id(), CTravDefineDlg::IDC_AZIMUTH);
        EXPECT_EQ(trav.closingAzimuth, held);
        d.type(CTravDefineDlg::IDC_AZIMUTH, L" ");
        d.press(VK_TAB);
        EXPECT_EQ(trav.closingAzimuth, UNSET_VALUE) << "an empty azimuth is none";
        d.click(IDCANCEL);
    });
    setup->RunTraverseDefinition();
}

} // namespace
