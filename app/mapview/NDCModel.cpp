#include "app/mapview/NDCModel.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCView.h"
#include "ui/CHiDpi.h"
#include "model/CgPoint.h"

namespace {

constexpr double kUnset = -99999999.0;
// The scene segment of the map view.
constexpr const char* kScene = "?project";
// The job's own geometry.
constexpr const char* kModel = "?project/model";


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

NDCModel::NDCModel(nvgraphics::GraphicsDatabase* database) : m_db(database)
{
    // Exact coordinates are kept for the graphics the model draws into.
    if (database)
        DPSetDatabase(database);
}

void NDCModel::SetDatabase(nvgraphics::GraphicsDatabase* database)
{
    m_db = database;
    if (database)
        DPSetDatabase(database);
}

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
        // Until now model and project coordinates were one. A first point on
        // the map as shown (a place tapped on an empty job) stays where it
        // was shown: the camera moves with the origin, so the mark lands on
        // the pixel tapped. One off the map brings the map to it instead, as
        // the camera then looks at the origin.
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        if (NDCView* view = app ? app->GetNDCView() : nullptr; view && m_db && view->GetModel() == m_db) {
            float px, py, pz, tx, ty, tz, w, h;
            view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &w, &h);
            const double dx = m_originX, dy = m_originY, dz = m_originZ;
            if (std::fabs(dx - tx) <= w / 2.0 && std::fabs(dy - ty) <= h / 2.0)
                view->SetCamera(static_cast<float>(px - dx), static_cast<float>(py - dy), static_cast<float>(pz - dz),
                                static_cast<float>(tx - dx), static_cast<float>(ty - dy), static_cast<float>(tz - dz),
                                w, h);
        }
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

