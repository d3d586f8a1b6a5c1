// The project settings file as the document reads and writes it: files,
// job texts, units, map grid and the layers shown with the project.
#include <cstdio>
#include <functional>

#include "StartedApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"
#include "compute/StatusRecords.h"

using kvtest::ProgramFolder;
using kvtest::read_text;
using kvtest::TestApp;
using kvtest::write_text;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

// A surface file the surface library can read: a small plane.
// Each file's surface is named after the file: surfaces of one name would be
// renamed with a notice when the second is opened.
void write_dmb(const fs::path& path)
{
    const std::string surface = path.stem().string();
    dmAddListStart(surface.c_str());
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            dmAddListPnt(x, y, 1.0);
    dmAddListEnd();
    ASSERT_EQ(dmWriteDMBfile(surface.c_str(), path.string().c_str(), surface.c_str()), 1);
}

}  // namespace

namespace {

CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }

// The started program with its document and main window, while the start-up
// project manager is shown; the manager is left with Cancel afterwards.
struct SettingsFixture : kvtest::DocumentTest {};

// The lines of one group of an INI text, in order.
std::vector<std::string> group_lines(const std::string& ini, const std::string& group)
{
    std::vector<std::string> lines;
    std::istringstream in(ini);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + group + "]";
            continue;
        }
        if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> group_names(const std::string& ini)
{
    std::vector<std::string> names;
    std::istringstream in(ini);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '[')
            names.push_back(line.substr(1, line.find(']') - 1));
    return names;
}

}  // namespace

// Each case: the FILES group of an existing file, with or without a version,
// and what the file set holds after reading it.
TEST_F(SettingsFixture, FilesGroupRulesOnReading)
{
    struct Case {
        const char* what;
        const char* version;  // nullptr: no VERSION group
        const char* files;
        const char* automap;  // file name expected
        const char* raw;      // file name expected
        int rawMode;
    };
    const Case cases[] = {
        {"no version keeps the default automap list", nullptr, "FCF=other.csv\nRAW=job.raw\nRAWEncrypt=3\n",
         "P_automap.csv", "job.raw", 3},
        {"with a version the named automap list counts", " 7.1.11.2", "FCF=other.csv\nRAW=job.raw\nRAWEncrypt=3\n",
         "other.csv", "job.raw", 3},
        {"RAW empty: mode 1 and the default log", " 7.1.11.2", "RAW=\nRAWEncrypt=2\n", "P_automap.csv", "P.raw",
         1},
        {"RAW in another folder: its name in the project folder", " 7.1.11.2",
         "RAW=C:\\elsewhere\\field.raw\nRAWEncrypt=3\n", "P_automap.csv", "field.raw", 3},
        {"RAWEncrypt 0 with a log named: plain", " 7.1.11.2", "RAW=field.raw\nRAWEncrypt=0\n", "P_automap.csv",
         "field.raw", 3},
        {"enciphered log kept", " 7.1.11.2", "RAW=field.rae\nRAWEncrypt=2\n", "P_automap.csv", "field.rae", 2},
    };
    run([&](Session&, CKestrovaApp&, CKestrovaDoc& doc) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::string ini;
            if (c.version)
                ini += std::string("[VERSION]\nVersionNumber=") + c.version + "\n";
            ini += std::string("[FILES]\nProjectType=KV2004\n") + c.files;
            const fs::path dir = make_project("P", ini);
            CProjectFiles* files = doc.GetProjectFiles();
            files->Reset();
            files->SetProjectPath(W(dir));
            ASSERT_EQ(doc.LoadProjectSettings(0), 1);
            EXPECT_EQ(files->GetAutomapFile(0), CString::FromUtf8(c.automap));
            EXPECT_EQ(files->GetAutomapFile(1), W(dir / c.automap));
            EXPECT_EQ(files->GetRawFile(1), W(dir / c.raw));
            EXPECT_EQ(files->GetRawFileMode(), c.rawMode);
        }
    });
}

TEST_F(SettingsFixture, OldKeysAreReadOnceAndNotWrittenAgain)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const fs::path dir = make_project("Old", "[FILES]\nUnits=USFEET\nLXML=design.xml\nDXF=base.dxf\n"
                                                 "RAW=old.raw\nRAWEncrypt=3\n[UNKNOWN]\nKey=1\n");
        CSurveyUtility* units = app.GetSurveyUtility();
        ASSERT_NE(units, nullptr);
        units->SetLengthUnit(0, UNIT_METRE);
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        ASSERT_EQ(doc.LoadProjectSettings(0), 1);
        EXPECT_EQ(units->GetLengthUnit(0), UNIT_US_FOOT);

        ASSERT_EQ(doc.SaveProjectSettings(), 1);
        const std::string ini = read_text(dir / "Old.ini");
        for (const char* gone : {"Units=", "LXML=", "LandXML=", "DXF=", "[UNKNOWN]"})
            EXPECT_EQ(ini.find(gone), std::string::npos) << gone << " in\n" << ini;
        const std::vector<std::string> expectedFiles = {"ProjectType=KV2004", "FCF=Old_automap.csv", "FEATURELIST=",
                                                        "RAW=old.raw", "RAWEncrypt=3"};
        EXPECT_EQ(group_lines(ini, "FILES"), expectedFiles);
        // The texts of the file are UTF-8, and the file says so.
        const std::vector<std::string> version = {"VersionNumber=" + app.GetBuildVer().ToUtf8(),
                                                  "TextEncoding=UTF-8"};
        EXPECT_EQ(group_lines(ini, "VERSION"), version);
    });
}

// Other old length-unit words change nothing; the comparison is exact.
TEST_F(SettingsFixture, OldUnitsWords)
{
    const std::pair<const char*, int> cases[] = {
        {"METERS", UNIT_METRE}, {"FEET", UNIT_FOOT}, {"USFEET", UNIT_US_FOOT}, {"feet", UNIT_GON}, {"", UNIT_GON}};
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        for (const auto& [word, unit] : cases) {
            SCOPED_TRACE(word);
            const fs::path dir = make_project("U", std::string("[FILES]\nUnits=") + word + "\n");
            // A marker no word sets, so "unchanged" shows.
            app.GetSurveyUtility()->SetLengthUnit(0, UNIT_GON);
            const int before = app.GetSurveyUtility()->GetLengthUnit(0);
            doc.GetProjectFiles()->SetProjectPath(W(dir));
            ASSERT_EQ(doc.LoadProjectSettings(0), 1);
            EXPECT_EQ(app.GetSurveyUtility()->GetLengthUnit(0), unit == UNIT_GON ? before : unit);
        }
    });
}

TEST_F(SettingsFixture, UnitsJobTextsAndGridRoundTrip)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const fs::path dir = make_project("R", "");
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        CSurveyUtility* units = app.GetSurveyUtility();
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        TscStat* state = app.GetState();
        ASSERT_NE(state, nullptr);

        // The grid is left out while its origin is not set.
        units->SetLengthUnit(0, UNIT_US_FOOT);
        units->SetLengthPrec(0, 4);
        units->SetAngleUnit(0, UNIT_GON);
        units->SetAnglePrec(0, 5);
        state->crewMembers = L"Ann, Bo";
        state->instrumentName = L"Robot";
        state->instrumentSN = L"SN 42";
        state->temperature = L"21.5";
        state->pressure = L"1013";
        state->ppm = L"0";
        state->note1 = L"first = note";
        state->note2 = L"";
        ASSERT_EQ(doc.SaveProjectSettings(), 1);
        std::string ini = read_text(dir / "R.ini");
        EXPECT_EQ(ini.find("GridHorz"), std::string::npos);
        const std::vector<std::string> groups = {"VERSION", "FILES", "JOB", "SETTINGS"};
        EXPECT_EQ(group_names(ini), groups);

        frame->m_gridHorzOriginX = 1000.125;
        frame->m_gridHorzOriginY = 2000.5;
        frame->m_gridHorzOriginZ = -12.75;
        frame->m_gridHorzLengthX = 300;
        frame->m_gridHorzLengthY = 400;
        frame->m_gridHorzIntervalX = 10;
        frame->m_gridHorzIntervalY = 20;
        ASSERT_EQ(doc.SaveProjectSettings(), 1);
        ini = read_text(dir / "R.ini");
        EXPECT_NE(ini.find("GridHorzOriginX=1000.1250000000"), std::string::npos) << ini;

        // Everything changed, then read back.
        units->SetLengthUnit(0, UNIT_METRE);
        units->SetLengthPrec(0, 1);
        units->SetAngleUnit(0, UNIT_DMS);
        units->SetAnglePrec(0, 0);
        state->InitStatus();
        frame->m_gridHorzOriginX = frame->m_gridHorzOriginY = frame->m_gridHorzOriginZ = -99999999.0;
        frame->m_gridHorzLengthX = frame->m_gridHorzLengthY = -99999999.0;
        frame->m_gridHorzIntervalX = frame->m_gridHorzIntervalY = -99999999.0;
        ASSERT_EQ(doc.LoadProjectSettings(0), 1);
        EXPECT_EQ(units->GetLengthUnit(0), UNIT_US_FOOT);
        EXPECT_EQ(units->GetLengthPrec(0), 4);
        EXPECT_EQ(units->GetAngleUnit(0), UNIT_GON);
        EXPECT_EQ(units->GetAnglePrec(0), 5);
        EXPECT_EQ(state->crewMembers, L"Ann, Bo");
        EXPECT_EQ(state->instrumentSN, L"SN 42");
        EXPECT_EQ(state->note1, L"first = note");
        EXPECT_EQ(state->note2, L"");
        EXPECT_DOUBLE_EQ(frame->m_gridHorzOriginX, 1000.125);
        EXPECT_DOUBLE_EQ(frame->m_gridHorzOriginZ, -12.75);
        EXPECT_DOUBLE_EQ(frame->m_gridHorzIntervalY, 20);

        // A file without grid or unit items leaves them as they are.
        write_text(dir / "R.ini", "[FILES]\nRAW=R.raw\n[SETTINGS]\nLengthUnit=\n");
        frame->m_gridHorzLengthX = 55;
        ASSERT_EQ(doc.LoadProjectSettings(0), 1);
        EXPECT_DOUBLE_EQ(frame->m_gridHorzLengthX, 55);
        EXPECT_EQ(units->GetLengthUnit(0), UNIT_US_FOOT);
    });
}

// The file names the project's files exactly, whatever their characters:
// written as UTF-8 (and said so), a project folder or feature file named
// outside Windows-1252 comes back as it was. A file an earlier build wrote
// in Windows-1252 reads as it always did, and its '?' for such a character
// finds the log it stood for instead of naming a new empty one.
TEST_F(SettingsFixture, NamesOutsideWindows1252AreKeptAndAnEarlierBuildsLogIsFound)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const std::string name = reinterpret_cast<const char*>(u8"P\u014Dneke NZTM");
        CProjectFiles* files = doc.GetProjectFiles();
        struct Case {
            const char* what;
            std::string ini;  // the FILES group's RAW item as an earlier build wrote it
            std::vector<std::string> present;  // files in the project folder
            std::string raw;  // the log's name as read
        };
        const std::string log = name + ".raw";
        const Case cases[] = {
            {"a '?' finds the one log it matches", "RAW=P?neke NZTM.raw", {log}, log},
            {"a '?' that is a '?' stays", "RAW=P?neke NZTM.raw", {"P?neke NZTM.raw", log}, "P?neke NZTM.raw"},
            {"two logs it could stand for: no guess", "RAW=P?neke NZTM.raw",
             {log, reinterpret_cast<const char*>(u8"P\u0101neke NZTM.raw")}, "P?neke NZTM.raw"},
            {"a Windows-1252 byte is its character", "RAW=Caf\xE9.raw", {},
             reinterpret_cast<const char*>(u8"Caf\u00E9.raw")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const fs::path dir =
                make_project(name, "[VERSION]\nVersionNumber=7.1\n[FILES]\n" + c.ini + "\nRAWEncrypt=3\n");
            std::vector<fs::path> old;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".raw")
                    old.push_back(entry.path());
            for (const fs::path& file : old)
                fs::remove(file);
            for (const std::string& file : c.present)
                write_text(dir / file, "JB,NMx,DT01-01-2024,TM12:00:00\n");
            files->Reset();
            files->SetProjectPath(W(dir));
            ASSERT_EQ(doc.LoadProjectSettings(0), 1);
            EXPECT_EQ(files->GetRawFile(1), W(dir / c.raw));
        }

        // Written and read back whole: the log, a feature file in a user's
        // folder and a job text, none of them Windows-1252.
        const fs::path dir = make_project(name, "");
        files->Reset();
        files->SetProjectPath(W(dir));
        files->SetRawFile(W(dir / log));
        files->SetRawFileMode(CProjectFiles::kRawModePlain);
        const CString features = CString::FromUtf8(reinterpret_cast<const char*>(u8"/home/\u0142ukasz/cechy.fcd"));
        files->SetFeatureFile(features);
        const CString crew = CString::FromUtf8(reinterpret_cast<const char*>(u8"Ng\u0101 Kaimahi \u014Ctaki"));
        app.GetState()->crewMembers = crew;
        ASSERT_EQ(doc.SaveProjectSettings(), 1);
        const std::string ini = read_text(dir / (name + ".ini"));
        EXPECT_NE(ini.find("TextEncoding=UTF-8"), std::string::npos) << ini;
        EXPECT_NE(ini.find("RAW=" + log + "\n"), std::string::npos) << ini;
        files->Reset();
        files->SetProjectPath(W(dir));
        app.GetState()->crewMembers.Empty();
        ASSERT_EQ(doc.LoadProjectSettings(0), 1);
        EXPECT_EQ(files->GetRawFile(1), W(dir / log));
        EXPECT_EQ(files->GetFeatureFile(1), features);
        EXPECT_EQ(app.GetState()->crewMembers, crew);
    });
}

// Reading and writing problems are told to the user and give 0.
TEST_F(SettingsFixture, FailuresAreReported)
{
    run([&](Session& session, CKestrovaApp&, CKestrovaDoc& doc) {
        CString shown;
        auto capture = [&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        };

        doc.GetProjectFiles()->Reset();
        session.on<CPrompt>(capture);
        EXPECT_EQ(doc.SaveProjectSettings(), 0);
        EXPECT_EQ(shown, L"Project settings file not properly defined.");

        doc.GetProjectFiles()->SetProjectPath(W(data / "Missing"));
        session.on<CPrompt>(capture);
        EXPECT_EQ(doc.LoadProjectSettings(0), 0);
        EXPECT_EQ(shown.Find(CLoadStr(22118)), 0) << shown.ToUtf8();

        const fs::path dir = make_project("NoIni", "");
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        session.on<CPrompt>(capture);
        EXPECT_EQ(doc.LoadProjectSettings(0), 0);
        EXPECT_EQ(shown, CLoadStr(22118) + CLoadStr(22116));

        // A folder that is gone is never made again (its card may be out):
        // told, and nothing written.
        doc.GetProjectFiles()->SetProjectPath(W(data / "Fresh"));
        session.on<CPrompt>(capture);
        EXPECT_EQ(doc.SaveProjectSettings(), 0);
        CString gone;
        gone.Format(CLoadStr(37584), W(data / "Fresh").GetString());
        EXPECT_EQ(shown, gone);
        EXPECT_FALSE(fs::exists(data / "Fresh"));
        // In its folder, writing makes the missing file.
        fs::create_directories(data / "Fresh");
        EXPECT_EQ(doc.SaveProjectSettings(), 1);
        EXPECT_TRUE(fs::is_regular_file(data / "Fresh" / "Fresh.ini"));

        // A settings file that cannot be written is reported.
        const fs::path blocked = make_project("Blocked", "");
        fs::create_directories(blocked / "Blocked.ini");
        doc.GetProjectFiles()->SetProjectPath(W(blocked));
        shown.Empty();
        session.on<CPrompt>(capture);
        EXPECT_EQ(doc.SaveProjectSettings(), 0);
        EXPECT_FALSE(shown.IsEmpty());
        EXPECT_TRUE(fs::is_directory(blocked / "Blocked.ini"));
        // Not left as the open project: leaving the program would try it again.
        doc.GetProjectFiles()->Reset();
    });
}

// Each slot of the writer may give a background layer and a surface, so the
// pairs run past 49: all of them come back.
TEST_F(SettingsFixture, SixtyLayersRoundTrip)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const fs::path dir = make_project("L", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=L.raw\n");
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        CBackGndMgrDlg* backgrounds = app.GetBackGndMgrDlg();
        CSurfaceMgrDlg* surfaces = app.GetSurfaceMgrDlg();
        ASSERT_NE(backgrounds, nullptr);
        ASSERT_NE(surfaces, nullptr);
        backgrounds->RemoveAllLayers();
        surfaces->RemoveAllSets();

        // The project data, 35 drawings and 25 surfaces: pairs 00 to 60,
        // drawings 24 to 34 at pairs 50 to 60.
        for (int i = 0; i < 35; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "bg%02d.dxf", i);
            backgrounds->RestoreLayer(CString::FromUtf8(name), CString::FromUtf8(std::to_string(i % 2)));
        }
        for (int i = 0; i < 25; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "s%02d.dmb", i);
            write_dmb(dir / name);
            ASSERT_EQ(surfaces->OpenSetFile(CString::FromUtf8(name), CString()), 1);
        }
        ASSERT_EQ(backgrounds->GetLayerCount(), 36);
        surfaces->m_surfaceFile = W(dir / "s00.dmb");
        ASSERT_EQ(doc.SaveProjectSettings(), 1);

        const std::string ini = read_text(dir / "L.ini");
        const std::vector<std::string> layers = group_lines(ini, "LAYERS");
        ASSERT_EQ(layers.size(), 122u) << ini;
        EXPECT_EQ(layers[0], "File00=Database");
        EXPECT_EQ(layers[1], "Conf00=");
        EXPECT_EQ(layers[2], "File01=s00.dmb");
        EXPECT_EQ(layers[4], "File02=bg00.dxf");
        EXPECT_EQ(layers[5], "Conf02=0");
        EXPECT_EQ(layers[120], "File60=bg34.dxf");
        EXPECT_EQ(layers[121], "Conf60=0");

        backgrounds->RemoveAllLayers();
        surfaces->RemoveAllSets();
        ASSERT_EQ(doc.LoadProjectSettings(1), 1);
        ASSERT_EQ(backgrounds->GetLayerCount(), 36);
        for (int i = 0; i < 35; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "bg%02d.dxf", i);
            EXPECT_EQ(backgrounds->GetLayerFile(i + 1), CString::FromUtf8(name));
            EXPECT_EQ(backgrounds->GetLayerConf(i + 1), CString::FromUtf8(std::to_string(i % 2)));
        }
        EXPECT_GE(surfaces->GetSetCount(), 1);
    }, true);  // restoring creates the manager's window
}

TEST_F(SettingsFixture, LayerPairsWithGapsOldKeysAndSurfaceExtension)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const fs::path dir = make_project(
            "G", "[FILES]\nLXML=\nLandXML=design.xml\nDXF=C:\\old\\base.dxf\n[LAYERS]\n"
                 "File00=a.dxf\nConf00=1\nFile02=b.dxf\nConf02=0\nFile03=UPPER.DMB\nConf03=1\n"
                 "File04=ground.dmb\nConf04=0,ground.dmb\nFile77=late.dxf\nConf77=1\n");
        write_dmb(dir / "ground.dmb");
        write_text(dir / "UPPER.DMB", "");
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        CBackGndMgrDlg* backgrounds = app.GetBackGndMgrDlg();
        CSurfaceMgrDlg* surfaces = app.GetSurfaceMgrDlg();
        backgrounds->RemoveAllLayers();
        surfaces->RemoveAllSets();
        ASSERT_EQ(doc.LoadProjectSettings(1), 1);

        std::vector<CString> files;
        for (int i = 0; !backgrounds->GetLayerFile(i).IsEmpty(); ++i)
            files.push_back(backgrounds->GetLayerFile(i));
        const std::vector<CString> expected = {L"Database", L"design.xml", L"C:\\old\\base.dxf", L"a.dxf",
                                               L"b.dxf",    L"late.dxf"};
        EXPECT_EQ(files, expected);
        // Only the lower-case extension names a surface.
        EXPECT_EQ(surfaces->GetSetCount(), 1);
        EXPECT_EQ(surfaces->m_surfaceFile, L"ground.dmb");
    }, true);
}

// Two drawings and one surface: the surface's pair sits between them.
TEST_F(SettingsFixture, LayersAndSurfacesInterleave)
{
    run([&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
        const fs::path dir = make_project("I", "[FILES]\nRAW=I.raw\n");
        write_dmb(dir / "top.dmb");
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        CBackGndMgrDlg* backgrounds = app.GetBackGndMgrDlg();
        CSurfaceMgrDlg* surfaces = app.GetSurfaceMgrDlg();
        backgrounds->RemoveAllLayers();
        surfaces->RemoveAllSets();
        backgrounds->RestoreLayer(L"one.dxf", L"1");
        backgrounds->RestoreLayer(L"two.dxf", L"0");
        surfaces->m_surfaceFile = W(dir / "top.dmb");
        ASSERT_EQ(surfaces->OpenSetFile(L"top.dmb", CString()), 1);
        ASSERT_EQ(doc.SaveProjectSettings(), 1);
        // The project-data node is always written, first as it came first.
        const std::vector<std::string> expected = {"File00=Database", "Conf00=",        "File01=top.dmb",
                                                   "Conf01=0,top.dmb", "File02=one.dxf", "Conf02=1",
                                                   "File03=two.dxf",   "Conf03=0"};
        EXPECT_EQ(group_lines(read_text(dir / "I.ini"), "LAYERS"), expected);
    }, true);
}
