// The measuring steps of the distance-offset and plane-projection modes.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DistOffsetDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/StatusRecords.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_BAR_TITLE = 35500;
constexpr int kErrorNone = 1;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Why a mode's point could not be had; the measurement then counts as failed.
void TellRefusal(int result)
{
    CPrompt tell(CString(CLoadStr(IDS_BAR_TITLE)), 4);
    tell.ShowMessage(CString(CLoadStr(mmgeo::ResultMessage(result))));
}

} // namespace

// Returns 1 with *shot reduced by the entered offsets, 0 when the entry is cancelled or the
// offsets are refused, and otherwise the driver's own result.
int CT2DialogBar::MeasureDistanceOffset(Shot* shot, CWnd* progress, int* status)
{
    m_driver->SetPrism(1, 0, nullptr);
    const int measured = m_driver->Measure(shot, 1, progress, status);
    if (measured != 1)
        return measured;
    m_driver->HideProgress();
    if (!m_distanceOffset)
        m_distanceOffset = std::make_unique<CDistOffsetDlg>();
    int result = 0;
    if (m_distanceOffset->DoModal() == IDOK) {
        // ApplyDistanceOffset works on a copy, so a refusal leaves *shot as measured.
        Shot reduced = *shot;
        const int carried = mmgeo::ApplyDistanceOffset(&reduced, m_distanceOffset->m_hdOffset,
                                                       m_distanceOffset->m_lrOffset, m_distanceOffset->m_vdOffset,
                                                       JobFrame::Current());
        if (carried == mmgeo::kOk) {
            // m_status goes before the app's state; with neither, the shot is still reduced but
            // its offsets are not recorded.
            if (TscStat* stat = m_status ? m_status : (App() ? App()->GetState() : nullptr)) {
                // Must precede the overwrite of *shot below, since offsetShot keeps the shot as it
                // was before the reduction.
                stat->offsetShot = *shot;
                stat->horizDistanceOffset = m_distanceOffset->m_hdOffset;
                stat->leftRightOffset = m_distanceOffset->m_lrOffset;
                stat->elevOffset = m_distanceOffset->m_vdOffset;
            }
            *shot = reduced;
            result = 1;
        } else {
            TellRefusal(carried);
        }
    }
    // The surveyor ended the entry; the driver has nothing to report.
    if (!result)
        m_driver->SetLastError(kErrorNone, 0);
    // progress may be null or a window of another class; the cast then gives null and nothing is
    // shown.
    if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
        bar->ShowWindow(SW_SHOW);
    return result;
}

// Every result of the angle measurement other than 1 comes back as 0 here, whereas
// MeasureDistanceOffset passes the driver's value on.
int CT2DialogBar::MeasurePlanarProjection(Shot* shot, CWnd* progress, int* status)
{
    if (MeasureAnglesToForesight(shot, progress, status) != 1)
        return 0;
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    // A missing app or setup manager is handled as kMissing, so it takes the same message path as
    // a refused projection.
    const int projected = setup ? setup->ProjectShotToPlane(shot) : mmgeo::kMissing;
    if (projected == mmgeo::kOk)
        return 1;
    m_driver->HideProgress();
    TellRefusal(projected);
    m_driver->SetLastError(kErrorNone, 0);
    return 0;
}
