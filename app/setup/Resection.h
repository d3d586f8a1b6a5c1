// Least-squares resection: the plan position and elevation of an unknown
// station from circle readings (and slope distances where measured) to known
// points. Lengths in the job's unit, angles in degrees.
#pragma once

#include <vector>

#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"

class CgPoint;

// One observation to a known point; coordinates and name are copied when the
// observation is added, so later edits of the point do not move it.
struct ResectionObs {
    int row = -1;
    CgPoint* point = nullptr;
    CString name;
    double easting = UNSET_VALUE;
    double northing = UNSET_VALUE;
    double elevation = UNSET_VALUE;
    Shot shot;
    int isBacksight = 0;
    int useHorizontal = 1;
    int useVertical = 1;
    double angleResidual = UNSET_VALUE;     // degrees, observed - computed
    double distanceResidual = UNSET_VALUE;  // computed - observed horizontal distance
    double elevationResidual = UNSET_VALUE; // known - computed point elevation
};

class CResection {
public:
    // Texts of the solve's outcome.
    enum : unsigned {
        kTooFew = 15055,      // fewer than three angles and distances
        kSingular = 15056,    // no unique position (danger circle, points in line)
        kNoConverge = 15057,  // 20 passes without convergence
        kSolved = 15058,      // "%s %s": sigma northing, sigma easting
        kNoStart = 25892,     // no starting position from the observations
    };

    CResection();
    virtual ~CResection();
    CResection(const CResection&) = delete;
    CResection& operator=(const CResection&) = delete;

    // point must not be null; the first observation of an empty list orients.
    ResectionObs* AddObservation(CgPoint* point, Shot shot);
    // Plan and elevation given directly: for points not in the point store.
    ResectionObs* AddObservation(const CString& name, double easting, double northing,
                                 double elevation, const Shot& shot);
    void Clear();
    int GetCount() const { return static_cast<int>(m_obs.size()); }
    ResectionObs* GetFirst();
    ResectionObs* GetNext();
    // Observations that take part (plan or elevation), each known point once.
    ResectionObs* GetFirstDistinct();
    ResectionObs* GetNextDistinct();
    ResectionObs* GetAt(int index) { return index >= 0 && index < GetCount() ? m_obs[index] : nullptr; }
    ResectionObs* FindBacksight();
    void ClearBacksightFlags();
    void ResetRows();

    // 1 when a station was found; message, station fields and residuals set.
    int Solve();
    CString GetMessage() const { return message; }
    // Resource number of the last message (0 before any solve).
    unsigned GetMessageId() const { return m_messageId; }
    // A point with the station's easting, northing and elevation; no name.
    void GetStation(Pnt* out) const;

    static double Dist2D(double e1, double n1, double e2, double n2);
    static double NormalizeAngle(double degrees);
    static double ReverseDirection(double degrees);
    // a - b with both normalised, in (-360, 0].
    static double AngleBetween(double a, double b);
    // Horizontal distance of the shot multiplied by the scale factor: the
    // grid distance the plan solution compares with the coordinates.
    double HorizontalDistance(const Shot& shot) const;
    // Height difference instrument to target; heights are not scaled.
    double VerticalDistance(const Shot& shot) const;

    // Starting positions; 1 with (e, n) set.
    int StartFromDirections(double* e, double* n);
    int StartFromDistances(double* e, double* n);

    double instrumentHeight = 0.0;
    double easting = UNSET_VALUE;
    double northing = UNSET_VALUE;
    double elevation = UNSET_VALUE;
    double sigmaEasting = UNSET_VALUE;
    double sigmaNorthing = UNSET_VALUE;
    int result = 0;
    CString message;

private:
    void SetMessage(unsigned id);
    double ScaleFactor() const;
    // Standard deviation of a distance, 0.03 m in the job's unit.
    double DistanceSigma() const;
    // The reading with the face-two observation turned to face one.
    static double FaceOneReading(const Shot& shot);
    static bool HasDistance(const Shot& shot);

    std::vector<ResectionObs*> m_obs;
    size_t m_cursor = 0;
    unsigned m_messageId = 0;
};
