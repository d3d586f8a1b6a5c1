// The project switch walk: the real KVLumoTS at 640 x 480 with a total
// station on a pseudo-terminal (the scripted fake instrument, see
// StakingWalk.h), switching twenty times among three projects in one run
// without the instrument ever being disconnected. A, made here in metres
// and degrees: the instrument connected, the station set up on 1 to 2 (both
// keyed from the setup, the backsight measured), a shot measured and stored
// at once, and that point staked again from the staking menu (its stake
// records in A's log, with the numbers of the stake's shot). B, a Texas South traverse in US survey feet with an eight-decimal
// scale factor, and C, a job in radians with a localisation at a southern
// hemisphere northing (its horizontal and vertical parameters as a GNSS
// fit wrote them), come as their raw logs hold them: their first open
// restores their points. D is made new in the middle of the run, the
// occupied point declined. Each other switch goes through the main menu's
// Projects: the project chosen by name, its files confirmed, its last
// station setup taken (Yes) or dropped (No) in turn.
//
// After each switch the project's own log says what is in force: the mode
// record written at the open carries its units and its scale factor to the
// last digit, and the open writes nothing of another project (no setup, no
// localisation but a new project's identity). The localisation in force is
// the project's own: at each visit to C one cell of the Localisation dialog
// is typed anew with more digits than a double holds and applied (No to
// processing again), and the records the apply writes carry what was last
// in force in C with that value in its place, every number the same
// double; elsewhere a zero slope applied writes the identity. With the
// setup taken, a shot is stored from that project's own station; dropped
// (or never made), the mode menu offers no way of storing and nothing is
// stored. No record
// reaches the log of a project that is not open. The program ends with
// Exit, under the sanitizers, with code 0.
#include "StakingWalk.h"

namespace {

using namespace kvwalk;

// The main menu's Projects; the project manager's name header, its rows and
// Open; Measure and store at once among the modes of an oriented station.
constexpr Box kMenuProjects{4, 50, 316, 68};
constexpr Box kNameHeader{2, 106, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};
constexpr Box kModeButton{538, 282, 100, 62};
constexpr Box kStationSetup{323, 88, 313, 68};
constexpr Box kMeasureAndStore{316, 114, 306, 68};
constexpr Box kTitleBar{0, 0, 320, 40};
constexpr Box kMenuSurvey{4, 263, 316, 68};

Box RowOf(int row) { return Box{2, 136 + 30 * row, 348, 28}; }
// Where a chosen row of the project manager is the selection's colour
// alone (the date column past its text); the ascending mark of the name
// header.
Box ChosenOf(int row) { return Box{440, 139 + 30 * row, 190, 22}; }
constexpr Box kByNameMark{328, 108, 22, 24};
// What tells the steps of a switch apart: the project files' labels, the
// question and the word about points restored from the log, the map's
// own toolbar.
constexpr Box kFilesLabels{0, 60, 150, 230};
constexpr Box kMessage{0, 44, 640, 50};
constexpr Box kMapToolbar{0, 0, 536, 96};

// The survey menu's Localisation; the localisation's buttons above its
// grid, Apply among them, a value cell of its grid and its name by row (origin
// north, origin east, shift north, shift east, rotation, scale, height
// shift, slope north, slope east), and the grid's column of names.
constexpr Box kMenuLocalisation{323, 121, 313, 68};
constexpr Box kLocalisationButtons{0, 40, 640, 60};
constexpr Box kApply{426, 40, 212, 58};
enum Row { kOriginNorth, kOriginEast, kShiftNorth, kShiftEast, kRotation, kScale, kHeightShift, kSlopeNorth, kSlopeEast };
Box CellOf(Row row) { return Box{200, 100 + 30 * row, 440, 30}; }
Box LabelOf(Row row) { return Box{0, 100 + 30 * row, 198, 30}; }
constexpr Box kLocalisationNames{0, 100, 198, 270};

// Where A's first shot puts the rod (stored as 3), and where the rod
// stands to stake that point again: within the tolerance of 0.030.
constexpr Xyz kFirstShot{2010.0, 1020.0, 100.0};
constexpr Xyz kRodAt3{2010.012, 1019.994, 100.021};

// A project of the walk: its name, what its mode record must carry (units
// and scale factor as the log writes them), the station its setup stands
// on, and whether that setup is offered at its open.
struct Project {
    std::string name;
    std::string units;  // "UN..,SF..," of its mode record
    std::string angles; // its "AU.." field
    std::string station;
    bool setUp = false;
};

// A localisation as its records carry it (HA: the origin, the shifts, the
// turn in the record's unit, the scale; VA: the height shift and the
// slopes north and east); as made, the identity.
struct Localisation {
    double originN = 0, originE = 0, shiftN = 0, shiftE = 0, rotation = 0, scale = 1, height = 0, slopeN = 0,
           slopeE = 0;
    double& operator[](Row row) {
        double* fields[] = {&originN, &originE, &shiftN, &shiftE, &rotation, &scale, &height, &slopeN, &slopeE};
        return *fields[row];
    }
};

// The numbers of a record by their keys ("N ", "TH", ...), each read
// whole; a field that does not read is left out.
std::map<std::string, double> NumbersOf(const std::string& line) {
    std::map<std::string, double> out;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) {
        if (field.size() < 3) continue;
        const std::string text = field.substr(2);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() + text.size()) out[field.substr(0, 2)] = value;
    }
    return out;
}

// The localisation the last HA and VA records among `lines` carry, both
// records giving the same origin; false with the reason when not.
bool LocalisationOf(const std::vector<std::string>& lines, Localisation& out, std::string& why) {
    std::string ha, va;
    for (const std::string& line : lines) {
        if (line.rfind("HA,", 0) == 0) ha = line;
        if (line.rfind("VA,", 0) == 0) va = line;
    }
    std::map<std::string, double> h = NumbersOf(ha), v = NumbersOf(va);
    for (const char* key : {"N ", "E ", "TH", "TE", "RT", "SC"})
        if (!h.count(key)) return why = "no number " + std::string(key) + " in the record " + ha, false;
    for (const char* key : {"N ", "E ", "LZ", "SO", "SA"})
        if (!v.count(key)) return why = "no number " + std::string(key) + " in the record " + va, false;
    if (h["N "] != v["N "] || h["E "] != v["E "]) return why = "two origins: " + ha + " and " + va, false;
    out = {h["N "], h["E "], h["TH"], h["TE"], h["RT"], h["SC"], v["LZ"], v["SO"], v["SA"]};
    return true;
}

// Every number of `got` is that of `want`, the same double.
void ExpectSame(Localisation got, Localisation want, const std::string& what) {
    const char* names[] = {"origin north", "origin east", "shift north", "shift east", "rotation",
                           "scale",        "height shift", "slope north", "slope east"};
    for (int row = kOriginNorth; row <= kSlopeEast; ++row) {
        const double g = got[Row(row)], w = want[Row(row)];
        char text[128];
        std::snprintf(text, sizeof text, "%s: %.17g where %.17g was in force", names[row], g, w);
        EXPECT_EQ(g, w) << what << ": " << text;
    }
}

// B: a traverse at Texas South size in US survey feet (the state plane's
// false northing is 13 123 333.333 ftUS), its grid scale factor to eight
// decimals; the station 100 and its backsight 101 due north.
const char* kTexasLog =
    "MO,AD0,UN2,SF0.99994321,EC0,EO0.0,AU0\n"
    "SP,PN100,N 13712345.6789,E 1012345.6789,EL345.6700,--TRAV\n"
    "SP,PN101,N 13712845.6789,E 1012345.6789,EL346.1200,--TRAV\n"
    "LS,HI5.2500,HR5.0000\n"
    "OC,OP100,N 13712345.6789,E 1012345.6789,EL345.6700,--TRAV\n"
    "BK,OP100,BP101,BS0.00000,BC0.00000\n"
    "--setup_instrument,Model: ZPS16 M30, Serial number: 123456\n";

// C: a job in radians with a localisation fitted over 10 km at a southern
// hemisphere northing; the station 200 and its backsight 201.
const char* kSouthLog =
    "MO,AD0,UN1,SF0.99960000123,EC0,EO0.0,AU2\n"
    "SP,PN200,N 7391234.5678,E 345678.9123,EL12.3450,--CTRL\n"
    "SP,PN201,N 7391334.5678,E 345678.9123,EL12.8450,--CTRL\n"
    "HA,N 7391234.567891234,E 345678.91234567891,TH7391236.123456789,TE345677.6543210987,"
    "RT359.99987654321098,SC0.99998765432109876\n"
    "VA,PV3,N 7391234.567891234,E 345678.91234567891,LZ12.3456789012345,SO0.0000022123456789,"
    "SA-0.00000030987654321,GN\n"
    "LS,HI1.5625,HR2.0000\n"
    "OC,OP200,N 7391234.5678,E 345678.9123,EL12.3450,--CTRL\n"
    "BK,OP200,BP201,BS0.000000,BC0.000000\n"
    "--setup_instrument,Model: ZPS16 M30, Serial number: 123456\n";

class SwitchWalk : public StakingWalk {
protected:
    fs::path Log(const std::string& project) const { return Project(project) / (project + ".raw"); }

    // A project the walk brings with it: its settings and its log.
    void LayOut(const std::string& name, const std::string& log) {
        const fs::path folder = Project(name);
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".ini"), std::ios::binary)
            << "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=" << name << ".raw\nRAWEncrypt=3\n";
        std::ofstream(folder / (name + ".raw"), std::ios::binary) << log;
    }

    // A point the setup does not know yet, named in its field: the offer to
    // key it in taken, its coordinates keyed in and stored.
    void KeyIn(const Box& field, const std::string& name, const Xyz& p) {
        ASSERT_NO_FATAL_FAILURE(Retype(field, name));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Tab, "key in " + name + "?"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "store point " + name));
        for (const auto& [f, value] : {std::pair{box::kNorthing, p.n}, {box::kEasting, p.e}, {box::kElevation, p.z}}) {
            click(f);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(value, 3)));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "point " + name + " stored"));
    }

    // A, from its new project: connected, set up on 1 to 2, measure and
    // store at once chosen.
    void SetUpA() {
        ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModeButton, "modes"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationSetup, "backsight method"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "station setup"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(box::kSetupStation, "1", kStation));
        ASSERT_NO_FATAL_FAILURE(KeyIn(box::kSetupBacksight, "2", kBacksight));
        click(box::kSetupHeight);
        ASSERT_NO_FATAL_FAILURE(type(Fixed(kInstrumentHeight, 3)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSetupDistance, "setup keyed"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "observe the backsight"));
        ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasure, "backsight result"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "setup accepted"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModeButton, "modes of an oriented station"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMeasureAndStore, "measure and store"));
    }

    // From the main menu: Projects, the project chosen by name, Open, its
    // files confirmed; then the missing points restored (the first open of
    // a project that came as its log) and its last setup taken or dropped:
    // the project's main menu. Each step waits on what it leads to.
    void SwitchTo(const ::Project& to, int row, bool firstOpen, bool offered, bool takeSetup) {
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kMenuProjects, "links_projects_title", kTitleBar, "project manager for " + to.name));
        ASSERT_NO_FATAL_FAILURE(tap_until(kNameHeader, "switch_projects_by_name", kByNameMark, "projects by name"));
        // A row chosen already by the sort is tapped all the same: the tap
        // changes nothing, and Open is taken after it in turn.
        const Box chosen = ChosenOf(row);
        ASSERT_NO_FATAL_FAILURE(
            tap_until(RowOf(row), "switch_project_chosen", ChosenOf(1), to.name + " chosen", &chosen));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kOpen, "switch_project_files", kFilesLabels, "project files of " + to.name));
        if (firstOpen) {
            // The points its log holds and its new table lacks, restored.
            ASSERT_NO_FATAL_FAILURE(
                tap_until(box::kLeft, "switch_restore_asked", kMessage, "points of " + to.name + " to restore"));
            ASSERT_NO_FATAL_FAILURE(
                tap_until(box::kLeft, "switch_restore_told", kMessage, "points of " + to.name + " restored"));
        }
        // Its files confirmed (or the restore told), its last setup offered;
        // a setup the surveyor dropped at an earlier visit stays dropped.
        if (!offered) {
            ASSERT_NO_FATAL_FAILURE(tap_until(box::kLeft, "menu", kMenuProjects,
                                              "main menu of " + to.name + ", its dropped setup not offered"));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(
            tap_until(box::kLeft, "restart_last_setup_offered", kTitleBar, "last setup of " + to.name));
        ASSERT_NO_FATAL_FAILURE(tap_until(takeSetup ? box::kLeft : box::kRight, "menu", kMenuProjects,
                                          "main menu of " + to.name));
    }

    // Polls until the lines the log holds past `from` include one that
    // begins with each of `codes`; those lines.
    std::vector<std::string> AwaitRecords(const fs::path& log, size_t from, const std::vector<std::string>& codes,
                                          const std::string& what) {
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            std::vector<std::string> lines = LinesAfter(log, from);
            size_t found = 0;
            for (const std::string& code : codes)
                found += std::any_of(lines.begin(), lines.end(),
                                     [&](const std::string& line) { return line.rfind(code, 0) == 0; });
            if (found == codes.size()) return lines;
            if (Clock::now() >= deadline) {
                ADD_FAILURE() << what << ": the log never held " << ::testing::PrintToString(codes) << " past line "
                              << from << "; it added " << ::testing::PrintToString(lines);
                return lines;
            }
            if (m_program.ended()) {
                ADD_FAILURE() << what << ": KVLumoTS ended with " << describe_status(m_program.status());
                return lines;
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    // The main menu's Survey, Localisation, `text` typed into the cell of
    // `row` and Apply; "Process the raw data again?" answered No, and the
    // dialog closed: back on the main menu. Applied, what is in force
    // reaches the log at once whatever the answer: its records must carry
    // `want` (what was in force before) with the typed value in its place,
    // every number to the last digit; `want` is then what is in force.
    void ApplyLocalisation(const std::string& project, Localisation& want, Row row, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kMenuSurvey, "switch_survey_menu", kMenuLocalisation, "survey menu of " + project));
        // Its grid's names painted, the grid is there to take the taps.
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kMenuLocalisation, "switch_localisation", kLocalisationNames, "localisation of " + project));
        const size_t before = LinesOf(ReadText(Log(project))).size();
        // A tap on the current cell opens it with its text kept: the row's
        // name is tapped first, so that the tap on its value makes the value
        // current and the first key typed opens it with that key alone.
        click(LabelOf(row));
        click(CellOf(row));
        ASSERT_NO_FATAL_FAILURE(type(text));
        ASSERT_NO_FATAL_FAILURE(key(XK_Return));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(kApply, "switch_process_again", kMessage, "process again asked in " + project));
        const std::vector<std::string> written =
            AwaitRecords(Log(project), before, {"HA,", "VA,"}, "the localisation applied in " + project);
        want[row] = std::strtod(text.c_str(), nullptr);
        Localisation got;
        std::string why;
        if (!LocalisationOf(written, got, why))
            ADD_FAILURE() << project << ": " << why << " in " << ::testing::PrintToString(written);
        else
            ExpectSame(got, want, "the localisation in force in " + project);
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kRight, "switch_localisation", kLocalisationButtons,
                                          "localisation again in " + project));
        ASSERT_NO_FATAL_FAILURE(
            tap_until(box::kWhole, "menu", kMenuProjects, "main menu after the localisation of " + project));
    }

    // The instrument bar's measure in measure and store at once: the shot
    // asked of the instrument and its record in the log; the lines the log
    // holds past `from`.
    std::vector<std::string> MeasureAndStore(const std::string& project, size_t from) {
        m_station.ClearRequests();
        click(box::kMeasure);
        ExpectRequest("%R1Q,2108,", "a shot in " + project);
        return AwaitRecords(Log(project), from, {"SS,"}, "the shot stored in " + project);
    }

    // From A's map: Stake Points offers the first point after the station,
    // 3, the shot stored (at `design`); staked with the rod beside it,
    // stored (as 4) and the stake points closed; the log holds the stake's
    // records with the numbers of its shot. Measure and store at once is
    // chosen again, as the switches store with it.
    void StakeTheFirstShot(const Xyz& design) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu for staking"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuStaking, "staking menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kStakePoints, "stake points of 3"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "stake information of 3"));
        const Observation shot = TurnMeasureAndStore(kRodAt3, box::kMeasure, "3");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "stake points closed"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "A on the map after staking"));
        const Xyz rod = RodOf(shot);
        const std::vector<std::string> want = {
            "CF,EL" + Fixed(rod.z, 4) + ",GD" + Fixed(design.z, 4),
            "DE,PN3,N " + Fixed(design.n, 3) + ",E " + Fixed(design.e, 3) + ",EL" + Fixed(design.z, 3) + ",",
            "SD,ND" + Fixed(design.n - rod.n, 3) + ",ED" + Fixed(design.e - rod.e, 3) + ",LD" +
                Fixed(design.z - rod.z, 3),
            "SK,OP1,FP4,"};
        const std::vector<std::string> records = StakeRecords(ReadText(Log("A")));
        ASSERT_EQ(records.size(), want.size()) << ::testing::PrintToString(records);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(records[i].rfind(want[i], 0), 0u) << records[i];
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModeButton, "modes after staking"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMeasureAndStore, "measure and store again"));
    }

    // A localisation record that moves nothing: every shift, origin, turn
    // and slope 0, the scale 1.
    static bool Identity(const std::string& line) {
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            const std::string key = field.substr(0, 2);
            if (key != "N " && key != "E " && key != "TH" && key != "TE" && key != "RT" && key != "SC" &&
                key != "LZ" && key != "SO" && key != "SA")
                continue;
            if (std::stod(field.substr(2)) != (key == "SC" ? 1.0 : 0.0)) return false;
        }
        return true;
    }

    // The lines a log holds past `from` lines.
    static std::vector<std::string> LinesAfter(const fs::path& log, size_t from) {
        std::vector<std::string> lines = LinesOf(ReadText(log));
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                                        lines.end());
    }
};

}  // namespace

TEST_F(SwitchWalk, TwentySwitchesAmongThreeProjectsWithTheInstrumentConnected) {
    std::vector<::Project> projects = {
        {"A", "UN1,SF1.000000,", "AU0", "1", true},
        {"B", "UN2,SF0.99994321,", "AU0", "100", true},
        {"C", "UN1,SF0.99960000123,", "AU2", "200", true},
    };
    // C's localisation as its log brings it, read here from the records
    // laid out; and what each visit to C types into which cell, values
    // with more digits than a double holds at the magnitudes of C's grid.
    Localisation south;
    {
        std::string why;
        ASSERT_TRUE(LocalisationOf(LinesOf(kSouthLog), south, why)) << why;
    }
    const std::vector<std::pair<Row, std::string>> southEdits = {
        {kScale, "0.99998123456789012"},     {kHeightShift, "-16.4350123456789"},
        {kSlopeNorth, "0.0000031234567890123"}, {kSlopeEast, "-0.00000045678901234567"},
        {kShiftNorth, "7391237.9876543211"}, {kOriginEast, "345679.01234567891"},
        {kScale, "1.0000234567890123"},
    };
    size_t southVisits = 0;
    ASSERT_NO_FATAL_FAILURE(new_project("A"));
    // B and C, as their logs came to the card.
    LayOut("B", kTexasLog);
    LayOut("C", kSouthLog);
    ASSERT_NO_FATAL_FAILURE(SetUpA());
    const Xyz point3 = RodOf(PrismAt(kFirstShot));
    ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasure, "a shot in A"));
    ASSERT_NE(ReadText(Log("A")).find("SS,OP1,"), std::string::npos) << ReadText(Log("A"));
    ASSERT_NO_FATAL_FAILURE(StakeTheFirstShot(point3));

    // Each log's length when its project was last left: nothing may be
    // written to it while another is open.
    std::map<std::string, size_t> left;
    std::set<std::string> opened = {"A"};
    // Projects whose setup was dropped when it was offered: the log says so,
    // and no later open offers it again.
    std::set<std::string> dropped;
    std::string open = "A";
    int shots = 1;
    for (int i = 0; i < 20; ++i) {
        // D is made new at the tenth switch; else the next of A, B, C.
        const bool makeNew = i == 9;
        const ::Project& to = makeNew ? ::Project{"D", "UN1,SF1.000000,", "AU0", "", false}
                                      : projects[static_cast<size_t>(i + 1) % 3];
        // Taken until late in the walk, then dropped in A, B and C in turn,
        // so that later visits to A and B find it still dropped.
        const bool takeSetup = i < 14 || i % 4 < 2;
        bool offeredSetup = false;
        const bool hasSetup = to.setUp && !dropped.count(to.name);
        SCOPED_TRACE("switch " + std::to_string(i + 1) + " from " + open + " to " + to.name +
                     (hasSetup ? (takeSetup ? ", its setup taken" : ", its setup dropped") : ""));
        // The main menu shown, the project left has done all its last tap
        // asked: its log is as it is left.
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenu, "menu", kMenuProjects, "main menu for " + to.name));
        left[open] = LinesOf(ReadText(Log(open))).size();
        const size_t before = fs::exists(Log(to.name)) ? LinesOf(ReadText(Log(to.name))).size() : 0;
        if (makeNew) {
            ASSERT_NO_FATAL_FAILURE(tap_until(kMenuProjects, "links_projects_title", kTitleBar, "project manager for D"));
            ASSERT_NO_FATAL_FAILURE(tap_until(kNewButton, "new_project", kTitleBar, "new project D"));
            ASSERT_NO_FATAL_FAILURE(type("D"));
            ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
            // With the instrument connected, the occupied point is asked for:
            // No.
            ASSERT_NO_FATAL_FAILURE(key(XK_Return));
            ASSERT_NO_FATAL_FAILURE(expect_part("ask_occupied", kTitleBar, "occupied point asked in D"));
            ASSERT_NO_FATAL_FAILURE(tap_until(box::kRight, "switch_map", kMapToolbar, "D on the map"));
            ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenu, "menu", kMenuProjects, "main menu of D"));
        } else {
            // The rows by name: A, B, C, and D once made.
            const int row = to.name == "A" ? 0 : to.name == "B" ? 1 : 2;
            const bool first = !opened.count(to.name);
            // A project opened for the first time restores the points its
            // log holds; its setup is offered then as at every open.
            offeredSetup = hasSetup;
            ASSERT_NO_FATAL_FAILURE(SwitchTo(to, row, first, hasSetup, takeSetup));
            if (hasSetup && !takeSetup) dropped.insert(to.name);
        }
        opened.insert(to.name);

        // Nothing reached the log of the project left.
        EXPECT_EQ(LinesOf(ReadText(Log(open))).size(), left[open]) << "the log of " << open;
        open = to.name;

        // The project's own units and scale factor are in force, to the last
        // digit, as its mode record of the open says.
        const std::vector<std::string> added = LinesAfter(Log(open), before);
        std::string mode;
        for (const std::string& line : added)
            if (line.rfind("MO,", 0) == 0) mode = line;
        EXPECT_NE(mode.find(to.units), std::string::npos) << mode;
        EXPECT_NE(mode.find(to.angles), std::string::npos) << mode;
        // Nothing of another project reaches its log at the open: no setup,
        // and no localisation but the identity a new project's coordinate
        // system writes.
        for (const std::string& line : added) {
            for (const char* setup : {"OC,", "BK,", "LS,"})
                EXPECT_NE(line.rfind(setup, 0), 0u) << "the open of " << open << " wrote " << line;
            if (line.rfind("HA,", 0) == 0 || line.rfind("VA,", 0) == 0)
                EXPECT_TRUE(Identity(line)) << "the open of " << open << " wrote " << line;
        }

        // The localisation in force is the project's own: in C what was
        // last applied there (first what its log brought), changed again
        // in one cell; elsewhere none, as a zero slope applied shows.
        if (open == "C") {
            const auto& [row, text] = southEdits[southVisits++ % southEdits.size()];
            ASSERT_NO_FATAL_FAILURE(ApplyLocalisation(open, south, row, text));
        } else {
            Localisation none;
            ASSERT_NO_FATAL_FAILURE(ApplyLocalisation(open, none, kSlopeNorth, "0"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_until(box::kLeft, "switch_map", kMapToolbar, open + " on the map"));

        // Its setup taken, a shot is stored from the project's own station
        // in the way of storing kept (measure and store at once); else the
        // modes of a station not set up are offered, none that stores.
        const size_t beforeShot = LinesOf(ReadText(Log(open))).size();
        if (offeredSetup && takeSetup) {
            PrismAt(Xyz{2020.0 + i, 1030.0, 100.0});
            const std::vector<std::string> shot = MeasureAndStore(open, beforeShot);
            ++shots;
            bool fromOwnStation = false;
            for (const std::string& line : shot)
                fromOwnStation = fromOwnStation || line.rfind("SS,OP" + to.station + ",", 0) == 0;
            EXPECT_TRUE(fromOwnStation) << ::testing::PrintToString(shot);
        } else {
            ASSERT_NO_FATAL_FAILURE(tap_until(kModeButton, "restart_oriented_modes", kTitleBar, "modes in " + open));
            ASSERT_NO_FATAL_FAILURE(expect_part("switch_modes_not_set_up", kStationSetup,
                                                "the modes of a station not set up in " + open));
            ASSERT_NO_FATAL_FAILURE(expect_part("restart_oriented_modes", kMeasureAndStore,
                                                "no storing mode without a setup in " + open, false));
            ASSERT_NO_FATAL_FAILURE(tap_until(box::kWhole, "switch_map", kMapToolbar, "modes closed in " + open));
            EXPECT_EQ(LinesOf(ReadText(Log(open))).size(), beforeShot);
        }
    }

    ASSERT_NO_FATAL_FAILURE(tap_until(box::kMenu, "menu", kMenuProjects, "main menu at the end"));
    ASSERT_NO_FATAL_FAILURE(close_over_main_menu());
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    EXPECT_GT(shots, 5);
    EXPECT_EQ(southVisits, 7u);
}
