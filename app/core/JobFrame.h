// The job's frame, applied in one place: how a circle reading, a typed
// direction, a measured distance and a design length become grid directions,
// positions and shown values. Every path that turns an observation into a
// point, or shows or reads a direction, goes through it, so that no path adds
// its own half turn, scale factor or curvature (nor forgets one).
#pragma once

class CSurveyUtility;
class Shot;
class Pnt;

class JobFrame {
public:
    // The open project's settings of the utility; a null utility gives the
    // plain frame (north azimuths, scale 1, no curvature, metres).
    explicit JobFrame(const CSurveyUtility* util);
    // The running program's frame (the plain frame when there is none; the
    // scale factor alone under another host of the tools library).
    static JobFrame Current();

    // 0 north azimuths, 1 south azimuths, 2 quadrant bearings.
    int Direction() const { return m_direction; }
    // Grid distance over ground distance.
    double Scale() const { return m_scale; }
    // 1 when observations are reduced for earth curvature and refraction.
    int Curvature() const { return m_curvature; }
    // The earth's radius the reduction takes, job units.
    double EarthRadius() const { return m_earthRadius; }

    // A grid azimuth (degrees, clockwise from grid north) as the job shows
    // and types directions, and back: half a turn apart in a south-azimuth
    // job, the same number otherwise (bearings are formatted from it). The
    // unset value stays unset.
    double ToShown(double northAzimuth) const;
    double FromShown(double shown) const;

    double GridFromGround(double ground) const { return ground * m_scale; }
    double GroundFromGrid(double grid) const { return grid / m_scale; }

    // The ground horizontal distance and the height difference (instrument
    // axis to target, job units) of a zenith angle (degrees, face one or two)
    // and slope distance, reduced for curvature and refraction when the job
    // says so. The one reduction of every measured shot.
    void Reduce(double zenith, double slope, double* horizontal, double* vertical) const;
    // The same of an observation, the horizontal distance as a length (face
    // two gives the face-one value): 0 without a slope distance or zenith.
    double GroundHorizontal(const Shot& shot) const;
    double HeightDifference(const Shot& shot) const;
    // The observation (zenith degrees, slope distance) whose reduction gives
    // this ground horizontal distance and height difference: what a derived
    // shot (offset, projection, remote height) is stored as, so that it is
    // reduced once, to the point the geometry gives. 0 when none (no
    // horizontal distance, or no convergence).
    int Observation(double horizontal, double vertical, double* zenith, double* slope) const;
    // The slope distance along a sight of this zenith (degrees, 0 to 180
    // exclusive) whose reduction gives the ground horizontal distance; -1
    // when none.
    double SlopeToHorizontal(double zenith, double horizontal) const;

    // The observation an instrument on station (instrument height instHt,
    // job units) makes on target with a target of targetHt: the circle
    // reading from an orientation (circle reading refReading on the grid
    // azimuth refAzimuth, degrees) and the zenith and slope distance whose
    // reduction in this frame reaches the target. Without elevations the
    // sight is level over the ground distance; without plan coordinates, or
    // without an orientation, the values that cannot be had are unset.
    void Sight(double refReading, double refAzimuth, const Pnt& station, double instHt, double targetHt,
               const Pnt& target, Shot* out) const;

    // The reduction itself: 1.86 = 2 - 0.14 and 0.86 = 1 - 0.14 (curvature
    // less a refraction coefficient of 0.14) when correct is 1.
    static void ReduceWith(double zenith, double slope, int correct, double earthRadius, double* horizontal,
                           double* vertical);

private:
    int m_direction = 0;
    double m_scale = 1.0;
    int m_curvature = 0;
    double m_earthRadius = 6370000.0;
};
