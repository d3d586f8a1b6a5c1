/*
 * Checks the antenna list, the rules for adding to it, and the heights CGPSConfig reduces with it.
 * A height starts from the active profile, which names an antenna, one of its measure points and
 * the measured value; the antenna's offsets then turn it into a height at the L1 phase centre or
 * the reference point. Heights are in metres and offsets in millimetres. The user antenna, 100,
 * takes its offsets from the profile instead of the built-in values. The model table is held
 * against the list as well, so that its identifiers can be found there.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/GPSConfig.h"

namespace {

// GoogleTest makes a new fixture for each test, so changes to the list or profile do not carry
// over. The profile reference is bound from config and must stay declared after it.
struct Antennas : ::testing::Test {
    CGPSConfig config;
    structProfileG2& profile = config.GetActiveProfile();
    void Use(int antenna, int point, double height)
    {
        profile.Antenna.Model = antenna;
        profile.Antenna.ModelOffset = point;
        profile.Antenna.Height = height;
    }
};

}  // namespace

TEST_F(Antennas, TheBuiltInListInItsOrder)
{
    const G2AntennaList& list = *config.GetAntennaList();
    ASSERT_EQ(list.GetCount(), 91);
    EXPECT_EQ(list.IsValid(), 1);
    // The list keeps its own order, not a numeric one: 185 stands between 101 and 102.
    const int firsts[] = {100, 101, 185, 102, 103};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetAt(i)->id, firsts[i]);
    EXPECT_EQ(list.GetAt(90)->id, 190);

    const G2Antenna* user = list.FindById(100);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->userDefined, 1);
    ASSERT_EQ(user->GetOffsetCount(), 1);
    EXPECT_EQ(user->GetOffset(0)->name, CString(L""));

    const G2Antenna* triumph = list.FindById(114);
    ASSERT_EQ(triumph->GetOffsetCount(), 3);
    EXPECT_EQ(triumph->GetOffset(2)->name, CString(L"Bottom of UHF/GSM Antenna"));
    EXPECT_DOUBLE_EQ(triumph->GetOffset(2)->vertical, 182.0);
    EXPECT_EQ(list.FindById(173)->GetOffsetCount(), 3);
    EXPECT_EQ(list.FindById(176)->firmwareModel, 1);

    // Receivers and the raw-data log name an antenna by type and radome.
    EXPECT_EQ(list.FindById(114)->GetNgsId(), CString(L"JAV_TRIUMPH-1   NONE"));
    // Sixteen characters of type and four of radome, padded with blanks: 8 letters and digits plus
    // 12 blanks here. An antenna without a descriptor gives an empty string, not 20 blanks.
    EXPECT_EQ(list.FindById(127)->GetNgsId(), CString(L"DVRRA720            "));
    EXPECT_EQ(list.FindById(114)->ngsDescriptor.GetLength(), 80);
    EXPECT_EQ(list.FindById(147)->GetNgsId(), CString(L""));
    EXPECT_EQ(list.FindById(99), nullptr);
}

TEST_F(Antennas, ValidityNeedsUniqueIdentifiersOfAtLeast100)
{
    G2AntennaList list;
    // A new list already holds the built-in antennas, so it is emptied first.
    list.RemoveAll();
    EXPECT_EQ(list.IsValid(), 1);
    list.Add(150, L"A", 0, 0, 0, 0, L"", {L"Bottom of antenna mount", 0, 0});
    EXPECT_EQ(list.IsValid(), 1);
    list.Add(99, L"B", 0, 0, 0, 0, L"", {L"Bottom of antenna mount", 0, 0});
    EXPECT_EQ(list.IsValid(), 0);

    G2AntennaList builtIn;
    // 150 is already taken by a built-in antenna. Add accepts the second one, the list turns
    // invalid, and FindById still returns the earlier entry.
    builtIn.Add(150, L"Second 150", 0, 0, 0, 0, L"", {L"Bottom of antenna mount", 0, 0});
    EXPECT_EQ(builtIn.IsValid(), 0);
    EXPECT_EQ(builtIn.FindById(150)->name, CString(L"Q82"));
}

TEST_F(Antennas, FurtherPointsOnlyWhileEveryPointBeforeHasAName)
{
    G2AntennaList list;
    list.RemoveAll();
    // The first point counts even without a name. After it, counting stops at the first unnamed
    // point: "second" is kept, the empty third ends the list, and "fourth" is dropped.
    const G2Antenna* a = list.Add(200, L"A", 0, 0, 0, 0, L"", {L"", 0, 0}, {L"second", 1, 2}, {L"", 0, 0},
                                  {L"fourth", 3, 4});
    EXPECT_EQ(a->GetOffsetCount(), 2);
    const G2Antenna* b = list.Add(201, L"B", 0, 0, 0, 0, L"", {L"first", 0, 0}, {L"", 1, 2}, {L"third", 0, 0});
    EXPECT_EQ(b->GetOffsetCount(), 1);
}

TEST_F(Antennas, HeightsReducedToThePhaseCentreAndTheReferencePoint)
{
    struct Case {
        int antenna, point;
        double height;
        double measured, l1, arp;
    };
    // The expected values are rounded to seven decimals, hence the tolerance of 1e-7. In the first
    // case the L1 height is the reference height plus the 90.6 mm phase centre: 1.4367573 + 0.0906
    // = 1.5273573.
    const Case cases[] = {
        // Slant height to the grey cap, 89 mm off the axis and 60.6 mm above
        // the reference point: sqrt(1.5^2 - 0.089^2) - 0.0606.
        {101, 1, 1.5, 1.5, 1.5273573, 1.4367573},
        {117, 0, 2.0, 2.0, 2.0634, 2.0},
        // Shorter than the point's radius: no height can be reduced.
        {101, 1, 0.05, 0.05, 0.0, 0.0},
        // No such measure point, no such antenna.
        {101, 2, 1.5, 0.0, 0.0, 0.0},
        {99, 0, 1.5, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        Use(c.antenna, c.point, c.height);
        EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightMeasured), c.measured, 1e-7) << c.antenna << "/" << c.point;
        EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightL1), c.l1, 1e-7) << c.antenna << "/" << c.point;
        EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightARP), c.arp, 1e-7) << c.antenna << "/" << c.point;
        // A height type outside the three known ones gives 0, whatever the antenna.
        EXPECT_EQ(config.GetAntennaHeight(3), 0.0);
    }
}

TEST_F(Antennas, TheUserAntennaTakesTheActiveProfilesValues)
{
    Use(100, 0, 1.2);
    profile.Antenna.User0APCL1 = 70;
    profile.Antenna.User0OffsetVert = -30;
    profile.Antenna.User0OffsetHorz = 0;
    profile.Antenna.User0OffsetDesc = L"Top of pole";
    // 1.2 + 0.070 - 0.030 = 1.24 at the phase centre, and 1.2 - 0.030 = 1.17 at the reference
    // point. With no horizontal offset there is no slant to reduce.
    EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightL1), 1.24, 1e-12);
    EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightARP), 1.17, 1e-12);

    G2Antenna* current = config.GetAntennaList()->GetCurrentAntenna();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->id, 100);
    // The profile's single phase centre value serves for L2 too.
    EXPECT_DOUBLE_EQ(current->phaseCentreL2, 70.0);
    G2AntennaOffset* point = current->GetCurrentOffset();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->name, CString(L"Top of pole"));

    // Another profile's values show as soon as it is the active one.
    profile.Antenna.User0APCL1 = 10;
    EXPECT_DOUBLE_EQ(config.GetAntennaList()->GetCurrentAntenna()->phaseCentreL1, 10.0);
    // Only the user antenna is ever changed.
    G2Antenna* fixed = config.GetAntennaList()->FindById(117);
    // The profile holds 10 by now, so a wrongly applied user value would replace the 63.4.
    config.GetAntennaList()->ApplyUserValues(fixed);
    EXPECT_DOUBLE_EQ(fixed->phaseCentreL1, 63.4);
}

TEST_F(Antennas, EveryModelsAntennasAreInTheList)
{
    const structModelG2* rows = g2models::Rows();
    ASSERT_EQ(g2models::RowCount(), 65);
    int withUser = 0;
    std::set<UINT> codes;
    for (int i = 0; i < g2models::RowCount(); ++i) {
        const structModelG2& row = rows[i];
        EXPECT_TRUE(codes.insert(row.code).second) << std::hex << row.code;
        EXPECT_NE(row.antennaIds[0], 0) << std::hex << row.code;
        bool ended = false;
        // The identifiers fill a fixed array from the front and zeros pad the rest. A reader that
        // stops at the first 0 would miss one placed behind it.
        for (int id : row.antennaIds) {
            if (id == 0) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "an identifier after the end of the list, model " << std::hex << row.code;
            // The stream returns to decimal for the antenna, since list identifiers are written
            // that way elsewhere.
            EXPECT_NE(config.GetAntennaList()->FindById(id), nullptr) << std::hex << row.code << " antenna " << std::dec << id;
            if (id == 100)
                ++withUser;
        }
    }
    EXPECT_EQ(withUser, 62);
}

TEST_F(Antennas, HeightsAreTheSameBeforeAndAfterTheListIsMade)
{
    // A profile set that never made its list answers from the antenna made
    // alone; it must answer as the whole list does, for every built-in
    // antenna and point, the user antenna and unknown ones included.
    CGPSConfig listed;
    // This call makes the list, so it has to come before any height is asked of this config.
    const G2AntennaList& list = *listed.GetAntennaList();
    std::vector<int> ids = {99, -1, 0, 191};
    for (int i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetAt(i)->id);
    for (const int id : ids)
        for (int point = -1; point <= 4; ++point)
            for (const double height : {0.0, 0.05, 1.8}) {
                // New for each combination, so no earlier step can have made its list.
                CGPSConfig alone;
                for (CGPSConfig* c : {&alone, &listed}) {
                    auto& a = c->GetActiveProfile().Antenna;
                    a.Model = id;
                    a.ModelOffset = point;
                    // 0.05 m is shorter than the user antenna's 90 mm radius set below, so the
                    // case where no height can be reduced is covered too.
                    a.Height = height;
                    a.User0APCL1 = 70.0;
                    a.User0OffsetVert = -20.0;
                    a.User0OffsetHorz = 90.0;
                }
                // Compared for exact equality: both ways must do the same arithmetic, not just
                // come close.
                for (const int type : {CGPSConfig::HeightMeasured, CGPSConfig::HeightL1, CGPSConfig::HeightARP})
                    EXPECT_EQ(alone.GetAntennaHeight(type), listed.GetAntennaHeight(type))
                        << "antenna " << id << " point " << point << " height " << height << " type " << type;
            }
}

TEST_F(Antennas, AnAntennaChangedInTheListChangesTheHeight)
{
    // A receiver that reports its own calibration writes it into the list.
    Use(115, 0, 1.5);
    // The built-in L1 phase centre of this antenna is 0, so the height comes back unchanged. The
    // 62 mm written below then add 0.062.
    EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightL1), 1.5, 1e-12);
    config.GetAntennaList()->FindById(115)->phaseCentreL1 = 62.0;
    EXPECT_NEAR(config.GetAntennaHeight(CGPSConfig::HeightL1), 1.562, 1e-12);
}
