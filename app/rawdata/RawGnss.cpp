// Writers of the raw-data log's GNSS, coordinate-system, localisation and
// prism records.
#include <cmath>

#include "app/coordsys/CtrlPnt.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Antenna.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

// Resource texts for WritePrismNote. The first is used as a format string with one double as its
// argument, so its text must hold exactly one floating-point conversion. The next two are plain
// texts appended after it.
constexpr UINT IDS_PRISM_CONSTANT = 25750;
constexpr UINT IDS_PRISM_NO_TARGET = 25751;
constexpr UINT IDS_PRISM_TARGET = 15869;
// The constant's label by the target's make group: the instrument maker's
// own convention, or that of the edition brands.
constexpr UINT IDS_PRISM_MAKER_CONSTANT = 28847;
constexpr UINT IDS_PRISM_BRAND_CONSTANT = 28867;
constexpr int kMillimetres = 23;

// Format takes its arguments printf-style, so a CString has to go in as a character pointer. The
// pointer is good only while the string lives: a temporary lasts to the end of the full statement,
// which is why S is called inside the Format call and its result is not kept.
const wchar_t* S(const CString& s) { return static_cast<const wchar_t*>(s); }

using rawapp::app_object;

CSurveyUtility* survey_utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Null without a running program. The writers below then leave out the tolerances, give an empty
// solution text and use solution code 0, but still write their records.
G2* gnss_manager()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetG2() : nullptr;
}

// A length in job units as the survey utility shows it.
CString Distance(double value)
{
    CString out;
    if (CSurveyUtility* util = survey_utility())
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    return out;
}

// A length in metres, shown in job units.
CString DistanceOfMetres(double metres)
{
    CSurveyUtility::DistanceOptions options;
    // Unit 1 is the metre, as in MetresToJob, where 1 is the source unit and 0 the job's own.
    options.fromUnit = 1;
    CString out;
    if (CSurveyUtility* util = survey_utility())
        util->FormatDistance(out, metres, options);
    return out;
}

// For the numeric record fields, where DistanceOfMetres serves the notes. Without a survey utility
// the value passes through in metres, so the record still has a number, whereas the note texts
// come out empty.
double MetresToJob(double metres)
{
    CSurveyUtility* util = survey_utility();
    return util ? util->ConvertLength(metres, 1, 0) : metres;
}

// Latitude (style 9) or longitude (10) with its hemisphere.
CString Geodetic(double degrees, int style)
{
    CString out;
    if (CSurveyUtility* util = survey_utility())
        util->FormatAngle(out, degrees, 0, 6, style, -1);
    return out;
}

}  // namespace

// Writes one stored or staked point as a block, in a fixed order: tolerances, real-time and
// post-processing notes, antenna (AH), epoch (EP), baseline (BL), covariance (CV), offset (GO) and
// last the point itself (GK or GS). AH is left out while the rover antenna is unchanged, and BL,
// CV and GO when their values are zero, so a block need not hold all of them.
void CTDSRaw::WriteGnssPoint(Pnt point, double trueHeight, double measuredHeight, double time,
                             const G2DataStatistics& stats, const GnssOffset& offset, int stake, int overrode)
{
    G2* g2 = gnss_manager();
    if (g2)
        g2->GetConfig()->LogTolerances(this);

    CString text;
    if (stats.realTime == 1) {
        // Stays empty for receiver code -1, so the note then has no SolutionHelTra field at all.
        CString second;
        if (stats.receiverSolutionCode != -1)
            second.Format(L",SolutionHelTra=%d", stats.receiverSolutionCode);
        CString reference;
        // Only these three solution types carry the reference station's fields. For the others the
        // text stays empty and the note ends after StdDevV.
        if (stats.solutionType == 32 || stats.solutionType == 2048 || stats.solutionType == 0x8000) {
            const G2DataPosGeod& ref = stats.referencePosition;
            reference.Format(L",RefID=%s,RefLat=%s,RefLon=%s,RefHgt=%s,RefFormat=%s", S(stats.referenceId),
                             S(Geodetic(ref.latitude, 9)), S(Geodetic(ref.longitude, 10)),
                             S(DistanceOfMetres(ref.height)), S(stats.correctionFormat));
        }
        const G2DataPosGeod& pos = stats.position;
        text.Format(L"GNSS Statistics RT: Obs=%d,Solution=%s%s,PDOPMax=%.2f,SVMin=%d,StdDevH=%s,StdDevV=%s%s",
                    stats.observations,
                    g2 ? S(g2->GetSolutionTypeText(static_cast<UINT>(stats.solutionType), 1)) : L"", S(second),
                    stats.pdop, stats.satellites,
                    S(DistanceOfMetres(pos.HorizontalDeviation())),
                    S(DistanceOfMetres(pos.sdHeight)), S(reference));
        WriteNote(text);
    } else {
        WriteNote(L"GNSS Statistics RT: Not Active");
    }
    // Built before the branch because both sides may write it: with post-processing on it follows
    // the statistics, and with it off it is written only when m_bLogPPTimes is set.
    CString times;
    times.Format(L"PP Time: StartWeek=%d,StartSec=%.1f,StopWeek=%d,StopSec=%.1f", G2::GetGpsWeek(stats.startTime),
                 G2::GetGpsSecondsOfWeek(stats.startTime), G2::GetGpsWeek(stats.endTime),
                 G2::GetGpsSecondsOfWeek(stats.endTime));
    if (stats.postProcessing == 1) {
        // The duration is divided by 60000 to get minutes, so it is held in milliseconds: 90000 is
        // written as 1.5min.
        text.Format(L"GNSS Statistics PP: File=%s,Time=%.1fmin,SVMin=%d", S(stats.file), stats.ppDuration / 60000.0,
                    stats.ppSatellites);
        WriteNote(text);
        WriteNote(times);
    } else {
        WriteNote(L"GNSS Statistics PP: Not Active");
        if (g2 && g2->m_bLogPPTimes)
            WriteNote(times);
    }
    if (overrode == 1)
        WriteNote(L"GNSS stored point exceeds tolerance - user overrode tolerance control");

    WriteAntenna(trueHeight, measuredHeight, 1);
    // The same code goes into GM of both EP and BL, which ties the two records to one solution.
    const int code = g2 ? g2->GetRawSolutionCode(static_cast<UINT>(stats.solutionType)) : 0;
    const G2DataPosGeod& pos = stats.position;
    // Latitude and longitude go through as they are; the height and the deviations are converted
    // from metres to job units first.
    WriteEpoch(time, pos.latitude, pos.longitude, MetresToJob(pos.height), MetresToJob(pos.sdNorth),
               MetresToJob(pos.sdEast), MetresToJob(pos.sdHeight), stats.hdop, stats.vdop, code);
    WriteBaseline(point, MetresToJob(stats.vector[0]), MetresToJob(stats.vector[1]), MetresToJob(stats.vector[2]),
                  MetresToJob(pos.sdNorth), MetresToJob(pos.sdEast), MetresToJob(pos.sdHeight), code);
    const double* cv = stats.covariance;
    // The nine values are a 3 by 3 matrix, row after row. It is symmetric, so the upper triangle
    // is enough: 0, 1, 2 are XX, XY, XZ, then 4, 5 are YY, YZ, and 8 is ZZ.
    WriteCovariance(cv[0], cv[1], cv[2], cv[4], cv[5], cv[8], stats.satellites);
    WriteGnssOffset(point, offset.azimuth, offset.zenith, offset.slopeDist, offset.instrumentHeight,
                    offset.targetHeight);
    if (stake)
        WriteGnssStake(point);
    else
        WriteGnssStore(point);
}

// Without a point the antenna and a BP record numbered 0 are still written, but no GS record
// follows. The height goes into BP unconverted, so the caller gives it in the unit the record is
// to show.
void CTDSRaw::WriteGnssBase(const Pnt* point, double trueHeight, double measuredHeight, double latitude,
                            double longitude, double height)
{
    WriteAntenna(trueHeight, measuredHeight, 0);
    WriteBasePoint(point, latitude, longitude, height);
    if (point)
        WriteGnssStore(*point);
}

// Writes a readable note and then the AH record. The note shows the heights through the survey
// utility's formatting; AH holds the bare numbers with three decimals.
void CTDSRaw::WriteAntenna(double trueHeight, double measuredHeight, int rover)
{
    G2* g2 = gnss_manager();
    const G2Antenna* antenna = g2 ? g2->GetConfig()->GetAntennaList()->GetCurrentAntenna() : nullptr;
    const G2AntennaOffset* entry = antenna ? antenna->GetCurrentOffset() : nullptr;
    CString note;
    if (antenna && entry)
        note.Format(L"Antenna: Desc=%s,True=%s,Meas=%s,ARP_V=%.1fmm,ARP_H=%.1fmm,NGS_ID=\"%s\",NGS_L1=%.1fmm,"
                    L"NGS_L2=%.1fmm",
                    S(antenna->name), S(Distance(trueHeight)), S(Distance(measuredHeight)), entry->vertical,
                    entry->horizontal, S(antenna->GetNgsId()), antenna->phaseCentreL1, antenna->phaseCentreL2);
    else if (!antenna)
        note = L"Antenna: No information";
    const CString description = antenna ? antenna->name : CString();
    if (rover) {
        // A rover antenna is logged again only when its true height or its name differs from the
        // last one written. The height is compared exactly, so the smallest change counts. A base
        // antenna skips this test and leaves the remembered rover values alone.
        if (trueHeight == m_lastRoverRA && description == m_lastRoverAntenna)
            return;
        m_lastRoverRA = trueHeight;
        m_lastRoverAntenna = description;
    }
    WriteNote(note);
    CString text;
    // DC is 2 for the rover and 1 for the base. A rover measured at 2.000 with a true height of
    // 2.045 gives "AH,DC2,MA2.000,ME2,RA2.045".
    text.Format(L"AH,DC%d,MA%.3f,ME2,RA%.3f", rover ? 2 : 1, measuredHeight, trueHeight);
    WriteLine(text);
}

void CTDSRaw::WriteEpoch(double time, double latitude, double longitude, double height, double sdNorth,
                         double sdEast, double sdVertical, double dh, double dv, int solutionCode)
{
    // hhmmss.ssss: the whole hours and minutes, the rest seconds.
    const double hours = std::floor(time / 10000.0);
    // For time 143025.5 the hours are 14, the minutes floor(3025.5 / 100) = 30 and the seconds
    // 143025.5 - 140000 - 3000 = 25.5, written as TM14:30:25.5000.
    const double minutes = std::floor((time - hours * 10000.0) / 100.0);
    const double seconds = time - hours * 10000.0 - minutes * 100.0;
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    // With m_epochPrecision set, the north and east deviations are written apart as RN and RE;
    // otherwise HorizontalDeviation joins them into one RH. The other fields are the same in both
    // forms, so a change to one format belongs in the other too.
    if (m_epochPrecision)
        text.Format(L"EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RN%.4f,RE%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1",
                    hours, minutes, seconds, latitude, longitude, height, sdNorth, sdEast, sdVertical, dh, dv,
                    solutionCode);
    else
        text.Format(L"EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RH%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1", hours,
                    minutes, seconds, latitude, longitude, height, G2DataPosGeod::HorizontalDeviation(sdNorth, sdEast),
                    sdVertical, dh, dv,
                    solutionCode);
    WriteLine(text);
}

void CTDSRaw::WriteBaseline(const Pnt& point, double dx, double dy, double dz, double sdNorth, double sdEast,
                            double sdVertical, int solutionCode)
{
    // Three exact zeros mean there is no vector to log. One component other than zero is enough
    // for the record.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    CString text;
    // The description after "--" is not the end of this line: GM, CL, HP and VP follow it, so a
    // reader must end the comment before them.
    text.Format(L"BL,DCROVER,PN%s,DX%.4f,DY%.4f,DZ%.4f,--%s,GM%d,CL1,HP%.3f,VP%.3f", S(point.GetIdTxt()), dx, dy, dz,
                S(point.GetDesc()), solutionCode, G2DataPosGeod::HorizontalDeviation(sdNorth, sdEast), sdVertical);
    WriteLine(text);
}

void CTDSRaw::WriteCovariance(double xx, double xy, double xz, double yy, double yz, double zz, int satellites)
{
    if (xx == 0.0 && xy == 0.0 && xz == 0.0 && yy == 0.0 && yz == 0.0 && zz == 0.0)
        return;
    CString text;
    // Variances are small, hence the eleven decimals: a deviation of 0.005 has the variance
    // 0.000025, which four decimals would show as 0.0000.
    text.Format(L"CV,DCROVER,SV%d,SC1,XX%.11f,XY%.11f,XZ%.11f,YY%.11f,YZ%.11f,ZZ%.11f", satellites, xx, xy, xz, yy,
                yz, zz);
    WriteLine(text);
}

void CTDSRaw::WriteGnssOffset(const Pnt& point, double azimuth, double zenith, double slopeDist,
                              double instrumentHeight, double targetHeight)
{
    // A point measured without an offset has slope distance 0 and gets no GO record, whatever its
    // angles and heights are.
    if (slopeDist == 0.0)
        return;
    CString text;
    text.Format(L"GO,PN%s,AZ%s,ZE%s,SD%.4f,HI%s,HR%s,--", S(point.GetIdTxt()), S(FormatAngle(azimuth, -1)),
                S(FormatAngle(zenith, -1)), slopeDist, S(FormatExact(instrumentHeight, 3)),
                S(FormatExact(targetHeight, 3)));
    WriteLine(text);
}

void CTDSRaw::WriteGnssStore(Pnt point)
{
    // The point is taken by value, so this works on a copy and the caller's description stays. It
    // has to come before the Format call that reads the description.
    ClearDefaultDescription(point);
    CString text;
    text.Format(L"GS,PN%s,N %s,E %s,EL%s,--%s", S(point.GetIdTxt()), S(ExactNumber(point.northing, 4)),
                S(ExactNumber(point.easting, 4)), S(ExactNumber(point.elevation, 4)), S(point.GetDesc()));
    WriteLine(text);
}

// Same fields as the GS record under the tag GK. Unlike GS, it has the job header written before
// it when m_timeStamp is set.
void CTDSRaw::WriteGnssStake(Pnt point)
{
    ClearDefaultDescription(point);
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    text.Format(L"GK,PN%s,N %s,E %s,EL%s,--%s", S(point.GetIdTxt()), S(ExactNumber(point.northing, 4)),
                S(ExactNumber(point.easting, 4)), S(ExactNumber(point.elevation, 4)), S(point.GetDesc()));
    WriteLine(text);
}

void CTDSRaw::WriteBasePoint(const Pnt* point, double latitude, double longitude, double height)
{
    CString text;
    // A base without a stored point is written with the point number 0.
    if (point)
        text.Format(L"BP,PN%s,LA%.11f,LN%.11f,HT%.4f,SG0", S(point->GetIdTxt()), latitude, longitude, height);
    else
        text.Format(L"BP,PN0,LA%.11f,LN%.11f,HT%.4f,SG0", latitude, longitude, height);
    WriteLine(text);
}

void CTDSRaw::WriteCoordSystem(const CString& group, const CString& name)
{
    CString g = group;
    CString n = name;
    // Commas separate the fields of a record, so one inside a name would split it in two: "Zone 3,
    // North" is written as "Zone 3 North". Copies are edited because the parameters are const.
    g.Remove(L',');
    n.Remove(L',');
    CString text;
    text.Format(L"CS,CO3,ZG%s,ZN%s,DN", S(g), S(n));
    WriteLine(text);
}

void CTDSRaw::WriteHorizontalAdjustment(const TscStat* status)
{
    if (!status)
        return;
    const CalibStat& c = status->calib;
    CString text;
    // The scale multiplies whole coordinates and so needs more decimals than the lengths: over
    // 10000 units its tenth decimal is worth only 0.000001.
    text.Format(L"HA,N %s,E %s,TH%s,TE%s,RT%s,SC%s", S(FormatExact(c.originN, 4)), S(FormatExact(c.originE, 4)),
                S(FormatExact(c.transN, 4)), S(FormatExact(c.transE, 4)), S(FormatExact(c.rotation, 9)),
                S(FormatExact(c.scale, 10)));
    WriteLine(text);
}

void CTDSRaw::WriteVerticalAdjustment(const TscStat* status, const CString& geoid)
{
    if (!status)
        return;
    const CalibStat& c = status->calib;
    CString text;
    // N and E are the same origin that the HA record gives; the height shift and the two slopes
    // follow, and the geoid name comes last.
    text.Format(L"VA,PV3,N %s,E %s,LZ%s,SO%s,SA%s,GN%s", S(FormatExact(c.originN, 4)), S(FormatExact(c.originE, 4)),
                S(FormatExact(c.vertShift, 4)), S(FormatExact(c.vertSlopeO, 5)), S(FormatExact(c.vertSlopeA, 5)),
                S(geoid));
    WriteLine(text);
}

void CTDSRaw::WriteControlPoint(const CtrlPnt& pair)
{
    CString text;
    text.Format(L"CT,PN%s,DM%d,RH%.3f,RV%.3f", S(pair.controlPoint.GetIdTxt()), pair.useMode,
                pair.residualHorizontal, pair.residualVertical);
    WriteLine(text);
}

void CTDSRaw::WriteReferencePoint(const CtrlPnt& pair)
{
    CString text;
    // PN is the control point's name, as in the CT record of the same pair, while the coordinates
    // are the pair's reference values. The shared name is what links the two records.
    text.Format(L"RP,PN%s,N %s,E %s,EL%s,--", S(pair.controlPoint.GetIdTxt()), S(FormatExact(pair.refNorth, 4)),
                S(FormatExact(pair.refEast, 4)), S(FormatExact(pair.refElevation, 4)));
    WriteLine(text);
}

void CTDSRaw::WritePrismNote()
{
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2)
        return;
    const double constant = t2->GetPrismConstant(3);
    const int apply = t2->GetPrismOffsetApply();
    // The note is written only when the constant or the apply setting differs from the last one
    // logged, so calling this before each reading does not fill the log with repeats.
    if (constant == m_lastPrismConstant && apply == m_lastPrismApply)
        return;
    m_lastPrismConstant = constant;
    m_lastPrismApply = apply;
    CString text;
    // The constant is held in metres and shown in millimetres: 0.0344 becomes 34.4.
    text.Format(CString(CLoadStr(IDS_PRISM_CONSTANT)), constant * 1000.0);
    const CTargetCollection* targets = t2->GetTargets();
    // Target side 2 takes the current backsight target; any other side takes the foresight one.
    const CTarget* target = targets ? targets->GetCurrentTarget(t2->GetTargetSide() == 2
                                                                    ? CTargetCollection::kBacksight
                                                                    : CTargetCollection::kForesight)
                                    : nullptr;
    // This case comes before the target's own: with the note flag and the apply setting both 1,
    // the text ends in 0.0mm whichever target is current.
    if (t2->GetPrismNoteFlag() == 1 && apply == 1) {
        text += L"0.0mm";
    } else if (target && target->m_manufacturer >= 1 && target->m_manufacturer <= 3) {
        CSurveyUtility::DistanceOptions mm;
        // Source and target unit are the same, so the target's constant is only formatted, with
        // one decimal, and not converted.
        mm.fromUnit = kMillimetres;
        mm.toUnit = kMillimetres;
        mm.precision = 1;
        // This text hides the number of the same name above. It holds the constant of the target
        // itself, not the one read from the instrument, and stays empty without a survey utility.
        CString constant;
        if (CSurveyUtility* util = survey_utility())
            util->FormatDistance(constant, target->m_prismConstant, mm);
        text += CString(CLoadStr(IDS_PRISM_TARGET)) + target->m_name + L"  " +
                CString(CLoadStr(target->m_manufacturer == 1 ? IDS_PRISM_MAKER_CONSTANT : IDS_PRISM_BRAND_CONSTANT)) +
                constant;
    } else {
        // Reached without a current target, and also for a target whose make is outside 1 to 3.
        text += CString(CLoadStr(IDS_PRISM_NO_TARGET));
    }
    WriteNote(text);
}
