#include "app/mapview/NDCModel.h"

#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {

constexpr double kUnset = -99999999.0;
// The scene segment of the map view.
constexpr const char* kScene = "?project";
// User-data slot of a marker segment holding its label text.
constexpr long kLabelSlot = 1;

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
