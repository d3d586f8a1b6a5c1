// A file's read taken back whole: what the job held before it is marked,
// and whatever is not among it afterwards goes again.
#include <type_traits>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/roads/RoadHolder.h"
#include "app/staking/StkManager.h"
#include "framework/CWinApp.h"
#include "model/Roadway.h"
#include "model/Units.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

using Held = std::set<const void*>;

// The member type of an owning map (or of a collection made of one).
template <class MAP, class KEY, class ARG_KEY, class T, class BASE>
T* MemberType(const OwnedMap<MAP, KEY, ARG_KEY, T, BASE>*);
template <class Map>
using MemberOf = std::remove_pointer_t<decltype(MemberType(static_cast<const Map*>(nullptr)))>;

template <class Map>
void MarkMap(const Map& map, Held& held)
{
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        MemberOf<Map>* member = nullptr;
        map.GetNextAssoc(pos, key, member);
        held.insert(member);
    }
}

template <class List>
void MarkList(const List& list, Held& held)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        held.insert(list.GetNext(pos));
}

// The element's segment goes before the element does: a segment left
// behind would go on being drawn.
void DeleteWithSegment(Object* element)
{
    if (element && element->getNDCkey() != 0)
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
    delete element;
}

// Takes every member not held out of the map; each is handed to last()
// before it is deleted.
template <class Map, class Last>
void RemoveNew(Map& map, const Held& held, Last last)
{
    std::vector<CString> doomed;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        MemberOf<Map>* member = nullptr;
        map.GetNextAssoc(pos, key, member);
        if (!held.count(member))
            doomed.push_back(key);
    }
    for (const CString& key : doomed) {
        MemberOf<Map>* member = nullptr;
        if (!map.Lookup(key, member))
            continue;
        map.RemoveKey(key);
        last(member);
        DeleteWithSegment(member);
    }
}

template <class Map>
void RemoveNew(Map& map, const Held& held)
{
    RemoveNew(map, held, [](auto*) {});
}

template <class List>
void RemoveNewFromList(List& list, const Held& held)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        auto* member = list.GetNext(pos);
        if (held.count(member))
            continue;
        list.RemoveAt(at);
        DeleteWithSegment(member);
    }
}

}  // namespace

LXDocKV::ReadMark LXDocKV::MarkBeforeRead() const
{
    ReadMark mark;
    Held& held = mark.held;
    MarkMap(*m_alignmentGroups, held);
    for (POSITION pos = m_alignmentGroups->GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        m_alignmentGroups->GetNextAssoc(pos, key, group);
        if (group)
            MarkMap(group->alignment(), held);
    }
    MarkMap(*m_pointGroups, held);
    MarkMap(*m_parcels, held);
    for (POSITION pos = m_parcels->GetStartPosition(); pos;) {
        CString key;
        ParcelsKV* set = nullptr;
        m_parcels->GetNextAssoc(pos, key, set);
        if (set)
            MarkMap(set->parcels(), held);
    }
    MarkMap(*m_planFeatures, held);
    for (POSITION pos = m_planFeatures->GetStartPosition(); pos;) {
        CString key;
        PlanFeaturesKV* set = nullptr;
        m_planFeatures->GetNextAssoc(pos, key, set);
        if (set)
            MarkMap(set->planFeatures(), held);
    }
    MarkList(*m_gradeModels, held);
    MarkList(*m_coordGeom, held);
    MarkMap(const_cast<LXDocKV*>(this)->roadways(), held);
    MarkMap(*m_figures, held);
    MarkList(const_cast<LXDocKV*>(this)->units(), held);
    mark.surfaces = m_surfaceGroups->AllSurfaces();
    mark.surfaceSets = m_surfaceGroups->AllSets();
    mark.coordinateSystem = m_fileCoordinateSystem;
    mark.coordinateSystemContent = m_fileCoordinateSystemContent;
    mark.hasCoordinateSystem = m_hasFileCoordinateSystem;
    mark.unitsElement = m_fileUnitsElement;
    mark.units = m_fileUnits;
    mark.pelPoints = m_pelPoints->GetCount();
    return mark;
}

void LXDocKV::RemoveReadSince(const ReadMark& mark)
{
    const Held& held = mark.held;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    // A road that goes is let go of first by whatever holds it: the road
    // dialogs and the staking that starts on the first road read.
    auto forgetRoad = [stk](AlignmentKV* road) {
        RoadHolder::ForgetEverywhere(road);
        if (stk && stk->GetCurrentAlignment() == road)
            stk->SetCurrentAlignment(nullptr);
    };
    for (POSITION pos = m_alignmentGroups->GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        m_alignmentGroups->GetNextAssoc(pos, key, group);
        if (group)
            RemoveNew(group->alignment(), held, forgetRoad);
    }
    RemoveNew(*m_alignmentGroups, held, [&forgetRoad](Alignments* group) {
        for (POSITION pos = group->alignment().GetStartPosition(); pos;) {
            CString name;
            AlignmentKV* road = nullptr;
            group->alignment().GetNextAssoc(pos, name, road);
            if (road)
                forgetRoad(road);
        }
    });
    m_surfaceGroups->RemoveSurfacesReadSince(mark.surfaces, mark.surfaceSets);
    RemoveNew(*m_pointGroups, held, [this](CgPointsKV* group) {
        if (m_currentPoints == group)
            m_currentPoints = m_activePoints;
    });
    for (POSITION pos = m_parcels->GetStartPosition(); pos;) {
        CString key;
        ParcelsKV* set = nullptr;
        m_parcels->GetNextAssoc(pos, key, set);
        if (set)
            RemoveNew(set->parcels(), held);
    }
    RemoveNew(*m_parcels, held);
    for (POSITION pos = m_planFeatures->GetStartPosition(); pos;) {
        CString key;
        PlanFeaturesKV* set = nullptr;
        m_planFeatures->GetNextAssoc(pos, key, set);
        if (set)
            RemoveNew(set->planFeatures(), held);
    }
    RemoveNew(*m_planFeatures, held);
    RemoveNewFromList(*m_gradeModels, held);
    RemoveNewFromList(*m_coordGeom, held);
    RemoveNew(roadways(), held);
    RemoveNew(*m_figures, held);
    RemoveNewFromList(units(), held);
    m_pelPoints->RemoveFrom(mark.pelPoints);
    m_fileCoordinateSystem = mark.coordinateSystem;
    m_fileCoordinateSystemContent = mark.coordinateSystemContent;
    m_hasFileCoordinateSystem = mark.hasCoordinateSystem;
    m_fileUnitsElement = mark.unitsElement;
    m_fileUnits = mark.units;
}
