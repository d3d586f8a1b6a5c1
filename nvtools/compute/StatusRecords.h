// Working records of localisation, traverse and staking, and the job's survey
// status record that gathers them with the job header texts and the current
// measurement mode. The program's parts fill them; here they are reset and copied.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"

// Site localisation parameters.
class CalibStat {
public:
    CalibStat();
    CalibStat(const CalibStat&) = default;
    CalibStat& operator=(const CalibStat&) = default;
    ~CalibStat() = default;

    // Scale 1 and flag 1, everything else 0, the point reset.
    void InitCalibStat();

    double originE;     // easting of the adjustment origin
    double originN;     // northing of the adjustment origin
    double transE;      // horizontal adjustment term (TE)
    double transN;      // horizontal adjustment term (TH)
    double rotation;    // rotation (RT)
    double scale;       // scale factor (SC), ratio
    double vertShift;   // vertical adjustment constant (LZ)
    double vertSlopeA;  // vertical adjustment slope term (SA)
    double vertSlopeO;  // vertical adjustment slope term (SO)
    Pnt pnt;            // a point of the localisation
    double work1;
    double work2;
    double work3;
    int flag;
    double work4;
    double work5;
};

// Traverse in progress and its closure.
class TravStat {
public:
    TravStat();
    TravStat(const TravStat&) = default;
    TravStat& operator=(const TravStat&) = default;
    ~TravStat() = default;

    // Points and observations reset, numbers 0.
    void InitTravStat();

    Pnt pnt1;
    Pnt pnt2;
    double work1;
    double work2;
    Shot shot1;
    Pnt pnt3;
    // The azimuth pnt4 -> pnt5 is checked against closingAzimuth.
    Pnt pnt4;
    Pnt pnt5;
    Shot shot2;
    double totalDist;  // distance traversed so far, job's linear unit
    int workInt;
    int legCount;      // number of traverse legs
    // Closing points: misclosure is pnt6 -> pnt4, or pnt7 -> pnt5 in closure kind 5.
    Pnt pnt6;
    Pnt pnt7;
    double closingAzimuth;  // degrees
    int closureKind;
};

// Staking in progress; stake deltas are design minus staked.
class StakeStat {
public:
    StakeStat();
    StakeStat(const StakeStat&) = default;
    StakeStat& operator=(const StakeStat&) = default;
    ~StakeStat() = default;

    // Mode 1, both points at (0, 0, 0), observation reset, numbers 0.
    void InitStakeStat();

    int mode;         // staking state word
    Pnt designPnt;    // design point
    Pnt stakedPnt;    // staked (measured) point
    Shot shot;        // the staking observation
    double work1;
    double work2;
    double work3;
    double station;   // ST
    // Which place of the station where an overlapping station equation
    // gives it twice (StationSide.h), written after ST's number.
    int stationSide;
    double el;        // EL
    int offsetDir;    // OD
    double offset;    // OL
    double as;        // AS
    double gd;        // GD
    double offsetElev;  // offset elevation (OE)
    double hh;        // HH
    double vh;        // VH
    double hc;        // HC
    double vc;        // VC
    int cf;           // CF
    double ds;        // DS
    double ob;        // OB
};

// The job's survey status: header texts, measurement mode, working records
// and the offsets of the current measurement.
class TscStat {
public:
    // Measurement mode of a new or reset status.
    static constexpr int DEFAULT_MEASURE_MODE = 2003;

    TscStat();
    TscStat(const TscStat&) = default;
    TscStat& operator=(const TscStat&) = default;
    ~TscStat() = default;

    // Texts empty, mode 2003, offsets unset, every record reset.
    void InitStatus();

    // Job header texts.
    CString crewMembers;
    CString instrumentName;
    CString instrumentSN;
    CString temperature;
    CString pressure;
    CString ppm;
    CString note1;
    CString note2;
    int measureMode;
    Shot shot1;
    Shot shot2;
    int figureId;   // current linework figure
    int workInt;
    CalibStat calib;
    TravStat trav;
    StakeStat stake;
    Shot offsetShot;             // observation of an offset measurement
    double rightAngleOffset;     // job's linear unit
    double vertAngleOffset;      // degrees
    double horizDistanceOffset;  // job's linear unit
    double leftRightOffset;      // job's linear unit
    double elevOffset;           // job's linear unit
    Pnt pntA;  // first point of the current measurement
    Pnt pntB;  // second point of the current measurement
};
