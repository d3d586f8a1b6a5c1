// The GNSS data records that the raw-data log and the averaging read: a
// geodetic position with its precision, and the summary of one stored
// position.
#pragma once

#include "core/CString.h"

// A geodetic position with its precision.
class G2DataPosGeod {
public:
    G2DataPosGeod() = default;
    G2DataPosGeod(const G2DataPosGeod&) = default;
    G2DataPosGeod& operator=(const G2DataPosGeod&) = default;
    ~G2DataPosGeod() = default;

    // Six values 0.
    void Clear() { *this = G2DataPosGeod(); }
    void Assign(const G2DataPosGeod& source) { *this = source; }

    double latitude = 0.0;   // decimal degrees, north positive
    double longitude = 0.0;  // decimal degrees, east positive
    double height = 0.0;     // ellipsoidal height of the ground mark, metres
    double sdNorth = 0.0;    // standard deviations, metres
    double sdEast = 0.0;
    double sdHeight = 0.0;
};

// The summary of one stored GNSS position (one epoch, or the average of an
// occupation), which the raw-data log writes with the point.
class G2DataStatistics {
public:
    // Days of the framework's date (from 30 December 1899) at the start of
    // GPS week 0, 6 January 1980.
    static constexpr double kGpsEpoch = 29226.0;

    G2DataStatistics() = default;
    G2DataStatistics(const G2DataStatistics&) = default;
    G2DataStatistics& operator=(const G2DataStatistics&) = default;
    ~G2DataStatistics() = default;

    // Every field to its value after construction.
    void Clear() { *this = G2DataStatistics(); }

    int observations = 0;     // epochs summarised
    G2DataPosGeod position;   // the solution
    double vector[3] = {};    // baseline DX, DY, DZ from the base, metres
    // Covariance of the solution, row by row (XX XY XZ / YX YY YZ / ZX ZY ZZ).
    double covariance[9] = {};
    double pdop = 0.0;        // largest PDOP of the epochs
    double hdop = 0.0;
    double vdop = 0.0;
    int satellites = 0;       // smallest number of satellites used
    int solutionType = 2;     // the GNSS manager's solution-type code
    int receiverSolutionCode = -1;  // a second code some receivers give; -1 none
    // The reference station of a real-time solution.
    CString referenceId;
    G2DataPosGeod referencePosition;
    CString correctionFormat;
    int realTime = 0;         // 1: the real-time summary is valid
    int postProcessing = 0;   // 1: the post-processing summary is valid
    CString file;             // post-processing data file
    int ppDuration = 0;       // post-processing logging time, milliseconds
    int ppSatellites = 0;     // smallest number of satellites while logging
    double startTime = kGpsEpoch;  // first and last epoch, framework dates
    double endTime = kGpsEpoch;
};
