#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../nvtools/support/TempDir.h"
#include "app/gnss/G2.h"

namespace fs = std::filesystem;

namespace {

const char* kTwoRovers =
    "[INSTRUMENT]\n"
    "GNSSProfileRov=2\n"
    "GNSSProfileDem=0\n"
    "[GNSS01]\n"
    "GNSSProfile=Caster rover\n"
    "GNSSModel=1048640\n"
    "GNSSMode=4\n"
    "Port=2\n"
    "Baud=38400\n"
    "AntModel=115\n"
    "AntHeight=1.8\n"
    "NTRIPIPAddress=caster.example.org\n"
    "NTRIPPort=2101\n"
    "NTRIPUsername=u1\n"
    "NTRIPPassword=p1\n"
    "NTRIPCasterMountpoint=MSM\n"
    "NTRIPCasterNMEA=YES\n"
    "InternetAPN=\n"
    "InternetUsername=kept-only-with-the-apn\n"
    "GSMAPN=apn.example\n"
    "GSMUsername=gsmuser\n"
    "GSMPassword=gsmpass\n"
    "Tolerance=1\n"
    "Tolerance1Desc=Loose\n"
    "Tolerance1PPTime4SV=0\n"
    "Tolerance2PPTime4SV=45\n"
    "Tolerance2RealTime=NO\n"
    "[GNSS02]\n"
    "GNSSProfile=Network rover\n"
    "GNSSMode=4\n"
    "NetworkIPAddress=10.0.0.9\n"
    "NetworkPort=9000\n"
    "NetworkNMEA=YES\n"
    "CorrectionMsg=2\n"
    "MobileATInit3=AT+CGDCONT\n"
    "[GNSS04]\n"
    "GNSSProfile=After a gap\n";

struct Migration : ::testing::Test {
    TempDir dir;
    G2 g2;
    CGPSConfig& config = *g2.GetConfig();
    G2CorrectionServerList& servers = *g2.GetCorrectionServers();

    CString Ini(const std::string& text)
    {
        const fs::path path = fs::path(dir.path()) / "Norvix.ini";
        std::ofstream(path, std::ios::binary) << text;
        return CString::FromUtf8(path.string());
    }
    void Migrate(const std::string& text) { config.MigrateIni(Ini(text), nullptr, &servers); }
};

}  // namespace

TEST_F(Migration, OldProfilesReplaceTheSetAndTheirCastersBecomeServers)
{
    Migrate(kTwoRovers);
    ASSERT_EQ(config.GetProfileCount(), 2);
    const structProfileG2& caster = *config.GetProfile(0);
    const structProfileG2& network = *config.GetProfile(1);
    EXPECT_EQ(caster.Description, CString(L"Caster rover"));
    EXPECT_EQ(caster.Model, 0x100040u);
    EXPECT_EQ(caster.Port.m_port, 2);
    EXPECT_DOUBLE_EQ(caster.Antenna.Height, 1.8);
    EXPECT_EQ(caster.NTRIP.CasterNMEA, 1);
    EXPECT_STREQ(caster.NTRIP.Description, "User01");
    EXPECT_EQ(network.Model, 0x400001u) << "no model: the plain NMEA receiver";
    EXPECT_STREQ(network.Network.Description, "User02");
    EXPECT_STREQ(network.Mobile.ATDial3, "AT+CGDCONT");

    // An empty access point takes all three GSM values.
    EXPECT_STREQ(caster.GSM.APN, "apn.example");
    EXPECT_STREQ(caster.GSM.Username, "gsmuser");
    EXPECT_STREQ(caster.GSM.Password, "gsmpass");

    const structToleranceG2& loose = caster.Tolerances.Tolerance[0];
    EXPECT_EQ(caster.Tolerances.Selected_Tolerance, 1);
    EXPECT_EQ(loose.Description, CString(L"Loose"));
    EXPECT_EQ(loose.PPTime4SV, 30) << "0 means the default";
    EXPECT_EQ(loose.RealTime, 1) << "a missing switch is on";
    EXPECT_EQ(caster.Tolerances.Tolerance[1].PPTime4SV, 45);
    EXPECT_EQ(caster.Tolerances.Tolerance[1].RealTime, 0);
    EXPECT_EQ(caster.Tolerances.Tolerance[2].PPTime4SV, 30) << "missing, as 0";
    EXPECT_DOUBLE_EQ(loose.PDOP, 4.0) << "a missing limit keeps its default";
    EXPECT_EQ(caster.Reference.Latitude, -99999999.0) << "a missing position stays unknown";

    ASSERT_EQ(servers.GetCount(), 2);
    const G2CorrectionServer* ntrip = servers.GetOfType(0, 1);
    ASSERT_NE(ntrip, nullptr);
    EXPECT_EQ(ntrip->description, CString(L"User01"));
    EXPECT_EQ(ntrip->address, CString(L"caster.example.org"));
    EXPECT_EQ(ntrip->port, 2101);
    EXPECT_EQ(ntrip->username, CString(L"u1"));
    EXPECT_EQ(ntrip->mountpoint, CString(L"MSM"));
    const G2CorrectionServer* net = servers.GetOfType(0, 2);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->description, CString(L"User02"));
    EXPECT_EQ(net->gga, 1);
    EXPECT_EQ(net->messageFormat, 2);

    EXPECT_EQ(config.GetProfileIndexOfMode(4), 1);
    EXPECT_EQ(config.GetProfileIndexOfMode(32), -1);
    EXPECT_EQ(config.GetProfileIndexOfMode(16), -1) << "a missing key remembers none";
}

TEST_F(Migration, AServerListOfTheFileKeepsTheProfilesAsTheyAre)
{
    Migrate(std::string(kTwoRovers) + "[GNSS CORRECTION SERVERS]\nCount=0\n");
    ASSERT_EQ(config.GetProfileCount(), 2);
    EXPECT_EQ(servers.GetCount(), 0);
    EXPECT_STREQ(config.GetProfile(0)->NTRIP.Description, "");
}

TEST_F(Migration, NothingToTakeOverLeavesTheSet)
{
    const int before = config.GetProfileCount();
    for (const char* text : {"[SETTINGS]\nViewDebug=NO\n", "[GNSS01]\nGNSSProfile=No instrument group\n",
                             "[INSTRUMENT]\nType=0\n[GNSS02]\nGNSSProfile=No first group\n"}) {
        Migrate(text);
        EXPECT_EQ(config.GetProfileCount(), before) << text;
    }
    config.MigrateIni(CString::FromUtf8((fs::path(dir.path()) / "missing.ini").string()), nullptr, &servers);
    EXPECT_EQ(config.GetProfileCount(), before);
    EXPECT_EQ(servers.GetCount(), 0);
}
