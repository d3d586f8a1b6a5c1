// The instrument bar's GNSS task menu: the receiver's information and link
// pages, the profile and configuration, tolerance modes, logging and the
// receiver's own tools.
#include <memory>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Model.h"
#include "app/gnssui/GPSDlgDatumInfo.h"
#include "app/gnssui/GPSDlgGlonassBias.h"
#include "app/gnssui/GPSDlgInfo.h"
#include "app/gnssui/GPSDlgLinkInfo.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/GPSDlgNMEA.h"
#include "app/gnssui/GPSDlgNTRIP.h"
#include "app/gnssui/PageGPSCfgAnt.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/totalstation/InstProfDlg.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TASK_TITLE = 26430;

CString Text(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

void G2::ShowTaskMenu()
{
    G2Base* driver = m_driver.get();
    // A receiver whose link is down is never acted on: the surveyor gets
    // the instrument dialog to connect again.
    if (!IsConnected() || !driver || driver->IsLinkAlive() == 0) {
        Disconnect(0);
        CInstProfDlg dialog;
        dialog.DoModal();
        return;
    }
    const structProfileG2& profile = m_config.GetActiveProfile();
    const structModelG2& model = m_config.GetModel();
    const int mode = profile.Mode;
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(Text(IDS_TASK_TITLE));
    menu.SetHelpFile(profile.Model == 0x20000001 || profile.Model == 0x20000002 ? L"Select_GPS_TaskHelTra.htm"
                                                                                 : L"select_gps_task.htm");
    menu.AddItem(26437u, 9, 3020);
    menu.AddItem(26467u, 0, 3021);
    if (driver->SupportsCorrections() == 1)
        menu.AddItem(26431u, 8, 3023);
    if (driver->GetLinkInfoItems() != 0)
        menu.AddItem(26469u, 1, 3022);
    menu.AddItem(26470u, 2, 3024);
    if (mode == 4 || mode == 32) {
        menu.AddItem(26472u, 10, 653);
        int set = profile.Tolerances.Selected_Tolerance;
        if (set < 0 || set > 2)
            set = 0;
        CString caption;
        caption.Format(Text(26432), static_cast<const wchar_t*>(profile.Tolerances.Tolerance[set].Description));
        menu.AddItem(caption, 3, 3000);
    }
    if (model.rawLogFormats != 0)
        menu.AddItem(26433u, 4, 3019);
    if (driver->CanResetRtkEngine() == 1 && mode != 16)
        menu.AddItem(15142u, 12, 3036);
    if (driver->SupportsGlonassBias() == 1)
        menu.AddItem(26508u, 23, 3020);
    const bool caster = (profile.Correction.Mode == 8 && profile.Mobile.Mode == 8) ||
                        (profile.Correction.Mode == 1024 && profile.Internet.Mode == 8);
    if (driver->GetCorrectionState() == 2 && caster)
        menu.AddItem(26492u, 13, 3044);
    if (model.nmeaSentences != 0)
        menu.AddItem(15886u, 26, 2994);
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (!app || app->GetOnboardMode() == 0)
        menu.AddItem(25694u, 11, 2997);
    if (menu.ShowMenu(1) != 8)
        return;
    const int command = menu.GetSelectedCommand();
    switch (command) {
    case 0: {
        auto dialog = std::make_unique<CGPSDlgInfo>();
        dialog->DoModal();
        break;
    }
    case 1: {
        auto dialog = std::make_unique<CGPSDlgLinkInfo>();
        dialog->DoModalWithMode(profile.Correction.Mode);
        break;
    }
    case 2: {
        auto dialog = std::make_unique<CGPSDlgDatumInfo>();
        dialog->DoModal();
        break;
    }
    case 3: m_config.ChooseToleranceMode(); break;
    case 4: {
        auto dialog = std::make_unique<CGPSDlgLogCtrl>();
        dialog->DoModal();
        break;
    }
    case 8: m_config.EditProfile(); break;
    case 9: m_config.ShowConfigurationMenu(); break;
    case 10: {
        auto page = std::make_unique<CPageGPSCfgAnt>(&m_config);
        page->DoModal();
        m_config.ValidateAndSave();
        break;
    }
    case 11: Disconnect(0); break;
    case 12: driver->ResetRtkEngine(); break;
    case 13: {
        auto dialog = std::make_unique<CGPSDlgNTRIP>();
        dialog->DoModal();
        break;
    }
    case 23: {
        auto dialog = std::make_unique<CGPSDlgGlonassBias>();
        dialog->DoModal();
        break;
    }
    case 26: {
        CGPSDlgNMEA dialog;
        dialog.DoModal();
        break;
    }
    default: break;
    }
}
