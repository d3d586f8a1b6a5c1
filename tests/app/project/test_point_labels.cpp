// Point labels over the map: where the name, code and elevation go, which
// points get them, their colour, and the declutter limit.
#include <gtest/gtest.h>

#include "../core/ExchangeProject.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;

namespace {

constexpr int kWidth = 240, kHeight = 300;

struct PointLabels : ::testing::Test {
    ExchangeProject project;
    NDCView* view = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        view = project.app().GetNDCView();
        ASSERT_NE(view, nullptr);
        project.app().SetRedraw(1);
        ASSERT_TRUE(project.app().IsAutoRedraw());
        ASSERT_NE(NDCModel::Get(), nullptr);
        CKestrovaApp& app = project.app();
        app.m_labelId = app.m_labelDesc = app.m_labelElev = 1;
        app.m_labelLOD = 0;
        app.m_hudFontSize = 7;
        app.m_mapColour = 2;
        // The first point fixes the model's origin: the window's middle.
        ASSERT_EQ(project.store_point(L"1", 1000.0, 2000.0, 10.0, L"TREE"), 1);
        view->SetSurfaceSize(CSize(kWidth, kHeight));
        // One model unit a pixel, the origin in the middle.
        view->SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        if (view)
            view->SetSurfaceSize(CSize(0, 0));
        kv::draw::release_font_caches();
    }
    CgPointsKV* group() { return TheLXDoc().GetActivePoints(); }
    // The labels of the active group on a background of that colour.
    kv::draw::OwnedImage Draw(int reset, int mode, COLORREF background = RGB(255, 255, 255))
    {
        kv::draw::OwnedImage image(kWidth, kHeight);
        auto canvas = kv::draw::make_cairo_canvas(image.view());
        CDC dc;
        dc.SetTarget({canvas, {0, 0}, std::nullopt});
        dc.FillSolidRect(0, 0, kWidth, kHeight, background);
        group()->DrawLabels(dc, CSize(kWidth, kHeight), reset, mode);
        canvas->flush();
        return image;
    }
    // Pixels in the rectangle whose colour is not the background.
    static int Ink(const kv::draw::OwnedImage& image, CRect r, COLORREF background = RGB(255, 255, 255))
    {
        int n = 0;
        const auto v = image.view();
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x) {
                if (kv::draw::colorref_of(v.at(x, y)) != background)
                    ++n;
            }
        return n;
    }
    // Pixels in the rectangle whose three channels all pass the test.
    template <class TEST>
    static int Shade(const kv::draw::OwnedImage& image, CRect r, TEST test)
    {
        int n = 0;
        const auto v = image.view();
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x) {
                const COLORREF c = kv::draw::colorref_of(v.at(x, y));
                if (test(GetRValue(c)) && test(GetGValue(c)) && test(GetBValue(c)))
                    ++n;
            }
        return n;
    }
    // Where a point of the job (job units) is drawn.
    static CPoint Pixel(double north, double east)
    {
        NDCModel* model = NDCModel::Get();
        return CPoint(kWidth / 2 + static_cast<int>(model->ModelX(east)),
                      kHeight / 2 - static_cast<int>(model->ModelY(north)));
    }
    // The display scale of the test screen (labels are placed and sized by
    // it).
    int Scale() { return project.app().GetHiDpi() ? project.app().GetHiDpi()->ScaleX(1) : 1; }
    CRect NameBox(CPoint p)
    {
        const int s = Scale();
        return CRect(p.x + 3 * s, p.y - 13 * s, p.x + 40 * s, p.y);
    }
    CRect CodeBox(CPoint p)
    {
        const int s = Scale();
        return CRect(p.x + 3 * s, p.y + s, p.x + 40 * s, p.y + 13 * s);
    }
    CRect ElevationBox(CPoint p)
    {
        const int s = Scale();
        return CRect(p.x - 50 * s, p.y - 13 * s, p.x, p.y);
    }
};

}  // namespace

TEST_F(PointLabels, NameCodeAndElevationBesideThePoint)
{
    ASSERT_EQ(project.store_point(L"2", 1050.0, 1960.0, UNSET_VALUE, CString(CLoadStr(22088)).GetString()), 1);
    ASSERT_EQ(project.store_point(L"3", 1000.0, 2500.0, 5.0, L"FAR"), 1);
    const auto image = Draw(1, 1);
    const CPoint p1 = Pixel(1000.0, 2000.0), p2 = Pixel(1050.0, 1960.0);
    ASSERT_EQ(p1, CPoint(kWidth / 2, kHeight / 2));
    EXPECT_GT(Ink(image, NameBox(p1)), 10);
    EXPECT_GT(Ink(image, CodeBox(p1)), 10);
    EXPECT_GT(Ink(image, ElevationBox(p1)), 10);
    // The placeholder code and the missing elevation give no label.
    EXPECT_GT(Ink(image, NameBox(p2)), 5);
    EXPECT_EQ(Ink(image, CodeBox(p2)), 0);
    EXPECT_EQ(Ink(image, ElevationBox(p2)), 0);
    // Nothing else is drawn: the point outside the window has none.
    const int all = Ink(image, CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(all, Ink(image, NameBox(p1)) + Ink(image, CodeBox(p1)) + Ink(image, ElevationBox(p1)) +
                       Ink(image, NameBox(p2)));

    // Labels are black on the white scheme, white otherwise.
    EXPECT_GT(Shade(image, NameBox(p1), [](int v) { return v < 60; }), 5);
    project.app().m_mapColour = 1;
    const auto dark = Draw(1, 1, RGB(0, 0, 0));
    EXPECT_GT(Shade(dark, NameBox(p1), [](int v) { return v > 195; }), 5);

    // Without any label setting nothing is drawn.
    project.app().m_labelId = project.app().m_labelDesc = project.app().m_labelElev = 0;
    EXPECT_EQ(Ink(Draw(1, 1), CRect(0, 0, kWidth, kHeight)), 0);
}

TEST_F(PointLabels, OnlyTheStationAndBacksightInTheSpecialMode)
{
    ASSERT_EQ(project.store_point(L"STN", 1060.0, 2050.0, 1.0), 1);
    ASSERT_EQ(project.store_point(L"BS", 940.0, 1950.0, 1.0), 1);
    COrientate* orientate = project.app().GetSetupManager()->GetOrientate();
    orientate->stationPoint = project.store()->FindPoint(L"STN");
    orientate->backsightPoint = project.store()->FindPoint(L"BS");
    project.app().SetInstType(2);
    const auto image = Draw(0, 0);
    EXPECT_EQ(Ink(image, NameBox(Pixel(1000.0, 2000.0))), 0);
    EXPECT_GT(Ink(image, NameBox(Pixel(1060.0, 2050.0))), 5);
    EXPECT_GT(Ink(image, NameBox(Pixel(940.0, 1950.0))), 5);
    orientate->stationPoint = nullptr;
    orientate->backsightPoint = nullptr;
}

TEST_F(PointLabels, TheSpecialModeLabelsTheWorkerToolbarsPoint)
{
    ASSERT_EQ(project.store_point(L"Tb7", 1060.0, 2050.0, 1.0), 1);
    ASSERT_EQ(project.store_point(L"OTHER", 940.0, 1950.0, 1.0), 1);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetMapToolbar(), nullptr);
    struct Close {
        CMainFrame* frame;
        ~Close() { frame->ShowMapToolbar(0, nullptr); }
    } close{frame};

    struct Case {
        const wchar_t* barPoint;  // null: no worker tool bar
        bool tb7, other;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {L"TB7", true, false},  // the identifier in another letter case
        {L"tb7", true, false},
        {L"OTHER", false, true},
        {L"", false, false},  // a bar without a point names none
        {L"TB", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barPoint ? c.barPoint : L"(no bar)");
        // The map tool bar works on the position it was opened with.
        Pnt point;
        point.SetIdTxt(c.barPoint ? c.barPoint : L"");
        frame->ShowMapToolbar(c.barPoint ? 1 : 0, c.barPoint ? &point : nullptr);
        ASSERT_EQ(frame->GetWorkerToolbar() != nullptr, c.barPoint != nullptr);
        const auto image = Draw(1, 0);
        EXPECT_EQ(Ink(image, NameBox(Pixel(1060.0, 2050.0))) > 5, c.tb7);
        EXPECT_EQ(Ink(image, NameBox(Pixel(940.0, 1950.0))) > 5, c.other);
        EXPECT_EQ(Ink(image, NameBox(Pixel(1000.0, 2000.0))), 0);
    }
}

TEST_F(PointLabels, TheLabelFontFollowsTheHeadsUpFontSize)
{
    CKestrovaApp& app = project.app();
    app.m_labelDesc = app.m_labelElev = 0;
    ASSERT_EQ(project.store_point(L"WWWWWW", 1040.0, 1900.0, 10.0), 1);
    const CPoint p = Pixel(1040.0, 1900.0);
    // The width of the name's ink, above the point and right of it.
    auto nameWidth = [&](const kv::draw::OwnedImage& image) {
        const auto v = image.view();
        int right = -1;
        for (int y = 0; y <= p.y; ++y)
            for (int x = p.x; x < kWidth; ++x)
                if (kv::draw::colorref_of(v.at(x, y)) != RGB(255, 255, 255))
                    right = std::max(right, x);
        return right - p.x;
    };
    app.SetHudFontSize(7);
    const int small = nameWidth(Draw(1, 1));
    EXPECT_EQ(app.IsHudFontSizeChanged(), 0) << "the font was made for the new size";
    app.SetHudFontSize(12);
    EXPECT_EQ(app.IsHudFontSizeChanged(), 1);
    const int large = nameWidth(Draw(1, 1));
    EXPECT_EQ(app.IsHudFontSizeChanged(), 0);
    EXPECT_GT(small, 10);
    EXPECT_GT(large, small * 3 / 2) << small << " " << large;
    // Back to the small size: the font is made anew again.
    app.SetHudFontSize(7);
    EXPECT_NEAR(nameWidth(Draw(1, 1)), small, 1);
}

TEST_F(PointLabels, DeclutterGivesUpAtTheSeventySecondPoint)
{
    // 240 x 300 pixels hold 72 points at one per 1000 square pixels (at
    // scale 1; the limit grows with the scale).
    for (int i = 2; i <= 80; ++i)
        ASSERT_EQ(project.store_point(CString(std::to_wstring(i).c_str()), 1000.0 + (i % 9) * 10.0,
                                      2000.0 + (i / 9) * 10.0 - 40.0, 1.0),
                  1);
    project.app().m_labelLOD = 1;
    EXPECT_EQ(Ink(Draw(1, 1), CRect(0, 0, kWidth, kHeight)), 0);
    const int limit = kWidth * kHeight / project.app().GetHiDpi()->ScaleX(1000);
    EXPECT_EQ(limit, 72 / Scale());
    EXPECT_EQ(CgPointsKV::GetLabelCounter(), limit);
    // The counter runs on over the groups drawn without a reset.
    Draw(0, 1);
    EXPECT_EQ(CgPointsKV::GetLabelCounter(), limit + 1);
    // Declutter off: every point is labelled.
    project.app().m_labelLOD = 0;
    EXPECT_GT(Ink(Draw(1, 1), CRect(0, 0, kWidth, kHeight)), 500);
    // The special mode never gives up.
    project.app().m_labelLOD = 1;
    EXPECT_EQ(Ink(Draw(1, 0), CRect(0, 0, kWidth, kHeight)), 0);
    EXPECT_EQ(CgPointsKV::GetLabelCounter(), 0);
}

// Labels are found through the map's markers: a point stored, moved or
// deleted after a redraw is labelled where its marker now is, and nowhere
// else; the marker's point is found again after each change.
TEST_F(PointLabels, LabelsFollowTheMarkersThroughStoresMovesAndDeletes)
{
    CKestrovaApp& app = project.app();
    app.m_labelDesc = app.m_labelElev = 0;
    ASSERT_EQ(project.store_point(L"2", 1050.0, 2050.0, 1.0), 1);
    const CPoint p1 = Pixel(1000.0, 2000.0), p2 = Pixel(1050.0, 2050.0);
    auto image = Draw(1, 1);
    ASSERT_GT(Ink(image, NameBox(p1)), 5);
    ASSERT_GT(Ink(image, NameBox(p2)), 5);

    // Stored since: a marker the labels have not seen.
    ASSERT_EQ(project.store_point(L"3", 960.0, 1940.0, 1.0), 1);
    const CPoint p3 = Pixel(960.0, 1940.0);
    image = Draw(1, 1);
    EXPECT_GT(Ink(image, NameBox(p3)), 5);

    // Moved: its marker is made anew at the new place.
    ASSERT_EQ(project.store_point(L"2", 1080.0, 1920.0, 1.0), 1);
    const CPoint moved = Pixel(1080.0, 1920.0);
    image = Draw(1, 1);
    EXPECT_EQ(Ink(image, NameBox(p2)), 0);
    EXPECT_GT(Ink(image, NameBox(moved)), 5);

    // Deleted: its marker goes, and its label with it.
    CgPointKV* three = project.store()->FindPoint(L"3");
    ASSERT_NE(three, nullptr);
    project.store()->DeletePoint(three, 0);
    image = Draw(1, 1);
    EXPECT_EQ(Ink(image, NameBox(p3)), 0);
    EXPECT_GT(Ink(image, NameBox(p1)), 5);
    EXPECT_GT(Ink(image, NameBox(moved)), 5);
    const int all = Ink(image, CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(all, Ink(image, NameBox(p1)) + Ink(image, NameBox(moved)));

    // The marker of each point leads back to it.
    CgPointsKV* points = group();
    for (const wchar_t* name : {L"1", L"2"}) {
        CgPointKV* point = points->FindPoint(name);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(points->FindPointByKey(point->getNDCkey()), point) << CString(name).GetString();
    }
    EXPECT_EQ(points->FindPointByKey(0), nullptr);
}
