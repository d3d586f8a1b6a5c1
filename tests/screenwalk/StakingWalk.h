// What the staking walks share: the real KVLumoTS at 640 x 480 with a total
// station on a pseudo-terminal the program finds as a USB serial adapter,
// played by the scripted fake instrument; the taps from a new project to a
// connected, oriented instrument; the shots the fake answers so that the
// rod lands where a walk wants it, and the plane arithmetic that says
// where the program must find it; and the readers of the files the walks
// check (the raw-data log, a cut sheet).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeInstrument.h"
#include "ScreenWalkHarness.h"

namespace kvwalk {

// A place in the job: easting, northing, elevation (metres).
struct Xyz {
    double e, n, z;
};

// The occupied station, its backsight (due north, so that the circle set
// to zero on it reads azimuths) and the heights of the setup (metres).
constexpr Xyz kStation{2000.0, 1000.0, 100.0};
constexpr Xyz kBacksight{2000.0, 1100.0, 101.0};
constexpr double kInstrumentHeight = 1.5;

// One observation as the fake instrument answers it: horizontal angle and
// zenith angle (radians) and slope distance (metres), each as the reply
// writes it, and the reply itself.
struct Observation {
    double hz, zenith, slope;
    std::string reply;
};

// The observation of a prism (target height 0) at `at` from the station,
// written as the instrument writes it (angles to 1e-10 radians, the
// distance to 0.1 mm), with the values read back from that text.
// In a project whose unit is not the metre, `metresPerUnit` converts the
// job's distances to the metres the instrument speaks.
inline Observation ObservationOf(const Xyz& at, const Xyz& station = kStation, double metresPerUnit = 1.0) {
    const double de = at.e - station.e, dn = at.n - station.n;
    const double h = std::hypot(de, dn), v = at.z - (station.z + kInstrumentHeight);
    double hz = std::atan2(de, dn);
    if (hz < 0) hz += 2 * std::numbers::pi;
    char text[128];
    std::snprintf(text, sizeof text, "%%R1P,0,2108:0,%.10f,%.10f,%.4f", hz, std::atan2(h, v),
                  std::hypot(h, v) * metresPerUnit);
    Observation o{};
    o.reply = text;
    std::sscanf(text, "%%R1P,0,2108:0,%lf,%lf,%lf", &o.hz, &o.zenith, &o.slope);
    return o;
}

// Where that observation puts the prism: the plane reduction from the
// station with the circle reading azimuths (the backsight due north was
// set to zero).
inline Xyz RodOf(const Observation& o, const Xyz& station = kStation, double metresPerUnit = 1.0) {
    const double slope = o.slope / metresPerUnit, h = slope * std::sin(o.zenith);
    return {station.e + h * std::sin(o.hz), station.n + h * std::cos(o.hz),
            station.z + kInstrumentHeight + slope * std::cos(o.zenith)};
}

// A number as the program writes it with `decimals` places.
inline std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text, their line ends taken off.
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Every line of a log or a cut sheet that carries the unset value as a
// number, or a number that shows as zero with a sign.
inline std::vector<std::string> UnsetOrSignedZero(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : LinesOf(text)) {
        // The unset value is negative: an exact 1029.999999999997 is no
        // unset value.
        bool bad = line.find("-99999999") != std::string::npos;
        for (size_t at = line.find("-0."); !bad && at != std::string::npos; at = line.find("-0.", at + 1)) {
            size_t end = at + 3;
            while (end < line.size() && line[end] == '0') ++end;
            // "-0.000" and the like: nothing but zeros up to the field's end.
            bad = end > at + 3 && (end == line.size() || line[end] == ',');
        }
        if (bad) out.push_back(line);
    }
    return out;
}

// A design or difference record with its numbers to the millimetre: the log
// writes them to the double, the walks check them as the stake's report
// shows them (a value that rounds to zero without a sign).
inline std::string ToTheMillimetre(const std::string& record) {
    if (record.rfind("DE,", 0) != 0 && record.rfind("SD,", 0) != 0) return record;
    std::string out;
    std::stringstream in(record);
    bool first = true;
    for (std::string field; std::getline(in, field, ',');) {
        if (!first) out += ',';
        first = false;
        const std::string key = field.substr(0, 2);
        const bool number = key == "N " || key == "E " || key == "EL" || key == "ND" || key == "ED" || key == "LD";
        if (!number || field.size() == 2) {
            out += field;
            continue;
        }
        std::string text = Fixed(std::strtod(field.c_str() + 2, nullptr), 3);
        if (text.find_first_of("123456789") == std::string::npos && text[0] == '-') text = text.substr(1);
        out += key + text;
    }
    return out;
}

// The raw-data records of a stake-out (what a cut sheet is made of).
inline std::vector<std::string> StakeRecords(const std::string& raw) {
    std::vector<std::string> out;
    for (const std::string& line : LinesOf(raw))
        for (const char* code : {"CF,", "OE,", "DE,", "SD,", "SK,"})
            if (line.rfind(code, 0) == 0) out.push_back(ToTheMillimetre(line));
    return out;
}

// The points of a project's point table as dbfread (Debian's python3-dbfread,
// an independent reader of the xBase format) reads them, by name; empty
// with a failure when it cannot.
inline std::map<std::string, Xyz> ReadPointTable(const fs::path& dbf) {
    const std::string python =
        std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0 ? "/usr/bin/python3" : "python3";
    std::string out;
    const std::string command = python +
                                " -c \"import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): "
                                "print(r['NAME'].strip(), repr(r['EAST']), repr(r['NORTH']), repr(r['ELEVATION']))\" '" +
                                dbf.string() + "'";
    std::map<std::string, Xyz> points;
    if (RunCommand(command, out) != 0) {
        ADD_FAILURE() << command << "\n" << out;
        return points;
    }
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        Xyz p{};
        if (fields >> name >> p.e >> p.n >> p.z) points[name] = p;
    }
    return points;
}

// Boxes of the 640 x 480 screen, read off the walks' pictures.
namespace box {
// The main window's menu button; the main menu's entries.
constexpr Box kMenu{1, 385, 114, 68};
constexpr Box kMenuStaking{323, 50, 313, 68};
constexpr Box kMenuRoads{323, 121, 313, 68};
constexpr Box kMenuData{323, 192, 313, 68};
// The data menu's Point Database; the coordinate database's Key In and Close.
constexpr Box kPointDatabase{82, 86, 474, 68};
constexpr Box kKeyIn{318, 414, 106, 64};
constexpr Box kDatabaseClose{530, 414, 108, 64};
// Store Point: the coordinate fields and the linework Line button.
constexpr Box kNorthing{124, 132, 240, 36};
constexpr Box kEasting{124, 172, 240, 36};
constexpr Box kElevation{124, 212, 240, 36};
constexpr Box kLine{508, 106, 124, 48};
// The bottom buttons of a two-button dialog, and of a three-button one.
constexpr Box kLeft{1, 414, 318, 64};
constexpr Box kRight{320, 414, 318, 64};
constexpr Box kFirstOfThree{2, 414, 210, 64};
constexpr Box kLastOfThree{426, 414, 212, 64};
constexpr Box kWhole{2, 414, 634, 64};
// The staking menu.
constexpr Box kStakePoints{4, 86, 316, 68};
constexpr Box kStakeLine{4, 157, 316, 68};
constexpr Box kCutSheet{323, 157, 313, 68};
// The station setup dialog's fields.
constexpr Box kSetupStation{196, 60, 276, 36};
constexpr Box kSetupBacksight{196, 108, 276, 36};
constexpr Box kSetupDistance{196, 204, 276, 36};
constexpr Box kSetupHeight{196, 252, 276, 36};
// The instrument bar of a connected total station: its lowest button
// measures (the backsight in mode 18, the stake in staking), the one above
// it stores the stake; the observation bar a station and offset stake
// widens moves them down.
constexpr Box kMeasure{538, 322, 100, 60};
constexpr Box kMeasureWide{538, 290, 100, 58};
constexpr Box kStoreWide{538, 236, 100, 54};
// What guides the surveyor while staking: the stake view and the bars.
constexpr Box kGuidance{0, 40, 640, 440};
// The stake points dialog: the point, the offset direction and distance.
constexpr Box kStakeId{92, 52, 220, 38};
constexpr Box kOffsetDirection{176, 168, 136, 38};
constexpr Box kOffsetDistance{176, 216, 136, 38};
// The instrument dialog and its configuration (as the instruments walk).
constexpr Box kSelectInstrument{538, 98, 100, 142};
constexpr Box kConfigure{508, 144, 120, 48};
constexpr Box kMakeModelPort{82, 50, 474, 68};
constexpr Box kPortList{280, 138, 30, 26};
constexpr Box kPortCom1{98, 224, 196, 26};
constexpr Box kMakeConnect{2, 414, 256, 64};
}  // namespace box

class StakingWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        AnswerStation();
        m_devices = LinkSerialDevice(m_station.DevicePath(), "usb-Kestrova_Fake_Station-if00");
        ASSERT_FALSE(m_devices.empty());
        ScreenWalk::SetUp();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_devices, ignored);
    }

    // A robot of the Tessel family without a tracking command of its own in
    // the program's eyes: it names itself (model and serial number), answers
    // the set-up, the level, the status polls, the turns and the circle
    // setting, and measures the backsight (any answer: the circle is set to
    // zero on it).
    void AnswerStation() { AnswerStation(m_station); }
    static void AnswerStation(kvtest::FakeInstrument& station, const std::string& model = "ZPS16 M30",
                              const std::string& serial = "123456") {
        station.Answer(5004, "%R1P,0,5004:0,\"" + model + "\"");
        station.Answer(5035, "%R1P,0,5035:0,1,2576");
        station.Answer(5003, "%R1P,0,5003:0," + serial);
        station.Answer(6021, "%R1P,0,6021:0,1");
        station.Answer(2107, "%R1P,0,2107:0,0.0,1.5");
        station.Answer(2108, "%R1P,0,2108:0,0.0,1.5,100.0");
        station.Answer(2003, "%R1P,0,2003:0,0.0,1.5,0,0,0,0,1");
        station.Answer(5041, "%R1P,0,5041:0,3");
        // The other calls the program makes are taken as done.
        for (int call : {0, 109, 111, 1004, 1059, 2008, 2011, 2020, 2024, 2113, 2117, 5043, 9013, 9027, 17008, 17017,
                         18005, 18007})
            station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    }

    // Whatever has the focus emptied and the text typed in its place.
    void Retype(const Box& field, const std::string& text) {
        click(field);
        ASSERT_NO_FATAL_FAILURE(key(XK_End));
        for (int i = 0; i < 16; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_BackSpace));
        ASSERT_NO_FATAL_FAILURE(type(text));
    }

    // Select Instrument on the bar of a project without one: the make, the
    // model and COM1 with the fake behind it, connected; the level accepted.
    void ConnectInstrument() {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSelectInstrument, "instrument dialog"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kConfigure, "instrument configuration"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMakeModelPort, "make, model and port"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kPortList, "port list"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kPortCom1, "COM1 chosen"));
        click(box::kMakeConnect);
        ASSERT_TRUE(m_station.WaitReceived("%R1Q,2003,2003:1\r\n")) << "the level page never asked for the tilt";
        // The level page shown by its title (links_level.png).
        ASSERT_NO_FATAL_FAILURE(expect_part("links_level", Box{0, 0, 320, 40}, "level page"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted"));
    }

    // From the main window: the coordinate database's Store Point, each
    // point keyed (e, n, z; the names follow from 1), back to the main menu.
    // The points from `lineFrom` on are joined by the linework line, which
    // is switched off again before the dialog closes.
    void KeyPoints(const std::vector<Xyz>& points, size_t lineFrom = SIZE_MAX) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenu, "main menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuData, "data menu"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kPointDatabase, "coordinate database"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kKeyIn, "store point"));
        for (size_t i = 0; i < points.size(); ++i) {
            if (i == lineFrom) {
                ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLine, "linework line on"));
            }
            click(box::kNorthing);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(points[i].n, 3)));
            click(box::kEasting);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(points[i].e, 3)));
            click(box::kElevation);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(points[i].z, 3)));
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "point stored"));
        }
        if (lineFrom < points.size()) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLine, "linework line off"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "coordinate database again"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kDatabaseClose, "main menu again"));
    }

    // The staking command has offered the station setup: accepted, the
    // setup keyed (station 1, backsight 2, the instrument height), the
    // backsight measured and its result accepted; the staking command then
    // goes on by itself.
    void SetUpStationAsOffered() {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "backsight method"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "station setup"));
        click(box::kSetupStation);
        ASSERT_NO_FATAL_FAILURE(type("1"));
        click(box::kSetupBacksight);
        ASSERT_NO_FATAL_FAILURE(type("2"));
        click(box::kSetupHeight);
        ASSERT_NO_FATAL_FAILURE(type(Fixed(kInstrumentHeight, 3)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSetupDistance, "setup keyed"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "observe the backsight"));
        ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasure, "backsight result"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "setup accepted"));
    }

    // The fake will answer the next measurement with the prism at `at`.
    Observation PrismAt(const Xyz& at) {
        const Observation o = ObservationOf(at, m_stationAt, m_metresPerUnit);
        m_station.Answer(2108, o.reply);
        return o;
    }

    // A measure button pressed: the measurement goes out, is answered and
    // the window settles on what follows (compared with `picture` on
    // `detail` when named).
    void Measure(const Box& button, const std::string& what, const std::string& picture = {},
                 const Box* detail = nullptr, const Box* readout = nullptr) {
        m_station.ClearRequests();
        const kv::draw::OwnedImage before = screenshot();
        click(button);
        const auto deadline = Clock::now() + kStepTimeout;
        for (bool sent = false; !sent;) {
            for (const std::string& request : m_station.Requests()) sent = sent || request.rfind("%R1Q,2108,", 0) == 0;
            if (Clock::now() >= deadline) {
                std::string heard;
                for (const std::string& request : m_station.Requests()) heard += " " + request;
                fail_step(what, "the measure button sent no measurement (the instrument heard:" + heard + ")",
                          screenshot());
                return;
            }
            if (!sent) std::this_thread::sleep_for(kPoll);
        }
        std::string heard;
        for (const std::string& request : m_station.Requests()) heard += " " + request;
        SCOPED_TRACE("the instrument had heard:" + heard);
        // The request is out, but its reply is read and handled later: on
        // a loaded machine later than a settle's quiet time, while the
        // measuring window stands still. Where the caller names a readout
        // that is blank before the shot, the shot is handled once it shows.
        const kv::draw::Image readoutBefore = readout ? region(before.view(), *readout) : kv::draw::Image{};
        if (!readoutBefore.empty() && blank(readoutBefore)) {
            kv::draw::OwnedImage shot;
            for (;;) {
                ASSERT_NO_FATAL_FAILURE(expect_running(what));
                shot = screenshot();
                const kv::draw::Image now = shot.view().empty() ? kv::draw::Image{} : region(shot.view(), *readout);
                if (!now.empty() && !blank(now)) break;
                if (Clock::now() >= deadline) {
                    fail_step(what, "the readout did not show the shot", shot);
                    return;
                }
                std::this_thread::sleep_for(kPoll);
            }
        }
        if (picture.empty()) {
            ASSERT_NO_FATAL_FAILURE(settle_after(before, what));
        } else {
            ASSERT_NO_FATAL_FAILURE(expect_screen(picture, {.detail = detail}));
        }
    }

    // The stake information's Turn answered, the rod measured at `rod` with
    // `measure` (the guidance then compared with its picture when named),
    // Enter storing it: the stake report (compared with its picture when
    // named, on `reportBox`), Store and the point stored.
    Observation TurnMeasureAndStore(const Xyz& rod, const Box& measure, const std::string& what,
                                    const std::string& report = {}, const Box* reportBox = nullptr,
                                    const std::string& guidance = {}) {
        const Observation shot = PrismAt(rod);
        tap_and_settle(box::kFirstOfThree, "turned to " + what);
        wait_quiet("turned to " + what, kStakeStartTimer);
        Measure(measure, "measured at " + what, guidance, &box::kGuidance);
        if (report.empty()) {
            key_and_settle(XK_Return, "stake report of " + what);
        } else {
            key(XK_Return);
            expect_screen(report, {.detail = reportBox});
        }
        tap_and_settle(box::kFirstOfThree, "store point of " + what);
        tap_and_settle(box::kLeft, what + " stored");
        return shot;
    }

    // From the main menu: the staking menu's cut sheet, of the kind at
    // `kind` when given (else the first, points), saved as the project's
    // .csv and shown (compared with `picture` on `detail` when named); its
    // lines; back on the main menu.
    void MakeCutSheet(const std::string& project, const Box* kind, const std::string& picture, const Box* detail,
                      std::vector<std::string>& lines) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMenuStaking, "staking menu for the cut sheet"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kCutSheet, "cut sheet reports"));
        if (kind) {
            ASSERT_NO_FATAL_FAILURE(tap_and_settle(*kind, "cut sheet kind chosen"));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "save the cut sheet as"));
        click(box::kLeft);
        const fs::path sheet = Project(project) / (project + ".csv");
        ASSERT_NO_FATAL_FAILURE(expect_file(sheet));
        if (picture.empty()) {
            ASSERT_NO_FATAL_FAILURE(settle_after({}, "cut sheet shown"));
        } else {
            ASSERT_NO_FATAL_FAILURE(expect_screen(picture, {.detail = detail}));
        }
        lines = LinesOf(ReadText(sheet));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "cut sheet reports again"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLastOfThree, "main menu"));
    }

    // Each staked point (name, where its shot put the rod) is in the
    // project's point table there (the table keeps six decimals; the store
    // dialog shows and takes three).
    void ExpectStored(const fs::path& dbf, const std::vector<std::pair<std::string, Xyz>>& staked) {
        const std::map<std::string, Xyz> table = ReadPointTable(dbf);
        for (const auto& [name, rod] : staked) {
            const auto it = table.find(name);
            if (it == table.end()) {
                ADD_FAILURE() << "the staked point " << name << " is not in the point table";
                continue;
            }
            EXPECT_NEAR(it->second.e, rod.e, 0.0006) << name;
            EXPECT_NEAR(it->second.n, rod.n, 0.0006) << name;
            EXPECT_NEAR(it->second.z, rod.z, 0.0006) << name;
        }
    }

    fs::path Project(const std::string& name) const { return m_projects / name; }

    // What a flat battery or a crash does to the program: killed outright
    // (SIGKILL: nothing of it runs on to save anything), then waited for.
    void KillProgram(const std::string& when) {
        ASSERT_EQ(::kill(m_program.pid(), SIGKILL), 0) << when;
        for (const auto deadline = Clock::now() + kStepTimeout; !m_program.ended();) {
            ASSERT_LT(Clock::now(), deadline) << "KVLumoTS did not end when killed " << when;
            std::this_thread::sleep_for(kPoll);
        }
        EXPECT_TRUE(WIFSIGNALED(m_program.status()) && WTERMSIG(m_program.status()) == SIGKILL)
            << describe_status(m_program.status());
    }

    // Polls until the fake instrument got a request line beginning with
    // `prefix` since its requests were last cleared.
    void ExpectRequest(const std::string& prefix, const std::string& what) {
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            std::string heard;
            for (const std::string& request : m_station.Requests()) {
                if (request.rfind(prefix, 0) == 0) return;
                heard += " " + request;
            }
            if (Clock::now() >= deadline) {
                fail_step(what, "the instrument never got " + prefix + " (it heard:" + heard + ")", screenshot());
                return;
            }
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            std::this_thread::sleep_for(kPoll);
        }
    }

    // Polls until the file holds `text`: a record the program writes.
    void ExpectFileHolds(const fs::path& path, const std::string& text, const std::string& what) {
        const auto deadline = Clock::now() + kStepTimeout;
        while (ReadText(path).find(text) == std::string::npos) {
            if (Clock::now() >= deadline) {
                fail_step(what, path.string() + " never held " + text, screenshot());
                return;
            }
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            std::this_thread::sleep_for(kPoll);
        }
    }

    // A road file put in the project's folder and opened with it as a
    // background layer, as the background manager keeps one.
    static void AddRoadLayer(const fs::path& folder, const std::string& project, const std::string& xml) {
        std::ofstream(folder / "Road.xml") << xml;
        const fs::path ini = folder / (project + ".ini");
        std::string settings = ReadText(ini);
        ASSERT_EQ(settings.find("[LAYERS]"), std::string::npos) << settings;
        settings += "\n[LAYERS]\nFile00=Database\nConf00=\nFile01=Road.xml\nConf01=\n";
        std::ofstream(ini, std::ios::binary) << settings;
    }

    // Where the walk's station stands (point 1; its backsight, point 2, due
    // north of it).
    Xyz m_stationAt = kStation;
    // The metres of one of the project's distance units.
    double m_metresPerUnit = 1.0;

    kvtest::FakeInstrument m_station{kvtest::FakeInstrument::Transport::Pty, 9};
    fs::path m_devices;
};

}  // namespace kvwalk
