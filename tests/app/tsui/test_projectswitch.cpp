// Projects switched in one run with a robotic total station connected (the
// fake instrument on its port), each switch through the program's own main
// menu and project manager as the surveyor makes it: a station and its
// backsight keyed in from the setup, the backsight measured, three shots
// stored, then another project made new (the occupied point declined) or
// an existing one opened (its last station setup taken or dropped). After
// each switch nothing of the project left can be reached (the setup and
// its orientation, the bar's observations), which the sanitizers would
// report as a freed point read, and the main window takes input: enabled,
// no modal loop or capture left over, no dialog kept as the one the map
// hands its taps and keys to (one gone or hidden since takes them all
// while the map shows), a tap on the map reaching the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../core/ExchangeProject.h"
#include "InstDialogFixture.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaView.h"
#include "app/core/NewProjNameDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgBacksightMethod.h"
#include "app/tsui/OrientateResultDlg.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

constexpr double kUnset = -99999999.0;
constexpr int kNameField = 744;  // the new project's name
constexpr UINT kOccupiedQuestion = 21987;
constexpr UINT kLastSetupQuestion = 32116;
constexpr int kMeasureAndStore = 1;
constexpr int kStationSetupMode = 18;

struct Place {
    double n, e, z;
};

// The instrument dialogs' program and robot (InstDialogTest), with the
// status polls of a connected robot running as in the field and a data
// folder for the projects the test makes.
class ProjectSwitch : public kvtest::InstDialogTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InstDialogTest::SetUp());
        // The circle set on the backsight.
        fake.Answer(2113, "%R1P,0,2113:0");
        t2().SetPausePolling(0);
        fs::create_directories(data);
        a().SetDataPath(kvtest::W(data) + L"/");
        bar()->OnInstrumentChanged();
        session().pump();
    }

    CKestrovaApp& a() { return *app.run.app; }
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(a().m_pMainWnd); }
    CT2DialogBar* bar() { return frame()->GetT2DialogBar(); }
    CSetupManager* setup() { return a().GetSetupManager(); }
    CSvPnts* store() { return a().GetDocument() ? a().GetDocument()->GetPointStore() : nullptr; }
    CString OpenName()
    {
        CString name;
        if (CKestrovaDoc* doc = a().GetDocument())
            doc->GetProjectName(name);
        return name;
    }
    std::string Log(const std::string& project)
    {
        return kvtest::read_bytes(data / project / (project + ".raw"));
    }

    // The main menu's Projects entry with the project manager acted on by
    // act; the main menu, shown again after an open, is left with OK.
    void FromProjects(const std::function<void(CDlgStart&, WindowDriver&)>& act, bool menuAgain)
    {
        session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDC_MENU_FIRST_ITEM + 0); });
        session().on<CDlgStart>([act](WindowDriver& w) {
            auto* dlg = dynamic_cast<CDlgStart*>(w.wnd());
            ASSERT_NE(dlg, nullptr);
            act(*dlg, w);
        });
        if (menuAgain)
            session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDOK); });
        a().GetMenuApp()->ShowMainMenu();
        session().pump();
        EXPECT_EQ(session().pending_handlers(), 0u);
    }

    // New from the project manager, named; the occupied point declined.
    void MakeNew(const std::string& name, bool fromMenu)
    {
        const CString text = CString::FromUtf8(name);
        const auto act = [this, text](CDlgStart&, WindowDriver& w) {
            session().on<CNewProjNameDlg>([text](WindowDriver& d) {
                d.type(kNameField, text);
                d.click(IDOK);
            });
            session().on<CPrompt>([](WindowDriver& p) {
                EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(kOccupiedQuestion)));
                p.click(IDCANCEL);
            });
            w.click(CDlgStart::IDC_START_NEW);
        };
        if (fromMenu) {
            FromProjects(act, false);
        } else {
            session().on<CDlgStart>([act](WindowDriver& w) { act(*dynamic_cast<CDlgStart*>(w.wnd()), w); });
            EXPECT_EQ(a().RunStartDialog(0), CDlgStart::RESULT_NEW);
            session().pump();
        }
        ASSERT_EQ(OpenName(), text);
    }

    // An existing project chosen by name and opened, its files confirmed and
    // its last station setup taken or dropped.
    void OpenExisting(const std::string& name, bool takeSetup) { OpenExisting(name, takeSetup ? 1 : 0); }
    // The same; setup -1: no setup is offered (a question would fail).
    void OpenExisting(const std::string& name, int takeSetup)
    {
        const CString text = CString::FromUtf8(name);
        FromProjects(
            [this, text, takeSetup](CDlgStart& dlg, WindowDriver& w) {
                CGridCtrl& grid = dlg.GetList();
                bool found = false;
                for (int row = 1; row < grid.GetRowCount() && !found; ++row)
                    if (grid.GetItemText(row, 0) == text) {
                        kv::kits::test::click_cell(session(), grid, row, 0);
                        found = true;
                    }
                ASSERT_TRUE(found) << text.ToUtf8();
                session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
                if (takeSetup >= 0)
                    session().on<CPrompt>([takeSetup](WindowDriver& p) {
                        EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE).ToUtf8(), CString(CLoadStr(kLastSetupQuestion)).ToUtf8());
                        p.click(takeSetup ? IDOK : IDCANCEL);
                    });
                w.click(IDOK);
            },
            true);
        ASSERT_EQ(OpenName(), text);
    }

    // A point the setup does not know, typed in its field: keying it in is
    // offered and taken, its coordinates keyed.
    void KeyIn(WindowDriver& d, int field, const wchar_t* name, const Place& p)
    {
        session().on<CPrompt>([](WindowDriver& q) { q.click(IDOK); });
        session().on<CDlgEditPnts>([p](WindowDriver& e) {
            // The job's display order is northing, easting, elevation.
            e.type(CDlgEditPnts::IDC_EP_COORD0, Number(p.n));
            e.type(CDlgEditPnts::IDC_EP_COORD1, Number(p.e));
            e.type(CDlgEditPnts::IDC_EP_COORD2, Number(p.z));
            e.click(IDOK);
        });
        d.type(field, name);
        d.press(VK_TAB);
        EXPECT_EQ(session().pending_handlers(), 0u) << CString(name).ToUtf8();
    }
    static CString Number(double v)
    {
        CString t;
        t.Format(L"%.3f", v);
        return t;
    }

    // The station and its backsight keyed in from the setup, the backsight
    // measured (due north, 100 m), then three shots measured and stored.
    void SetUpAndMeasure(const wchar_t* station, const Place& s, const wchar_t* backsight)
    {
        session().on<CDlgBacksightMethod>([](WindowDriver& d) { d.click(IDOK); });
        bar()->OnMeasurementMode(kStationSetupMode);
        COrientateSetupDlg* dlg = setup()->GetSetupDialog();
        ASSERT_NE(dlg, nullptr);
        session().pump();
        WindowDriver d = session().window(dlg);
        KeyIn(d, COrientateSetupDlg::IDC_STATION, station, s);
        KeyIn(d, COrientateSetupDlg::IDC_BACKSIGHT, backsight, Place{s.n + 100.0, s.e, s.z});
        d.type(COrientateSetupDlg::IDC_HEIGHT, L"1.500");
        d.click(IDOK);
        ASSERT_EQ(setup()->GetSetupDialog(), nullptr);
        AnswerAngles(0.0, 90.0, 100.0);
        session().on<COrientateResultDlg>([](WindowDriver& r) { r.click(IDOK); });
        bar()->OnMeasure();
        EXPECT_EQ(session().pending_handlers(), 0u);
        ASSERT_EQ(t2().IsStationOriented(), 1);
        ASSERT_EQ(setup()->GetOrientate()->stationPoint, store()->FindPoint(station));

        bar()->SetMeasurementMode(kMeasureAndStore);
        const int before = store()->GetPointCount();
        for (int shot = 0; shot < 3; ++shot) {
            AnswerAngles(90.0, 90.0, 10.0 + shot);
            bar()->OnMeasure();
            session().pump();
        }
        EXPECT_EQ(store()->GetPointCount(), before + 3);
    }

    // Nothing of the project left can be reached: every point the setup and
    // its orientation hold is the open project's own (none after a project
    // with no setup taken), the bar holds no observation of before; the
    // main window takes a tap on the map.
    void ExpectOnlyTheOpenProject(bool setUp)
    {
        CSetupManager* s = setup();
        const COrientate* o = s->GetOrientate();
        const auto own = [this](const CgPoint* p) {
            return !p || (store() && store()->FindPoint(p->getName()) == p);
        };
        if (setUp) {
            ASSERT_NE(o->stationPoint, nullptr);
            EXPECT_TRUE(own(o->stationPoint));
            EXPECT_TRUE(own(o->backsightPoint));
            EXPECT_EQ(t2().IsStationOriented(), 1);
        } else {
            EXPECT_EQ(o->stationPoint, nullptr);
            EXPECT_EQ(o->backsightPoint, nullptr);
            EXPECT_FALSE(o->HasStation());
            EXPECT_EQ(t2().IsStationOriented(), 0);
        }
        EXPECT_EQ(s->GetSetupDialog(), nullptr);
        EXPECT_EQ(s->GetWorkSummary()->setupOrientation.stationPoint, nullptr);
        EXPECT_EQ(s->GetWorkSummary()->setupOrientation.backsightPoint, nullptr);
        EXPECT_EQ(bar()->GetLastShot().slopeDist, kUnset);
        EXPECT_EQ(bar()->GetLastShot().hz, kUnset);

        // The main window takes input.
        CMainFrame* f = frame();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->IsWindowEnabled());
        EXPECT_TRUE(kv::ui::modal_stack().empty());
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(f->GetCurrentModelessDlg(), nullptr);
        // A tap on a point of the open project makes it the current point.
        const CString name = L"TAP";
        ASSERT_EQ(StorePoint(name, 7000.0, 3000.0, 10.0), 1);
        auto* view = dynamic_cast<CKestrovaView*>(f->GetMapView());
        ASSERT_NE(view, nullptr);
        view->FitToExtents();
        session().pump();
        CPoint at = OnMap(7000.0, 3000.0, 10.0);
        f->ClearCurrentPoint();
        session().window(view).tap(at.x, at.y);
        EXPECT_EQ(f->GetCurrentPointName(), name);
        f->ClearCurrentPoint();
    }

    int StorePoint(const CString& name, double n, double e, double z)
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = z;
        return store() ? store()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0) : 0;
    }
    CPoint OnMap(double n, double e, double z)
    {
        NDCModel* model = NDCModel::Get();
        NDCView* map = a().GetNDCView();
        CPoint p(-1, -1);
        if (!model || !map)
            return p;
        map->Camera();
        EXPECT_TRUE(map->ProjectToWindow({static_cast<float>(model->OffsetX(e)),
                                          static_cast<float>(model->OffsetY(n)),
                                          static_cast<float>(model->OffsetZ(z))},
                                         p));
        return p;
    }

    fs::path data = folder.root / "KV Projects";
};

}  // namespace

TEST_F(ProjectSwitch, NothingOfTheProjectLeftIsReachedAndTheMainWindowTakesInput)
{
    ASSERT_NO_FATAL_FAILURE(MakeNew("A", false));
    ASSERT_NO_FATAL_FAILURE(SetUpAndMeasure(L"1", Place{2000.0, 1000.0, 50.0}, L"2"));

    // A new project from A's setup.
    ASSERT_NO_FATAL_FAILURE(MakeNew("B", true));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(false));
    ASSERT_NO_FATAL_FAILURE(SetUpAndMeasure(L"10", Place{5000.0, 2000.0, 80.0}, L"11"));

    // An existing project from B's setup, its own last setup taken: A's
    // station, from A's files.
    ASSERT_NO_FATAL_FAILURE(OpenExisting("A", true));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(true));
    EXPECT_EQ(setup()->GetOrientate()->stationPoint->getName(), CString(L"1"));
    ASSERT_NO_FATAL_FAILURE(SetUpAndMeasure(L"30", Place{2500.0, 1500.0, 60.0}, L"31"));

    // And from A's setup to B again, its last setup dropped.
    ASSERT_NO_FATAL_FAILURE(OpenExisting("B", false));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(false));
    EXPECT_EQ(Log("B").find("OP30,"), std::string::npos);
}

// A setup the surveyor refused stays refused: the log says so after the
// setup's records, so that no later open (nor a kill and a restart, which
// read the same log) puts it back. A setup taken back from the log with a
// receiver current is not in force unasked when the total station comes
// back on the cable: it is offered first, as a start with it would.
TEST_F(ProjectSwitch, ARefusedSetupNeverComesBackAndAKeptOneIsOfferedWhenTheTotalStationReturns)
{
    ASSERT_NO_FATAL_FAILURE(MakeNew("S", false));
    ASSERT_NO_FATAL_FAILURE(MakeNew("R", true));
    ASSERT_NO_FATAL_FAILURE(SetUpAndMeasure(L"1", Place{2000.0, 1000.0, 50.0}, L"2"));
    ASSERT_NO_FATAL_FAILURE(OpenExisting("S", -1));
    ASSERT_NO_FATAL_FAILURE(OpenExisting("R", false));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(false));
    const std::string log = Log("R");
    const size_t refused = log.find("--setup_refused\n");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(log.rfind("BK,OP1,"), refused);
    // Opened again: nothing is offered, nothing is in force.
    ASSERT_NO_FATAL_FAILURE(OpenExisting("S", -1));
    ASSERT_NO_FATAL_FAILURE(OpenExisting("R", -1));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(false));

    // A new setup, then the project opened with a receiver current: the
    // setup comes back from the log without a word, not yet in force.
    ASSERT_NO_FATAL_FAILURE(SetUpAndMeasure(L"40", Place{2600.0, 1600.0, 55.0}, L"41"));
    ASSERT_NO_FATAL_FAILURE(OpenExisting("S", -1));
    t2().Disconnect(0);
    a().SetInstType(4);
    ASSERT_NO_FATAL_FAILURE(OpenExisting("R", -1));
    ASSERT_TRUE(setup()->GetOrientate()->HasStation());
    EXPECT_EQ(setup()->GetOrientate()->fromLog, 1);
    // The total station again: offered, and refused.
    a().SetInstType(2);
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
    session().pump();
    EXPECT_EQ(session().pending_handlers(), 0u) << "the setup was put in force unasked";
    EXPECT_EQ(asked.ToUtf8(), CString(CLoadStr(kLastSetupQuestion)).ToUtf8());
    EXPECT_FALSE(setup()->GetOrientate()->HasStation());
    EXPECT_EQ(t2().IsStationOriented(), 0);
    // A pick-up of the link does not bring it back either, nor does the
    // next open.
    t2().Disconnect(0);
    ASSERT_EQ(t2().Connect(nullptr), 1);
    session().pump();
    EXPECT_FALSE(setup()->GetOrientate()->HasStation());
    ASSERT_NO_FATAL_FAILURE(OpenExisting("S", -1));
    ASSERT_NO_FATAL_FAILURE(OpenExisting("R", -1));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheOpenProject(false));
}
