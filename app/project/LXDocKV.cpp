#include "app/project/LXDocKV.h"

#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/StakingListKV.h"
#include "app/project/SurfacesKV.h"
#include "model/HeaderElements.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

template <class T>
void Recreate(T*& member)
{
    delete member;
    member = new T;
    member->setCache();
}

template <class T>
void Free(T*& member)
{
    delete member;
    member = nullptr;
}

// The element's segment goes before the element does.
void DeleteSegment(Object* element)
{
    if (element && element->getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
        element->setNDCkey(0);
    }
}

template <class T>
void RecreateWithoutSegment(T*& member)
{
    DeleteSegment(member);
    Recreate(member);
}

}  // namespace

LXDocKV::LXDocKV()
{
    m_stakingList = new StakingListKV(this);
    setLoadFlag(5);
    lowInit();
}

LXDocKV::~LXDocKV() { LXDocKV::DeleteInternals(); }

void LXDocKV::CreateCollections()
{
    if (!m_figures)
        Recreate(m_figures);
    if (!m_alignmentGroups)
        Recreate(m_alignmentGroups);
    if (!m_gradeModels)
        Recreate(m_gradeModels);
    if (!m_surfaceGroups)
        Recreate(m_surfaceGroups);
    if (!m_coordGeom) {
        m_coordGeom = new CoordGeomCollectionKV(this);
        m_coordGeom->setCache();
    }
    if (!m_planFeatures)
        m_planFeatures = new PlanFeaturesCollectionKV;
    if (!m_parcels)
        Recreate(m_parcels);
    if (!m_pointGroups)
        Recreate(m_pointGroups);
    if (!m_pelPoints)
        m_pelPoints = new CPelPointCollection;
    if (!m_pelSurvey)
        m_pelSurvey = new CPelSurvey;
}

void LXDocKV::lowInit()
{
    LXDoc::lowInit();
    // The Application element went with its collection.
    m_applicationElement = nullptr;
    m_automap.CacheUnload();
    Recreate(m_figures);
    Recreate(m_alignmentGroups);
    Recreate(m_gradeModels);
    // The old surface sets own these.
    m_userSurfaces = nullptr;
    m_pointDatabaseSurface = nullptr;
    Recreate(m_surfaceGroups);
    delete m_coordGeom;
    m_coordGeom = new CoordGeomCollectionKV(this);
    m_coordGeom->setCache();
    delete m_planFeatures;
    m_planFeatures = new PlanFeaturesCollectionKV;
    Recreate(m_parcels);
    // The current group may be one of the groups about to go.
    if (m_currentPoints != m_activePoints)
        m_currentPoints = m_activePoints;
    Recreate(m_pointGroups);
    delete m_pelPoints;
    m_pelPoints = new CPelPointCollection;
    delete m_pelSurvey;
    m_pelSurvey = new CPelSurvey;
}

void LXDocKV::DeleteCollectionsOnly()
{
    m_applicationElement = nullptr;
    m_userSurfaces = nullptr;
    m_pointDatabaseSurface = nullptr;
    m_activePoints = nullptr;
    m_currentPoints = nullptr;
    Free(m_figures);
    Free(m_alignmentGroups);
    Free(m_gradeModels);
    Free(m_surfaceGroups);
    Free(m_coordGeom);
    Free(m_planFeatures);
    Free(m_parcels);
    Free(m_pointGroups);
    Free(m_pelPoints);
    Free(m_pelSurvey);
}

void LXDocKV::DeleteInternals()
{
    Free(m_stakingList);
    m_automap.CacheUnload();
    m_dxfLayers.reset();
    DeleteCollectionsOnly();
    LXDoc::DeleteInternals();
}

void LXDocKV::CacheUnload()
{
    if (getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        db.FlushContents(static_cast<nvgraphics::Key>(getNDCkey()), "everything");
        db.DeleteByKey(static_cast<nvgraphics::Key>(getNDCkey()));
        setNDCkey(0);
        if (isLoadedNDC())
            resetNDC();
    }
    lowInit();
    resetCache();
}

void LXDocKV::ResetCollections()
{
    CreateCollections();
    // Units, project and application, each with its segment.
    DeleteSegment(&units());
    DeleteSegment(&project());
    DeleteSegment(&application());
    DeleteSegment(&roadways());
    m_applicationElement = nullptr;
    LXDoc::lowInit();
    RecreateWithoutSegment(m_alignmentGroups);
    m_pointGroups->UnloadCachedGroups();
    if (m_currentPoints != m_activePoints)
        m_currentPoints = nullptr;
    RecreateWithoutSegment(m_pointGroups);
    delete m_pelPoints;
    m_pelPoints = new CPelPointCollection;
    RecreateWithoutSegment(m_gradeModels);
    RecreateWithoutSegment(m_parcels);
    DeleteSegment(m_coordGeom);
    delete m_coordGeom;
    m_coordGeom = new CoordGeomCollectionKV(this);
    m_coordGeom->setCache();
    RecreateWithoutSegment(m_figures);
    m_surfaceGroups->RemoveSurfacesOfKind(kSurfaceFromLandXML);
    // The point store that owns the active group goes with the project: a
    // pointer kept past it would be left dangling until the next opening.
    m_activePoints = nullptr;
    m_currentPoints = nullptr;
    BuildScene(1);
}

void LXDocKV::BuildScene(int rebuild)
{
    CreateCollections();
    if (rebuild == 0 && isLoadedCache())
        CacheUnload();
    if (application().IsEmpty()) {
        auto* element = new Application;
        application().AddTail(element);
        m_applicationElement = element;
        SetApplicationInfo();
    } else if (!m_applicationElement) {
        m_applicationElement = application().GetHead();
    }
    for (Object* collection : std::initializer_list<Object*>{m_pointGroups, m_alignmentGroups, m_parcels,
                                                              m_gradeModels, &roadways(), m_figures, m_coordGeom})
        collection->setCache();
    m_figures->setType(62);
    if (!isLoadedCache())
        setCache();
}

void LXDocKV::ReleaseGraphicsModel() { setNDCkey(0); }

Application* LXDocKV::ApplicationElement()
{
    if (!m_applicationElement) {
        if (application().IsEmpty())
            application().AddTail(new Application);
        m_applicationElement = application().GetHead();
    }
    return m_applicationElement;
}

CPelSurvey* LXDocKV::NewPelSurvey()
{
    delete m_pelSurvey;
    m_pelSurvey = new CPelSurvey;
    return m_pelSurvey;
}

void LXDocKV::SetActivePoints(CgPointsKV* points)
{
    m_activePoints = points;
    if (!m_currentPoints)
        m_currentPoints = points;
}

void LXDocKV::AddPointGroup(CgPointsKV* points)
{
    CreateCollections();
    m_pointGroups->AddGroup(points);
}

CgPointKV* LXDocKV::FindPoint(const CString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    if (m_activePoints) {
        if (CgPointKV* p = m_activePoints->FindPoint(name))
            return p;
    }
    if (!m_pointGroups)
        return nullptr;
    for (POSITION pos = m_pointGroups->GetStartPosition(); pos;) {
        CString key;
        CgPointsKV* group = nullptr;
        m_pointGroups->GetNextAssoc(pos, key, group);
        if (CgPointKV* p = group ? group->FindPoint(name) : nullptr)
            return p;
    }
    return nullptr;
}

DXFCollectionKV& LXDocKV::DXFLayers()
{
    if (!m_dxfLayers)
        m_dxfLayers = std::make_unique<DXFCollectionKV>();
    return *m_dxfLayers;
}

LXDocKV& TheLXDoc()
{
    static LXDocKV doc;
    return doc;
}
