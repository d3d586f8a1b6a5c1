/*
 * Answers where a point lies on a road, and what lies at a station, by walking the first geometry
 * group's elements and adding up their lengths into a distance from the start. The station queries
 * convert to or from that distance and leave the walk to a counterpart that works in distances, so
 * station equations matter only in the conversion. Constructor and destructor keep a list of the
 * roads in memory, through which a surface can be dropped from the roads that refer to it. The
 * rest creates the drawing segments, lists the cross-sections for dialogs and writes the road, and
 * the group that holds roads, as XML.
 */
#include "app/project/AlignmentKV.h"

#include <cmath>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/project/ChainKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/DesignAttributes.h"
#include "app/project/DesignReading.h"
#include "app/project/CurveKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ProjectStrings.h"
#include "app/project/SpiralKV.h"
#include "app/roads/RoadHolder.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_tolerance.h"
#include "framework/CWinApp.h"
#include "framework/controls.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/StaEquation.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"
#include "ui/CLoadStr.h"

namespace {

// Every road in memory, the job's and those the staking manager holds of
// its own. User-interface thread only. Never destroyed: the job document
// and the application are static objects made before the list, so they go
// after it, and their roads and surfaces still walk it as they go.
std::vector<AlignmentKV*>& LiveRoads()
{
    static auto* roads = new std::vector<AlignmentKV*>();
    return *roads;
}

// The walks that sum lengths skip an entry for which this gives null: it adds no distance and
// takes no element number.
CoordGeomType* GeometryElement(Object* element) { return element ? dynamic_cast<CoordGeomType*>(element) : nullptr; }

CString StationText(double station)
{
    CString text;
    // An unset station gives an empty text, not the sentinel printed as if it were a station.
    if (station == UNSET_VALUE)
        return text;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    // Without the application object or its survey utility the text comes from d2sta, so a station
    // can still be shown.
    if (app && app->GetSurveyUtility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = 1;
        app->GetSurveyUtility()->FormatDistance(text, station, options);
    } else {
        d2sta(station, &text);
    }
    return text;
}

}  // namespace

AlignmentKV::AlignmentKV(Object* parent)
    : Alignment(parent),
      m_crossSects(std::make_unique<CrossSectsKV>(this)),
      m_profiles(std::make_unique<ProfileCollection>(this)),
      m_coordGeoms(std::make_unique<CoordGeomCollectionKV>(this))
{
    setType(1);
    // Copying is deleted, so this constructor is the only way into the list; the destructor takes
    // the road out again.
    LiveRoads().push_back(this);
}

// Compares addresses only and never looks into the surface, so it does not matter how much of the
// surface still exists at the call.
void AlignmentKV::ForgetRoadSurface(const Surface* surface)
{
    // A null would match the roads that have no surface and switch off their roadSurfaceFlag.
    if (!surface)
        return;
    for (AlignmentKV* road : LiveRoads()) {
        if (road->roadSurface == surface) {
            // Pointer and flag are cleared together, so that no road is left with the surface
            // source on and nothing behind it.
            road->roadSurface = nullptr;
            road->roadSurfaceFlag = 0;
        }
    }
}

AlignmentKV::~AlignmentKV()
{
    // Whoever deletes the road (a background layer removed, the job
    // closed, the road list), nothing may go on pointing into it.
    RoadHolder::ForgetEverywhere(this);
    // OnEndElement may have made this the remembered road; another road remembered there stays.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()); app && app->m_pRememberedAlignment == this)
        app->m_pRememberedAlignment = nullptr;
    // Out of the list before the collections are deleted, so that a ForgetRoadSurface called
    // meanwhile does not reach a road half taken apart.
    std::erase(LiveRoads(), this);
    // Reset by hand, the collections go in this order while the road's other members still exist;
    // left to the member destructors they would go in reverse, geometry first.
    m_crossSects.reset();
    m_profiles.reset();
    m_coordGeoms.reset();
    // These point at objects the road does not own, so they are cleared and not deleted.
    activeProfile = nullptr;
    currentCrossSect = nullptr;
    activeSectionSurf = nullptr;
    activeGradeSurface = nullptr;
    reserved = nullptr;
}

// The result points into the group itself, not at a copy, so it must not be kept beyond the life
// of that group.
ObjectCollection* AlignmentKV::Elements() const
{
    CoordGeomKV* group = m_coordGeoms->First();
    return group ? &group->GeomList() : nullptr;
}

void AlignmentKV::InitNew(Alignments* group, const CString& name)
{
    // With a null group the road is still named and given its geometry, but no list holds it and
    // the caller has to keep it.
    if (group) {
        group->alignment().SetAt(name, this);
        group->alignment().setCache();
    }
    setName(name);
    // Puts the road's segment key on the list of groups before the first group, whose parent is
    // that list, makes its own segment.
    CreateNDCSegment(name);
    // Without this empty group Elements() would give null, and a new road would have no list to
    // take its first element. The list of groups takes the object over, and it goes with the road.
    auto* geometry = new CoordGeomKV(m_coordGeoms.get());
    geometry->Object::CreateNDCSegment(L"");
    m_coordGeoms->AddTail(geometry);
    m_coordGeoms->setCache();
    m_coordGeoms->setNDC();
}

void AlignmentKV::CreateNDCSegment(CString name)
{
    // The road's key is there only after this call, so it has to come before the key is handed to
    // the geometry groups and the profiles, which share it.
    Object::CreateNDCSegment(name.GetString());
    m_coordGeoms->setNDCkey(getNDCkey());
    m_coordGeoms->setNDC();
    m_coordGeoms->setLinesVisible();
    m_coordGeoms->setMarkersVisible();
    m_coordGeoms->setTextVisible();
    if (!m_coordGeoms->isVisible())
        m_coordGeoms->setVisible();
    m_profiles->setNDC();
    m_profiles->setNDCkey(getNDCkey());
}

void AlignmentKV::Draw()
{
    // A zero key means that the road has no segment yet: it is made at the first drawing, and
    // later drawings use it again.
    if (!getNDCkey())
        CreateNDCSegment(getName());
    DrawGeometry();
}

void AlignmentKV::DrawGeometry()
{
    ObjectCollection* elements = Elements();
    if (!elements)
        return;
    for (POSITION pos = elements->GetHeadPosition(); pos;)
        DrawDesignElement(elements->GetNext(pos), true);
}

// Counts just the entries that the distance walks number, so that their test i == count - 1 finds
// the last element even if the list holds something else besides.
int AlignmentKV::ElementCount() const
{
    ObjectCollection* elements = Elements();
    int count = 0;
    if (elements)
        for (POSITION pos = elements->GetHeadPosition(); pos;)
            if (GeometryElement(elements->GetNext(pos)))
                ++count;
    return count;
}

ProfAlignKV* AlignmentKV::FirstGradeLine(CString* key)
{
    for (POSITION pos = m_profiles->GetStartPosition(); pos;) {
        CString profileKey;
        Profile* profile = nullptr;
        m_profiles->GetNextAssoc(pos, profileKey, profile);
        // A profile without grade lines does not end the search; the next one is tried.
        if (!profile || profile->ProfAligns().IsEmpty())
            continue;
        POSITION first = profile->ProfAligns().GetStartPosition();
        CString name;
        ProfAlignKV* line = nullptr;
        profile->ProfAligns().GetNextAssoc(first, name, line);
        // When no profile has a grade line, key is not touched and keeps its old text, so callers
        // must go by the result.
        if (key)
            *key = name;
        return line;
    }
    return nullptr;
}

int AlignmentKV::StaOffsetToPoint(Pnt* out, double station, double offset, int insideOnly)
{
    return PointAtDistance(out, StationToDistance(station), offset, insideOnly);
}

// Walks with s as the distance at the start of the current element and asks the element that holds
// d for the point at d - s. With lengths 100 and 50, d = 120 is 20 into the second element, and d
// = 100 belongs to the first, which is tested earlier. Without insideOnly, -5 goes to the first
// element as -5 and 200 to the last as 100, so the element itself extends its geometry.
int AlignmentKV::PointAtDistance(Pnt* out, double d, double offset, int insideOnly)
{
    ObjectCollection* elements = Elements();
    if (!elements || !out)
        return 0;
    const int count = ElementCount();
    // The ends of an element that cannot be computed belong to the elements
    // beside it, to the rounding of a station typed or shown.
    constexpr double kAtEnd = 0.0001;
    CoordGeomType* previous = nullptr;
    double previousStart = 0.0;
    bool handedOn = false;
    double s = 0.0;
    int i = 0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CoordGeomType* element = GeometryElement(elements->GetNext(pos));
        if (!element)
            continue;
        const double L = element->getLength();
        // handedOn admits a distance a rounding short of this element's start. If an element that
        // cannot be computed ends at 100 and d is 99.99995, the test s <= d would fail here,
        // although the point was left to this element.
        bool chosen = (s <= d || handedOn) && d <= s + L;
        if (!chosen && !insideOnly)
            chosen = (i == 0 && d <= L) || (i == count - 1 && d >= s);
        if (chosen && !ElementComputable(element)) {
            // With such an element from 100 to 150, d = 100.00005 is answered by the element
            // before it, measured from that element's own start.
            if (d - s <= kAtEnd && previous && ElementComputable(previous))
                return previous->getPntAtDistanceOffset(out, d - previousStart, offset);
            // Inside the element, say at 120, there is no point to give, nor is there when the
            // list ends here and no later element can take the distance over. This also rules out
            // extending the road from an end element that cannot be computed.
            if (s + L - d > kAtEnd || !pos)
                return 0;
            chosen = false;
            handedOn = true;
        }
        if (chosen)
            return element->getPntAtDistanceOffset(out, d - s, offset);
        // An element that was passed over is remembered too; the check of previous above then
        // keeps it from being asked for a point.
        previous = element;
        previousStart = s;
        s += L;
        ++i;
    }
    return 0;
}

// The three outputs are written only together with kUncomputable; with the other results they keep
// what the caller had in them.
int AlignmentKV::WhyNoPoint(double distance, CString* element, double* elementStart, double* elementEnd) const
{
    ObjectCollection* elements = Elements();
    // A list without a single geometry element counts as no geometry, the same as a missing group.
    if (!elements || ElementCount() == 0)
        return kNoGeometry;
    // A station typed or shown to the job's decimals may lie this little
    // outside the road's ends and still be them.
    constexpr double kAtEnd = 0.0001;
    if (distance < -kAtEnd)
        return kBeforeStart;
    double s = 0.0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CoordGeomType* e = GeometryElement(elements->GetNext(pos));
        if (!e)
            continue;
        const double L = e->getLength();
        // With a stretch from 100 to 150, 120 is reported as uncomputable, while 149.99995 falls
        // through to the element that follows.
        if (!ElementComputable(e)) {
            // Its ends belong to the elements beside it.
            if (distance > s + kAtEnd && distance < s + L - kAtEnd) {
                if (element)
                    *element = LandXML::ElementName(e->getType()) ? LandXML::ElementName(e->getType()) : L"";
                if (elementStart)
                    *elementStart = s;
                if (elementEnd)
                    *elementEnd = s + L;
                return kUncomputable;
            }
        } else if (distance <= s + L + kAtEnd) {
            return kOnRoad;
        }
        s += L;
    }
    return distance <= s + kAtEnd ? kOnRoad : kBeyondEnd;
}

// Lengths of 100, 30 and 50 with the middle element uncomputable give the one pair (100, 130).
// Neighbouring uncomputable elements are not merged; each has its own pair.
std::vector<std::pair<double, double>> AlignmentKV::UncomputableStretches() const
{
    std::vector<std::pair<double, double>> out;
    ObjectCollection* elements = Elements();
    double s = 0.0;
    if (elements)
        for (POSITION pos = elements->GetHeadPosition(); pos;)
            if (CoordGeomType* e = GeometryElement(elements->GetNext(pos))) {
                const double L = e->getLength();
                if (!ElementComputable(e))
                    out.emplace_back(s, s + L);
                s += L;
            }
    return out;
}

// Elements that cannot be computed count with their length too, as in the distance walks, so the
// total is the distance at the end of the last element.
double AlignmentKV::GeometryLength() const
{
    ObjectCollection* elements = Elements();
    double total = 0.0;
    if (elements)
        for (POSITION pos = elements->GetHeadPosition(); pos;)
            if (CoordGeomType* e = GeometryElement(elements->GetNext(pos)))
                total += e->getLength();
    return total;
}

double AlignmentKV::ReachLength() const
{
    const double geometry = GeometryLength();
    // A group that exists but has no length yet also falls back to the base class.
    return geometry > 0.0 ? geometry : Alignment::ReachLength();
}

int AlignmentKV::PointToStaOffset(double* station, double* offset, const Pnt& point, int insideOnly,
                                  const double* nearStation)
{
    if (station)
        *station = UNSET_VALUE;
    const double nearDistance = nearStation ? StationToDistance(*nearStation) : 0.0;
    double distance = UNSET_VALUE;
    // Without a station to search near, null is passed on, not the 0.0 above, which would
    // otherwise favour places close to the start.
    if (!PointToDistanceOffset(&distance, offset, point, insideOnly, nearStation ? &nearDistance : nullptr))
        return 0;
    if (station)
        *station = DistanceToStation(distance);
    return 1;
}

// Projects the point onto each computable element and keeps the best candidate, with distances
// counted as s + t, where t is measured from the element's own start. Both outputs are unset
// first, so a failed search cannot leave old values behind.
int AlignmentKV::PointToDistanceOffset(double* distance, double* offset, const Pnt& point, int insideOnly,
                                       const double* nearDistanceIn)
{
    if (distance)
        *distance = UNSET_VALUE;
    if (offset)
        *offset = UNSET_VALUE;
    ObjectCollection* elements = Elements();
    if (!elements)
        return 0;
    const int count = ElementCount();
    const double* nearStation = nearDistanceIn;
    const double nearDistance = nearDistanceIn ? *nearDistanceIn : 0.0;
    // Allowance for the rounding of coordinates at the ends of an element,
    // which grows with the size of the grid coordinates; far below any
    // measurable distance.
    const double rounding = cogo_searchTolerance(cogo_coordMagnitude({point.easting, point.northing}));
    bool found = false;
    double bestDistance = 0.0, bestOffset = 0.0, bestGap = 0.0;
    double s = 0.0;
    int i = 0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CoordGeomType* element = GeometryElement(elements->GetNext(pos));
        if (!element)
            continue;
        const double L = element->getLength();
        double t = 0.0, o = 0.0;
        if (ElementComputable(element) && element->getDistanceOffsetAtPnt(t, o, point.easting, point.northing) == 1) {
            // A point computed at a tangent point may fall a rounding
            // error outside its element: it still projects onto it.
            bool candidate = -rounding <= t && t <= L + rounding;
            // Only a line at an end of the road takes points beyond it: the first one before its
            // start, where t is negative, and the last one past its end, where t is more than L.
            // Curves and spirals keep to their own length.
            if (!candidate && !insideOnly && element->getType() == kLandXMLElemLine)
                candidate = (i == 0 && t <= L) || (i == count - 1 && t >= 0.0);
            if (candidate) {
                const double gap = std::fabs(nearDistance - (s + t));
                // The comparison is strict, so of two equal offsets the earlier element stays.
                bool replace = !found || std::fabs(bestOffset) > std::fabs(o);
                // A smaller offset is then not enough: the place must also be no farther from the
                // one asked for. Searching near 100 with the best so far at 120 and offset 8, a
                // candidate at 500 with offset 2 is refused, since its gap is 400 against 20. This
                // keeps a road that passes close to itself from jumping to the other branch. The
                // 1e-6 lets rounding pass for an equal gap.
                if (replace && found && nearStation)
                    replace = gap - bestGap < 1e-6;
                if (replace) {
                    found = true;
                    bestDistance = s + t;
                    bestOffset = o;
                    bestGap = gap;
                }
            }
        }
        // Added for elements that gave no candidate as well, or the distances of all later
        // elements would come out short.
        s += L;
        ++i;
    }
    if (!found)
        return 0;
    if (distance)
        *distance = bestDistance;
    if (offset)
        *offset = bestOffset;
    return 1;
}

double AlignmentKV::NormalAzimuthAt(double station) { return NormalAzimuthAtDistance(StationToDistance(station)); }

double AlignmentKV::NormalAzimuthAtDistance(double distance)
{
    Pnt centre, right;
    // The direction comes from two points, on the line and 10 to the right of it. On a road
    // running due north the second lies due east, which gives 90. As insideOnly is 0, the normal
    // can also be had on the extensions of the road.
    if (!PointAtDistance(&centre, distance, 0.0, 0) || !PointAtDistance(&right, distance, 10.0, 0))
        return UNSET_VALUE;
    return azm(&centre, &right);
}

// First means first in the order of the list, not nearest to origin: a later element that the line
// also crosses is not looked at.
int AlignmentKV::Intersect(const Pnt& origin, double azimuth, Pnt* out1, Pnt* out2)
{
    ObjectCollection* elements = Elements();
    if (!elements)
        return 0;
    Pnt base = origin;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        if (!element)
            continue;
        int result = 0;
        switch (element->getType()) {
        case kLandXMLElemSpiral:
            // The cast is not checked, so an element that carries this type number must be of this
            // class; the same holds for curves below.
            result = static_cast<Spiral*>(element)->getIntersect(&base, azimuth, out1, out2);
            break;
        case kLandXMLElemCurve:
            result = static_cast<Curve*>(element)->getIntersect(&base, azimuth, out1, out2);
            break;
        case kLandXMLElemLine:
            // A line that is not a LineKV has no IntersectBearing and is passed over as if not
            // crossed.
            if (auto* line = dynamic_cast<LineKV*>(element))
                result = line->IntersectBearing(&base, azimuth, out1, out2);
            break;
        default:
            break;
        }
        if (result > 0)
            return result;
    }
    return 0;
}

int AlignmentKV::HasValidStart() const
{
    if (!hasValue_StaStart() || !getStart())
        return 0;
    const Start* start = getStart();
    // A point reference decides alone: if the job does not hold that point the start is not
    // usable, even when the start has coordinates of its own.
    if (start->hasValue_PntRef())
        return TheLXDoc().FindPoint(start->getPntRef()) ? 1 : 0;
    return start->getEasting() != UNSET_VALUE && start->getNorthing() != UNSET_VALUE ? 1 : 0;
}

CrossSect* AlignmentKV::FindCrossSectAt(double station)
{
    return m_crossSects->FindAtStation(StationToInternal(station));
}

void AlignmentKV::FillSectionStations(CComboBox* combo, const CString* label)
{
    if (!combo)
        return;
    combo->ResetContent();
    CrossSectCollectionKV& sections = m_crossSects->getSections();
    for (POSITION pos = sections.GetHeadPosition(); pos;) {
        CrossSectKV* section = sections.GetNext(pos);
        if (!section)
            continue;
        CrossSectSurfCollectionKV& surfaces = section->getSurfaces();
        for (POSITION sp = surfaces.GetHeadPosition(); sp;) {
            CrossSectSurfKV* surface = surfaces.GetNext(sp);
            // A null label accepts the first surface found. The break below leaves a section with
            // one entry, however many of its surfaces match.
            if (!surface || (label && surface->Label() != *label))
                continue;
            // A section where an overlapping equation gives its station
            // twice is listed with its side, so that each names its own.
            const double d = InternalToDistance(StaInternal(section->getSta()));
            const int index = combo->AddString(StationText(DistanceToStation(d)) + StationSideSuffix(SideAtDistance(d)));
            // A failed AddString returns a negative value and there is no entry to attach data to.
            // The returned index must be used, not a running count, because a sorted combo box may
            // place the entry anywhere. The pointer stored is good only as long as the section
            // keeps the surface.
            if (index >= 0)
                combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(surface));
            break;
        }
    }
}

int AlignmentKV::CollectSurfaceLabels(CStringList& list)
{
    CrossSectCollectionKV& sections = m_crossSects->getSections();
    if (sections.IsEmpty())
        return 0;
    for (POSITION pos = sections.GetHeadPosition(); pos;) {
        CrossSectKV* section = sections.GetNext(pos);
        if (!section)
            continue;
        CrossSectSurfCollectionKV& surfaces = section->getSurfaces();
        for (POSITION sp = surfaces.GetHeadPosition(); sp;) {
            CrossSectSurfKV* surface = surfaces.GetNext(sp);
            if (!surface)
                continue;
            const CString label = surface->Label();
            if (!list.Find(label))
                list.AddTail(label);
        }
    }
    // Counts the whole list, including labels the caller already had in it.
    return static_cast<int>(list.GetCount());
}

int AlignmentKV::ElementIndexAt(double station) const { return ElementIndexAtDistance(StationToDistance(station)); }

int AlignmentKV::ElementIndexAtDistance(double d) const
{
    ObjectCollection* elements = Elements();
    if (!elements)
        return -1;
    // The loop tests s < d strictly and would not find the very start; distances before the start
    // get index 0 here as well.
    if (d < 0.0001)
        return 0;
    // The 0.001 allowance belongs to the end of the element tested only:
    // summed over the elements it would move every later joint forward.
    double s = 0.0;
    int index = 0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CoordGeomType* element = GeometryElement(elements->GetNext(pos));
        if (!element)
            continue;
        const double L = element->getLength();
        // With lengths 100 and 50, d = 100 and d = 100.0005 both give index 0, 100.002 gives 1,
        // and 150.002 is past the allowance of the last element and gives -1.
        if (s < d && d <= s + L + 0.001)
            return index;
        s += L;
        ++index;
    }
    return -1;
}

double AlignmentKV::StationAtElementStart(int n) const
{
    const double d = DistanceAtElementStart(n);
    // The unset value is passed on as it is; converted, it would no longer be recognised as unset.
    return d == UNSET_VALUE ? UNSET_VALUE : DistanceToStation(d);
}

// With lengths 100, 50 and 80, n = 1 gives 0 and n = 3 gives 150; n = 4 is unset and does not
// stand for the end of the road. An index from ElementIndexAtDistance is 0-based and needs one
// added to be used here.
double AlignmentKV::DistanceAtElementStart(int n) const
{
    ObjectCollection* elements = Elements();
    if (!elements || n < 1)
        return UNSET_VALUE;
    double sum = 0.0;
    int index = 0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CoordGeomType* element = GeometryElement(elements->GetNext(pos));
        if (!element)
            continue;
        if (++index == n)
            return sum;
        sum += element->getLength();
    }
    return UNSET_VALUE;
}

Object* AlignmentKV::ElementAt(int index) const
{
    ObjectCollection* elements = Elements();
    if (!elements || index < 0)
        return nullptr;
    // FindIndex counts every entry of the list, ElementIndexAtDistance only geometry elements; the
    // two numberings agree on a list that holds nothing else.
    POSITION pos = elements->FindIndex(index);
    return pos ? elements->GetAt(pos) : nullptr;
}

void AlignmentKV::OnEndElement()
{
    if (loadCache())
        setCache();
    if (loadNDC())
        setNDC();
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        // The first road read stays the remembered one; those read after it do not replace it
        // until it is cleared, as the destructor does.
        if (!app->m_pRememberedAlignment)
            app->m_pRememberedAlignment = this;
    }
}

void AlignmentKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Alignment");
    // Attributes that were not set are left out, so that they are still unset when the job is read
    // again.
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_Length())
        xmlattr::real(out, L"length", getLength());
    if (hasValue_StaStart())
        xmlattr::real(out, L"staStart", getStaStart());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_OID())
        xmlattr::text(out, L"oID", getOID());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    // Ends the start tag that startTag left open: attributes have to be written before this, child
    // elements after it.
    out.write(L">");
    if (getStart())
        getStart()->toXml(out);
    m_coordGeoms->toXml(out);
    staequation().toXml(out);
    m_profiles->toXml(out);
    m_crossSects->toXml(out);
    Superelevation().toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Alignment");
}

void AlignmentKV::getHUDInfo(CString& info)
{
    CString text;
    text = CString(CLoadStr(IDS_HUD_ALIGNMENT)) + getName() + L"  " + getDesc() + L"\r\n";
    const double start = getStaStart();
    text += CString(CLoadStr(IDS_HUD_ALIGNMENT_START)) + StationText(start);
    // The end station is taken from the length attribute, not from the sum of the elements, so the
    // two can differ if the attribute was not kept up to date.
    text += CString(CLoadStr(IDS_HUD_ALIGNMENT_END)) + StationText(DistanceToStation(getLength())) + L"\r\n";
    CString length;
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()); app && app->GetSurveyUtility())
        app->GetSurveyUtility()->FormatDistance(length, getLength(), CSurveyUtility::DistanceOptions{});
    else
        length.Format(L"%.3f", getLength());
    text += CString(CLoadStr(IDS_HUD_ALIGNMENT_LENGTH)) + length;
    // Appended, so text that the caller already collected stays in front.
    info += text;
}

// ---- Alignments

Alignments::Alignments(Object* parent) : Object(parent)
{
    setType(kLandXMLElemAlignments);
    setLoadFlag(static_cast<int>(kDefaultLoadFlags));
}

Alignments::~Alignments() = default;

void Alignments::OnStartElement(const XML_Char** atts)
{
    // Read first, because the segment below is made under the group's name.
    ReadNameDescState(*this, atts);
    // The segment is made only if there is neither a loaded one nor a key, so a group never gets a
    // second one here.
    if (loadNDC() && !isLoadedNDC() && !getNDCkey())
        CreateNDCSegment(getName().GetString());
}

void Alignments::OnEndElement()
{
    if (loadCache())
        setCache();
    if (loadNDC())
        setNDC();
}

void Alignments::CreateNDCSegment(const wchar_t* name)
{
    Object::CreateNDCSegment(name);
    // The alignments make their segments inside the group's, through the
    // list that holds them: without the group's key there the roads of a
    // job that is read would have nowhere to be drawn, and would show only
    // where a dialog draws them itself.
    m_alignments.setNDCkey(getNDCkey());
}

void Alignments::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Alignments");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    m_alignments.toXml(out);
    m_features.toXml(out);
    xmlattr::endTag(out, L"Alignments");
}

void Alignments::getHUDInfo(CString& info) { info += getName(); }
