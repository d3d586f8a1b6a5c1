// The hand-off at start: the data folder made sure of, the project chosen in
// the start-up project manager opened or created, and the manager shown
// again when the program asks for another project.
#include <functional>

#include "StartedApp.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::TestApp;
namespace fs = std::filesystem;
using Driver = kv::ui::test::WindowDriver;

namespace {

// A program started in its folder through the test driver and kept running
// until the test ends.
struct RunningApp {
    explicit RunningApp(ProgramFolder& f) : folder(f), app(std::make_unique<TestApp>(f)) {}
    ~RunningApp()
    {
        if (app) {
            if (app->m_pMainWnd)
                app->m_pMainWnd->DestroyWindow();
            session.pump();
            app->ExitInstance();
            app.reset();
        }
        kvtest::drain_messages();
    }
    // Queues act for the next start-up project manager.
    void on_manager(const std::function<void(CDlgStart&, Driver&)>& act)
    {
        session.on<CDlgStart>([this, act](Driver& w) {
            auto* dlg = dynamic_cast<CDlgStart*>(w.wnd());
            ASSERT_NE(dlg, nullptr);
            act(*dlg, w);
        });
    }
    BOOL start()
    {
        const BOOL ok = app->InitInstance();
        session.pump();
        return ok;
    }
    CString project_name() const
    {
        CString name;
        if (CKestrovaDoc* doc = app->GetDocument())
            doc->GetProjectName(name);
        return name;
    }
    void choose(CDlgStart& dlg, const CString& name)
    {
        CGridCtrl& grid = dlg.GetList();
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            if (grid.GetItemText(row, 0) == name) {
                kv::kits::test::click_cell(session, grid, row, 0);
                return;
            }
        }
        ADD_FAILURE() << "no project " << name.ToUtf8() << " in the list";
    }

    ProgramFolder& folder;
    kv::ui::test::Session session;
    std::unique_ptr<TestApp> app;
};

std::string read_text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Handoff, ProgramOutsideAProgramsFolderKeepsItsProjectsInItsOwnFolderAfterANotice)
{
    ProgramFolder folder;
    // Letter case counts: "programs" is not the installation's folder.
    const fs::path lower = folder.root / "programs";
    fs::rename(folder.programs, lower);
    folder.programs = lower;

    RunningApp run(folder);
    run.session.on<CPrompt>([](Driver& p) {
        EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(22025)));
        p.click(IDCANCEL);
    });
    CString shownFolder;
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        shownFolder = dlg.GetDataFolder();
        w.click(IDCANCEL);
    });
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    const CString expected = CString::FromUtf8(lower.string()) + L"/";
    EXPECT_EQ(shownFolder, expected);
    EXPECT_FALSE(fs::exists(folder.root / "KV Projects"));
    EXPECT_NE(read_text(lower / "norvix.ini").find("DataPath=" + lower.string() + "/"), std::string::npos);
}

TEST(Handoff, AMissingDataFolderBesideProgramsBecomesKVProjectsBeforeTheManagerShows)
{
    ProgramFolder folder;
    folder.write_ini("[SETTINGS]\nDataPath=" + (folder.root / "gone").string() + "/\n");
    RunningApp run(folder);
    std::string iniWhileShown;
    run.on_manager([&](CDlgStart& dlg, Driver& w) {
        iniWhileShown = folder.ini_text();
        EXPECT_EQ(dlg.GetDataFolder(), CString::FromUtf8((folder.root / "KV Projects").string()) + L"/");
        w.click(IDCANCEL);
    });
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(fs::is_directory(folder.root / "KV Projects"));
    EXPECT_NE(iniWhileShown.find("DataPath=" + (folder.root / "KV Projects").string() + "/"), std::string::npos)
        << iniWhileShown;
    // Quitting the manager at start ends the program.
    EXPECT_EQ(run.app->m_pMainWnd, nullptr);
}
