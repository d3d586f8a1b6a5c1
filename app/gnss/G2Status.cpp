// The instrument bar's GNSS fields: solution, quality and satellite count,
// and whether the measure command is available.
#include <cstdio>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_REFERENCE_FIXED = 26473;
constexpr UINT IDS_NO_QUALITY = 26474;
constexpr UINT kModelExemptServices = 0x20000001;

CString Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return CString(buffer);
}

CString Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 3 : decimals, value);
    return CString(buffer);
}

// A dilution as the bar shows it: whole numbers from 10 on.
CString Dilution(const wchar_t* label, double value)
{
    return CString(label) + L"\n" + Format(value < 10.0 ? "%.1f" : "%.0f", value);
}

}  // namespace

void G2::NextDisplayMode()
{
    if (++m_nDisplayCounter > 4)
        m_nDisplayCounter = 0;
}

int G2::ReadSnapshot(G2Data& out) const
{
    return m_connected.load() == 1 && GetData(out) ? 1 : 0;
}

int G2::CanMeasure() const
{
    G2Data data;
    if (!ReadSnapshot(data))
        return 1;
    return data.position.solutionType < 8 ? 0 : 1;
}

CString G2::GetSatelliteCountText() const
{
    G2Data data;
    if (!ReadSnapshot(data))
        return L"0";
    return Format("%.0f", static_cast<double>(data.satellites.satellitesUsed));
}

CString G2::GetSolutionText() const
{
    G2Data data;
    if (!ReadSnapshot(data))
        return CString();
    const structProfileG2& profile = m_config.GetActiveProfile();
    if (m_driver->IsLinkAlive() == 1) {
        int set = profile.Tolerances.Selected_Tolerance;
        if (set < 0 || set > 2)
            set = 0;
        const structToleranceG2& tolerance = profile.Tolerances.Tolerance[set];
        const int exempt = profile.Model == kModelExemptServices ? 1 : 0;
        data.ApplyCorrectionAgeLimit(tolerance.Solution, tolerance.CorrectionAge, exempt, exempt);
    } else {
        data.position.solutionType = 1;
    }
    if (data.position.solutionType >= 8 && profile.Mode == 16)
        return CString(CLoadStr(IDS_REFERENCE_FIXED));
    return GetSolutionTypeText(data.position.solutionType, 0);
}

CString G2::QualityText(const G2Data& data, int mode, int lengthPrecision)
{
    const G2DataSatelliteList& sats = data.satellites;
    switch (mode) {
    case 0: return sats.pdop > 0.0 ? Dilution(L"PDOP", sats.pdop) : CString();
    case 1: return sats.hdop > 0.0 ? Dilution(L"HDOP", sats.hdop) : CString();
    case 2: return sats.vdop > 0.0 ? Dilution(L"VDOP", sats.vdop) : CString();
    case 3:
        return sats.satellitesReported != 0
                   ? CString(L"FOM\n") + Format("%.0f", static_cast<double>(sats.satellitesReported))
                   : CString();
    case 4: {
        const G2DataPosGeod& p = data.position.position;
        if (p.sdNorth == 0.0 || p.sdEast == 0.0 || p.sdHeight == 0.0 || sats.pdop <= 0.0 ||
            data.position.precisionReported == 0)
            return CString();
        const double horizontal = p.HorizontalDeviation();
        const double vertical = p.sdHeight;
        auto atLeast = [&](double limit) { return horizontal >= limit || vertical >= limit; };
        const int decimals = atLeast(100.0) ? 0 : atLeast(10.0) ? 1 : atLeast(1.0) ? 2 : lengthPrecision;
        CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
        if (!utility)
            return Fixed(horizontal, decimals) + L"\n" + Fixed(vertical, decimals);
        CSurveyUtility::DistanceOptions options;
        options.fromUnit = 1;
        options.precision = decimals;
        CString h, v;
        utility->FormatDistance(h, horizontal, options);
        utility->FormatDistance(v, vertical, options);
        return h + L"\n" + v;
    }
    default: return CString();
    }
}

CString G2::GetQualityText()
{
    const CString none = CString(CLoadStr(IDS_NO_QUALITY));
    G2Data data;
    if (!ReadSnapshot(data) || data.position.solutionType == 2)
        return none;
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    const int precision = app && app->GetSurveyUtility() ? app->GetSurveyUtility()->GetLengthPrec(0) : 3;
    if (m_nDisplayCounter < 0 || m_nDisplayCounter > 4)
        m_nDisplayCounter = 0;
    // The shown figure stays until it goes missing; then the next one that
    // the receiver reports takes its place.
    const int start = m_nDisplayCounter;
    do {
        CString text = QualityText(data, m_nDisplayCounter, precision);
        if (!text.IsEmpty())
            return text;
        NextDisplayMode();
    } while (m_nDisplayCounter != start);
    return none;
}

int G2::GetFlagWord() const
{
    const structModelG2& model = m_config.GetModel();
    const UINT code = m_config.GetActiveProfile().Model;
    // The receivers whose precise-point service converges from a seed.
    const bool seeds = (model.linkModes & (0x20 | 0x200)) != 0 || code == 0x20000001u || code == 0x20000002u;
    return seeds ? 4 : 0;
}
