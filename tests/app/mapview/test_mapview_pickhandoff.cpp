// A tap on the running program's map: what the main window receives for the
// pick mode and the user-interface mode it is in. The points are stored in
// the project and drawn as the program draws them (each marker in its code's
// style under the point group), at the handheld's landscape sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../mainframe/ProjectFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "model/Object.h"
#include "ui/CHiDpi.h"

namespace {

// Stands for a tool that asked the map for a point.
struct Requester : Object {
    Requester() : Object(nullptr) {}
    void InputCallback(int code, void* data, LONG, DWORD kind) override
    {
        ++calls;
        lastCode = code;
        lastData = data;
        lastKind = kind;
    }
    int calls = 0, lastCode = 0;
    void* lastData = nullptr;
    DWORD lastKind = 0;
};

// The project's map with points stored in it and fitted to them.
struct StoredMap {
    explicit StoredMap(kvtest::ProjectFrameTest& t) : test(t) {}
    void Open()
    {
        view = dynamic_cast<CKestrovaView*>(test.frame()->GetActiveView());
        map = test.app().GetNDCView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(map, nullptr);
    }
    CgPointKV* Store(const wchar_t* name, double n, double e, double z, const wchar_t* code)
    {
        EXPECT_EQ(test.project.store_point(name, n, e, z, code), 1) << CString(name).ToUtf8();
        return test.project.store() ? test.project.store()->FindPoint(name) : nullptr;
    }
    void Fit()
    {
        view->FitToExtents();
        test.session().pump();
    }
    // The pixel of the map window a place of the project is drawn on.
    CPoint At(double n, double e, double z)
    {
        NDCModel* model = NDCModel::Get();
        CPoint p(-1, -1);
        if (!model)
            return p;
        map->Camera();
        EXPECT_TRUE(map->ProjectToWindow({static_cast<float>(model->OffsetX(e)), static_cast<float>(model->OffsetY(n)),
                                          static_cast<float>(model->OffsetZ(z))},
                                         p));
        return p;
    }
    CPoint At(const CgPointKV& p) { return At(p.getNorthing(), p.getEasting(), p.getElevation()); }
    void Tap(CPoint p)
    {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        test.session().pump();
    }

    kvtest::ProjectFrameTest& test;
    CKestrovaView* view = nullptr;
    NDCView* map = nullptr;
};

struct PickHandOff : kvtest::ProjectFrameTest {
    PickHandOff() : ProjectFrameTest(640, 480) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProjectFrameTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(m.Open());
        point = m.Store(L"P7", 2000, 1000, 10, L"TREE");
        ASSERT_NE(point, nullptr);
        // A second point away from it, so the view has a scene to frame.
        ASSERT_NE(m.Store(L"P8", 2050, 1100, 12, L""), nullptr);
        m.Fit();
    }
    CPoint OnPoint() { return m.At(*point); }

    StoredMap m{*this};
    CgPointKV* point = nullptr;
};

}  // namespace

TEST_F(PickHandOff, PointsModeOffersThePointToTheRequester)
{
    Requester tool;
    frame()->SetUIMode(3);
    frame()->SetPickMode(2, &tool);
    ASSERT_NE(dynamic_cast<NDCOpSelectAperture*>(m.map->GetOperator()), nullptr);
    m.Tap(OnPoint());
    EXPECT_EQ(tool.calls, 1);
    EXPECT_EQ(tool.lastCode, kMapPickCode);
    EXPECT_EQ(tool.lastData, static_cast<void*>(static_cast<Object*>(point)));
    EXPECT_EQ(m.view->GetPickedObject(), static_cast<void*>(static_cast<Object*>(point)));
    EXPECT_TRUE(m.map->GetSelection().empty());
    frame()->ResetPickMode();
}

TEST_F(PickHandOff, PointsModeInThePointToolMakesThePointCurrent)
{
    Requester tool;
    frame()->SetPickMode(2, &tool);
    frame()->SetUIMode(5);
    m.Tap(OnPoint());
    EXPECT_EQ(tool.calls, 0);
    EXPECT_EQ(frame()->GetCurrentPointName(), CString(L"P7"));
    frame()->SetUIMode(3);
    frame()->ResetPickMode();
}

TEST_F(PickHandOff, PositionEntryTakesThePointOrThePlaceTapped)
{
    auto* kestrova = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    ASSERT_NE(kestrova, nullptr);
    frame()->SetUIMode(19);
    m.view->SetSelectOperator(1);
    auto* op = dynamic_cast<NDCOpSelectAperture*>(m.map->GetOperator());
    ASSERT_NE(op, nullptr);
    // Position picks switched off in the settings: nothing is passed.
    kestrova->m_positionPick = 0;
    m.Tap(OnPoint());
    EXPECT_FALSE(op->HasPickedPosition());
    kestrova->m_positionPick = 1;
    m.Tap(OnPoint());
    ASSERT_TRUE(op->HasPickedPosition());
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[0], 1000);
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[1], 2000);
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[2], 10);
    // The main window has it for the worker window, in position entry.
    EXPECT_DOUBLE_EQ(frame()->GetMapPosition().easting, 1000);
    EXPECT_DOUBLE_EQ(frame()->GetMapPosition().northing, 2000);
    EXPECT_EQ(frame()->GetUIMode(), 19);
    // Empty map: the place under the stylus, in project coordinates.
    m.Tap(m.At(1980, 1050, 0));
    ASSERT_TRUE(op->HasPickedPosition());
    EXPECT_NEAR(op->GetPickedPosition()[0], 1050, 1.0);
    EXPECT_NEAR(op->GetPickedPosition()[1], 1980, 1.0);
    EXPECT_NEAR(frame()->GetMapPosition().easting, 1050, 1.0);
    // Leaving position entry returns to the mode it came from.
    frame()->SetUIMode(4);
    frame()->PassMapPosition(1, frame()->GetMapPosition());
    EXPECT_EQ(frame()->GetUIMode(), 19);
    frame()->PassMapPosition(0, frame()->GetMapPosition());
    EXPECT_EQ(frame()->GetUIMode(), 4);
    kestrova->m_positionPick = 0;
    frame()->SetUIMode(3);
}

namespace {

// A landscape screen of the handheld and its points' codes: one the
// feature-code file knows, ones it does not, none; each code's markers are
// drawn in a style of their own.
struct MapPickCase : kvtest::ProjectFrameTest {
    MapPickCase(int width, int height) : ProjectFrameTest(width, height) {}
    void TestBody() override {}
};

struct Keyed {
    const wchar_t* name;
    double n, e, z;
    const wchar_t* code;
};

}  // namespace

// Every command that asks to tap a point takes the point tapped, on the
// plain map too, at both landscape sizes; a tap beside every point takes
// none.
TEST(MapPick, ATappedPointIsTakenAtBothSizes)
{
    const Keyed keyed[] = {{L"1", 1000.0, 2000.0, 100.0, L"TREE"},
                           {L"2", 1300.0, 2400.0, 101.5, L"FENCE"},
                           {L"3", 1000.0, 2400.0, 99.0, L""},
                           {L"17", 1150.25, 2250.75, 99.25, L"NOSUCHCODE"}};
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {800, 600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        MapPickCase t(size.width, size.height);
        ASSERT_NO_FATAL_FAILURE(t.SetUp());
        StoredMap m(t);
        ASSERT_NO_FATAL_FAILURE(m.Open());
        std::vector<CgPointKV*> points;
        for (const Keyed& k : keyed) {
            points.push_back(m.Store(k.name, k.n, k.e, k.z, k.code));
            ASSERT_NE(points.back(), nullptr);
        }
        m.Fit();
        for (CgPointKV* p : points) {
            SCOPED_TRACE(p->getName().ToUtf8());
            // A tool's "tap the point": the point goes to the tool.
            Requester tool;
            t.frame()->SetUIMode(3);
            t.frame()->SetPickMode(2, &tool);
            m.Tap(m.At(*p));
            EXPECT_EQ(tool.calls, 1);
            EXPECT_EQ(tool.lastData, static_cast<void*>(static_cast<Object*>(p)));
            // The plain map: the point tapped becomes the current point.
            t.frame()->ResetPickMode();
            t.frame()->ClearCurrentPoint();
            m.Tap(m.At(*p));
            EXPECT_EQ(t.frame()->GetCurrentPointName(), p->getName());
            t.frame()->ShowPointTool(0, nullptr);
            t.session().pump();
        }
        // Between the points, far from each: nothing is offered.
        Requester tool;
        t.frame()->SetPickMode(2, &tool);
        m.Tap(m.At(1150.0, 2100.0, 100.0));
        EXPECT_EQ(tool.calls, 0);
        t.frame()->ResetPickMode();
    }
}

namespace {

// A map window of a given shape in pixels and a cloud of points on it.
struct Shape {
    int width, height;
};

// Where a point is drawn, in whole pixels of the map window.
struct Drawn {
    CgPointKV* point;
    double x, y;
};

}  // namespace

// A tap takes the point under it, measured in pixels on the screen: on map
// windows of several shapes (the short Draw map, the two landscape screens, a
// portrait one) and random clouds of points with close pairs, a tap with one
// point within the aperture hands over that point without asking; one with
// several offers exactly those (as many as the view allows), nearest first;
// one with none offers nothing.
TEST(MapPick, ATapTakesWhatLiesWithinTheSamePixelDistanceEveryWay)
{
    const Shape shapes[] = {{640, 205}, {640, 480}, {800, 600}, {300, 420}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        MapPickCase t(640, 480);
        ASSERT_NO_FATAL_FAILURE(t.SetUp());
        StoredMap m(t);
        ASSERT_NO_FATAL_FAILURE(m.Open());
        m.view->MoveWindow(0, 0, shape.width, shape.height);
        t.session().pump();
        CRect client;
        m.view->GetClientRect(&client);
        ASSERT_EQ(client.Width(), shape.width);
        ASSERT_EQ(client.Height(), shape.height);

        // A cloud over 100 m x 60 m of real-sized coordinates, with pairs
        // a few centimetres to a metre apart.
        std::mt19937 random(static_cast<unsigned>(shape.width * 1000 + shape.height));
        std::uniform_real_distribution<double> across(0.0, 100.0), up(0.0, 60.0), near(-1.0, 1.0);
        std::vector<CgPointKV*> points;
        int n = 0;
        for (int i = 0; i < 40; ++i) {
            const double e = 512000.0 + across(random), north = 5402000.0 + up(random);
            const std::wstring name = std::to_wstring(++n);
            points.push_back(m.Store(name.c_str(), north, e, 100.0, L"TREE"));
            if (i % 3 == 0) {
                const std::wstring close = std::to_wstring(++n);
                points.push_back(m.Store(close.c_str(), north + near(random) * 0.7, e + near(random) * 0.7, 100.0,
                                         L"POST"));
            }
        }
        for (CgPointKV* p : points)
            ASSERT_NE(p, nullptr);
        m.Fit();

        const double aperture = t.app().GetHiDpi()->ScaleX(NDCOpSelectAperture::kAperture);
        std::vector<Drawn> drawn;
        for (CgPointKV* p : points) {
            const CPoint at = m.At(*p);
            drawn.push_back({p, static_cast<double>(at.x), static_cast<double>(at.y)});
        }
        // Taps on every point, and beside it by as many pixels across as up,
        // left as right.
        std::vector<CPoint> taps;
        for (const Drawn& d : drawn) {
            const CPoint at(static_cast<int>(d.x), static_cast<int>(d.y));
            for (const CPoint off : {CPoint(0, 0), CPoint(11, 0), CPoint(0, 11), CPoint(-20, 0), CPoint(0, -20),
                                     CPoint(40, 0), CPoint(0, 40)})
                taps.push_back(at + off);
        }
        t.session().set_reporter([](const std::string& what) { ADD_FAILURE() << what; });
        int alone = 0, offered = 0, none = 0;
        for (const CPoint tap : taps) {
            if (!client.PtInRect(tap))
                continue;
            std::vector<std::pair<double, CgPointKV*>> within;
            bool unclear = false;
            for (const Drawn& d : drawn) {
                const double apart = std::hypot(d.x - tap.x, d.y - tap.y);
                // Whole pixels of the drawing: a point on the rim is either.
                if (std::fabs(apart - aperture) < 1.5)
                    unclear = true;
                if (apart <= aperture)
                    within.push_back({apart, d.point});
            }
            std::stable_sort(within.begin(), within.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 1; i < within.size() && i < 6; ++i)
                unclear = unclear || within[i].first - within[i - 1].first < 1.5;
            if (unclear)
                continue;
            SCOPED_TRACE("tap at " + std::to_string(tap.x) + "," + std::to_string(tap.y));
            Requester tool;
            t.frame()->SetUIMode(3);
            t.frame()->SetPickMode(2, &tool);
            // A list is answered only where one is expected; one shown
            // elsewhere goes to the reporter.
            bool asked = false;
            if (within.size() > 1)
                t.session().on_menu([&](kv::ui::test::WindowDriver& d) {
                    asked = true;
                    d.dismiss_menu();
                });
            m.Tap(tap);
            t.frame()->ResetPickMode();
            // The lines of the list shown: its title, then one a point.
            const std::vector<CString> menu = asked ? m.map->GetLastPickMenu() : std::vector<CString>{};
            if (within.empty()) {
                ++none;
                EXPECT_EQ(tool.calls, 0);
                EXPECT_TRUE(menu.empty());
            } else if (within.size() == 1) {
                ++alone;
                EXPECT_TRUE(menu.empty()) << "a list for one point within reach";
                EXPECT_EQ(tool.calls, 1);
                EXPECT_EQ(tool.lastData, static_cast<void*>(static_cast<Object*>(within[0].second)));
            } else {
                ++offered;
                EXPECT_EQ(tool.calls, 0) << "a point taken with several within reach";
                ASSERT_TRUE(asked) << "no list for " << within.size() << " points within reach";
                // The view keeps a tap at its six nearest items.
                const std::size_t shown = std::min<std::size_t>(within.size(), 6);
                ASSERT_EQ(menu.size(), shown + 1);
                for (std::size_t i = 0; i < shown; ++i)
                    EXPECT_EQ(menu[i + 1].ToUtf8(),
                              (within[i].second->getName() + L" : " + within[i].second->getCode()).ToUtf8())
                        << "line " << i + 1 << ", " << within[i].first << " pixels away";
            }
        }
        // The cloud gave every kind of tap.
        EXPECT_GT(alone, 3);
        EXPECT_GT(offered, 3);
        EXPECT_GT(none, 3);
    }
}
