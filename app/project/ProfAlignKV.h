// The vertical design of an alignment: the "Profile" container, the design
// grade line that gives the elevation at any distance along the alignment
// (tangents, symmetric and unsymmetric parabolas, circular curves), its high
// and low points,
// extents and checks, and its drawings; and the PVI with its heads-up text.
#pragma once

#include <memory>
#include <vector>

#include <expat.h>

#include "app/project/AlignmentCollectionsKV.h"
#include "model/ProfAlign.h"
#include "model/StaInternal.h"

class AlignmentKV;
class Pnt;

// Vertical element type codes of a grade line's PVI list.
inline constexpr LandXMLElemType kLandXMLElemPVI = 40;
inline constexpr LandXMLElemType kLandXMLElemParaCurve = 41;
inline constexpr LandXMLElemType kLandXMLElemUnsymParaCurve = 42;
inline constexpr LandXMLElemType kLandXMLElemCircCurve = 43;
inline constexpr LandXMLElemType kLandXMLElemProfile = 37;

// Stations, distances and elevations in job units; grades are ratios (rise
// over run). The PVIs and curves stand at internal stations (StaInternal.h),
// as the file gives them; the elevations are worked out along distances.
class ProfAlignKV : public ProfAlign {
public:
    explicit ProfAlignKV(Object* parent);
    ProfAlignKV(const ProfAlignKV&) = delete;
    ProfAlignKV& operator=(const ProfAlignKV&) = delete;
    ~ProfAlignKV() override;

    // The alignment the grade line belongs to (grade line -> collection ->
    // profile -> collection -> alignment), or null.
    AlignmentKV* ParentAlignment() const;
    // Distance along the parent alignment of an equated station; the
    // station itself without an alignment.
    double StationToDistance(double station) const;
    // The same for an internal station, and the conversions between the
    // two kinds (the value itself without an alignment).
    double InternalToDistance(StaInternal station) const;
    double InternalToStation(StaInternal station) const;
    StaInternal StationToInternal(double station) const;
    // (elev(b) - elev(a)) / (dist(b) - dist(a)); unset when the distances
    // are within 0.00001.
    double GradeBetween(const Object* a, const Object* b) const;
    // 1 and the design elevation at distance; 0 outside the PVIs (0.01
    // allowed), or with unset grades or a zero curve length. A curve of
    // any kind at either end of the line, having no second grade to turn
    // to, is the line's end point.
    int GetVerticalCurveAt(double* elevation, double distance) const;
    // As GetVerticalCurveAt; before the first element or past the last one
    // the elevation of that end, held level beyond it (a lone element's
    // everywhere). 0 without a placed element, or where the line between
    // its ends gives none.
    int GetElevationHeldPastEnds(double* elevation, double distance) const;
    // The alignment point at distance (offset 0) with the design elevation.
    int PointAtDistance(double distance, Pnt* out) const;
    // The next end point, high or low point of the grade line from the
    // cursor: 1 with its internal station, elevation and whether it is
    // high; 0 when there is none left.
    int NextKeyPoint(StaInternal* station, double* elevation, int* high);
    // Puts the cursor of NextKeyPoint on the first element; 1 when the
    // grade line has elements.
    int BeginHighLowScan()
    {
        m_cursor = 0;
        return PVIElements().IsEmpty() ? 0 : 1;
    }
    // Extents of every key point.
    void ComputeExtents();
    // Internal stations.
    StaInternal MinStation() const { return StaInternal(m_minStation); }
    StaInternal MaxStation() const { return StaInternal(m_maxStation); }
    double MinElevation() const { return m_minElevation; }
    double MaxElevation() const { return m_maxElevation; }
    // The first PVI whose neighbours are out of station order or whose
    // curve overlaps a neighbour's; null when there is none.
    Object* FindInvalidPVI() const;
    // The grade line in the open profile-view segment at (internal station,
    // elevation times exaggeration), with two axis lines.
    void DrawProfileView(double exaggeration);
    // The grade line draped over the alignment in its own segment.
    void DrawDraped();

    void getHUDInfo(CString& info) override;
    void OnEndElement(const wchar_t* text) override;

    // Each circular curve between two grades as its radius and the grades
    // make it: its element (1-based in the grade line), its length in plan,
    // along the arc, and as the radius times the change of grade (job
    // units).
    struct CircularReach {
        int index = 0;
        const Object* element = nullptr;
        double plan = 0.0, arc = 0.0, byGrades = 0.0;
    };
    std::vector<CircularReach> CircularReaches() const;

private:
    struct Vertex {
        const Object* element = nullptr;
        LandXMLElemType type = 0;
        double internal = 0.0;  // the internal station, job units
        double distance = 0.0;
        double elevation = 0.0;
        double in = 0.0;   // curve length before the PVI (0 without one)
        double out = 0.0;  // after it
        double radius = 0.0;  // a circular curve's radius (0: a sharp break)
    };
    std::vector<Vertex> Vertices() const;
    // Elevation at distance of the symmetric curve at (D, E) of length L.
    static bool Symmetric(double D, double E, double L, double g1, double g2, double x, double* elevation);
    static bool Unsymmetric(double D, double E, double L1, double L2, double g1, double g2, double x,
                            double* elevation);
    // The circle of radius R tangent to the grades g1 and g2 that meet at
    // (D, E): its elevation at distance x, and where it begins and ends
    // before and after D (in plan). Its centre (cx, cz) for the high or
    // low point.
    struct Circle {
        double in = 0.0, out = 0.0, cx = 0.0, cz = 0.0, sign = 0.0;
    };
    static bool CircleOf(double D, double E, double R, double g1, double g2, Circle* circle);
    static bool Circular(double D, double E, double R, double g1, double g2, double x, double* elevation);
    // High or low point of the curve at v between grades g1 and g2.
    bool TurningPoint(const Vertex& v, double g1, double g2, StaInternal* station, double* elevation) const;
    // Stations a to c sampled for drawing; empty when too short.
    static std::vector<double> Samples(double a, double c, int n, double minimum);

    int m_cursor = 0;
    double m_minElevation = 99999999.0, m_maxElevation = -99999999.0;
    double m_minStation = 99999999.0, m_maxStation = -99999999.0;
};

// The "Profile" element: an alignment's profile surfaces and grade lines.
class Profile : public Object {
public:
    explicit Profile(Object* parent);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    ~Profile() override;

    ProfSurfCollection& ProfSurfs() { return *m_surfaces; }
    ProfAlignCollectionKV& ProfAligns() { return *m_alignments; }
    const ProfAlignCollectionKV& ProfAligns() const { return *m_alignments; }
    FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(StaStart, double, m_staStart)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    void OnStartElement(const XML_Char** atts);
    virtual void CreateNDCSegment(CString name);
    // "Profile" with desc, name, staStart and state, the surfaces, then the
    // grade lines.
    void toXml(FStream& out) override;

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<double> m_staStart;
    Flagged<int> m_state;
    std::unique_ptr<ProfSurfCollection> m_surfaces;
    std::unique_ptr<ProfAlignCollectionKV> m_alignments;
    FeatureCollection m_features;
};

class PVIKV : public PVI {
public:
    explicit PVIKV(Object* parent);
    ~PVIKV() override;
    void getHUDInfo(CString& info) override;
};
