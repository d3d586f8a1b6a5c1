// Point labels over the map: names, codes and elevations written straight
// onto the view's window after the view has drawn, given up where the
// window is crowded.
#include <algorithm>
#include <functional>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "draw/CDC.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CXGToolbar.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_CODE = 22087;
constexpr UINT IDS_NO_DESCRIPTION = 22088;
constexpr int kRoleStakedOut = 3;
constexpr int kRoleStakedByTools = 8;

// Labels counted since the last reset, over every group drawn since.
int s_labelCounter = 0;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The identifier of the point the frame's current worker tool bar works on;
// empty when there is none.
CString ToolbarPointId(CKestrovaApp* app)
{
    CKVBaseMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    const auto* bar = frame ? dynamic_cast<const CXGToolbar*>(frame->GetWorkerToolbar()) : nullptr;
    const Pnt* point = bar ? bar->GetFieldPoint() : nullptr;
    return point ? point->GetIdTxt() : CString();
}

}  // namespace

int CgPointsKV::GetLabelCounter() { return s_labelCounter; }

void CgPointsKV::DrawLabels(int reset, int mode)
{
    if (reset)
        s_labelCounter = 0;
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    CWnd* window = view ? view->GetWindow() : nullptr;
    if (!window || !app->m_pMainWnd)
        return;
    CClientDC dc(window);
    DrawLabels(dc, view->GetWindowSize(), 0, mode);
}

void CgPointsKV::DrawLabels(CDC& dc, CSize size, int reset, int mode)
{
    if (reset)
        s_labelCounter = 0;
    CKestrovaApp* app = App();
    if (!app || (!app->m_labelId && !app->m_labelDesc && !app->m_labelElev))
        return;
    NDCView* view = app->GetNDCView();
    NDCModel* model = NDCModel::Get();
    if (!app->IsAutoRedraw() || !view || !model || size.cx <= 0 || size.cy <= 0)
        return;
    const CHiDpi* dpi = app->GetHiDpi();
    auto scaleX = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto scaleY = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    const int fontSize = app->m_hudFontSize;
    const int dx = scaleX(5);
    const int dy = static_cast<int>(-1.5 * (dpi ? dpi->ScaleY(static_cast<double>(fontSize)) : fontSize));
    const int codeDrop = scaleY(1);
    const int elevationGap = scaleX(2);
    const double crowdingLimit = scaleX(1000);

    // The font follows the heads-up font. The application's changed flag
    // is cleared by the first group that makes its font anew, so every group
    // also checks the size and face its own font was made for.
    const CString face = app->GetHudFontName();
    if (!m_labelFont || app->IsHudFontSizeChanged() || m_labelFontSize != fontSize || m_labelFontFace != face) {
        m_labelFont = std::make_unique<CFont>();
        const int tenths = fontSize * 10;
        m_labelFont->CreatePointFont(dpi ? dpi->ScaleY2(tenths) : tenths, face);
        m_labelFontSize = fontSize;
        m_labelFontFace = face;
        app->ClearHudFontSizeChanged();
    }

    // The world rectangle the window shows (model coordinates).
    const nvgraphics::Point3 a = view->WindowToModel(CPoint(0, size.cy));
    const nvgraphics::Point3 b = view->WindowToModel(CPoint(size.cx, 0));
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    auto inside = [&](double x, double y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };

    // The points the window may show, from the markers' index by place: a
    // repaint of a large job zoomed in looks at the points it shows. A view
    // without one (perspective, a group never drawn) looks at every point.
    // The visit stops once f gives false.
    const auto eachCandidate = [&](const std::function<bool(CgPointKV*)>& f) {
        if (VisitPointsInWindow(*view, size, f))
            return;
        for (const auto& [name, point] : m_points)
            if (point && !f(point))
                return;
    };

    const double area = static_cast<double>(size.cx) * static_cast<double>(size.cy);
    if (app->m_labelLOD && view->GetProjection() != NDCView::ProjectionPerspective && mode == 1) {
        // A crowded window gives up at the point that crowds it, however
        // many more it shows.
        bool crowded = false;
        eachCandidate([&](CgPointKV* point) {
            if (!point->IsShown() || !inside(static_cast<float>(model->ModelX(point->getEasting())),
                                             static_cast<float>(model->ModelY(point->getNorthing()))))
                return true;
            ++s_labelCounter;
            crowded = area / s_labelCounter <= crowdingLimit;
            return !crowded;
        });
        if (crowded)
            return;
    }

    const StkManager* stk = app->GetStkManager();
    CSetupManager* setup = app->GetSetupManager();
    COrientate* orientate = setup ? setup->GetOrientate() : nullptr;
    const CSurveyUtility* utility = app->GetSurveyUtility();
    const CString noCode = CLoadStr(IDS_NO_CODE), noDescription = CLoadStr(IDS_NO_DESCRIPTION);
    const CString toolbarPoint = mode == 0 ? ToolbarPointId(app) : CString();
    // Mode 0: the station, its backsight and the tool bar's point only.
    auto special = [&](const CString& name) {
        if (orientate && orientate->IsSetupPoint(name, app->GetInstType()))
            return true;
        return !toolbarPoint.IsEmpty() && name.CompareNoCase(toolbarPoint) == 0;
    };

    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(app->GetMapColourScheme() == 2 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    dc.IntersectClipRect(1, 1, size.cx - 1, size.cy - 1);
    auto text = [&](int x, int y, const CString& s) {
        CFont* old = dc.SelectObject(m_labelFont.get());
        dc.TextOut(x, y, s);
        dc.SelectObject(old);
    };
    eachCandidate([&](CgPointKV* point) {
        if (mode == 0 && !special(point->getName()))
            return true;
        const int role = point->hasValue_Role() ? point->getRole() : 0;
        if (stk && ((role == kRoleStakedOut && stk->m_fadeStakedOut == 1) ||
                    (role == kRoleStakedByTools && !stk->m_showStakedStoredPoints)))
            return true;
        const double x = model->ModelX(point->getEasting()), y = model->ModelY(point->getNorthing());
        if (!inside(static_cast<float>(x), static_cast<float>(y)))
            return true;
        const double elevation = point->getElevation();
        const bool hasElevation = elevation != UNSET_VALUE;
        CPoint pixel;
        if (!view->ProjectToWindow({static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(hasElevation ? model->ModelZ(elevation) : 0.0)},
                                   pixel))
            return true;
        const bool shown = point->IsShown() != 0;
        if (!shown)
            return true;
        if (app->m_labelId)
            text(pixel.x + dx, pixel.y + dy, point->getName());
        const CString code = point->hasValue_Code() ? point->getCode() : CString();
        if (app->m_labelDesc && !code.IsEmpty() && code != noCode && code != noDescription)
            text(pixel.x + dx, pixel.y + codeDrop, code);
        if (app->m_labelElev && hasElevation && utility) {
            CString formatted;
            utility->FormatDistance(formatted, elevation, CSurveyUtility::DistanceOptions{});
            CFont* old = dc.SelectObject(m_labelFont.get());
            const int w = static_cast<int>(dc.GetTextExtent(formatted, formatted.GetLength()).cx);
            dc.TextOut(pixel.x - w - elevationGap, pixel.y + dy, formatted);
            dc.SelectObject(old);
        }
        return true;
    });
    dc.RestoreDC(saved);
}

std::vector<long> CgPointsKV::MarkerSegments() const
{
    std::vector<long> segments{getNDCkey()};
    for (const auto& [code, segment] : m_styleMap)
        if (segment != 0 && std::find(segments.begin(), segments.end(), segment) == segments.end())
            segments.push_back(segment);
    return segments;
}

bool CgPointsKV::VisitPointsInWindow(const NDCView& view, CSize size,
                                     const std::function<bool(CgPointKV*)>& visit) const
{
    nvgraphics::WindowMap map;
    if (getNDCkey() == 0 || !view.WindowMapOf(map))
        return false;
    const std::vector<long> segments = MarkerSegments();
    const auto& db = nvgraphics::GraphicsDatabase::Default();
    const nvgraphics::WindowBox box{0.0, static_cast<double>(size.cx), 0.0, static_cast<double>(size.cy)};
    std::vector<nvgraphics::WindowItem> items;
    // Every segment is asked first: one that cannot be asked (too large for
    // the index) sends the caller to the points one by one, before any
    // point was visited.
    std::vector<std::vector<nvgraphics::WindowItem>> found;
    for (const long segment : segments) {
        if (!db.GeometryInWindow(static_cast<nvgraphics::Key>(segment), map, box, items))
            return false;
        found.push_back(std::move(items));
        items.clear();
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        const nvgraphics::GeometryList& geometry = db.GeometryAt(static_cast<nvgraphics::Key>(segments[i]));
        for (const nvgraphics::WindowItem& item : found[i])
            if (item.marker && item.position < geometry.size())
                if (CgPointKV* point = PointOfLiveMarker(static_cast<long>(geometry[item.position].key)))
                    if (!visit(point))
                        return true;
    }
    return true;
}
