// The project files dialog driven as a surveyor would: the raw log's form and
// name, a raw log taken from elsewhere, the questions of OK, and what OK
// writes back into the file set and the raw-data log.
#include <filesystem>
#include <fstream>
#include <regex>

#include "../core/StartedApp.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/TDSRaw.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }

struct ProjFilesDlgTest : ::testing::Test {
    ProjFilesDlgTest() : run(folder)
    {
        // Messages still queued for this thread would be dispatched by the first modal loop of the
        // test, so they are discarded before any dialog opens.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        root = folder.root / "KV Projects";
        project = root / "Job1";
        // The default file names the tests expect, such as Job1.raw, come from this folder's name.
        // Its parent holds the files that are picked from outside the project.
        fs::create_directories(project);
        files.SetProjectPath(W(project));
        files.SetRawFileMode(CProjectFiles::kRawModePlain);
        files.SetAutomapTemplate(L"");
    }
    // Answers the next prompt with the button, keeping its message.
    void answer(int button, CString* shown = nullptr)
    {
        // This only queues a handler, so it has to be called before the click that raises the
        // prompt. Several calls are used up in order, one prompt each, and shown must live until
        // its prompt has closed. The message sits in the short or the long control, whichever is
        // filled.
        run.session.on<CPrompt>([button, shown](WindowDriver& d) {
            if (shown)
                *shown = d.text(IDC_PROMPT_MESSAGE).IsEmpty() ? d.text(IDC_PROMPT_LONG_MESSAGE)
                                                              : d.text(IDC_PROMPT_MESSAGE);
            d.click(button);
        });
    }
    static void touch(const fs::path& p) { std::ofstream(p) << "x\n"; }
    // Every prompt and chooser a test expected was shown.
    void TearDown() override { EXPECT_EQ(run.session.pending_handlers(), 0u); }

    // Members are built in this order and destroyed in reverse: the application is started on the
    // program folder, so the folder has to be declared first and outlive it.
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    fs::path root, project;
    CProjectFiles files;
};

TEST_F(ProjFilesDlgTest, ProjectFormKeepsTheRawFormAndOkWritesTheNames)
{
    CProjFilesDlg dlg;
    // The 0 opens the form for an existing project: it has its own title, and the enciphered box
    // is locked, so the log's form cannot change.
    dlg.LoadFromProjectFiles(&files, 0);
    // The handler is registered first because DoModal blocks until the dialog closes; the checks
    // inside run during that call.
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetTitle(), CString(CLoadStr(15967)) + L"Job1");
        EXPECT_FALSE(d.is_enabled(IDC_PROJFILES_ENCIPHERED));
        EXPECT_EQ(d.text(IDC_PROJFILES_RAW), L"Job1.raw");
        EXPECT_EQ(d.text(IDC_PROJFILES_AUTOMAP), L"Job1_automap.csv");
        EXPECT_TRUE(d.is_enabled(IDC_PROJFILES_RAW));
        d.type(IDC_PROJFILES_RAW, L"Day2");
        d.type(IDC_PROJFILES_AUTOMAP, L"codes");
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.SaveToProjectFiles(&files), 1);
    // Names typed without an extension get the form's own.
    EXPECT_EQ(files.GetRawFile(1), W(project / "Day2.raw"));
    EXPECT_EQ(files.GetAutomapFile(1), W(project / "codes.csv"));
    EXPECT_EQ(files.GetRawFileMode(), CProjectFiles::kRawModePlain);
    EXPECT_EQ(files.GetReprocessOnOpen(), 0);
    EXPECT_EQ(files.GetReprocessOverwrite(), 0);
    EXPECT_EQ(run.app->GetRawFile()->GetEnciphered(), 0);
}

TEST_F(ProjFilesDlgTest, EncipheredBoxSwapsTheExtensionAndANewProjectAsksFirst)
{
    CProjFilesDlg dlg;
    dlg.LoadFromProjectFiles(&files, 1);
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetTitle(), CString(CLoadStr(15966)) + L"Job1");
        ASSERT_TRUE(d.is_enabled(IDC_PROJFILES_ENCIPHERED));
        // Only the extension follows the box; the base name stays. The third click leaves it
        // ticked, which is what makes OK ask.
        d.click(IDC_PROJFILES_ENCIPHERED);
        EXPECT_EQ(d.text(IDC_PROJFILES_RAW), L"Job1.rae");
        d.click(IDC_PROJFILES_ENCIPHERED);
        EXPECT_EQ(d.text(IDC_PROJFILES_RAW), L"Job1.raw");
        d.click(IDC_PROJFILES_ENCIPHERED);

        // No to the question: plain again, and the dialog stays open.
        CString asked;
        answer(IDCANCEL, &asked);
        d.click(IDOK);
        EXPECT_EQ(asked, CString(CLoadStr(24012)));
        ASSERT_TRUE(d.exists());
        EXPECT_FALSE(d.is_checked(IDC_PROJFILES_ENCIPHERED));
        EXPECT_EQ(d.text(IDC_PROJFILES_RAW), L"Job1.raw");

        // The refusal unticked the box, so it has to be ticked again for the question to return.
        d.click(IDC_PROJFILES_ENCIPHERED);
        answer(IDOK);
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.SaveToProjectFiles(&files);
    EXPECT_EQ(files.GetRawFileMode(), CProjectFiles::kRawModeEnciphered);
    EXPECT_EQ(files.GetRawFile(0), L"Job1.rae");
    EXPECT_EQ(run.app->GetRawFile()->GetEnciphered(), 1);
}

TEST_F(ProjFilesDlgTest, RawLogFromElsewhereAndHowItIsReprocessed)
{
    // The source lies beside the project folder, not in it, and has to exist before the chooser
    // lists it.
    const fs::path source = root / "Field.raw";
    touch(source);
    CProjFilesDlg dlg;
    dlg.LoadFromProjectFiles(&files, 0);
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        // A cancelled chooser unticks the box again.
        run.session.on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDCANCEL); });
        // Ticking the box opens the chooser at once, so the chooser's handler is queued before the
        // click.
        d.click(IDC_PROJFILES_COPY_RAW);
        EXPECT_FALSE(d.is_checked(IDC_PROJFILES_COPY_RAW));
        EXPECT_TRUE(d.text(IDC_PROJFILES_RAW_SOURCE).IsEmpty());

        run.session.on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"Field.raw");
            b.click(IDOK);
        });
        d.click(IDC_PROJFILES_COPY_RAW);
        EXPECT_TRUE(d.is_checked(IDC_PROJFILES_COPY_RAW));
        // The form shows the bare file name, while the full path is kept and reaches the file set
        // after OK.
        EXPECT_EQ(d.text(IDC_PROJFILES_RAW_SOURCE), L"Field.raw");
        // The project's own log name cannot be edited meanwhile.
        EXPECT_FALSE(d.is_enabled(IDC_PROJFILES_RAW));

        // Unticked: the source is forgotten.
        d.click(IDC_PROJFILES_COPY_RAW);
        EXPECT_TRUE(d.text(IDC_PROJFILES_RAW_SOURCE).IsEmpty());
        EXPECT_TRUE(d.is_enabled(IDC_PROJFILES_RAW));

        // A source deleted after it was chosen stops OK.
        run.session.on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"Field.raw");
            b.click(IDOK);
        });
        // The source is picked while it exists and removed afterwards, so only a check made by OK
        // itself can notice. The prompt is a notice: closing it leaves the dialog open.
        d.click(IDC_PROJFILES_COPY_RAW);
        fs::remove(source);
        CString missing;
        answer(IDCANCEL, &missing);
        d.click(IDOK);
        EXPECT_EQ(missing, CString(CLoadStr(15974)));
        ASSERT_TRUE(d.exists());

        // Back again: re-process yes, overwrite no.
        touch(source);
        // The answers are used in order, first for re-processing and then for overwriting. A no to
        // the second does not stop OK; it is stored as 0 beside the 1 of the first.
        answer(IDOK);
        answer(IDCANCEL);
        d.click(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.SaveToProjectFiles(&files);
    EXPECT_EQ(files.GetCopyRawFile(1), W(source));
    EXPECT_EQ(files.GetReprocessOnOpen(), 1);
    EXPECT_EQ(files.GetReprocessOverwrite(), 0);
}

TEST_F(ProjFilesDlgTest, TemplateAndFeatureFileQuestions)
{
    // The automap list already in the project is what makes OK ask before a template replaces it.
    touch(project / "Job1_automap.csv");
    touch(root / "survey.csv");
    CProjFilesDlg dlg;
    dlg.LoadFromProjectFiles(&files, 0);
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_checked(IDC_PROJFILES_COPY_TEMPLATE));
        run.session.on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"survey.csv");
            b.click(IDOK);
        });
        // Choosing a template ticks the copy box by itself.
        d.click(IDC_PROJFILES_TEMPLATE_BROWSE);
        EXPECT_TRUE(d.is_checked(IDC_PROJFILES_COPY_TEMPLATE));
        EXPECT_EQ(d.text(IDC_PROJFILES_TEMPLATE_NAME), L"survey.csv");
        d.type(IDC_PROJFILES_FEATURE, W(root / "gone.fea"));

        // The existing automap list is not replaced without a yes.
        CString asked;
        // A no to the template ends this OK before the feature file is looked at, so one answer is
        // enough here.
        answer(IDCANCEL, &asked);
        d.click(IDOK);
        EXPECT_EQ(asked, CString(CLoadStr(15920)));
        ASSERT_TRUE(d.exists());

        // Yes to the template, yes to going on without the feature file.
        answer(IDOK);
        // The second prompt is the one about the feature file, so asked ends up holding the
        // message that names it.
        answer(IDOK, &asked);
        d.click(IDOK);
        EXPECT_NE(asked.Find(L"gone.fea"), -1);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.SaveToProjectFiles(&files);
    EXPECT_EQ(files.GetCopyAutomapTemplate(), 1);
    EXPECT_EQ(files.GetAutomapTemplate(1), W(root / "survey.csv"));
    // Going on without the missing file empties its name instead of storing a path that leads
    // nowhere.
    EXPECT_TRUE(files.GetFeatureFile(1).IsEmpty());
}

TEST_F(ProjFilesDlgTest, NewRawNameFromTheClockAndWithoutAProjectNameNothingIsChecked)
{
    CProjFilesDlg dlg;
    dlg.LoadFromProjectFiles(&files, 0);
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        d.click(IDC_PROJFILES_NEW_RAW);
        const std::string name = d.text(IDC_PROJFILES_RAW).ToUtf8();
        // The name comes from the current time, so only its shape can be checked here; the exact
        // digits are checked below with fixed values.
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(Job1_\d{4}-\d{2}-\d{2}_\d{6}\.raw)"))) << name;
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // The date and time are passed in as numbers and padded with zeros: month 9, day 3 and
    // 14:05:09 give 09-03_140509.
    EXPECT_EQ(CProjFilesDlg::MakeStampedRawName(L"Job1", 0, 2014, 9, 3, 14, 5, 9), L"Job1_2014-09-03_140509.raw");
    // Values are printed as given, without a range check. A year of -1 padded to four places gives
    // -001, the other fields give -1, and the separating dashes come on top. The 1 after the name
    // selects .rae.
    EXPECT_EQ(CProjFilesDlg::MakeStampedRawName(L"Job1", 1, -1, -1, -1, -1, -1, -1),
              L"Job1_-001--1--1_-1-1-1.rae");

    // No folder: the names are not validated, an empty raw name passes.
    CProjectFiles none;
    CProjFilesDlg bare;
    bare.LoadFromProjectFiles(&none, 1);
    // Without a project the title carries a fixed text in place of the name. No prompt is queued,
    // since OK closes the dialog directly although ValidateRawFileName would refuse an empty name.
    run.session.on<CProjFilesDlg>([&](WindowDriver& d) {
        EXPECT_EQ(bare.GetTitle(), CString(CLoadStr(15966)) + CString(CLoadStr(15968)));
        EXPECT_TRUE(d.text(IDC_PROJFILES_RAW).IsEmpty());
        d.click(IDOK);
    });
    EXPECT_EQ(bare.DoModal(), IDOK);
}

}  // namespace
