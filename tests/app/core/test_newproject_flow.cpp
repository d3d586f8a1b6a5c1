// A new project made from the start-up project manager, its job information
// entered on the way: the notes land in the new project's raw-data log, never
// in the log of the project open before.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StartedApp.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/PageProjJob.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "compute/StatusRecords.h"

using kvtest::ProgramFolder;
using kvtest::TestApp;
using Driver = kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

enum : int {
    kNew = 2807,
    kName = 744,
    kSettings = 2624,
    kCrew = 2627,
    kJobEntry = 3,  // the settings menu's job information entry
};

std::string read_text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct NewProjectFlow : ::testing::Test {
    NewProjectFlow() { fs::create_directories(data); }
    ~NewProjectFlow() override
    {
        kvtest::shut_down(session, app);
    }

    // Queues a new project of that name from the next start-up project
    // manager, its crew typed on the job information page on the way; the
    // occupied-point question that follows the creation is declined.
    void queue_new_project(const CString& name, const CString& crew)
    {
        session.on<CPrompt>([this](Driver& p) {
            questions.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(IDCANCEL);
        });
        session.on<CDlgStart>([this, name, crew](Driver& w) {
            session.on<CNewProjNameDlg>([this, name, crew](Driver& d) {
                d.type(kName, name);
                session.on<CMenu1Dlg>([](Driver& m) { m.click(IDC_MENU_FIRST_ITEM + kJobEntry); });
                session.on<CPageProjJob>([crew](Driver& p) {
                    p.type(kCrew, crew);
                    p.click(IDOK);
                });
                session.on<CMenu1Dlg>([](Driver& m) { m.click(IDOK); });
                d.click(kSettings);
                d.click(IDOK);
            });
            w.click(kNew);
        });
    }
    CString open_project() const
    {
        CString name;
        if (CKestrovaDoc* doc = app->GetDocument())
            doc->GetProjectName(name);
        return name;
    }

    std::vector<CString> questions;
    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";
    kv::ui::test::Session session;
    std::unique_ptr<TestApp> app = std::make_unique<TestApp>(folder);
};

}  // namespace

TEST_F(NewProjectFlow, JobNotesGoToTheNewProjectsLogOnly)
{
    queue_new_project(L"First", L"Ana");
    ASSERT_TRUE(app->InitInstance());
    session.pump();
    ASSERT_EQ(open_project(), L"First");
    const fs::path first = data / "First";
    EXPECT_TRUE(fs::exists(first / "First.ini"));
    // The job texts are the project's own, kept with its settings.
    EXPECT_NE(read_text(first / "First.ini").find("CrewMembers=Ana"), std::string::npos);
    const std::string firstLog = read_text(first / "First.raw");
    EXPECT_NE(firstLog.find("--Crew: Ana"), std::string::npos) << firstLog;

    // A second project while the first is open.
    queue_new_project(L"Second", L"Ben");
    EXPECT_EQ(app->RunStartDialog(0), 0xE100);
    session.pump();
    ASSERT_EQ(open_project(), L"Second");
    const std::string secondLog = read_text(data / "Second" / "Second.raw");
    EXPECT_NE(secondLog.find("--Crew: Ben"), std::string::npos) << secondLog;
    EXPECT_NE(read_text(data / "Second" / "Second.ini").find("CrewMembers=Ben"), std::string::npos);
    EXPECT_EQ(app->GetState()->crewMembers, L"Ben");
    EXPECT_EQ(read_text(first / "First.raw").find("Ben"), std::string::npos);
    ASSERT_EQ(questions.size(), 2u);
    for (const CString& q : questions)
        EXPECT_NE(q.Find(L"occupied point"), -1) << q.ToUtf8();
}
