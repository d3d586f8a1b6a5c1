#include "app/mapview/NDCModel.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"
#include "ui/CHiDpi.h"
#include "model/CgPoint.h"

namespace {

constexpr double kUnset = -99999999.0;
// The scene segment of the map view.
constexpr const char* kScene = "?project";
// The job's own geometry.
constexpr const char* kModel = "?project/model";
// User-data slot of a marker segment holding its label text.
constexpr double kPi = 3.14159265358979323846;
// Arcs are drawn in steps of at most this many degrees.
constexpr double kArcStep = 5.0 * kPi / 180.0;

std::string Number(int n) { return std::to_string(n); }

}  // namespace

NDCModel* NDCModel::Get()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (!view || !view->GetModel())
        return nullptr;
    // One model for the run; it follows the view's database when a new view
    // is made on another.
    static NDCModel model(nullptr);
    if (model.GetDatabase() != view->GetModel()) {
        model.SetDatabase(view->GetModel());
        model.Reset();
    }
    return &model;
}

NDCModel::NDCModel(nvgraphics::GraphicsDatabase* database) : m_db(database) {}

void NDCModel::Reset()
{
    m_originSet = 0;
    m_originX = m_originY = m_originZ = 0.0;
    m_breakLineMode = 0;
    BuildStyleLibrary();
}

nvgraphics::Key NDCModel::GetModelKey()
{
    if (!m_db)
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = m_db->OpenSegment(kModel);
    if (key != nvgraphics::kNoKey)
        m_db->CloseSegment();
    return key;
}

void NDCModel::Flush()
{
    // The double-precision store hears of every item that goes, so no exact
    // coordinates outlive their items.
    const nvgraphics::Key key = GetModelKey();
    if (key != nvgraphics::kNoKey)
        m_db->FlushContents(key, "everything");
}

void NDCModel::BuildStyleLibrary()
{
    if (!m_db)
        return;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto style = [&](const char* path, auto set) {
        if (m_db->OpenSegment(path) == nvgraphics::kNoKey)
            return;
        set();
        m_db->CloseSegment();
    };
    style("?style library/fcode/nocode", [&] {
        m_db->SetMarkerSymbol(".");
        m_db->SetColourByIndex("markers,lines,edges", 255);
        m_db->SetMarkerSize(0.5);
    });
    style("?style library/layers/0", [&] {
        m_db->SetMarkerSymbol("x");
        m_db->SetColourByIndex("markers,lines,edges", 255);
        m_db->SetMarkerSize(0.5);
    });
    auto font = [](int size) {
        wchar_t text[80];
        std::swprintf(text, 80, L"name = tahoma, size=%dpx, transforms=off", AppScaleY(size));
        return CString(text).ToUtf8();
    };
    style("?style library/mapfont", [&] { m_db->SetTextFont(font(9)); });
    style("?style library/hudfont", [&] {
        m_db->SetTextAlignment("<^");
        m_db->SetColourByIndex("text", app ? app->GetMapForeground() : 0);
        m_db->SetTextFont(font(12));
    });
}

void NDCModel::ShiftToModel(double* p)
{
    if (!p)
        return;
    if (!m_originSet && p[0] != kUnset && p[1] != kUnset) {
        m_originSet = 1;
        m_originX = p[0];
        m_originY = p[1];
        if (p[2] != kUnset)
            m_originZ = p[2];
    }
    p[0] -= m_originX;
    p[1] -= m_originY;
    p[2] = p[2] != kUnset ? p[2] - m_originZ : m_originZ;
}

void NDCModel::ShiftToModelF(float* p)
{
    if (!p)
        return;
    double d[3] = {p[0], p[1], p[2]};
    ShiftToModel(d);
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<float>(d[i]);
}

void NDCModel::ShiftPntToModel(Pnt& p)
{
    double d[3] = {p.easting, p.northing, p.elevation};
    ShiftToModel(d);
    p.easting = d[0];
    p.northing = d[1];
    p.elevation = d[2];
}

double NDCModel::OffsetX(double easting)
{
    if (!m_originSet)
        return easting;
    return easting - m_originX;
}

double NDCModel::OffsetY(double northing)
{
    if (!m_originSet)
        return northing;
    return northing - m_originY;
}

double NDCModel::OffsetZ(double elevation)
{
    if (!m_originSet || elevation == kUnset)
        return elevation == kUnset ? 0.0 : elevation;
    return elevation - m_originZ;
}

nvgraphics::Point3 NDCModel::ModelPoint(const Pnt& p)
{
    if (!m_originSet) {
        m_originSet = 1;
        m_originX = p.easting;
        m_originY = p.northing;
        m_originZ = p.elevation == kUnset ? 0.0 : p.elevation;
    }
    return {static_cast<float>(OffsetX(p.easting)), static_cast<float>(OffsetY(p.northing)),
            static_cast<float>(OffsetZ(p.elevation))};
}

nvgraphics::Key NDCModel::OpenWorkarea(const std::string& path)
{
    m_depth = 0;
    if (!m_db || m_db->KeyByPath(kScene) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    const std::string full = std::string(kScene) + "/workarea" + (path.empty() ? "" : "/" + path);
    const nvgraphics::Key key = m_db->OpenSegment(full);
    if (key != nvgraphics::kNoKey)
        m_depth = 1;
    return key;
}

void NDCModel::CloseWorkarea()
{
    for (; m_depth > 0; --m_depth)
        m_db->CloseSegment();
}

nvgraphics::Key NDCModel::InsertImageMarker(const Pnt& point, int bitmapId, int markerClass, int, const CString&,
                                            int)
{
    if (point.easting == kUnset || point.northing == kUnset || markerClass < 0 || markerClass > 13)
        return nvgraphics::kNoKey;
    if (OpenWorkarea("markers/" + Number(markerClass) + "/" + Number(bitmapId)) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    // Each marker in a segment of its own.
    const nvgraphics::Key key = m_db->OpenSegment("");
    if (key != nvgraphics::kNoKey) {
        const nvgraphics::Point3 p = ModelPoint(point);
        m_db->InsertMarker(p.x, p.y, p.z);
        m_db->CloseSegment();
    }
    CloseWorkarea();
    return key;
}

void NDCModel::ClearMarkers(int markerClass)
{
    if (markerClass < 0 || markerClass > 13)
        return;
    if (OpenWorkarea("markers/" + Number(markerClass)) == nvgraphics::kNoKey)
        return;
    const nvgraphics::Key key = m_db->OpenKey();
    CloseWorkarea();
    m_db->FlushContents(key, "everything");
}

nvgraphics::Key NDCModel::InsertConstructionLine(const Pnt& from, const Pnt& to, int id)
{
    if (from.easting == kUnset || from.northing == kUnset || to.easting == kUnset || to.northing == kUnset)
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = OpenWorkarea(id == 0 ? "constructionlines" : "constructionlines/" + Number(id));
    if (key == nvgraphics::kNoKey)
        return key;
    const nvgraphics::Point3 a = ModelPoint(from);
    const nvgraphics::Point3 b = ModelPoint(to);
    m_db->InsertPolyline({a, b});
    CloseWorkarea();
    return key;
}

void NDCModel::ClearConstructionLines()
{
    if (OpenWorkarea("constructionlines") == nvgraphics::kNoKey)
        return;
    const nvgraphics::Key key = m_db->OpenKey();
    CloseWorkarea();
    m_db->FlushContents(key, "everything");
}

void NDCModel::DeleteSketch(const CString& name)
{
    if (OpenWorkarea("sketch") == nvgraphics::kNoKey)
        return;
    const nvgraphics::Key sketches = m_db->OpenKey();
    CloseWorkarea();
    if (name == L"*") {
        m_db->FlushContents(sketches, "subsegments");
        return;
    }
    const std::string wanted = name.ToUtf8();
    for (nvgraphics::Key child : m_db->Subsegments(sketches))
        if (m_db->NameOf(child) == wanted)
            m_db->DeleteByKey(child);
}

nvgraphics::Key NDCModel::InsertMarker(double x, double y, double z, int shift)
{
    if (!m_db || m_db->OpenKey() == nvgraphics::kNoKey || x == kUnset || y == kUnset)
        return nvgraphics::kNoKey;
    nvgraphics::Point3 p;
    if (shift == 1) {
        p = ModelPoint(Pnt(x, y, z));
    } else {
        p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z <= kUnset ? 0.0 : z)};
    }
    return m_db->InsertMarker(p.x, p.y, p.z) ? m_db->OpenKey() : nvgraphics::kNoKey;
}

nvgraphics::Key NDCModel::Polyline(nvgraphics::Key key, const std::vector<Pnt>& points)
{
    if (!m_db || points.size() < 2)
        return nvgraphics::kNoKey;
    for (const Pnt& p : points)
        if (p.easting == kUnset || p.northing == kUnset)
            return nvgraphics::kNoKey;
    const bool opened = key != nvgraphics::kNoKey;
    if (opened && !m_db->OpenSegmentByKey(key))
        return nvgraphics::kNoKey;
    if (m_db->OpenKey() == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    std::vector<nvgraphics::Point3> model;
    model.reserve(points.size());
    for (const Pnt& p : points)
        model.push_back(ModelPoint(p));
    const nvgraphics::Key drawn = m_db->InsertPolyline(model) ? m_db->OpenKey() : nvgraphics::kNoKey;
    if (opened)
        m_db->CloseSegment();
    return drawn;
}

nvgraphics::Key NDCModel::InsertLine(const Pnt& from, const Pnt& to, int)
{
    return Polyline(nvgraphics::kNoKey, {from, to});
}

std::vector<Pnt> NDCModel::ArcPoints(double cx, double cy, double radius, double a0, double sweep, double z0,
                                     double z1)
{
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStep)));
    std::vector<Pnt> points;
    points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = a0 + sweep * t;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a), z0 + (z1 - z0) * t);
    }
    return points;
}

namespace {

double Elevation(const Pnt& p) { return p.elevation == kUnset ? 0.0 : p.elevation; }

// The arc through three points; false when they lie (nearly) on one line.
bool ArcThrough(const Pnt& s, const Pnt& m, const Pnt& e, std::vector<Pnt>& out)
{
    const double ax = m.easting - s.easting, ay = m.northing - s.northing;
    const double bx = e.easting - s.easting, by = e.northing - s.northing;
    const double d = 2.0 * (ax * by - ay * bx);
    const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
    if (scale == 0.0 || std::fabs(d) <= 1e-12 * scale * scale)
        return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
    const double cx = s.easting + ux, cy = s.northing + uy;
    const double r = std::hypot(ux, uy);
    const double a0 = std::atan2(s.northing - cy, s.easting - cx);
    auto ccw = [&](double a) {
        double v = std::fmod(a - a0, 2.0 * kPi);
        return v < 0 ? v + 2.0 * kPi : v;
    };
    const double toMiddle = ccw(std::atan2(m.northing - cy, m.easting - cx));
    const double toEnd = ccw(std::atan2(e.northing - cy, e.easting - cx));
    // The sweep that passes the middle point.
    const double sweep = toMiddle < toEnd ? toEnd : toEnd - 2.0 * kPi;
    out = NDCModel::ArcPoints(cx, cy, r, a0, sweep, Elevation(s), Elevation(e));
    return true;
}

}  // namespace

nvgraphics::Key NDCModel::InsertArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    std::vector<Pnt> points;
    if (!ArcThrough(start, middle, end, points))
        return InsertLine(start, end, 1);
    return Polyline(nvgraphics::kNoKey, points);
}

nvgraphics::Key NDCModel::OpenStyledSegment(nvgraphics::Key parent, int, int, int)
{
    if (!m_db || parent == nvgraphics::kNoKey || !m_db->OpenSegmentByKey(parent))
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = m_db->OpenSegment("");
    if (key != nvgraphics::kNoKey)
        m_db->CloseSegment();
    m_db->CloseSegment();
    return key;
}

nvgraphics::Key NDCModel::InsertStyledLine(nvgraphics::Key key, const Pnt& from, const Pnt& to, int, int, int, int)
{
    return Polyline(key, {from, to});
}

nvgraphics::Key NDCModel::InsertStyledLineCg(nvgraphics::Key key, CgPoint* from, CgPoint* to, int colour,
                                             int pattern, int weight, int arrow)
{
    if (!from || !to)
        return nvgraphics::kNoKey;
    const Pnt a(from->getEasting(), from->getNorthing(), from->getElevation());
    const Pnt b(to->getEasting(), to->getNorthing(), to->getElevation());
    return InsertStyledLine(key, a, b, colour, pattern, weight, arrow);
}

nvgraphics::Key NDCModel::InsertStyledArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& centre,
                                          int counterClockwise, int, int, int, int)
{
    const double r = std::hypot(start.easting - centre.easting, start.northing - centre.northing);
    if (r == 0.0)
        return nvgraphics::kNoKey;
    const double a0 = std::atan2(start.northing - centre.northing, start.easting - centre.easting);
    const double a1 = std::atan2(end.northing - centre.northing, end.easting - centre.easting);
    double sweep = std::fmod(a1 - a0, 2.0 * kPi);
    if (counterClockwise == 1 && sweep <= 0.0)
        sweep += 2.0 * kPi;
    else if (counterClockwise != 1 && sweep >= 0.0)
        sweep -= 2.0 * kPi;
    return Polyline(key, ArcPoints(centre.easting, centre.northing, r, a0, sweep, Elevation(start), Elevation(end)));
}

nvgraphics::Key NDCModel::InsertStyled3PtArc(nvgraphics::Key key, const Pnt& start, const Pnt& end,
                                             const Pnt& middle, int, int, int, int)
{
    std::vector<Pnt> points;
    if (!ArcThrough(start, middle, end, points))
        return Polyline(key, {start, end});
    return Polyline(key, points);
}

nvgraphics::Key NDCModel::ResetSketch(const CString& name)
{
    if (name.IsEmpty() || OpenWorkarea("sketch/" + name.ToUtf8()) == nvgraphics::kNoKey)
        return nvgraphics::kNoKey;
    const nvgraphics::Key key = m_db->OpenKey();
    CloseWorkarea();
    m_db->FlushContents(key, "everything");
    return key;
}

nvgraphics::Key NDCModel::InsertSketchMarkerCg(nvgraphics::Key sketch, CgPoint* point, int, const CString&, double,
                                               double, int)
{
    if (!m_db || !point || sketch == nvgraphics::kNoKey || !m_db->OpenSegmentByKey(sketch))
        return nvgraphics::kNoKey;
    // Each marker in a segment of its own, so that it can be removed alone.
    nvgraphics::Key key = m_db->OpenSegment("");
    if (key != nvgraphics::kNoKey) {
        if (InsertMarker(point->getEasting(), point->getNorthing(), point->getElevation(), 1) == nvgraphics::kNoKey) {
            m_db->CloseSegment();
            m_db->DeleteByKey(key);
            key = nvgraphics::kNoKey;
        } else {
            m_db->CloseSegment();
        }
    }
    m_db->CloseSegment();
    return key;
}
