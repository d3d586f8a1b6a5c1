#include "app/staking/StkManager.h"

#include <cmath>

#include "ui/CKVBaseApp.h"

namespace {
// The job's display length unit as a factor from metres (the base's hook:
// 0 international foot, 1 US survey foot, 2 metre, -1 no job: metres).
double display_factor()
{
    switch (KVGetApp()->Util_GetOldUnits(0)) {
    case 0:
        return 1.0 / 0.3048;
    case 1:
        return 3937.0 / 1200.0;
    default:
        return 1.0;
    }
}
}  // namespace

StkManager::StkManager() = default;

StkManager::~StkManager() { FreeObjects(); }

void StkManager::GetReferenceModesTS(std::vector<UINT>& texts, std::vector<int>& modes)
{
    texts = {27931, 27932, 28933, 28934, 28935, 28936};
    modes = {0, 8, 1, 2, 4, 6};
}

void StkManager::GetReferenceModesGS(std::vector<UINT>& texts, std::vector<int>& modes)
{
    texts = {27931, 27932, 28935, 28936};
    modes = {0, 8, 4, 6};
}

int StkManager::HasActiveValues() const
{
    constexpr double kZero = 1e-5;
    if (!m_hasStakeObject)
        return 0;
    return std::fabs(m_stakeValue1) >= kZero || std::fabs(m_stakeValue2) >= kZero ? 1 : 0;
}

void StkManager::ResetDefaults()
{
    FreeObjects();
    m_refModeTS = 1;
    m_refModeGS = 0;
    m_autoRanvex = 0;
    m_refLine1.Empty();
    m_refLine2.Empty();
    m_turn3D = 1;
    m_roboticMode = 1;
    m_lineMode = 0;
    m_fadeStakedOut = 0;
    m_showPointResultsDlg = 1;
    m_showPointLayoutDlg = 1;
    m_storeStakePoint = 0;
    m_showStakedStoredPoints = 1;
    m_useStakeList = 0;
    m_sortStakeListById = 1;
    m_sortStakeListByPath = 0;
    m_findNextNearest = 0;
    m_stationInterval = 10.0;
    m_offsetInterval = 1.0;
    m_forceTangential = 1;
    m_dynamicHorizontal = 1;
    m_addToId.Empty();
    m_refPnt.Empty();
    m_tolerance = 0.03;
    m_compassThreshold = 4.0;
    m_cutSlope = 1.0;
    m_fillSlope = 1.0;
}

void StkManager::FreeObjects() {}

void StkManager::SetTolerance(double value) { m_tolerance = value / display_factor(); }

double StkManager::GetTolerance(int display) const { return display ? m_tolerance * display_factor() : m_tolerance; }

void StkManager::SetCompassThreshold(double value) { m_compassThreshold = value / display_factor(); }

double StkManager::GetCompassThreshold(int display) const
{
    return display ? m_compassThreshold * display_factor() : m_compassThreshold;
}
