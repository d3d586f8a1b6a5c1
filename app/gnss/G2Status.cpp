// The instrument bar's GNSS status fields: solution, quality value and
// satellites, read from the receiver's published snapshot.
#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kDisplayModes = 5;

CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

// A dilution: one decimal below 10, none from there.
CString Dilution(const wchar_t* label, double value)
{
    CString text;
    text.Format(value < 10.0 ? L"%s\n%.1f" : L"%s\n%.0f", label, value);
    return text;
}

CString Metres(double value, int decimals)
{
    CString out;
    if (CSurveyUtility* utility = Utility()) {
        CSurveyUtility::DistanceOptions options;
        options.fromUnit = UNIT_METRE;
        options.precision = decimals;
        utility->FormatDistance(out, value, options);
    } else {
        out.Format(L"%.*f", decimals, value);
    }
    return out;
}

// The text of one display mode; empty when the snapshot lacks its value.
CString QualityOf(int mode, const G2Data& data)
{
    const G2DataSatelliteList& list = data.satellites;
    switch (mode) {
    case 0:
        return list.pdop > 0.0 ? Dilution(L"PDOP", list.pdop) : CString();
    case 1:
        return list.hdop > 0.0 ? Dilution(L"HDOP", list.hdop) : CString();
    case 2:
        return list.vdop > 0.0 ? Dilution(L"VDOP", list.vdop) : CString();
    case 3: {
        if (list.satellitesReported == 0)
            return CString();
        CString text;
        text.Format(L"FOM\n%d", list.satellitesReported);
        return text;
    }
    case 4: {
        const G2DataPosGeod& p = data.position.position;
        if (p.sdNorth == 0.0 || p.sdEast == 0.0 || p.sdHeight == 0.0 || !(list.pdop > 0.0))
            return CString();
        const double horizontal = std::max(p.sdNorth, p.sdEast), vertical = p.sdHeight;
        const double larger = std::max(horizontal, vertical);
        int decimals = 0;
        if (larger >= 100.0)
            decimals = 0;
        else if (larger >= 10.0)
            decimals = 1;
        else if (larger >= 1.0)
            decimals = 2;
        else
            decimals = Utility() ? Utility()->GetLengthPrec(0) : 3;
        return Metres(horizontal, decimals) + L"\n" + Metres(vertical, decimals);
    }
    default:
        return CString();
    }
}

}  // namespace

CString G2::GetSolutionText()
{
    G2Data data;
    if (m_connected.load() != 1 || !m_driver || m_driver->GetData(data) != 1)
        return CString();
    const structProfileG2& profile = m_config.GetActiveProfile();
    if (m_driver->IsLinkAlive() == 1) {
        const structToleranceG2& tolerance = profile.CurrentTolerance();
        const int exempt = profile.Model == 0x20000001u ? 1 : 0;
        data.ApplyCorrectionAgeLimit(tolerance.Solution, tolerance.CorrectionAge, exempt, exempt);
    } else {
        data.position.solutionType = 1;
    }
    const UINT type = data.position.solutionType;
    if (type >= 8 && profile.Mode == structProfileG2::ModeReference)
        return CString(CLoadStr(26473));
    return GetSolutionTypeText(type, 0);
}

CString G2::GetQualityText()
{
    const CString fallback = CString(CLoadStr(26474));
    G2Data data;
    if (m_connected.load() != 1 || !m_driver || m_driver->GetData(data) != 1 || data.position.solutionType == 2)
        return fallback;
    if (m_nDisplayCounter < 0 || m_nDisplayCounter >= kDisplayModes)
        m_nDisplayCounter = 0;
    const int start = m_nDisplayCounter;
    do {
        const CString text = QualityOf(m_nDisplayCounter, data);
        if (!text.IsEmpty())
            return text;
        m_nDisplayCounter = (m_nDisplayCounter + 1) % kDisplayModes;
    } while (m_nDisplayCounter != start);
    return fallback;
}

CString G2::GetSatelliteCountText()
{
    G2Data data;
    CString text = L"0";
    if (m_connected.load() == 1 && m_driver && m_driver->GetData(data) == 1)
        text.Format(L"%d", data.satellites.satellitesUsed);
    return text;
}

void G2::NextDisplayMode()
{
    if (++m_nDisplayCounter > kDisplayModes - 1)
        m_nDisplayCounter = 0;
}

int G2::CanMeasure()
{
    G2Data data;
    if (m_connected.load() == 1 && m_driver && m_driver->GetData(data) == 1 && data.position.solutionType < 8)
        return 0;
    return 1;
}

int G2::GetFlagWord() const
{
    const structModelG2& model = m_config.GetModel();
    const UINT code = m_config.GetActiveProfile().Model;
    // The receivers whose precise-point service converges from a seed.
    const bool seeds = (model.linkModes & (0x20 | 0x200)) != 0 || code == 0x20000001u || code == 0x20000002u;
    return seeds ? 4 : 0;
}
