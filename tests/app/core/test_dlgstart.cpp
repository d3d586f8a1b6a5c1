// The start-up project manager as a surveyor meets it when the program starts:
// the projects of the data folder, sorted, opened, deleted.
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <functional>

#include "OrdinaryRights.h"
#include "StartedApp.h"
#include "app/core/DlgStart.h"
#include "app/core/NewProjNameDlg.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::TestApp;
namespace fs = std::filesystem;

namespace {

// The program folder with a data folder "KV Projects" beside it, which the
// start takes as its projects root.
struct ProjectsFixture : ::testing::Test {
    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";

    void SetUp() override { fs::create_directories(data); }

    fs::path add_project(const std::string& name, int y, int mo, int d, int h, int mi)
    {
        const fs::path dir = data / name;
        fs::create_directories(dir);
        const fs::path ini = dir / (name + ".ini");
        std::ofstream(ini) << "[VERSION]\nVersionNumber=1.0\n[FILES]\nProjectType=KV2004\n";
        kvtest::set_mtime(ini, y, mo, d, h, mi);
        return dir;
    }

    // Starts the program; the manager shown at start is handed to act, and
    // whatever act leaves open is answered by quitting.
    void start(const std::function<void(kv::ui::test::Session&, CDlgStart&, kv::ui::test::WindowDriver&)>& act,
               const std::string& recent = std::string())
    {
        if (!recent.empty())
            folder.write_ini("[SETTINGS]\nRecentProject=" + recent + "\n");
        kv::ui::test::Session session;
        session.on<CDlgStart>([&](kv::ui::test::WindowDriver& w) {
            auto* dlg = dynamic_cast<CDlgStart*>(w.wnd());
            ASSERT_NE(dlg, nullptr);
            act(session, *dlg, w);
            if (w.exists())
                w.click(IDCANCEL);
        });
        TestApp app(folder);
        kvtest::run_program(session, app);
    }
};

std::vector<CString> names(CDlgStart& dlg)
{
    std::vector<CString> out;
    for (int row = 1; row < dlg.GetList().GetRowCount(); ++row)
        out.push_back(dlg.GetList().GetItemText(row, 0));
    return out;
}

std::vector<CString> list(std::initializer_list<const wchar_t*> texts)
{
    std::vector<CString> out;
    for (const wchar_t* t : texts)
        out.emplace_back(t);
    return out;
}

}  // namespace

TEST(DlgStartKeys, DateKeysOrderAsTheTimesDoAndNeedMoreThan32Bits)
{
    struct Case {
        int a[5], b[5];
    } cases[] = {
        {{2025, 12, 31, 23, 59}, {2026, 1, 1, 0, 0}},   // year boundary
        {{2026, 3, 4, 9, 5}, {2026, 3, 4, 9, 6}},       // same day, minute
        {{2026, 3, 4, 9, 59}, {2026, 3, 4, 10, 0}},     // same day, hour
        {{2026, 1, 31, 0, 0}, {2026, 2, 1, 0, 0}},      // month boundary
        {{1999, 12, 31, 23, 59}, {2100, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const long long a = CDlgStart::DateKey(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4]);
        const long long b = CDlgStart::DateKey(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4]);
        EXPECT_LT(a, b) << c.a[0] << "-" << c.a[1] << "-" << c.a[2];
        EXPECT_GT(a, 2147483647LL);
    }
    EXPECT_EQ(CDlgStart::DateKey(2026, 12, 12, 4, 40), 202612120440LL);
}

TEST_F(ProjectsFixture, ListsOnlyFoldersWithTheirOwnSettingsFileNewestFirst)
{
    add_project("Bridge", 2025, 12, 31, 23, 59);
    add_project("Canal", 2026, 1, 1, 0, 1);
    add_project("Avenue", 2026, 1, 1, 0, 0);
    // Not projects: settings file of another name, no settings file, a file.
    fs::create_directories(data / "Other");
    std::ofstream(data / "Other" / "Different.ini") << "[VERSION]\n";
    fs::create_directories(data / "Empty");
    std::ofstream(data / "Loose.ini") << "[VERSION]\n";

    start([&](kv::ui::test::Session& session, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        EXPECT_EQ(names(dlg), list({L"Canal", L"Avenue", L"Bridge"}));
        EXPECT_EQ(dlg.GetList().GetItemText(0, 0), CString(CLoadStr(21722)));
        EXPECT_EQ(dlg.GetList().GetItemText(0, 1), CString(CLoadStr(21723)));
        EXPECT_FALSE(dlg.GetList().GetItemText(1, 1).IsEmpty());
        // No recent project: nothing chosen, so Open and Delete say a project
        // is to be chosen, and neither ends the manager nor deletes.
        EXPECT_TRUE(dlg.GetList().GetSelectedCellRange().IsValid() == false);
        for (int button : {IDOK, static_cast<int>(CDlgStart::IDC_START_DELETE)}) {
            SCOPED_TRACE(button);
            int told = 0;
            session.on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
                ++told;
                EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(21738)));
                p.click(IDCANCEL);  // the box's only button
            });
            w.click(button);
            EXPECT_EQ(told, 1);
            ASSERT_TRUE(w.exists()) << "a tap without a chosen project ended the manager";
            EXPECT_EQ(names(dlg), list({L"Canal", L"Avenue", L"Bridge"}));
        }

        // Date header: oldest first; name header: by name, then reversed.
        kv::kits::test::click_cell(session, dlg.GetList(), 0, 1);
        EXPECT_EQ(names(dlg), list({L"Bridge", L"Avenue", L"Canal"}));
        kv::kits::test::click_cell(session, dlg.GetList(), 0, 0);
        EXPECT_EQ(names(dlg), list({L"Avenue", L"Bridge", L"Canal"}));
        kv::kits::test::click_cell(session, dlg.GetList(), 0, 0);
        EXPECT_EQ(names(dlg), list({L"Canal", L"Bridge", L"Avenue"}));
        kv::kits::test::click_cell(session, dlg.GetList(), 0, 1);
        EXPECT_EQ(names(dlg), list({L"Bridge", L"Avenue", L"Canal"}));
    });
}

TEST_F(ProjectsFixture, AnEmptyDataFolderOffersOnlyNewAndQuit)
{
    start([&](kv::ui::test::Session&, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        EXPECT_EQ(dlg.GetList().GetRowCount(), 1);
        EXPECT_FALSE(w.is_enabled(IDOK));
        EXPECT_FALSE(w.is_enabled(CDlgStart::IDC_START_DELETE));
        EXPECT_TRUE(w.is_enabled(CDlgStart::IDC_START_NEW));
        EXPECT_TRUE(w.is_enabled(IDCANCEL));
        // No project is open: the way out reads as leaving the program.
        EXPECT_EQ(w.text(IDCANCEL), CString(CLoadStr(21737)));
        EXPECT_EQ(w.text(CDlgStart::IDC_START_FOLDER), CString::FromUtf8(data.string()) + L"/");
    });
}

TEST_F(ProjectsFixture, TheRecentProjectIsChosenAndTheFocusIsOnOpen)
{
    add_project("North", 2026, 2, 1, 8, 0);
    add_project("South", 2026, 2, 2, 8, 0);
    start(
        [&](kv::ui::test::Session&, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
            const CCellRange sel = dlg.GetList().GetSelectedCellRange();
            ASSERT_TRUE(sel.IsValid());
            EXPECT_EQ(dlg.GetList().GetItemText(sel.GetMinRow(), 0), L"North");
            EXPECT_EQ(w.focus_id(), IDOK);
        },
        "North");
}

TEST_F(ProjectsFixture, DeletingRemovesTheProjectAndOnlyIt)
{
    const fs::path doomed = add_project("Doomed", 2026, 3, 1, 10, 0);
    add_project("Keeper", 2026, 3, 2, 10, 0);
    // Deep content, files first in name order included.
    fs::create_directories(doomed / "photos" / "day1");
    std::ofstream(doomed / "a_first.txt") << "x";
    std::ofstream(doomed / "photos" / "day1" / "p1.jpg") << "x";
    std::ofstream(doomed / "photos" / "notes.txt") << "x";
    // Links out of the project: they go, what they point at stays.
    const fs::path outside = folder.root / "outside";
    fs::create_directories(outside / "keep");
    std::ofstream(outside / "keep" / "precious.dbf") << "survey";
    fs::create_directory_symlink(outside, doomed / "link_to_outside");
    fs::create_symlink(outside / "keep" / "precious.dbf", doomed / "photos" / "link.dbf");

    start([&](kv::ui::test::Session& session, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        ASSERT_EQ(names(dlg), list({L"Keeper", L"Doomed"}));
        // Refusing the question keeps everything.
        session.on<CPrompt>([](kv::ui::test::WindowDriver& p) {
            EXPECT_NE(p.text(IDC_PROMPT_MESSAGE).Find(L"Doomed"), -1);
            p.click(IDCANCEL);
        });
        kv::kits::test::click_cell(session, dlg.GetList(), 2, 0);
        w.click(CDlgStart::IDC_START_DELETE);
        EXPECT_TRUE(fs::exists(doomed / "Doomed.ini"));

        session.on<CPrompt>([](kv::ui::test::WindowDriver& p) { p.click(IDOK); });
        kv::kits::test::click_cell(session, dlg.GetList(), 2, 0);
        w.click(CDlgStart::IDC_START_DELETE);
        EXPECT_EQ(names(dlg), list({L"Keeper"}));
    });

    EXPECT_FALSE(fs::exists(fs::symlink_status(doomed)));
    EXPECT_TRUE(fs::exists(data / "Keeper" / "Keeper.ini"));
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.dbf"));
    EXPECT_TRUE(fs::is_directory(outside / "keep"));
}

TEST(DlgStartDelete, AProjectFolderThatIsALinkLosesTheLinkNotItsTarget)
{
    ProgramFolder folder;
    const fs::path target = folder.root / "elsewhere";
    fs::create_directories(target);
    std::ofstream(target / "Linked.ini") << "[VERSION]\n";
    const fs::path link = folder.root / "Linked";
    fs::create_directory_symlink(target, link);

    CString failed;
    EXPECT_EQ(CDlgStart::DeleteFolderTree(CString::FromUtf8(link.string()) + L"/", &failed), 1) << failed.ToUtf8();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(target / "Linked.ini"));
}

TEST(DlgStartDelete, AFailureStopsAndNamesWhatCouldNotGo)
{
    ProgramFolder folder;
    const fs::path project = folder.root / "Locked";
    fs::create_directories(project / "sealed");
    std::ofstream(project / "sealed" / "data.raw") << "x";
    fs::permissions(project / "sealed", fs::perms::owner_read | fs::perms::owner_exec);

    CString failed;
    {
        // As a surveyor's own account, not the super-user CI runs as.
        kvtest::OrdinaryRights ordinary;
        ASSERT_TRUE(ordinary.ok()) << ordinary.why();
        EXPECT_EQ(CDlgStart::DeleteFolderTree(CString::FromUtf8(project.string()), &failed), 0);
    }
    EXPECT_NE(failed.Find(L"data.raw"), -1) << failed.ToUtf8();
    EXPECT_TRUE(fs::exists(project / "sealed" / "data.raw"));
    fs::permissions(project / "sealed", fs::perms::owner_all);
}

TEST(DlgStartRun, TheAutomaticRunChoosesTheRecentProjectWithoutAWindow)
{
    kv::ui::test::Session session;  // any window shown would fail the test
    CDlgStart dlg(nullptr);
    dlg.SetDataFolder(L"/data/projects/");
    dlg.SetRecentProject(L"Quarry");
    EXPECT_EQ(dlg.Run(nullptr, 1), CDlgStart::RESULT_OPEN);
    EXPECT_EQ(dlg.GetChosenPath(), L"/data/projects/Quarry/");
}

TEST_F(ProjectsFixture, AnotherDataFolderListsItsProjectsButIsNotKeptWhenTheUserQuits)
{
    add_project("Home", 2026, 4, 1, 9, 0);
    const fs::path other = folder.root / "Survey 2026";
    fs::create_directories(other / "Far");
    std::ofstream(other / "Far" / "Far.ini") << "[VERSION]\n";

    start([&](kv::ui::test::Session& session, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        EXPECT_EQ(names(dlg), list({L"Home"}));
        dlg.Invalidate();
        dlg.UpdateWindow();
        session.pump();
        const int widths[2] = {dlg.GetList().GetColumnWidth(0), dlg.GetList().GetColumnWidth(1)};
        const CRect grid = w.rect(CDlgStart::IDC_START_LIST);
        // The two columns fill the list, the project's the wider.
        EXPECT_GT(widths[0], widths[1]);
        EXPECT_GT(widths[0] + widths[1], grid.Width() - 8);
        session.on<CFileBrowseKV>([&](kv::ui::test::WindowDriver& b) {
            b.select_tree_item(IDC_FB_TREE, {CString(CLoadStr(22338)), L"tmp",
                                             CString::FromUtf8(folder.root.filename().string()), L"Survey 2026"});
            b.click(IDOK);
        });
        w.click(CDlgStart::IDC_START_FOLDER);
        const CString chosen = CString::FromUtf8(other.string()) + L"/";
        EXPECT_EQ(dlg.GetDataFolder(), chosen);
        EXPECT_EQ(w.text(CDlgStart::IDC_START_FOLDER), chosen);
        EXPECT_EQ(names(dlg), list({L"Far"}));
        // A folder without projects, then back: the columns keep their
        // widths each time the list is filled anew.
        for (const char* visit : {"Survey 2026/Far", "KV Projects"}) {
            SCOPED_TRACE(visit);
            session.on<CFileBrowseKV>([&](kv::ui::test::WindowDriver& b) {
                std::vector<CString> path = {CString(CLoadStr(22338)), L"tmp",
                                             CString::FromUtf8(folder.root.filename().string())};
                std::string rest = visit;
                for (size_t at = 0; at != std::string::npos;) {
                    const size_t slash = rest.find('/', at);
                    path.push_back(CString::FromUtf8(rest.substr(at, slash == std::string::npos ? slash : slash - at)));
                    at = slash == std::string::npos ? slash : slash + 1;
                }
                b.select_tree_item(IDC_FB_TREE, path);
                b.click(IDOK);
            });
            w.click(CDlgStart::IDC_START_FOLDER);
            session.pump();
            EXPECT_EQ(dlg.GetList().GetColumnWidth(0), widths[0]);
            EXPECT_EQ(dlg.GetList().GetColumnWidth(1), widths[1]);
        }
        EXPECT_EQ(names(dlg), list({L"Home"}));
    });
    // Only an open or a new project takes the folder into the settings.
    EXPECT_EQ(folder.ini_text().find("Survey 2026"), std::string::npos);
}

// Giving up on the new project's name leaves the manager up, its way out now
// reading as such; nothing is made in the data folder.
TEST_F(ProjectsFixture, CancellingTheNewProjectDialogKeepsTheManager)
{
    add_project("Site", 2026, 5, 1, 7, 30);
    start([&](kv::ui::test::Session& session, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        session.on<CNewProjNameDlg>([](kv::ui::test::WindowDriver& d) {
            d.type(744, L"Never");
            d.click(IDCANCEL);
        });
        w.click(CDlgStart::IDC_START_NEW);
        ASSERT_TRUE(w.exists());
        EXPECT_EQ(w.text(IDCANCEL), CString(CLoadStr(15026)));
        EXPECT_EQ(names(dlg), list({L"Site"}));
    });
    EXPECT_FALSE(fs::exists(data / "Never"));
}

// A data folder that has gone is told, with the folder named; declining
// another one leaves an empty list where only new and quit act.
TEST_F(ProjectsFixture, AMissingDataFolderIsToldAndNothingIsListed)
{
    add_project("Site", 2026, 5, 1, 7, 30);
    start([&](kv::ui::test::Session& session, CDlgStart&, kv::ui::test::WindowDriver&) {
        const CString gone = CString::FromUtf8((folder.root / "vanished").string()) + L"/";
        CDlgStart second(nullptr);
        second.SetDataFolder(gone);
        CString asked;
        session.on<CPrompt>([&](kv::ui::test::WindowDriver& p) {
            asked = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        session.on<CDlgStart>([&](kv::ui::test::WindowDriver& w2) {
            EXPECT_EQ(second.GetList().GetRowCount(), 1);
            EXPECT_FALSE(w2.is_enabled(IDOK));
            EXPECT_FALSE(w2.is_enabled(CDlgStart::IDC_START_DELETE));
            w2.click(IDCANCEL);
        });
        EXPECT_EQ(second.Run(nullptr, 0), IDCANCEL);
        CString expected;
        expected.Format(L"%s %s. %s", static_cast<const wchar_t*>(CString(CLoadStr(21725))),
                        static_cast<const wchar_t*>(gone), static_cast<const wchar_t*>(CString(CLoadStr(21726))));
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(second.GetDataFolder(), gone);
    });
}

// The layout once painted: the data folder across the top, the list below
// it, and OK, new, delete and Cancel sharing one bottom row (quarters in the
// landscape layout this system uses).
TEST_F(ProjectsFixture, TheButtonsShareTheBottomRowUnderTheList)
{
    add_project("Site", 2026, 5, 1, 7, 30);
    start([&](kv::ui::test::Session& session, CDlgStart& dlg, kv::ui::test::WindowDriver& w) {
        dlg.Invalidate();
        dlg.UpdateWindow();
        session.pump();
        const CRect folderButton = w.rect(CDlgStart::IDC_START_FOLDER);
        const CRect grid = w.rect(CDlgStart::IDC_START_LIST);
        EXPECT_LE(folderButton.bottom, grid.top);
        EXPECT_GT(grid.Height(), folderButton.Height());
        const int ids[4] = {IDOK, CDlgStart::IDC_START_NEW, CDlgStart::IDC_START_DELETE, IDCANCEL};
        CRect row[4];
        for (int i = 0; i < 4; ++i)
            row[i] = w.rect(ids[i]);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(row[i].IsRectEmpty());
            EXPECT_EQ(row[i].top, row[0].top);
            EXPECT_GE(row[i].top, grid.bottom);
            if (i > 0) {
                EXPECT_GE(row[i].left, row[i - 1].right);
            }
        }
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        ASSERT_NE(app, nullptr);
        if (app->IsLandscape()) {
            for (int i = 1; i < 3; ++i)
                EXPECT_NEAR(row[i].Width(), row[0].Width(), 2) << i;
        } else {
            EXPECT_GT(row[0].Width(), row[1].Width());
        }
        // The name column takes a little over half the list.
        EXPECT_GT(dlg.GetList().GetColumnWidth(0), dlg.GetList().GetColumnWidth(1));
    });
}
