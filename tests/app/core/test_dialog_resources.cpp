// Every dialog of the main window's kit and of the program's core that a test
// can open, opened on a portrait and on a landscape screen as a surveyor meets
// them: none may ask the resource library for an image or a text it lacks.
// (The settings dialog and the key map have no layouts yet and cannot open.)
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StartedApp.h"
#include "app/core/BTDeviceDlg.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/DlgReconnect.h"
#include "app/core/NewProjEngine.h"
#include "app/core/NewProjNameDlg.h"
#include "app/core/NoteDlg.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/CWaitDlg.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mainframe/XGDialog.h"
#include "audio/audio.h"
#include "compute/Pnt.h"
#include "compute/StatusRecords.h"
#include "framework/DialogTemplate.h"
#include "ui/ResourceMisses.h"

using kv::ui::test::Session;
using kv::ui::test::WindowDriver;
using kvtest::ProgramFolder;
namespace fs = std::filesystem;

namespace {

constexpr UINT kPlainTemplate = 39002;  // made in code for this test only
constexpr int kNewProjectSettings = 2624;

// The dialog base with every header image it can show.
class EveryHeaderImage : public CXGDialog {
public:
    EveryHeaderImage() : CXGDialog(kPlainTemplate)
    {
        m_bShowStartImage = 1;
        SetHelpFile(L"Index.htm");
    }
};

struct Opening {
    const char* name;
    std::function<void()> open;
};

template <class T>
std::string listed(const std::set<T>& numbers)
{
    std::ostringstream s;
    for (T n : numbers)
        s << ' ' << n;
    return s.str();
}

void expect_nothing_missing(const std::string& what)
{
    EXPECT_TRUE(kv::nvui::MissingImages().empty()) << what << " asked for images" << listed(kv::nvui::MissingImages());
    EXPECT_TRUE(kv::nvui::MissingStrings().empty()) << what << " asked for strings" << listed(kv::nvui::MissingStrings());
    kv::nvui::ClearResourceMisses();
}

struct DialogResources : ::testing::Test {
    void SetUp() override
    {
        kv::ui::DialogTemplate t = kvtest::plain_template();
        kv::ui::add_dialog_template(kPlainTemplate, t);
        fs::create_directories(data / "Lot 7");
        kv::audio::set_device(&sound);
    }
    void TearDown() override
    {
        kv::audio::set_device(nullptr);
        kv::ui::remove_dialog_template(kPlainTemplate);
        kv::nvui::ClearResourceMisses();
    }

    // The dialogs, each opened and left as a person would.
    std::vector<Opening> openings(Session& session, CKestrovaApp& app)
    {
        const CString dataFolder = CString::FromUtf8(data.string() + "/");
        return {
            {"the dialog base in every button layout, with every battery state",
             [&session] {
                 for (int layout = 1; layout <= 6; ++layout) {
                     EveryHeaderImage dlg;
                     dlg.SetButtonLayout(layout);
                     session.on<CXGDialog>([&](WindowDriver& d) {
                         for (int flag : {1, 2, 4, 8, 128, 255}) {
                             dlg.GetHeader()->SetBatteryState(flag);
                             session.pump();
                         }
                         d.click(layout == 5 ? IDOK : IDCANCEL);
                     });
                     dlg.DoModal();
                 }
             }},
            {"the prompts",
             [&session] {
                 CPrompt message(L"Message");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 message.ShowMessage(L"Stored.", L"Do not show again");
                 CPrompt question(L"Question");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 question.AskYesNo(L"Delete the point?", 1);
                 CPrompt choice(L"Choice");
                 choice.SetExtraButton(L"Skip");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 choice.AskThreeWay(L"Overwrite?", 1);
                 CPrompt text(L"Name");
                 session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
                 text.AskText(L"Point name:", L"P1", 16);
             }},
            {"the text dialog",
             [&session] {
                 for (int twoButtons : {0, 1}) {
                     CTextDlg dlg;
                     session.on<CTextDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                     dlg.ShowText(L"Report", L"Station 1", twoButtons, twoButtons ? L"Show at start" : L"");
                 }
             }},
            {"the file browser to open, save and choose a folder",
             [&session, dataFolder] {
                 for (int flags : {FB_OPEN | FB_VIEW, int(FB_SAVE), int(FB_FOLDER)}) {
                     CFileBrowseKV dlg;
                     dlg.SetFlags(flags);
                     dlg.SetFolder(dataFolder);
                     session.on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
                     dlg.DoModal();
                 }
             }},
            {"the keypad in both character sets",
             [&session] {
                 CKeyPadDlg pad;
                 session.on<CKeyPadDlg>([&](WindowDriver& d) {
                     d.click(IDC_KEYPAD_SHIFT);
                     session.pump();
                     d.click(IDC_KEYPAD_CANCEL);
                 });
                 pad.Run(L"P1", 0, 0, -1, 0);
             }},
            {"a menu",
             [&session] {
                 CMenu1Dlg menu;
                 menu.AddItem(L"Stake points", 1, 0);
                 menu.AddItem(L"Stake lines", 2, 0);
                 session.on<CMenu1Dlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 menu.ShowMenu(0);
             }},
            {"the wait dialog",
             [&session, &app] {
                 app.BeginWaitDlg();
                 session.on<CWaitDlg>([&](WindowDriver&) { app.EndWaitDlg(L""); });
                 app.RunWaitDlg(L"Connecting", L"Please wait");
             }},
            {"the new project with its settings menu and pages",
             [&session, &app, dataFolder] {
                 CNewProjEngine engine;
                 TscStat status;
                 CString error;
                 ASSERT_EQ(engine.Init(dataFolder, app.GetSurveyUtility(), &status, error), 1) << error.ToUtf8();
                 CNewProjNameDlg dlg;
                 dlg.SetEngine(&engine);
                 session.on<CNewProjNameDlg>([&](WindowDriver& d) {
                     session.on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
                     d.click(kNewProjectSettings);
                     d.click(IDCANCEL);
                 });
                 dlg.DoModal();
                 CPageSettingsMisc units;
                 units.Init(0, 0, nullptr);
                 session.on<CPageSettingsMisc>([](WindowDriver& d) { d.click(IDCANCEL); });
                 units.DoModal();
                 CPageProjJob job;
                 session.on<CPageProjJob>([](WindowDriver& d) { d.click(IDCANCEL); });
                 job.DoModal();
             }},
            {"the point note",
             [&session, dataFolder] {
                 Pnt point;
                 point.SetIdTxt(L"P7");
                 point.SetNote(L"kerb");
                 CNoteDlg dlg;
                 dlg.SetFolder(dataFolder + L"Lot 7/");
                 dlg.SetPoint(&point);
                 session.on<CNoteDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 dlg.DoModal();
             }},
            {"the Bluetooth devices",
             [&session, &app] {
                 CBTDeviceCollection* devices = app.GetSettingsXML()->GetBTDevices();
                 ASSERT_NE(devices, nullptr);
                 CBTDeviceListDlg list;
                 list.SetData(devices, 0, nullptr);
                 session.on<CBTDeviceListDlg>([](WindowDriver& d) { d.click(IDOK); });
                 list.DoModal();
                 CBTDeviceDlg device;
                 device.SetData(1, nullptr, devices);
                 session.on<CBTDeviceDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
                 device.DoModal();
             }},
            {"the reconnect prompt",
             [&session] {
                 CDlgReconnect dlg;
                 session.on<CDlgReconnect>([](WindowDriver& d) { d.click(IDOK); });
                 dlg.DoModal();
             }},
        };
    }

    // Starts the program on a screen of that size (pixels); the dialogs open
    // over the start-up project manager, which is checked first.
    void walk(int width, int height, const char* screen)
    {
        kv::nvui::ClearResourceMisses();
        // The session makes its size the process's one screen geometry.
        Session session(width, height);
        kvtest::TestApp app(folder);
        session.on<CDlgStart>([&](WindowDriver& w) {
            expect_nothing_missing(std::string("the start-up and its project manager on a ") + screen + " screen");
            for (const Opening& o : openings(session, app)) {
                o.open();
                expect_nothing_missing(std::string(o.name) + " on a " + screen + " screen");
            }
            w.click(IDCANCEL);
        });
        kvtest::run_program(session, app);
        EXPECT_EQ(app.IsLandscape(), width > height ? 1 : 0) << "the program did not take the " << screen << " screen";
    }

    ProgramFolder folder;
    fs::path data = folder.root / "KV Projects";
    kv::audio::MemoryDevice sound;
};

}  // namespace

TEST_F(DialogResources, PortraitScreenAsksForNothingMissing) { walk(480, 640, "portrait"); }

TEST_F(DialogResources, LandscapeScreenAsksForNothingMissing) { walk(640, 480, "landscape"); }
