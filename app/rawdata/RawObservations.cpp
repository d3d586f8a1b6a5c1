// Writers of the raw-data log's setup, observation, staking and
// measurement-mode records.
#include "app/rawdata/TDSRaw.h"

#include "app/setup/Orientate.h"
#include "compute/StatusRecords.h"
#include "model/CgPoint.h"
#include "model/StationSide.h"

namespace {

// Gives Format's %s a plain wide pointer, since a variadic call does no conversion of its own. The
// pointer is borrowed from the string: a temporary such as the result of N() lives until the end
// of the full statement, so the pointer may be used inside that Format call but not kept for
// later.
const wchar_t* S(const CString& s) { return static_cast<const wchar_t*>(s); }

// A number field: empty when unset, unsigned when it rounds to zero.
CString N(double value, int decimals) { return CTDSRaw::FormatNumber(value, decimals); }
// The same for a value a reading gives back (a coordinate, the design and
// the difference a cut sheet gives the staked point from): exact.
CString X(double value, int decimals) { return CTDSRaw::ExactNumber(value, decimals); }
// The slope distance of an observation, exact; unset as the value reads.
CString D(const Shot& observation) { return CTDSRaw::FormatExact(observation.slopeDist, 4); }

// The name a record gives a point that may be missing: "0" for none.
CString NameOrZero(const Pnt* pnt)
{
    // A point with an empty name counts as missing too, so a record never carries a blank name
    // here.
    if (!pnt || pnt->GetIdTxt().IsEmpty())
        return L"0";
    return pnt->GetIdTxt();
}

}  // namespace

void CTDSRaw::WriteStoreCgPoint(CgPoint* point)
{
    if (!point)
        return;
    Pnt pnt;
    // The point is read into a local Pnt, so clearing the description below changes only what is
    // logged.
    point->getPnt(pnt);
    ClearDefaultDescription(pnt);
    WriteStorePoint(pnt);
}

// Writes the setup as a group in fixed order: OC and its time line, BK, BR, then the instrument
// line. A nonzero backsightOnly leaves out OC, the time and BR, so only BK and the instrument line
// remain. It also updates state: the current setup is marked as measured now, and the occupied and
// backsight points are copied into members.
void CTDSRaw::WriteSetup(const Pnt* occupied, const Pnt* backsight, double azimuth, const Shot& observation,
                         int backsightOnly)
{
    // Without an occupied point nothing is written and the remembered points keep their previous
    // values.
    if (!occupied)
        return;
    CString text;
    if (!backsightOnly) {
        text.Format(L"OC,OP%s,N %s,E %s,EL%s,--%s", S(occupied->GetIdTxt()), S(X(occupied->northing, 4)),
                    S(X(occupied->easting, 4)), S(X(occupied->elevation, 4)), S(occupied->GetDesc()));
        WriteLine(text);
        CString date;
        CString time;
        Now(date, time);
        text.Format(L"--setup_time,DT%s,TM%s", S(date), S(time));
        WriteLine(text);
    }
    const CString bp = NameOrZero(backsight);
    // BS carries the azimuth passed in, while BC carries the circle reading of the backsight
    // observation. With no backsight the line still goes out, with BP0.
    text.Format(L"BK,OP%s,BP%s,BS%s,BC%s", S(occupied->GetIdTxt()), S(bp), S(FormatAngle(azimuth, -1)),
                S(FormatAngle(observation.hz, -1)));
    WriteLine(text);
    if (!backsightOnly) {
        text.Format(L"BR,OP%s,BP%s,AR%s,ZE%s,SD%s", S(occupied->GetIdTxt()), S(bp),
                    S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)),
                    S(D(observation)));
        WriteLine(text);
    }
    // The setup holds for the instrument that measured it: a restart that
    // finds another on the link must not reuse it unasked.
    const CString instrument = DriverInstrumentIdentity();
    // An unknown instrument gives no line, but the setup below still receives the empty identity,
    // so one left from an earlier measurement does not survive.
    if (!instrument.IsEmpty())
        WriteLine(L"--setup_instrument," + instrument);
    if (COrientate* setup = GetCurrentSetup()) {
        setup->instrument = instrument;
        // Measured now: in force without a question.
        setup->fromLog = 0;
    }
    // Both points are kept as copies, so the caller's pointers need not outlive this call.
    m_occupied = *occupied;
    // A missing or unnamed backsight resets the remembered one. Otherwise the backsight of the
    // previous setup would stay paired with the new station.
    if (backsight && !backsight->GetIdTxt().IsEmpty())
        m_backsight = *backsight;
    else
        m_backsight.InitPnt();
}

// Logs the current setup again from its stored values. Because it goes through WriteSetup, it also
// clears fromLog and stamps the instrument now connected.
void CTDSRaw::WriteCurrentSetup()
{
    COrientate* setup = GetCurrentSetup();
    const Pnt* station = setup ? setup->GetStationPnt() : nullptr;
    // A station implies a setup, so this one test also covers the uses of setup below.
    if (!station)
        return;
    const Pnt occupied = *station;
    // The heights go out ahead of the setup records, with the target height of the backsight shot.
    // The last argument is 1 here, where the shot writers pass 0.
    WriteHeights(DriverInstrumentHeight(), setup->backsightShot.targetHt, 1);
    const Pnt* backsight = setup->GetBacksightPnt();
    WriteSetup(&occupied, backsight, setup->backsightAzimuth, setup->backsightShot, 0);
}

// Common body of the SS and TR records. The order is heights if asked for, the job header if time
// stamping is on, then the shot itself. The foresight is taken by value so that its default
// description can be cleared without touching the caller's point.
void CTDSRaw::WriteShot(const wchar_t* code, const Pnt& occupied, Pnt foresight, const Shot& observation,
                        int heights)
{
    if (heights)
        WriteHeights(DriverInstrumentHeight(), observation.targetHt, 0);
    ClearDefaultDescription(foresight);
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    text.Format(L"%s,OP%s,FP%s,AR%s,ZE%s,SD%s,--%s", code, S(occupied.GetIdTxt()), S(foresight.GetIdTxt()),
                S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)), S(D(observation)),
                S(foresight.GetDesc()));
    WriteLine(text);
}

void CTDSRaw::WriteSideShot(const Pnt& occupied, Pnt foresight, const Shot& observation)
{
    // Side shots always log their heights first; the caller has no switch for it.
    WriteShot(L"SS", occupied, foresight, observation, 1);
}

void CTDSRaw::WriteTraverseShot(const Pnt& occupied, Pnt foresight, const Shot& observation, int heights)
{
    // Only exactly 1 asks for heights. A value such as 2 becomes 0 here, although WriteShot itself
    // would accept any nonzero value.
    WriteShot(L"TR", occupied, foresight, observation, heights == 1 ? 1 : 0);
}

void CTDSRaw::WriteResectionObs(const CString& name, const Shot& observation)
{
    CString text;
    // The distance decides the form: without one the zenith is left out as well, even if it was
    // measured, and only the circle reading CR remains.
    if (defined(observation.slopeDist))
        text.Format(L"RS,PN%s,CR%s,ZE%s,SD%s", S(name), S(FormatAngle(observation.hz, -1)),
                    S(FormatAngle(observation.zenith, -1)), S(D(observation)));
    else
        text.Format(L"RS,PN%s,CR%s", S(name), S(FormatAngle(observation.hz, -1)));
    WriteLine(text);
}

void CTDSRaw::WriteAzimuthObs(const Pnt& from, Pnt to, const Shot& observation)
{
    ClearDefaultDescription(to);
    CString text;
    // AZ is filled from observation.hz, the same member that other records write as AR, so the
    // caller must supply the direction there. No heights or job header precede this record.
    text.Format(L"OB,OP%s,FP%s,AZ%s,ZE%s,SD%s,--%s", S(from.GetIdTxt()), S(to.GetIdTxt()),
                S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)), S(D(observation)),
                S(to.GetDesc()));
    WriteLine(text);
}

namespace {

// The slope distance of a multiple-sets reading: empty for an angle-only one.
CString RoundDistance(const Shot& observation)
{
    CString out;
    // The test comes before formatting so that an unset distance leaves SD empty instead of being
    // passed to FormatExact.
    if (defined(observation.slopeDist))
        out = D(observation);
    return out;
}

}  // namespace

void CTDSRaw::WriteRoundBacksight(const Pnt& occupied, const Pnt* backsight, const Shot& observation)
{
    // Guards the description below: without a named backsight the record reads BP0 and ends in an
    // empty description, and the pointer is not followed.
    const bool has = backsight && !backsight->GetIdTxt().IsEmpty();
    CString text;
    // The target height travels in the record itself as HR, so no separate heights record is
    // written for a round reading.
    text.Format(L"RB,OP%s,BP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", S(occupied.GetIdTxt()), S(NameOrZero(backsight)),
                S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)),
                S(RoundDistance(observation)), observation.targetHt, has ? S(backsight->GetDesc()) : L"");
    WriteLine(text);
}

void CTDSRaw::WriteRoundForesight(const Pnt& occupied, const Pnt& foresight, const Shot& observation)
{
    CString text;
    // Has the same fields as RB, with FP in place of BP. The description is written as stored;
    // default descriptions are not cleared here as they are in WriteShot.
    text.Format(L"RF,OP%s,FP%s,AR%s,ZE%s,SD%s,HR%.3f,--%s", S(occupied.GetIdTxt()), S(foresight.GetIdTxt()),
                S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)),
                S(RoundDistance(observation)), observation.targetHt, S(foresight.GetDesc()));
    WriteLine(text);
}

void CTDSRaw::WriteRemoteElevation(const Pnt& occupied, const Shot& observation, double elevation)
{
    CString text;
    text.Format(L"RE,OP%s,FE%.3f,ZE%s,SD%s,--Remote elev", S(occupied.GetIdTxt()), elevation,
                S(FormatAngle(observation.zenith, -1)), S(D(observation)));
    WriteLine(text);
}

void CTDSRaw::WriteOffsetObs(const Shot& observation)
{
    CString text;
    text.Format(L"OF,AR%s,ZE%s,SD%s", S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)),
                S(D(observation)));
    WriteLine(text);
}

void CTDSRaw::WriteVertAngleOffset(double degrees)
{
    CString text;
    // ZE holds the offset angle here, not a zenith reading as in WriteOffsetObs; the trailing text
    // tells the two OF lines apart.
    text.Format(L"OF,ZE%s,--Vert Angle Offset", S(FormatAngle(degrees, -1)));
    WriteLine(text);
}

void CTDSRaw::WriteRightAngleOffset(double degrees)
{
    CString text;
    text.Format(L"OF,OL%s,--Right Angle Offset", S(FormatAngle(degrees, -1)));
    WriteLine(text);
}

// Logs a staking shot, always preceded by its heights and, with time stamping on, by the job
// header. A null stored point is allowed and leaves the FP field and the description empty.
void CTDSRaw::WriteStakeShot(const Pnt& occupied, const Pnt* stored, const Shot& observation)
{
    WriteHeights(DriverInstrumentHeight(), observation.targetHt, 0);
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    if (stored) {
        // Works on a copy, because the stored point is const and its default description must not
        // reach the log.
        Pnt pnt = *stored;
        ClearDefaultDescription(pnt);
        text.Format(L"SK,OP%s,FP%s,AR%s,ZE%s,SD%s,--%s", S(occupied.GetIdTxt()), S(pnt.GetIdTxt()),
                    S(FormatAngle(observation.hz, -1)), S(FormatAngle(observation.zenith, -1)),
                    S(D(observation)), S(pnt.GetDesc()));
    } else {
        text.Format(L"SK,OP%s,FP,AR%s,ZE%s,SD%s,--", S(occupied.GetIdTxt()), S(FormatAngle(observation.hz, -1)),
                    S(FormatAngle(observation.zenith, -1)), S(D(observation)));
    }
    WriteLine(text);
}

// Picks the extra records by measureMode and writes them in a fixed order; a mode not listed
// writes nothing. The three offset modes start with the OF line of the offset shot and then add
// the offset values.
void CTDSRaw::WriteMeasureModeRecords(const TscStat& status)
{
    const StakeStat& stake = status.stake;
    CString text;
    switch (status.measureMode) {
    case 2006:
        WriteOffsetObs(status.offsetShot);
        WriteRightAngleOffset(status.rightAngleOffset);
        break;
    case 2007:
        WriteOffsetObs(status.offsetShot);
        WriteVertAngleOffset(status.vertAngleOffset);
        break;
    case 2008:
        WriteOffsetObs(status.offsetShot);
        text.Format(L"OF,HD%.4f,--Horizontal Distance Offset", status.horizDistanceOffset);
        WriteLine(text);
        text.Format(L"OF,LR%.4f,--Left / Right Offset", status.leftRightOffset);
        WriteLine(text);
        text.Format(L"OF,VD%.4f,--Elevation Offset", status.elevOffset);
        WriteLine(text);
        break;
    case 2009:
        text.Format(L"VS,PA%s,PB%s", S(status.pntA.GetIdTxt()), S(status.pntB.GetIdTxt()));
        // This line goes through WriteNote, unlike the other records of this switch.
        WriteNote(text);
        break;
    case 2011:
        // Three null pointers select the short CF form, without station or offset.
        WriteCutFill(stake.designPnt, stake.stakedPnt, nullptr, nullptr, nullptr);
        WriteDesignPoint(stake.designPnt);
        WriteStakeDeltas(stake.designPnt, stake.stakedPnt);
        break;
    case 2013:
        // Passing all three pointers selects the long CF form. The OE record follows it, before
        // the design point and the deltas.
        WriteCutFill(stake.designPnt, stake.stakedPnt, &stake.station, &stake.offsetDir, &stake.offset,
                     stake.stationSide);
        WriteOffsetElevation(status);
        WriteDesignPoint(stake.designPnt);
        WriteStakeDeltas(stake.designPnt, stake.stakedPnt);
        break;
    case 2014:
        // The comparison is exact: an offset of 0.0004 already takes the SR branch, though OL is
        // written to three decimals. The SL branch writes its one record, without design point or
        // deltas.
        if (stake.offset == 0.0) {
            WriteSlopeStakeLeft(status);
        } else {
            WriteSlopeStakeRight(status);
            WriteDesignPoint(stake.designPnt);
            WriteStakeDeltas(stake.designPnt, stake.stakedPnt);
        }
        break;
    default:
        break;
    }
}

// Writes staked elevation EL and design grade GD side by side, not their difference. Station, side
// and offset belong together: all given makes the long form, none the short one, and a mixture
// writes nothing.
void CTDSRaw::WriteCutFill(const Pnt& design, const Pnt& staked, const double* station, const int* side,
                           const double* offset, int stationSide)
{
    // Without a staked elevation there is no CF record, but the records that
    // WriteMeasureModeRecords writes after it still go out.
    if (!defined(staked.elevation))
        return;
    // A design without elevation leaves the grade empty: a 0 would read as
    // a grade.
    CString text;
    if (station && side && offset)
        text.Format(L"CF,ST%s%s,OD%d,OL%s,EL%s,GD%s", S(N(*station, 3)), StationSideSuffix(stationSide), *side,
                    S(N(*offset, 3)),
                    S(N(staked.elevation, 4)), S(N(design.elevation, 4)));
    else if (!station && !side && !offset)
        text.Format(L"CF,EL%s,GD%s", S(N(staked.elevation, 4)), S(N(design.elevation, 4)));
    else
        return;
    WriteLine(text);
}

// Takes the design by value so that clearing its default description stays local. Coordinates go
// out through X, so a reader gets back the exact value.
void CTDSRaw::WriteDesignPoint(Pnt design)
{
    ClearDefaultDescription(design);
    CString text;
    text.Format(L"DE,PN%s,N %s,E %s,EL%s,--%s", S(design.GetIdTxt()), S(X(design.northing, 3)),
                S(X(design.easting, 3)), S(X(design.elevation, 3)), S(design.GetDesc()));
    WriteLine(text);
}

// The deltas are design minus staked: a design northing of 100.25 and a staked one of 100.00 give
// an ND of 0.25, so a positive ND means the design lies further north. The staked point is
// recovered by subtracting the deltas from the DE record, so the sign must not be turned.
void CTDSRaw::WriteStakeDeltas(const Pnt& design, const Pnt& staked)
{
    // A difference with an unset coordinate has no meaning: its field is
    // left empty.
    const auto diff = [](double a, double b) { return defined(a) && defined(b) ? a - b : UNSET_VALUE; };
    CString text;
    text.Format(L"SD,ND%s,ED%s,LD%s", S(X(diff(design.northing, staked.northing), 3)),
                S(X(diff(design.easting, staked.easting), 3)), S(X(diff(design.elevation, staked.elevation), 3)));
    WriteLine(text);
}

namespace {

// Builds the part that SL and SR share, so both keep the same fields in the same order. Unset
// numbers leave their fields empty; OD and CF are integers and are always filled. DS and OB carry
// six decimals, the other numbers three.
CString SlopeStakeText(const wchar_t* code, const StakeStat& s)
{
    CString text;
    text.Format(L"%s,ST%s%s,OD%d,EL%s,GD%s,AS%s,HH%s,VH%s,HC%s,VC%s,CF%d,DS%s,OB%s", code, S(N(s.station, 3)),
                StationSideSuffix(s.stationSide), s.offsetDir, S(N(s.el, 3)), S(N(s.gd, 3)), S(N(s.as, 3)), S(N(s.hh, 3)), S(N(s.vh, 3)),
                S(N(s.hc, 3)), S(N(s.vc, 3)), s.cf, S(N(s.ds, 6)), S(N(s.ob, 6)));
    return text;
}

}  // namespace

void CTDSRaw::WriteSlopeStakeLeft(const TscStat& status) { WriteLine(SlopeStakeText(L"SL", status.stake)); }

void CTDSRaw::WriteSlopeStakeRight(const TscStat& status)
{
    CString offset;
    // OL is appended after the shared fields, so those stand in the same places as in an SL
    // record.
    offset.Format(L",OL%s", S(N(status.stake.offset, 3)));
    WriteLine(SlopeStakeText(L"SR", status.stake) + offset);
}

void CTDSRaw::WriteOffsetElevation(const TscStat& status)
{
    CString text;
    // OE appears twice by design of the line: first as the record code, then as the tag of the
    // offset elevation. An unset elevation leaves the second one empty.
    text.Format(L"OE,ST%s%s,OE%s", S(N(status.stake.station, 3)), StationSideSuffix(status.stake.stationSide),
                S(N(status.stake.offsetElev, 3)));
    WriteLine(text);
}
