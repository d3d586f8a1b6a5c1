// Instrument profiles in the settings file: reading old and new groups,
// keys that are missing, writing them back byte for byte, and the profile
// list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"

namespace {

namespace fs = std::filesystem;

// The folder comes from the build through KV_TEST_DATA_DIR. Fixtures are shared between tests and
// must only be read; output goes to a TempFolder.
fs::path Fixture(const char* name) { return fs::path(KV_TEST_DATA_DIR) / "totalstation" / name; }

std::string ReadAll(const fs::path& path)
{
    // Binary, so that line ends reach the byte comparison untranslated. A file that cannot be
    // opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Must be created inside a running test, since the name is taken from current_test_info. With the
// process id it keeps tests run in parallel out of each other's folders.
struct TempFolder {
    TempFolder()
    {
        path = fs::temp_directory_path() /
               ("kv_t2_profiles_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// What SaveProfiles put into the configuration, written to file.
void WriteConfiguration(const fs::path& file)
{
    // The configuration is global state shared by all tests. The name must be set before the file
    // is opened, and the groups are freed last so that they do not reach the next load.
    config_setIniFileName(file.wstring().c_str());
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    config_freeAll();
}

}  // namespace

TEST(Profiles, OldFileWithSinglePortKeysAndMissingKeys)
{
    T2 t;
    t.LoadProfiles(Fixture("profiles_old.ini").wstring().c_str(), nullptr);
    // TOTALSTATION02 is missing: the loop ends there, 03 is never read.
    ASSERT_EQ(t.GetProfileCount(), 1);
    EXPECT_EQ(t.GetLoadedInstType(), 2u);
    EXPECT_EQ(t.GetProfileName(), L"Old robot");
    // No version number: the older numbering of 0x10010.
    EXPECT_EQ(t.GetModelCode(), 0x10008u);
    // Row 10 of the model table is 0x10008, while 0x10010 itself is row 8; the newer fixture in
    // the next test keeps 0x10010 unchanged.
    EXPECT_EQ(t.GetModelIndex(), 10);
    const PortSettings& port = t.GetPortSettings(0);
    EXPECT_EQ(port.m_port, 3);
    EXPECT_EQ(port.m_baud, 19200u);
    // Only a number: it names the device until the first connection.
    EXPECT_EQ(port.m_device, L"");
    // The old file knows a single port, so the second stays at -1, none chosen.
    EXPECT_EQ(t.GetPortSettings(1).m_port, -1);
    const CProfileT2& p = *t.GetProfile();
    EXPECT_DOUBLE_EQ(p.m_prismOffsetFS, 0.0344);
    EXPECT_DOUBLE_EQ(p.m_edmDistMax, 2500.0);
    // Missing keys keep the defaults: no unset value as a prism constant,
    // a distance limit or a tolerance.
    EXPECT_DOUBLE_EQ(p.m_prismOffsetBS, 0.0);
    EXPECT_DOUBLE_EQ(p.m_prismOffsetRL, 0.0);
    EXPECT_DOUBLE_EQ(p.m_edmDistMin, 0.0);
    EXPECT_DOUBLE_EQ(p.m_edmDistStdDev, 0.01);
    EXPECT_DOUBLE_EQ(p.m_toleranceHorzAngle, 30.0);
    EXPECT_DOUBLE_EQ(p.m_toleranceDistance, 0.01);
    EXPECT_DOUBLE_EQ(p.m_targetHeightTemp, 0.0);
    EXPECT_EQ(p.m_prismOffsetApply, 1);
    EXPECT_EQ(p.m_guideLightLevel, 3);
    EXPECT_DOUBLE_EQ(p.GetHeightPresets().GetHeight(1), 0.1);
    EXPECT_DOUBLE_EQ(p.GetSearchSettings().centerVert, 90.0);
    // Clamps on reading.
    EXPECT_EQ(p.GetLevelSecDiv(), 30);
    // 30, 6.0 and 1 are the replacements for values out of range; LevelAndRadioClamps goes through
    // the rules one by one.
    EXPECT_DOUBLE_EQ(p.GetLevelTolerance(), 6.0);
    EXPECT_EQ(p.GetRadio().GetConnection(), 1);
}

TEST(Profiles, NewFileKeepsItsCodesAndBothPorts)
{
    T2 t;
    t.LoadProfiles(Fixture("profiles_new.ini").wstring().c_str(), nullptr);
    ASSERT_EQ(t.GetProfileCount(), 2);
    // TotalStationProfile=2: the second is current.
    EXPECT_EQ(t.GetProfileIndex(), 1);
    EXPECT_EQ(t.GetLaserProfileIndex(), -1);
    EXPECT_EQ(t.GetProfileName(), L"Robot on radio");
    EXPECT_EQ(t.GetModelCode(), 0x10001u);
    EXPECT_EQ(t.GetPortSettings(1).m_port, 3);
    EXPECT_EQ(t.GetPortSettings(1).m_parity, 2);
    EXPECT_EQ(t.GetPortSettings(1).m_stopBits, 2);
    EXPECT_DOUBLE_EQ(t.GetProfile()->m_targetHeightTemp, 2.1);

    // Read straight from the list without selecting it, so the second profile stays the current
    // one until SelectProfile below.
    const CProfileT2& first = *t.GetProfileAt(0);
    EXPECT_EQ(first.m_modelCode, 0x10010u);
    EXPECT_EQ(first.GetPort(0)->m_port, 2);
    EXPECT_EQ(first.GetPort(0)->m_baud, 115200u);
    // The device the port last reached, whatever number it has today.
    EXPECT_EQ(first.GetPort(0)->m_device, L"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_AB0WALK1-if00-port0");
    EXPECT_EQ(first.GetPort(1)->m_device, L"");
    EXPECT_DOUBLE_EQ(first.m_prismOffsetFS, -0.0344);
    EXPECT_EQ(first.m_prismOffsetApply, 0);
    EXPECT_EQ(first.m_edmTimeOut, 12);
    EXPECT_EQ(first.m_guideLightLevel, 2);
    EXPECT_DOUBLE_EQ(first.m_edmDistMin, 0.5);
    EXPECT_DOUBLE_EQ(first.m_toleranceVertAngle, 25.0);
    EXPECT_EQ(first.GetSearchSettings().searchMode, 64);
    EXPECT_EQ(first.GetSearchSettings().autoSearch, 1);
    EXPECT_DOUBLE_EQ(first.GetSearchSettings().centerVert, 85.0);
    EXPECT_EQ(first.GetRadio().GetConnection(), 3);
    EXPECT_EQ(first.GetRadio().GetChannel(), 4);
    EXPECT_DOUBLE_EQ(first.GetHeightPresets().GetHeight(3), 2.0);
    EXPECT_EQ(first.GetHeightPresets().GetMode(), 2);
    EXPECT_EQ(first.GetHeightPresets().GetAutoLocation(0), 0);
    EXPECT_EQ(first.m_userAtInstrument, 0);
    EXPECT_EQ(first.GetLevelSecDiv(), 20);
    EXPECT_DOUBLE_EQ(first.GetLevelTolerance(), 3.0);
    EXPECT_EQ(first.GetCheckLevel(), 1);
    EXPECT_EQ(first.GetForesightIndex(), 4);
    EXPECT_EQ(first.GetBacksightIndex(), 5);

    // Selecting the first makes its model current.
    EXPECT_EQ(t.SelectProfile(0), 1);
    EXPECT_EQ(t.GetModelCode(), 0x10010u);
    EXPECT_EQ(t.GetForesightTargetIndex(), 4);
    // With two profiles the valid numbers are 0 and 1. The refused call leaves the first profile
    // current.
    EXPECT_EQ(t.SelectProfile(2), 0);
    EXPECT_EQ(t.GetProfileName(), L"Builder");
}

TEST(Profiles, SavedByteForByteAndReadBackTheSame)
{
    TempFolder folder;
    T2 t;
    t.LoadProfiles(Fixture("profiles_new.ini").wstring().c_str(), nullptr);
    ASSERT_EQ(t.GetProfileCount(), 2);
    // A change to the current profile is stored back before saving.
    t.GetProfile()->m_targetHeightTemp = 1.8;
    // The settings writer keeps the version beside the profiles.
    config_setItemValue(L"VERSION", L"VersionNumber", L"3.0.1");
    // Only fills the configuration in memory; WriteConfiguration then puts it on disk and empties
    // it.
    t.SaveProfiles();
    const fs::path saved = folder.path / "Norvix.ini";
    WriteConfiguration(saved);
    // Comparing whole files covers the order of groups and keys, the number format and the line
    // ends, not just the values.
    EXPECT_EQ(ReadAll(saved), ReadAll(Fixture("profiles_saved.ini")));

    T2 again;
    again.LoadProfiles(saved.wstring().c_str(), nullptr);
    ASSERT_EQ(again.GetProfileCount(), 2);
    EXPECT_EQ(again.GetProfileIndex(), 1);
    // Each profile keeps its own temporary target height.
    EXPECT_DOUBLE_EQ(again.GetProfileAt(0)->m_targetHeightTemp, 1.65);
    EXPECT_DOUBLE_EQ(again.GetProfileAt(1)->m_targetHeightTemp, 1.8);
    // Needed again because WriteConfiguration freed the configuration together with this key;
    // without it the second file would lack the version.
    config_setItemValue(L"VERSION", L"VersionNumber", L"3.0.1");
    again.SaveProfiles();
    const fs::path resaved = folder.path / "Again.ini";
    WriteConfiguration(resaved);
    // Loading and saving once more must change nothing, so no value may be rounded or dropped on
    // the way.
    EXPECT_EQ(ReadAll(resaved), ReadAll(saved));
}

TEST(Profiles, AnEmptyListIsSavedWithOneSampleProfile)
{
    TempFolder folder;
    T2 t;
    ASSERT_EQ(t.GetProfileCount(), 0);
    t.SaveProfiles();
    // Saving changes the driver as well: the sample profile joins its list and is not merely
    // written out.
    EXPECT_EQ(t.GetProfileCount(), 1);
    EXPECT_STREQ(config_getItemValue(L"TOTALSTATION01", L"Profile"), L"Sample");
    // The stored number counts from 1, so 1 stands for index 0.
    EXPECT_EQ(config_getItemIntValue(L"INSTRUMENT", L"TotalStationProfile"), 1);
    EXPECT_EQ(config_ItemValid(L"TOTALSTATION02", L"Profile"), 0);
    // Nothing was written to disk here, so the configuration is emptied by hand for the tests that
    // follow.
    config_freeAll();
}

TEST(Profiles, AMissingFileKeepsTheDefaultProfile)
{
    T2 t;
    t.LoadProfiles(L"/nonexistent/kv/Norvix.ini", nullptr);
    EXPECT_EQ(t.GetProfileCount(), 0);
    EXPECT_EQ(t.GetModelCode(), T2::kNoModel);
}

TEST(Profiles, AddSelectStoreAndDelete)
{
    T2 t;
    t.AddProfile(L"One", 0);
    t.AddProfile(L"Laser", 1);
    ASSERT_EQ(t.GetProfileCount(), 2);
    // The second argument 1 makes a laser profile. Its code has no row in the model table, which
    // holds 0x20000002 of that make, but it does have a reply parser.
    EXPECT_EQ(t.GetProfileAt(1)->m_modelCode, 0x20000001u);
    EXPECT_EQ(t.GetProfileAt(1)->GetPort(0)->m_port, 70);
    // Adding a profile makes it the current one.
    EXPECT_EQ(t.GetProfileIndex(), 1);
    t.SelectProfile(0);
    t.SetLimitValue(123.0, 2);
    // Limit 2 is the longest EDM distance. Storing copies it into the selected entry, and the
    // other profile keeps its 10000.
    t.StoreCurrentProfile();
    EXPECT_DOUBLE_EQ(t.GetProfileAt(0)->m_edmDistMax, 123.0);
    EXPECT_DOUBLE_EQ(t.GetProfileAt(1)->m_edmDistMax, 10000.0);
    t.DeleteProfile(0);
    ASSERT_EQ(t.GetProfileCount(), 1);
    // The current profile was the one deleted, and the remaining one takes its place.
    EXPECT_EQ(t.GetProfileName(), L"Laser");
    t.DeleteAllProfiles();
    EXPECT_EQ(t.GetProfileCount(), 0);
}

TEST(Profiles, LevelAndRadioClamps)
{
    CProfileT2 p;
    // The accepted range is above 1.0 and up to 6.0 inclusive: 1.0 is replaced, 1.01 and 6.0 are
    // not. The setter returns 1 when it replaced the value.
    const struct {
        double in, out;
        int replaced;
    } tolerances[] = {{1.0, 6.0, 1}, {1.01, 1.01, 0}, {6.0, 6.0, 0}, {6.5, 6.0, 1}, {-2.0, 6.0, 1}};
    for (const auto& c : tolerances) {
        EXPECT_EQ(p.SetLevelTolerance(c.in), c.replaced) << c.in;
        p.SetLevelTolerance(c.in);
    }
    // Stored 1.01 reads as 6.0: only 2, 3, 4 and 6 are levels of the vial.
    p.SetLevelTolerance(1.01);
    EXPECT_DOUBLE_EQ(p.GetLevelTolerance(), 6.0);
    p.SetLevelTolerance(4.0);
    EXPECT_DOUBLE_EQ(p.GetLevelTolerance(), 4.0);
    for (int v : {20, 30, 60}) {
        p.SetLevelSecDiv(v);
        EXPECT_EQ(p.GetLevelSecDiv(), v);
    }
    p.SetLevelSecDiv(45);
    // 45 is not one of 20, 30 and 60 and becomes 30.
    EXPECT_EQ(p.GetLevelSecDiv(), 30);

    CRadio radio;
    radio.SetConnection(12);
    EXPECT_EQ(radio.GetConnection(), 1);
    radio.SetConnection(8);
    EXPECT_EQ(radio.GetEffectiveConnection(0x20001), 1);
    // Asking for the effective connection can change the stored one: after this query it is 1,
    // though 8 was set.
    EXPECT_EQ(radio.GetConnection(), 1);
    radio.SetConnection(0);
    EXPECT_EQ(radio.GetEffectiveConnection(0x20001), 1);
    // For 0x20001 a stored 0 is answered with 1 but left as it is; for 0x10001 just below the 1 is
    // written back. The order of these calls therefore matters.
    EXPECT_EQ(radio.GetConnection(), 0);
    EXPECT_EQ(radio.GetEffectiveConnection(0x10001), 1);
    EXPECT_EQ(radio.GetConnection(), 1);
    radio.SetConnection(5);
    EXPECT_EQ(radio.GetEffectiveConnection(0x10001), 5);
}
