// The scan wizard's page sequence: settings, then extents (or the partial
// dome's angles), then control; Back (the result OK) steps back, anything
// else forward.
#pragma once

class CScanControlDlg;
class CScanSettingsDlg;
class CScanExtentsDlg;
class CScanManualDlg;
class CScanParameters;

// Runs the pages on the working record until the wizard is left: Back on
// the settings page or forward from the control page (or a page that could
// not be shown). Returns the number of pages shown.
int RunScanWizard(CScanParameters* working, CScanSettingsDlg& settings, CScanExtentsDlg& extents,
                  CScanManualDlg& manual, CScanControlDlg& control);
