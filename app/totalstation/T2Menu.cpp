// The instrument menu of the total-station bar, the EDM mode pick list and
// the profile's configuration menu.
#include <algorithm>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetDialogs.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2CfgEDMDlg.h"
#include "app/tsui/T2CfgMakeDlg.h"
#include "app/tsui/T2CfgSearchDlg.h"
#include "app/tsui/T2CfgToleranceDlg.h"
#include "app/tsui/T2JoystickDlg.h"
#include "app/tsui/T2LevelDlg.h"
#include "app/tsui/T2SetAngleDlg.h"
#include "app/tsui/T2SettingDlg.h"
#include "framework/CWnd.h"
#include "kits/CProgressWnd.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// With this instrument type both menus drop the EDM page, and the configuration menu also drops
// the target manager and the search page.
constexpr UINT kInstTypeLaserMeter = 256;
// Equals the code of row 7 in the model table. GetInformationText asks for the two option flags
// only when GetModelCode() returns it.
constexpr UINT kModelOptions = 0x10040;
// The ShowMenu() result that means an entry was picked. With any other result the menus here are
// treated as left, and the selected command is not read.
constexpr int kChosen = 8;

// Menu commands of the instrument menu.
enum Command {
    // These numbers travel through AddItem() and come back from GetSelectedCommand(), so the
    // entries and the switch in RunInstrumentMenuCommand must agree on them. In each off/on pair
    // the switch shares one body and compares with the "on" value to get the new state.
    kSetAngle = 0, kAtrOff = 1, kAtrOn = 2, kSearchSettings = 5, kLaserOff = 6, kLaserOn = 7, kGuideOff = 8,
    kGuideOn = 9, kJoystick = 10, kFollowOff = 11, kFollowOn = 12, kInformation = 13, kLevel = 14,
    kEdmSettings = 15, kTolerances = 16, kInstrumentSettings = 17, kInstrumentDialog = 18,
};

void SaveSettings()
{
    // The cast gives null when there is no application object or it is of another class; nothing
    // is saved then.
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()))
        app->SaveSettings();
}

}  // namespace

// Adds the entries the connected model supports, in table order. It works from row flags and
// current switch states, so the menu has to be filled anew each time it is shown.
void T2::FillInstrumentMenu(CMenu1Dlg& menu) const
{
    const UINT type = Env().InstrumentType();
    // The array is evaluated in full before the first entry is added, so captions show one
    // snapshot of the states. A switch entry offers the opposite of its state: with
    // m_guideLightSwitch set, caption 25678 goes with kGuideOff, otherwise 25679 with kGuideOn.
    const struct {
        bool offered;
        unsigned caption;
        int command;
        int image;
    } entries[] = {
        {HasGuideLight() != 0, m_guideLightSwitch ? 25678u : 25679u, m_guideLightSwitch ? kGuideOff : kGuideOn, 445},
        {HasLaserPointer() != 0, m_laserPointerOn ? 25680u : 25682u, m_laserPointerOn ? kLaserOff : kLaserOn, 453},
        {HasTargetRecognition() != 0, m_atrOn.load() == 1 ? 25684u : 25685u, m_atrOn.load() == 1 ? kAtrOff : kAtrOn,
         447},
        {HasTrackingCommand() != 0, m_followOnMap ? 25686u : 25688u, m_followOnMap ? kFollowOff : kFollowOn, 402},
        {HasLevelCommand() != 0, 25689, kLevel, 2858},
        {HasPositioning() != 0, 25687, kSetAngle, 2996},
        {m_row.code != kNoModel && m_row.needsStatusPoll == 1, 25690, kJoystick, 446},
        {HasInstrumentInfo() != 0, 25691, kInformation, 2741},
        {type != kInstTypeLaserMeter, 35004, kEdmSettings, 2999},
        {true, 35005, kTolerances, 3000},
        {HasSearch() != 0, 35006, kSearchSettings, 2995},
        {m_row.hasSettingsExchange == 1, 25683, kInstrumentSettings, 2994},
        // The way to another instrument or profile, and to disconnecting,
        // while this one is connected.
        {true, 28680, kInstrumentDialog, 2998},
    };
    for (const auto& e : entries) {
        // A link that drops while the menu is built ends the list there.
        if (!IsConnected())
            return;
        if (e.offered)
            menu.AddItem(e.caption, e.command, e.image);
    }
}

// Returns the command after it has run, or -1 when the link was down or the menu was left.
// kSetAngle is 0, so a caller must compare with -1 and not test for zero.
int T2::ShowInstrumentMenu()
{
    if (!IsConnected()) {
        // The surveyor chooses the instrument and connects it again there.
        Disconnect(0);
        CInstProfDlg dialog(AfxGetMainWnd());
        dialog.DoModal();
        return -1;
    }
    CMenu1Dlg menu(AfxGetMainWnd());
    menu.SetTitle(CString(CLoadStr(25677)));
    menu.SetHelpFile(CString(L"Instrument_Settings.htm"));
    FillInstrumentMenu(menu);
    if (menu.ShowMenu(0) != kChosen)
        return -1;
    const int command = menu.GetSelectedCommand();
    RunInstrumentMenuCommand(command);
    return command;
}

void T2::RunInstrumentMenuCommand(int command)
{
    // Wraps a switch command in the progress window. HideProgress() follows the action directly,
    // so the action must not keep the window pointer for later use.
    auto withProgress = [this](auto&& action) {
        CProgressWnd* progress = ShowProgress(0, 4, CString(CLoadStr(15812)), CString(CLoadStr(27613)));
        action(progress);
        HideProgress();
    };
    switch (command) {
    case kAtrOff:
    case kAtrOn:
        withProgress([&](CWnd* p) { SetAtrMode(command == kAtrOn ? 1 : 0, p); });
        return;
    case kLaserOff:
    case kLaserOn:
        withProgress([&](CWnd* p) { SetLaserPointer(command == kLaserOn ? 1 : 0, p); });
        return;
    case kGuideOff:
    case kGuideOn:
        withProgress([&](CWnd* p) { SetGuideLight(command == kGuideOn ? 1 : 0, p); });
        return;
    case kFollowOff:
        // Following on the map is only a flag of this object. Nothing is sent here, so no progress
        // window is needed.
        m_followOnMap = 0;
        return;
    case kFollowOn:
        m_followOnMap = 1;
        return;
    case kInformation: {
        CString text;
        {
            // The inner block ends the redraw suspension and hides the progress window before the
            // text viewer opens.
            CSuspendRedraw quiet;
            CProgressWnd* progress = ShowProgress(0, 4, CString(CLoadStr(15812)), CString(CLoadStr(15813)));
            text = GetInformationText(progress);
            HideProgress();
        }
        CTextDlg viewer(AfxGetMainWnd());
        viewer.ShowText(CString(CLoadStr(25691)), text, 0);
        return;
    }
    case kSetAngle: {
        CSuspendRedraw quiet;
        CT2SetAngleDlg dlg(AfxGetMainWnd());
        // The page gets its driver before DoModal(), because the modal loop does not return until
        // the page is closed.
        dlg.SetDriver(this);
        dlg.DoModal();
        return;
    }
    case kJoystick: {
        CSuspendRedraw quiet;
        CT2JoystickDlg dlg(AfxGetMainWnd());
        dlg.SetDriver(this);
        dlg.DoModal();
        return;
    }
    case kLevel: {
        // The page registers itself as the driver's level target when it
        // opens and leaves it on every way of closing.
        CSuspendRedraw quiet;
        CT2LevelDlg dlg(AfxGetMainWnd());
        dlg.SetDriver(this);
        dlg.DoModal();
        return;
    }
    case kInstrumentDialog: {
        CInstProfDlg dialog(AfxGetMainWnd());
        dialog.DoModal();
        return;
    }
    case kInstrumentSettings: {
        CSuspendRedraw quiet;
        // This dialog is created on first use and kept in m_settingsDialog, unlike the other
        // pages, which live on the stack. The driver is handed over again at each opening.
        if (!m_settingsDialog)
            m_settingsDialog = std::make_shared<CT2SettingDlg>(AfxGetMainWnd());
        m_settingsDialog->SetDriver(this);
        m_settingsDialog->DoModal();
        return;
    }
    case kEdmSettings:
    case kTolerances:
    case kSearchSettings: {
        {
            CSuspendRedraw quiet;
            if (command == kEdmSettings) {
                CT2CfgEDMDlg dlg(AfxGetMainWnd());
                dlg.SetDriver(this);
                dlg.DoModal();
            } else if (command == kTolerances) {
                CT2CfgToleranceDlg dlg(AfxGetMainWnd());
                dlg.SetDriver(this);
                dlg.DoModal();
            } else {
                CT2CfgSearchDlg dlg(AfxGetMainWnd());
                dlg.SetDriver(this);
                dlg.DoModal();
            }
        }
        // Runs whatever way the page was closed, as the result of DoModal() is not looked at. The
        // profile is stored first so that the settings written next can include it.
        StoreCurrentProfile();
        SaveSettings();
        return;
    }
    default:
        return;
    }
}

// Builds the text in up to seven lines. If the instrument query fails, the message 15638 is
// returned instead of a partial list.
CString T2::GetInformationText(CWnd* progress)
{
    CString lines[7];
    if (!GetInstrumentInfo(&lines[0], &lines[1], &lines[2], &lines[3], &lines[4]))
        return CString(CLoadStr(15638));
    if (GetModelCode() == kModelOptions) {
        int first = 0, second = 0;
        QueryInstrumentOptions(&first, &second, progress);
        lines[5] = CString(CLoadStr(15976)) + CString(CLoadStr(first ? 15003 : 15002));
        lines[6] = CString(CLoadStr(15977)) + CString(CLoadStr(second ? 15003 : 15002));
    }
    return AlignInformation(lines, 7);
}

// Pads after the first colon so that the values line up. With "A: 1" and "Long: 2" the widest
// colon position is 4; the first line has its colon at 1 and gets 3 blanks, and both values then
// start at position 6.
CString T2::AlignInformation(const CString* lines, int count)
{
    // Find() returns -1 for a line without a colon, so such lines do not raise the width and are
    // later copied without padding.
    int widest = -1;
    for (int i = 0; i < count; ++i)
        if (!lines[i].IsEmpty())
            widest = std::max(widest, lines[i].Find(L':'));
    CString text;
    for (int i = 0; i < count; ++i) {
        if (lines[i].IsEmpty())
            continue;
        CString line = lines[i];
        const int colon = line.Find(L':');
        if (colon >= 0 && colon < widest)
            line = line.Left(colon + 1) + CString(L' ', widest - colon) + line.Mid(colon + 1);
        if (!text.IsEmpty())
            text += L"\r\n";
        text += line;
    }
    return text;
}

// Returns 1 when a mode was set and 0 when the list was left. The two arguments choose which kinds
// of modes are listed.
int T2::ShowEdmModeMenu(int prismModes, int reflectorlessModes)
{
    CMenu1Dlg menu(AfxGetMainWnd());
    menu.SetTitle(CString(CLoadStr(35420)));
    const int current = GetEdmModeIndex();
    // Stops at the first unnamed slot, so a row has to fill its modes from 0 without gaps. The
    // command is the table index even when modes are filtered out: for row 1 with reflectorless
    // modes only, the entries carry 3 and 4.
    for (int i = 0; i < T2ModelRow::kEdmModes && !m_row.edmModes[i].name.empty(); ++i) {
        const bool reflectorless = IsReflectorlessMode(i) != 0;
        if ((reflectorless && reflectorlessModes) || (!reflectorless && prismModes))
            menu.AddItem(CString(m_row.edmModes[i].name.c_str()), i, i == current ? 594 : 561);
    }
    if (menu.ShowMenu(0) != kChosen)
        return 0;
    const int chosen = menu.GetSelectedCommand();
    if (chosen < 0 || chosen >= T2ModelRow::kEdmModes)
        return 0;
    SetEdmMode(chosen, 1, nullptr);
    SaveSettings();
    return 1;
}

// The numbers 0 to 4 used here belong to this menu alone and are not values of Command.
void T2::ShowConfigurationMenu()
{
    const bool laserMeter = Env().InstrumentType() == kInstTypeLaserMeter;
    CMenu1Dlg menu(AfxGetMainWnd());
    menu.SetTitle(CString(CLoadStr(laserMeter ? 15561 : 35001)));
    menu.SetHelpFile(CString(L"Total_Station_Configuration.htm"));
    menu.AddItem(35003u, 0, -1);
    if (!laserMeter) {
        menu.AddItem(28849u, 4, -1);
        menu.AddItem(35004u, 1, -1);
    }
    menu.AddItem(35005u, 2, -1);
    if (!laserMeter)
        menu.AddItem(35006u, 3, -1);
    // The menu comes back after each page until it is left, or until a page
    // connected the instrument.
    while (true) {
        // Taken before the menu opens, so only a change from disconnected to connected ends the
        // loop. If the link was already up, the menu returns after each page.
        const int wasConnected = IsConnected();
        if (menu.ShowMenu(0) != kChosen)
            break;
        const int chosen = menu.GetSelectedCommand();
        if (chosen == 99)
            break;
        if (chosen == 0) {
            CT2CfgMakeDlg dlg(AfxGetMainWnd());
            dlg.SetDriver(this);
            dlg.DoModal();
        } else if (chosen == 4) {
            CTargetManager manager(AfxGetMainWnd());
            manager.DoModal();
        } else if (chosen == 1) {
            CT2CfgEDMDlg dlg(AfxGetMainWnd());
            dlg.SetDriver(this);
            dlg.DoModal();
        } else if (chosen == 2) {
            CT2CfgToleranceDlg dlg(AfxGetMainWnd());
            dlg.SetDriver(this);
            dlg.DoModal();
        } else if (chosen == 3) {
            CT2CfgSearchDlg dlg(AfxGetMainWnd());
            dlg.SetDriver(this);
            dlg.DoModal();
        }
        if (!wasConnected && IsConnected())
            break;
    }
    // All ways out of the loop lead here, so the profile is stored once, after the last page.
    StoreCurrentProfile();
}
