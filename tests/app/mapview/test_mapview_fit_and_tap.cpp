// The map of the running program at the handheld's sizes: Fit frames every
// point with its name inside the part of the map the bars leave free, and a
// tap marks and stores the very place under the stylus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../core/ExchangeProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"

namespace {

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{640, 480}, {800, 600}, {480, 640}};

struct OpenMap {
    explicit OpenMap(const Screen& s) : project("Site", std::string(), s.width, s.height)
    {
        EXPECT_TRUE(project.opened);
        app().OnProjectOpened(nullptr);
        project.session().pump();
        frame = dynamic_cast<CMainFrame*>(app().m_pMainWnd);
        view = frame ? dynamic_cast<CKestrovaView*>(frame->GetActiveView()) : nullptr;
        map = app().GetNDCView();
    }
    CKestrovaApp& app() { return project.app(); }
    // The point's place on the map window, in its pixels.
    bool pixel_of(double n, double e, double z, CPoint& out)
    {
        NDCModel* model = NDCModel::Get();
        if (!model)
            return false;
        const nvgraphics::Point3 p{static_cast<float>(model->OffsetX(e)), static_cast<float>(model->OffsetY(n)),
                                   static_cast<float>(model->OffsetZ(z))};
        // Through the camera as the map is drawn by it.
        map->Camera();
        return map->ProjectToWindow(p, out);
    }
    void tap(CPoint p)
    {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        project.session().pump();
    }

    kvtest::ExchangeProject project;
    CMainFrame* frame = nullptr;
    CKestrovaView* view = nullptr;
    NDCView* map = nullptr;
};

struct Keyed {
    const wchar_t* name;
    double n, e, z;
};

}  // namespace

// A job taller than wide and one wider than tall, its top point named with
// the longest name: after Fit each mark with its name, standing above and
// right of it in the map font, lies inside the map window, and the window
// lies clear of every bar the frame shows.
TEST(MapFit, EveryPointAndItsNameStayOnTheFreeMap)
{
    const Keyed tall[] = {{L"1", 5000, 1000, 10}, {L"2", 5180, 1020, 11}, {L"BM-NORTH", 5400, 1010, 12},
                          {L"4", 5010, 1060, 10}};
    const Keyed wide[] = {{L"1", 5000, 1000, 10}, {L"CP22", 5030, 1400, 11}, {L"3", 4990, 1200, 12},
                          {L"TOP", 5045, 1100, 10}};
    for (const Screen& s : kScreens)
        for (const auto* job : {&tall, &wide}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + (job == &tall ? " tall" : " wide"));
            OpenMap m(s);
            ASSERT_NE(m.map, nullptr);
            ASSERT_NE(m.view, nullptr);
            for (const Keyed& k : *job)
                ASSERT_EQ(m.project.store_point(k.name, k.n, k.e, k.z), 1);
            m.view->FitToExtents();
            m.project.session().pump();
            CRect client;
            m.view->GetClientRect(&client);
            ASSERT_GT(client.Width(), 100);
            // The map window is what the bars leave: none of them lies over it.
            CRect mapOnScreen = client;
            m.view->ClientToScreen(&mapOnScreen);
            for (HWND w = ::GetWindow(m.frame->m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
                if (w == m.view->m_hWnd || !::IsWindowVisible(w))
                    continue;
                CRect bar, overlap;
                ::GetWindowRect(w, &bar);
                EXPECT_FALSE(overlap.IntersectRect(&bar, &mapOnScreen)) << "a bar lies over the map";
            }
            // The names are measured in the map font: 9 design pixels high.
            const CHiDpi* dpi = m.app().GetHiDpi();
            CFont font;
            LOGFONT lf{};
            lf.lfHeight = -dpi->ScaleY(9);
            wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
            font.CreateFontIndirect(&lf);
            CClientDC dc(m.view);
            CFont* old = dc.SelectObject(&font);
            for (const Keyed& k : *job) {
                CPoint p;
                ASSERT_TRUE(m.pixel_of(k.n, k.e, k.z, p));
                const CSize name = dc.GetTextExtent(CString(k.name));
                const CRect label(p.x, p.y - name.cy - dpi->ScaleY(2), p.x + dpi->ScaleX(3) + name.cx, p.y);
                const int halfMark = dpi->ScaleX(4);
                EXPECT_GE(p.x - halfMark, client.left) << CString(k.name).ToUtf8();
                EXPECT_LE(p.y + halfMark, client.bottom) << CString(k.name).ToUtf8();
                EXPECT_GE(label.top, client.top) << CString(k.name).ToUtf8() << "'s name is cut off at the top";
                EXPECT_LE(label.right, client.right) << CString(k.name).ToUtf8() << "'s name is cut off at the right";
            }
            dc.SelectObject(old);
            // The job still fills the map: Fit leaves no more room than it needs.
            CPoint a;
            double lowY = 1e9, highY = -1e9, lowX = 1e9, highX = -1e9;
            for (const Keyed& k : *job) {
                ASSERT_TRUE(m.pixel_of(k.n, k.e, k.z, a));
                lowX = std::min<double>(lowX, a.x);
                highX = std::max<double>(highX, a.x);
                lowY = std::min<double>(lowY, a.y);
                highY = std::max<double>(highY, a.y);
            }
            EXPECT_TRUE(highX - lowX > 0.6 * client.Width() || highY - lowY > 0.6 * client.Height());
        }
}

// A tap on the empty map of a new job, with position picks on: the map tool
// bar marks the place and the mark stands on the pixel tapped; the place
// stored as a point and tapped again gives back the point's coordinates
// within the ground size of a pixel.
TEST(MapTap, APlaceTappedIsMarkedAndPickedWhereTapped)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        OpenMap m(s);
        ASSERT_NE(m.map, nullptr);
        ASSERT_NE(m.view, nullptr);
        m.app().m_positionPick = 1;
        m.frame->SetUIMode(3);
        m.view->SetSelectOperator(1);
        auto* op = dynamic_cast<NDCOpSelectAperture*>(m.map->GetOperator());
        ASSERT_NE(op, nullptr);
        CRect client;
        m.view->GetClientRect(&client);
        const CPoint tapped(client.Width() / 2 - 37, client.Height() / 2 + 29);
        m.tap(tapped);
        ASSERT_TRUE(op->HasPickedPosition());
        const double e = op->GetPickedPosition()[0], n = op->GetPickedPosition()[1], z = op->GetPickedPosition()[2];
        EXPECT_EQ(m.frame->GetUIMode(), 19) << "the map tool bar did not open";
        // The bar's mark fixed the drawing's origin: the view kept its place.
        CPoint marked;
        ASSERT_TRUE(m.pixel_of(n, e, z, marked));
        EXPECT_LE(std::abs(marked.x - tapped.x), 1) << marked.x;
        EXPECT_LE(std::abs(marked.y - tapped.y), 1) << marked.y;
        // Stored and tapped again: the point's coordinates come back.
        ASSERT_EQ(m.project.store_point(L"T1", n, e, z), 1);
        const double groundPerPixel = m.map->Camera().width / client.Width();
        m.tap(tapped);
        ASSERT_TRUE(op->HasPickedPosition());
        EXPECT_NEAR(op->GetPickedPosition()[0], e, groundPerPixel);
        EXPECT_NEAR(op->GetPickedPosition()[1], n, groundPerPixel);
        m.frame->ShowMapToolbar(0, nullptr);
        m.project.session().pump();
    }
}

namespace {

// The sides of the square a-b-c-d (a to b east, a to d north) in pixels.
struct Sides {
    double across, up;
};
Sides SquareSides(OpenMap& m, const Keyed (&square)[4])
{
    CPoint p[4];
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m.pixel_of(square[i].n, square[i].e, square[i].z, p[i]));
    return {std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), std::hypot(p[3].x - p[0].x, p[3].y - p[0].y)};
}

}  // namespace

// A square of four points keyed into a new job is drawn square, as it comes
// and after Fit, and stays square when a tap opens the map tool bar and the
// map window loses the bar's height; with the bar open a tap is marked on
// the pixel tapped, and a tap on a corner picks that corner.
TEST(MapShape, OneScaleAcrossAndUpWhateverTheMapWindowsSize)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        OpenMap m(s);
        ASSERT_NE(m.map, nullptr);
        ASSERT_NE(m.view, nullptr);
        // The frame of these tests lays no bars out: the map window is given
        // the room the running program's bars leave it (the instrument bar
        // beside it, the title and the topo bars above and below), a shape
        // other than the screen's.
        m.view->MoveWindow(0, 0, s.width - 104, s.height - 200);
        m.project.session().pump();
        ASSERT_EQ(m.project.store_point(L"SW", 5000, 1000, 10), 1);
        m.project.session().pump();
        // A side a third of the map as it is shown, so a pixel is small beside it.
        const NDCCamera& field = m.map->Camera();
        const double side = std::floor(std::min(field.width, field.height) / 3.0 * 1000.0) / 1000.0;
        ASSERT_GT(side, 0.0);
        const Keyed square[4] = {{L"SW", 5000, 1000, 10},
                                 {L"SE", 5000, 1000 + side, 10},
                                 {L"NE", 5000 + side, 1000 + side, 10},
                                 {L"NW", 5000 + side, 1000, 10}};
        for (int i = 1; i < 4; ++i)
            ASSERT_EQ(m.project.store_point(square[i].name, square[i].n, square[i].e, square[i].z), 1);
        m.project.session().pump();
        Sides before = SquareSides(m, square);
        EXPECT_GT(before.across, 20.0);
        EXPECT_NEAR(before.across, before.up, 1.0) << "as the job comes";
        m.view->FitToExtents();
        m.project.session().pump();
        before = SquareSides(m, square);
        EXPECT_NEAR(before.across, before.up, 1.0) << "after Fit";

        CRect closed;
        m.view->GetClientRect(&closed);
        m.app().m_positionPick = 1;
        m.frame->SetUIMode(3);
        m.view->SetSelectOperator(1);
        auto* op = dynamic_cast<NDCOpSelectAperture*>(m.map->GetOperator());
        ASSERT_NE(op, nullptr);
        CPoint sw;
        ASSERT_TRUE(m.pixel_of(square[0].n, square[0].e, square[0].z, sw));
        // An empty place inside the square opens the bar.
        m.tap(CPoint(sw.x + static_cast<int>(before.across / 2), sw.y - static_cast<int>(before.up / 3)));
        ASSERT_EQ(m.frame->GetUIMode(), 19) << "the map tool bar did not open";
        // ... and the map window loses the bar's height.
        m.view->MoveWindow(0, 0, closed.Width(), closed.Height() - 100);
        m.project.session().pump();
        CRect open;
        m.view->GetClientRect(&open);
        EXPECT_LT(open.Height(), closed.Height()) << "the bar takes no room from the map";
        const Sides after = SquareSides(m, square);
        EXPECT_NEAR(after.across, after.up, 1.0) << "with the bar open";
        // The scale stays as it was: the drawing does not jump as the bar opens.
        EXPECT_NEAR(after.across, before.across, 1.0);

        // With the bar open: a tap is marked where it was made ...
        const CPoint tapped(open.Width() / 2 + 23, open.Height() / 2 - 17);
        m.tap(tapped);
        ASSERT_TRUE(op->HasPickedPosition());
        CPoint marked;
        ASSERT_TRUE(m.pixel_of(op->GetPickedPosition()[1], op->GetPickedPosition()[0], op->GetPickedPosition()[2],
                               marked));
        EXPECT_LE(std::abs(marked.x - tapped.x), 1) << marked.x << " for " << tapped.x;
        EXPECT_LE(std::abs(marked.y - tapped.y), 1) << marked.y << " for " << tapped.y;
        // ... and a tap on a corner's pixel picks that corner.
        const double groundPerPixel = m.map->Camera().width / open.Width();
        EXPECT_NEAR(groundPerPixel, m.map->Camera().height / open.Height(), 1e-6 * side);
        CPoint ne;
        ASSERT_TRUE(m.pixel_of(square[2].n, square[2].e, square[2].z, ne));
        m.tap(ne);
        ASSERT_TRUE(op->HasPickedPosition());
        EXPECT_NEAR(op->GetPickedPosition()[0], square[2].e, groundPerPixel);
        EXPECT_NEAR(op->GetPickedPosition()[1], square[2].n, groundPerPixel);
        m.frame->ShowMapToolbar(0, nullptr);
        m.project.session().pump();
    }
}

// A project opens fitted while its map still has the whole screen; then the
// bars take their room. The fitted field stays whole in the smaller window,
// however its shape changed; once a pixel has been read as a place, a resize
// keeps the scale instead (the case above).
TEST(MapShape, AFittedMapKeepsEveryPointWhenTheBarsTakeTheirRoom)
{
    const Keyed job[] = {{L"1", 1000, 1000, 0}, {L"2", 1300, 1400, 0}, {L"3", 1000, 1400, 0}, {L"4", 1200, 1100, 0}};
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        OpenMap m(s);
        ASSERT_NE(m.view, nullptr);
        for (const Keyed& k : job)
            ASSERT_EQ(m.project.store_point(k.name, k.n, k.e, k.z), 1);
        m.view->FitToExtents();
        m.project.session().pump();
        // Wider than tall, then taller than wide: each cuts one way.
        for (const CSize room : {CSize(s.width - 104, s.height - 192), CSize(s.width / 2, s.height - 40)}) {
            m.view->MoveWindow(0, 0, room.cx, room.cy);
            m.project.session().pump();
            CRect client;
            m.view->GetClientRect(&client);
            for (const Keyed& k : job) {
                CPoint p;
                ASSERT_TRUE(m.pixel_of(k.n, k.e, k.z, p)) << k.name;
                EXPECT_TRUE(p.x >= 0 && p.x < client.Width() && p.y >= 0 && p.y < client.Height())
                    << "point " << k.name << " at " << p.x << "," << p.y << " outside " << client.Width() << "x"
                    << client.Height();
            }
        }
    }
}
