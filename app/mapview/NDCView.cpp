#include "app/mapview/NDCView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "core/sync.h"
#include "framework/CDC.h"
#include "framework/CWnd.h"

namespace {

constexpr double kDegToRad = 0.01745329251994;
constexpr DWORD kUpdateLockWaitMs = 10;
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kGeometry = RGB(0, 0, 0);
constexpr COLORREF kHudText = RGB(0, 0, 255);
constexpr COLORREF kTargetColour = RGB(255, 0, 0);

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Normalised(const Vec& a)
{
    const double l = Length(a);
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 0};
}
Vec FromFloats(const float* f) { return {f[0], f[1], f[2]}; }

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The camera's screen axes: right and up, both unit and perpendicular to the
// viewing direction; a degenerate up vector is replaced by one that works.
void ScreenAxes(const NDCCamera& c, Vec& forward, Vec& right, Vec& up)
{
    forward = Normalised(Sub(FromFloats(c.target), FromFloats(c.position)));
    if (Length(forward) == 0)
        forward = {0, 0, -1};
    Vec u = FromFloats(c.up);
    right = Normalised(Cross(forward, u));
    if (Length(right) == 0) {
        u = std::fabs(forward.z) < 0.9 ? Vec{0, 0, 1} : Vec{0, 1, 0};
        right = Normalised(Cross(forward, u));
    }
    up = Cross(right, forward);
}

}  // namespace

NDCView::NDCView(nvgraphics::GraphicsDatabase* model, const wchar_t* alias, const wchar_t* driver, const wchar_t*,
                 CWnd* window, void*)
    : m_model(model), m_alias(alias ? alias : L"?project"), m_driver(driver ? driver : L""),
      m_hwnd(window ? window->GetSafeHwnd() : nullptr)
{
    m_updateMutex = ::CreateMutex(nullptr, FALSE, L"MutexToProtectUpdate");
}

NDCView::~NDCView()
{
    m_operator.reset();
    if (m_updateMutex)
        ::CloseHandle(m_updateMutex);
}

void NDCView::Init()
{
    if (!m_model)
        return;
    m_sceneKey = m_model->OpenSegment(m_alias.GetString());
    if (m_sceneKey == nvgraphics::kNoKey)
        return;
    m_workareaKey = m_model->OpenSegment("workarea");
    if (m_workareaKey != nvgraphics::kNoKey) {
        m_orientationKey = m_model->OpenSegment("orientation");
        m_model->CloseSegment();
        m_targetKey = m_model->OpenSegment("target");
        m_model->CloseSegment();
        m_model->CloseSegment();
    }
    m_hudKey = m_model->OpenSegment("hud");
    if (m_hudKey != nvgraphics::kNoKey)
        m_model->CloseSegment();
    m_model->CloseSegment();
    m_camera = NDCCamera{};
}

CWnd* NDCView::GetWindow() const
{
    // The view window may be destroyed before this view (at shut-down).
    return m_hwnd && ::IsWindow(m_hwnd) ? CWnd::FromHandle(m_hwnd) : nullptr;
}

CSize NDCView::GetWindowSize() const
{
    CWnd* window = GetWindow();
    if (!window)
        return CSize(1, 1);
    CRect r;
    window->GetClientRect(&r);
    return CSize(std::max(1, static_cast<int>(r.Width())), std::max(1, static_cast<int>(r.Height())));
}

double NDCView::AspectRatio() const
{
    const CSize s = GetWindowSize();
    return s.cy > 0 ? static_cast<double>(s.cx) / s.cy : 1.0;
}

void NDCView::UpdateDisplay(int flags)
{
    CKestrovaApp* app = App();
    if (!app || !app->IsAutoRedraw())
        return;
    CWnd* window = GetWindow();
    if (!window)
        return;
    // Another thread drawing: this request is covered by its redraw.
    if (m_updateMutex) {
        const DWORD wait = ::WaitForSingleObject(m_updateMutex, kUpdateLockWaitMs);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
            return;
    }
    {
        CClientDC dc(window);
        Draw(dc, flags & 1);
    }
    ++m_redrawCount;
    if (m_updateMutex)
        ::ReleaseMutex(m_updateMutex);
}

bool NDCView::ProjectToWindow(const nvgraphics::Point3& p, CPoint& out) const
{
    Vec forward, right, up;
    ScreenAxes(m_camera, forward, right, up);
    const Vec target = FromFloats(m_camera.target);
    const Vec position = FromFloats(m_camera.position);
    const Vec pt{p.x, p.y, p.z};
    Vec d = Sub(pt, target);
    double scale = 1.0;
    if (m_camera.projection == ProjectionPerspective) {
        const double depth = Dot(Sub(pt, position), forward);
        const double focus = Length(Sub(target, position));
        if (depth <= 1e-9)
            return false;
        scale = focus / depth;
    }
    const CSize s = GetWindowSize();
    const double w = m_camera.width > 0 ? m_camera.width : 1.0;
    const double h = m_camera.height > 0 ? m_camera.height : 1.0;
    const double sx = Dot(d, right) * scale;
    const double sy = Dot(d, up) * scale;
    const double px = s.cx / 2.0 + sx * s.cx / w;
    const double py = s.cy / 2.0 - sy * s.cy / h;
    if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1e7 || std::fabs(py) > 1e7)
        return false;
    out = CPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    return true;
}

nvgraphics::Point3 NDCView::WindowToModel(CPoint pixel) const
{
    Vec forward, right, up;
    ScreenAxes(m_camera, forward, right, up);
    const CSize s = GetWindowSize();
    const double sx = (pixel.x - s.cx / 2.0) * m_camera.width / s.cx;
    const double sy = (s.cy / 2.0 - pixel.y) * m_camera.height / s.cy;
    const Vec t = FromFloats(m_camera.target);
    return {static_cast<float>(t.x + sx * right.x + sy * up.x), static_cast<float>(t.y + sx * right.y + sy * up.y),
            static_cast<float>(t.z + sx * right.z + sy * up.z)};
}

void NDCView::Draw(CDC& dc, int withScaleBar)
{
    const CSize s = GetWindowSize();
    dc.FillSolidRect(0, 0, s.cx, s.cy, kBackground);
    if (m_model && m_sceneKey != nvgraphics::kNoKey && m_model->IsValidKey(m_sceneKey)) {
        CPen pen(PS_SOLID, 1, kGeometry);
        CPen* oldPen = dc.SelectObject(&pen);
        std::vector<nvgraphics::Key> pending{m_sceneKey};
        while (!pending.empty()) {
            const nvgraphics::Key key = pending.back();
            pending.pop_back();
            if (key == m_hudKey)
                continue;
            const auto shown = m_model->EffectiveVisibility(key);
            for (const nvgraphics::Geometry& g : m_model->GeometryOf(key)) {
                if (g.kind == nvgraphics::GeometryKind::Marker) {
                    if (shown && !shown->Shows(nvgraphics::Part::Markers))
                        continue;
                    CPoint p;
                    if (ProjectToWindow(g.points.front(), p)) {
                        dc.MoveTo(p.x - 2, p.y);
                        dc.LineTo(p.x + 3, p.y);
                        dc.MoveTo(p.x, p.y - 2);
                        dc.LineTo(p.x, p.y + 3);
                    }
                    continue;
                }
                if (shown && !shown->Shows(nvgraphics::Part::Lines))
                    continue;
                bool drawing = false;
                for (const nvgraphics::Point3& q : g.points) {
                    CPoint p;
                    if (!ProjectToWindow(q, p)) {
                        drawing = false;
                        continue;
                    }
                    if (drawing)
                        dc.LineTo(p.x, p.y);
                    else
                        dc.MoveTo(p.x, p.y);
                    drawing = true;
                }
            }
            const auto children = m_model->Subsegments(key);
            pending.insert(pending.end(), children.begin(), children.end());
        }
        dc.SelectObject(oldPen);
    }
    if (m_targetShown) {
        CPoint p;
        if (ProjectToWindow({static_cast<float>(m_target[0]), static_cast<float>(m_target[1]),
                             static_cast<float>(m_target[2])},
                            p)) {
            CPen pen(PS_SOLID, 2, kTargetColour);
            CPen* oldPen = dc.SelectObject(&pen);
            dc.Ellipse(p.x - 5, p.y - 5, p.x + 6, p.y + 6);
            dc.SelectObject(oldPen);
        }
    }
    if (!m_hudMessage.IsEmpty()) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kHudText);
        int y = 2;
        int start = 0;
        // One line of text per line feed.
        while (start <= m_hudMessage.GetLength()) {
            int end = m_hudMessage.Find(L'\n', start);
            if (end < 0)
                end = m_hudMessage.GetLength();
            const CString line = m_hudMessage.Mid(start, end - start);
            dc.TextOut(2, y, line);
            y += std::max(10, static_cast<int>(dc.GetTextExtent(L"X", 1).cy));
            start = end + 1;
        }
    }
    if (withScaleBar) {
        ComputeScaleBar();
    }
    if (m_scalePixels > 0) {
        const int y = s.cy - 8;
        const int x0 = 8;
        dc.MoveTo(x0, y);
        dc.LineTo(x0 + m_scalePixels, y);
        dc.MoveTo(x0, y - 3);
        dc.LineTo(x0, y + 1);
        dc.MoveTo(x0 + m_scalePixels, y - 3);
        dc.LineTo(x0 + m_scalePixels, y + 1);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kGeometry);
        dc.TextOut(x0 + m_scalePixels + 4, y - 10, m_scaleLabel);
    }
}

void NDCView::ReplaceOperator(HBaseOperator* op) { m_operator.reset(op); }

UINT NDCView::MapMouseFlags(UINT keyFlags)
{
    UINT out = 0;
    if (keyFlags & 0x01)
        out |= 0x10;  // left button
    if (keyFlags & 0x02)
        out |= 0x40;  // right button
    if (keyFlags & 0x10)
        out |= 0x20;  // middle button
    if (keyFlags & 0x04)
        out |= 0x04;  // shift
    if (keyFlags & 0x08)
        out |= 0x02;  // control
    return out;
}

void NDCView::SetHudMessage(const CString& text, int mode)
{
    if (mode == 0) {
        m_persistentHud = text;
        m_hudMessage = text;
    } else {
        m_hudMessage = text.IsEmpty() ? m_persistentHud : text;
    }
}

void NDCView::ComputeScaleBar()
{
    const CSize s = GetWindowSize();
    const double unitsPerPixel = m_camera.width / s.cx;
    m_scaleLabel.Empty();
    m_scaleLength = 0;
    m_scalePixels = 0;
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel))
        return;
    // A round length (1, 2 or 5 times a power of ten) near a quarter of the
    // window.
    const double wanted = unitsPerPixel * s.cx / 4.0;
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    double length = power;
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power <= wanted)
            length = step * power;
    }
    m_scaleLength = length;
    m_scalePixels = static_cast<int>(std::lround(length / unitsPerPixel));
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", length);
    m_scaleLabel = text;
}

void NDCView::DrawScaleBar()
{
    CWnd* window = GetWindow();
    if (m_scalePixels <= 0 || !window)
        return;
    CClientDC dc(window);
    const CSize s = GetWindowSize();
    const int y = s.cy - 8;
    dc.MoveTo(8, y);
    dc.LineTo(8 + m_scalePixels, y);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(12 + m_scalePixels, y - 10, m_scaleLabel);
}

void NDCView::GetCamera(float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* w, float* h) const
{
    *px = m_camera.position[0];
    *py = m_camera.position[1];
    *pz = m_camera.position[2];
    *tx = m_camera.target[0];
    *ty = m_camera.target[1];
    *tz = m_camera.target[2];
    *w = m_camera.width;
    *h = m_camera.height;
}

void NDCView::SetCamera(float px, float py, float pz, float tx, float ty, float tz, float w, float h)
{
    m_camera.position[0] = px;
    m_camera.position[1] = py;
    m_camera.position[2] = pz;
    m_camera.target[0] = tx;
    m_camera.target[1] = ty;
    m_camera.target[2] = tz;
    m_camera.width = w;
    m_camera.height = h;
}

void NDCView::SetProjection(int mode)
{
    if (mode == ProjectionPerspective || mode == ProjectionOrthographic)
        m_camera.projection = mode;
}

void NDCView::FitScene()
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey)
        return;
    nvgraphics::Point3 lo, hi;
    if (!m_model->ComputeCircumcuboid(m_sceneKey, lo, hi))
        return;
    const double aspect = AspectRatio();
    double x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y;
    const double w = x1 - x0, h = y1 - y0;
    // A tiny scene (a point or two) is framed with room around it.
    const double s = (w <= 2.0 && h <= 2.0) ? 500.0 : 1.0;
    const double mx = 0.05 * w * s, my = 0.05 * h * s;
    x0 -= mx;
    x1 += mx;
    y0 -= my;
    y1 += my;
    const double bw = x1 - x0, bh = y1 - y0;
    const double d = std::sqrt(bw * bw + bh * bh);
    if (d == 0)
        return;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Vec v = Normalised(Sub(FromFloats(m_camera.position), FromFloats(m_camera.target)));
    if (Length(v) == 0)
        v = {0, 0, 1};
    m_camera.position[0] = static_cast<float>(cx + 2.5 * d * v.x);
    m_camera.position[1] = static_cast<float>(cy + 2.5 * d * v.y);
    m_camera.position[2] = static_cast<float>(2.5 * d * v.z);
    m_camera.target[0] = static_cast<float>(cx);
    m_camera.target[1] = static_cast<float>(cy);
    m_camera.target[2] = 0;
    if (bh > 0 && bw / bh > aspect) {
        m_camera.width = static_cast<float>(bw);
        m_camera.height = static_cast<float>(bw / aspect);
    } else {
        m_camera.height = static_cast<float>(bh);
        m_camera.width = static_cast<float>(bh * aspect);
    }
}

void NDCView::SetStandardView(int type)
{
    m_viewMode = type;
    if (type == 1)
        return;
    FitScene();
    const Vec t = FromFloats(m_camera.target);
    const double d = Length(Sub(FromFloats(m_camera.position), t));
    const double side = m_handedness == 1 ? 1.0 : -1.0;
    Vec p{0, 0, 0};
    Vec up{0, 1, 0};
    switch (type) {
    case 2:
        p = {t.x, t.y, t.z + side * d};
        break;
    case 3:
        p = {t.x, t.y, t.z - side * d};
        break;
    case 4:
        p = {t.x, t.y - side * d, t.z};
        up = {0, 0, 1};
        break;
    case 5:
        p = {t.x, t.y + side * d, t.z};
        up = {0, 0, 1};
        break;
    case 6:
        p = {t.x + side * d, t.y, t.z};
        break;
    case 7:
        p = {t.x - side * d, t.y, t.z};
        break;
    case 8:
        p = {t.x + 0.5774 * d, t.y + 0.5774 * d, t.z + 0.5774 * d};
        break;
    default:
        return;  // the direction stays
    }
    m_camera.position[0] = static_cast<float>(p.x);
    m_camera.position[1] = static_cast<float>(p.y);
    m_camera.position[2] = static_cast<float>(p.z);
    m_camera.up[0] = static_cast<float>(up.x);
    m_camera.up[1] = static_cast<float>(up.y);
    m_camera.up[2] = static_cast<float>(up.z);
}

void NDCView::ZoomToItem(nvgraphics::Key key)
{
    if (!m_model)
        return;
    nvgraphics::Point3 lo, hi;
    if (!m_model->ComputeCircumcuboid(key, lo, hi))
        return;
    const Vec m{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const Vec e{std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z)};
    double l = Length(e);
    if (l == 0)
        l = 1.0;  // a single point: a field of one unit around it
    Vec v = Normalised(Sub(m, FromFloats(m_camera.position)));
    if (Length(v) == 0)
        v = {0, 0, -1};
    Vec p;
    if (m_viewMode == 2)
        p = {m.x, m.y, m.z + std::fabs(2.5 * l * v.z)};
    else
        p = {m.x - 2.5 * l * v.x, m.y - 2.5 * l * v.y, m.z - 2.5 * l * v.z};
    SetCamera(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(m.x),
              static_cast<float>(m.y), static_cast<float>(m.z), static_cast<float>(l), static_cast<float>(l));
    UpdateDisplay(0);
}

void NDCView::SetMapRotation(double azimuth)
{
    m_mapRotation = azimuth;
    RefreshMapRotation();
}

void NDCView::RefreshMapRotation()
{
    // Only the plan view turns; other views keep their up direction.
    if (m_viewMode != 2)
        return;
    CKestrovaApp* app = App();
    const double angle = (m_mapRotation + (app ? app->GetCoordinatesOriented() : 0.0)) * kDegToRad;
    m_camera.up[0] = static_cast<float>(std::sin(angle));
    m_camera.up[1] = static_cast<float>(std::cos(angle));
    m_camera.up[2] = 0;
}

void NDCView::SetTrackedTarget(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    m_target[0] = x;
    m_target[1] = y;
    m_target[2] = z;
    m_targetShown = 1;
}

void NDCView::DrawTarget(int show, const void*)
{
    if (!m_model || m_targetKey == nvgraphics::kNoKey || !m_model->IsValidKey(m_targetKey))
        return;
    m_model->FlushGeometry(m_targetKey);
    if (show && m_targetShown && m_model->OpenSegmentByKey(m_targetKey)) {
        m_model->InsertMarker(static_cast<float>(m_target[0]), static_cast<float>(m_target[1]),
                              static_cast<float>(m_target[2]));
        m_model->CloseSegment();
    }
}

void NDCView::ResetTarget()
{
    m_targetShown = 0;
    if (m_model && m_targetKey != nvgraphics::kNoKey && m_model->IsValidKey(m_targetKey))
        m_model->FlushGeometry(m_targetKey);
}

namespace {

// Distance in pixels from p to the segment a-b.
double PixelDistance(CPoint p, CPoint a, CPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

void* OwnerOf(const nvgraphics::GraphicsDatabase& db, nvgraphics::Key key, nvgraphics::Key stop)
{
    for (nvgraphics::Key k = key; k != nvgraphics::kNoKey; k = db.ParentOf(k)) {
        if (auto data = db.UserData(k, 0); data && *data != 0)
            return reinterpret_cast<void*>(*data);
        if (k == stop)
            break;
    }
    return nullptr;
}

// Picking and window selection look only at the project's drawing: the
// heads-up display and the work area sit in the same scene but are nobody's
// objects. visit(key, geometry) for every geometry of the scene's segments.
template <class Visit>
void ForEachObjectGeometry(nvgraphics::GraphicsDatabase& model, nvgraphics::Key scene, nvgraphics::Key hud,
                           nvgraphics::Key workarea, Visit visit)
{
    std::vector<nvgraphics::Key> pending{scene};
    while (!pending.empty()) {
        const nvgraphics::Key key = pending.back();
        pending.pop_back();
        if (key == hud || key == workarea)
            continue;
        for (const nvgraphics::Geometry& g : model.GeometryOf(key))
            visit(key, g);
        const auto children = model.Subsegments(key);
        pending.insert(pending.end(), children.begin(), children.end());
    }
}

}  // namespace

void* NDCView::PickObject(CPoint pixel, int aperture) const
{
    if (!m_model || m_sceneKey == nvgraphics::kNoKey || !m_model->IsValidKey(m_sceneKey))
        return nullptr;
    double best = aperture + 0.5;
    void* found = nullptr;
    ForEachObjectGeometry(*m_model, m_sceneKey, m_hudKey, m_workareaKey,
                          [&](nvgraphics::Key key, const nvgraphics::Geometry& g) {
        CPoint previous;
        bool have = false;
        for (const nvgraphics::Point3& q : g.points) {
            CPoint p;
            if (!ProjectToWindow(q, p)) {
                have = false;
                continue;
            }
            const double d = have ? PixelDistance(pixel, previous, p) : PixelDistance(pixel, p, p);
            if (d < best) {
                if (void* owner = OwnerOf(*m_model, key, m_sceneKey)) {
                    best = d;
                    found = owner;
                }
            }
            previous = p;
            have = true;
        }
    });
    return found;
}

std::vector<void*> NDCView::ObjectsInRect(const CRect& rect) const
{
    std::vector<void*> out;
    if (!m_model || m_sceneKey == nvgraphics::kNoKey || !m_model->IsValidKey(m_sceneKey))
        return out;
    CRect r = rect;
    r.NormalizeRect();
    ForEachObjectGeometry(*m_model, m_sceneKey, m_hudKey, m_workareaKey,
                          [&](nvgraphics::Key key, const nvgraphics::Geometry& g) {
        const bool inside = std::all_of(g.points.begin(), g.points.end(), [&](const nvgraphics::Point3& q) {
            CPoint p;
            return ProjectToWindow(q, p) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
        });
        if (!inside)
            return;
        void* owner = OwnerOf(*m_model, key, m_sceneKey);
        if (owner && std::find(out.begin(), out.end(), owner) == out.end())
            out.push_back(owner);
    });
    return out;
}
