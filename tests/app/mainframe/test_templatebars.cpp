// The template bars: points and figures collected from map picks and saved,
// then a template opened, placed on a job point, its reference point chosen
// by a tap and created in the job; cancelling changes nothing.
#include <filesystem>
#include <string>

#include "ProjectFrame.h"
#include "app/figures/Figures.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TemplateFile.h"
#include "app/mainframe/TemplateOpenToolbar.h"
#include "app/mainframe/TemplateSaveToolbar.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "model/Object.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

using kv::ui::test::WindowDriver;

namespace {

// Every test starts with the points A, B, C and T in the job and the frame in mode 3, the mode
// that must be back whenever a bar closes.
struct TemplateBarsTest : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the lines below would go on with a project that may not be open.
        if (HasFatalFailure())
            return;
        // The values are northing, easting and elevation: B lies 10 east of A, and C lies 10 north
        // of B.
        ASSERT_EQ(project.store_point(L"A", 100.0, 200.0, 10.0), 1);
        ASSERT_EQ(project.store_point(L"B", 100.0, 210.0, 10.0), 1);
        ASSERT_EQ(project.store_point(L"C", 110.0, 210.0, 10.0), 1);
        ASSERT_EQ(project.store_point(L"T", 500.0, 600.0, 50.0), 1);
        frame()->SetUIMode(3);
        frame()->SetCmdMenu();
        session().idle();
    }
    CgPointKV* point(const wchar_t* name) { return project.store()->FindPoint(name); }
    // Passes the job point to the frame as a map pick, with 0 for the key. A tap on a template
    // marker is the other way round: no object, only a key.
    void pick(const wchar_t* name) { frame()->OnMapObjectSelected(static_cast<Object*>(point(name)), 0); }
    // A figure B-C of the job, built as the topo bar builds one.
    FigInfo* figure_bc()
    {
        CFigures* figures = app().GetFigures();
        Pnt b, c;
        point(L"B")->getPnt(&b);
        point(L"C")->getPnt(&c);
        // No figure is passed here, so a new one is begun; passing it to the second call adds C
        // behind B.
        FigInfo* figure = figures->AddPoint(&b, 2332, nullptr, nullptr, 0, 0);
        figures->AddPoint(&c, 2332, nullptr, figure, 0, 0);
        return figure;
    }
    // Only registers the answer, so it must come before the step that opens the file dialog. With
    // typed the name is entered, as for a file to be saved; otherwise it is selected in the list
    // and the file must already be there.
    void choose_file(const wchar_t* name, bool typed)
    {
        session().on<CFileBrowseKV>([name, typed](WindowDriver& b) {
            if (typed)
                b.type(IDC_FB_NAME, name);
            else
                b.select_row(IDC_FB_LIST, name);
            b.click(IDOK);
        });
    }
};

}  // namespace

TEST_F(TemplateBarsTest, PicksAreSavedPointsFirstEachOnce)
{
    FigInfo* figure = figure_bc();
    ASSERT_NE(figure, nullptr);
    frame()->ShowTemplateSaveToolbar(1);
    EXPECT_EQ(frame()->GetUIMode(), 28);
    auto* bar = dynamic_cast<CTemplateSaveToolbar*>(frame()->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPickMode(), 8);
    // The bar's buttons are brought up to date in idle time, so the tests run idle before they
    // read whether a button is enabled.
    session().idle();
    WindowDriver d(session(), bar->m_hWnd);
    EXPECT_FALSE(d.is_enabled(1263));
    EXPECT_FALSE(d.is_enabled(2692));
    d.choose(2779, CString(CLoadStr(21049)));
    EXPECT_EQ(bar->GetPickMode(), 4);

    pick(L"A");
    pick(L"B");
    // The node handed over is the second one, C, but the pick stands for the whole figure, as the
    // saved file shows with both B and C as nodes.
    frame()->OnMapFigureSelected(figure->first->next);
    pick(L"A");
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 4);
    session().idle();
    EXPECT_TRUE(d.is_enabled(1263));

    choose_file(L"Pad", true);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(1263);
    // No handler is left over, so both the file dialog and the prompt after it really came up.
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // A was picked twice and B also belongs to the figure, yet each is written once. C was not
    // picked as a point and comes in with the figure, whose nodes name their points. The points
    // are written first, so a reader knows them before it meets the nodes.
    EXPECT_EQ(kvtest::read_bytes(project.dir / "Pad.tpl"),
              "Points_Start\n"
              "  Point,A,100.0000,200.0000,10.0000,\n"
              "  Point,B,100.0000,210.0000,10.0000,\n"
              "  Point,C,110.0000,210.0000,10.0000,\n"
              "Points_End\n\nFigures_Start\n  Figure_Start\n    Node,B,Tangent\n    Node,C,Tangent\n"
              "  Figure_End\nFigures_End\n\n");

    // The next use starts empty; clearing empties it too.
    frame()->ShowTemplateSaveToolbar(1);
    // bar is still the pointer from the first use: the frame keeps the toolbar, so showing it
    // again has to empty its template.
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 0);
    pick(L"C");
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 1);
    session().idle();
    d.click(2692);
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 0);
    d.click(1501);
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

TEST_F(TemplateBarsTest, ANameTheFileCannotHoldIsReportedAndTheBarStays)
{
    // The template file separates its fields by commas, so the name X,1 would read back as two
    // fields.
    ASSERT_EQ(project.store_point(L"X,1", 1.0, 1.0, 1.0), 1);
    frame()->ShowTemplateSaveToolbar(1);
    auto* bar = dynamic_cast<CTemplateSaveToolbar*>(frame()->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    pick(L"X,1");
    choose_file(L"Bad", true);
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    bar->OnSave();
    EXPECT_NE(said.Find(L"X,1"), -1);
    EXPECT_FALSE(std::filesystem::exists(project.dir / "Bad.tpl"));
    // The failed save loses nothing: the bar is still in its mode and still holds the one pick.
    EXPECT_EQ(frame()->GetUIMode(), 28);
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 1);
    bar->OnCancelSave();
}

TEST_F(TemplateBarsTest, OpeningPlacesOnTheTargetAndATapChoosesTheReferencePoint)
{
    // R lies at the origin, E one unit east and N one unit north of it. R, the first point, is the
    // reference point until another is chosen.
    kvtest::write_bytes(project.dir / "Pad.tpl", "Points_Start\n"
                                                 "  Point,R,0.0000,0.0000,0.0000,\n"
                                                 "  Point,E,0.0000,1.0000,0.0000,\n"
                                                 "  Point,N,1.0000,0.0000,0.0000,\n"
                                                 "Points_End\n\nFigures_Start\n  Figure_Start\n"
                                                 "    Node,R,Tangent\n    Node,E,Tangent\n    Node,N,Tangent\n"
                                                 "  Figure_End\nFigures_End\n\n");
    // New points are numbered from here, so the first one created is 100 and the next 101.
    app().GetSetupManager()->SetNextPointId(L"100");
    const int figuresBefore = app().GetFigures()->GetFigureCount();
    // Registered before the bar is shown, because showing it asks for the file at once.
    choose_file(L"Pad.tpl", false);
    frame()->ShowTemplateOpenToolbar(1);
    EXPECT_EQ(frame()->GetUIMode(), 29);
    auto* bar = dynamic_cast<CTemplateOpenToolbar*>(frame()->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetStep(), 1);
    session().idle();
    WindowDriver d(session(), bar->m_hWnd);
    EXPECT_FALSE(d.is_enabled(1739));

    // Typing the name of a job point makes it the target. R is placed on T at easting 600, so E
    // comes to 600 + 1 = 601.
    d.type(2952, L"T");
    ASSERT_EQ(bar->GetTarget(), point(L"T"));
    EXPECT_NEAR(bar->GetTemplate()->FindPlacedPoint(L"E")->getEasting(), 601.0, 1e-9);
    session().idle();
    EXPECT_TRUE(d.is_enabled(1739));
    // One button serves both steps: in step 1 it leads on to step 2, in step 2 it creates the
    // points. Its caption follows the step in idle time.
    EXPECT_EQ(d.text(1739), CString(CLoadStr(21054)));
    d.click(1739);
    EXPECT_EQ(bar->GetStep(), 2);
    session().idle();
    EXPECT_EQ(d.text(1739), CString(CLoadStr(21055)));

    // A tap on E's marker puts E on the target.
    nvgraphics::Key keyE = 0;
    for (const TemplateSelect& item : bar->GetTemplate()->GetItems())
        if (item.kind == 0 && item.source->getName() == L"E")
            keyE = item.markerKey;
    ASSERT_NE(keyE, 0);
    frame()->OnMapObjectSelected(nullptr, keyE);
    // Changing the reference point from R to E moves the whole template one unit west: E from 601
    // to 600 and R from 600 to 599.
    EXPECT_NEAR(bar->GetTemplate()->FindPlacedPoint(L"E")->getEasting(), 600.0, 1e-9);
    EXPECT_NEAR(bar->GetTemplate()->FindPlacedPoint(L"R")->getEasting(), 599.0, 1e-9);

    d.click(1739);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // E lies on T, so T itself is used for it and no number is spent: R becomes 100, N becomes 101
    // and there is no 102. N is one unit north of T, at 500 + 1 = 501.
    ASSERT_NE(point(L"100"), nullptr);
    ASSERT_NE(point(L"101"), nullptr);
    EXPECT_NEAR(point(L"100")->getEasting(), 599.0, 1e-6);  // R
    EXPECT_NEAR(point(L"101")->getNorthing(), 501.0, 1e-6);  // N
    EXPECT_EQ(point(L"102"), nullptr);
    ASSERT_EQ(app().GetFigures()->GetFigureCount(), figuresBefore + 1);
    std::vector<CString> ids;
    for (const SegmentPnt* n = app().GetFigures()->GetFirstFigure()->first; n; n = n->next)
        ids.push_back(n->pnt.GetIdTxt());
    // The nodes R, E, N keep their order but carry the job's names, with T standing for E.
    EXPECT_EQ(ids, (std::vector<CString>{L"100", L"T", L"101"}));
}

TEST_F(TemplateBarsTest, CancellingTheOpenBarOrTheFileChoiceChangesNothing)
{
    // Whole numbers and a file without a figures section are accepted too.
    kvtest::write_bytes(project.dir / "Pad.tpl", "Points_Start\n  Point,R,0,0,0,\n  Point,E,0,1,0,\nPoints_End\n");
    session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDCANCEL); });
    frame()->ShowTemplateOpenToolbar(1);
    session().pump();
    EXPECT_EQ(frame()->GetUIMode(), 3);

    choose_file(L"Pad.tpl", false);
    frame()->ShowTemplateOpenToolbar(1);
    auto* bar = dynamic_cast<CTemplateOpenToolbar*>(frame()->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 29);
    session().idle();
    WindowDriver d(session(), bar->m_hWnd);
    d.type(2952, L"T");
    session().idle();
    // Goes on to step 2 first, so the cancel comes when the template is already placed on T.
    d.click(1739);
    d.click(1501);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    EXPECT_EQ(project.store()->FindPoint(L"E"), nullptr);
    EXPECT_EQ(bar->GetTemplate()->GetCount(), 0);
}

// A rotation typed that does not read (a decimal comma, letters) is refused
// with a word where it was typed and the template stays where it was; Create
// with it still there creates nothing. Corrected, the template turns.
TEST_F(TemplateBarsTest, ARefusedRotationIsNeverUsed)
{
    kvtest::write_bytes(project.dir / "Pad.tpl", "Points_Start\n"
                                                 "  Point,R,0.0000,0.0000,0.0000,\n"
                                                 "  Point,E,0.0000,1.0000,0.0000,\n"
                                                 "Points_End\n\n");
    app().GetSetupManager()->SetNextPointId(L"100");
    choose_file(L"Pad.tpl", false);
    frame()->ShowTemplateOpenToolbar(1);
    auto* bar = dynamic_cast<CTemplateOpenToolbar*>(frame()->GetWorkerToolbar());
    ASSERT_NE(bar, nullptr);
    session().idle();
    WindowDriver d(session(), bar->m_hWnd);
    d.type(2952, L"T");
    session().idle();
    d.click(1739);
    ASSERT_EQ(bar->GetStep(), 2);
    session().idle();
    // The second text ends in the letter O, not a zero. The third starts with a readable 45, which
    // must not be used on its own.
    for (const wchar_t* typed : {L"90,5", L"9O", L"45 degrees"}) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        int told = 0;
        session().on_message_box([&](const kv::msgbox::Request& r) {
            ++told;
            // The box has to quote the entry: its first two characters, such as 45 of 45 degrees,
            // are looked for in the text.
            EXPECT_NE(r.text.find(std::wstring(typed).substr(0, 2)), std::wstring::npos) << CString(r.text.c_str()).ToUtf8();
            return IDOK;
        });
        d.type(2998, typed);
        EXPECT_DOUBLE_EQ(bar->GetRotation(), 0.0);
        EXPECT_NEAR(bar->GetTemplate()->FindPlacedPoint(L"E")->getEasting(), 601.0, 1e-9);
        d.click(1739);
        // Counted after both the typing and the click on Create, so the two together bring one box
        // and not two.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(d.text(2998), CString(typed));
        EXPECT_EQ(point(L"100"), nullptr) << "nothing is created from a refused rotation";
        EXPECT_EQ(frame()->GetUIMode(), 29);
    }
    // 90 degrees clockwise: E, one unit east of R (on T), comes one unit
    // south of T.
    d.type(2998, L"90");
    d.click(1739);
    // R lies on T and needs no new point, so E takes 100 and 101 stays free. Turned by 90 degrees,
    // E is at northing 500 - 1 = 499 and at T's own easting, 600.
    ASSERT_NE(point(L"100"), nullptr);
    EXPECT_NEAR(point(L"100")->getNorthing(), 499.0, 1e-9);
    EXPECT_NEAR(point(L"100")->getEasting(), 600.0, 1e-9);
    EXPECT_EQ(point(L"101"), nullptr);
}
