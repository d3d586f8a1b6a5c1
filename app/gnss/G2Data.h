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
    // The averaging's working values: the grid easting, northing and
    // elevation of the average in the first cartesian, the antenna height
    // applied and its kind (1 L1 phase centre, 2 reference point), the
    // number of epochs in the vector means, the timer's three integers
    // (running, rejected epochs, start tick) and the two status texts
    // (real time, timer).
    double firstCartesian[3] = {};
    double antennaHeight = 0.0;
    int antennaHeightKind = 1;
    int vectorPresent = 0;
    int timerRunning = 0;
    int rejectedEpochs = 0;
    unsigned int timerStart = 0;
    CString realTimeText;
    CString timerText;
};

// An earth-centred cartesian position (metres) with its precision.
class G2DataPosCart {
public:
    void Clear() { *this = G2DataPosCart(); }
    double x = 0.0, y = 0.0, z = 0.0;
    double sdX = 0.0, sdY = 0.0, sdZ = 0.0;
};

// One epoch's position solution.
class G2DataPosition {
public:
    void Clear() { *this = G2DataPosition(); }
    double time = G2DataStatistics::kGpsEpoch;  // framework date of the epoch
    G2DataPosGeod position;
    double antennaHeight = 0.0;  // metres subtracted from the height
    int antennaHeightKind = 1;   // 1 to the L1 phase centre, 2 to the reference point
    double speed = -99.0;        // metres per second; -99 not available
    double course = -99.0;       // degrees; -99 not available
    UINT solutionType = 2;       // one solution-type bit
    int receiverSolutionCode = -1;
    double vector[3] = {};       // baseline, metres
    double covariance[9] = {};   // row by row
};

// The differential corrections that reach the receiver.
class G2DataCorrection {
public:
    void Clear() { *this = G2DataCorrection(); }
    CString referenceStation;
    G2DataPosGeod referencePosition;
    CString format;
    double age = -1.0;  // seconds; -1 none
    int messages = 0;
    int linkQuality = 0;  // percent
    CString solutionModeText;
    CString sourceText;
};

// The satellites of one epoch with the dilution figures (the per-satellite
// list is the receiver drivers' business).
class G2DataSatelliteList {
public:
    void Clear() { *this = G2DataSatelliteList(); }
    double pdop = 0.0;
    double hdop = 0.0;
    double vdop = 0.0;
    int satellitesUsed = 0;
    int satellitesReported = 0;
    int signalMask = 1;
};

// The L-band correction service's status, as far as the epoch acceptance
// reads it: the reference stations in use are the first table.
class G2DataLBand {
public:
    void Clear() { *this = G2DataLBand(); }
    double frequency = 0.0;  // hertz; 0 automatic
    double secondFrequency = 0.0;
    int dataRate = 0;
    double signal = 0.0;
    double errorRate = 0.0;
    double thirdValue = 0.0;
    int seedState = 0;
    CString lockText;
    CString service;
    int count = 0;
    int tables[3][12] = {};  // the first: reference stations in use, 0 none
};

// One GNSS snapshot as a receiver driver publishes it.
class G2Data {
public:
    void Clear() { *this = G2Data(); }
    void Assign(const G2Data& source) { *this = source; }
    int valid = 1;
    G2DataPosition position;
    G2DataCorrection correction;
    G2DataSatelliteList satellites;
    G2DataLBand lband;
};
