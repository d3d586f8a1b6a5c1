#include "app/roads/AlignStakeLogic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/project/AlignmentKV.h"
#include "app/project/DesignReading.h"
#include "app/project/ProjectStrings.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ProfAlignKV.h"
#include "model/Surface.h"
#include "nvsurface/nvsurface.h"

namespace {

// The road's stake values hold the unset value until staking first writes
// them.
double OrZero(double value) { return value == UNSET_VALUE ? 0.0 : value; }

}  // namespace

AlignStakeLogic::~AlignStakeLogic()
{
    ForgetAlignment(nullptr);
}

void AlignStakeLogic::ForgetAlignment(const AlignmentKV* road)
{
    if (road && road != m_road)
        return;
    if (m_road && m_built && m_road->activeSectionSurf &&
        m_road->activeSectionSurf->getParent() == static_cast<Object*>(m_built))
        m_road->activeSectionSurf = nullptr;
    delete m_built;
    m_built = nullptr;
    m_road = nullptr;
    currentSect = nullptr;
    currentSurf = nullptr;
    stakePoint.InitPnt();
    designPoint.InitPnt();
}

void AlignStakeLogic::SetAlignment(AlignmentKV* road, int fresh, double interval)
{
    if (road != m_road)
        ForgetAlignment(nullptr);
    m_road = road;
    if (!road)
        return;
    if (fresh == 1) {
        extraOffset = verticalOffset = totalOffset = 0.0;
        vertexIndex = 0;
        station = road->hasValue_StaStart() ? road->getStaStart() : 0.0;
        stationSide = kStationOnce;
    } else {
        extraOffset = OrZero(road->stakeExtraOffset);
        verticalOffset = OrZero(road->stakeVertOffset);
        totalOffset = OrZero(road->stakeOffset);
        station = OrZero(road->stakeStation);
        stationSide = road->StationPlaces(station) == 2 ? road->stakeStationSide : kStationOnce;
        // The design offset staked last on this road, where the road keeps
        // one (after a restart the dialog has none of its own).
        if (defined(road->stakeDesignOffset)) {
            designOffset = std::fabs(road->stakeDesignOffset);
            sideFactor = road->stakeDesignOffset < 0.0 ? -1.0 : 1.0;
        }
    }
    currentSurf = nullptr;
    currentSect = nullptr;
    stationInterval = interval;

    // The same test the staking manager makes of a usable road: a
    // cross-section source with its surface chosen, or a profile with a
    // template.
    designIncomplete = 1;
    if ((road->roadCrossSectFlag == 1 && !road->roadSectionSurfName.IsEmpty()) ||
        (road->roadCrossSectFlag == 0 && road->activeProfile && !road->roadTemplateName.IsEmpty()))
        designIncomplete = 0;

    if (road->roadCrossSectFlag == 1) {
        sectionName = road->roadSectionSurfName;
        // Taken up again, the section staked last stays when it still holds
        // the chosen surface; else the first one that does.
        CrossSectKV* kept = fresh == 1 ? nullptr : road->getCrossSects().FindAtStation(road->DistanceToInternal(Distance()));
        if (!kept || !kept->FindSurfByLabel(sectionName)) {
            CrossSectCollectionKV& sections = road->getCrossSects().getSections();
            for (POSITION pos = sections.GetHeadPosition(); pos;) {
                CrossSectKV* section = sections.GetNext(pos);
                if (section && section->FindSurfByLabel(sectionName)) {
                    PlaceAtDistance(road->InternalToDistance(StaInternal(section->getSta())));
                    break;
                }
            }
        }
    }
    // A road staked to a surface has no section; its target and the
    // surface's height there are computed at once, so that the stake
    // elevation is shown when the road is taken up again.
    if (road->roadSurfaceFlag != 1)
        LoadSection();
    else
        ComputeTarget();
    // A design offset taken up from the road (after a restart the dialog
    // has no vertex of its own) is the section's point it names, so that
    // stepping across the section goes on from there.
    if (fresh != 1 && vertexIndex < 0 && road->roadSurfaceFlag != 1) {
        FindVertex();
        ComputeTarget();
    }
}

void AlignStakeLogic::LoadSection()
{
    currentSurf = nullptr;
    currentSect = nullptr;
    if (!m_road)
        return;
    if (m_road->roadCrossSectFlag == 1) {
        sectionName = m_road->roadSectionSurfName;
        CrossSectKV* section = m_road->getCrossSects().FindAtStation(m_road->DistanceToInternal(Distance()));
        currentSect = section;
        if (section)
            currentSurf = section->FindSurfByLabel(sectionName);
    } else if (m_road->roadTemplateFlag == 1 && m_road->activeGradeSurface) {
        // The template's section lives in a section of our own; the one
        // built for the last station goes first.
        CrossSectKV* old = m_built;
        if (old && m_road->activeSectionSurf && m_road->activeSectionSurf->getParent() == static_cast<Object*>(old))
            m_road->activeSectionSurf = nullptr;
        m_built = nullptr;
        delete old;
        CrossSectKV* made = nullptr;
        CrossSectSurfKV* built =
            m_road->activeGradeSurface->BuildSectionAt(m_road->DistanceToInternal(Distance()), 0, &made);
        m_built = made;
        currentSect = made;
        currentSurf = built;
    }
    if (auto* surface = dynamic_cast<CrossSectSurfKV*>(currentSurf))
        m_road->activeSectionSurf = surface;
    ComputeTarget();
}

int AlignStakeLogic::SurfaceElevation(const Pnt& at, double* z) const
{
    if (surfaceZ)
        return surfaceZ(at.easting, at.northing, z);
    if (!m_road || !m_road->roadSurface)
        return 0;
    return dmGetZ(m_road->roadSurface->getNameChar(), at.easting, at.northing, z);
}

CString AlignStakeLogic::NoPointText(double value, int side) const
{
    if (!m_road)
        return CString();
    const int placeSide = m_road->StationPlaces(value) == 2 ? side : kStationOnce;
    CString element;
    double from = 0.0;
    const int why = m_road->WhyNoPoint(m_road->StationToDistance(value, placeSide), &element, &from);
    const CString named = designtext::Station(value) + StationSideSuffix(placeSide);
    switch (why) {
    case AlignmentKV::kBeforeStart:
        return designtext::Format(IDS_OFF_ROAD_BEFORE_START, {named, designtext::Station(m_road->DistanceToStation(0.0))});
    case AlignmentKV::kBeyondEnd:
    case AlignmentKV::kNoGeometry:
        return designtext::Format(IDS_OFF_ROAD_BEYOND_END,
                                  {named, designtext::Station(m_road->DistanceToStation(m_road->GeometryLength()))});
    case AlignmentKV::kUncomputable:
        return designtext::Format(IDS_OFF_ROAD_ELEMENT, {named, element, designtext::Station(m_road->DistanceToStation(from))});
    default:
        return CString();
    }
}

void AlignStakeLogic::ComputeTarget()
{
    if (!m_road)
        return;
    beyondDesign = false;
    // A station where the road gives no point has no design height: none
    // is shown or staked, rather than the last station's.
    offRoad = NoPointText(station, stationSide);
    if (!offRoad.IsEmpty()) {
        stakePoint.InitPnt();
        designPoint.InitPnt();
        designElevation = UNSET_VALUE;
        stakeElevation = UNSET_VALUE;
        return;
    }
    const bool surfaceSource = m_road->roadSurfaceFlag == 1;
    if (!surfaceSource && currentSurf) {
        const int n = currentSurf->getCount();
        double off = 0.0, elev = 0.0;
        if (vertexIndex == -1 || vertexIndex >= n) {
            // Past the ends the outermost vertex on that side stands.
            const int k = sideFactor > 0 ? n - 1 : 0;
            if (n > 0 && currentSurf->getOffsetElevAt(k, &off, &elev)) {
                designEdge = std::fabs(off);
                designElevation = elev;
                stakeElevation = designElevation + verticalOffset;
            }
        } else if (n > 0 && currentSurf->getOffsetElevAt(vertexIndex, &off, &elev)) {
            stakeElevation = elev + verticalOffset;
            designElevation = elev;
            designOffset = std::fabs(off);
            sideFactor = off < 0 ? -1.0 : 1.0;
            totalOffset = extraOffset + designOffset;
        }
    }

    stakePoint.InitPnt();
    designPoint.InitPnt();
    // Off the road there is no target: no extension past its ends.
    const double along = Distance();
    if (!m_road->PointAtDistance(&stakePoint, along, totalOffset * sideFactor, 1))
        return;
    m_road->PointAtDistance(&designPoint, along, designOffset * sideFactor, 1);

    double z = 0.0;
    if (surfaceSource) {
        // Off the surface there is no design height: none is shown or
        // staked, rather than the last station's or a zero.
        const bool on = SurfaceElevation(stakePoint, &z) != 0;
        designElevation = on ? z : UNSET_VALUE;
        stakeElevation = on ? verticalOffset + z : UNSET_VALUE;
        if (SurfaceElevation(designPoint, &z))
            designPoint.elevation = z;
    } else if (currentSurf && vertexIndex < 0) {
        if (currentSurf->getOffsetElev(totalOffset * sideFactor, &z)) {
            designElevation = z;
            stakeElevation = verticalOffset + z;
        } else if (currentSurf->getCount() > 0) {
            // Past the section's last point the design gives no height: the
            // edge's would be staked as if the design ran on level.
            designElevation = UNSET_VALUE;
            stakeElevation = UNSET_VALUE;
            beyondDesign = true;
        }
        if (currentSurf->getOffsetElev(designOffset * sideFactor, &z))
            designPoint.elevation = z;
    } else if (currentSurf) {
        double off = 0.0;
        if (currentSurf->getOffsetElevAt(vertexIndex, &off, &z)) {
            designElevation = z;
            stakeElevation = verticalOffset + z;
            designPoint.elevation = stakeElevation;
        }
    } else if (m_road->activeProfile) {
        // The profile gives the design elevation; the vertical offset is
        // applied to it as for every other source.
        if (m_road->activeProfile->GetVerticalCurveAt(&z, along)) {
            designElevation = z;
            stakeElevation = z + verticalOffset;
            designPoint.elevation = z;
        }
    }
    stakePoint.elevation = stakeElevation;
}

int AlignStakeLogic::StoreStakeValues()
{
    if (!m_road)
        return 0;
    m_road->stakeVertOffset = verticalOffset;
    m_road->stakeExtraOffset = extraOffset;
    m_road->stakeStation = station;
    m_road->stakeStationSide = stationSide;
    m_road->stakeOffset = totalOffset;
    m_road->stakeDesignOffset = designOffset * sideFactor;
    double z = 0.0;
    int found = 0;
    if (m_road->activeProfile)
        found = m_road->activeProfile->GetVerticalCurveAt(&z, Distance());
    if (!found && currentSurf)
        found = currentSurf->getOffsetElev(0.0, &z);
    if (found)
        m_road->stakeClElevation = z;
    return found ? 1 : 0;
}

void AlignStakeLogic::FindVertex()
{
    // Without a section to search, a typed offset must not be overridden
    // by a vertex chosen earlier.
    if (m_road && m_road->roadSurfaceFlag == 0 && designIncomplete == 0 && currentSurf)
        vertexIndex = currentSurf->getOffsetIndex(designOffset * sideFactor);
    else
        vertexIndex = -1;
}

void AlignStakeLogic::SetOffset(double signedOffset)
{
    sideFactor = signedOffset < 0 ? -1.0 : 1.0;
    designOffset = std::fabs(signedOffset);
    totalOffset = extraOffset + designOffset;
    FindVertex();
    ComputeTarget();
}

void AlignStakeLogic::SetTotalOffset(double total)
{
    totalOffset = total;
    extraOffset = total - designOffset;
    FindVertex();
    ComputeTarget();
}

void AlignStakeLogic::SetStakeElevation(double elevation)
{
    // Without a design height a stake height gives no vertical offset.
    if (defined(designElevation)) {
        stakeElevation = elevation;
        verticalOffset = elevation - designElevation;
    }
    ComputeTarget();
}

void AlignStakeLogic::SetVerticalOffset(double offset)
{
    verticalOffset = offset;
    stakeElevation = defined(designElevation) ? designElevation + offset : UNSET_VALUE;
    ComputeTarget();
}

void AlignStakeLogic::SetExtraOffset(double offset)
{
    extraOffset = offset;
    totalOffset = offset + designOffset;
    ComputeTarget();
}

int AlignStakeLogic::SetStation(double value, int side)
{
    // A station in an equation's gap names no place on the road: staked,
    // it would set out the point of another station.
    if (m_road && m_road->StationInGap(value))
        return 0;
    // Nor does one where the road gives no point: past its ends, inside an
    // element its file does not let be computed (NoPointText says which).
    if (!NoPointText(value, side == kStationBack ? kStationBack : kStationAhead).IsEmpty())
        return 0;
    station = value;
    if (m_road && m_road->StationPlaces(value) == 2)
        stationSide = side == kStationBack ? kStationBack : kStationAhead;
    else
        stationSide = kStationOnce;
    LoadSection();
    return 1;
}

double AlignStakeLogic::Distance() const
{
    return m_road ? m_road->StationToDistance(station, stationSide) : station;
}

void AlignStakeLogic::PlaceAtDistance(double distance)
{
    if (!m_road)
        return;
    station = m_road->DistanceToStation(distance);
    stationSide = m_road->SideAtDistance(distance);
}

void AlignStakeLogic::StepByInterval(int forward)
{
    if (!m_road)
        return;
    const double from = Distance();
    // The road's ends stop the step: a station past them has no point.
    const double end = m_road->GeometryLength();
    constexpr double kSamePlace = 0.0001;
    if (forward ? from >= end - kSamePlace : from <= kSamePlace)
        return;
    const double to = std::clamp(forward ? from + stationInterval : from - stationInterval, 0.0, end);
    // Where the step is stopped short: the nearest place it reaches or
    // passes, not the one it starts on.
    const auto reached = [&](double at) {
        return forward ? (at > from + kSamePlace && at < to + kSamePlace)
                       : (at < from - kSamePlace && at > to - kSamePlace);
    };
    const auto nearer = [&](double at, double than) { return forward ? at < than : at > than; };
    double stop = to;
    // An equation's point, named by the station of the side stepped
    // towards.
    const std::vector<double> points = m_road->EquationDistances();
    const std::vector<Alignment::BackAhead> names = m_road->EquationStations();
    int equation = -1;
    for (size_t k = 0; k < points.size() && k < names.size(); ++k)
        if (reached(points[k]) && (equation < 0 || nearer(points[k], points[equation])))
            equation = static_cast<int>(k);
    if (equation >= 0)
        stop = points[equation];
    // An element that cannot be computed: the step stops at its near end,
    // and from there goes on to its far end, where the road has a point
    // again.
    for (const auto& [a, b] : m_road->UncomputableStretches()) {
        const double nearEnd = forward ? a : b, farEnd = forward ? b : a;
        const bool startsOnIt =
            forward ? (from >= a - kSamePlace && from < b - kSamePlace) : (from <= b + kSamePlace && from > a + kSamePlace);
        if (startsOnIt) {
            if (nearer(stop, farEnd)) {
                stop = farEnd;
                equation = -1;
            }
        } else if (reached(nearEnd) && nearer(nearEnd, stop + (forward ? kSamePlace : -kSamePlace))) {
            stop = nearEnd;
            equation = -1;
        }
    }
    if (equation >= 0) {
        station = forward ? names[equation].ahead : names[equation].back;
        if (m_road->StationPlaces(station) == 2)
            stationSide = forward ? kStationAhead : kStationBack;
        else
            stationSide = kStationOnce;
        return;
    }
    PlaceAtDistance(stop);
}

int AlignStakeLogic::HasSectionView() const
{
    if (!m_road)
        return 0;
    return (currentSurf || m_road->roadSurface) &&
           (m_road->roadCrossSectFlag == 1 || designIncomplete == 0 || m_road->roadTemplateFlag == 1);
}

void AlignStakeLogic::NextPoint()
{
    if (HasSectionView()) {
        const int n = currentSurf ? currentSurf->getCount() : 0;
        vertexIndex = std::min(vertexIndex + 1, n - 1);
    } else {
        sideFactor = 1.0;
    }
    ComputeTarget();
}

void AlignStakeLogic::PreviousPoint()
{
    if (HasSectionView())
        vertexIndex = std::max(vertexIndex - 1, 0);
    else
        sideFactor = -1.0;
    ComputeTarget();
}

void AlignStakeLogic::NextStation()
{
    if (!m_road)
        return;
    if (m_road->roadCrossSectFlag == 1) {
        CrossSectKV* next = m_road->getCrossSects().FindNextAfter(m_road->DistanceToInternal(Distance()));
        if (next && next->FindSurfByLabel(sectionName))
            PlaceAtDistance(m_road->InternalToDistance(StaInternal(next->getSta())));
    } else {
        StepByInterval(1);
    }
    LoadSection();
}

void AlignStakeLogic::PreviousStation()
{
    if (!m_road)
        return;
    if (m_road->roadCrossSectFlag == 1) {
        CrossSectKV* prev = m_road->getCrossSects().FindPrevBefore(m_road->DistanceToInternal(Distance()));
        if (prev && prev->FindSurfByLabel(sectionName))
            PlaceAtDistance(m_road->InternalToDistance(StaInternal(prev->getSta())));
    } else {
        StepByInterval(0);
    }
    LoadSection();
}
