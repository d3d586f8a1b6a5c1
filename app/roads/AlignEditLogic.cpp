/*
 * Edits the element list of one alignment's first geometry group, one session at a time. Open
 * binds the alignment and copies the group as a backup, and Finish either keeps the edits or
 * copies the backup back. In between, elements are inserted behind the selected one, starting
 * where the element before them ends, and are removed from the list again when an edit leaves them
 * without length. The selection steers where an insert lands, so nearly every operation updates
 * it. Rows works out the stations by adding up lengths from the alignment's start, and as it does
 * so it writes to the chains and the alignment.
 */
#include "app/roads/AlignEditLogic.h"

#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "compute/Pnt.h"
#include "model/CoordGeomType.h"
#include "model/IrregularLine.h"
#include "model/PointType.h"

namespace {

// An unset length counts as 0, so the sentinel value never gets into a sum of stations. Irregular
// lines have their own cast, and an element of neither type also gives 0.
double LengthOf(const Object* element)
{
    double length = UNSET_VALUE;
    if (auto* e = dynamic_cast<const CoordGeomType*>(element))
        length = e->getLength();
    else if (auto* irregular = dynamic_cast<const IrregularLine*>(element))
        length = irregular->getLength();
    return length == UNSET_VALUE ? 0.0 : length;
}

// Both unset and 0 mean no length. Whatever is not a CoordGeomType passes as having one, so such
// an element is not removed on this ground.
bool HasLength(const Object* element)
{
    const auto* e = dynamic_cast<const CoordGeomType*>(element);
    if (!e)
        return true;
    const double length = e->getLength();
    return length != UNSET_VALUE && length != 0.0;
}

// Where the element after this one starts: station, point and direction.
// false when the element has no end point to start from.
bool EndOf(Object* element, double* station, PointType** point, double* direction)
{
    switch (AlignEditLogic::KindOf(element)) {
    case AlignEditLogic::KindLine: {
        auto* line = static_cast<LineKV*>(element);
        *station = line->getStaStart() + LengthOf(line);
        *point = line->getEnd();
        *direction = line->getDir();
        break;
    }
    case AlignEditLogic::KindCurve: {
        auto* curve = static_cast<CurveKV*>(element);
        *station = curve->getStaStart() + LengthOf(curve);
        *point = curve->getEnd();
        *direction = curve->getDirEnd();
        break;
    }
    case AlignEditLogic::KindSpiral: {
        auto* spiral = static_cast<SpiralKV*>(element);
        *station = spiral->getStaStart() + LengthOf(spiral);
        *point = spiral->getEnd();
        *direction = spiral->getDirEnd();
        break;
    }
    case AlignEditLogic::KindChain: {
        auto* chain = static_cast<ChainKV*>(element);
        *station = chain->getStaStart() + LengthOf(chain);
        *point = chain->UpdateEnd();
        *direction = chain->EndDirection();
        break;
    }
    // Irregular lines and unknown types end here, leaving the outputs untouched.
    default:
        return false;
    }
    // Station and direction are already written at this point, but without an end point the caller
    // must not place anything by them.
    return *point != nullptr;
}

// A spiral that runs from straight (infinite radius) into a curve (finite radius). One with both
// radii finite, or both infinite, is neither entry nor exit.
bool IsEntrySpiral(const Object* element)
{
    auto* spiral = dynamic_cast<const SpiralKV*>(element);
    return spiral && spiral->radiusStartIsInfinite() && !spiral->radiusEndIsInfinite();
}

bool IsExitSpiral(const Object* element)
{
    auto* spiral = dynamic_cast<const SpiralKV*>(element);
    return spiral && !spiral->radiusStartIsInfinite() && spiral->radiusEndIsInfinite();
}

// The position of the last part of the element at pos taken as a whole: a
// spiral, curve and spiral that turn one corner are one element, and a new
// element put inside them would start at the SC or CS and leave the rest of
// the corner no longer joined.
POSITION WholeElementEnd(ObjectCollection& list, POSITION pos)
{
    if (!pos)
        return pos;
    // Up to two parts back to the entry spiral that would start the group.
    POSITION first = pos;
    // With line, entry spiral, curve, exit spiral in the list and the exit spiral selected, the
    // first step goes back to the curve and the second to the entry spiral, where the loop stops.
    for (int back = 0; back < 2 && !IsEntrySpiral(list.GetAt(first)); ++back) {
        POSITION before = first;
        // GetPrev moves the position it is given, so a copy is stepped and first stays valid when
        // the head of the list is reached.
        list.GetPrev(before);
        if (!before)
            break;
        first = before;
    }
    // The loop also ends after two steps or at the head, so reaching an entry spiral has to be
    // tested again.
    if (!IsEntrySpiral(list.GetAt(first)))
        return pos;
    POSITION at = first;
    list.GetNext(at);
    if (!at || AlignEditLogic::KindOf(list.GetAt(at)) != AlignEditLogic::KindCurve)
        return pos;
    POSITION curveAt = at;
    list.GetNext(at);
    if (!at || !IsExitSpiral(list.GetAt(at)))
        return pos;
    // The selected element must be one of the three.
    if (pos != first && pos != curveAt && pos != at)
        return pos;
    return at;
}

}  // namespace

AlignEditLogic::~AlignEditLogic()
{
    delete m_backup;
}

// Null and types not listed give 0. The static_casts elsewhere rely on this result, so a kind may
// only be returned for an element that really is of that class.
int AlignEditLogic::KindOf(const Object* element)
{
    if (dynamic_cast<const ChainKV*>(element))
        return KindChain;
    if (dynamic_cast<const SpiralKV*>(element))
        return KindSpiral;
    if (dynamic_cast<const CurveKV*>(element))
        return KindCurve;
    if (dynamic_cast<const LineKV*>(element))
        return KindLine;
    if (dynamic_cast<const IrregularLine*>(element))
        return KindIrregular;
    return 0;
}

int AlignEditLogic::Open(AlignmentKV* alignment)
{
    // Ends a session still open without restoring its backup, so the edits made in it stay.
    ForgetAlignment(nullptr);
    if (!alignment)
        return 0;
    m_alignment = alignment;
    m_selected = nullptr;
    CoordGeomCollectionKV& groups = alignment->getCoordGeoms();
    // An alignment without a group gets an empty one, so that there is a list to insert into. It
    // is added before the backup is made, so cancelling does not take it away.
    if (groups.IsEmpty()) {
        auto* group = new CoordGeomKV(&groups);
        groups.AddTail(group);
    }
    m_geometry = dynamic_cast<CoordGeomKV*>(groups.GetHead());
    if (!m_geometry) {
        m_alignment = nullptr;
        return 0;
    }
    // The copy is taken before the tangency check, so cancelling also undoes what the check
    // changes in this group. It is not added to the alignment's groups and stays owned here.
    m_backup = new CoordGeomKV(m_geometry->getParent());
    m_backup->CopyFrom(*m_geometry);
    CheckTangency();
    return 1;
}

// Null forgets whatever is open; any other alignment is forgotten only if it is the open one. The
// pointer is compared but never followed.
void AlignEditLogic::ForgetAlignment(const AlignmentKV* alignment)
{
    if (alignment && alignment != m_alignment)
        return;
    delete m_backup;
    m_backup = nullptr;
    m_alignment = nullptr;
    m_geometry = nullptr;
    m_selected = nullptr;
}

void AlignEditLogic::Finish(int ok)
{
    if (!m_alignment)
        return;
    if (ok)
        CheckTangency();
    else if (m_backup && m_geometry)
        m_geometry->CopyFrom(*m_backup);
    delete m_backup;
    m_backup = nullptr;
    m_alignment = nullptr;
    m_geometry = nullptr;
    m_selected = nullptr;
}

void AlignEditLogic::CheckTangency()
{
    if (m_alignment)
        m_alignment->CheckTangency(reportRepairs);
}

// Not a pure read: it sets the start station of each chain and the length of the alignment. For a
// start of 100 and a line of 50, an irregular line of 20 and a chain of 30, the chain starts at
// 150, the end stations are 150, 170 and 200, and the alignment's length becomes 100.
std::vector<AlignEditLogic::Row> AlignEditLogic::Rows()
{
    std::vector<Row> rows;
    if (!m_alignment || !m_geometry)
        return rows;
    const double start = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
    double chainStation = start, endStation = start;
    for (POSITION pos = m_geometry->GeomList().GetHeadPosition(); pos;) {
        Object* element = m_geometry->GeomList().GetNext(pos);
        const int kind = KindOf(element);
        if (!kind)
            continue;
        if (kind == KindChain)
            static_cast<ChainKV*>(element)->setStaStart(chainStation);
        const double length = LengthOf(element);
        // Irregular lines count in the end stations but not in the chains'.
        if (kind != KindIrregular)
            chainStation += length;
        endStation += length;
        rows.push_back({element, kind, length, endStation});
    }
    // Taken from the plain sums, before the rows are converted to ground stations below.
    m_alignment->setLength(endStation - start);
    // The end stations as the surveyor reads them on the ground: past a
    // station equation they are not the start plus the lengths.
    for (Row& row : rows)
        row.endStation = m_alignment->InternalToStation(StaInternal(row.endStation));
    return rows;
}

// Counts every element in the list, as the index given to Delete does; -1 when nothing is selected
// or the selected element is not in the list.
int AlignEditLogic::SelectedIndex() const
{
    if (!m_geometry || !m_selected)
        return -1;
    int index = 0;
    for (POSITION pos = m_geometry->GeomList().GetHeadPosition(); pos; ++index)
        if (m_geometry->GeomList().GetNext(pos) == m_selected)
            return index;
    return -1;
}

Object* AlignEditLogic::Insert(int kind)
{
    return InsertBehind(kind, true);
}

// The list takes the new element, which also becomes the selected one. With wholeElement false it
// goes directly behind the selected part, even inside a corner. Returns null when nothing is open
// or the kind cannot be inserted.
Object* AlignEditLogic::InsertBehind(int kind, bool wholeElement)
{
    if (!m_geometry)
        return nullptr;
    Object* element = nullptr;
    switch (kind) {
    case KindLine: {
        auto* line = new LineKV(m_geometry);
        line->Init();
        element = line;
        break;
    }
    case KindCurve: {
        auto* curve = new CurveKV(m_geometry);
        curve->Init();
        element = curve;
        break;
    }
    case KindSpiral: {
        auto* spiral = new SpiralKV(m_geometry);
        spiral->Init();
        element = spiral;
        break;
    }
    case KindChain:
        element = new ChainKV(m_geometry);
        break;
    default:
        return nullptr;
    }
    ObjectCollection& list = m_geometry->GeomList();
    POSITION at = m_selected ? list.Find(m_selected) : nullptr;
    if (wholeElement)
        at = WholeElementEnd(list, at);
    Object* before = nullptr;
    if (at && at != list.GetTailPosition()) {
        before = list.GetAt(at);
        list.InsertAfter(at, element);
    } else {
        // The old tail has to be read before AddTail, or the new element would be taken as its own
        // predecessor.
        before = list.IsEmpty() ? nullptr : list.GetTail();
        list.AddTail(element);
    }

    const double start = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
    double station = start;
    PointType* point = nullptr;
    double direction = 0.0;
    // When the element before has no end point, the new one stays in the list as it was created,
    // without a start being set.
    bool place = true;
    if (before) {
        place = EndOf(before, &station, &point, &direction);
        // The end station as the grid shows it, from the lengths before: an
        // element's own start station is only renumbered by the tangency
        // check, and a group's parts are made with none.
        station = start;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            Object* element = list.GetNext(pos);
            station += LengthOf(element);
            if (element == before)
                break;
        }
    } else {
        // The list was empty, so the element begins at the alignment's own start point with
        // direction 0.
        point = m_alignment->getStart();
    }
    // Chains get no start here; Rows sets their station.
    if (place && kind != KindChain) {
        switch (kind) {
        case KindLine:
            static_cast<LineKV*>(element)->setStaStart(station);
            static_cast<LineKV*>(element)->SetStartAndDirection(point, direction, 1);
            break;
        case KindCurve:
            static_cast<CurveKV*>(element)->setStaStart(station);
            static_cast<CurveKV*>(element)->UpdateStart(point, direction, 1);
            break;
        case KindSpiral:
            static_cast<SpiralKV*>(element)->setStaStart(station);
            static_cast<SpiralKV*>(element)->UpdateStart(point, direction, 1);
            break;
        default:
            break;
        }
    }
    m_selected = element;
    return element;
}

bool AlignEditLogic::InsertSpiralCurveSpiral(Object** spiralIn, Object** curve, Object** spiralOut)
{
    if (!m_geometry)
        return false;
    // The first part goes behind the selected element as a whole; the
    // others each behind the part before.
    Object* a = InsertBehind(KindSpiral, true);
    // Each insert selects the part it made, so the next one lands right behind it and the list
    // order is spiral, curve, spiral.
    Object* b = InsertBehind(KindCurve, false);
    Object* c = InsertBehind(KindSpiral, false);
    if (spiralIn)
        *spiralIn = a;
    if (curve)
        *curve = b;
    if (spiralOut)
        *spiralOut = c;
    m_selected = a;
    return true;
}

// Deletes the element, so pointers to it held by callers are dead afterwards. Null or an element
// not in the list is ignored. Tangency is left to the caller.
void AlignEditLogic::Remove(Object* element)
{
    if (!m_geometry || !element)
        return;
    ObjectCollection& list = m_geometry->GeomList();
    if (POSITION pos = list.Find(element)) {
        list.RemoveAt(pos);
        if (m_selected == element)
            m_selected = nullptr;
        delete element;
    }
}

void AlignEditLogic::OnElementEdited(Object* element, double directionChange, int changed)
{
    if (!m_alignment || !element)
        return;
    if (changed)
        m_alignment->TurnElementsFrom(element, directionChange, 0, dynamicHorizontal);
    CheckTangency();
    m_selected = element;
    // Removal comes last because the steps above still use the element; it also clears the
    // selection just set.
    if (!HasLength(element))
        Remove(element);
}

void AlignEditLogic::OnGroupEdited(Object* spiralIn, Object* curve, Object* spiralOut, int ok, double directionChange)
{
    if (!m_alignment)
        return;
    // The three are one group: half a group would leave a broken road.
    if (!ok || !HasLength(spiralIn) || !HasLength(curve) || !HasLength(spiralOut)) {
        Remove(spiralIn);
        Remove(curve);
        Remove(spiralOut);
        m_selected = nullptr;
        CheckTangency();
        return;
    }
    // The turn is applied from the last part of the group, not from its first.
    m_alignment->TurnElementsFrom(spiralOut, directionChange, 0, dynamicHorizontal);
    CheckTangency();
    m_selected = spiralIn;
}

// Returns 0 for an index outside the list. Otherwise the selection is cleared, even if another
// element was selected, so the next insert goes to the end of the list.
int AlignEditLogic::Delete(int index)
{
    if (!m_geometry || index < 0)
        return 0;
    ObjectCollection& list = m_geometry->GeomList();
    POSITION pos = list.FindIndex(index);
    if (!pos)
        return 0;
    Remove(list.GetAt(pos));
    m_selected = nullptr;
    CheckTangency();
    return 1;
}
