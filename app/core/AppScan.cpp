// The scan job command: the wizard that defines and runs a scan on a
// scanning total station, and what becomes of a finished scan.
#include <memory>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ScanControlDlg.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanExtentsDlg.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/ScanSettingsDlg.h"
#include "app/setup/ScanWizard.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_SCAN_NOT_READY = 16080;
constexpr UINT IDS_SCAN_NOT_SUPPORTED = 15975;
constexpr UINT IDS_SCAN_RESULT_TITLE = 16094;
constexpr UINT IDS_PROGRESS_TITLE = 15812;

void ShowScanMessage(const CString& title, const CString& text)
{
    CPrompt prompt(title, 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
}

}  // namespace

void CKestrovaApp::RunScan()
{
    T2* t2 = GetT2();
    CKestrovaDoc* doc = GetDocument();
    if (!t2 || !doc || !doc->GetScanParameters())
        return;
    // The wizard works on a copy; the document gets it back at the end.
    auto working = std::make_unique<CScanParameters>(*doc->GetScanParameters());
    // Only a scan run in this wizard may be recorded: a progress and file
    // left in the remembered definition are not this run's.
    working->ResetProgress();
    auto settings = std::make_unique<CScanSettingsDlg>();
    auto extents = std::make_unique<CScanExtentsDlg>();
    auto manual = std::make_unique<CScanManualDlg>();
    auto control = std::make_unique<CScanControlDlg>();
    CString error = CLoadStr(IDS_SCAN_NOT_READY);
    const CString appTitle = CXGDialog::GetAppTitle();

    int first = 0;
    int second = 0;
    CWnd* progress = t2->ShowProgress(0, 4, CString(CLoadStr(IDS_PROGRESS_TITLE)), CString());
    t2->QueryInstrumentOptions(&first, &second, progress);
    t2->HideProgress();
    if (!first || !second) {
        ShowScanMessage(appTitle, CString(CLoadStr(IDS_SCAN_NOT_SUPPORTED)));
        return;
    }
    CSetupManager* setup = GetSetupManager();
    if (!setup || !t2->OrientCircle(setup->GetOrientate(), setup->GetSetupType(), &error)) {
        ShowScanMessage(appTitle, error);
        return;
    }

    RunScanWizard(working.get(), *settings, *extents, *manual, *control);

    if (working->IsComplete()) {
        if (CTDSRaw* raw = GetRawFile())
            raw->WriteScan(*working);
        CString text;
        CScanDriver* driver = t2->GetScanDriver();
        if (driver && driver->GetResult(&text) == 1) {
            auto download = std::make_unique<CScanCompleteDlg>();
            download->Init(t2, GetProjectPath(), text);
            download->DoModal();
        } else {
            ShowScanMessage(CString(CLoadStr(IDS_SCAN_RESULT_TITLE)), text);
        }
    }
    // The definition is kept for the next scan, which starts afresh.
    working->ResetProgress();
    *doc->GetScanParameters() = *working;
    t2->ReleaseCircle(setup->GetOrientate(), setup->GetSetupType());
    // The scan driver must not keep pointing at the working copy.
    if (CScanDriver* driver = t2->GetScanDriver(); driver && driver->GetParameters() == working.get())
        driver->SetParameters(nullptr);
}
