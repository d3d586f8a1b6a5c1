// The ASCII export read back by the ASCII import. Each of the import's four
// layouts, written by the export's built-in formats with the header line the
// layout skips or without it, in a job in metres, US survey feet and
// international feet, with latitudes and longitudes in decimal degrees and
// in packed degrees, gives back the points as they were stored: grid
// position, description and note, and the GNSS position with its
// precisions. The values are keyed here; the file's columns are checked
// against arithmetic on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/RawRecord.h"
#include "Readers.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;
using kvtest::write_bytes;
namespace fs = std::filesystem;

namespace {

// An angle keyed as degrees, minutes and seconds (5 decimals, as the export
// packs them).
struct Dms {
    int sign, d, m;
    double s;
    double degrees() const { return sign * (d + m / 60.0 + s / 3600.0); }
    std::string packed() const
    {
        char text[40];
        std::snprintf(text, sizeof text, "%s%d.%02d%08.5f", sign < 0 ? "-" : "", d, m, s);
        std::string out = text;
        out.erase(out.rfind('.'), 1);  // the seconds' point
        return out;
    }
};

// A point as keyed: grid values, ellipsoid height and precisions in the
// job's unit, whatever it is.
struct Keyed {
    const wchar_t* name;
    double n, e, z;
    const wchar_t* desc;
    const wchar_t* note;
    bool gnss;
    Dms lat, lon;
    double height, sdN, sdE, sdH;
};
const Keyed kPoints[] = {
    {L"101", 1837412.125431, 6512345.678912, 312.456789, L"CP", L"rebar, \"cap\" 2in", true, {1, 34, 3, 7.92345},
     {-1, 118, 14, 37.321}, 1204.123456, 0.0330, 0.0410, 0.0660},
    {L"102", 1837500.5, 6512400.25, 310.0, L"EP", L"", true, {1, 34, 3, 8.5}, {-1, 118, 14, 36.0042},
     1201.5, 0.012, 0.013, 0.02},
    // Keyed, no GNSS: its geodetic columns stay empty and come back so.
    {L"103", 1837450.0, 6512450.0, 311.25, L"TREE", L"oak", false, {}, {}, 0, 0, 0, 0},
};

struct Unit {
    const char* name;
    int code;
    double metres;  // one job unit in metres
};
const Unit kUnits[] = {{"metres", UNIT_METRE, 1.0},
                       {"US survey feet", UNIT_US_FOOT, 1200.0 / 3937.0},
                       {"international feet", UNIT_FOOT, 0.3048}};

struct RoundTrip : ::testing::Test {
    ExchangeProject project;
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec{&formats};
    fs::path raw = project.dir / "gnss.raw";
    fs::path out = project.dir / "out.txt";

    void SetUp() override { ASSERT_TRUE(project.opened); }
    void TearDown() override { project.app().GetSurveyUtility()->SetLengthUnit(0, UNIT_METRE); }

    void clear()
    {
        for (const Keyed& k : kPoints)
            if (CgPointKV* p = project.store()->FindPoint(k.name)) {
                ASSERT_EQ(project.store()->DeletePoint(p, 0), 1);
            }
    }
    // The points stored as the GNSS side stores them: the grid position in
    // the table, the geodetic position in metres on the point, and the
    // log's epoch in the job's unit.
    void store(const Unit& unit)
    {
        std::string log;
        for (const Keyed& k : kPoints) {
            ASSERT_EQ(project.store_point(k.name, k.n, k.e, k.z, k.desc, k.note), 1);
            if (!k.gnss)
                continue;
            project.store()->FindPoint(k.name)->SetGeodetic(k.lat.degrees(), k.lon.degrees(), k.height * unit.metres,
                                                            k.sdN * unit.metres, k.sdE * unit.metres,
                                                            k.sdH * unit.metres);
            char lines[400];
            std::snprintf(lines, sizeof lines,
                          "EP,TM10:00:00.0000,LA%.11f,LN%.11f,HT%.4f,RN%.4f,RE%.4f,RV%.4f,DH1.0,DV1.5,GM3,CL1\n"
                          "GS,PN%s,N %.4f,E %.4f,EL%.4f,--%s\n",
                          k.lat.degrees(), k.lon.degrees(), k.height, k.sdN, k.sdE, k.sdH,
                          CString(k.name).ToUtf8().c_str(), k.n, k.e, k.z, CString(k.desc).ToUtf8().c_str());
            log += lines;
        }
        write_bytes(raw, log);
    }
    // The export of the built-in format that the layout reads.
    std::string exported(int layout, int delimType, int angles)
    {
        const bool full = layout == 0 || layout == 1;
        const bool header = layout == 0 || layout == 2;
        CString e;
        EXPECT_EQ(spec.Set(L"All", 6, delimType, angles, header ? 1 : 0, CString(CLoadStr(full ? 21403 : 21405)),
                           &formats, &e),
                  1)
            << e.ToUtf8();
        CAsciiOutEngine engine;
        CString result, error;
        EXPECT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, nullptr), 1) << error.ToUtf8();
        return read_bytes(out);
    }
    int imported(int layout, wchar_t delimiter, int angles)
    {
        CDlgImportXYZ dialog;
        dialog.m_strPath = W(out);
        dialog.m_nFormat = layout;
        dialog.m_delimiter = delimiter;
        dialog.m_nAngles = angles;
        return dialog.ImportFile();
    }
};

std::string Fixed(double v, int decimals)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

TEST_F(RoundTrip, EveryLayoutComesBackInEveryUnitAndAngleFormat)
{
    struct Case {
        int layout;
        int delimType;  // 0 comma, 1 blank
    };
    // The full layouts keep their empty columns only between commas.
    const Case layouts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}};
    for (const Unit& unit : kUnits) {
        project.app().GetSurveyUtility()->SetLengthUnit(0, unit.code);
        for (const Case& c : layouts) {
            for (int angles : {0, 1}) {
                SCOPED_TRACE(std::string(unit.name) + ", layout " + std::to_string(c.layout) +
                             (c.delimType ? ", blanks" : ", commas") + (angles ? ", packed degrees" : ", decimal degrees"));
                ASSERT_NO_FATAL_FAILURE(clear());
                ASSERT_NO_FATAL_FAILURE(store(unit));
                const std::string file = exported(c.layout, c.delimType, angles);
                const bool full = c.layout == 0 || c.layout == 1;
                // The file speaks the job's unit and the chosen angle format.
                for (const Keyed& k : kPoints) {
                    if (!full || !k.gnss)
                        continue;
                    const std::string lat = angles ? k.lat.packed() : Fixed(k.lat.degrees(), 11);
                    const std::string lon = angles ? k.lon.packed() : Fixed(k.lon.degrees(), 11);
                    const std::string columns = lat + "," + lon + "," + Fixed(k.height, 6) + "," + Fixed(k.sdN, 4) +
                                                "," + Fixed(k.sdE, 4) + "," + Fixed(k.sdH, 4) + "\r\n";
                    EXPECT_NE(file.find(columns), std::string::npos) << columns << " in\n" << file;
                }
                ASSERT_NO_FATAL_FAILURE(clear());
                ASSERT_EQ(imported(c.layout, c.delimType ? L' ' : L',', angles), 3) << file;
                for (const Keyed& k : kPoints) {
                    SCOPED_TRACE(CString(k.name).ToUtf8());
                    CgPointKV* p = project.store()->FindPoint(k.name);
                    ASSERT_NE(p, nullptr);
                    Pnt pnt;
                    p->getPnt(&pnt);
                    EXPECT_NEAR(pnt.northing, k.n, 0.5e-6);
                    EXPECT_NEAR(pnt.easting, k.e, 0.5e-6);
                    EXPECT_NEAR(pnt.elevation, k.z, 0.5e-6);
                    EXPECT_EQ(pnt.GetDesc(), k.desc);
                    // The short layouts carry the note behind the code's
                    // colon, but no GNSS.
                    EXPECT_EQ(pnt.GetNote(), k.note);
                    EXPECT_EQ(p->HasGeodetic() != 0, full && k.gnss);
                    if (!p->HasGeodetic())
                        continue;
                    // Packed seconds carry 5 decimals, about 1.4e-9 degrees.
                    const double angle = angles ? 0.5e-5 / 3600.0 + 1e-12 : 0.5e-11 + 1e-12;
                    EXPECT_NEAR(p->GetLat(), k.lat.degrees(), angle);
                    EXPECT_NEAR(p->GetLon(), k.lon.degrees(), angle);
                    EXPECT_NEAR(p->GetHgt(), k.height * unit.metres, 0.5e-6 * unit.metres + 1e-9);
                    EXPECT_NEAR(p->GetLatStdDev(), k.sdN * unit.metres, 1e-9);
                    EXPECT_NEAR(p->GetLonStdDev(), k.sdE * unit.metres, 1e-9);
                    EXPECT_NEAR(p->GetHgtStdDev(), k.sdH * unit.metres, 1e-9);
                }
            }
        }
    }
}

// Packed degrees are read as the export packs them, and a text that cannot
// be a packed angle is refused rather than read as a place miles away.
TEST_F(RoundTrip, PackedAnglesAndTheirRefusals)
{
    const struct {
        const wchar_t* text;
        bool ok;
        double degrees;
    } cases[] = {
        {L"49.153012345", true, 49 + 15 / 60.0 + 30.12345 / 3600.0},
        {L"-0.300000000", true, -0.5},
        {L"-118.1437321", true, -(118 + 14 / 60.0 + 37.321 / 3600.0)},
        {L"45.3", true, 45.5},
        {L"7", true, 7.0},
        {L"34.0522", true, 34 + 5 / 60.0 + 22 / 3600.0},
        {L"34.6022", false, 0},  // 60 minutes
        {L"34.0560", false, 0},  // 60 seconds
        {L"1.2.3", false, 0},
        {L"-", false, 0},
        {L"", false, 0},
        {L"4 5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        double got = -1.0;
        EXPECT_EQ(CRawRecord::ReadPackedDms(c.text, &got), c.ok);
        if (c.ok) {
            EXPECT_NEAR(got, c.degrees, 1e-12);
        }
    }
    // A decimal-degree file read as packed degrees is asked about, by the
    // line and the reason; the line is not stored.
    write_bytes(out, "7,1,2,3,A,,34.75,-118.2437,100\n8,1,2,3,B,,34.0307,-118.1437,100\n");
    std::vector<CString> asked;
    project.session().on<CPrompt>([&asked](kv::ui::test::WindowDriver& d) {
        asked.push_back(d.text(IDC_PROMPT_MESSAGE));
        d.click(IDOK);
    });
    EXPECT_EQ(imported(1, L',', 1), 1);
    CString reason, text;
    reason = CLoadStr(37161);
    text.Format(CLoadStr(25110), 1, reason.GetString());
    EXPECT_EQ(asked, std::vector<CString>{text});
    EXPECT_EQ(project.store()->FindPoint(L"7"), nullptr);
    ASSERT_NE(project.store()->FindPoint(L"8"), nullptr);
    EXPECT_NEAR(project.store()->FindPoint(L"8")->GetLat(), 34 + 3 / 60.0 + 7.0 / 3600.0, 1e-12);
}

// The import starts on the angle format the export writes, so that a file
// exported with the settings as they stand comes back with them.
TEST_F(RoundTrip, TheImportStartsOnTheExportsAngleFormat)
{
    CAsciiOutSpec* settings = project.app().GetSettingsXML()->GetAsciiOutputSpec();
    const int kept = settings->GetAngularFormat();
    for (const auto& [format, text] : {std::pair{0, 16061u}, std::pair{1, 29450u}}) {
        ASSERT_EQ(settings->SetAngularFormat(format, nullptr), 1);
        CString shown;
        project.session().on<CDlgImportXYZ>([&](kv::ui::test::WindowDriver& d) {
            shown = d.selected_text(CDlgImportXYZ::IDC_IX_ANGLES);
            d.click(IDCANCEL);
        });
        project.app().ImportAscii();
        EXPECT_EQ(shown, CLoadStr(text)) << format;
    }
    settings->SetAngularFormat(kept, nullptr);
}

// Names that differ only in letter case are two points, in the table and in
// the log alike: each goes out on a line of its own with its own values
// (p1's GNSS epoch never lands on P1), the count told is the lines written,
// and the file reads back as the same four points, by the import and by
// Python's csv.
TEST_F(RoundTrip, NamesDifferingOnlyInCaseStayApart)
{
    const struct {
        const wchar_t* name;
        double n, e, z;
        const wchar_t* desc;
        double lat;  // the log's epoch, degrees
    } points[] = {{L"P1", 5000.125, 1000.5, 10.25, L"CP", 49.1},
                  {L"p1", 5010.875, 1010.5, 11.75, L"ip", 49.2},
                  {L"D1", 5020.0, 1020.25, 12.0, L"DITCH", 49.3},
                  {L"d1", 5030.5, 1030.75, 13.5, L"ditch", 49.4}};
    std::string log;
    for (const auto& p : points) {
        ASSERT_EQ(project.store_point(p.name, p.n, p.e, p.z, p.desc), 1) << CString(p.name).ToUtf8();
        char lines[300];
        std::snprintf(lines, sizeof lines,
                      "EP,TM10:00:00,LA%.6f,LN-123.0,HT100.0,RN0.01,RE0.01,RV0.02\nGS,PN%s,N %.4f,E %.4f,EL%.4f,--%s\n",
                      p.lat, CString(p.name).ToUtf8().c_str(), p.n, p.e, p.z, CString(p.desc).ToUtf8().c_str());
        log += lines;
    }
    write_bytes(raw, log);
    CString e;
    formats.Add([] {
        auto* f = new CAsciiOutFormat;
        std::vector<int> fields{1, 2, 3, 4, 5, 7};
        f->Set(L"cased", &fields, 0);
        return f;
    }());
    ASSERT_EQ(spec.Set(L"All", 3, 0, 0, 0, L"cased", &formats, &e), 1) << e.ToUtf8();
    CAsciiOutEngine engine;
    CString result, error;
    ASSERT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, nullptr), 1) << error.ToUtf8();
    const std::string file = read_bytes(out);
    const long lines = std::count(file.begin(), file.end(), '\n');
    CString told;
    told.Format(CLoadStr::ForCount(16305, 37651, static_cast<int>(lines)), static_cast<int>(lines));
    EXPECT_EQ(lines, 4) << file;
    EXPECT_EQ(result, told);

    std::string expected;
    for (const auto& p : points)
        expected += CString(p.name).ToUtf8() + "|" + Fixed(p.n, 3) + "|" + Fixed(p.e, 3) + "|" + Fixed(p.z, 3) + "|" +
                    CString(p.desc).ToUtf8() + "|" + Fixed(p.lat, 11) + "\n";
    if (kvtest::has_python_module("csv"))
        EXPECT_EQ(kvtest::python("csv", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
                                 "print(\"|\".join(r))",
                                 kvtest::quoted(out.string())),
                  expected);

    // The import's five-column layout, without the latitude.
    formats.Add([] {
        auto* f = new CAsciiOutFormat;
        std::vector<int> fields{1, 2, 3, 4, 5};
        f->Set(L"cased short", &fields, 0);
        return f;
    }());
    ASSERT_EQ(spec.Set(L"All", 3, 0, 0, 0, L"cased short", &formats, &e), 1) << e.ToUtf8();
    ASSERT_EQ(engine.Run(W(out), W(raw), &spec, project.store(), &result, &error, nullptr), 1) << error.ToUtf8();
    for (const auto& p : points)
        ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(p.name), 0), 1);
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(out);
    dialog.m_nFormat = 3;
    dialog.m_delimiter = L',';
    EXPECT_EQ(dialog.ImportFile(), 4);
    for (const auto& p : points) {
        SCOPED_TRACE(CString(p.name).ToUtf8());
        CgPointKV* point = project.store()->FindPoint(p.name);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->getName(), p.name);
        EXPECT_NEAR(point->getNorthing(), p.n, 0.5e-3);
        EXPECT_NEAR(point->getEasting(), p.e, 0.5e-3);
        EXPECT_NEAR(point->getElevation(), p.z, 0.5e-3);
        Pnt pnt;
        point->getPnt(&pnt);
        EXPECT_EQ(pnt.GetDesc(), p.desc);
    }
}
