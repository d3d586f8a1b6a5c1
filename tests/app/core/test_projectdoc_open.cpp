// Opening and closing a project through the document: the files it binds,
// what it writes, and what an empty document holds again.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "StartedApp.h"
#include "TestMaterial.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/ProjectLock.h"
#include "app/core/NewProjEngine.h"
#include "app/mapview/NDCView.h"
#include "app/mainframe/Prompt.h"
#include "app/points/DlgImportXYZ.h"
#include "app/points/FeatureDB.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "CancelTap.h"
#include "../../support/CardFileSystem.h"
#include "../../support/SmallDisk.h"
#include "model/Project.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::read_text;
using kvtest::TestApp;
using kvtest::write_text;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

// A lock file root cannot write is made with a read-only mount of it, in a
// namespace of this program's own entered before anything else runs.
const kvtest::PrivateMounts kPrivateMounts;

const char kAutomapHeader[] =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,"
    "CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }

// The manager is left with Cancel afterwards, which closes the document; a
// project opened by the test has put the main window over it first.
struct OpenFixture : kvtest::DocumentTest {
    void run(const kvtest::DocumentBody& body) { DocumentTest::run(body, true); }
};

void confirm_files(Session& session)
{
    session.on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
}

}  // namespace

TEST_F(OpenFixture, OpeningBindsTheProjectFilesAndRewritesItsSettings)
{
    const fs::path dir = make_project("Site", "[VERSION]\nVersionNumber= 7.0\n[FILES]\nProjectType=KV2004\n"
                                              "Units=FEET\nRAW=Site.raw\nRAWEncrypt=3\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_NE(app.OpenDocumentFile(W(dir)), nullptr);

        CString text;
        EXPECT_EQ(doc.GetProjectName(text), L"Site");
        EXPECT_EQ(doc.GetProjectFolder(text), W(dir) + L"/");
        for (const char* file : {"Site.dbf", "Site_figures.dbf", "Site.raw", "Site_automap.csv"})
            EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;
        EXPECT_EQ(read_text(dir / "Site_automap.csv"), kAutomapHeader);

        // The settings file holds what the open established, without the
        // old key.
        const std::string ini = read_text(dir / "Site.ini");
        EXPECT_EQ(ini.find("Units="), std::string::npos) << ini;
        EXPECT_NE(ini.find("RAW=Site.raw"), std::string::npos) << ini;
        EXPECT_NE(ini.find("VersionNumber=" + app.GetBuildVer().ToUtf8()), std::string::npos);

        // The job is the project's: its point group and project element.
        LXDocKV& job = TheLXDoc();
        ASSERT_NE(job.GetActivePoints(), nullptr);
        EXPECT_EQ(job.GetActivePoints(), doc.GetPointStore()->GetPoints());
        EXPECT_EQ(job.GetCurrentPoints(), job.GetActivePoints());
        EXPECT_EQ(job.GetActivePoints()->getName(), L"Site");
        EXPECT_NE(job.GetActivePoints()->loadAny() & 0xF428, 0);
        ASSERT_EQ(job.project().GetCount(), 1);
        POSITION pos = job.project().GetStartPosition();
        CString key;
        Project* project = nullptr;
        job.project().GetNextAssoc(pos, key, project);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->getName(), L"Site");
    });
    // Leaving the program wrote the settings file once more.
    EXPECT_NE(read_text(dir / "Site.ini").find("[FILES]"), std::string::npos);
}

TEST_F(OpenFixture, CancelledProjectFilesDialogFailsTheOpen)
{
    const fs::path dir = make_project("Kept", "[FILES]\nRAW=Kept.raw\nRAWEncrypt=3\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc&) {
        session.on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
        EXPECT_EQ(app.OpenDocumentFile(W(dir)), nullptr);
        EXPECT_FALSE(fs::exists(dir / "Kept.dbf"));
        EXPECT_FALSE(fs::exists(dir / "Kept.raw"));
    });
}

TEST_F(OpenFixture, MissingSettingsFileFailsTheOpenWithAMessage)
{
    const fs::path dir = data / "Bare";
    fs::create_directories(dir);
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc&) {
        CString shown;
        session.on<CPrompt>([&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(app.OpenDocumentFile(W(dir)), nullptr);
        EXPECT_EQ(shown, CLoadStr(22118) + CLoadStr(22116));
        EXPECT_FALSE(fs::exists(dir / "Bare.dbf"));
    });
}

// An automap template asked for but missing: a fresh list with its header;
// an existing list is never replaced by the header.
TEST_F(OpenFixture, AutomapListFromTemplateOrHeader)
{
    const fs::path dir = make_project("Auto", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Auto.raw\n");
    const fs::path other = make_project("Other", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Other.raw\n");
    write_text(other / "Other_automap.csv", "KEY,DESC TEXT\nFH,fire hydrant\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(other)), &doc);
        EXPECT_EQ(read_text(other / "Other_automap.csv"), "KEY,DESC TEXT\nFH,fire hydrant\n");

        // A new project from a template that is not there.
        app.OnFileNew();
        CProjectFiles* files = doc.GetProjectFiles();
        files->SetProjectPath(W(dir));
        files->SetAutomapTemplate(W(data / "nowhere.csv"));
        files->SetCopyAutomapTemplate(1);
        ASSERT_EQ(doc.OpenProject(), 1);
        EXPECT_EQ(read_text(dir / "Auto_automap.csv"), kAutomapHeader);

        // A template that is there replaces the list.
        app.OnFileNew();
        files->SetProjectPath(W(dir));
        files->SetAutomapTemplate(W(other / "Other_automap.csv"));
        files->SetCopyAutomapTemplate(1);
        ASSERT_EQ(doc.OpenProject(), 1);
        EXPECT_EQ(read_text(dir / "Auto_automap.csv"), "KEY,DESC TEXT\nFH,fire hydrant\n");
        EXPECT_EQ(app.m_defaultAutomap, L"Other_automap.csv");
    });
}

// A raw-data log to take into the project that cannot be copied is reported;
// the project keeps its own log rather than binding a file that is not the
// one asked for.
TEST_F(OpenFixture, RawLogThatCannotBeCopiedIsReportedNotBound)
{
    const fs::path dir = make_project("Copy", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Copy.raw\nRAWEncrypt=3\n");
    const fs::path elsewhere = folder.root / "field";
    fs::create_directories(elsewhere);
    write_text(elsewhere / "day1.raw", "JB,NMday1\n");
    write_text(dir / "day1.raw", "JB,NMsomething else\n");  // in the way
    write_text(elsewhere / "day2.raw", "JB,NMday2\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        CProjectFiles* files = doc.GetProjectFiles();

        files->SetCopyRawFile(W(elsewhere / "day1.raw"));
        CString shown;
        session.on<CPrompt>([&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        doc.OpenRawData();
        EXPECT_NE(shown.Find(W(dir / "day1.raw")), -1) << shown.ToUtf8();
        EXPECT_EQ(files->GetRawFile(1), W(dir / "Copy.raw"));
        EXPECT_EQ(read_text(dir / "day1.raw"), "JB,NMsomething else\n");

        // A copy that works becomes the project's log.
        files->SetCopyRawFile(W(elsewhere / "day2.raw"));
        doc.OpenRawData();
        EXPECT_EQ(files->GetRawFile(1), W(dir / "day2.raw"));
        EXPECT_EQ(read_text(dir / "day2.raw").rfind("JB,NMday2\n", 0), 0u);
    });
}

// A project an earlier build made under a name outside Windows-1252 named
// its log in its settings file with a '?' ("P?neke NZTM.raw"). Opened again
// after a restart, it finds the log it has, with the points it holds, and
// every later record goes there; no second, empty log is made that a QVR33
// export or the next point's name would read. Its settings file then names
// the log exactly.
TEST_F(OpenFixture, AProjectNamedOutsideWindows1252KeepsItsLogAcrossARestart)
{
    const std::string name = reinterpret_cast<const char*>(u8"P\u014Dneke NZTM");
    const std::string log = name + ".raw";
    const fs::path dir =
        make_project(name, "[VERSION]\nVersionNumber= 7.0\n[FILES]\nProjectType=KV2004\nRAW=" + log +
                               "\nRAWEncrypt=3\n");
    const fs::path other = make_project("Other", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Other.raw\nRAWEncrypt=3\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        auto import = [&](const std::string& text) {
            write_text(folder.root / "points.txt", text);
            CDlgImportXYZ dialog;
            dialog.m_strPath = W(folder.root / "points.txt");
            dialog.m_nFormat = 3;
            return dialog.ImportFile();
        };
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        ASSERT_EQ(import("NZ1,5427500.125,1748600.250,12.5,KERB\n"
                         "NZ2,5427510.125,1748610.250,12.6,KERB\n"
                         "NZ3,5427520.125,1748620.250,12.7,MH\n"),
                  3);
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(other)), &doc);
        // The settings file as the earlier build wrote it.
        write_text(dir / (name + ".ini"),
                   "[VERSION]\nVersionNumber= 7.0\n[FILES]\nProjectType=KV2004\nRAW=P?neke NZTM.raw\nRAWEncrypt=3\n");

        CString proposed;
        session.on<CProjFilesDlg>([&proposed](WindowDriver& d) {
            proposed = dynamic_cast<CProjFilesDlg*>(d.wnd())->m_strRawFile;
            d.click(IDOK);
        });
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        EXPECT_EQ(proposed, CString::FromUtf8(log));
        CProjectFiles* files = doc.GetProjectFiles();
        EXPECT_EQ(files->GetRawFile(1), W(dir / log));
        EXPECT_EQ(doc.GetPointStore()->GetPointCount(), 3);
        ASSERT_EQ(import("NZ4,5427530.125,1748630.250,12.8,MH\n"), 1);
        EXPECT_FALSE(fs::exists(dir / "P?neke NZTM.raw"));
        const std::string records = read_text(dir / log);
        EXPECT_NE(records.find("SP,PNNZ1,N 5427500.1250,E 1748600.2500,EL12.5000,--KERB"), std::string::npos)
            << records;
        EXPECT_NE(records.find("SP,PNNZ4,"), std::string::npos) << records;
        const std::string ini = read_text(dir / (name + ".ini"));
        EXPECT_NE(ini.find("RAW=" + log + "\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("TextEncoding=UTF-8"), std::string::npos) << ini;
    });
}

TEST_F(OpenFixture, EmptyDocumentHoldsNoProject)
{
    const fs::path dir = make_project("Gone", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Gone.raw\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        ASSERT_NE(doc.GetScanParameters(), nullptr);
        const std::string before = read_text(dir / "Gone.ini");
        // A task of the project left its words on the map.
        NDCView* map = app.GetNDCView();
        ASSERT_NE(map, nullptr);
        const CString fromInstrument(L"From instrument");
        map->SetMapRotation(33.0, &fromInstrument);
        map->SetHudMessage(L"7  KERB", 0);

        app.OnFileNew();
        EXPECT_TRUE(map->GetNorthArrowLabel().IsEmpty());
        EXPECT_TRUE(map->GetHudMessage().IsEmpty());
        CString text;
        EXPECT_EQ(doc.GetProjectFolder(text), L"");
        EXPECT_EQ(doc.GetProjectFiles()->GetRawFileMode(), CProjectFiles::kRawModeUnset);
        EXPECT_EQ(doc.GetFeatureDB(), nullptr);
        EXPECT_EQ(TheLXDoc().project().GetCount(), 0);
        EXPECT_EQ(app.GetActiveSurface(), nullptr);
        EXPECT_EQ(app.IsSurfaceInUse(), 0);
        // Nothing in the folder was touched.
        EXPECT_EQ(read_text(dir / "Gone.ini"), before);
        EXPECT_TRUE(fs::is_regular_file(dir / "Gone.dbf"));
    });
}

// A new project whose folder cannot be made is refused with the reason; the
// document stays empty and nothing is bound.
TEST_F(OpenFixture, NewProjectWhoseFolderCannotBeMadeIsRefused)
{
    const fs::path blocker = folder.root / "not a folder";
    write_text(blocker, "x");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        CNewProjEngine engine;
        CString error;
        ASSERT_EQ(engine.Init(W(data) + L"/", app.GetSurveyUtility(), app.GetState(), error), 1)
            << error.ToUtf8();
        engine.SetProjectName(L"Walled");
        engine.GetProjectFiles()->SetProjectPath(W(blocker / "Walled"));
        CString shown;
        session.on<CPrompt>([&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(app.OnNewProject(&engine), 0);
        EXPECT_EQ(shown.Find(CLoadStr(22110)), 0) << shown.ToUtf8();
        EXPECT_NE(shown.Find(W(blocker / "Walled")), -1) << shown.ToUtf8();
        CString name;
        EXPECT_EQ(doc.GetProjectName(name), L"");
        EXPECT_EQ(app.IsProjectReady(), 0);
        EXPECT_EQ(TheLXDoc().GetActivePoints() ? TheLXDoc().GetActivePoints()->getName() : CString(), L"");
    });
}

// A card's file system (FAT32, exFAT: no hard links, no modes) takes a new
// project as any folder does: it is made, stores a point, and opens again
// with it. A card too full for any file of it (the log too, with room for
// the table) refuses the project with the system's reason and leaves no
// folder of it behind.
TEST_F(OpenFixture, ANewProjectOnACardIsMadeAndReopenedAndAFullCardLeavesNothing)
{
    const fs::path card = folder.root / "card";
    fs::create_directories(card);
    kvtest::CardFileSystem fat(card.string());
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        CNewProjEngine engine;
        CString error;
        ASSERT_EQ(engine.Init(W(card) + L"/", app.GetSurveyUtility(), app.GetState(), error), 1) << error.ToUtf8();
        engine.SetProjectName(L"Field");
        engine.GetProjectFiles()->SetProjectPath(W(card / "Field"));
        session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });  // no occupied point
        ASSERT_EQ(app.OnNewProject(&engine), 1);
        EXPECT_EQ(session.pending_handlers(), 0u);
        for (const char* file : {"Field.ini", "Field.dbf", "Field.raw"})
            EXPECT_TRUE(fs::is_regular_file(card / "Field" / file)) << file;
        Pnt p;
        p.InitPnt();
        p.SetIdTxt(L"1");
        p.northing = 7390000.25;
        p.easting = 512345.5;
        p.elevation = 10.0;
        ASSERT_EQ(doc.GetPointStore()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(doc.WriteProjectData(0), 1);
        app.OpenDocumentFile(nullptr);
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(card / "Field")), 1);
        ASSERT_NE(doc.GetPointStore()->FindPoint(L"1"), nullptr);
        EXPECT_DOUBLE_EQ(doc.GetPointStore()->FindPoint(L"1")->getNorthing(), 7390000.25);
        app.OpenDocumentFile(nullptr);
    });
    // The same card nearly full, with room for a page more each time:
    // whichever file of the project it cannot take (the lock, the point
    // table, the figure table, the log's first records), the project is
    // refused with the
    // system's reason and nothing of it is left; made, it is made whole,
    // its log holding the job and nothing held back in memory.
    kvtest::SmallDisk disk(card / "full", 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const fs::path photos = card / "full" / "photos.bin";
    {
        std::ofstream fill(photos, std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), block.size())) {
        }
    }
    const uintmax_t full = fs::file_size(photos);
    const fs::path made = card / "full" / "Field";
    const CString reason = CString::FromUtf8(std::strerror(ENOSPC));
    bool tableTold = false, figuresTold = false, logTold = false, whole = false;
    for (uintmax_t pages = 0; pages < 40 && !whole; ++pages) {
        SCOPED_TRACE(testing::Message() << pages << " pages free");
        fs::resize_file(photos, full - std::min(full, pages * 4096));
        run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
            CNewProjEngine engine;
            CString error;
            ASSERT_EQ(engine.Init(W(card / "full") + L"/", app.GetSurveyUtility(), app.GetState(), error), 1)
                << error.ToUtf8();
            engine.SetProjectName(L"Field");
            engine.GetProjectFiles()->SetProjectPath(W(made));
            // The reason a file could not be made, or, made, the question
            // of the occupied point: one box either way.
            std::vector<CString> told;
            const auto answer = [&](WindowDriver& d) {
                told.push_back(d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE));
                d.click(IDCANCEL);
            };
            session.on<CPrompt>(answer);
            whole = app.OnNewProject(&engine) == 1;
            CString tableRefused, figuresRefused, logRefused;
            tableRefused.Format(CLoadStr(30410), W(made / "Field.dbf").GetString(), reason.GetString());
            figuresRefused.Format(CLoadStr(30413), W(made / "Field_figures.dbf").GetString(), reason.GetString());
            logRefused.Format(CLoadStr(37147), W(made / "Field.raw").GetString(), reason.GetString());
            std::string said;
            for (const CString& text : told)
                said += text.ToUtf8() + "\n";
            ASSERT_EQ(told.size(), 1u) << said;
            if (whole) {
                EXPECT_GE(told[0].Find(CString(CLoadStr(21987))), 0) << said;
                EXPECT_EQ(app.GetRawFile()->GetHeldBackCount(), 0);
                EXPECT_NE(read_text(made / "Field.raw").find("JB,NMField,"), std::string::npos);
                EXPECT_TRUE(fs::is_regular_file(made / "Field.dbf"));
                app.OpenDocumentFile(nullptr);
                return;
            }
            EXPECT_GE(told[0].Find(reason), 0) << said;
            tableTold = tableTold || told[0].Find(tableRefused) >= 0;
            figuresTold = figuresTold || told[0].Find(figuresRefused) >= 0;
            logTold = logTold || told[0].Find(logRefused) >= 0;
            EXPECT_FALSE(fs::exists(made)) << said;
            EXPECT_EQ(app.GetRawFile()->GetHeldBackCount(), 0);
            CString name;
            EXPECT_EQ(doc.GetProjectName(name), L"");
            EXPECT_EQ(app.IsProjectReady(), 0);
        });
    }
    EXPECT_TRUE(tableTold);
    EXPECT_TRUE(figuresTold) << "no room was found for the point table but not the figure table";
    EXPECT_TRUE(logTold) << "no room was found for the tables but not the log";
    EXPECT_TRUE(whole);
}

// A new project proposes its first point as the lowest number, not an empty
// identifier and not where the project before it left off; the next after a
// zero-padded name keeps its padding.
TEST_F(OpenFixture, ANewProjectProposesItsFirstPointAndKeepsThePadding)
{
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        CSetupManager* setup = app.GetSetupManager();
        ASSERT_NE(setup, nullptr);
        setup->SetNextPointId(L"A17");  // left by a project before
        CNewProjEngine engine;
        CString error;
        ASSERT_EQ(engine.Init(W(data) + L"/", app.GetSurveyUtility(), app.GetState(), error), 1) << error.ToUtf8();
        engine.SetProjectName(L"Fresh");
        engine.GetProjectFiles()->SetProjectPath(W(data / "Fresh"));
        // No occupied point is asked for.
        session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
        ASSERT_EQ(app.OnNewProject(&engine), 1);
        session.pump();
        EXPECT_EQ(setup->GetNextPointId(), CString(L"1"));
        CSvPnts* store = doc.GetPointStore();
        ASSERT_NE(store, nullptr);
        Pnt p;
        p.InitPnt();
        p.SetIdTxt(L"KA0010000");
        p.northing = 5000.0;
        p.easting = 2000.0;
        p.elevation = 10.0;
        ASSERT_EQ(store->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0), 1);
        setup->SetNextPointId(L"KA0010000");
        EXPECT_EQ(setup->GetNextPointId(), CString(L"KA0010001"));
    });
}

// The project's coordinate system joins the user list when the dictionaries
// know it; one they do not know offers the backup, and No changes nothing.
TEST_F(OpenFixture, TheProjectsCoordinateSystemIsCheckedAgainstTheUserList)
{
    const fs::path dir = make_project("Grid", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Grid.raw\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        auto listed = [&](const wchar_t* key) {
            for (const CString& k : *app.GetUserCoordSysList())
                if (k.CompareNoCase(key) == 0)
                    return true;
            return false;
        };
        app.SetCoordSysName(L"utm83-12");
        ASSERT_FALSE(listed(L"UTM83-12"));
        confirm_files(session);
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        EXPECT_TRUE(listed(L"utm83-12"));

        app.OnFileNew();
        doc.GetProjectFiles()->SetProjectPath(W(dir));
        app.SetCoordSysName(L"NOWHERE-99");
        CString shown;
        session.on<CPrompt>([&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        ASSERT_EQ(doc.OpenProject(), 1);
        EXPECT_EQ(shown.Find(CString(CLoadStr(15404)) + L"NOWHERE-99"), 0) << shown.ToUtf8();
        EXPECT_NE(shown.Find(L"BackupUserCoordSys.csmap?"), -1) << shown.ToUtf8();
        EXPECT_FALSE(listed(L"NOWHERE-99"));
    });
}

// The raw file renamed in the project files dialog: the log named before is
// read first to restore the running state, then the new one becomes the
// project's log. When the old one cannot be read that is told, and the new
// log is still the one written to.
TEST_F(OpenFixture, RenamedRawLogReadsTheOldOneFirstAndAlwaysBindsTheNewOne)
{
    const fs::path ok = make_project("Renamed", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=old.raw\nRAWEncrypt=3\n");
    write_text(ok / "old.raw", "JB,NMRenamed\n");
    const fs::path bad = make_project("Broken", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=old.raw\nRAWEncrypt=3\n");
    fs::create_directories(bad / "old.raw");  // exists, cannot be read as a log
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        auto rename_log = [&session] {
            session.on<CProjFilesDlg>([](WindowDriver& d) {
                d.type(IDC_PROJFILES_RAW, L"new.raw");
                d.click(IDOK);
            });
        };
        rename_log();
        ASSERT_EQ(app.OpenDocumentFile(W(ok)), &doc);
        EXPECT_EQ(doc.GetProjectFiles()->GetRawFile(1), W(ok / "new.raw"));
        EXPECT_EQ(app.GetRawFile()->GetFileName(), W(ok / "new.raw"));
        EXPECT_EQ(read_text(ok / "old.raw"), "JB,NMRenamed\n");
        EXPECT_TRUE(fs::is_regular_file(ok / "new.raw"));
        EXPECT_NE(read_text(ok / "Renamed.ini").find("RAW=new.raw"), std::string::npos);

        app.OnFileNew();
        rename_log();
        CString shown;
        session.on<CPrompt>([&](WindowDriver& d) {
            shown = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        ASSERT_EQ(app.OpenDocumentFile(W(bad)), &doc);
        EXPECT_EQ(shown, CString(CLoadStr(22120)) + W(bad / "old.raw") + L".");
        EXPECT_EQ(app.GetRawFile()->GetFileName(), W(bad / "new.raw"));
        app.GetRawFile()->WriteNote(L"after the open");
        EXPECT_NE(read_text(bad / "new.raw").find("--after the open"), std::string::npos);
    });
}

// A feature list that is no longer there is forgotten rather than failing
// the open; the project has no feature tables then.
TEST_F(OpenFixture, AMissingFeatureListIsForgotten)
{
    const fs::path dir = make_project("Attr", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Attr.raw\n"
                                              "FEATURELIST=/nowhere/attributes.fea\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        // The project files dialog asks whether to go on without it.
        session.on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        ASSERT_EQ(app.OpenDocumentFile(W(dir)), &doc);
        EXPECT_EQ(doc.GetProjectFiles()->GetFeatureFile(1), L"");
        EXPECT_EQ(doc.GetFeatureDB(), nullptr);
        EXPECT_NE(read_text(dir / "Attr.ini").find("FEATURELIST=\n"), std::string::npos);
    });
}

// The project's folder taken away while the program holds it (its card
// pulled): its settings are not written and nothing makes the folder
// again, neither the settings nor the raw-data log; the next idle moment
// tells at once, and asks again while the folder is still gone; with the
// folder back, OK opens the project again from it.
TEST_F(OpenFixture, AProjectFolderThatGoesAwayIsToldAndNeverMadeAgain)
{
    const fs::path dir = make_project("Card", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Card.raw\nRAWEncrypt=3\n");
    const fs::path away = data / "Card pulled";
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        ASSERT_EQ(app.IsProjectReady(), 1);
        fs::rename(dir, away);

        std::vector<CString> told;
        auto answer = [&](int id, std::function<void()> before = {}) {
            session.on<CPrompt>([&told, id, before](WindowDriver& d) {
                told.push_back(d.text(IDC_PROMPT_MESSAGE));
                if (before)
                    before();
                d.click(id);
            });
        };
        answer(IDCANCEL);
        EXPECT_EQ(doc.SaveProjectSettings(), 0);
        CString notWritten;
        notWritten.Format(CLoadStr(37584), W(dir).GetString());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], notWritten);
        // The log's own message tells its record is held back.
        answer(IDCANCEL);
        app.GetRawFile()->WriteNote(L"while the card was out");
        EXPECT_FALSE(fs::exists(dir));
        EXPECT_EQ(session.pending_handlers(), 0u);

        // Asked at once; OK while the folder is still gone asks again; the
        // card put back, OK opens the project from it.
        told.clear();
        answer(IDOK);
        answer(IDOK, [&] { fs::rename(away, dir); });
        confirm_files(session);
        app.OnIdle(0);
        CString gone;
        gone.Format(CLoadStr(37583), W(dir).GetString());
        ASSERT_GE(told.size(), 2u);
        EXPECT_EQ(told[0], gone);
        EXPECT_EQ(told[1], gone);
        EXPECT_EQ(session.pending_handlers(), 0u);
        CString folderText;
        EXPECT_EQ(doc.GetProjectFolder(folderText), W(dir) + L"/");
        EXPECT_EQ(app.IsProjectReady(), 1);
        // Idle again with the folder there: nothing is asked.
        app.OnIdle(0);
        EXPECT_EQ(session.pending_handlers(), 0u);
    });
}

// A long open shows its points loading with a Cancel that works at once: a
// tap leaves no project open with part of its points, and the project's
// files as they were.
TEST_F(OpenFixture, CancelWhileThePointsLoadOpensNothingAndChangesNoFile)
{
    const fs::path dir = make_project("Big", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Big.raw\nRAWEncrypt=3\n");
    constexpr int kPoints = 3000;
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        for (int i = 1; i <= kPoints; ++i) {
            Pnt p;
            p.SetIdTxt(CString::FromUtf8(std::to_string(i)));
            p.northing = 5400000.0 + i;
            p.easting = 512000.0 + i;
            p.elevation = 100.0;
            ASSERT_EQ(doc.GetPointStore()->StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1) << i;
        }
        app.OnFileNew();
        const std::string table = read_text(dir / "Big.dbf");
        const std::string log = read_text(dir / "Big.raw");
        ASSERT_GT(table.size(), static_cast<size_t>(kPoints) * 10);

        // The person at the screen taps Cancel once the bar has moved.
        const CString title = CLoadStr(27592);
        kvtest::CancelTap tap(title);
        confirm_files(session);
        EXPECT_EQ(app.OpenProject(W(dir)), 0);
        ASSERT_NE(tap.window(), nullptr) << "the loading window never showed any points read";
        EXPECT_LT(tap.barWhenTapped(), 100);
        CString folderText;
        EXPECT_EQ(doc.GetProjectFolder(folderText), L"") << "a project is left open";
        EXPECT_EQ(TheLXDoc().project().GetCount(), 0);
        EXPECT_EQ(FindWindow(nullptr, title), nullptr) << "the loading window outlived the open";
        EXPECT_EQ(read_text(dir / "Big.dbf"), table);
        EXPECT_EQ(read_text(dir / "Big.raw"), log);
    });
}

// The description in force is the project's: set just before Exit (or a
// kill), it is in force again when the project is reopened after a start,
// whatever it holds
// (a ";" the settings file would cut at, "%", letters beyond Windows-1252,
// blanks at its ends).
TEST_F(OpenFixture, TheDescriptionInForceComesBackWithItsProject)
{
    const fs::path dir = make_project("Kerb", "[VERSION]\nVersionNumber= 7.0\n[FILES]\nProjectType=KV2004\n"
                                              "RAW=Kerb.raw\nRAWEncrypt=3\n");
    const CString description = CString::FromUtf8(" KERB; north side \xC5\x81\xC3\xB3""d\xC5\xBA 50% ");
    const std::string kKept = "CurrentDescription=%20KERB%3B north side %C5%81%C3%B3d%C5%BA 50%25%20";
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc&) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        CString now;
        ASSERT_EQ(app.GetCurrentDescription(now), 1);
        EXPECT_EQ(now, CString(CLoadStr(22087))) << "none yet";
        app.SetCurrentDescription(description);
        // Written as it is set: a program killed now gives it back.
        EXPECT_NE(read_text(dir / "Kerb.ini").find(kKept), std::string::npos) << read_text(dir / "Kerb.ini");
    });
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc&) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        CString now;
        ASSERT_EQ(app.GetCurrentDescription(now), 1);
        EXPECT_EQ(now, description);
    });
    EXPECT_NE(read_text(dir / "Kerb.ini").find(kKept), std::string::npos) << read_text(dir / "Kerb.ini");
}

// The project's lock lives in its folder: a second program (a process of
// its own holding it, as another program would whatever its runtime folder,
// login or user) keeps the project from opening here, and the surveyor is
// told which program holds it. A lock file left by a program that died on
// this machine is taken over without a word; one left by a program on
// another machine (a card moved between machines) is asked about, No
// leaving the project closed. A project closed lets its lock go.
TEST_F(OpenFixture, AProjectHeldByAnotherProgramIsRefusedWithItsHolderNamed)
{
    const std::string ini = "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Held.raw\nRAWEncrypt=3\n";
    const fs::path dir = make_project("Held", ini);
    const fs::path other = make_project("Other", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Other.raw\nRAWEncrypt=3\n");
    const fs::path lockFile = dir / ".Kestrova.lock";
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        CProjectLock lock(W(dir));
        char c = lock.Acquire(false) == CProjectLock::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const CProjectLock::Holder self = CProjectLock::Self();

    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        CString told;
        session.on<CPrompt>([&](WindowDriver& d) {
            told = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(app.OpenDocumentFile(W(dir)), nullptr);
        CString held;
        held.Format(CLoadStr(37623), L"Held", self.host.GetString(), static_cast<int>(holder), self.user.GetString());
        EXPECT_EQ(told, held);
        EXPECT_EQ(session.pending_handlers(), 0u);

        // The holder dies (kill -9): its lock file stays, naming it, and is
        // taken over.
        ::kill(holder, SIGKILL);
        int status = 0;
        while (::waitpid(holder, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_NE(read_text(lockFile).find("pid=" + std::to_string(holder)), std::string::npos);
        confirm_files(session);
        ASSERT_NE(app.OpenDocumentFile(W(dir)), nullptr);
        EXPECT_EQ(session.pending_handlers(), 0u);
        EXPECT_NE(read_text(lockFile).find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos);

        // Another project opened: this one's lock goes with it.
        confirm_files(session);
        ASSERT_NE(app.OpenDocumentFile(W(other)), nullptr);
        EXPECT_FALSE(fs::exists(lockFile));

        // Left open on another machine: asked; No keeps it closed here.
        write_text(lockFile, "host=field-tablet-7\npid=4242\nuser=survey\n");
        CString asked;
        session.on<CPrompt>([&](WindowDriver& d) {
            asked = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(app.OpenDocumentFile(W(dir)), nullptr);
        CString question;
        question.Format(CLoadStr(37624), L"Held", L"field-tablet-7", 4242);
        EXPECT_EQ(asked, question);
        CString name;
        EXPECT_EQ(doc.GetProjectName(name), L"Other");
        // Yes opens it here, the lock file now naming this program.
        session.on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
        confirm_files(session);
        ASSERT_NE(app.OpenDocumentFile(W(dir)), nullptr);
        EXPECT_NE(read_text(lockFile).find("host=" + self.host.ToUtf8() + "\n"), std::string::npos);
        EXPECT_EQ(session.pending_handlers(), 0u);
    });
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(go[0]);
    ::close(go[1]);
}

// The card taken out and not put back: a point stored meanwhile is refused
// at once, and Cancel at the question closes the project, counting what it
// held that never reached its folder, instead of leaving it open on files
// that are gone; the project manager follows, and left without a project
// the program ends as at its start.
TEST_F(OpenFixture, AProjectWhoseCardIsNotPutBackIsClosedWithWhatItLostCounted)
{
    const fs::path dir = make_project("Pulled", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Pulled.raw\nRAWEncrypt=3\n");
    const fs::path away = data / "Pulled away";
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        fs::rename(dir, away);
        // The log holds back what it cannot write, and says so once.
        session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
        app.GetRawFile()->WriteNote(L"after the card went");
        CString refused;
        session.on<CPrompt>([&](WindowDriver& d) {
            refused = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        Pnt p;
        p.SetIdTxt(L"K1");
        p.northing = 5302117.125;
        p.easting = 3521001.5;
        p.elevation = 312.375;
        EXPECT_EQ(doc.GetPointStore()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0), 0);
        CString notStored;
        notStored.Format(CLoadStr(37621), L"K1", W(dir).GetString());
        EXPECT_EQ(refused, notStored);

        CString gone, closed;
        session.on<CPrompt>([&](WindowDriver& d) {
            gone = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        session.on<CPrompt>([&](WindowDriver& d) {
            closed = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        session.on<CDlgStart>([](WindowDriver& d) { d.click(IDCANCEL); });
        app.OnIdle(0);
        CString asked;
        asked.Format(CLoadStr(37583), W(dir).GetString());
        EXPECT_EQ(gone, asked);
        CString lost;
        lost.Format(CLoadStr(37628), L"Pulled", 0, 1);
        EXPECT_EQ(closed, lost);
        EXPECT_EQ(app.IsProjectReady(), 0);
        // The orderly end closed the main window.
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_FALSE(fs::exists(dir));
        EXPECT_EQ(session.pending_handlers(), 0u);
    });
}

namespace {

// The points a log stores (its last store or delete record of each name), as
// text: name -> "north east elevation" with the log's four decimals.
std::map<std::string, std::array<double, 3>> logged_points(const std::string& log)
{
    std::map<std::string, std::array<double, 3>> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DP,PN", 0) == 0) {
            out.erase(line.substr(5));
            continue;
        }
        if (line.rfind("SP,PN", 0) != 0)
            continue;
        const size_t n = line.find(",N ");
        const size_t e = line.find(",E ", n);
        const size_t z = line.find(",EL", e);
        if (n == std::string::npos || e == std::string::npos || z == std::string::npos)
            continue;
        out[line.substr(5, n - 5)] = {std::strtod(line.c_str() + n + 3, nullptr),
                                      std::strtod(line.c_str() + e + 3, nullptr),
                                      std::strtod(line.c_str() + z + 3, nullptr)};
    }
    return out;
}

Pnt point_at(const std::string& name, double north, double east, double elevation)
{
    Pnt p;
    p.SetIdTxt(CString::FromUtf8(name));
    p.northing = north;
    p.easting = east;
    p.elevation = elevation;
    return p;
}

}  // namespace

// The point table ahead of the log (a program killed right after the
// table's write, or a log that lost records): the reopen writes a store record of each point the log lacks, after a note,
// and says how many; then the log holds every point of the table at the
// table's coordinates. A point whose last record in the log deletes it is
// not one of them: the delete was cut short, and the reopen completes it
// in the table and says so in the same message. The next open finds
// nothing to tell, and the table's name keys were kept beside it across
// the close.
TEST_F(OpenFixture, PointsTheTableHoldsAndTheLogLacksAreWrittenToTheLogAndTold)
{
    const fs::path dir = make_project("Ahead", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Ahead.raw\nRAWEncrypt=0\n");
    // US survey feet of a state plane grid: seven-digit northings.
    const std::vector<Pnt> logged = {point_at("1", 1312345.6789, 2456789.0123, 512.25),
                                     point_at("2", 1312355.6789, 2456799.0123, 512.5),
                                     point_at("Back", 1312365.1, 2456809.2, 0.0)};
    const std::vector<Pnt> unlogged = {point_at("3", 1312375.0001, 2456809.9999, 513.125),
                                       point_at("\xC3\x84" "4", 1312385.5, 2456819.25, -1.5)};
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        CTDSRaw* raw = app.GetRawFile();
        CSvPnts* store = doc.GetPointStore();
        for (Pnt p : logged)
            ASSERT_EQ(store->StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        // Deleted in the log, the table not yet following; and stored in
        // the table alone: what a kill leaves.
        raw->WriteDeletePoint(L"Back");
        {
            const CSvPnts::LogAs lost(store, CSvPnts::NotLogged);
            for (Pnt p : unlogged)
                ASSERT_EQ(store->StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        app.OnFileNew();

        CString told;
        session.on<CPrompt>([&](WindowDriver& d) {
            told = d.text(IDC_PROMPT_MESSAGE);
            d.click(IDCANCEL);
        });
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        EXPECT_EQ(session.pending_handlers(), 0u);
        CString deletes, recovered;
        deletes.Format(CLoadStr(31152), 1);
        recovered.Format(CLoadStr(30200), 2, W(dir / "Ahead.raw").GetString(), CTDSRaw::kRecoveredNote);
        EXPECT_EQ(told, deletes + L"\r\n" + recovered);
        EXPECT_EQ(doc.GetPointStore()->FindPoint(L"Back"), nullptr) << "a point the log deleted is back";
        const std::string log = read_text(dir / "Ahead.raw");
        EXPECT_NE(log.find("--Recovered from the point table\n"), std::string::npos) << log;

        // The log against the table, value by value.
        const auto inLog = logged_points(log);
        CgPointsKV* points = doc.GetPointStore()->GetPoints();
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(inLog.size(), static_cast<size_t>(points->GetPointCount()));
        for (const auto& [name, point] : points->GetPointCollection()) {
            const auto it = inLog.find(name.ToAnsi());
            ASSERT_NE(it, inLog.end()) << name.ToUtf8() << " is in the table, not in the log";
            EXPECT_NEAR(it->second[0], point->getNorthing(), 5e-5) << name.ToUtf8();
            EXPECT_NEAR(it->second[1], point->getEasting(), 5e-5) << name.ToUtf8();
            EXPECT_NEAR(it->second[2], point->getElevation(), 5e-5) << name.ToUtf8();
        }
        app.OnFileNew();

        // Nothing more to tell: an unanswered box would fail here.
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        const std::string again = read_text(dir / "Ahead.raw");
        EXPECT_EQ(again.find("--Recovered", log.size()), std::string::npos) << again;
        EXPECT_EQ(again.find("SP,", log.size()), std::string::npos) << again;
    });
    EXPECT_TRUE(fs::exists(dir / "Ahead.kvk")) << "the table's keys were not kept at its close";
}

// Re-processing or restoring from a log whose point names are longer than
// the table takes: each is stored under its first 32 characters and the
// surveyor is told so, name by name; two names sharing their first 32
// characters never become one point: the second is not stored, and said
// so.
TEST_F(OpenFixture, ARestoreThatMustChangeANameSaysWhich)
{
    const fs::path dir = make_project("Long", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Long.raw\nRAWEncrypt=0\n");
    const std::string shared = "BOUNDARY-MONUMENT-NORTH-EAST-COR";  // 32 characters
    ASSERT_EQ(shared.size(), 32u);
    write_text(dir / "Long.raw", "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
                                 "SP,PN" + shared + "NER-ONE,N 5400000.1000,E 512000.2000,EL100.0000,--first\n"
                                 "SP,PN" + shared + "NER-TWO,N 5400010.1000,E 512010.2000,EL101.0000,--second\n"
                                 "SP,PNSHORT,N 5400020.5000,E 512020.2500,EL102.0000,--plain\n");
    run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        std::vector<CString> told;
        // The replay names the lines it could not take as they are; then
        // the points the table lacks are offered, and restored.
        for (const int button : {IDCANCEL, IDOK, IDCANCEL})
            session.on<CPrompt>([&told, button](WindowDriver& d) {
                told.push_back(d.text(IDC_PROMPT_MESSAGE));
                d.click(button);
            });
        confirm_files(session);
        ASSERT_EQ(app.OpenProject(W(dir)), 1);
        EXPECT_EQ(session.pending_handlers(), 0u);
        ASSERT_EQ(told.size(), 3u);
        const CString result = told[2];
        CString restored;
        restored.Format(CLoadStr(37149), 2);
        EXPECT_EQ(result.Find(restored), 0) << result.ToUtf8();
        const CString cut = CString::FromUtf8(shared);
        CString as, refused;
        as.Format(CLoadStr(30205), (cut + L"NER-ONE").GetString(), cut.GetString());
        refused.Format(CLoadStr(30206), (cut + L"NER-TWO").GetString(), cut.GetString());
        EXPECT_NE(result.Find(CLoadStr(30204)), -1) << result.ToUtf8();
        EXPECT_NE(result.Find(as), -1) << result.ToUtf8();
        EXPECT_NE(result.Find(refused), -1) << result.ToUtf8();

        CgPointKV* point = doc.GetPointStore()->FindPoint(cut);
        ASSERT_NE(point, nullptr);
        EXPECT_DOUBLE_EQ(point->getNorthing(), 5400000.1);
        EXPECT_NE(doc.GetPointStore()->FindPoint(L"SHORT"), nullptr);
        EXPECT_EQ(doc.GetPointStore()->GetPointCount(), 2);
    });
}

// A lock file that cannot be written (a folder of its name, or a read-only
// file, which root could write were it not on a read-only mount) is no
// lock: the project is not opened, and the surveyor is told why and what
// to do; another program (a process of its own) cannot take it either. Once
// it is gone the project opens and the other program finds it held.
TEST_F(OpenFixture, AProjectWhoseLockFileCannotBeWrittenIsNotOpenedUnguarded)
{
    const fs::path dir = make_project("Guard", "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=Guard.raw\nRAWEncrypt=0\n");
    const fs::path lockFile = dir / ".Kestrova.lock";
    // Another program's try at the lock: 'u' unwritable, 'h' held, 'a'
    // acquired, '?' anything else.
    auto other_program_tries = [&]() {
        int out[2];
        if (::pipe(out) != 0)
            return '?';
        const pid_t child = ::fork();
        if (child == 0) {
            CProjectLock lock(W(dir));
            const CProjectLock::Result r = lock.Acquire(false);
            const char c = r == CProjectLock::Unwritable ? 'u' : r == CProjectLock::Held ? 'h'
                                                              : r == CProjectLock::Acquired ? 'a' : '?';
            (void)!::write(out[1], &c, 1);
            _exit(0);
        }
        char c = '?';
        if (child < 0 || ::read(out[0], &c, 1) != 1)
            c = '?';
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(out[0]);
        ::close(out[1]);
        return c;
    };

    struct Case {
        const char* what;
        std::function<bool()> make;  // false: cannot be made here
        std::function<void()> undo;
    };
    bool mounted = false;
    const Case cases[] = {
        {"a folder of its name", [&] { return fs::create_directory(lockFile); }, [&] { fs::remove(lockFile); }},
        {"a read-only file",
         [&] {
             write_text(lockFile, "");
             fs::permissions(lockFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             if (::geteuid() != 0)
                 return true;
             // Root writes a read-only file: only a read-only mount of it
             // refuses root.
             mounted = kvtest::EnterPrivateMounts() &&
                       ::mount(lockFile.c_str(), lockFile.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       ::mount(nullptr, lockFile.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
             return mounted;
         },
         [&] {
             if (mounted)
                 ::umount2(lockFile.c_str(), MNT_DETACH);
             fs::remove(lockFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            kvtest::UncheckedWithout("mount", std::string(c.what) + ": cannot be made here (no private mount for root); not tried");
            c.undo();
            continue;
        }
        EXPECT_EQ(other_program_tries(), 'u');
        run([&](Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
            CString told;
            session.on<CPrompt>([&](WindowDriver& d) {
                told = d.text(IDC_PROMPT_MESSAGE);
                d.click(IDCANCEL);
            });
            EXPECT_EQ(app.OpenDocumentFile(W(dir)), nullptr);
            EXPECT_EQ(session.pending_handlers(), 0u);
            CString expected;
            const int error = fs::is_directory(lockFile) ? EISDIR : ::geteuid() == 0 ? EROFS : EACCES;
            expected.Format(CLoadStr(30202), L"Guard", W(lockFile).GetString(),
                            CString::FromUtf8(std::strerror(error)).GetString());
            EXPECT_EQ(told, expected);
            CString folder;
            EXPECT_EQ(doc.GetProjectFolder(folder), L"");
            EXPECT_FALSE(fs::exists(dir / "Guard.dbf")) << "the project was opened";
            EXPECT_FALSE(fs::exists(dir / "Guard.raw")) << "the project was opened";

            // Put right, the project opens and is held against the other.
            c.undo();
            confirm_files(session);
            ASSERT_NE(app.OpenDocumentFile(W(dir)), nullptr);
            EXPECT_EQ(other_program_tries(), 'h');
            app.OnFileNew();
        });
        // The next case starts from the settings file alone.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename() != "Guard.ini")
                fs::remove_all(entry.path());
    }
}
