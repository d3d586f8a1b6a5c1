// The details dialog of a coordinate system: each value kind shown and
// read, the flattening from the radii, a definition built and refused, and
// the dialog new and read-only, with pictures, and every row reached on the
// screens the program runs on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeocsDetailsDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

struct Details : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(project.folder.programs / "mapping");
        folder = CString::FromUtf8((project.folder.programs / "mapping").string());
        CGeoCoordSys().SetDictionaryFolder(folder);
    }
    void TearDown() override
    {
        CGeoCoordSys::ClearDefinitionCache();
        kv::draw::release_font_caches();
    }
    CString folder;
};

TEST_F(Details, EachKindIsShownAndReadAsTyped)
{
    const struct {
        int kind;
        const wchar_t* typed;
        double value;  // radians for the angles
        const wchar_t* shown;
    } cases[] = {
        {1, L"12.3456", 12.3456, L"12.346"},
        {2, L"0.9996", 0.9996, L"0.999600"},
        {3, L"W117\u00B015'00\"", -117.25 * kRad, L"W117\u00B015'00.00000\""},
        {3, L"e12\u00B030'00\"", 12.5 * kRad, L"E12\u00B030'00.00000\""},
        {4, L"s33\u00B030'00\"", -33.5 * kRad, L"S33\u00B030'00.00000\""},
        {5, L"11", 11.0, L"11"},
        {6, L"298.257223563", 1.0 / 298.257223563, L"298.257224"},
        // Arc seconds as shown, with or without the seconds sign.
        {7, L"1.5\"", 1.5, L"1.500000\""},
        {7, L"-0.25", -0.25, L"-0.250000\""},
        {1, L"20ft", 6.096, L"6.096"},
        {5, L"-1", -1.0, L"-1"},
    };
    for (const auto& c : cases) {
        CGeocsField f;
        f.Init(20, L"label", c.kind);
        EXPECT_EQ(CGeocsDetailsDlg::ApplyText(f, c.typed), 1) << CString(c.typed).ToUtf8();
        EXPECT_EQ(f.IsSet(), 1);
        EXPECT_NEAR(f.GetValue(), c.value, 1e-12) << CString(c.typed).ToUtf8();
        EXPECT_EQ(f.Format(), CString(c.shown)) << CString(c.typed).ToUtf8();
        // The shown text read back changes nothing; an empty one clears.
        const double kept = f.GetValue();
        EXPECT_EQ(f.SetFromText(f.Format()), 1);
        EXPECT_EQ(f.GetValue(), kept);
        EXPECT_EQ(f.SetFromText(L""), 1);
        EXPECT_EQ(f.IsSet(), 0);
    }
    CGeocsField flat;
    flat.Init(206, L"f", 6);
    EXPECT_EQ(flat.Format(), CString(CLoadStr(15473)));
    CGeocsField unknown;
    unknown.Init(1, L"x", 9);
    EXPECT_EQ(unknown.SetFromText(L"1"), 0);
}

// What a surveyor mistypes in a user system's values is refused whole: the
// text stays as the refused entry, the value in force is the one before it,
// and the reason is told. A 0.5" rotation moves a point about 15 m, a
// factor of "2ft" is no 0.6096.
TEST_F(Details, MistypedValuesAreRefusedAndTheValueInForceKept)
{
    const struct {
        int kind;
        const wchar_t* good;  // read first: the value in force
        const wchar_t* typed;
    } cases[] = {
        {7, L"0.25", L"1,5"},          {7, L"0.25", L"12abc"},     {7, L"0.25", L"5m5"},
        {7, L"0.25", L"1.5s"},         {7, L"0.25", L"-0.25w"},    {7, L"0.25", L"1'234.5"},
        {1, L"6378137", L"6378137,5"}, {1, L"6378137", L"12abc"},  {1, L"6378137", L"1'234.5"},
        {1, L"6378137", L"5m5"},       {1, L"-120.5", L"100000000"},
        {2, L"0.9996", L"2ft"},        {2, L"0.9996", L"0,9996"},  {2, L"0.9996", L"1.2.3"},
        {2, L"-1.5", L"5m5"},
        {5, L"11", L"1,5"},            {5, L"11", L"12abc"},       {5, L"11", L"11.5"},
        {5, L"11", L"N"},
        {0, L"0\u00B030'00\"", L"1,5"}, {0, L"0\u00B030'00\"", L"45 60"},
        {3, L"W117\u00B015'00\"", L"N117"}, {3, L"W117\u00B015'00\"", L"117w5"},
        {3, L"W117\u00B015'00\"", L"-117 W"},
        {4, L"S33\u00B030'00\"", L"E33"}, {4, L"S33\u00B030'00\"", L"N95"},
        {4, L"S33\u00B030'00\"", L"33,5S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        CGeocsField f;
        f.Init(109, L"Rotation X", c.kind);
        ASSERT_EQ(CGeocsDetailsDlg::ApplyText(f, c.good), 1);
        const double kept = f.GetValue();
        const CString shown = f.Format();
        CString why;
        EXPECT_EQ(CGeocsDetailsDlg::ApplyText(f, c.typed, &why), -1);
        EXPECT_FALSE(why.IsEmpty());
        EXPECT_EQ(f.GetValue(), kept);
        EXPECT_EQ(f.IsSet(), 1);
        EXPECT_EQ(f.Format(), shown);
        EXPECT_EQ(f.GetRefusedText(), CString(c.typed));
        // A text that reads replaces the refused one.
        EXPECT_EQ(CGeocsDetailsDlg::ApplyText(f, c.good), 1);
        EXPECT_TRUE(f.GetRefusedText().IsEmpty());
    }
}

// A datum's scale is parts per million, a few of them: one no datum has
// (a ratio typed as if it were parts per million, 1e8) is refused with the
// range; values at and inside its ends are taken.
TEST_F(Details, ADatumScaleNoDatumHasIsRefusedWithItsRange)
{
    const struct {
        const wchar_t* typed;
        int result;
    } cases[] = {{L"4.5", 1},     {L"-1000", 1}, {L"1000", 1},      {L"1000.001", -1},
                 {L"100000000", -1}, {L"-99999", -1}, {L"1.0000045e6", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        CGeocsField f;
        f.Init(112, L"Scale factor", 2);
        ASSERT_EQ(CGeocsDetailsDlg::ApplyText(f, L"-2.5"), 1);
        CString why;
        EXPECT_EQ(CGeocsDetailsDlg::ApplyText(f, c.typed, &why), c.result);
        if (c.result == 1)
            continue;
        EXPECT_EQ(f.GetValue(), -2.5);
        EXPECT_GE(why.Find(L"-1000"), 0) << why.ToUtf8();
        EXPECT_GE(why.Find(L" 1000"), 0) << why.ToUtf8();
        EXPECT_GE(why.Find(c.typed), 0) << why.ToUtf8();
    }
    // Another factor (a projection's scale) knows no such range here.
    CGeocsField projection;
    projection.Init(22, L"Scale factor", 2);
    EXPECT_EQ(CGeocsDetailsDlg::ApplyText(projection, L"0.9996"), 1);
}

// Through the dialog: a rotation typed "1,5" is told, stays in its row as
// typed, and OK stores nothing while it is there.
TEST_F(Details, ARefusedRotationStaysInItsRowAndStopsTheStore)
{
    session().on<CGeocsDetailsDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeocsDetailsDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        dlg->SetDatumTechnique(3);
        d.wnd()->SendMessage(WM_USER + 2003, 0, 0);
        session().pump();
        CGeocsField* rotation = dlg->FindField(109);
        ASSERT_NE(rotation, nullptr);
        ASSERT_NE(rotation->GetItem(), nullptr);
        kv::kits::test::edit_item(session(), dlg->GetTree(), rotation->GetItem(), L"0.5");
        EXPECT_EQ(rotation->GetValue(), 0.5);
        CString said;
        session().on<CPrompt>([&](WindowDriver& p) {
            said = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        kv::kits::test::edit_item(session(), dlg->GetTree(), rotation->GetItem(), L"1,5");
        EXPECT_NE(said.Find(L"1,5"), -1) << said.ToUtf8();
        EXPECT_NE(said.Find(rotation->GetLabel()), -1) << said.ToUtf8();
        auto* item = dynamic_cast<COptionTreeItemEdit*>(rotation->GetItem());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetText(), CString(L"1,5"));
        EXPECT_EQ(rotation->GetValue(), 0.5);
        // OK tells the refused row again and stores nothing.
        d.type(CGeocsDetailsDlg::IDC_KEY, L"SITE:ROT");
        said.Empty();
        session().on<CPrompt>([&](WindowDriver& p) {
            said = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_NE(said.Find(L"1,5"), -1) << said.ToUtf8();
        EXPECT_EQ(dlg->IsStored(), 0);
        d.click(IDCANCEL);
    });
    CGeocsDetailsDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(Details, RadiiTypedGiveTheFlattening)
{
    CGeocsDetailsDlg dlg;
    dlg.BuildFields();
    CGeocsField* a = dlg.FindField(204);
    CGeocsField* b = dlg.FindField(205);
    CGeocsField* f = dlg.FindField(206);
    ASSERT_TRUE(a && b && f);
    EXPECT_EQ(CGeocsDetailsDlg::ApplyText(*a, L"6378137"), 1);
    EXPECT_EQ(f->IsSet(), 0);
    EXPECT_EQ(CGeocsDetailsDlg::ApplyText(*b, L"6356752.314245"), 1);
    EXPECT_EQ(f->Format(), CString(L"298.257224"));
    EXPECT_EQ(CGeocsDetailsDlg::ApplyText(*b, L"0"), 1);
    EXPECT_EQ(f->IsSet(), 0);
    EXPECT_EQ(f->Format(), CString(CLoadStr(15473)));
}

TEST_F(Details, ADefinitionIsBuiltOnlyWhenCompleteAndValid)
{
    CGeocsDetailsDlg dlg;
    dlg.BuildFields();
    CString text;
    int code = 0;
    // The key first, then the projection.
    dlg.SetDescription(L"Site grid");
    EXPECT_EQ(dlg.BuildDefinition(text, code), 0);
    EXPECT_EQ(code, 11);
    dlg.SetKey(L"SITE:TM");
    EXPECT_EQ(dlg.BuildDefinition(text, code), 0);
    EXPECT_EQ(code, 17);
    EXPECT_EQ(text, CString(CLoadStr(15468)));
    dlg.SetProjection(3);
    EXPECT_EQ(dlg.BuildDefinition(text, code), 0);
    EXPECT_EQ(code, 20);
    EXPECT_EQ(text, CString(CLoadStr(15469)) + CString(CLoadStr(15412)));
    const std::pair<int, const wchar_t*> projection[] = {
        {20, L"W117\u00B000'00\""}, {21, L"N0\u00B000'00\""}, {22, L"0.9996"}, {29, L"500000"}, {30, L"0"}};
    for (const auto& [id, typed] : projection)
        ASSERT_EQ(CGeocsDetailsDlg::ApplyText(*dlg.FindField(id), typed), 1);
    EXPECT_EQ(dlg.BuildDefinition(text, code), 0);
    EXPECT_EQ(code, 114);
    dlg.SetDatumTechnique(11);
    for (int id : {106, 107, 108})
        ASSERT_EQ(CGeocsDetailsDlg::ApplyText(*dlg.FindField(id), L"0"), 1);
    EXPECT_EQ(dlg.BuildDefinition(text, code), 0);
    EXPECT_EQ(code, 204);
    ASSERT_EQ(CGeocsDetailsDlg::ApplyText(*dlg.FindField(204), L"6378137"), 1);
    ASSERT_EQ(CGeocsDetailsDlg::ApplyText(*dlg.FindField(205), L"6356752.314245"), 1);
    ASSERT_EQ(dlg.BuildDefinition(text, code), 1) << text.ToUtf8();
    std::unique_ptr<CGeoCoordSys> result(dlg.GetResult());
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->GetCsdef()->prj_prm[0], -117.0, 1e-12);
    EXPECT_EQ(result->GetCsdef()->scl_red, 0.9996);
    EXPECT_EQ(result->GetDtdef()->to84_via, 11);
    EXPECT_NEAR(1.0 / result->GetEldef()->flat, 298.257223563, 1e-6);
}

TEST_F(Details, NewSystemThroughTheDialogAndAReadOnlyViewThatOnlyCloses)
{
    kv::screen::WindowSurfaces surfaces;
    session().on<CGeocsDetailsDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeocsDetailsDlg*>(d.wnd());
        EXPECT_EQ(dlg->GetTitle(), CString(CLoadStr(15456)));
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/geocs_details_new.png"));
        // A key and a description, nothing chosen: the projection is asked
        // for first.
        d.type(CGeocsDetailsDlg::IDC_KEY, L"SITE:NEW");
        d.type(CGeocsDetailsDlg::IDC_DESCRIPTION, L"Site");
        CString said;
        session().on<CPrompt>([&](WindowDriver& p) {
            said = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_EQ(said, CString(CLoadStr(15468)));
        EXPECT_EQ(dlg->IsStored(), 0);
        d.click(IDCANCEL);
    });
    {
        CGeocsDetailsDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    // A predefined system, viewed: every value shown, OK only closes.
    CGeoCoordSys utm;
    utm.SetDictionaryFolder(folder);
    utm.SetName(L"UTM84-11N");
    session().on<CGeocsDetailsDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeocsDetailsDlg*>(d.wnd());
        EXPECT_EQ(dlg->GetTitle(), CString(CLoadStr(15458)));
        ASSERT_NE(dlg->FindField(22), nullptr);
        EXPECT_EQ(dlg->FindField(22)->Format(), CString(L"0.999600"));
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/geocs_details_view.png"));
        d.click(IDCANCEL);
    });
    {
        CGeocsDetailsDlg dialog;
        dialog.Load(&utm, 1);
        dialog.DoModal();
        EXPECT_EQ(dialog.IsStored(), 0);
    }

    // A user-defined system, viewed: OK closes and the dictionary keeps the
    // record as it was.
    ASSERT_EQ(kvtest::file_user_system(folder, "VIEW:1", 1234.5), 1);
    CGeoCoordSys user;
    user.SetDictionaryFolder(folder);
    user.SetName(L"VIEW:1");
    session().on<CGeocsDetailsDlg>([&](WindowDriver& d) {
        EXPECT_EQ(dynamic_cast<CGeocsDetailsDlg*>(d.wnd())->GetTitle(), CString(CLoadStr(15457)));
        d.click(IDOK);
    });
    {
        CGeocsDetailsDlg dialog;
        dialog.Load(&user, 1);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.IsStored(), 0);
    }
    cs_Csdef_* kept = CS_csdef("VIEW:1");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->x_off, 1234.5);
    CS_free(kept);
}

}  // namespace

namespace {

struct DetailsOnScreen : kvtest::ProjectFrameTest, ::testing::WithParamInterface<std::pair<int, int>> {
    DetailsOnScreen() : ProjectFrameTest(GetParam().first, GetParam().second) {}
};

// On the screens the program runs on, the definition of a Lambert zone in
// US survey feet has more rows than its tree shows: a scroll bar says so,
// and taps on it bring the last rows (false easting and northing) into
// view. The ellipsoid's third value is shown as what it is, 1/f.
TEST_P(DetailsOnScreen, EveryRowCanBeScrolledIntoViewByTheBar)
{
    std::filesystem::create_directories(project.folder.programs / "mapping");
    const CString folder = CString::FromUtf8((project.folder.programs / "mapping").string());
    CGeoCoordSys().SetDictionaryFolder(folder);
    CGeoCoordSys zone;
    zone.SetDictionaryFolder(folder);
    zone.SetName(L"NAD83.CA-5-ftUS");
    kv::screen::WindowSurfaces surfaces;
    const std::string size = std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second);
    session().on<CGeocsDetailsDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CGeocsDetailsDlg*>(d.wnd());
        ASSERT_NE(dlg, nullptr);
        COptionTree& tree = dlg->GetTree();
        session().pump();
        CGeocsField* flattening = dlg->FindField(206);
        ASSERT_NE(flattening, nullptr);
        EXPECT_EQ(flattening->Format(), CString(L"298.257222"));
        EXPECT_NE(flattening->GetLabel().Find(L"nverse"), -1) << flattening->GetLabel().ToUtf8();
        if (GetParam().first == 800) {
            EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                                  std::string(KV_TEST_DATA_DIR) + "/pictures/geocs_details_" + size +
                                                      ".png"));
        }
        CRect view;
        tree.GetClientRect(&view);
        auto shown = [&](int id) {
            CGeocsField* f = dlg->FindField(id);
            if (!f || !f->GetItem())
                return false;
            const CRect row = tree.GetItemRect(f->GetItem());
            return !row.IsRectEmpty() && row.top >= 0 && row.bottom <= view.bottom;
        };
        ASSERT_FALSE(shown(29) && shown(30)) << "the rows all fit: nothing to scroll on " << size;
        const CRect bar = d.scroll_bar(CGeocsDetailsDlg::IDC_TREE, SB_VERT);
        ASSERT_FALSE(bar.IsRectEmpty()) << "no scroll bar says there are more rows";
        // Taps low on the bar's track, as a surveyor pages down.
        for (int page = 0; page < 10 && !(shown(29) && shown(30)); ++page) {
            d.tap(bar.CenterPoint().x, bar.bottom - bar.Width() - 4);
            session().pump();
        }
        EXPECT_TRUE(shown(29));
        EXPECT_TRUE(shown(30));
        d.click(IDCANCEL);
    });
    CGeocsDetailsDlg dialog;
    dialog.Load(&zone, 1);
    dialog.DoModal();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, DetailsOnScreen,
                         ::testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
