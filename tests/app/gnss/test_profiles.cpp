#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"

namespace {

const structModelG2* Row(UINT code)
{
    for (int i = 0; i < g2models::RowCount(); ++i)
        if (g2models::Rows()[i].code == code)
            return &g2models::Rows()[i];
    return nullptr;
}

struct ProfileSet : ::testing::Test {
    CGPSConfig config;
    structProfileG2& active = config.GetActiveProfile();
};

}  // namespace

TEST(ModelTable, CopyFallsBackToTheLowestCodeOfTheBrand)
{
    CGPSConfig config;
    struct Case {
        UINT wanted, copied;
    };
    const Case cases[] = {
        {0x20000002, 0x20000002},  // an exact row
        {0x00100200, 0x00100001},  // a Davro bit no row has
        {0x00000005, 0x00010001},  // no brand: the lowest code of the table
        {0x80010004, 0x80010001},  // top-bit brand
    };
    for (const Case& c : cases) {
        config.CopyModelRecord(c.wanted);
        EXPECT_EQ(config.GetModel().code, c.copied) << std::hex << c.wanted;
    }
    // A brand without rows leaves the copy as it was.
    config.CopyModelRecord(0x00050000);
    EXPECT_EQ(config.GetModel().code, 0x80010001u);

    config.GetActiveProfile().Model = 0x00100040;
    config.RefreshModelRecord();
    EXPECT_STREQ(config.GetModel().name, L"LR15");
}

TEST(ModelTable, BrandsAndRowsAgree)
{
    ASSERT_EQ(g2models::BrandCount(), 26);
    std::set<UINT> brands;
    for (int b = 0; b < g2models::BrandCount(); ++b) {
        const G2Brand& brand = g2models::Brands()[b];
        EXPECT_TRUE(brands.insert(brand.code).second);
        EXPECT_EQ(CGPSConfig::IsBrandAvailable(4, brand.code), 1) << brand.name;
        // The demo mode has no receiver model at all.
        EXPECT_EQ(CGPSConfig::IsBrandAvailable(32, brand.code), 0) << brand.name;
    }
    for (int i = 0; i < g2models::RowCount(); ++i) {
        const structModelG2& row = g2models::Rows()[i];
        EXPECT_EQ(brands.count(CGPSConfig::GetBrand(row.code)), 1u) << std::hex << row.code;
        EXPECT_TRUE(row.modes == 0x14 || row.modes == 4) << std::hex << row.code;
        // Every solution service the receiver reports has a name.
        for (int g = 0; g < 3; ++g) {
            for (int k = 0; k < 3; ++k) {
                const UINT type = (g == 0 ? 256u : g == 1 ? 4096u : 65536u) << k;
                if (row.solutionTypes & type) {
                    EXPECT_NE(row.serviceGroups[g].names[k][0], 0) << std::hex << row.code << " " << type;
                }
            }
        }
    }
    EXPECT_EQ(CGPSConfig::IsBrandAvailable(16, 0x10000000), 1);
    EXPECT_EQ(CGPSConfig::IsBrandAvailable(16, 0x00040000), 0);
}

TEST(ModelTable, TheRowsGivenInFull)
{
    const structModelG2* lr15 = Row(0x00100040);
    ASSERT_NE(lr15, nullptr);
    EXPECT_STREQ(lr15->portLabels[2], L"Port 3");
    EXPECT_STREQ(lr15->batteryLabels[2], L"Battery Ext");
    EXPECT_STREQ(lr15->infoLabels[4], L"Boot Version");
    EXPECT_EQ(lr15->internalPorts, 8u);
    EXPECT_EQ(lr15->modemLinkPorts, 6u);
    EXPECT_STREQ(lr15->baudChoices, "00000001110001000000000000000000");
    EXPECT_STREQ(lr15->flowChoices, "10100000");
    EXPECT_EQ(lr15->radioTypes, 0x8000000u);
    EXPECT_EQ(lr15->internetModes, 0x1Cu);
    EXPECT_EQ(lr15->logOptions[4], 1);
    EXPECT_STREQ(lr15->serviceGroups[1].names[2], L"zRTK");
    EXPECT_EQ(lr15->solutionTypes, 0xC028u);

    const structModelG2* nmea = Row(0x00400001);
    ASSERT_NE(nmea, nullptr);
    EXPECT_STREQ(nmea->portLabels[0], L"Data Port");
    EXPECT_EQ(nmea->modemLinkPorts, 2u);
    EXPECT_EQ(nmea->modemPortChoices, 3u);
    EXPECT_EQ(nmea->stationIdRover, 1);
    EXPECT_EQ(nmea->parityChoice, 0);

    const structModelG2* ht = Row(0x20000001);
    ASSERT_NE(ht, nullptr);
    EXPECT_EQ(ht->autoBaud, 115200);
    EXPECT_STREQ(ht->infoLabels[0], L"H/W / Ser# / Rev#");
    EXPECT_STREQ(ht->infoLabels[7], L"BLUETOOTH Version");
    EXPECT_STREQ(ht->moreInfoLabels[0], L"GPS License Options");
    EXPECT_STREQ(ht->moreInfoLabels[10], L"Network RTK");
    EXPECT_EQ(ht->serviceGroups[2].rawQuality[1], 4);
    EXPECT_EQ(ht->solutionTypes, 0xDB68u);

    int autoSet = 0;
    for (int i = 0; i < g2models::RowCount(); ++i)
        autoSet += g2models::Rows()[i].autoBaud == 115200;
    EXPECT_EQ(autoSet, 3);
}

TEST(ModelTable, CapabilityStringsAndPortBits)
{
    EXPECT_EQ(CGPSConfig::HasCapability("0100", 1), 1);
    EXPECT_EQ(CGPSConfig::HasCapability("0100", 0), 0);
    EXPECT_EQ(CGPSConfig::HasCapability("0000", 4), 0);
    EXPECT_EQ(CGPSConfig::HasCapability("1", -1), 0);
    EXPECT_EQ(CGPSConfig::HasCapability(nullptr, 0), 0);
    EXPECT_EQ(CGPSConfig::PortBit(0), 2u);
    EXPECT_EQ(CGPSConfig::PortBit(9), 1024u);
    EXPECT_EQ(CGPSConfig::PortBit(10), 1u);
    EXPECT_EQ(CGPSConfig::PortBit(-1), 1u);
}

TEST(SolutionTexts, ServicesByTheModelsNames)
{
    CGPSConfig config;
    config.CopyModelRecord(0x20000001);
    EXPECT_EQ(G2::SolutionTypeText(config.GetModel(), 256, 0), CString(L"Skyvane Single"));
    EXPECT_EQ(G2::SolutionTypeText(config.GetModel(), 16384, 1), CString(L"RTK-Q"));
    EXPECT_EQ(G2::SolutionTypeText(config.GetModel(), 262144, 0), CString(L"RTK Fixed (dual)"));
    EXPECT_EQ(G2::SolutionTypeText(config.GetModel(), 4, 1), CString(L"Manual"));
}

TEST_F(ProfileSet, AddingSelectsAndRemembersByMode)
{
    const int a = config.AddProfile(L"A", CGPSConfig::ModeRover);
    EXPECT_EQ(active.Description, CString(L"A"));
    EXPECT_EQ(config.GetProfileIndexOfMode(4), a);
    const int r = config.AddProfile(L"R", CGPSConfig::ModeReference);
    EXPECT_EQ(config.GetProfileIndexOfMode(16), r);
    EXPECT_EQ(config.GetProfileIndexOfMode(4), a);
    EXPECT_EQ(config.GetProfileIndexOfMode(2), -1);

    config.SelectProfileOfMode(4);
    EXPECT_EQ(active.Description, CString(L"A"));
    config.SelectProfile(17);  // outside the list: nothing
    EXPECT_EQ(active.Description, CString(L"A"));
}

TEST_F(ProfileSet, TheActiveProfileGoesBackOnlyUnderItsOwnName)
{
    config.AddProfile(L"A", CGPSConfig::ModeRover);
    active.Antenna.Height = 1.8;
    config.StoreActiveProfile();
    EXPECT_DOUBLE_EQ(config.GetProfile(0)->Antenna.Height, 1.8);

    active.Description = L"B";
    active.Antenna.Height = 2.2;
    config.StoreActiveProfile();
    EXPECT_EQ(config.GetProfile(0)->Description, CString(L"A"));
    EXPECT_DOUBLE_EQ(config.GetProfile(0)->Antenna.Height, 1.8);
}

TEST_F(ProfileSet, RemovingKeepsTheRememberedProfiles)
{
    config.AddProfile(L"R1", CGPSConfig::ModeRover);
    config.AddProfile(L"Ref", CGPSConfig::ModeReference);
    config.AddProfile(L"R2", CGPSConfig::ModeRover);
    config.SelectProfile(2);

    // An entry before the remembered ones goes: they still name R2 and Ref.
    config.RemoveProfile(0);
    EXPECT_EQ(config.GetProfileIndexOfMode(4), 1);
    EXPECT_EQ(config.GetProfileIndexOfMode(16), 0);
    config.SelectProfileOfMode(4);
    EXPECT_EQ(active.Description, CString(L"R2"));

    // The remembered rover itself goes: no rover is remembered, and the
    // reference profile is never picked for the rover.
    config.RemoveProfile(1);
    EXPECT_EQ(config.GetProfileIndexOfMode(4), -1);
    active.Description = L"unchanged";
    config.SelectProfileOfMode(4);
    EXPECT_EQ(active.Description, CString(L"unchanged"));
    config.RemoveProfile(5);
    EXPECT_EQ(config.GetProfileCount(), 1);
}

TEST_F(ProfileSet, ACopyOwnsEverything)
{
    structProfileG2 source;
    source.Description = L"Source";
    source.Port.m_btName = L"GQ-5";
    source.Tolerances.Tolerance[2].Description = L"Tight";
    SetChars(source.NTRIP.Password, "secret");
    structProfileG2 copy;
    copy.Assign(source);
    copy.Description = L"Copy";
    copy.Port.m_btName = L"Other";
    copy.Tolerances.Tolerance[2].Description = L"Loose";
    SetChars(copy.NTRIP.Password, "changed");
    EXPECT_EQ(source.Description, CString(L"Source"));
    EXPECT_EQ(source.Port.m_btName, CString(L"GQ-5"));
    EXPECT_EQ(source.Tolerances.Tolerance[2].Description, CString(L"Tight"));
    EXPECT_STREQ(source.NTRIP.Password, "secret");
}

TEST(FixedFields, ALongerValueIsCutToTheWidth)
{
    char field[8];
    SetChars(field, "0123456789");
    EXPECT_STREQ(field, "0123456");
    SetChars(field, nullptr);
    EXPECT_STREQ(field, "");
}

TEST_F(ProfileSet, ResetDefaults)
{
    active.Antenna.Height = 3;
    config.ResetActiveProfile();
    EXPECT_EQ(active.Model, 0x400001u);
    EXPECT_EQ(active.Mode, 1);
    EXPECT_EQ(active.Port.m_baud, 38400u);
    EXPECT_EQ(active.Correction.Port.m_baud, 38400u);
    EXPECT_EQ(active.Internet.Mode, 8);
    EXPECT_EQ(active.Mobile.DialRetry, 3);
    EXPECT_EQ(active.LBand.DatumRefYear, 2000);
    EXPECT_EQ(active.RawLogging.Rate, 16);
    const int solutions[3] = {8, 2048, 32768};
    const double limits[3] = {5.0, 0.1, 0.03};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(active.Tolerances.Tolerance[i].Solution, solutions[i]);
        EXPECT_DOUBLE_EQ(active.Tolerances.Tolerance[i].StdDevVert, limits[i]);
        EXPECT_EQ(active.Tolerances.Tolerance[i].PPTime4SV, 30);
    }
}

TEST_F(ProfileSet, ValidationForcesWhatTheModelAllows)
{
    struct Case {
        const char* what;
        UINT model;
        void (*set)(structProfileG2&);
        bool (*check)(const structProfileG2&);
    };
    const Case cases[] = {
        {"reference mode needs no better than autonomous", 0x00100040,
         [](structProfileG2& p) { p.Mode = 16; },
         [](const structProfileG2& p) {
             for (const auto& t : p.Tolerances.Tolerance)
                 if (t.Solution != 8)
                     return false;
             return true;
         }},
        {"a solution the receiver never reports", 0x00100001,
         [](structProfileG2& p) {
             p.Mode = 4;
             p.Tolerances.Tolerance[0].Solution = 0x4000;
         },
         [](const structProfileG2& p) { return p.Tolerances.Tolerance[0].Solution == 32768; }},
        {"a link the model lacks, also without link 1", 0x00010001,
         [](structProfileG2& p) { p.Correction.Mode = 16; }, [](const structProfileG2& p) { return p.Correction.Mode == 1; }},
        {"a radio the model lacks", 0x00100040,
         [](structProfileG2& p) {
             p.Correction.Mode = 4;
             p.Radio.Model = 2;
         },
         [](const structProfileG2& p) { return p.Correction.Mode == 1; }},
        {"the model's radio stays", 0x00100040,
         [](structProfileG2& p) {
             p.Correction.Mode = 4;
             p.Radio.Model = 0x8000000;
         },
         [](const structProfileG2& p) { return p.Correction.Mode == 4; }},
        {"an antenna the model does not offer", 0x00100040,
         [](structProfileG2& p) {
             p.Antenna.Model = 117;
             p.Antenna.ModelOffset = 1;
         },
         [](const structProfileG2& p) { return p.Antenna.Model == 115 && p.Antenna.ModelOffset == 0; }},
        {"the user antenna where offered", 0x00100040,
         [](structProfileG2& p) {
             p.Antenna.Model = 100;
             p.Antenna.ModelOffset = 0;
         },
         [](const structProfileG2& p) { return p.Antenna.Model == 100; }},
        {"an internet mode the model lacks takes the highest of 2, 4, 8", 0x00100040,
         [](structProfileG2& p) { p.Mobile.Mode = 128; }, [](const structProfileG2& p) { return p.Mobile.Mode == 8; }},
        {"a flow control the model lacks", 0x00100040,
         [](structProfileG2& p) { p.Correction.Port.m_flowControl = 1; },
         [](const structProfileG2& p) { return p.Correction.Port.m_flowControl == 0; }},
        {"a receiver port the model lacks", 0x00800004,
         [](structProfileG2& p) { p.PortID = 3; }, [](const structProfileG2& p) { return p.PortID == 0; }},
        {"no raw data, no post-processing", 0x00020001,
         [](structProfileG2& p) { p.CurrentTolerance().PostProcess = 1; },
         [](const structProfileG2& p) { return p.CurrentTolerance().PostProcess == 0; }},
    };
    for (const Case& c : cases) {
        config.ResetActiveProfile();
        active.Model = c.model;
        config.RefreshModelRecord();
        c.set(active);
        config.ValidateProfile();
        EXPECT_TRUE(c.check(active)) << c.what;
    }
}

TEST(DefaultProfiles, ByHandheldType)
{
    struct Case {
        int handheld;
        std::vector<CString> names;
    };
    const Case cases[] = {
        {0, {L"Demo", L"Rover Sample", L"Reference Sample"}},
        {17, {L"Demo", L"Q760", L"Rover Sample", L"Reference Sample"}},
        {1, {L"Demo", L"Internal GNSS", L"Rover Sample", L"Reference Sample"}},
        {11, {L"Demo", L"Internal GNSS", L"Rover Sample", L"Reference Sample"}},
        {18, {L"Demo", L"Internal GNSS", L"Rover Sample", L"Reference Sample"}},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        config.SetDefaults(c.handheld);
        ASSERT_EQ(config.GetProfileCount(), static_cast<int>(c.names.size())) << c.handheld;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(config.GetProfile(static_cast<int>(i))->Description, c.names[i]) << c.handheld;
        const int last = config.GetProfileCount() - 1;
        EXPECT_EQ(config.GetActiveProfile().Description, CString(L"Reference Sample"));
        EXPECT_EQ(config.GetProfileIndexOfMode(32), 0);
        EXPECT_EQ(config.GetProfileIndexOfMode(4), last - 1);
        EXPECT_EQ(config.GetProfileIndexOfMode(16), last);
    }

    CGPSConfig q760;
    q760.SetDefaults(17);
    EXPECT_EQ(q760.GetProfile(1)->Model, 0x30020u);
    EXPECT_EQ(q760.GetProfile(1)->Port.m_port, 5);
    EXPECT_EQ(q760.GetProfile(1)->Port.m_baud, 57600u);

    CGPSConfig internal;
    internal.SetDefaults(1);
    const structProfileG2& p = *internal.GetProfile(1);
    EXPECT_EQ(p.Port.m_port, 4);
    EXPECT_EQ(p.Port.m_baud, 0u);
    EXPECT_EQ(p.Tolerances.Tolerance[0].Solution, 8);
    for (int set : {1, 2}) {
        EXPECT_EQ(p.Tolerances.Tolerance[set].Solution, 32);
        EXPECT_DOUBLE_EQ(p.Tolerances.Tolerance[set].StdDevHorz, 2.0);
        EXPECT_DOUBLE_EQ(p.Tolerances.Tolerance[set].CorrectionAge, 5.0);
    }
}

TEST(Manager, BuiltWithTheDefaultProfiles)
{
    G2 g2;
    EXPECT_EQ(g2.GetConfig()->GetProfileCount(), 3);
    EXPECT_EQ(g2.GetProfileName(), CString(L"Reference Sample"));
    g2.GetConfig()->AddProfile(L"Mine", 4);
    g2.Disconnect(0);
    EXPECT_EQ(g2.GetConfig()->GetProfileCount(), 4) << "disconnecting keeps the profiles";
    g2.ResetState();
    EXPECT_EQ(g2.GetConfig()->GetProfileCount(), 3);
}
