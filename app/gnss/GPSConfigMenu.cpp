// The GNSS configuration menu, the pages it opens and the choice of the
// tolerance set in force. Every change ends in a validation of the active
// profile and a save of "Settings.xml".
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnssui/GPSDlgRadio.h"
#include "app/gnssui/PageGPSCfgAnt.h"
#include "app/gnssui/PageGPSCfgAuto.h"
#include "app/gnssui/PageGPSCfgLnk.h"
#include "app/gnssui/PageGPSCfgMod.h"
#include "app/gnssui/PageGPSCfgRad.h"
#include "app/gnssui/PageGPSCfgRef.h"
#include "app/gnssui/PageGPSCfgSen.h"
#include "app/gnssui/PageGPSCfgTol.h"
#include "app/mainframe/Menu1Dlg.h"
#include "ui/CLoadStr.h"

namespace {

// Numbers of texts loaded through CLoadStr. The one for the tolerance mode serves as a format
// string and must keep a placeholder for the description of the set in force.
constexpr UINT kMenuTitle = 26514;
constexpr UINT kReceiver = 26515;
constexpr UINT kTolerances = 26516;
constexpr UINT kAutoRecord = 26517;
constexpr UINT kAntenna = 26519;
constexpr UINT kReference = 26524;
constexpr UINT kToleranceMode = 26513;
constexpr UINT kToleranceMenuTitle = 26528;
// In the tolerance choice this image marks the sets that are not selected, and the next one marks
// the selected set.
constexpr int kImageSet = 561;
constexpr int kImageInForce = 594;
constexpr int kImageInstrument = 3051;
constexpr int kImageSettings = 589;

// Command numbers of the configuration menu. The three tolerance commands must stay consecutive
// and in order: the menu adds the set index to the first of them and the switch subtracts it
// again, so set 2 travels as command 3.
enum Command {
    kCmdReceiver = 0,
    kCmdTolerance1 = 1,
    kCmdTolerance2 = 2,
    kCmdTolerance3 = 3,
    kCmdToleranceMode = 4,
    kCmdReference = 5,
    kCmdAntenna = 6,
    kCmdAutoRecord = 7,
    kCmdModem = 8,
};

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// Null when there is no application or it has no G2 object; the helpers below then do nothing or
// report no receiver.
G2* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetG2() : nullptr;
}

// Without a manager the receiver counts as inactive, which keeps the receiver entry in the menu.
int ReceiverActive()
{
    G2* g2 = Manager();
    return g2 ? g2->IsReceiverActive() : 0;
}

// Without an application object there is nobody to ask, and access is granted.
int AdminGranted()
{
    CKestrovaApp* app = App();
    return app ? app->IsAdminMode(1) : 1;
}

// The elevation mask of the set in force, to a receiver that is there.
void SendElevationMask(const structProfileG2& profile)
{
    // With no manager or no driver nothing is sent. The mask remains in the profile and can go out
    // on a later call.
    G2* g2 = Manager();
    if (G2Base* driver = g2 ? g2->GetDriver() : nullptr)
        driver->SetElevationMask(profile.CurrentTolerance().SVElevation);
}

// One profile page, modal, on the stack.
template <class Page, class... Args>
void RunPage(Args&&... args)
{
    // The constructor arguments are forwarded unchanged, so each page class can have its own
    // parameter list. DoModal returns only when the page is closed, so the calling method can go
    // straight on to validate and save.
    Page page(std::forward<Args>(args)...);
    page.DoModal();
}

// The profile page of the correction link is never opened twice.
int g_editingProfile = 0;

}  // namespace

// Validation comes first so that the file receives the checked profile. The list entry itself is
// brought up to date in Save, which starts by storing the active profile.
void CGPSConfig::ValidateAndSave()
{
    ValidateProfile();
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
}

// Shows the menu until the user cancels it or the receiver page has made a connection. The menu is
// built anew on each turn because a page may have changed the mode, the names of the sets or the
// receiver state, which decide what entries appear.
void CGPSConfig::ShowConfigurationMenu()
{
    for (;;) {
        ValidateProfile();
        // Read after the validation, so that the entries fit the profile as validated.
        const int mode = m_active.Mode;
        const bool roverLike = mode == ModeRover || mode == ModeDemo;
        CMenu1Dlg menu;
        menu.SetTitle(CLoadStr(kMenuTitle));
        menu.SetHelpFile(mode == ModeReference ? L"gps_configuration_reference_.htm" : L"gps_configuration_rover_.htm");
        // The receiver can be edited only while it is not active, and a demo profile has none to
        // edit.
        if (mode != ModeDemo && !ReceiverActive())
            menu.AddItem(CLoadStr(kReceiver), kCmdReceiver, kImageInstrument);
        if (roverLike) {
            for (int set = 0; set < 3; ++set)
                menu.AddItem(CString(CLoadStr(kTolerances)) + L"\n[" + m_active.Tolerances.Tolerance[set].Description +
                                 L"]",
                             kCmdTolerance1 + set, kImageSettings);
            CString inForce;
            inForce.Format(CLoadStr(kToleranceMode), m_active.CurrentTolerance().Description);
            menu.AddItem(inForce, kCmdToleranceMode, kImageInForce);
        }
        if (mode == ModeReference)
            menu.AddItem(CLoadStr(kReference), kCmdReference, kImageInstrument);
        menu.AddItem(CLoadStr(kAntenna), kCmdAntenna, kImageInstrument);
        if (roverLike)
            menu.AddItem(CLoadStr(kAutoRecord), kCmdAutoRecord, kImageSettings);
        CKestrovaApp* app = App();
        if (app && app->GetViewDebug())
            menu.AddItem(L"Modem (Debug Only)", kCmdModem, kImageSettings);

        // Cancelling saves nothing, and nothing is lost by it: changes made on earlier turns were
        // saved at the end of their turn.
        if (menu.ShowMenu(0) == IDCANCEL)
            return;
        bool connectedByReceiverPage = false;
        switch (menu.GetSelectedCommand()) {
        case kCmdReceiver: {
            // The state before the page is compared with the state after it, so only a connection
            // made while the page was open closes the menu.
            const int before = ReceiverActive();
            EditReceiver();
            connectedByReceiverPage = !before && ReceiverActive();
            break;
        }
        case kCmdTolerance1:
        case kCmdTolerance2:
        case kCmdTolerance3:
            // Editing tolerances and the reference needs admin rights; choosing the set in force,
            // the antenna and automatic recording do not.
            if (AdminGranted())
                EditTolerance(menu.GetSelectedCommand() - kCmdTolerance1);
            break;
        case kCmdToleranceMode:
            ChooseToleranceMode();
            break;
        case kCmdReference:
            if (AdminGranted())
                EditReference();
            break;
        case kCmdAntenna:
            EditAntenna();
            break;
        case kCmdAutoRecord:
            EditAutoRecord();
            break;
        case kCmdModem:
            EditProfile();
            break;
        default:
            break;
        }
        // Runs after each command. The receiver page and EditProfile do not save by themselves and
        // depend on it.
        ValidateAndSave();
        // Tested after the save, so the settings that led to the connection are already written
        // when the menu closes.
        if (connectedByReceiverPage)
            return;
    }
}

// Saves nothing itself; the menu loop does so afterwards.
void CGPSConfig::EditReceiver() { RunPage<CPageGPSCfgSen>(this, nullptr); }

// Takes a set index from 0 to 2. What is sent afterwards is the mask of the set in force, not
// necessarily of the one just edited: editing set 2 while set 0 is selected sends the mask of set
// 0 again. Validation runs before that, so the receiver gets the checked value.
void CGPSConfig::EditTolerance(int set)
{
    RunPage<CPageGPSCfgTol>(set, this, nullptr);
    ValidateAndSave();
    SendElevationMask(m_active);
}

void CGPSConfig::EditReference()
{
    RunPage<CPageGPSCfgRef>(this, nullptr);
    ValidateAndSave();
}

void CGPSConfig::EditAntenna()
{
    RunPage<CPageGPSCfgAnt>(this, nullptr);
    ValidateAndSave();
}

void CGPSConfig::EditAutoRecord()
{
    RunPage<CPageGPSCfgAuto>(this, nullptr);
    ValidateAndSave();
}

void CGPSConfig::EditProfile()
{
    if (g_editingProfile)
        return;
    // A modal page keeps handling messages, so this method can be reached again while the page is
    // open; such a call returns at once. The flag belongs to the file and thus covers all objects
    // of the class.
    g_editingProfile = 1;
    ValidateProfile();
    RunPage<CPageGPSCfgLnk>(this, nullptr);
    g_editingProfile = 0;
}

// Neither validates nor saves; that is left to the caller.
void CGPSConfig::EditModem() { RunPage<CPageGPSCfgMod>(this, nullptr); }

// Decides by the radio model first and by the receiver model second; one match is enough.
int CGPSConfig::UsesRadioDialog(const structProfileG2& p)
{
    const int radio = p.Radio.Model;
    if (radio == 2048)
        return 1;
    // Correction port 2 only takes this test out of play. Radio 8192 on port 2 with receiver
    // 0x30004 still gives 1 through the receiver list below.
    if (radio == 8192 && p.Correction.Port.m_port != 2)
        return 1;
    for (int model : {2, 8, 0x10000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000})
        if (radio == model)
            return 1;
    // These codes are unsigned because 0x80030002 does not fit into a positive int.
    for (UINT receiver : {0x30004u, 0x30008u, 0x100200u, 0x200001u, 0x80030002u, 0x80100002u})
        if (p.Model == receiver)
            return 1;
    return 0;
}

void CGPSConfig::EditRadio(int kind)
{
    // Only kind 4 can lead to the radio dialog. Other kinds, and kind 4 with equipment that is not
    // listed, open the general page, which is told the kind.
    if (kind == 4 && UsesRadioDialog(m_active))
        RunPage<CGPSDlgRadio>(this, nullptr);
    else
        RunPage<CPageGPSCfgRad>(kind, this, nullptr);
}

void CGPSConfig::ChooseToleranceMode()
{
    CMenu1Dlg menu;
    menu.SetTitle(CLoadStr(kToleranceMenuTitle));
    menu.SetHelpFile(L"Tolerance_Modes.htm");
    // The command number of each entry is the set index itself, so the choice can be used as an
    // index without conversion.
    for (int set = 0; set < 3; ++set)
        menu.AddItem(m_active.Tolerances.Tolerance[set].Description, set,
                     set == m_active.Tolerances.Selected_Tolerance ? kImageInForce : kImageSet);
    if (menu.ShowMenu(0) != 8)
        return;
    const int chosen = menu.GetSelectedCommand();
    // Keeps the index within the three sets before it is stored, since it later selects an array
    // element.
    if (chosen < 0 || chosen > 2)
        return;
    m_active.Tolerances.Selected_Tolerance = chosen;
    CKestrovaApp* app = App();
    if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
        store->Save();
    // Chosen again or not, the receiver gets the set's mask.
    SendElevationMask(m_active);
}
