// The staking walk of points: the real KVLumoTS at 640 x 480 with a total
// station on a pseudo-terminal (the scripted fake instrument, see
// StakingWalk.h). A new project; the instrument chosen and connected; the
// station, its backsight and a design point keyed; Stake Points offers the
// station setup, which is keyed and measured, and staking goes on by
// itself; the backsight point (offered first), the design point and the
// point 2 m east of it are staked, each measured, stored with Enter and
// the stake report, and stored; the cut sheet of the points staked made
// and shown.
// Every number the raw-data log and the cut sheet hold is checked against
// the plane arithmetic of the shots the fake answered; the report and the
// cut sheet, and the stake view's guidance on the design point and on the
// offset point (within and beyond the tolerance), are compared with
// pictures whose numbers, sides and signs the traces state.
//
// Regenerate the references:
//         cd build/test && KV_UPDATE_PICTURES=1 ctest -R screenwalk_staking --output-on-failure
// and look at every picture.
#include "StakingWalk.h"

namespace {

using namespace kvwalk;

constexpr const char* kProject = "Stake1";

// The design point 3 (1 is the station, 2 its backsight), and the point
// 2 m from it at 90 degrees: the offset point staked.
constexpr Xyz kPoint3{2040.0, 1030.0, 100.5};
constexpr Xyz kOffsetOf3{2042.0, 1030.0, 100.5};

// Where the rod stands for each stake: near the design, 2 and 3 within the
// tolerance of 0.030, the offset point outside it.
constexpr Xyz kRodAt3{2040.012, 1029.994, 100.521};
constexpr Xyz kRodAt2{1999.991, 1100.008, 100.985};
constexpr Xyz kRodAtOffset{2042.030, 1029.980, 100.460};

// The stake report (its text area) and the cut sheet's table.
constexpr Box kReportText{2, 42, 636, 334};
constexpr Box kCutSheetTable{2, 42, 636, 360};

// One stake as the log and the cut sheet must have it: the design (name and
// place), the staked point's name and the rod where the shot put it.
struct Stake {
    std::string design;
    Xyz at;
    std::string staked;
    Xyz rod;
};

// The log's records of a point stake: CF (rod elevation, design elevation),
// DE (design), SD (design minus staked, north, east, level); the SK that
// closes it names the stored point.
std::vector<std::string> RecordsOf(const Stake& s) {
    return {"CF,EL" + Fixed(s.rod.z, 4) + ",GD" + Fixed(s.at.z, 4),
            "DE,PN" + s.design + ",N " + Fixed(s.at.n, 3) + ",E " + Fixed(s.at.e, 3) + ",EL" + Fixed(s.at.z, 3) + ",--",
            "SD,ND" + Fixed(s.at.n - s.rod.n, 3) + ",ED" + Fixed(s.at.e - s.rod.e, 3) + ",LD" + Fixed(s.at.z - s.rod.z, 3),
            "SK,OP1,FP" + s.staked + ","};
}

// Its line of the points report: design, staked, cut/fill (design minus
// staked), design N, E, z, north and east differences, two descriptions.
std::string CutSheetLineOf(const Stake& s) {
    return s.design + "," + s.staked + "," + Fixed(s.at.z - s.rod.z, 3) + "," + Fixed(s.at.n, 3) + "," +
           Fixed(s.at.e, 3) + "," + Fixed(s.at.z, 3) + "," + Fixed(s.at.n - s.rod.n, 3) + "," +
           Fixed(s.at.e - s.rod.e, 3) + ",,";
}

// What the stake view must show for the rod at `rod` when staking `design`
// from the station, its reference the line from the station to the rod: the
// way in (towards the station) or out along that line, left or right across
// it as the surveyor faces out, and cut or fill, each with its value and a
// tick when within the tolerance of 0.030.
std::string GuidanceOf(const Xyz& design, const Xyz& rod) {
    const double de = design.e - kStation.e, dn = design.n - kStation.n, length = std::hypot(de, dn);
    const double ue = de / length, un = dn / length;
    // The move from the rod to the design: along the line and to its right.
    const double me = design.e - rod.e, mn = design.n - rod.n;
    const double along = me * ue + mn * un, right = me * un - mn * ue, up = design.z - rod.z;
    const auto row = [](const char* word, double value) {
        return std::string(word) + " " + Fixed(std::fabs(value), 3) + "m " +
               (std::fabs(value) <= 0.030 ? "(green tick)" : "(red cross)");
    };
    return "the stake view reads: " + row(along < 0 ? "in (arrow down)" : "out (arrow up)", along) + " / " +
           row(right < 0 ? "left (arrow left)" : "right (arrow right)", right) + " / " +
           row(up < 0 ? "cut (arrow down onto the ground)" : "fill (arrow up off the ground)", up);
}

class PointStakingWalk : public StakingWalk {
protected:
    // From the stake points dialog showing `id`'s point (typed when given):
    // staked, turned to, measured with the prism at `rod`, stored with
    // Enter, the report answered Store and the point stored; back on the
    // stake points dialog. `report` names the report's picture.
    Observation StakeAndStore(const std::string& id, const Xyz& rod, const std::string& report = {},
                              const std::string& guidance = {}) {
        if (!id.empty()) {
            Retype(box::kStakeId, id);
            EXPECT_FALSE(HasFatalFailure());
        }
        tap_and_settle(box::kLeft, "stake information of " + id);
        return TurnMeasureAndStore(rod, box::kMeasure, id, report, &kReportText, guidance);
    }
};

}  // namespace

TEST_F(PointStakingWalk, StakeAStoredPointTheBacksightAndAnOffsetPointThenTheCutSheet) {
    ASSERT_NO_FATAL_FAILURE(new_project(kProject));
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(KeyPoints({kStation, kBacksight, kPoint3}));

    // Stake Points on a station not set up: the setup, then the stake
    // points dialog on the first point after the station: its backsight,
    // staked to check the setup.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuStaking, "staking menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kStakePoints, "station setup offered"));
    ASSERT_NO_FATAL_FAILURE(SetUpStationAsOffered());

    std::vector<Stake> stakes;
    Observation at2;
    {
        const Xyz rod = RodOf(ObservationOf(kRodAt2));
        SCOPED_TRACE("the report of 2 reads: Point: 2 / Cut/fill: " + Fixed(kBacksight.z - rod.z, 3) +
                     "m / Design: " + Fixed(kBacksight.z, 3) + "m / Staked: " + Fixed(rod.z, 3) + "m / North diff.: " +
                     Fixed(kBacksight.n - rod.n, 3) + "m / East diff.: " + Fixed(kBacksight.e - rod.e, 3) + "m");
        ASSERT_NO_FATAL_FAILURE(at2 = StakeAndStore("", kRodAt2, "staking_report_point"));
    }
    stakes.push_back({"2", kBacksight, "4", RodOf(at2)});
    Observation at3;
    {
        SCOPED_TRACE(GuidanceOf(kPoint3, RodOf(ObservationOf(kRodAt3))));
        ASSERT_NO_FATAL_FAILURE(at3 = StakeAndStore("3", kRodAt3, {}, "staking_guidance_point"));
    }
    stakes.push_back({"3", kPoint3, "5", RodOf(at3)});

    // Point 3 again with an offset of 2 m at 90 degrees: the point 2 m east
    // of it, taken as the offset field loses the focus to Stake.
    ASSERT_NO_FATAL_FAILURE(Retype(box::kStakeId, "3"));
    ASSERT_NO_FATAL_FAILURE(Retype(box::kOffsetDirection, "90"));
    ASSERT_NO_FATAL_FAILURE(Retype(box::kOffsetDistance, "2"));
    Observation atOffset;
    {
        SCOPED_TRACE(GuidanceOf(kOffsetOf3, RodOf(ObservationOf(kRodAtOffset))));
        ASSERT_NO_FATAL_FAILURE(atOffset = StakeAndStore("", kRodAtOffset, {}, "staking_guidance_offset"));
    }
    stakes.push_back({"3", kOffsetOf3, "6", RodOf(atOffset)});
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "stake points closed"));

    // The log holds each stake's records, in order, with the numbers of its
    // shot.
    const std::vector<std::string> records = StakeRecords(ReadText(Project(kProject) / (std::string(kProject) + ".raw")));
    ASSERT_EQ(records.size(), 4 * stakes.size()) << "the stake records of the log";
    for (size_t i = 0; i < stakes.size(); ++i) {
        const std::vector<std::string> want = RecordsOf(stakes[i]);
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(records[4 * i + k], want[k]) << "stake of " << stakes[i].design;
        EXPECT_EQ(records[4 * i + 3].rfind(want[3], 0), 0u) << records[4 * i + 3];
    }

    // The cut sheet of the points staked, written and shown.
    std::string lines = "the cut sheet shows:";
    for (const Stake& s : stakes) lines += "\n" + CutSheetLineOf(s);
    std::vector<std::string> csv;
    {
        SCOPED_TRACE(lines);
        ASSERT_NO_FATAL_FAILURE(MakeCutSheet(kProject, nullptr, "staking_cut_sheet", &kCutSheetTable, csv));
    }
    ASSERT_EQ(csv.size(), 1 + stakes.size());
    EXPECT_EQ(csv[0], "DESIGN,STAKED,CUT/FILL,DESIGN-N(y),DESIGN-E(x),DESIGN-z,N-DELTA,E-DELTA,DESIGN-DESC,STAKED-DESC");
    for (size_t i = 0; i < stakes.size(); ++i) EXPECT_EQ(csv[1 + i], CutSheetLineOf(stakes[i]));

    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Each staked point is stored where its shot put the rod.
    std::vector<std::pair<std::string, Xyz>> staked;
    for (const Stake& s : stakes) staked.emplace_back(s.staked, s.rod);
    ExpectStored(Project(kProject) / (std::string(kProject) + ".dbf"), staked);
}
