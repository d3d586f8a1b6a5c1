// Writers of the raw-data log's GNSS, coordinate-system, localisation and
// prism records.
#include <cmath>

#include "app/coordsys/CtrlPnt.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/TDSRaw.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_PRISM_CONSTANT = 25750;
constexpr UINT IDS_PRISM_NO_TARGET = 25751;

const wchar_t* S(const CString& s) { return static_cast<const wchar_t*>(s); }

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

void CTDSRaw::WriteEpoch(double time, double latitude, double longitude, double height, double sdNorth,
                         double sdEast, double sdVertical, double dh, double dv, int solutionCode)
{
    // hhmmss.ssss: the whole hours and minutes, the rest seconds.
    const double hours = std::floor(time / 10000.0);
    const double minutes = std::floor((time - hours * 10000.0) / 100.0);
    const double seconds = time - hours * 10000.0 - minutes * 100.0;
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    if (m_epochPrecision)
        text.Format(L"EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RN%.4f,RE%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1",
                    hours, minutes, seconds, latitude, longitude, height, sdNorth, sdEast, sdVertical, dh, dv,
                    solutionCode);
    else
        text.Format(L"EP,TM%02.0f:%02.0f:%07.4f,LA%.11f,LN%.11f,HT%.4f,RH%.4f,RV%.4f,DH%.1f,DV%.1f,GM%d,CL1", hours,
                    minutes, seconds, latitude, longitude, height, std::max(sdNorth, sdEast), sdVertical, dh, dv,
                    solutionCode);
    WriteLine(text);
}

void CTDSRaw::WriteBaseline(const Pnt& point, double dx, double dy, double dz, double sdNorth, double sdEast,
                            double sdVertical, int solutionCode)
{
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return;
    CString text;
    text.Format(L"BL,DCROVER,PN%s,DX%.4f,DY%.4f,DZ%.4f,--%s,GM%d,CL1,HP%.3f,VP%.3f", S(point.GetIdTxt()), dx, dy, dz,
                S(point.GetDesc()), solutionCode, std::max(sdNorth, sdEast), sdVertical);
    WriteLine(text);
}

void CTDSRaw::WriteCovariance(double xx, double xy, double xz, double yy, double yz, double zz, int satellites)
{
    if (xx == 0.0 && xy == 0.0 && xz == 0.0 && yy == 0.0 && yz == 0.0 && zz == 0.0)
        return;
    CString text;
    text.Format(L"CV,DCROVER,SV%d,SC1,XX%.11f,XY%.11f,XZ%.11f,YY%.11f,YZ%.11f,ZZ%.11f", satellites, xx, xy, xz, yy,
                yz, zz);
    WriteLine(text);
}

void CTDSRaw::WriteGnssOffset(const Pnt& point, double azimuth, double zenith, double slopeDist,
                              double instrumentHeight, double targetHeight)
{
    if (slopeDist == 0.0)
        return;
    CString text;
    text.Format(L"GO,PN%s,AZ%s,ZE%s,SD%.4f,HI%.3f,HR%.3f,--", S(point.GetIdTxt()), S(FormatAngle(azimuth, -1)),
                S(FormatAngle(zenith, -1)), slopeDist, instrumentHeight, targetHeight);
    WriteLine(text);
}

void CTDSRaw::WriteGnssStore(Pnt point)
{
    ClearDefaultDescription(point);
    CString text;
    text.Format(L"GS,PN%s,N %.4f,E %.4f,EL%.4f,--%s", S(point.GetIdTxt()), point.northing, point.easting,
                point.elevation, S(point.GetDesc()));
    WriteLine(text);
}

void CTDSRaw::WriteGnssStake(Pnt point)
{
    ClearDefaultDescription(point);
    if (m_timeStamp)
        WriteJobHeader(0);
    CString text;
    text.Format(L"GK,PN%s,N %.4f,E %.4f,EL%.4f,--%s", S(point.GetIdTxt()), point.northing, point.easting,
                point.elevation, S(point.GetDesc()));
    WriteLine(text);
}

void CTDSRaw::WriteBasePoint(const Pnt* point, double latitude, double longitude, double height)
{
    CString text;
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
    text.Format(L"HA,N %.4f,E %.4f,TH%.4f,TE%.4f,RT%.9f,SC%.10f", c.originN, c.originE, c.transN, c.transE,
                c.rotation, c.scale);
    WriteLine(text);
}

void CTDSRaw::WriteVerticalAdjustment(const TscStat* status, const CString& geoid)
{
    if (!status)
        return;
    const CalibStat& c = status->calib;
    CString text;
    text.Format(L"VA,PV3,N %.4f,E %.4f,LZ%.4f,SO%.5f,SA%.5f,GN%s", c.originN, c.originE, c.vertShift, c.vertSlopeO,
                c.vertSlopeA, S(geoid));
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
    text.Format(L"RP,PN%s,N %.4f,E %.4f,EL%.4f,--", S(pair.controlPoint.GetIdTxt()), pair.refNorth, pair.refEast,
                pair.refElevation);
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
    if (constant == m_lastPrismConstant && apply == m_lastPrismApply)
        return;
    m_lastPrismConstant = constant;
    m_lastPrismApply = apply;
    CString text;
    text.Format(CString(CLoadStr(IDS_PRISM_CONSTANT)), constant * 1000.0);
    if (t2->GetPrismFlag() == 1 && apply == 1)
        text += L"0.0mm";
    else
        text += CString(CLoadStr(IDS_PRISM_NO_TARGET));
    WriteNote(text);
}
