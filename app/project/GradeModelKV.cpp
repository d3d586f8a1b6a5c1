/*
 * Writes grade models and their surfaces as XML, and applies a surface's road template, its sides
 * of zones, to the alignment it names. A surface holds only the alignment's name, so drawing and
 * section building look it up in the job document first and stop when it is not found. The sides
 * do the geometry; GradeSurfaceKV walks them, tells left (2) from right (1) and gathers extents or
 * section points. The offset getters mean something only after ComputeExtents, which DrawSectionAt
 * runs itself.
 */
#include "app/project/GradeModelKV.h"

#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "model/EnumTypes.h"
#include "model/PntList2D.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"
#include "model/Zone.h"

GradeModelKV::GradeModelKV(Object* parent) : GradeModel(parent), m_surfaces(std::make_unique<GradeSurfaceCollectionKV>())
{
}

GradeModelKV::~GradeModelKV() = default;

void GradeModelKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"GradeModel");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    m_surfaces->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"GradeModel");
}

GradeSurfaceKV::GradeSurfaceKV(Object* parent) : GradeSurface(parent), m_zones(std::make_unique<ZonesCollectionKV>(this))
{
}

GradeSurfaceKV::~GradeSurfaceKV() = default;

void GradeSurfaceKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"GradeSurface");
    if (hasValue_AlignmentRef())
        xmlattr::text(out, L"alignmentRef", getAlignmentRef());
    if (hasValue_StationAlignmentRef())
        xmlattr::text(out, L"stationAlignmentRef", getStationAlignmentRef());
    // The schema requires a surface type; a template without one is the
    // finished surface.
    xmlattr::word<EnumZoneSurfaceType>(out, L"surfaceType",
                                       hasValue_SurfaceType() ? getSurfaceType() : int(EnumZoneSurfaceType::finalSurface));
    if (hasValue_SurfaceRef())
        xmlattr::text(out, L"surfaceRef", getSurfaceRef());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    if (getStart())
        getStart()->toXml(out);
    m_zones->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"GradeSurface");
}

void GradeSurfaceKV::CopyFrom(const GradeSurface& other)
{
    // Without this test the DeleteAll below would empty the source before its sides were copied.
    if (&other == this)
        return;
    // The segment stays this surface's own: sharing the other's key would
    // have both delete one segment.
    if (other.hasValue_AlignmentRef())
        setAlignmentRef(other.getAlignmentRef());
    // An attribute that other does not have keeps the value already held here, whereas a start
    // point that other does not have is removed.
    if (other.hasValue_Desc())
        setDesc(other.getDesc());
    if (other.hasValue_Name())
        setName(other.getName());
    if (other.hasValue_State())
        setState(other.getState());
    if (other.hasValue_StationAlignmentRef())
        setStationAlignmentRef(other.getStationAlignmentRef());
    if (other.hasValue_SurfaceRef())
        setSurfaceRef(other.getSurfaceRef());
    if (other.hasValue_SurfaceType())
        setSurfaceType(other.getSurfaceType());
    if (other.getStart()) {
        if (!getStart())
            setStart(new Start);
        getStart()->Copy(other.getStart());
        getStart()->setEasting(other.getStart()->getEasting());
        getStart()->setNorthing(other.getStart()->getNorthing());
        getStart()->setElevation(other.getStart()->getElevation());
    } else {
        setStart(nullptr);
    }
    m_zones->DeleteAll();
    // The sides held before are gone by now, so a source that is not a GradeSurfaceKV leaves this
    // surface with no sides.
    if (auto* kv = dynamic_cast<const GradeSurfaceKV*>(&other))
        m_zones->CopyFrom(kv->getZonesList());
}

AlignmentKV* GradeSurfaceKV::Alignment() const
{
    if (!hasValue_AlignmentRef())
        return nullptr;
    // Looked up by name on each call and not kept, so no pointer here can outlive the alignment.
    return TheLXDoc().FindAlignment(getAlignmentRef());
}

void GradeSurfaceKV::DrawAt(double station)
{
    if (!getNDCkey())
        CreateNDCSegment(L"");
    // Tested again because the segment may not have been made; without one nothing is drawn.
    if (!getNDCkey())
        return;
    AlignmentKV* alignment = Alignment();
    if (!alignment)
        return;
    // The choice is stored in the alignment and so outlasts this drawing; a grade line that is
    // already active is left alone.
    if (!alignment->activeProfile)
        alignment->activeProfile = alignment->FirstGradeLine(&alignment->activeProfileName);
    (void)station;
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        ZonesKV* side = m_zones->GetNext(pos);
        if (side)
            side->DrawGeometry(*alignment, 1, 1);
    }
}

void GradeSurfaceKV::ClearZones()
{
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        ZonesKV* side = m_zones->GetNext(pos);
        if (side)
            side->Clear();
    }
}

void GradeSurfaceKV::ComputeExtents(StaInternal station, int atStation)
{
    // The range starts inside out so that the first zone replaces both ends. With no zones the
    // minimum stays above the maximum, which is how a caller can tell that nothing was measured.
    m_minOffset = 99999999.0;
    m_maxOffset = -99999999.0;
    m_minVert = 99999999.0;
    m_maxVert = -99999999.0;
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        ZonesKV* side = m_zones->GetNext(pos);
        if (!side)
            continue;
        for (POSITION zp = side->zone().GetHeadPosition(); zp;) {
            Zone* z = side->zone().GetNext(zp);
            if (!z)
                continue;
            double inner = 0.0;
            const double o = side->getZoneOffset(z, station, atStation);
            const double v = side->getZoneVertOffset(z, station, inner, atStation);
            m_maxVert = std::max(m_maxVert, v);
            m_minVert = std::min(m_minVert, v);
            // Left offsets are negated to put both sides on one axis: left zones at 3.5 and 5 give
            // a minimum of -5, a right zone at 4 gives a maximum of 4. With sides on the left
            // only, the maximum offset keeps its start value.
            if (side->getSide() == 2)
                m_minOffset = std::min(m_minOffset, -o);
            else
                m_maxOffset = std::max(m_maxOffset, o);
        }
    }
}

int GradeSurfaceKV::DrawSectionAt(StaInternal station, double startElevation, int atStation)
{
    // Refreshed first so that the extent getters match the section being drawn.
    ComputeExtents(station, atStation);
    int result = 0;
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        ZonesKV* side = m_zones->GetNext(pos);
        if (!side)
            continue;
        side->DrawSection(station, 0.0, startElevation, atStation);
        // 1 means that at least one side was asked to draw, whatever it drew.
        result = 1;
    }
    return result;
}

CrossSectSurfKV* GradeSurfaceKV::BuildSectionAt(StaInternal station, int addToAlignment, CrossSectKV** newSection)
{
    AlignmentKV* alignment = Alignment();
    if (!alignment)
        return nullptr;
    CrossSectsKV& set = alignment->getCrossSects();
    // A caller that takes the new section keeps the job's sections as they
    // are: its surface never lands in a section of the job.
    const bool intoJob = addToAlignment || !newSection;
    // With addToAlignment 0 and a newSection pointer the look-up is skipped even if the job has a
    // section at this station, so a separate one is made.
    CrossSectKV* section = intoJob ? set.FindAtStation(station) : nullptr;
    if (!section) {
        section = new CrossSectKV(&set);
        section->setSta(station.value);
        // Written only when a section is made. If the job already has one here, *newSection stays
        // as it was, so the caller should set it to null beforehand.
        if (newSection)
            *newSection = section;
        // A caller that gives no place for a new section could never free
        // it: the alignment keeps it then.
        if (intoJob)
            set.getSections().AddTail(section);
    }
    // Each call appends another surface, also to a section that already has some.
    auto* surface = new CrossSectSurfKV(section);
    section->getSurfaces().AddTail(surface);
    auto* pairs = new PntList2D(surface);
    // The pair list has to be in the surface before the sides are filled, because FillSection is
    // given the surface and not the list.
    surface->getPntList2D().AddTail(pairs);
    // Left before right, and the break takes only the first side of each kind.
    for (int side : {2, 1}) {
        for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
            ZonesKV* zones = m_zones->GetNext(pos);
            if (zones && zones->getSide() == side) {
                zones->FillSection(*alignment, *surface, station);
                break;
            }
        }
    }
    // Sorted once, after both sides have had their turn.
    pairs->Sort();
    return surface;
}
