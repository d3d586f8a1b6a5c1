#include "app/setup/SetupManager.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {
CSetupManager* g_current = nullptr;
}

CSetupManager::CSetupManager() = default;

CSetupManager::~CSetupManager()
{
    if (g_current == this)
        g_current = nullptr;
}

CTravDefineDlg* CSetupManager::GetTraverseDefinition()
{
    if (!m_traverse)
        m_traverse = std::make_unique<CTravDefineDlg>();
    return m_traverse.get();
}

void CSetupManager::ResetDefaults()
{
    m_defaultMeasureMode = 2;
    m_showUseLastSetup = 1;
    m_quickMeasureMode = 0;
    m_traverseReciprocate = 0;
}

void CSetupManager::InitStatus()
{
    m_status.InitStatus();
    m_orientate.Clear();
    m_newProjectSetup = 0;
    m_initialised = 1;
    g_current = this;
}

CSetupManager* CSetupManager::GetCurrent() { return g_current; }

void CSetupManager::SetDefaultMeasureMode(int mode)
{
    if (mode == 1 || mode == 2)
        m_defaultMeasureMode = mode;
}

void CSetupManager::RunBacksightSetup(int type, CgPoint* occupied)
{
    if (!occupied)
        return;
    m_orientate.Clear();
    m_orientate.stationPoint = occupied;
    m_orientate.stationSet = 1;
    m_setupType = type;
    DrawOrientation(nullptr);
}

void CSetupManager::DrawOrientation(NDCView* view)
{
    if (!view) {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        view = app ? app->GetNDCView() : nullptr;
    }
    if (!view)
        return;
    nvgraphics::GraphicsDatabase* db = view->GetModel();
    const nvgraphics::Key key = view->GetOrientationKey();
    if (!db || key == nvgraphics::kNoKey || !db->IsValidKey(key))
        return;
    db->FlushGeometry(key);
    const Pnt* station = m_orientate.GetStationPnt();
    // A station without an elevation is still drawn, on the plan.
    if (station && defined(station->easting) && defined(station->northing) && db->OpenSegmentByKey(key)) {
        const float x = static_cast<float>(station->easting), y = static_cast<float>(station->northing);
        const float z = static_cast<float>(defined(station->elevation) ? station->elevation : 0.0);
        db->InsertMarker(x, y, z);
        const Pnt* backsight = m_orientate.GetBacksightPnt();
        if (backsight && defined(backsight->easting) && defined(backsight->northing)) {
            const float bz = static_cast<float>(defined(backsight->elevation) ? backsight->elevation : 0.0);
            db->InsertMarker(static_cast<float>(backsight->easting), static_cast<float>(backsight->northing), bz);
            db->InsertPolyline({{x, y, z},
                                {static_cast<float>(backsight->easting), static_cast<float>(backsight->northing), bz}});
        } else if (m_orientate.backsightObserved) {
            // Only a direction: a line along the backsight azimuth, as long
            // as a tenth of the map's field. Before the backsight is taken
            // the azimuth means nothing and no line is drawn.
            const double length = view->Camera().width * 0.1;
            const double a = m_orientate.backsightAzimuth * 0.01745329251994;
            db->InsertPolyline({{x, y, z},
                                {static_cast<float>(x + length * std::sin(a)),
                                 static_cast<float>(y + length * std::cos(a)), z}});
        }
        db->CloseSegment();
    }
    view->UpdateDisplay(0);
}
