/*
 * Holds the staking settings and answers for them in the caller's terms: lengths in metres or job
 * units, the reference mode for the instrument in use, the stake type by query. The tolerance and
 * compass threshold stay in metres and are converted on each access, so a change of job unit
 * leaves the stored values valid. Pointers to the job's alignments are not owned here; a nested
 * RoadHolder clears them when alignments go.
 */
#include "app/staking/StkManager.h"

#include <cmath>

#include "app/project/AlignmentKV.h"
#include "app/roads/RoadHolder.h"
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

// The current alignment and the one whose settings were opened belong to the
// job: when one is deleted, or the job's alignments all go, the manager lets
// go of it.
class StkManager::CurrentAlignmentWatch : public RoadHolder {
public:
    explicit CurrentAlignmentWatch(StkManager& owner) : m_owner(owner) {}
    void ForgetAlignment(const AlignmentKV* alignment) override
    {
        // A null argument stands for all alignments and clears both pointers. The two tests are
        // independent because one alignment can be the current one and the settings one at once.
        if (!alignment || static_cast<const Alignment*>(alignment) == m_owner.m_currentAlignment)
            m_owner.m_currentAlignment = nullptr;
        if (!alignment || static_cast<const Alignment*>(alignment) == m_owner.m_settingsAlignment)
            m_owner.m_settingsAlignment = nullptr;
    }

private:
    StkManager& m_owner;
};

StkManager::StkManager()
    : m_road(new AlignmentKV(nullptr)), m_currentWatch(std::make_unique<CurrentAlignmentWatch>(*this))
{
    SetDefaults();
}

StkManager::~StkManager() { FreeObjects(); }

void StkManager::GetReferenceModesTS(std::vector<UINT>& texts, std::vector<int>& modes)
{
    // The two lists are parallel: the text at an index names the mode at the same index. Both must
    // keep equal length and order.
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
    // ClearCurrentStakeObject lowers only this flag and leaves the two values, so they mean
    // nothing until it is set again.
    if (!m_hasStakeObject)
        return 0;
    return std::fabs(m_stakeValue1) >= kZero || std::fabs(m_stakeValue2) >= kZero ? 1 : 0;
}

// The constructor runs this after the header's member initialisers, so these values win. The same
// defaults stand in both places and should be changed together.
void StkManager::SetDefaults()
{
    m_stakeType = 0;
    m_stakeToSurface = 0;
    m_restakeConfirmed = 0;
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
    m_stakeDisplay = 2;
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

void StkManager::FreeObjects() { DeleteDialogs(); }

void StkManager::ForgetProject()
{
    // The stake dialogs hold the project's points and lines; the road
    // definition staking keeps of its own is the program's, not the
    // project's, and stays.
    DeleteStakeDialogs();
    // The requester can be the line dialog itself, which registers its own address, so it must not
    // outlive the dialogs deleted above.
    m_lineStakeRequester = nullptr;
    m_hasStakeObject = 0;
    m_stakeValue1 = m_stakeValue2 = 0.0;
    m_refPnt.Empty();
    m_roadListFile.Empty();
    m_settingsFile.Empty();
}

void StkManager::SetStakeDisplay(int page)
{
    for (int known : {1, 2, 4, 8, 16, 32})
        if (page == known)
            m_stakeDisplay = page;
}

// Any unit but 1 means the job's unit. In international feet 0.03 m is given as about 0.098, and
// the setter divides by the same factor to get back to metres.
double StkManager::GetTolerance(int unit) const { return unit == 1 ? m_tolerance : m_tolerance * display_factor(); }

void StkManager::SetTolerance(double value, int unit) { m_tolerance = unit == 1 ? value : value / display_factor(); }

double StkManager::GetCompassThreshold(int unit) const
{
    return unit == 1 ? m_compassThreshold : m_compassThreshold * display_factor();
}

void StkManager::SetCompassThreshold(double value, int unit)
{
    m_compassThreshold = unit == 1 ? value : value / display_factor();
}

namespace {
enum class InstKind { Other, TotalStation, Gnss };
InstKind inst_kind()
{
    CKVBaseApp* app = KVGetApp();
    // Without an application object the type counts as 0, which falls to Other.
    switch (app ? app->GetInstType() : 0) {
    case 2:
    case 3:
    case 256:
        return InstKind::TotalStation;
    case 4:
    case 16:
    case 32:
        return InstKind::Gnss;
    default:
        return InstKind::Other;
    }
}
}  // namespace

int StkManager::GetRefMode() const
{
    switch (inst_kind()) {
    case InstKind::TotalStation:
        return m_refModeTS;
    case InstKind::Gnss:
        return m_refModeGS;
    default:
        return 0;
    }
}

// Each kind of instrument keeps its own mode, so changing it with a total station leaves the GNSS
// mode as it was.
void StkManager::SetRefMode(int mode)
{
    switch (inst_kind()) {
    case InstKind::TotalStation:
        m_refModeTS = mode;
        break;
    case InstKind::Gnss:
        m_refModeGS = mode;
        break;
    default:
        break;
    }
}

int StkManager::IsStakeType(int query) const
{
    // Query 6 asks for a range, not a stored type: type 3 answers 1 to queries 3 and 6, and 0 to
    // query 2.
    if (query == 6)
        return m_stakeType >= 2 && m_stakeType <= 5 ? 1 : 0;
    return m_stakeType == query ? 1 : 0;
}
