/*
 * Exercises the application object's folder lookups, registry entries, coordinate system defaults
 * and battery report. Apart from the static install location table, each test builds a
 * ProgramFolder first and a StartedApp on top of it, then works through run.app. Several getters
 * hand out objects the application itself owns, so a change made through them shows up in later
 * calls. The battery tests replace the system's power supply folder with a temporary one, which
 * has to be set before the status is asked for.
 */
#include <filesystem>
#include <fstream>

#include "StartedApp.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "os/system.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
namespace fs = std::filesystem;

namespace {

// Failures come back as marker texts rather than an empty string, so a failed comparison shows
// whether the key or the value was the trouble. A value of another type than REG_SZ, or one too
// long for the buffer, also reads as "(no value)".
CString registry_text(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norvane Software, Inc.\\Kestrova", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return L"(no key)";
    wchar_t buf[512] = {};
    // One character is held back from the zeroed buffer: registry strings may be stored without a
    // terminator, and the last zero then still ends the text.
    DWORD size = sizeof(buf) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? CString(buf) : CString(L"(no value)");
}

CString wide(const fs::path& p) { return CString::FromUtf8(p.string()); }

}  // namespace

// The cut comes at the first path component that equals "Programs" in any case, and the slash
// before it stays. "/a/Programs/b/Programs/c" therefore gives "/a/", while "ProgramsX" is no match
// because the whole component counts. Without a match the result is empty.
TEST(Folders, InstallLocationEndsBeforeTheFirstProgramsFolder)
{
    const struct {
        const wchar_t* folder;
        const wchar_t* expected;
    } cases[] = {
        {L"/Storage/Programs/X", L"/Storage/"},
        {L"/Storage/Programs", L"/Storage/"},
        {L"/Storage/programs/", L"/Storage/"},
        {L"/a/Programs/b/Programs/c", L"/a/"},
        {L"/Storage/ProgramsX", L""},
        {L"/Storage/X", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKestrovaApp::InstallLocation(c.folder), c.expected) << CString(c.folder).ToUtf8();
}

TEST(Folders, RunningStatusWritesStatusAndInstallLocation)
{
    ProgramFolder folder;
    StartedApp run(folder);
    ASSERT_TRUE(run.started);
    // The slash is part of the stored value, just as InstallLocation leaves it at the end of its
    // result.
    const CString installLoc = wide(folder.root) + L"/";

    // The return value is 1 for both states, so it does not echo the status passed in.
    EXPECT_EQ(run.app->SetRunningStatus(1), 1);
    EXPECT_EQ(registry_text(L"StatusRunning"), L"YES");
    EXPECT_EQ(registry_text(L"InstallLoc"), installLoc);
    // Anything but 1 is "not running".
    EXPECT_EQ(run.app->SetRunningStatus(2), 1);
    EXPECT_EQ(registry_text(L"StatusRunning"), L"NO");
    EXPECT_EQ(run.app->GetProgramPath(), wide(folder.programs));
}

TEST(Folders, HelpFolderBesideTheProgramIsFoundAndKept)
{
    ProgramFolder folder;
    StartedApp run(folder);
    ASSERT_TRUE(run.started);

    // A file matching first stops the search in that folder.
    std::ofstream(folder.programs / "Help.txt") << "x";
    EXPECT_EQ(run.app->GetHelpPath(), L"");
    // The file has to go before the folder is made; if it stayed, the search could meet it first
    // and stop again.
    fs::remove(folder.programs / "Help.txt");
    // Not found: searched again at the next call.
    fs::create_directories(folder.programs / "HELP_EN");
    // The path carries the folder's name as spelled on disk and ends with a slash.
    EXPECT_EQ(run.app->GetHelpPath(), wide(folder.programs) + L"/HELP_EN/");
    // Found once, kept even when the folder goes.
    fs::remove(folder.programs / "HELP_EN");
    EXPECT_EQ(run.app->GetHelpPath(), wide(folder.programs) + L"/HELP_EN/");
}

TEST(Folders, CoordinateSystemNamesAreKeptAndOnlyAnEmptyOneIsReplaced)
{
    ProgramFolder folder;
    StartedApp run(folder);
    CKestrovaApp& app = *run.app;

    app.SetDatumHorz(L"CA83-III");
    EXPECT_EQ(app.GetDefaultCoordSysName(), L"CA83-III");
    app.SetDatumHorz(L"");
    // Both the getter and the member are checked, so the fallback must be stored and not merely
    // returned.
    EXPECT_EQ(app.GetDefaultCoordSysName(), L"UTM83-11");
    EXPECT_EQ(app.m_datumHorz, L"UTM83-11");

    app.SetGeoCalcHorz1(L"");
    app.SetGeoCalcHorz2(L"LL84");
    EXPECT_EQ(app.GetGeoCalcHorz1(), L"UTM83-11");
    EXPECT_EQ(app.GetGeoCalcHorz2(), L"LL84");
    // Vertical systems are not checked.
    app.SetGeoCalcVert1(L"");
    app.SetDatumVert(L"NAVD88");
    EXPECT_EQ(app.GetGeoCalcVert1(), L"");
    EXPECT_EQ(app.GetDatumVert(), L"NAVD88");
}

TEST(Folders, ResetDefaultsTouchesOwnedObjectsOnlyWhenAsked)
{
    ProgramFolder folder;
    StartedApp run(folder);
    CKestrovaApp& app = *run.app;
    ASSERT_NE(app.GetSurveyUtility(), nullptr);

    // The values set here differ from the defaults expected further down (unit 1, port -1), so a
    // kept value and a reset one cannot be confused.
    app.GetSurveyUtility()->SetLengthUnit(0, 4);
    // This is a local copy; the new port reaches the instrument through SetPortSettings.
    PortSettings port = app.GetT2()->GetPortSettings(0);
    port.m_port = 7;
    app.GetT2()->SetPortSettings(port, 0);
    app.m_mapColour = 1;
    app.SetDatumHorz(L"CA83-III");
    app.GetUserCoordSysList()->push_back(L"LL84");
    app.ResetDefaults(0);
    EXPECT_EQ(app.GetSurveyUtility()->GetLengthUnit(0), 4);
    EXPECT_EQ(app.GetT2()->GetPortSettings(0).m_port, 7);
    // The heads-up display is made to take its font size again.
    EXPECT_EQ(app.IsHudFontSizeChanged(), 1);
    EXPECT_EQ(app.m_mapColour, 2);
    EXPECT_EQ(app.m_datumHorz, L"UTM83-11");
    EXPECT_EQ(app.GetInstType(), 64u);
    // The size is asserted first because front() on an empty vector is undefined. One entry also
    // proves that the added LL84 was dropped.
    ASSERT_EQ(app.GetUserCoordSysList()->size(), 1u);
    EXPECT_EQ(app.GetUserCoordSysList()->front(), L"UTM83-11");

    app.ResetDefaults(1);
    EXPECT_EQ(app.GetSurveyUtility()->GetLengthUnit(0), 1);
    // The profile's instrument port back to "none chosen".
    EXPECT_EQ(app.GetT2()->GetPortSettings(0).m_port, -1);
}

// Imitates the Linux power supply layout: one subfolder per supply, holding small text files named
// type, capacity and status.
class Battery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name into its argument, so this must be a writable array.
        char tmpl[] = "/tmp/kvbatXXXXXX";
        root = fs::path(mkdtemp(tmpl));
        kv::os::set_power_supply_folder(root.string());
    }
    void TearDown() override
    {
        // The override is changed before the folder is deleted, so it does not go on naming a
        // removed path. The error_code form of remove_all reports file errors instead of throwing.
        kv::os::set_power_supply_folder("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // An empty capacity or status writes no file, but it does not delete one left by an earlier
    // call for the same name. Files that are written replace their old content.
    void supply(const std::string& name, const std::string& type, const std::string& capacity,
                const std::string& status)
    {
        fs::create_directories(root / name);
        std::ofstream(root / name / "type") << type << "\n";
        if (!capacity.empty())
            std::ofstream(root / name / "capacity") << capacity << "\n";
        if (!status.empty())
            std::ofstream(root / name / "status") << status << "\n";
    }
    fs::path root;
};

TEST_F(Battery, TextAndNumberFollowTheSystemStatus)
{
    ProgramFolder folder;
    StartedApp run(folder);
    CKestrovaApp& app = *run.app;
    CString text;

    // No supply information at all: unknown.
    kv::os::set_power_supply_folder((root / "missing").string());
    EXPECT_EQ(app.GetBatteryStatus(&text), 255);
    EXPECT_EQ(text, L"The data collector battery is in an unknown state.");
    kv::os::set_power_supply_folder(root.string());

    CString expected;
    supply("BAT0", "Battery", "80", "Discharging");
    // Kept for the charging case below, where the same percentage sentence follows the charging
    // text.
    expected.Format(CLoadStr(22052), 80);
    EXPECT_EQ(app.GetBatteryStatus(&text), 1);
    EXPECT_EQ(text, expected);

    // Charging and high with a known percentage: charging text, then the
    // percentage; the number is the charging bit alone.
    supply("BAT0", "Battery", "80", "Charging");
    // High (1) and charging (8) together would make 9; the result expected here is 8.
    EXPECT_EQ(app.GetBatteryStatus(&text), 8);
    EXPECT_EQ(text, CString(CLoadStr(22051)) + expected);

    // Charging with an unknown percentage: the charging text alone.
    fs::remove(root / "BAT0" / "capacity");
    // The text pointer may be null when just the number is wanted.
    EXPECT_EQ(app.GetBatteryStatus(nullptr), 8);
    EXPECT_EQ(app.GetBatteryStatus(&text), 8);
    EXPECT_EQ(text, CString(CLoadStr(22051)));

    // Mains power only: no battery.
    fs::remove_all(root / "BAT0");
    supply("AC", "Mains", "", "");
    EXPECT_EQ(app.GetBatteryStatus(&text), 128);
    EXPECT_EQ(text, CString(CLoadStr(22056)));
}

TEST(Folders, EmptiedCoordinateSystemListGetsTheFallbackAgain)
{
    ProgramFolder folder;
    StartedApp run(folder);
    std::vector<CString>* list = run.app->GetCoordSysList();
    ASSERT_NE(list, nullptr);
    list->clear();
    // This call also refills the emptied list in place, which is why the old pointer shows the
    // fallback on the next line.
    ASSERT_EQ(run.app->GetCoordSysList(), list) << "the list is shared, not copied";
    EXPECT_EQ(*list, (std::vector<CString>{L"UTM83-11"}));
    list->assign({L"CA83-III", L"LL84"});
    EXPECT_EQ(run.app->GetCoordSysList()->size(), 2u);

    // Starts non-empty, so a result that merely echoed the key would fail the comparison.
    CString key = L"old";
    EXPECT_EQ(run.app->GetCoordSysName(key), L"");
    run.app->SetCoordSysName(L"CA83-III");
    EXPECT_EQ(run.app->GetCoordSysName(key), L"CA83-III");
    // A project system the dictionaries have lost is kept as applied, never
    // swapped for another one.
    run.app->SetCoordSysName(L"LOST:1");
    EXPECT_EQ(run.app->GetCoordSysName(key), L"LOST:1");
    // Asked twice, because the first call could have replaced the name after returning it.
    EXPECT_EQ(run.app->GetCoordSysName(key), L"LOST:1");
    run.app->SetDatumHorz(L"LOST:2");
    EXPECT_EQ(run.app->GetDefaultCoordSysName(), L"LOST:2");
}
