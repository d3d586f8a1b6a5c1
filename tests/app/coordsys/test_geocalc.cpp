// The coordinate calculator as the surveyor uses it: both ways against
// GeographicLib and the projection library's cs2cs, in a job in metres and
// in one in US survey feet, the system information, the choice of systems
// when a name is missing, with pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../../platform/nvmap/NvmapOracle.h"
#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../mainframe/ProjectFrame.h"
#include "app/coordsys/GeoCalcDlg.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "nvmap/nvmap.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr double kUsFoot = 1200.0 / 3937.0;  // metres

struct GeoCalc : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The program folder's dictionaries: the library's own systems.
        std::filesystem::create_directories(project.folder.programs / "mapping");
        CGeoCoordSys().SetDictionaryFolder(CString::FromUtf8((project.folder.programs / "mapping").string()));
        ellipsoidal = CLoadStr(27030);
        app().SetGeoCalcHorz1(L"LL84");
        app().SetGeoCalcHorz2(L"UTM84-11N");
        app().SetGeoCalcVert1(ellipsoidal);
        app().SetGeoCalcVert2(ellipsoidal);
    }
    void TearDown() override
    {
        CGeoCoordSys::ClearDefinitionCache();
        kv::draw::release_font_caches();
    }
    CString ellipsoidal;
};

// GeographicLib's transverse Mercator of zone 11: easting, northing, scale.
struct Utm {
    double e, n, k;
};

Utm Oracle(double lat, double lon)
{
    const std::vector<double> v = nvtest::run_tool("TransverseMercatorProj -l -117 -k 0.9996",
                                                   std::to_string(lat) + " " + std::to_string(lon));
    if (v.size() < 4)
        return {0, 0, 0};
    return {v[0] + 500000.0, v[1], v[3]};
}

TEST_F(GeoCalc, BothWaysAgainstGeographicLibAndCs2cs)
{
    KV_NEED_TOOL("TransverseMercatorProj");
    KV_NEED_TOOL("cs2cs");
    const double lat = 33.5, lon = -117.25, h = 120.0;
    const Utm want = Oracle(lat, lon);
    const std::vector<double> proj = nvtest::run_tool(
        "cs2cs -f %.6f +proj=longlat +datum=WGS84 +to +proj=utm +zone=11 +datum=WGS84", "-117.25 33.5 120");
    ASSERT_EQ(proj.size(), 3u);
    kv::screen::WindowSurfaces surfaces;
    int looked = 0;
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeoCalcDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->IsGeographic(1), 1);
        EXPECT_EQ(dlg->IsGeographic(2), 0);
        // Nothing to convert yet: nothing happens.
        d.click(CGeoCalcDlg::IDC_TO_SECOND);
        double n = 0, e = 0, z = 0;
        dlg->GetValues(2, &n, &e, &z);
        EXPECT_EQ(n, UNSET_VALUE);

        dlg->SetValues(1, lat, lon, h);
        d.click(CGeoCalcDlg::IDC_TO_SECOND);
        dlg->GetValues(2, &n, &e, &z);
        EXPECT_NEAR(e, want.e, 1e-4);
        EXPECT_NEAR(n, want.n, 1e-4);
        EXPECT_NEAR(e, proj[0], 2e-6);
        EXPECT_NEAR(n, proj[1], 2e-6);
        EXPECT_NEAR(z, h, 1e-9);
        // The geographic side in hemisphere, degrees, minutes, seconds.
        EXPECT_EQ(d.text(CGeoCalcDlg::IDC_FIRST1), CString(L"N33\u00B030'00.00000\""));
        EXPECT_EQ(d.text(CGeoCalcDlg::IDC_SECOND1), CString(L"W117\u00B015'00.00000\""));
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/geocalc.png"));
        ++looked;

        // Back again from the grid side alone.
        dlg->SetValues(1, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE);
        d.click(CGeoCalcDlg::IDC_TO_FIRST);
        double la = 0, lo = 0, hh = 0;
        dlg->GetValues(1, &la, &lo, &hh);
        EXPECT_NEAR(la, lat, 1e-10);
        EXPECT_NEAR(lo, lon, 1e-10);
        EXPECT_NEAR(hh, h, 1e-9);

        // The grid side's information: scale factor as GeographicLib has it.
        CString shown;
        session().on<CTextDlg>([&](WindowDriver& t) {
            shown = dynamic_cast<CTextDlg*>(t.wnd())->GetText();
            t.click(IDCANCEL);
        });
        d.click(CGeoCalcDlg::IDC_INFO2);
        CString factor;
        factor.Format(L"%.8f", want.k);
        EXPECT_NE(shown.Find(factor), -1) << shown.ToUtf8() << " / " << factor.ToUtf8();
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(looked, 1);
}

// Fields left as the calculator wrote them stand for their values to the
// last decimal; an entry a field cannot read is refused whichever way the
// field is left: told once, the text and the focus stay, and nothing is
// converted from it.
TEST_F(GeoCalc, RefusedEntriesKeepTheirTextAndConvertNothing)
{
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeoCalcDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        dlg->SetValues(1, 33.5123456789, -117.25, 120.0);
        d.click(CGeoCalcDlg::IDC_TO_SECOND);
        double held[2][3];
        dlg->GetValues(1, &held[0][0], &held[0][1], &held[0][2]);
        dlg->GetValues(2, &held[1][0], &held[1][1], &held[1][2]);
        auto unchanged = [&] {
            double now[2][3];
            dlg->GetValues(1, &now[0][0], &now[0][1], &now[0][2]);
            dlg->GetValues(2, &now[1][0], &now[1][1], &now[1][2]);
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(now[side][i], held[side][i]) << "side " << side + 1 << " value " << i;
        };
        for (int id : {CGeoCalcDlg::IDC_FIRST1, CGeoCalcDlg::IDC_SECOND1, CGeoCalcDlg::IDC_FIRST2,
                       CGeoCalcDlg::IDC_SECOND2, CGeoCalcDlg::IDC_HEIGHT2}) {
            d.click(id);
            d.press(VK_TAB);
        }
        unchanged();

        const struct {
            int field, other, convert;
            const wchar_t* refused;
        } fields[] = {
            {CGeoCalcDlg::IDC_FIRST1, CGeoCalcDlg::IDC_SECOND1, CGeoCalcDlg::IDC_TO_SECOND, L"N33x"},
            {CGeoCalcDlg::IDC_HEIGHT1, CGeoCalcDlg::IDC_FIRST1, CGeoCalcDlg::IDC_TO_SECOND, L"1o0"},
            {CGeoCalcDlg::IDC_SECOND2, CGeoCalcDlg::IDC_FIRST2, CGeoCalcDlg::IDC_TO_FIRST, L"abc"},
        };
        for (const auto& f : fields) {
            const CString written = d.text(f.field);
            kvtest::ExpectRefusedEveryWay(session(), d, f.field, f.refused, f.other, f.convert, [&] {
                unchanged();
            });
            // Put back as it was written, it is the value held again.
            d.type(f.field, written);
            d.press(VK_TAB);
            unchanged();
        }
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// A system's coordinates are in its own unit whatever the job's: a metre
// grid in a US-survey-foot job is shown and typed in metres, the heights in
// the job's feet.
TEST_F(GeoCalc, AMetreSystemInAUsFootJobIsInMetresAndHeightsInFeet)
{
    KV_NEED_TOOL("TransverseMercatorProj");
    app().GetSurveyUtility()->SetLengthUnit(0, UNIT_US_FOOT);
    const double lat = 34.1, lon = -116.6;
    const Utm want = Oracle(lat, lon);
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeoCalcDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GridUnit(2), UNIT_METRE);
        dlg->SetValues(1, lat, lon, 100.0);  // feet
        d.click(CGeoCalcDlg::IDC_TO_SECOND);
        double n = 0, e = 0, z = 0;
        dlg->GetValues(2, &n, &e, &z);
        EXPECT_NEAR(e, want.e, 1e-4);
        EXPECT_NEAR(n, want.n, 1e-4);
        EXPECT_NEAR(z, 100.0, 1e-9);
        EXPECT_NE(d.text(2793).Find(L"(m)"), -1) << d.text(2793).ToUtf8();
        // And back from metres.
        dlg->SetValues(1, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE);
        d.click(CGeoCalcDlg::IDC_TO_FIRST);
        double la = 0, lo = 0;
        dlg->GetValues(1, &la, &lo, &z);
        EXPECT_NEAR(la, lat, 1e-10);
        EXPECT_NEAR(lo, lon, 1e-10);
        EXPECT_NEAR(z, 100.0, 1e-9);
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    dialog.DoModal();
    app().GetSurveyUtility()->SetLengthUnit(0, UNIT_METRE);
}

// A published position of a US-survey-foot system (EPSG 2263, Long Island)
// typed in a metre job: read in the system's feet, as the label beside the
// field says, unless a unit is typed with it; against cs2cs.
TEST_F(GeoCalc, ASystemInUsFeetIsTypedInItsFeetInAMetreJob)
{
    KV_NEED_TOOL("cs2cs");
    CString key;
    for (const cs_Csgrplst_& system : nvmap::ListSystems())
        if (nvmap::CatalogueCode(system.key_nm) == 2263) {
            key = CString::FromUtf8(system.key_nm);
            break;
        }
    ASSERT_FALSE(key.IsEmpty());
    const std::vector<double> ll =
        nvtest::run_tool("cs2cs -f %.12f EPSG:2263 EPSG:4326", "982586.6345 198968.8204 0");
    ASSERT_EQ(ll.size(), 3u);
    app().SetGeoCalcHorz2(key);
    app().GetSurveyUtility()->SetLengthUnit(0, UNIT_METRE);
    const double usFoot = 1200.0 / 3937.0;
    auto metres = [](double v) {
        CString t;
        t.Format(L"%.7fm", v);
        return t;
    };
    const struct {
        const char* what;
        CString north, east;
    } cases[] = {
        {"the system's own unit", L"198968.8204", L"982586.6345"},
        {"feet named", L"198968.8204usft", L"982586.6345usft"},
        {"metres named", metres(198968.8204 * usFoot), metres(982586.6345 * usFoot)},
    };
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeoCalcDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->IsGeographic(2), 0);
        EXPECT_EQ(dlg->GridUnit(2), UNIT_US_FOOT);
        EXPECT_NE(d.text(2793).Find(L"(usft)"), -1) << d.text(2793).ToUtf8();
        EXPECT_NE(d.text(2795).Find(L"(usft)"), -1) << d.text(2795).ToUtf8();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dlg->SetValues(1, UNSET_VALUE, UNSET_VALUE, UNSET_VALUE);
            d.type(CGeoCalcDlg::IDC_FIRST2, c.north);
            d.type(CGeoCalcDlg::IDC_SECOND2, c.east);
            d.click(CGeoCalcDlg::IDC_TO_FIRST);
            double la = 0, lo = 0, z = 0;
            dlg->GetValues(1, &la, &lo, &z);
            // 1e-9 degrees is 0.1 mm.
            EXPECT_NEAR(la, ll[0], 1e-9);
            EXPECT_NEAR(lo, ll[1], 1e-9);
            double n = 0, e = 0;
            dlg->GetValues(2, &n, &e, &z);
            EXPECT_NEAR(n, 198968.8204, 1e-6);
            EXPECT_NEAR(e, 982586.6345, 1e-6);
        }
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    dialog.DoModal();
}

TEST_F(GeoCalc, AMissingNameAsksForTheSystemsFirst)
{
    app().SetGeoCalcVert2(L"");
    kv::screen::WindowSurfaces surfaces;
    // Cancelled: the calculator does not open.
    session().on<CGeoCalcSelectDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    {
        CGeoCalcDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(session().pending_handlers(), 0u);
    // Chosen: the names are kept in the settings, the calculator opens with
    // every value cleared.
    session().on<CGeoCalcSelectDlg>([&](WindowDriver& d) {
        EXPECT_NE(d.text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString());
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/geocalc_systems.png"));
        d.click(IDOK);
    });
    int opened = 0;
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        ++opened;
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    dialog.DoModal();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(app().GetGeoCalcHorz1(), CString(L"LL84"));
    EXPECT_FALSE(app().GetGeoCalcVert2().IsEmpty());
}

// A pair chosen in another project (GDA2020 / MGA zone 56 beside WGS84, the
// project now on NAD27 / UTM zone 11) is not offered again as it was: the
// systems page proposes the project's own system beside the latitude and
// longitude before anything is converted. Cancelled, the calculator does
// not open and the pair stays; confirmed, it opens on the project's system.
// A pair that holds the project's own system opens at once; a projected
// first side gives way to latitude and longitude.
TEST_F(GeoCalc, APairChosenInAnotherProjectIsShownFirst)
{
    app().SetGeoCalcHorz1(L"LL84");
    app().SetGeoCalcHorz2(L"GDA2020.MGA56");
    app().SetCoordSysName(L"UTM27-11");
    int shown = 0;
    session().on<CGeoCalcSelectDlg>([&](WindowDriver& d) {
        ++shown;
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString(L"LL84"));
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2), CString(L"UTM27-11"));
        d.click(IDCANCEL);
    });
    {
        CGeoCalcDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app().GetGeoCalcHorz2(), CString(L"GDA2020.MGA56")) << "a cancelled choice changes nothing";

    session().on<CGeoCalcSelectDlg>([&](WindowDriver& d) {
        ++shown;
        d.click(IDOK);
    });
    int opened = 0;
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        ++opened;
        EXPECT_EQ(dynamic_cast<CGeoCalcDlg*>(d.wnd())->GetSystem(2), CString(L"UTM27-11"));
        d.click(IDCANCEL);
    });
    {
        CGeoCalcDlg dialog;
        dialog.DoModal();
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(opened, 1);

    EXPECT_EQ(app().GetGeoCalcHorz2(), CString(L"UTM27-11"));

    // Two projected systems of elsewhere: the first side becomes latitude
    // and longitude again.
    app().SetGeoCalcHorz1(L"GDA2020.MGA55");
    app().SetGeoCalcHorz2(L"GDA2020.MGA56");
    session().on<CGeoCalcSelectDlg>([&](WindowDriver& d) {
        ++shown;
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString(L"LL84"));
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2), CString(L"UTM27-11"));
        d.click(IDCANCEL);
    });
    {
        CGeoCalcDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(shown, 3);

    // In a project on one of the pair's systems: no question.
    app().SetCoordSysName(L"GDA2020.MGA56");
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        ++opened;
        d.click(IDCANCEL);
    });
    {
        CGeoCalcDlg dialog;
        dialog.DoModal();
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Never set up, the calculator starts on WGS84 latitude and longitude and
// the project's own system; a system is found by typing, as in the
// predefined picker, from any group, and an emptied find field lists its
// group again.
TEST_F(GeoCalc, StartsOnTheProjectsSystemAndFindsOthersByTyping)
{
    app().SetGeoCalcVert1(L"");
    app().SetGeoCalcVert2(L"");
    app().SetCoordSysName(L"NAD83.CA-5-ftUS");
    CString found;
    session().on<CGeoCalcSelectDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString(L"LL84"));
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2), CString(L"NAD83.CA-5-ftUS"));
        d.type(CGeoCalcSelectDlg::IDC_FIND2, L"epsg 5514");
        found = d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2);
        EXPECT_EQ(nvmap::CatalogueCode(found.ToUtf8().c_str()), 5514) << found.ToUtf8();
        // The group shown is the found system's own.
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_GROUP2), CString(L"Czechia"));
        EXPECT_NE(d.text(CGeoCalcSelectDlg::IDC_DESCRIPTION2).Find(L"Krovak"), -1);
        // A code typed alone chooses that very system, not one whose code
        // holds its digits (2263 in 22263).
        for (const int code : {2263, 2193}) {
            d.type(CGeoCalcSelectDlg::IDC_FIND2, std::to_wstring(code).c_str());
            const CString chosen = d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2);
            EXPECT_EQ(nvmap::CatalogueCode(chosen.ToUtf8().c_str()), code) << chosen.ToUtf8();
        }
        d.type(CGeoCalcSelectDlg::IDC_FIND2, L"epsg 5514");
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS2), found);
        // Found on side 1 too; then emptied: side 1's group is listed again.
        d.type(CGeoCalcSelectDlg::IDC_FIND1, L"ll gda2020");
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString(L"LL-GDA2020"));
        d.type(CGeoCalcSelectDlg::IDC_FIND1, L"");
        d.press(VK_BACK);
        EXPECT_NE(d.selected_text(CGeoCalcSelectDlg::IDC_GROUP1), CString());
        EXPECT_EQ(d.selected_text(CGeoCalcSelectDlg::IDC_SYSTEMS1), CString(L"LL-GDA2020"));
        d.click(IDOK);
    });
    session().on<CGeoCalcDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeoCalcDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetSystem(1), CString(L"LL-GDA2020"));
        EXPECT_EQ(dlg->GetSystem(2), found);
        d.click(IDCANCEL);
    });
    CGeoCalcDlg dialog;
    dialog.DoModal();
    EXPECT_EQ(app().GetGeoCalcHorz2(), found);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

}  // namespace
