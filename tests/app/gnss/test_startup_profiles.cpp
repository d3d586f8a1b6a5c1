/*
 * Starts the whole program on a prepared folder and checks which profiles and servers it ends up
 * with. Each test writes Settings.xml, and in two cases an INI file, before it creates the
 * StartedApp, because the start is what reads them. Results are then read from the running
 * program's G2 manager. What the program writes to the INI file is checked only after the inner
 * block has ended the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "framework/DDX.h"
#include "framework/DialogTemplate.h"

using kv::ui::test::WindowDriver;

namespace {

// Two rovers with the second one remembered, and one server. The names occur nowhere else, so a
// test can tell these entries from defaults and from migrated ones.
const char* kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VSettings Version=\"2.1\"><GNSS_Profiles>"
    "<Selected_Rover>1</Selected_Rover><Selected_Reference>-1</Selected_Reference><Selected_Demo>-1</Selected_Demo>"
    "<Profile00><Description>Site rover</Description><Mode>4</Mode><Model>1048640</Model></Profile00>"
    "<Profile01><Description>Town rover</Description><Mode>4</Mode></Profile01>"
    "</GNSS_Profiles><GNSS_Correction_Servers><Server00><Type>1</Type><Description>State</Description>"
    "</Server00></GNSS_Correction_Servers></VSettings>\n";

constexpr UINT kTemplate = 39051;  // made in code for this test only
constexpr int kCombo = 1001;

// A bare dialog around one combo box. The combo is tied to its window in the data exchange when
// the dialog opens, so it can be filled only while the dialog is running.
class ComboDialog : public CXGDialog {
public:
    ComboDialog() : CXGDialog(kTemplate) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        CXGDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kCombo, combo);
    }
    CComboEx combo;
};

}  // namespace

TEST(StartupProfiles, SettingsFileReplacesTheDefaults)
{
    kvtest::drain_messages();
    kvtest::ProgramFolder folder;
    kvtest::write_text(folder.programs / "Settings.xml", kSettings);
    kvtest::StartedApp run(folder);
    ASSERT_TRUE(run.started);
    kvtest::drain_messages();
    G2& g2 = *run.app->GetG2();
    CGPSConfig& config = *g2.GetConfig();
    ASSERT_EQ(config.GetProfileCount(), 2);
    EXPECT_EQ(config.GetProfileIndexOfMode(4), 1);
    EXPECT_EQ(g2.GetCorrectionServers()->GetCount(), 1);

    // The instrument-profile list of rovers: list indices as item data, the
    // remembered one selected and made the active profile.
    config.AddProfile(L"Base", 16);
    config.SelectProfileOfMode(4);
    kv::ui::DialogTemplate t = kvtest::plain_template();
    kv::ui::DialogItem item;
    item.className = L"COMBOBOX";
    item.id = kCombo;
    item.style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE;
    item.x = 10;
    item.y = 40;
    item.cx = 120;
    item.cy = 80;
    t.items = {item};
    // The dialog looks its template up by number, so the template has to be registered before
    // DoModal. It is removed again at the end so that it does not stay for later tests.
    kv::ui::add_dialog_template(kTemplate, t);
    ComboDialog dlg;
    // The handler is queued before DoModal, which does not return until the dialog closes. The
    // checks therefore run inside the open dialog, and the click on Cancel at their end lets the
    // test continue.
    run.session.on<ComboDialog>([&](WindowDriver& d) {
        config.SetProfileOfMode(4, 2);  // the reference profile's index: the nearest rover wins
        config.FillProfileCombo(&dlg.combo, 4);
        // Filling the list also repairs the remembered index: 2 names the base, so the rover at
        // index 1 is selected, remembered and made active.
        EXPECT_EQ(dlg.combo.GetCount(), 2);
        EXPECT_EQ(d.selected_text(kCombo), CString(L"Town rover"));
        EXPECT_EQ(config.GetProfileIndexOfMode(4), 1);
        EXPECT_EQ(config.GetActiveProfile().Description, CString(L"Town rover"));
        // No profile has mode 32, so the list is emptied of the two rovers and the remembered
        // index is -1, meaning none.
        config.FillProfileCombo(&dlg.combo, 32);
        EXPECT_EQ(dlg.combo.GetCount(), 0);
        EXPECT_EQ(config.GetProfileIndexOfMode(32), -1);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    kv::ui::remove_dialog_template(kTemplate);
}

TEST(StartupProfiles, OldProgramSettingsMigrateIntoTheSettingsFile)
{
    kvtest::drain_messages();
    kvtest::ProgramFolder folder;
    kvtest::write_text(folder.programs / "Settings.xml", kSettings);
    // The INI file carries one old profile with a caster address, while Settings.xml already holds
    // two profiles and a server. Both sources are present so that the test shows which one wins.
    folder.write_ini("[INSTRUMENT]\nGNSSProfileRov=1\n"
                     "[GNSS01]\nGNSSProfile=Old rover\nGNSSMode=4\nGNSSModel=1048640\n"
                     "NTRIPIPAddress=caster.example.org\nNTRIPPort=2101\n");
    {
        kvtest::StartedApp run(folder);
        ASSERT_TRUE(run.started);
        kvtest::drain_messages();
        CGPSConfig& config = *run.app->GetG2()->GetConfig();
        // The old profile replaces the two from the settings file, but servers are added up: the
        // one from the file and one made from the old caster.
        ASSERT_EQ(config.GetProfileCount(), 1);
        EXPECT_EQ(config.GetProfile(0)->Description, CString(L"Old rover"));
        EXPECT_EQ(run.app->GetG2()->GetCorrectionServers()->GetCount(), 2) << "the file's server and the old caster";
        // Read while the program is still running, so the migrated data must reach Settings.xml
        // during the start and not only at the end.
        const std::string settings = kvtest::read_text(folder.programs / "Settings.xml");
        EXPECT_NE(settings.find("<Description>Old rover</Description>"), std::string::npos);
        EXPECT_NE(settings.find("<Description>User01</Description>"), std::string::npos);
    }
    // The program has ended with the block above, and only now is its INI file final.
    EXPECT_EQ(folder.ini_text().find("[GNSS01]"), std::string::npos) << "the program's own writer drops the old groups";
}

// The settings file lists a rover before a reference profile, so its last
// profile is the reference receiver's. A start with a receiver type kept
// comes back with that type's own profile active, and keeps the type, also
// when no total station was ever set up.
TEST(StartupProfiles, AKeptReceiverTypeComesBackWithItsOwnProfile)
{
    const char* settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VSettings Version=\"2.1\"><GNSS_Profiles>"
        "<Selected_Rover>0</Selected_Rover><Selected_Reference>1</Selected_Reference><Selected_Demo>-1</Selected_Demo>"
        "<Profile00><Description>Site rover</Description><Mode>4</Mode><Model>1048640</Model></Profile00>"
        "<Profile01><Description>Site base</Description><Mode>16</Mode><Model>1048640</Model></Profile01>"
        "</GNSS_Profiles></VSettings>\n";
    const struct {
        int type;
        const wchar_t* profile;
    } cases[] = {{4, L"Site rover"}, {16, L"Site base"}};
    // Each type gets a folder and a program start of its own, so nothing kept by the first run can
    // help the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        kvtest::drain_messages();
        kvtest::ProgramFolder folder;
        kvtest::write_text(folder.programs / "Settings.xml", settings);
        folder.write_ini("[INSTRUMENT]\nType=" + std::to_string(c.type) + "\n");
        {
            kvtest::StartedApp run(folder);
            ASSERT_TRUE(run.started);
            kvtest::drain_messages();
            EXPECT_EQ(run.app->GetInstType(), static_cast<UINT>(c.type));
            const structProfileG2& active = run.app->GetG2()->GetConfig()->GetActiveProfile();
            EXPECT_EQ(active.Mode, c.type);
            EXPECT_EQ(active.Description, CString(c.profile));
        }
        // The line breaks on both sides make the match exact: a key that merely ends in Type does
        // not count, nor does a longer number such as 40 for type 4.
        EXPECT_NE(folder.ini_text().find("\nType=" + std::to_string(c.type) + "\n"), std::string::npos)
            << folder.ini_text();
    }
}
