// The total-station profile record through the driver's settings-file code:
// clamps on reading, the radio kind written as resolved, the older single
// port keys, and copying a profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "compute/config.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a folder of its own, where a settings file is written, loaded into a T2 driver,
// saved again and read back as text. The checks therefore cover both the values held in the
// profiles and the keys that reach the file. The config_ functions work on state shared by the
// whole process, so it is released after each save and again before the folder is deleted. The
// last test needs no file and works on profile objects directly.
struct ProfileFile : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kv_profilet2_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        config_freeAll();
        fs::remove_all(folder);
    }
    fs::path Write(const std::string& text)
    {
        const fs::path path = fs::path(folder) / "norvix.ini";
        // Binary mode keeps the \r\n pairs as given. The temporary stream closes at the end of
        // this statement, so the file is complete before a test loads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The groups the driver saved, as written to the file.
    std::string Saved(T2& t)
    {
        // SaveProfiles runs before the file is named and opened; only the later group write puts
        // the text into saved.ini, so the loaded file is not the one compared.
        t.SaveProfiles();
        const fs::path path = fs::path(folder) / "saved.ini";
        config_setIniFileName(path.wstring().c_str());
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_EQ(config_openIniFileForWrite(), 1);
        EXPECT_EQ(config_wrtAllGroupsToIniFile(), 1);
        config_freeAll();
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
};

}  // namespace

TEST_F(ProfileFile, ClampsRadioKindsAndTheOlderPortKey)
{
    // The first group mixes the older Port and Baud keys with Port2 keys, the second has numbered
    // ports only, and the third has no ports. Make&Model 65600 is 0x10040 and 65544 is 0x10008,
    // the codes passed to the radio calls below.
    const fs::path ini = Write(
        "[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=1\r\n"
        "[TOTALSTATION01]\r\nProfile=Robot\r\nMake&Model=65600\r\nPort=4\r\nBaud=9600\r\n"
        "Port2Port=6\r\nPort2Baud=4800\r\nLevelSecDiv=45\r\nLevelTolerance=1.01\r\nRadioConnection=8\r\n"
        "[TOTALSTATION02]\r\nProfile=Radio auto\r\nMake&Model=65600\r\nPort1Port=2\r\nPort2Port=5\r\n"
        "LevelSecDiv=60\r\nLevelTolerance=3.0005\r\nRadioConnection=0\r\n"
        "[TOTALSTATION03]\r\nProfile=Plain auto\r\nMake&Model=65544\r\nRadioConnection=0\r\n"
        "LevelTolerance=7\r\n");
    T2 t;
    t.LoadProfiles(ini.wstring().c_str(), nullptr);
    ASSERT_EQ(t.GetProfileCount(), 3);

    const CProfileT2& legacy = *t.GetProfileAt(0);
    EXPECT_EQ(legacy.GetPort(0)->m_port, 4);
    // The older key fills the instrument port alone.
    EXPECT_EQ(legacy.GetPort(1)->m_port, -1);
    // Baud=9600 reaches both ports, while Port2Port=6 and Port2Baud=4800 in the same group are
    // ignored.
    EXPECT_EQ(legacy.GetPort(1)->m_baud, 9600u);
    // A refused value gives the default, not the nearest limit: 45 becomes 30 here, and a
    // tolerance of 1.01 becomes 6.0.
    EXPECT_EQ(legacy.GetLevelSecDiv(), 30);
    EXPECT_DOUBLE_EQ(legacy.GetLevelTolerance(), 6.0);  // 1.01 passes the setter only
    EXPECT_EQ(legacy.GetRadio().GetConnection(), 8);     // until it is resolved

    const CProfileT2& numbered = *t.GetProfileAt(1);
    EXPECT_EQ(numbered.GetPort(0)->m_port, 2);
    EXPECT_EQ(numbered.GetPort(1)->m_port, 5);
    EXPECT_EQ(numbered.GetLevelSecDiv(), 60);
    EXPECT_DOUBLE_EQ(numbered.GetLevelTolerance(), 3.0005);
    EXPECT_DOUBLE_EQ(t.GetProfileAt(2)->GetLevelTolerance(), 6.0);

    const std::string saved = Saved(t);
    // Cuts the text from one group header to the next bracket, so a key found in the result
    // belongs to that group.
    const auto group = [&](const char* name) {
        const size_t at = saved.find(name);
        EXPECT_NE(at, std::string::npos) << name;
        const size_t end = saved.find("[", at + 1);
        return saved.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const std::string first = group("[TOTALSTATION01]");
    EXPECT_NE(first.find("RadioConnection=1"), std::string::npos);
    EXPECT_NE(first.find("LevelSecDiv=30"), std::string::npos);
    EXPECT_NE(first.find("Port1Port=4"), std::string::npos);
    // The leading newline matters, since "Port1Port=4" also contains "Port=".
    EXPECT_EQ(first.find("\nPort="), std::string::npos);  // always the numbered keys
    EXPECT_NE(group("[TOTALSTATION02]").find("RadioConnection=1"), std::string::npos);
    EXPECT_NE(group("[TOTALSTATION03]").find("RadioConnection=1"), std::string::npos);

    // Resolving: a robot with a built-in radio option turns automatic into
    // plain for good; another model stays automatic.
    CRadio robot = numbered.GetRadio();
    EXPECT_EQ(robot.Resolve(0x10040), 1);
    EXPECT_EQ(robot.GetConnection(), 1);
    // This copy is taken after the save, so the 0 below also shows that writing RadioConnection=1
    // left the profile itself on automatic.
    CRadio plain = t.GetProfileAt(2)->GetRadio();
    EXPECT_EQ(plain.GetEffectiveConnection(0x10008), 1);
    EXPECT_EQ(plain.GetConnection(), 0);
}

TEST(ProfileT2, DefaultsCopiesAndPorts)
{
    CProfileT2 p;
    // Only indexes 0 and 1 exist; others give null, so callers must check before using the
    // pointer.
    EXPECT_EQ(p.GetPort(2), nullptr);
    EXPECT_EQ(p.GetPort(-1), nullptr);
    EXPECT_EQ(p.GetPort(0)->m_port, -1);
    EXPECT_EQ(p.GetPort(1)->m_port, -1);

    // This also gives the copy below something to overwrite: port 70 has to go back to -1, because
    // the source never had a port.
    p.SetRanvexDefaults();
    EXPECT_EQ(p.m_modelCode, 0x20000001u);
    EXPECT_EQ(p.GetPort(0)->m_port, 70);
    EXPECT_EQ(p.GetPort(0)->m_baud, 115200u);

    CProfileT2 other;
    other.m_name = L"Copied";
    other.m_edmModeIndex = 5;
    other.SetLevelSecDiv(20);
    p.m_edmModeIndex = 2;
    p.Assign(other);
    EXPECT_EQ(p.m_name, L"Copied");
    EXPECT_EQ(p.GetLevelSecDiv(), 20);
    EXPECT_EQ(p.m_edmModeIndex, 2);  // the running EDM mode stays
    EXPECT_EQ(p.GetPort(0)->m_port, -1);

    p.Reset();
    EXPECT_TRUE(p.m_name.IsEmpty());
    EXPECT_EQ(p.m_modelCode, 0u);
    EXPECT_EQ(p.GetLevelSecDiv(), 30);
    EXPECT_DOUBLE_EQ(p.GetLevelTolerance(), 6.0);

    T2 driver;
    // The added profile becomes the current one and already carries port 70, as after
    // SetRanvexDefaults.
    driver.AddProfile(L"Laser", 1);
    EXPECT_EQ(driver.GetProfile()->GetPort(0)->m_port, 70);
}
