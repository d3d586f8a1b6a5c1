/*
 * Holds an alignment's cross sections and their surfaces, finds them by station or label, writes
 * them as XML and turns surface points into drawable positions. The parent links carry the
 * context: a surface reaches its section, and a section reaches its alignment through the set that
 * holds it. Sections keep internal stations, so those are converted to a distance along the
 * alignment before a position or a displayed station is worked out. Without an alignment the
 * station text falls back to the plain value and 3D positions are refused.
 */
#include "app/project/CrossSectsKV.h"

#include <cmath>
#include <vector>

#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/ProjectStrings.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "model/EnumTypes.h"
#include "model/PntList2D.h"
#include "model/ValueObject.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

namespace {

// The station searches leave out sections at or beyond these two limits.
constexpr double kNoStationAbove = 99999999.0;
constexpr double kNoStationBelow = -9999999.0;
// Sections closer than this (job units) stand at the same station: a
// station that went through an equated station and back may differ from the
// file's in its last bits.
constexpr double kSameStation = 1e-6;

// The alignment holding a section, or null.
AlignmentKV* AlignmentOf(const CrossSect& section)
{
    // The alignment is two levels up, as the section's direct parent is the set. A missing parent
    // or one of another class gives null, which callers have to test.
    Object* set = section.getParent();
    return set ? dynamic_cast<AlignmentKV*>(set->getParent()) : nullptr;
}

}  // namespace

// ---- CrossSectsKV

CrossSectsKV::CrossSectsKV(Object* parent) : CrossSects(parent), m_sections(std::make_unique<CrossSectCollectionKV>())
{
}

CrossSectsKV::~CrossSectsKV() = default;

void CrossSectsKV::CreateNDCSegment(CString name) { Object::CreateNDCSegment(name.GetString()); }

CrossSectKV* CrossSectsKV::FindAtStation(StaInternal station) const
{
    // The sections are scanned in list order, so if two stand within the tolerance of the station
    // the earlier one in the list is returned.
    for (POSITION pos = m_sections->GetHeadPosition(); pos;) {
        CrossSectKV* section = m_sections->GetNext(pos);
        if (section && std::fabs(section->getSta() - station.value) < kSameStation)
            return section;
    }
    return nullptr;
}

CrossSectKV* CrossSectsKV::FindNextAfter(StaInternal after) const
{
    // The tolerance is added so that the section standing at the station is not found as its own
    // successor. With sections at 0, 50 and 100, searching after 50 starts from 50.000001 and
    // gives 100.
    const double station = after.value + kSameStation;
    CrossSectKV* best = nullptr;
    for (POSITION pos = m_sections->GetHeadPosition(); pos;) {
        CrossSectKV* section = m_sections->GetNext(pos);
        if (!section)
            continue;
        const double s = section->getSta();
        // The whole list is scanned for the smallest station above the limit, so the sections need
        // not be sorted. The strict comparison keeps the first of several at an equal station.
        if (s > station && s < kNoStationAbove && (!best || s < best->getSta()))
            best = section;
    }
    return best;
}

CrossSectKV* CrossSectsKV::FindPrevBefore(StaInternal before) const
{
    // The mirror of FindNextAfter: the tolerance is subtracted and the largest station below the
    // limit wins, so searching before 50 among 0, 50 and 100 gives 0.
    const double station = before.value - kSameStation;
    CrossSectKV* best = nullptr;
    for (POSITION pos = m_sections->GetHeadPosition(); pos;) {
        CrossSectKV* section = m_sections->GetNext(pos);
        if (!section)
            continue;
        const double s = section->getSta();
        if (s < station && s > kNoStationBelow && (!best || s > best->getSta()))
            best = section;
    }
    return best;
}

void CrossSectsKV::toXml(FStream& out)
{
    // The schema has no empty set: an alignment without sections writes
    // none, and reads back the same.
    if (m_sections->IsEmpty())
        return;
    // The model's own element name: the job reader and the schema know
    // "CrossSects", so the sections come back when the job is read again.
    xmlattr::startTag(out, L"CrossSects");
    // Attributes belong inside the start tag, so they all come before the closing bracket, and the
    // child elements after it. Those without a value are not written, which keeps unset apart from
    // zero or empty.
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_State())
        xmlattr::word<EnumStateType>(out, L"state", getState());
    if (hasValue_CalcMethod())
        xmlattr::word<EnumXsVolCalcMethodType>(out, L"calcMethod", getCalcMethod());
    if (hasValue_CurveCorrection()) {
        xmlattr::open(out, L"curveCorrection");
        BooleanObject::streamOut(getCurveCorrection(), out);
        xmlattr::close(out);
    }
    if (hasValue_SwellFactor())
        xmlattr::real(out, L"swellFactor", getSwellFactor());
    if (hasValue_ShrinkFactor())
        xmlattr::real(out, L"shrinkFactor", getShrinkFactor());
    out.write(L">");
    m_sections->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"CrossSects");
}

// ---- CrossSectKV

CrossSectKV::CrossSectKV(Object* parent)
    : CrossSect(parent), m_surfaces(std::make_unique<CrossSectSurfCollectionKV>())
{
}

CrossSectKV::~CrossSectKV() = default;

CString CrossSectKV::StationText() const
{
    CString text;
    const AlignmentKV* alignment = AlignmentOf(*this);
    if (!alignment) {
        d2sta(getSta(), &text);
        return text;
    }
    // The internal station goes to a distance first, because both the displayed station and the
    // side suffix are looked up by distance.
    const double d = alignment->InternalToDistance(StaInternal(getSta()));
    d2sta(alignment->DistanceToStation(d), &text);
    return text + StationSideSuffix(alignment->SideAtDistance(d));
}

void CrossSectKV::getHUDInfo(CString& info)
{
    Object::getHUDInfo(info);
    info += CString(CLoadStr(IDS_HUD_CROSS_SECTION)) + StationText();
}

CrossSectSurfKV* CrossSectKV::FindSurfByLabel(const CString& label) const
{
    for (POSITION pos = m_surfaces->GetHeadPosition(); pos;) {
        CrossSectSurfKV* surface = m_surfaces->GetNext(pos);
        // The match is on the full label, so a surface that has a description is not found by its
        // name alone.
        if (surface && surface->Label() == label)
            return surface;
    }
    return nullptr;
}

// Opens the section's segment and lets it go at once; no geometry is inserted here.
void CrossSectKV::DrawGeometry() { DesignSegment segment(*this, false); }

void CrossSectKV::OnEndElement()
{
    if (loadCache())
        setCache();
    if (loadNDC()) {
        DrawGeometry();
        // The flag is set after the drawing, and a section drawn while hidden is then made
        // visible.
        setNDC();
        if (!isVisible())
            setVisible();
    }
}

void CrossSectKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"CrossSect");
    if (hasValue_Sta())
        xmlattr::real(out, L"sta", getSta());
    if (hasValue_AngleSkew())
        xmlattr::real(out, L"angleSkew", getAngleSkew());
    if (hasValue_AreaCut())
        xmlattr::real(out, L"areaCut", getAreaCut());
    if (hasValue_AreaFill())
        xmlattr::real(out, L"areaFill", getAreaFill());
    if (hasValue_CentroidCut())
        xmlattr::real(out, L"centroidCut", getCentroidCut());
    if (hasValue_CentroidFill())
        xmlattr::real(out, L"centroidFill", getCentroidFill());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_SectType())
        xmlattr::text(out, L"sectType", getSectType());
    if (hasValue_VolumeCut())
        xmlattr::real(out, L"volumeCut", getVolumeCut());
    if (hasValue_VolumeFill())
        xmlattr::real(out, L"volumeFill", getVolumeFill());
    out.write(L">");
    m_surfaces->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"CrossSect");
}

// ---- CrossSectSurfKV

CrossSectSurfKV::CrossSectSurfKV(Object* parent) : CrossSectSurf(parent) {}

CrossSectSurfKV::~CrossSectSurfKV() = default;

CString CrossSectSurfKV::Label() const
{
    CString label;
    // The description tells apart surfaces that share a name: EG with description 2019 reads "EG
    // (2019)". An empty description adds no brackets.
    if (hasValue_Desc() && !getDesc().IsEmpty())
        label.Format(L"%s (%s)", getName().GetString(), getDesc().GetString());
    else
        label = getName();
    return label;
}

void CrossSectSurfKV::getHUDInfo(CString& info)
{
    info = CString(CLoadStr(IDS_HUD_SECTION_SURFACE)) + getName() + L"  " + getDesc();
    if (hasValue_State())
        info += CString(L" (") + EnumStateType::String(getState()) + L")";
    info += L"\n";
    // The section writes into a string of its own, so whatever it does to its argument cannot
    // disturb the surface text already built.
    if (Object* section = getParent()) {
        CString sectionText;
        section->getHUDInfo(sectionText);
        info += sectionText;
    }
}

// Returns 0 for a missing alignment, a section off the alignment or an index that gives no point,
// and DrawSection3D relies on that to end its loop.
int CrossSectSurfKV::GetElevationAt(Pnt* out, int index, double extra, int mirrorLeft)
{
    auto* section = dynamic_cast<CrossSectKV*>(getParent());
    AlignmentKV* alignment = section ? AlignmentOf(*section) : nullptr;
    if (!out || !alignment)
        return 0;
    const double d = alignment->InternalToDistance(StaInternal(section->getSta()));
    // The 0.001 allowance keeps a section standing at the alignment's end from being lost to
    // rounding.
    if (d < 0.0 || d > alignment->getLength() + 0.001)
        return 0;
    double offset = 0.0, elevation = 0.0;
    if (!getOffsetElevAt(index, &offset, &elevation))
        return 0;
    // Turns extra so that it widens both sides alike: with extra 2, an offset of -5 becomes -7 and
    // 5 becomes 7. Without mirrorLeft, -5 becomes -3.
    if (mirrorLeft && offset < 0.0)
        extra = -extra;
    if (!alignment->PointAtDistance(out, d, extra + offset, 0))
        return 0;
    // Set after PointAtDistance, which fills the same point, so that the surface's elevation is
    // the one that remains.
    out->elevation = elevation;
    return 1;
}

void CrossSectSurfKV::DrawSection3D()
{
    std::vector<Pnt> points;
    Pnt p;
    // Stops at the first index without a position, so a section off the alignment leaves the list
    // empty. As extra is 0.0, the mirror flag makes no difference here.
    for (int i = 0; GetElevationAt(&p, i, 0.0, 1); ++i)
        points.push_back(p);
    DrawPolyline(points);
}

void CrossSectSurfKV::DrawSection(double verticalScale)
{
    CalcMinMax();
    for (POSITION pos = getPntList2D().GetHeadPosition(); pos;) {
        PntList2D* list = getPntList2D().GetNext(pos);
        if (!list)
            continue;
        const Pnt2DCollection& values = list->getCollection();
        std::vector<Pnt> points;
        // The values alternate offset and height, and an odd one at the end is ignored. With a
        // scale of 2, the values -5, 100, 5, 101 give the points (-5, 200) and (5, 202); offsets
        // are not scaled.
        for (INT_PTR i = 0; i + 1 < values.GetSize(); i += 2)
            points.emplace_back(values[i], values[i + 1] * verticalScale, 0.0);
        // Offsets and heights, drawn where they are.
        DrawPolyline(points, 0);
        // Markers use the scaled points, so they sit on the corners of the line just drawn. Each
        // point list gets its own polyline, so separate lists are not joined.
        if (NDCModel* model = NDCModel::Get())
            for (const Pnt& p : points)
                model->InsertMarker(p.easting, p.northing, 0.0, 0);
    }
}
