// The program's horizontal alignment: the model's alignment with its
// cross-sections, vertical profiles and geometry groups, the station and
// offset queries that staking and the road tools rely on, its tangency repair
// and station markers; and the named group of alignments the job holds.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <expat.h>

#include "app/project/AlignmentCollectionsKV.h"
#include "core/CString.h"
#include "model/Alignment.h"

class Alignments;
class CComboBox;
class CoordGeomKV;
class CoordGeomType;
class CrossSect;
class CrossSectSurfKV;
class CrossSectsKV;
class GradeSurfaceKV;
class ProfAlignKV;
class Pnt;
class Surface;

// Stations, distances and offsets in job units; offsets positive to the right
// of increasing station; azimuths in degrees. The geometry of every query is
// the element list of the first geometry group.
class AlignmentKV : public Alignment {
public:
    explicit AlignmentKV(Object* parent);
    AlignmentKV(const AlignmentKV&) = delete;
    AlignmentKV& operator=(const AlignmentKV&) = delete;
    // Deletes the cross-sections, profiles and geometry groups.
    ~AlignmentKV() override;

    CrossSectsKV& getCrossSects() { return *m_crossSects; }
    ProfileCollection& getProfiles() { return *m_profiles; }
    const ProfileCollection& getProfiles() const { return *m_profiles; }
    CoordGeomCollectionKV& getCoordGeoms() { return *m_coordGeoms; }
    const CoordGeomCollectionKV& getCoordGeoms() const { return *m_coordGeoms; }
    // The first group's element list; null without a group.
    ObjectCollection* Elements() const;
    // The number of geometry elements in it.
    int ElementCount() const;
    // The first grade line of the first profile that has one (its key in
    // key), or null.
    ProfAlignKV* FirstGradeLine(CString* key);

    // What staking and the road tools work with; not owned.
    ProfAlignKV* activeProfile = nullptr;
    CrossSect* currentCrossSect = nullptr;
    CrossSectSurfKV* activeSectionSurf = nullptr;
    GradeSurfaceKV* activeGradeSurface = nullptr;
    Object* reserved = nullptr;
    // The key of the active profile in its profile's collection.
    CString activeProfileName;

    // Road fields: the design sources chosen in the road settings and the
    // last staking values. Not written to the job: the project keeps them
    // apart (RoadStakeSetup), by the road's name, as they are set.
    // The profile, template and current section surface references are
    // activeProfile, activeGradeSurface and activeSectionSurf above.
    CString roadProfileName, roadSectionSurfName, roadTemplateName;
    int roadCrossSectFlag = 0, roadTemplateFlag = 0, roadSurfaceFlag = 0, roadDesignPointFlag = 0;
    Surface* roadSurface = nullptr;  // not owned
    // Job units; stakeOffset is the total offset, never negative.
    double stakeExtraOffset = 0.0, stakeVertOffset = 0.0, stakeStation = 0.0, stakeClElevation = 0.0,
           stakeOffset = 0.0;
    // Which place of stakeStation where an overlapping equation gives it
    // twice (StationSide.h).
    int stakeStationSide = kStationOnce;
    // The design offset staked, negative left; unset until staking sets it.
    double stakeDesignOffset = -99999999.0;
    // Every road in memory staked against surface lets go of it (its
    // Surface source off).
    static void ForgetRoadSurface(const Surface* surface);
    // 1 once the project's kept staking set-up was looked up for this road
    // (RoadStakeSetup::Restore), so that it is taken up once a read.
    int stakeSetupLooked = 0;
    // 1: staking this alignment stakes catch points (slope staking).
    int stakeCatchPoint = 0;

    // A new alignment of the road editor: filed in group under name, with
    // its segment and one empty geometry group.
    void InitNew(Alignments* group, const CString& name);
    using Alignment::CreateNDCSegment;
    // The alignment's own segment, shared by its groups and profiles.
    void CreateNDCSegment(CString name) override;
    // Draws the first group's elements into the alignment's segment.
    void Draw();
    // The first group's elements into the open segment.
    void DrawGeometry();

    // The point at station and offset: on the element holding the station
    // (the earlier one at a joint); before the start or past the end on the
    // first or last element's extension unless insideOnly. 0 when none.
    int StaOffsetToPoint(Pnt* out, double station, double offset, int insideOnly);
    // The same at a distance along the alignment from its start. None
    // inside an element that cannot be computed (DesignReading.h).
    int PointAtDistance(Pnt* out, double distance, double offset, int insideOnly);
    // Why the road has or has not a point at a distance from its start: on
    // it, before its start, beyond its end, inside an element that cannot be
    // computed (its kind's word and the distances at its start and end
    // then into element, elementStart and elementEnd, each may be null), or
    // no geometry at all.
    enum NoPoint { kOnRoad, kBeforeStart, kBeyondEnd, kUncomputable, kNoGeometry };
    int WhyNoPoint(double distance, CString* element = nullptr, double* elementStart = nullptr,
                   double* elementEnd = nullptr) const;
    // The length of the road's geometry: the sum of its elements' lengths.
    double GeometryLength() const;
    // The road reaches as far as its geometry, or its length attribute
    // where it has none.
    double ReachLength() const override;
    // The stretches (from, to: distances from the start) of the elements
    // that cannot be computed, in order.
    std::vector<std::pair<double, double>> UncomputableStretches() const;
    // The same as PointToStaOffset, by the distance along the alignment
    // from its start: near, the distance the point is looked for about.
    int PointToDistanceOffset(double* distance, double* offset, const Pnt& point, int insideOnly,
                              const double* nearDistance = nullptr);
    // Station and offset of point (either output may be null): the element
    // onto which it projects with the smallest absolute offset (the earlier
    // on a tie); with nearStation, never one farther from it than the best
    // so far. Only lines extend beyond the ends, and only without
    // insideOnly. 1 found; 0 with the outputs unset.
    int PointToStaOffset(double* station, double* offset, const Pnt& point, int insideOnly,
                         const double* nearStation = nullptr);
    // Azimuth of the right-hand normal at station; unset when none.
    double NormalAzimuthAt(double station);
    double NormalAzimuthAtDistance(double distance);
    // The first element (not chains) that the line through origin along
    // azimuth meets: its count of points (>0), 0 when none.
    int Intersect(const Pnt& origin, double azimuth, Pnt* out1, Pnt* out2);
    // Staking's name for the same query: the crossings (0, 1 or 2) of that
    // line with the first element it crosses.
    int LineCrossings(const Pnt& origin, double azimuth, Pnt* out1, Pnt* out2)
    {
        return Intersect(origin, azimuth, out1, out2);
    }
    // 1 when the start station is set and the start point is usable.
    int HasValidStart() const;
    // The cross-section at exactly that station, or null.
    CrossSect* FindCrossSectAt(double station);
    // The combo box gets the station of every cross-section with a surface
    // of that label (any surface when label is null), the surface as the
    // entry's item data.
    void FillSectionStations(CComboBox* combo, const CString* label);
    // Appends every distinct section-surface label to list; its count.
    int CollectSurfaceLabels(CStringList& list);
    // 0-based index of the element holding station (up to 0.001 past its
    // end); 0 at the start, -1 when none.
    int ElementIndexAt(double station) const;
    int ElementIndexAtDistance(double distance) const;
    // Station at the start of element n (1-based); unset when none.
    double StationAtElementStart(int n) const;
    // The distance along the alignment there; unset when none.
    double DistanceAtElementStart(int n) const;
    // The element at index (0-based), or null.
    Object* ElementAt(int index) const;
    // End of reading: cache and shown flags.
    void OnEndElement();

    // Turns element (or the elements after it) and every later element by
    // delta degrees about their new start joints. 0 when the element is not
    // in the list.
    int TurnElementsFrom(Object* element, double delta, int fromElementItself, int applyDirection);
    // Makes every joint tangent when "ForceTangential" is on, renumbering
    // the start stations; 1 when a joint was repaired. With report 1 the
    // surveyor is shown the elements that would turn and asked first; on
    // No only the stations are renumbered and the result is 0.
    int CheckTangency(int report);
    // Without a question: report 0 repairs, report 1 only finds the joints
    // that would be repaired and changes nothing. The report lines (one per
    // element turned) in text; 1 when there is at least one.
    int CheckTangency(int report, CString* text);
    // Image markers at the start and at the end of every element.
    void DrawStationLabels(int clearOnly);

    void toXml(FStream& out) override;
    void getHUDInfo(CString& info) override;

private:
    enum TangencyMode { kTangencyFind, kTangencyStations, kTangencyRepair };
    // The tangency walk: find the joints to turn, renumber the start
    // stations, or renumber and turn. The number of joints found.
    int WalkTangency(int mode, CString* text);

    std::unique_ptr<CrossSectsKV> m_crossSects;
    std::unique_ptr<ProfileCollection> m_profiles;
    std::unique_ptr<CoordGeomCollectionKV> m_coordGeoms;
};

// Element type of an alignment group.
inline constexpr LandXMLElemType kLandXMLElemAlignments = 0;

// The named group of alignments of the job ("Alignments").
class Alignments : public Object {
public:
    explicit Alignments(Object* parent);
    Alignments(const Alignments&) = delete;
    Alignments& operator=(const Alignments&) = delete;
    ~Alignments() override;

    AlignmentCollectionKV& alignment() { return m_alignments; }
    const AlignmentCollectionKV& alignment() const { return m_alignments; }
    FeatureCollection& Feature() { return m_features; }
    const FeatureCollection& Feature() const { return m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // 1 while the road list shows the group's alignments; not written.
    int expanded = 0;

    // Reads name, desc and state (a state word that is not known is left
    // unset), then makes the group's segment when it is to be shown.
    void OnStartElement(const XML_Char** atts);
    void OnEndElement();
    void CreateNDCSegment(const wchar_t* name) override;
    void toXml(FStream& out) override;
    void getHUDInfo(CString& info) override;

private:
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
    AlignmentCollectionKV m_alignments;
    FeatureCollection m_features;
};
