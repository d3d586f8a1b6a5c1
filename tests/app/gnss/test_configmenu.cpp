/*
 * Drives the GNSS configuration menu and its pages as a user would, and checks what reaches the
 * active profile, the settings file and the driver. The dialogs are modal: a test first queues a
 * handler for each dialog it expects, in the order they will open, and then makes the call that
 * opens the first. The menu comes up again after a chosen entry is done, so a run through it needs
 * a Cancel queued last. Tests that do not need the menu call the config's method for the page
 * directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/RefusedEntry.h"
#include "../core/StartedApp.h"
#include "DemoDriverHost.h"
#include "QuietG2Host.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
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
#include "app/mainframe/Prompt.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// The texts of a combo box's items, in order.
std::vector<CString> Items(WindowDriver& d, int id)
{
    // A combo that answers CB_ERR (-1) to the count gives an empty list, as the loop then never
    // runs. The buffer takes texts of up to 255 characters.
    std::vector<CString> items;
    const HWND combo = d.item(id);
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// Command numbers identify the entries; their positions shift with the mode, since entries can be
// left out.
std::vector<int> Commands(const CMenu1Dlg& menu)
{
    std::vector<int> commands;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        commands.push_back(menu.GetCommand(i));
    return commands;
}

// Starts the app for each test and lends it two hosts that belong to the fixture. The accessors
// ask the app anew on each call instead of keeping pointers.
struct ConfigMenu : kvtest::StartedAppTest {
    ConfigMenu()
    {
        g2().SetDriverHost(&driverHost);
        g2().SetHost(&g2Host);
    }
    ~ConfigMenu() override
    {
        // Disconnecting comes first, while both hosts are still set. The pointers are then cleared
        // because the hosts, as members, are destroyed before the base class that holds the app.
        g2().Disconnect(0);
        g2().SetDriverHost(nullptr);
        g2().SetHost(nullptr);
    }
    kvtest::DemoDriverHost driverHost{folder.programs};
    kvtest::QuietG2Host g2Host;
    G2& g2() { return *app().GetG2(); }
    CGPSConfig& config() { return *g2().GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    kv::ui::test::Session& session() { return run.session; }
    // Makes the active profile one of the mode on the model.
    void Profile(int mode, UINT model)
    {
        // The reset comes first so that nothing from an earlier profile of the same test stays
        // behind. Fields a test needs in the profile are set after this call, or the reset would
        // lose them.
        config().ResetActiveProfile();
        active().Model = model;
        config().AddProfile(L"Test", mode);
        config().ValidateProfile();
    }
    std::string SettingsFile() const
    {
        // A file that can't be opened gives an empty text, so a search in it finds nothing and the
        // test fails there.
        std::ifstream in(folder.programs / "Settings.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The menu's entries on its next pass, then Cancel.
    std::vector<int> MenuEntries()
    {
        std::vector<int> commands;
        // The handler may capture the local by reference, because ShowConfigurationMenu returns
        // only after the menu has closed. Cancel ends the loop after this one pass.
        session().on<CMenu1Dlg>([&](WindowDriver& d) {
            commands = Commands(*dynamic_cast<CMenu1Dlg*>(d.wnd()));
            d.click(IDCANCEL);
        });
        config().ShowConfigurationMenu();
        return commands;
    }
    // Chooses the entry of that command on the menu's next pass.
    void Choose(int command)
    {
        // Captured by value: the handler runs when the menu opens, long after Choose has returned.
        session().on<CMenu1Dlg>([command](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                if (menu->GetCommand(i) == command) {
                    menu->SelectItem(i);
                    return;
                }
            // An entry that is not there fails the test, and Cancel still closes the menu so that
            // the run does not hang in it.
            ADD_FAILURE() << "no entry " << command;
            d.click(IDCANCEL);
        });
    }
    void CancelMenu()
    {
        // Queue this after the handlers of the chosen pages; it answers the pass on which the menu
        // comes back.
        session().on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    }
};

}  // namespace

TEST_F(ConfigMenu, EntriesByMode)
{
    // The numbers mean what the tests below open with them: 0 the receiver page, 2 a tolerance
    // page, 4 the choice of the tolerance set, 5 the reference page, 6 the antenna page and 7 the
    // auto-record page. Mode 16 is a reference station, 4 a rover and 32 the demo.
    struct Case {
        int mode;
        UINT model;
        int debug;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {16, 0x00100040, 0, {0, 5, 6}},
        {16, 0x00100040, 1, {0, 5, 6, 8}},
        {4, 0x00100040, 0, {0, 1, 2, 3, 4, 6, 7}},
        // The demo receiver is never chosen on the receiver page.
        {32, 0x400001, 0, {1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        app().m_viewDebug = c.debug;
        Profile(c.mode, c.model);
        EXPECT_EQ(MenuEntries(), c.commands) << "mode " << c.mode << " debug " << c.debug;
    }
    // Cleared so that entry 8 does not appear in the list checked next.
    app().m_viewDebug = 0;

    // A connected receiver is not changed from the menu.
    Profile(32, 0x400001);
    ASSERT_EQ(g2().Connect(), 1);
    // Set after connecting, so the demo driver is already running. Mode 4 had entry 0 in the table
    // above, so the mode alone does not explain its absence here.
    active().Mode = 4;
    EXPECT_EQ(MenuEntries(), (std::vector<int>{1, 2, 3, 4, 6, 7}));
    g2().Disconnect(0);
}

TEST_F(ConfigMenu, EntryTextsNameTheToleranceSets)
{
    Profile(4, 0x00100040);
    active().Tolerances.Tolerance[1].Description = L"Stakeout";
    active().Tolerances.Selected_Tolerance = 1;
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
        EXPECT_EQ(menu->GetTitle(), CString(CLoadStr(26514)));
        // GetCaption takes a position. Entries 0 to 4 are all present in this mode, so positions 2
        // and 4 are also commands 2 and 4.
        EXPECT_EQ(menu->GetCaption(2), CString(CLoadStr(26516)) + L"\n[Stakeout]");
        CString inForce;
        inForce.Format(CLoadStr(26513), L"Stakeout");
        EXPECT_EQ(menu->GetCaption(4), inForce);
        d.click(IDCANCEL);
    });
    config().ShowConfigurationMenu();
}

TEST_F(ConfigMenu, ChoosingTheToleranceSetSavesAndSendsTheMask)
{
    Profile(32, 0x400001);
    ASSERT_EQ(g2().Connect(), 1);
    active().Tolerances.Tolerance[2].SVElevation = 17;
    // Three handlers for the same dialog class are queued and used up in order: the main menu, the
    // list of tolerance sets, and the main menu again.
    Choose(4);
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
        EXPECT_EQ(menu->GetTitle(), CString(CLoadStr(26528)));
        ASSERT_EQ(menu->GetItemCount(), 3);
        // Set 0 is in force at this point and carries its own image; set 2 shows the ordinary one
        // until it is chosen.
        EXPECT_EQ(menu->GetImage(0), 594) << "the set in force";
        EXPECT_EQ(menu->GetImage(2), 561);
        menu->SelectItem(2);
    });
    CancelMenu();
    config().ShowConfigurationMenu();
    EXPECT_EQ(active().Tolerances.Selected_Tolerance, 2);
    // The mask comes from the chosen set, so the 17 shows that the driver got the new set's value
    // and not the old one's.
    EXPECT_EQ(g2().GetDriver()->GetElevationMask(), 17);
    EXPECT_NE(SettingsFile().find("<Selected_Tolerance>2</Selected_Tolerance>"), std::string::npos);

    // The set already in force, chosen again: the mask goes again.
    active().Tolerances.Tolerance[2].SVElevation = 12;
    session().on<CMenu1Dlg>([](WindowDriver& d) { dynamic_cast<CMenu1Dlg*>(d.wnd())->SelectItem(2); });
    // Called directly, without the main menu around it, so no Cancel is queued.
    config().ChooseToleranceMode();
    EXPECT_EQ(g2().GetDriver()->GetElevationMask(), 12);
    g2().Disconnect(0);
}

TEST_F(ConfigMenu, ToleranceAndAutoRecordPagesThroughTheMenu)
{
    Profile(4, 0x00100040);
    Choose(2);
    session().on<CPageGPSCfgTol>([&](WindowDriver& d) {
        auto& page = *dynamic_cast<CPageGPSCfgTol*>(d.wnd());
        // Entry 2 edits the set with index 1, which is why the values are looked up in
        // Tolerance[1] at the end.
        EXPECT_EQ(page.GetSet(), 1);
        d.type(CPageGPSCfgTol::IDC_NAME, L"Control");
        // The limits are rows of a property tree, edited through the session, while the name is a
        // plain edit field.
        kv::kits::test::edit_item(session(), page.GetTree(), page.GetItem(CPageGPSCfgTol::Pdop), L"2.5");
        // LR15 reports its own service; the list offers it by name.
        kv::kits::test::choose_item(session(), page.GetTree(), page.GetItem(CPageGPSCfgTol::Solution), L"zRTK");
        d.click(IDOK);
    });
    Choose(7);
    session().on<CPageGPSCfgAuto>([&](WindowDriver& d) {
        d.choose(CPageGPSCfgAuto::IDC_MODE, CLoadStr(26600));
        // The distance does not apply to the mode just chosen, which is stored as 0, so its field
        // is disabled.
        EXPECT_FALSE(d.is_enabled(CPageGPSCfgAuto::IDC_DISTANCE));
        // A fraction of a second is no interval the receiver takes: refused,
        // not cut to 7.
        kvtest::ExpectRefused(session(), d, CPageGPSCfgAuto::IDC_TIME, L"7.9",
                              [&] { d.click(IDOK); }, L"7.9");
        // The refused OK left the page open with the typed text in it, so a valid value can
        // follow.
        d.type(CPageGPSCfgAuto::IDC_TIME, L"7");
        d.click(IDOK);
    });
    CancelMenu();
    config().ShowConfigurationMenu();
    const structToleranceG2& t = active().Tolerances.Tolerance[1];
    EXPECT_EQ(t.Description, CString(L"Control"));
    EXPECT_DOUBLE_EQ(t.PDOP, 2.5);
    // Nothing set this by hand: choosing a solution by name gives both the real-time flag and the
    // number 16384.
    EXPECT_EQ(t.RealTime, 1);
    EXPECT_EQ(t.Solution, 16384);
    EXPECT_EQ(active().AutoRecord.Mode, 0);
    EXPECT_EQ(active().AutoRecord.Time, 7);
    const std::string file = SettingsFile();
    EXPECT_NE(file.find("<Description>Control</Description>"), std::string::npos);
}

TEST_F(ConfigMenu, AntennaPageListsTheModelsAntennas)
{
    Profile(16, 0x00100080);
    Choose(6);
    session().on<CPageGPSCfgAnt>([&](WindowDriver& d) {
        EXPECT_EQ(Items(d, CPageGPSCfgAnt::IDC_ANTENNA), (std::vector<CString>{L"LA1", L"LA2", L"User Defined"}));
        EXPECT_EQ(d.selected_text(CPageGPSCfgAnt::IDC_ANTENNA), CString(L"LA1"));
        d.choose(CPageGPSCfgAnt::IDC_ANTENNA, L"User Defined");
        // The user antenna has a single point whose name is typed, so the list of points gives way
        // to a name field.
        EXPECT_FALSE(d.is_visible(CPageGPSCfgAnt::IDC_POINT));
        d.type(CPageGPSCfgAnt::IDC_POINT_NAME, L"Top of pole");
        d.type(CPageGPSCfgAnt::IDC_L1, L"70");
        d.type(CPageGPSCfgAnt::IDC_VERT, L"-30");
        d.type(CPageGPSCfgAnt::IDC_HEIGHT, L"1.2");
        // Clicking another field takes the focus away from the last one typed in. The text check
        // that follows shows the offset rewritten with one decimal, -30 as -30.0.
        d.click(CPageGPSCfgAnt::IDC_L1);
        EXPECT_EQ(d.text(CPageGPSCfgAnt::IDC_VERT), CString(L"-30.0"));
        d.click(IDOK);
    });
    CancelMenu();
    config().ShowConfigurationMenu();
    EXPECT_EQ(active().Antenna.Model, 100);
    EXPECT_EQ(active().Antenna.User0OffsetDesc, CString(L"Top of pole"));
    // 1.2 + 0.070 - 0.030 = 1.24, so the page's values reach the height reduction in millimetres.
    EXPECT_NEAR(config().GetAntennaHeight(CGPSConfig::HeightL1), 1.24, 1e-9);
}

TEST_F(ConfigMenu, FirmwareAntennaOffsetsAreUnknownWithoutAReceiver)
{
    Profile(4, 0x00100040);
    session().on<CPageGPSCfgAnt>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CPageGPSCfgAnt::IDC_ANTENNA), CString(L"LR15"));
        EXPECT_EQ(Items(d, CPageGPSCfgAnt::IDC_POINT),
                  (std::vector<CString>{L"Bottom of antenna mount", L"Tripod height hook"}));
        // The offsets of this antenna come from the receiver. Without one the field shows a
        // placeholder and is disabled, and OK must still close the page.
        EXPECT_EQ(d.text(CPageGPSCfgAnt::IDC_L1), CString(L"TBD"));
        EXPECT_FALSE(d.is_enabled(CPageGPSCfgAnt::IDC_L1));
        d.click(IDOK);
    });
    config().EditAntenna();
}

TEST_F(ConfigMenu, ReceiverPageChangesTheModel)
{
    Profile(16, 0x00100040);
    // An antenna other than the new model's first one, so that the switch to 123 below can be
    // seen.
    active().Antenna.Model = 100;
    Choose(0);
    session().on<CPageGPSCfgSen>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CPageGPSCfgSen::IDC_BRAND), CString(L"Davro"));
        // Rover-only models are not offered for a reference station.
        EXPECT_EQ(Items(d, CPageGPSCfgSen::IDC_MODEL),
                  (std::vector<CString>{L"LR15", L"LR14", L"LR10", L"Trailmate", L"NX70", L"TQ8"}));
        const std::vector<CString> brands = Items(d, CPageGPSCfgSen::IDC_BRAND);
        EXPECT_EQ(std::count(brands.begin(), brands.end(), CString(L"NMEA")), 0);
        // The choice takes effect in the profile at once. Closing with Cancel does not take it
        // back, as the checks after the menu show.
        d.choose(CPageGPSCfgSen::IDC_MODEL, L"NX70");
        d.click(IDCANCEL);
    });
    CancelMenu();
    config().ShowConfigurationMenu();
    EXPECT_EQ(active().Model, 0x00100002u);
    EXPECT_EQ(active().Antenna.Model, 123) << "the new model's first antenna";
    EXPECT_EQ(config().GetModel().code, 0x00100002u);

    // A brand alone takes its lowest model.
    session().on<CPageGPSCfgSen>([&](WindowDriver& d) {
        d.choose(CPageGPSCfgSen::IDC_BRAND, L"HelTra");
        EXPECT_EQ(d.selected_text(CPageGPSCfgSen::IDC_MODEL), CString(L"HT-440"));
        // Index 1 in the rate list is the automatic entry, and its text names the rate for the
        // model just selected.
        EXPECT_EQ(Items(d, CPageGPSCfgSen::IDC_BAUD)[1], CString(L"Auto Set (115200)"));
        d.click(IDCANCEL);
    });
    config().EditReceiver();
    EXPECT_EQ(active().Model, 0x20000001u);
}

TEST_F(ConfigMenu, CorrectionFormatsByMode)
{
    struct Case {
        int mode;
        UINT model;
        std::vector<CString> formats;
    };
    // On the first model a rover gets one combined CMR entry where a reference station has to pick
    // between CMR and sCMRx. The second model splits CMR and CMR+ in the same way and adds two
    // formats of its own.
    const Case cases[] = {
        {4, 0x00030004, {L"RTCM 2", L"RTCM 3", L"CMR/CMR+/sCMRx"}},
        {16, 0x00030004, {L"RTCM 2", L"RTCM 3", L"CMR", L"sCMRx"}},
        {4, 0x00100040, {L"RTCM 2", L"RTCM 3", L"CMR/CMR+", L"Davro", L"Davro 4G"}},
        {16, 0x00100040, {L"RTCM 2", L"RTCM 3", L"CMR", L"CMR+", L"Davro", L"Davro 4G"}},
    };
    for (const Case& c : cases) {
        Profile(c.mode, c.model);
        // Set after Profile, which resets the active profile and would wipe it.
        active().Correction.Mode = 2;
        session().on<CPageGPSCfgLnk>([&](WindowDriver& d) {
            EXPECT_EQ(Items(d, CPageGPSCfgLnk::IDC_FORMAT), c.formats) << c.mode << " " << std::hex << c.model;
            d.click(IDCANCEL);
        });
        config().EditProfile();
    }
}

TEST_F(ConfigMenu, LinkPageOpensTheModemPageOnceAndSaves)
{
    Profile(4, 0x00100040);
    active().Correction.Mode = 1024;
    int nested = 0;
    session().on<CPageGPSCfgLnk>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CPageGPSCfgLnk::IDC_LINK), CString(CLoadStr(27197)));
        // The page is open: a second request returns at once.
        config().EditProfile();
        // Counted after the inner request has returned; the total of 1 shows that this handler ran
        // once.
        ++nested;
        // Queued before the click on Settings, because that click opens the modem page and does
        // not return until it has closed.
        session().on<CPageGPSCfgMod>([&](WindowDriver& m) {
            auto& page = *dynamic_cast<CPageGPSCfgMod*>(m.wnd());
            // This model takes the stream on its own link: no feed port.
            EXPECT_EQ(page.GetItem(CPageGPSCfgMod::DataPort), nullptr);
            kv::kits::test::choose_item(session(), page.GetTree(), page.GetItem(CPageGPSCfgMod::ConnectionMode),
                                        CString(CLoadStr(15208)));
            // The connection mode chosen above is kept although the page closes with Cancel: the
            // profile holds 4 afterwards.
            m.click(IDCANCEL);
        });
        d.click(CPageGPSCfgLnk::IDC_SETTINGS);
        d.click(IDOK);
    });
    config().EditProfile();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(active().Internet.Mode, 4);
    EXPECT_NE(SettingsFile().find("GNSS_Profiles"), std::string::npos);
}

TEST_F(ConfigMenu, RadioDialogOrRadioPage)
{
    struct Case {
        int radio, port;
        UINT receiver;
        int dialog;
    };
    // Radio, port and receiver decide together. Radio 8192 uses the dialog on port 1 but not on
    // port 2, and radio 4 uses it only with some receivers.
    const Case cases[] = {
        {2048, 1, 0x00100040, 1}, {8192, 1, 0x00100040, 1}, {8192, 2, 0x00100040, 0},
        {0x8000000, 1, 0x00100040, 1}, {4, 1, 0x00100040, 0}, {4, 1, 0x200001, 1}, {4, 1, 0x80100002, 1},
    };
    for (const Case& c : cases) {
        structProfileG2 p;
        p.Radio.Model = c.radio;
        p.Correction.Port.m_port = c.port;
        p.Model = c.receiver;
        EXPECT_EQ(CGPSConfig::UsesRadioDialog(p), c.dialog) << c.radio << " " << c.port << " " << std::hex << c.receiver;
    }

    Profile(4, 0x80010001);
    active().Radio.Model = 0x400;
    session().on<CPageGPSCfgRad>([&](WindowDriver& d) {
        EXPECT_EQ(dynamic_cast<CPageGPSCfgRad*>(d.wnd())->GetMode(), 4);
        d.choose(CPageGPSCfgRad::IDC_CHANNEL, L"4");
        d.click(IDCANCEL);
    });
    config().EditRadio(4);
    // The list shows channels from 1 and the profile counts from 0, so "4" is stored as 3.
    EXPECT_EQ(active().Radio.Channel, 3);

    // Radios and L-band services whose settings come from the receiver do
    // not open without one.
    active().Radio.Model = 2048;
    // No handler is queued for this call or the two after it, as nothing is expected to open.
    config().EditRadio(4);
    active().Radio.Model = 8192;
    active().Correction.Port.m_port = 2;
    config().EditRadio(4);
    Profile(4, 0x00800008);
    config().EditRadio(32);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(ConfigMenu, ReferencePageStoresTheStationLimits)
{
    Profile(16, 0x00100040);
    Choose(5);
    session().on<CPageGPSCfgRef>([&](WindowDriver& d) {
        d.type(CPageGPSCfgRef::IDC_ELEVATION, L"15");
        d.type(CPageGPSCfgRef::IDC_PDOP, L"3.5");
        // Moves the focus out of the PDOP field before OK, so that its value is taken as if the
        // user had gone on to another field.
        d.click(CPageGPSCfgRef::IDC_ELEVATION);
        d.click(IDOK);
    });
    CancelMenu();
    config().ShowConfigurationMenu();
    // A reference station keeps its limits in set 0 of the same tolerance table that rovers use.
    EXPECT_EQ(active().Tolerances.Tolerance[0].SVElevation, 15);
    EXPECT_DOUBLE_EQ(active().Tolerances.Tolerance[0].PDOP, 3.5);
}

TEST_F(ConfigMenu, ValidationAnyStationForARoverWithoutStationChoice)
{
    Profile(4, 0x00100040);
    active().Reference.ID = 5;
    // The same profile is validated under two instrument types, so only the type can make the
    // difference. Under 16 the chosen station stays; under 4 it becomes -1, any station.
    app().SetInstType(16);
    config().ValidateProfile();
    EXPECT_EQ(active().Reference.ID, 5);
    app().SetInstType(4);
    config().ValidateProfile();
    EXPECT_EQ(active().Reference.ID, -1);
}

TEST_F(ConfigMenu, ToleranceNotesShowTheLimitsInTheJobsUnit)
{
    Profile(4, 0x00100040);
    // Limits are stored in metres. 0.3048 m is one foot, so unit 2 with two decimals gives 1.00.
    active().Tolerances.Tolerance[0].StdDevHorz = 0.3048;
    app().GetSurveyUtility()->SetLengthUnit(0, 2);
    app().GetSurveyUtility()->SetLengthPrec(0, 2);
    const CString note = config().ToleranceNoteRealTime();
    EXPECT_NE(note.Find(L",StdDevH=1.00"), -1) << note.ToUtf8();
    // Puts the length unit back, as it belongs to the app and not to the profile.
    app().GetSurveyUtility()->SetLengthUnit(0, 1);
}

TEST_F(ConfigMenu, MigrationAppliesTheInstrumentTypeEvenWithoutProfiles)
{
    const auto ini = folder.root / "old.ini";
    kvtest::write_text(ini, "[INSTRUMENT]\nType=16\n");
    const int before = config().GetProfileCount();
    // A type different from the file's, so that the 16 checked below can only come from the
    // migration.
    app().SetInstType(2);
    config().MigrateIni(CString::FromUtf8(ini.string()), nullptr);
    EXPECT_EQ(app().GetInstType(), 16u);
    EXPECT_EQ(config().GetProfileCount(), before);

    // A section with a profile this time, and a type of 0, which must leave the 16 from the first
    // run in place.
    kvtest::write_text(ini, "[INSTRUMENT]\nType=0\nGNSSProfileRef=1\n[GNSS01]\nGNSSProfile=Old base\nGNSSMode=16\n");
    config().MigrateIni(CString::FromUtf8(ini.string()), nullptr);
    EXPECT_EQ(app().GetInstType(), 16u) << "type 0 is not applied";
    ASSERT_EQ(config().GetProfileCount(), 1);
    EXPECT_EQ(config().GetProfileIndexOfMode(16), 0);
    EXPECT_NE(SettingsFile().find("<Description>Old base</Description>"), std::string::npos) << "saved at once";
}
