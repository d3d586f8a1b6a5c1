/*
 * Checks that the survey records start from fixed defaults, return to them through their Init
 * methods and copy without sharing data. TscStat contains a CalibStat, a TravStat and a StakeStat
 * besides its own points, shots and texts, so InitStatus has to reach into the nested records. The
 * reset tests overwrite fields, partly through scribble, call the Init method and compare with the
 * defaults. Those defaults differ by field: a shot's angles and slope distance become UNSET_VALUE,
 * a calibration scale 1, and the stake points 0.
 */
#include "compute/Shot.h"
#include "compute/StatusRecords.h"

#include <gtest/gtest.h>

namespace {

void expectResetShot(const Shot& s)
{
    EXPECT_EQ(s.hz, UNSET_VALUE);
    EXPECT_EQ(s.zenith, UNSET_VALUE);
    EXPECT_EQ(s.slopeDist, UNSET_VALUE);
    // The target height goes back to 0, unlike the three readings above.
    EXPECT_EQ(s.targetHt, 0.0);
}

void expectResetPnt(const Pnt& p)
{
    EXPECT_EQ(p.key, 0);
    EXPECT_EQ(p.easting, UNSET_VALUE);
    EXPECT_EQ(p.northing, UNSET_VALUE);
    EXPECT_EQ(p.elevation, UNSET_VALUE);
    EXPECT_TRUE(p.idTxt.IsEmpty());
}

// Changes every field that expectResetPnt looks at, so a reset that skips one of them is noticed.
// The description and note are left alone.
void scribble(Pnt& p, const wchar_t* id)
{
    p.key = 5;
    p.SetCoords(1, 2, 3);
    p.SetIdTxt(id);
}

// None of these values equals its default, so each field has to be reset for expectResetShot to
// pass.
void scribble(Shot& s)
{
    s.hz = 1;
    s.zenith = 2;
    s.slopeDist = 3;
    s.targetHt = 4;
}

} // namespace

TEST(Records, ShotResetAndCopy)
{
    Shot s;
    expectResetShot(s);
    scribble(s);
    Shot c(s);
    EXPECT_EQ(c.slopeDist, 3.0);
    EXPECT_EQ(c.targetHt, 4.0);
    s.InitShot();
    expectResetShot(s);
    // The copy was taken before the reset and must keep its own readings.
    EXPECT_EQ(c.hz, 1.0);
}

TEST(Records, CalibStatReset)
{
    CalibStat c;
    // Scale and flag start at 1, so clearing the whole record to zero would not be a correct
    // reset.
    EXPECT_EQ(c.scale, 1.0);
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.originE, 0.0);
    EXPECT_EQ(c.rotation, 0.0);
    EXPECT_EQ(c.work5, 0.0);
    expectResetPnt(c.pnt);

    c.scale = 0.9996;
    c.rotation = 0.5;
    c.flag = 0;
    c.work3 = 9;
    scribble(c.pnt, L"C1");
    CalibStat copy = c;
    c.InitCalibStat();
    EXPECT_EQ(c.scale, 1.0);
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.rotation, 0.0);
    EXPECT_EQ(c.work3, 0.0);
    expectResetPnt(c.pnt);
    EXPECT_EQ(copy.scale, 0.9996);
    EXPECT_EQ(copy.pnt.GetIdTxt(), CString(L"C1"));
}

TEST(Records, TravStatReset)
{
    TravStat t;
    t.legCount = 4;
    t.totalDist = 812.5;
    t.closingAzimuth = 90;
    t.closureKind = 5;
    scribble(t.pnt6, L"CP");
    scribble(t.shot2);
    t.InitTravStat();
    EXPECT_EQ(t.legCount, 0);
    EXPECT_EQ(t.totalDist, 0.0);
    EXPECT_EQ(t.closingAzimuth, 0.0);
    EXPECT_EQ(t.closureKind, 0);
    // Only pnt6 and shot2 were changed; the remaining points and shot1 confirm that the reset
    // leaves them at their defaults.
    for (const Pnt* p : {&t.pnt1, &t.pnt2, &t.pnt3, &t.pnt4, &t.pnt5, &t.pnt6, &t.pnt7})
        expectResetPnt(*p);
    expectResetShot(t.shot1);
    expectResetShot(t.shot2);
}

TEST(Records, StakeStatPointsResetToZeroNotUnset)
{
    StakeStat s;
    EXPECT_EQ(s.mode, 1);
    // expectResetPnt cannot be used here, since it expects UNSET_VALUE in the coordinates. With 0
    // these points count as having a position.
    for (const Pnt* p : {&s.designPnt, &s.stakedPnt}) {
        EXPECT_EQ(p->easting, 0.0);
        EXPECT_EQ(p->northing, 0.0);
        EXPECT_EQ(p->elevation, 0.0);
        EXPECT_EQ(p->key, 0);
    }
    expectResetShot(s.shot);

    s.mode = 7;
    scribble(s.designPnt, L"D");
    // Set separately because scribble does not touch the description.
    s.designPnt.SetDesc(L"CURB");
    s.offset = 3;
    s.cf = 1;
    s.InitStakeStat();
    EXPECT_EQ(s.mode, 1);
    // InitPnt alone would leave UNSET_VALUE here, so the stake reset has to put the coordinates
    // back to 0.
    EXPECT_EQ(s.designPnt.easting, 0.0);
    EXPECT_TRUE(s.designPnt.desc.IsEmpty());
    EXPECT_TRUE(s.designPnt.idTxt.IsEmpty());
    EXPECT_EQ(s.offset, 0.0);
    EXPECT_EQ(s.cf, 0);
}

TEST(Records, TscStatResetsEveryPart)
{
    TscStat t;
    EXPECT_EQ(t.measureMode, 2003);
    expectResetPnt(t.pntA);
    expectResetPnt(t.pntB);
    // These offsets reset to UNSET_VALUE, which keeps 0 usable as a real offset, whereas the
    // offset in StakeStat resets to 0.
    EXPECT_EQ(t.rightAngleOffset, UNSET_VALUE);
    EXPECT_EQ(t.elevOffset, UNSET_VALUE);
    EXPECT_EQ(t.stake.designPnt.easting, 0.0);
    EXPECT_EQ(t.calib.scale, 1.0);

    t.crewMembers = L"AB";
    t.note2 = L"n";
    t.measureMode = 2014;
    t.figureId = 3;
    t.workInt = 8;
    t.leftRightOffset = 1.5;
    scribble(t.shot1);
    scribble(t.offsetShot);
    scribble(t.pntA, L"A");
    // One field in each nested record is changed, so a reset that misses any of the three is
    // caught.
    t.calib.scale = 2;
    t.trav.legCount = 2;
    t.stake.mode = 4;
    t.InitStatus();
    EXPECT_TRUE(t.crewMembers.IsEmpty());
    EXPECT_TRUE(t.note2.IsEmpty());
    EXPECT_EQ(t.measureMode, 2003);
    EXPECT_EQ(t.figureId, 0);
    EXPECT_EQ(t.workInt, 0);
    EXPECT_EQ(t.leftRightOffset, UNSET_VALUE);
    expectResetShot(t.shot1);
    expectResetShot(t.offsetShot);
    expectResetPnt(t.pntA);
    EXPECT_EQ(t.calib.scale, 1.0);
    EXPECT_EQ(t.trav.legCount, 0);
    EXPECT_EQ(t.stake.mode, 1);
}

TEST(Records, TscStatCopiesAreIndependent)
{
    TscStat src;
    src.instrumentName = L"TS-1";
    src.measureMode = 2008;
    src.horizDistanceOffset = 2.25;
    scribble(src.pntB, L"B");
    scribble(src.trav.pnt4, L"T4");
    src.stake.designPnt.SetDesc(L"PEG");

    TscStat copy(src);
    TscStat assigned;
    assigned = src;
    // Each pass checks a copy and then alters it. If the two copies shared data, the second pass
    // would fail, and if either shared data with src, the checks after the loop would.
    for (TscStat* c : {&copy, &assigned}) {
        EXPECT_EQ(c->instrumentName, CString(L"TS-1"));
        EXPECT_EQ(c->measureMode, 2008);
        EXPECT_EQ(c->horizDistanceOffset, 2.25);
        EXPECT_EQ(c->pntB.GetIdTxt(), CString(L"B"));
        EXPECT_EQ(c->trav.pnt4.GetIdTxt(), CString(L"T4"));
        EXPECT_EQ(c->stake.designPnt.GetDesc(), CString(L"PEG"));
        c->instrumentName = L"other";
        c->pntB.SetIdTxt(L"changed");
        c->pntB.easting = 99;
        c->trav.pnt4.SetIdTxt(L"x");
        c->stake.designPnt.SetDesc(L"y");
    }
    EXPECT_EQ(src.instrumentName, CString(L"TS-1"));
    EXPECT_EQ(src.pntB.GetIdTxt(), CString(L"B"));
    // Still the 1 set by scribble, not the 99 written to the copies.
    EXPECT_EQ(src.pntB.easting, 1.0);
    EXPECT_EQ(src.trav.pnt4.GetIdTxt(), CString(L"T4"));
    EXPECT_EQ(src.stake.designPnt.GetDesc(), CString(L"PEG"));
}
