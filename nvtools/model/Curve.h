// The circular arc of a horizontal alignment's coordinate geometry: its
// radius, central angle, lengths and directions, its start, centre, end and PI
// points, and the solver that completes the arc from a chosen set of given
// quantities.
#pragma once

#include <cstddef>

#include <expat.h>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/CoordGeomType.h"

class Center;
class LXFeature;
class Pnt;
class POI;
class PointType;
class SegmentPnt;

// Distances and lengths are plan distances in job units, taken as ground
// distances (divided by the job's scale factor); delta and the degrees of
// curve are decimal degrees; directions are azimuths in degrees clockwise
// from north.
class Curve : public CoordGeomType {
public:
    // Bits of the calc method: which quantities CalcCurv is given. Only the
    // whole values that CalcCurv lists are accepted.
    enum CalcBit : unsigned {
        kGivenStart = 1,
        kGivenCenter = 2,
        kGivenEnd = 4,
        kGivenRot = 8,
        kGivenRadius = 16,
        kGivenLength = 32,
        kGivenChord = 64,
        kGivenDegreeArc = 256,
        kGivenDegreeChord = 512,
        kGivenDelta = 1024,
        kGivenDirStart = 2048,
    };
    // Solve from the start, centre and end points and the rotation.
    static constexpr unsigned kCalcThreePoints = 15;
    // Start point, rotation, radius, length and start direction: how a new
    // curve, and one whose start moved, is solved.
    static constexpr unsigned kCalcRadiusLength = 2105;

    // Element type 18, calc method 2105; no points, no attribute values.
    explicit Curve(Object* parent);
    // A copy of other as Copy makes it.
    explicit Curve(const Curve* other);
    // No parent (a bare null would name either constructor).
    explicit Curve(std::nullptr_t) : Curve(static_cast<Object*>(nullptr)) {}
    // The curve owns its points and feature: a copy would delete them twice.
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    // Deletes the centre, PI and feature; the base deletes start and end.
    ~Curve() override;

    // "<Curve" with the attributes that have a value, the start, centre, end
    // and PI points, the feature, end tag.
    void toXml(FStream& out) override;

    // The length attribute; when it has no value the curve is first solved
    // from its three points (the calc method is kept).
    double getLength() const override;
    void setLength(double length) override { m_length.set(length); }
    bool hasValue_Length() const override { return m_length.has; }
    void resetValue_Length() override { m_length.has = false; }

    // The point at distance along the arc from its start and offset to its
    // right (job units). The point is delivered in every case; the answer is
    // 1 up to 0.001 beyond the arc's length, else 0 (0 also without the
    // start, centre or end point).
    int getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) override;
    // Distance along the arc and offset to its right of the point at easting,
    // northing; 0 without the start, centre or end point.
    int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) override;

    // The points where the arc's circle (radius: the ground distance from
    // centre to start) meets the line through base along azimuth (degrees):
    // 2 with both written, 0 when the line misses the circle or the curve
    // has no start or centre.
    virtual int getIntersect(Pnt* base, double azimuth, Pnt* out1, Pnt* out2);

    // The points and the feature, or null. A setter takes ownership of the
    // new object and does not delete the one it replaces.
    virtual Center* getCenter() const { return m_center; }
    virtual void setCenter(Center* center) { m_center = center; }
    virtual POI* getPI() const { return m_pi; }
    virtual void setPI(POI* pi) { m_pi = pi; }
    virtual LXFeature* getFeature() const { return m_feature; }
    virtual void setFeature(LXFeature* feature) { m_feature = feature; }

    KV_ATTR_FLAGGED(Rot, int, m_rot)  // EnumClockwise
    KV_ATTR_FLAGGED(Chord, double, m_chord)
    KV_ATTR_FLAGGED(CrvType, int, m_crvType)  // EnumCurveType
    // Central angle, a positive magnitude; the sense comes from Rot.
    KV_ATTR_FLAGGED(Delta, double, m_delta)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(DirEnd, double, m_dirEnd)
    KV_ATTR_FLAGGED(DirStart, double, m_dirStart)
    // Held and written, never computed.
    KV_ATTR_FLAGGED(External, double, m_external)
    // Held and written, never computed.
    KV_ATTR_FLAGGED(MidOrd, double, m_midOrd)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Radius, double, m_radius)
    KV_ATTR_FLAGGED(StaStart, double, m_staStart)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType
    KV_ATTR_FLAGGED(Tangent, double, m_tangent)
    KV_ATTR_FLAGGED(OID, CString, m_OID)

    // Degree of curve, arc definition: central angle per 100 units of arc.
    double getDegreeOfCurveArc() const { return m_degreeArc; }
    void setDegreeOfCurveArc(double degrees) { m_degreeArc = degrees; }
    // Degree of curve, chord definition: central angle of a 100-unit chord;
    // -99999999.0 after a solve of a curve whose radius is below 50.
    double getDegreeOfCurveChord() const { return m_degreeChord; }
    void setDegreeOfCurveChord(double degrees) { m_degreeChord = degrees; }
    // Azimuth of the long chord from start to end.
    double getDirChord() const { return m_dirChord; }
    void setDirChord(double azimuth) { m_dirChord = azimuth; }
    unsigned GetCalcMethod() const { return m_calcMethod; }
    void SetCalcMethod(unsigned method) { m_calcMethod = method; }

    // Gives the curve new start, centre, PI and end points at easting 0,
    // northing 0 (replacing any it had), start station 0 and rotation cw.
    void Init();
    // Init, then the start, centre and end points take the records'
    // coordinates and identifiers as names (a null record leaves its point
    // at the origin); rotation cw when dir is 1, else ccw.
    void Init(const Pnt* start, const Pnt* center, const Pnt* end, int dir);

    // Completes the curve from the quantities the calc method names:
    // computes radius, delta, length, chord, tangent, the degrees of curve
    // and the chord and end directions, and places the centre, PI and end
    // points. 1 when solved; 0 when the calc method is not one of the
    // accepted values, a point it needs is missing, the rotation is neither
    // cw nor ccw, or the given values describe no arc (a radius, delta,
    // length, chord or degree of curve of zero or less, a chord longer than
    // the diameter, a sweep of a full circle or more). On 0 the curve is
    // left exactly as it was.
    int CalcCurv();
    // Solves from the three points (calc method kept); no result.
    void Validate();
    // Moves the start point to p (taking over p's point reference when it
    // has one, else each coordinate p holds), sets dirStart when setDir is
    // 1, and solves from radius and length (calc method kept).
    void UpdateStart(const PointType* p, double dirStart, int setDir);
    // New figure nodes start -> centre (an arc centre) -> end; the caller owns
    // the chain. Null when a point is missing. The argument is not used.
    SegmentPnt* getSegment(SegmentPnt* unused = nullptr) const;

    // Reads the element's attributes (names without regard to case; a
    // number or word that does not parse is skipped), then creates the 3D
    // segment when the curve is to be shown and has none yet. The points are
    // the job reader's.
    void OnStartElement(const XML_Char** atts);

    // Becomes a copy of other: its calc method, degrees of curve, chord
    // direction, attributes that have a value (not the OID), parent, and
    // copies of its points at other's positions. What this curve held
    // before (points and feature) is deleted; the copy has no feature.
    void Copy(const Curve* other);

protected:
    // Lays the curve out from its start point, dirStart, delta, radius,
    // chord and tangent: stores the chord and end directions and places the
    // centre, the PI (when there is one) and the end point. 1 when laid out;
    // 0, with nothing changed, when the rotation is neither cw nor ccw, the
    // start point has no plan position, or the centre or end point is
    // missing.
    int CalcCurvCommon();

private:
    struct Solution;

    void lowInit();
    void releasePoints();
    // CalcCurvCommon and the completion of the centre-point solves: the
    // latter read the centre rather than place it.
    int layOut(bool placeCenter);
    // Runs CalcCurv with the calc method temporarily set to method.
    int solveWith(unsigned method);
    // The quantities of a solve, computed from the attributes and points
    // without changing anything; false when they describe no arc.
    bool computeSolution(Solution& s) const;
    bool computeThreePoint(Solution& s) const;
    // The stationing module set up on this arc.
    bool setUpStationing(Pnt& start, Pnt& center, Pnt& end) const;

    Center* m_center = nullptr;
    POI* m_pi = nullptr;
    LXFeature* m_feature = nullptr;
    Flagged<int> m_rot;
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<CString> m_OID;
    Flagged<int> m_state;
    Flagged<int> m_crvType;
    Flagged<double> m_length;
    Flagged<double> m_chord;
    Flagged<double> m_delta;
    Flagged<double> m_dirEnd;
    Flagged<double> m_dirStart;
    Flagged<double> m_external;
    Flagged<double> m_midOrd;
    Flagged<double> m_radius;
    Flagged<double> m_staStart;
    Flagged<double> m_tangent;
    double m_degreeArc = 0.0;
    double m_degreeChord = 0.0;
    double m_dirChord = 0.0;
    unsigned m_calcMethod = kCalcRadiusLength;
};
