#include "app/setup/ScanWizard.h"

#include "app/setup/ScanControlDlg.h"
#include "app/setup/ScanExtentsDlg.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/ScanSettingsDlg.h"

namespace {

// A page's result that steps back.
constexpr INT_PTR kBack = IDOK;
// More showings than anyone steps through; a guard against a page that
// keeps failing to show.
constexpr int kMaxShowings = 10000;

}  // namespace

int RunScanWizard(CScanParameters* working, CScanSettingsDlg& settings, CScanExtentsDlg& extents,
                  CScanManualDlg& manual, CScanControlDlg& control)
{
    if (!working)
        return 0;
    int page = 0;
    int shown = 0;
    while (shown < kMaxShowings) {
        INT_PTR result = kBack;
        ++shown;
        if (page == 0) {
            settings.SetParameters(working);
            result = settings.DoModal();
            page = 1;
            if (result == kBack)
                break;
        } else if (page == 1) {
            // Chosen afresh on each visit: the settings may have changed the
            // area type.
            if (working->GetAreaType() == CScanParameters::kPartialDome) {
                manual.SetParameters(working);
                result = manual.DoModal();
            } else {
                extents.SetParameters(working);
                result = extents.DoModal();
            }
            page = result == kBack ? 0 : 2;
        } else {
            control.SetParameters(working);
            result = control.DoModal();
            if (result != kBack)
                break;
            page = 1;
        }
        // A page that cannot be shown must not hold the surveyor in a loop.
        if (result == -1)
            break;
    }
    return shown;
}
