/*
 * Gives the working records their starting values. Each constructor runs its record's reset
 * method, so a new record equals a reset one, and TscStat's reset passes through the nested
 * localisation, traverse and staking records. A field added to a record has to be set in its reset
 * method too, or it keeps old contents when the record is reused.
 */
#include "compute/StatusRecords.h"

CalibStat::CalibStat() { InitCalibStat(); }

void CalibStat::InitCalibStat()
{
    originE = originN = 0.0;
    transE = transN = 0.0;
    rotation = 0.0;
    // 1 is the neutral factor; 0 would collapse whatever is multiplied by it.
    scale = 1.0;
    vertShift = vertSlopeA = vertSlopeO = 0.0;
    pnt.InitPnt();
    work1 = work2 = work3 = 0.0;
    flag = 1;
    work4 = work5 = 0.0;
}

TravStat::TravStat() { InitTravStat(); }

void TravStat::InitTravStat()
{
    pnt1.InitPnt();
    pnt2.InitPnt();
    work1 = work2 = 0.0;
    shot1.InitShot();
    pnt3.InitPnt();
    pnt4.InitPnt();
    pnt5.InitPnt();
    shot2.InitShot();
    totalDist = 0.0;
    workInt = 0;
    legCount = 0;
    pnt6.InitPnt();
    pnt7.InitPnt();
    closingAzimuth = 0.0;
    closureKind = 0;
}

StakeStat::StakeStat() { InitStakeStat(); }

void StakeStat::InitStakeStat()
{
    mode = 1;
    designPnt.InitPnt();
    // Has to follow InitPnt, which leaves the coordinates unset. With zeros the point counts as
    // defined.
    designPnt.SetCoords(0.0, 0.0, 0.0);
    stakedPnt.InitPnt();
    stakedPnt.SetCoords(0.0, 0.0, 0.0);
    shot.InitShot();
    work1 = work2 = work3 = 0.0;
    station = 0.0;
    stationSide = 0;
    el = 0.0;
    offsetDir = 0;
    offset = 0.0;
    as = 0.0;
    gd = 0.0;
    offsetElev = 0.0;
    hh = vh = hc = vc = 0.0;
    cf = 0;
    ds = 0.0;
    ob = 0.0;
}

TscStat::TscStat() { InitStatus(); }

void TscStat::InitStatus()
{
    crewMembers.Empty();
    instrumentName.Empty();
    instrumentSN.Empty();
    temperature.Empty();
    pressure.Empty();
    ppm.Empty();
    note1.Empty();
    note2.Empty();
    measureMode = DEFAULT_MEASURE_MODE;
    shot1.InitShot();
    shot2.InitShot();
    figureId = 0;
    workInt = 0;
    calib.InitCalibStat();
    trav.InitTravStat();
    stake.InitStakeStat();
    offsetShot.InitShot();
    // Unset rather than 0, because 0 would pass defined() as a measured offset.
    rightAngleOffset = UNSET_VALUE;
    vertAngleOffset = UNSET_VALUE;
    horizDistanceOffset = UNSET_VALUE;
    leftRightOffset = UNSET_VALUE;
    elevOffset = UNSET_VALUE;
    pntA.InitPnt();
    pntB.InitPnt();
}
