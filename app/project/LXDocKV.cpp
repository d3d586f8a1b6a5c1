#include "app/project/LXDocKV.h"

#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/PointCollectionsKV.h"
#include "model/HeaderElements.h"
#include "model/Surfaces.h"

LXDocKV::LXDocKV() { MakeCollections(); }

LXDocKV::~LXDocKV() { FreeCollections(); }

void LXDocKV::MakeCollections()
{
    if (!m_figures)
        m_figures = new FiguresCollectionKV;
    if (!m_surfaceGroups)
        m_surfaceGroups = new OwnedStringMap<Surfaces>;
    if (!m_alignmentGroups)
        m_alignmentGroups = new AlignmentsCollectionKV;
    if (!m_pointGroups)
        m_pointGroups = new CgPointsCollectionKV;
}

void LXDocKV::FreeCollections()
{
    m_activePoints = nullptr;
    m_currentPoints = nullptr;
    delete m_pointGroups;
    m_pointGroups = nullptr;
    // The figures are the project document's own elements: the collection
    // only parents them and never holds them.
    delete m_figures;
    m_figures = nullptr;
    delete m_surfaceGroups;
    m_surfaceGroups = nullptr;
    delete m_alignmentGroups;
    m_alignmentGroups = nullptr;
}

void LXDocKV::PrepareModel(int)
{
    MakeCollections();
    if (application().IsEmpty())
        application().AddTail(new Application);
    m_modelPrepared = 1;
}

void LXDocKV::DeleteModel()
{
    if (m_activePoints)
        m_activePoints->setNDCkey(0);
    setNDCkey(0);
    m_modelPrepared = 0;
}

void LXDocKV::DeleteCollections() { FreeCollections(); }

void LXDocKV::ResetCollections()
{
    FreeCollections();
    lowInit();
    MakeCollections();
}

void LXDocKV::SetActivePoints(CgPointsKV* points)
{
    m_activePoints = points;
    if (!m_currentPoints)
        m_currentPoints = points;
}

void LXDocKV::AddPointGroup(CgPointsKV* points)
{
    MakeCollections();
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

LXDocKV& TheLXDoc()
{
    static LXDocKV doc;
    return doc;
}
