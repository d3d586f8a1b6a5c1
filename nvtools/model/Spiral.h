// The transition-spiral element of a coordinate geometry: its LandXML
// attributes, its start, PI and end points and its features.
#pragma once

#include <cstddef>
#include <memory>

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/CoordGeomType.h"
#include "model/ModelCollections.h"

class POI;
class PointType;
class Pnt;

// Lengths, radii, chord, tangents and stations in job units; directions
// (dirStart, dirEnd) azimuths in degrees; theta in degrees.
class Spiral : public CoordGeomType {
public:
    // Element type 17; tangent at the start (start radius infinite), end
    // radius finite, calculation method 369; no points, no attribute values.
    explicit Spiral(Object* parent);
    explicit Spiral(std::nullptr_t) : Spiral(static_cast<Object*>(nullptr)) {}
    // A copy of other as Copy makes it.
    explicit Spiral(const Spiral* other);
    Spiral(const Spiral&) = delete;
    Spiral& operator=(const Spiral&) = delete;
    // Deletes the PI point and the feature list; the base deletes the start
    // and end points.
    ~Spiral() override;

    // "<Spiral" with the attributes that have a value, the start, PI and end
    // points, the features, end tag.
    void toXml(FStream& out) override;

    // The spiral's length answers its own flag through the base too, so a
    // caller walking the geometry by the base sees a spiral's length.
    double getLength() const override { return m_length.value; }
    void setLength(double length) override { m_length.set(length); }
    bool hasValue_Length() const override { return m_length.has; }
    void resetValue_Length() override { m_length.has = false; }

    FeatureCollection& Feature() { return *m_features; }
    const FeatureCollection& Feature() const { return *m_features; }
    // The PI point, or null. The setter takes ownership; a point it replaces
    // is not deleted.
    virtual POI* getPI() const { return m_pi; }
    virtual void setPI(POI* pi) { m_pi = pi; }

    KV_ATTR_FLAGGED(RadiusEnd, double, m_radiusEnd)
    KV_ATTR_FLAGGED(RadiusStart, double, m_radiusStart)
    KV_ATTR_FLAGGED(Rot, int, m_rot)          // EnumClockwise
    KV_ATTR_FLAGGED(SpiType, int, m_spiType)  // EnumSpiralType
    KV_ATTR_FLAGGED(Chord, double, m_chord)
    KV_ATTR_FLAGGED(Constant, double, m_constant)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(DirEnd, double, m_dirEnd)
    KV_ATTR_FLAGGED(DirStart, double, m_dirStart)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Theta, double, m_theta)
    KV_ATTR_FLAGGED(TotalY, double, m_totalY)
    KV_ATTR_FLAGGED(TotalX, double, m_totalX)
    KV_ATTR_FLAGGED(StaStart, double, m_staStart)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType
    KV_ATTR_FLAGGED(TanLong, double, m_tanLong)
    KV_ATTR_FLAGGED(TanShort, double, m_tanShort)
    KV_ATTR_FLAGGED(OID, CString, m_OID)

    // The flag is stored and the radius counts as having a value.
    virtual void setRadiusStartInfinite(bool infinite);
    virtual void setRadiusEndInfinite(bool infinite);
    virtual bool radiusStartIsInfinite() const { return m_radiusStartInfinite; }
    virtual bool radiusEndIsInfinite() const { return m_radiusEndInfinite; }

    // Which given values the spiral is completed from: 15 its start, PI and
    // end points; 369 its start point, dirStart, length, finite radius and
    // rotation.
    void SetCalcMethod(unsigned int method) { m_calcMethod = method; }
    unsigned int GetCalcMethod() const { return m_calcMethod; }

    // New start, PI and end points at northing and easting 0 (replacing any
    // held), staStart 0, rot cw, clothoid, both radii and length 0, all set.
    void Init();

    // Completes the spiral from the values its calculation method names:
    // 15 takes chord, dirStart, dirEnd and theta from the start, PI and end
    // points; 369 computes theta, chord, dirEnd and the end and PI points
    // from the start point, dirStart, length, the finite radius and rot.
    // 1 done; 0 and nothing changed when both radii are
    // infinite, the type is not clothoid, a point is missing, rot is neither
    // cw nor ccw or the method is unknown. status (may be null) is set to 0
    // when method 369 meets a zero radius or length.
    // Both radii finite (a spiral between two arcs turning the same way) is
    // completed by method 15 as by the other kinds, and by method 369 as the
    // clothoid whose curvature runs from the start radius to the end radius.
    int CalcSpiral(int* status);
    // CalcSpiral by method 15; the calculation method is kept.
    void Validate();
    // After the element before it moved: takes point's position (when
    // given) as the start, dirStart = direction (degrees) when flag is 1,
    // then CalcSpiral by method 369; the calculation method is kept.
    void UpdateStart(PointType* point, double direction, int flag);

    // The point at distance along the spiral (job units, from its start) and
    // offset to its right. 1 when distance < length + 0.001; 0 beyond (the
    // point is still written) or when the spiral cannot be set up (pnt
    // untouched).
    int getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) override;
    // Distance along the spiral and offset (positive to the right) of the
    // point at easting, northing. 0 and nothing written when the spiral
    // cannot be solved or the point lies outside the fan of normals the
    // spiral spans.
    int getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) override;
    // A spiral offers no intersection: always 0.
    virtual int getIntersect(Pnt* pnt, double value, Pnt* p1, Pnt* p2);

    // Reads the attributes at the start of a Spiral element; the reader
    // attaches its points and features.
    virtual void OnStartElement(const XML_Char** atts);

    // Becomes a copy of other: its attributes that have a value, its
    // calculation method and radius flags, its parent, and copies of its
    // points placed at other's resolved positions; no 3D segment and an
    // empty feature list. What this spiral held before is deleted.
    void Copy(const Spiral* other);

protected:
    // Distance along the start tangent (X) and offset from it (Y) of the
    // clothoid point at length (job units) where the deflection is theta
    // (degrees), by the power series with terms terms.
    static double SpiralStationX(double length, double theta, int terms);
    static double SpiralStationY(double length, double theta, int terms);
    // 1 x 2 x ... x floor(n); 1 for n below 2.
    static double Factorial(double n);
    // One pass of the nearest-point search: samples t = lo, lo + step, ...
    // below hi from the tangent end T (azimuth azT towards the PI, finite
    // radius R) and keeps the sample nearest to p in best (distance d, along
    // t, point q). The first sample is always taken.
    struct Nearest {
        double d = 0.0;
        double t = 0.0;
        bool found = false;
    };
    void Iterate(const Pnt& T, double azT, double R, const Pnt& p, double lo, double hi, double step,
                 Nearest& best, Pnt& q) const;

private:
    void lowInit();
    void lowCopy(const Spiral& other);
    // Method 369 for a spiral between two arcs, from its start point ps.
    int CalcArcToArc(const Pnt& ps, int* status);

    Flagged<double> m_length;
    Flagged<double> m_radiusEnd;
    Flagged<double> m_radiusStart;
    Flagged<int> m_rot;
    Flagged<int> m_spiType;
    Flagged<double> m_chord;
    Flagged<double> m_constant;
    Flagged<CString> m_desc;
    Flagged<double> m_dirEnd;
    Flagged<double> m_dirStart;
    Flagged<CString> m_name;
    Flagged<double> m_theta;
    Flagged<double> m_totalY;
    Flagged<double> m_totalX;
    Flagged<double> m_staStart;
    Flagged<int> m_state;
    Flagged<double> m_tanLong;
    Flagged<double> m_tanShort;
    Flagged<CString> m_OID;
    bool m_radiusStartInfinite = true;
    bool m_radiusEndInfinite = false;
    unsigned int m_calcMethod = 369;
    POI* m_pi = nullptr;
    std::unique_ptr<FeatureCollection> m_features;
};
