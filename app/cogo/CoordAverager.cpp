// The mean of several stored observations of one point.
#include "app/cogo/CoordAverager.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/cogo_angles.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "model/CgPoint.h"

namespace {

// Null when the running application is not a CKestrovaApp; the callers below test for that and
// then do without its services.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The grid's selected-cell bit.
constexpr UINT kSelected = 2;

}  // namespace

CCoordAverager::CCoordAverager() = default;

CCoordAverager::~CCoordAverager() = default;

void CCoordAverager::Add(CgPoint* point)
{
    // Flag and point go in together, since the index of one must stay the index of the other.
    // Nothing here looks for duplicates: a point added twice counts twice in the mean.
    m_checks.push_back(1);
    m_points.push_back(point);
}

int CCoordAverager::GetCount() const
{
    // Every index check in the class goes through this count, so a mismatch in length makes the
    // averager look empty instead of pairing a flag with another entry's point.
    return m_checks.size() == m_points.size() ? static_cast<int>(m_points.size()) : 0;
}

int CCoordAverager::GetCheck(int i) const { return i >= 0 && i < GetCount() ? m_checks[static_cast<size_t>(i)] : 0; }

void CCoordAverager::SetCheck(int i, int flag)
{
    if (i >= 0 && i < GetCount())
        m_checks[static_cast<size_t>(i)] = flag ? 1 : 0;
}

CgPoint* CCoordAverager::GetPoint(int i) const
{
    return i >= 0 && i < GetCount() ? m_points[static_cast<size_t>(i)] : nullptr;
}

Pnt CCoordAverager::GetPnt(int i) const
{
    Pnt pnt;
    // Set up before the lookup, so that an index out of range gives back a properly unset Pnt.
    pnt.InitPnt();
    if (CgPoint* point = GetPoint(i))
        point->getPnt(&pnt);
    return pnt;
}

int CCoordAverager::ComputeMean(Pnt& mean) const
{
    const int count = GetCount();
    double sumN = 0.0, sumE = 0.0, sumZ = 0.0;
    int included = 0, withElevation = 0;
    for (int i = 0; i < count; ++i) {
        if (!m_checks[static_cast<size_t>(i)])
            continue;
        const Pnt p = GetPnt(i);
        sumN += p.northing;
        sumE += p.easting;
        ++included;
        // An unset elevation is a marker, not a height: it stays out of the
        // mean rather than pulling it to -99999999.
        if (defined(p.elevation)) {
            sumZ += p.elevation;
            ++withElevation;
        }
    }
    if (included == 0)
        return 0;
    mean.InitPnt();
    mean.northing = sumN / included;
    mean.easting = sumE / included;
    // Elevation has its own divisor. Three included entries with elevations 10, unset and 14 give
    // northing and easting as sums over 3, but an elevation of 24 / 2 = 12.
    mean.elevation = withElevation > 0 ? sumZ / withElevation : UNSET_VALUE;
    mean.key = 0;
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        mean.SetIdTxt(setup->GetNextPointId());
    return 1;
}

int CCoordAverager::Residual(const Pnt& mean, int i, Pnt& out) const
{
    Pnt p = GetPnt(i);
    Pnt m = mean;
    out.easting = dist(&m, &p, 1);
    const double azimuth = azm(&m, &p);
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    out.northing = util ? util->ToDisplayDirection(azimuth) : azimuth;
    // With a mean of 12 and a point at 14 the residual is -2: negative means the point lies above
    // the mean.
    out.elevation = defined(mean.elevation) && defined(p.elevation) ? mean.elevation - p.elevation : UNSET_VALUE;
    return 1;
}

void CCoordAverager::AddSelected(CGridCtrl* browserGrid)
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    if (!browserGrid || !table)
        return;
    const CCellRange range = browserGrid->GetSelectedCellRange();
    if (!range.IsValid())
        return;
    const int first = std::min(range.GetMinRow(), range.GetMaxRow());
    // The range's corners can come in either order and can reach past the grid. A selection from
    // row 7 up to row 3 runs from 3 to 7, and in a grid of 6 rows it stops at 5.
    const int last = std::min(std::max(range.GetMinRow(), range.GetMaxRow()), browserGrid->GetRowCount() - 1);
    for (int row = std::max(first, 0); row <= last; ++row) {
        // The range is only the block around the selection, so each row inside it is still tested,
        // by its cell in column 1.
        if (!(browserGrid->GetItemState(row, 1) & kSelected))
            continue;
        if (!table->RelateGoto(row))
            continue;
        if (CgPoint* point = store->FindPoint(table->ReadName()))
            Add(point);
    }
}
