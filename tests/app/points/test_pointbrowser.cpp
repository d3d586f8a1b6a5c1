// The coordinate database browser: commands enabled by the rows selected,
// the button pages and their layout, choosing a point, sorting by a header,
// keying in and deleting points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../../support/PictureReference.h"
#include "PictureProject.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/setup/SetupManager.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/points/CgPointDBFDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::kits::test::click_cell;
using kv::kits::test::double_click_cell;
using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

using D = CCgPointDBFDlg;

struct PointBrowser : ::testing::Test {
    ExchangeProject project;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        ASSERT_EQ(project.store_point(L"20", 300.0, 10.0, 1.0, L"B"), 1);
        ASSERT_EQ(project.store_point(L"3", 100.0, 30.0, 2.0, L"A"), 1);
        ASSERT_EQ(project.store_point(L"100", 200.0, 20.0, 3.0, L"C"), 1);
    }
    static D& dlg(WindowDriver& d) { return *dynamic_cast<D*>(d.wnd()); }
    static CString name(WindowDriver& d, int row) { return dlg(d).GetGrid().GetItemText(row, 0); }
    // The enabled command buttons, in the order of ids.
    static std::vector<int> enabled(WindowDriver& d)
    {
        std::vector<int> out;
        for (int id : {D::IDC_DBF_FIND, D::IDC_DBF_SUMMARY, D::IDC_DBF_EDIT, D::IDC_DBF_SHOW, D::IDC_DBF_DELETE,
                       D::IDC_DBF_KEYIN, D::IDC_DBF_NEXT, D::IDC_DBF_LOCALISE, D::IDC_DBF_ROTATE, D::IDC_DBF_AVERAGE})
            if (d.is_enabled(id))
                out.push_back(id);
        return out;
    }
    static std::vector<int> visible(WindowDriver& d)
    {
        std::vector<int> out;
        for (int id : {D::IDC_DBF_FIND, D::IDC_DBF_SUMMARY, D::IDC_DBF_EDIT, D::IDC_DBF_SHOW, D::IDC_DBF_DELETE,
                       D::IDC_DBF_KEYIN, D::IDC_DBF_NEXT, D::IDC_DBF_LOCALISE, D::IDC_DBF_ROTATE, D::IDC_DBF_AVERAGE})
            if (d.is_visible(id))
                out.push_back(id);
        return out;
    }
};

}  // namespace

TEST(PointBrowserLayout, ButtonWidthIsASixthCappedAt100)
{
    EXPECT_EQ(D::ButtonWidth(480), 79);
    EXPECT_EQ(D::ButtonWidth(800), 100);
    EXPECT_EQ(D::ButtonWidth(606), 100);
    EXPECT_EQ(D::ButtonWidth(600), 99);
}

TEST_F(PointBrowser, CommandsFollowTheSelectionAndThePagesCycle)
{
    project.session().on<D>([&](WindowDriver& d) {
        // Sorted by name: 3, 20, 100.
        EXPECT_EQ(name(d, 1), L"3");
        EXPECT_EQ(name(d, 3), L"100");
        EXPECT_EQ(dlg(d).GetPage(), 0);
        EXPECT_EQ(visible(d), (std::vector<int>{D::IDC_DBF_FIND, D::IDC_DBF_EDIT, D::IDC_DBF_DELETE, D::IDC_DBF_KEYIN,
                                                D::IDC_DBF_NEXT}));
        EXPECT_EQ(enabled(d), (std::vector<int>{D::IDC_DBF_FIND, D::IDC_DBF_SUMMARY, D::IDC_DBF_SHOW, D::IDC_DBF_KEYIN,
                                                D::IDC_DBF_NEXT}));
        EXPECT_FALSE(d.is_visible(IDOK));

        click_cell(project.session(), dlg(d).GetGrid(), 2, 1);
        EXPECT_EQ(dlg(d).SelectionSpan(), 1);
        EXPECT_TRUE(d.is_enabled(D::IDC_DBF_EDIT));
        EXPECT_FALSE(d.is_enabled(D::IDC_DBF_AVERAGE));

        // Two rows: everything but edit.
        dlg(d).GetGrid().SetSelectedRange(1, 1, 2, dlg(d).GetGrid().GetColumnCount() - 1);
        dlg(d).UpdateButtonStates();
        EXPECT_EQ(dlg(d).SelectionSpan(), 2);
        EXPECT_FALSE(d.is_enabled(D::IDC_DBF_EDIT));
        for (int id : {D::IDC_DBF_DELETE, D::IDC_DBF_ROTATE, D::IDC_DBF_LOCALISE, D::IDC_DBF_AVERAGE})
            EXPECT_TRUE(d.is_enabled(id)) << id;

        // Next page three times comes back to the first page; every page
        // has the next button, and the buttons share the bottom row.
        const std::vector<std::vector<int>> pages = {
            {D::IDC_DBF_FIND, D::IDC_DBF_EDIT, D::IDC_DBF_DELETE, D::IDC_DBF_KEYIN, D::IDC_DBF_NEXT},
            {D::IDC_DBF_SUMMARY, D::IDC_DBF_SHOW, D::IDC_DBF_NEXT, D::IDC_DBF_LOCALISE, D::IDC_DBF_ROTATE},
            {D::IDC_DBF_NEXT, D::IDC_DBF_AVERAGE},
            {D::IDC_DBF_FIND, D::IDC_DBF_EDIT, D::IDC_DBF_DELETE, D::IDC_DBF_KEYIN, D::IDC_DBF_NEXT}};
        for (size_t i = 1; i < pages.size(); ++i) {
            d.click(D::IDC_DBF_NEXT);
            EXPECT_EQ(dlg(d).GetPage(), static_cast<int>(i % 3));
            EXPECT_EQ(visible(d), pages[i]) << i;
        }
        const CRect next = d.rect(D::IDC_DBF_NEXT), edit = d.rect(D::IDC_DBF_EDIT), cancel = d.rect(IDCANCEL);
        EXPECT_EQ(next.top, edit.top);
        EXPECT_EQ(edit.left, next.right + 1);
        EXPECT_EQ(cancel.top, next.top);
        EXPECT_GT(cancel.Width(), 0);

        // A header tap sorts by that column, a second one reverses it.
        const int north = 1;
        click_cell(project.session(), dlg(d).GetGrid(), 0, north);
        const CString first = name(d, 1);
        click_cell(project.session(), dlg(d).GetGrid(), 0, north);
        EXPECT_EQ(name(d, 3), first);
        EXPECT_NE(name(d, 1), first);

        // The summary of the table in the text viewer.
        d.click(D::IDC_DBF_NEXT);
        CString summary;
        project.session().on<CTextDlg>([&](WindowDriver& t) {
            summary = t.text(IDC_TEXT_FIELD);
            t.click(IDCANCEL);
        });
        d.click(D::IDC_DBF_SUMMARY);
        CString count;
        count.Format(CLoadStr(27615), 3);
        count = count.Left(count.Find(L'\r'));
        EXPECT_NE(summary.Find(count), -1) << summary.ToUtf8();
        d.click(IDCANCEL);
    });
    D browser;
    EXPECT_EQ(browser.RunModal(D::ModeBrowse), IDCANCEL);
}

TEST_F(PointBrowser, SelectModeReturnsTheDoubleTappedPoint)
{
    project.session().on<D>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDOK));
        EXPECT_TRUE(visible(d).empty());
        EXPECT_FALSE(d.is_enabled(IDOK));
        double_click_cell(project.session(), dlg(d).GetGrid(), 2, 1);
    });
    D chooser;
    ASSERT_EQ(chooser.RunModal(D::ModeSelect), 1);
    EXPECT_EQ(chooser.GetChosenPoint(), project.store()->FindPoint(L"20"));

    project.session().on<D>([&](WindowDriver& d) {
        click_cell(project.session(), dlg(d).GetGrid(), 1, 1);
        EXPECT_TRUE(d.is_enabled(IDOK));
        d.click(IDCANCEL);
    });
    D cancelled;
    EXPECT_NE(cancelled.RunModal(D::ModeSelect), 1);
    EXPECT_EQ(cancelled.GetChosenPoint(), nullptr);
}

TEST_F(PointBrowser, KeyedInPointsAddRowsAndDeletedOnesGo)
{
    project.session().on<D>([&](WindowDriver& d) {
        for (const wchar_t* id : {L"70", L"71", L"72"}) {
            project.session().on<CDlgEditPnts>([id](WindowDriver& e) {
                e.type(CDlgEditPnts::IDC_EP_ID, id);
                e.click(IDOK);
            });
        }
        project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
        d.click(D::IDC_DBF_KEYIN);
        EXPECT_EQ(dlg(d).GetGrid().GetRowCount(), 1 + 6);

        // Deleting asks first: No keeps the point, Yes deletes it.
        click_cell(project.session(), dlg(d).GetGrid(), 1, 1);
        const CString doomed = name(d, 1);
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(D::IDC_DBF_DELETE);
        EXPECT_NE(project.store()->FindPoint(doomed), nullptr);
        click_cell(project.session(), dlg(d).GetGrid(), 1, 1);
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        d.click(D::IDC_DBF_DELETE);
        EXPECT_EQ(project.store()->FindPoint(doomed), nullptr);
        EXPECT_EQ(dlg(d).GetGrid().GetRowCount(), 1 + 5);
        d.click(IDCANCEL);
    });
    D browser;
    browser.RunModal(D::ModeBrowse);
}

TEST_F(PointBrowser, LocalisingTheSelectedRowsMovesAndLogsOnlyThem)
{
    CLTParamDlg* localisation = project.app().GetLTParamDlg();
    ASSERT_NE(localisation, nullptr);
    CalibStat saved = *localisation->GetParameters();
    localisation->GetParameters()->transE = 5.0;
    localisation->GetParameters()->transN = -3.0;
    localisation->GetParameters()->vertShift = 0.5;
    CString told;
    project.session().on<D>([&](WindowDriver& d) {
        // Rows 1 and 2 are the points 3 and 20.
        dlg(d).GetGrid().SetSelectedRange(1, 1, 2, dlg(d).GetGrid().GetColumnCount() - 1);
        dlg(d).UpdateButtonStates();
        d.click(D::IDC_DBF_NEXT);
        // No first keeps everything, then yes applies it.
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(D::IDC_DBF_LOCALISE);
        EXPECT_DOUBLE_EQ(project.store()->FindPoint(L"3")->getEasting(), 30.0);
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(D::IDC_DBF_LOCALISE);
        d.click(IDCANCEL);
    });
    D browser;
    browser.RunModal(D::ModeBrowse);
    *localisation->GetParameters() = saved;
    EXPECT_NE(told.Find(L"2"), -1);
    const struct {
        const wchar_t* name;
        double north, east, elevation;
    } expected[] = {{L"3", 97.0, 35.0, 2.5}, {L"20", 297.0, 15.0, 1.5}, {L"100", 200.0, 20.0, 3.0}};
    for (const auto& e : expected) {
        CgPointKV* point = project.store()->FindPoint(e.name);
        ASSERT_NE(point, nullptr);
        EXPECT_DOUBLE_EQ(point->getNorthing(), e.north);
        EXPECT_DOUBLE_EQ(point->getEasting(), e.east);
        EXPECT_DOUBLE_EQ(point->getElevation(), e.elevation);
    }
    // One note, then an adjusted-point record for each point moved.
    const std::string raw = kvtest::read_bytes(project.dir / "Site.raw");
    const size_t note = raw.find(std::string(CString(CLoadStr(29176)).ToUtf8()));
    ASSERT_NE(note, std::string::npos) << raw;
    EXPECT_GT(raw.find("AP,PN3,N 97.0000,E 35.0000,EL2.5000"), note) << raw;
    EXPECT_NE(raw.find("AP,PN20,N 297.0000,E 15.0000,EL1.5000"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("AP,PN100"), std::string::npos) << raw;
}

// Many rows deleted at once: each point goes from the table and the view
// with its delete record in the log, in the rows' order, the occupied
// station only when the surveyor says yes to its question.
TEST_F(PointBrowser, DeletingManyRowsLogsEveryPointAndAsksForTheStation)
{
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(project.store_point((L"D" + std::to_wstring(i)).c_str(), 500.0 + i, 10.0, 1.0), 1);
    CSetupManager* setup = project.app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    setup->GetOrientate()->stationPoint = project.store()->FindPoint(L"D7");
    const std::string before = kvtest::read_bytes(project.dir / "Site.raw");
    // The view's rows, as the grid shows them when scrolled to.
    CCgPointDBKV* table = TheLXDoc().GetActivePoints()->GetTable();
    auto rows = [table]() {
        std::string names;
        for (long row = 1; row <= table->RelateRowCount(); ++row)
            if (table->RelateGoto(row))
                names += table->ReadName().ToUtf8() + " ";
        return names;
    };
    // In the name order the rows 5 to 30 are D1 to D26, the station among
    // them.
    std::vector<std::string> doomed, kept = {"3", "20", "100", "D0"};
    for (int i = 1; i < 40; ++i)
        (i <= 26 ? doomed : kept).push_back("D" + std::to_string(i));
    int asked = 0;
    project.session().on<D>([&](WindowDriver& d) {
        for (int tick = 0; tick < 20 && dlg(d).GetGrid().GetRowCount() < 1 + 43; ++tick)
            project.session().advance(10);
        CGridCtrl& grid = dlg(d).GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 1 + 43);
        ASSERT_EQ(name(d, 5), L"D1");
        grid.SetSelectedRange(5, 1, 30, grid.GetColumnCount() - 1);
        dlg(d).UpdateButtonStates();
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            ++asked;
            p.click(IDCANCEL);
        });
        d.click(D::IDC_DBF_DELETE);
        EXPECT_EQ(grid.GetRowCount(), 1 + 18);
        d.click(IDCANCEL);
    });
    D browser;
    browser.RunModal(D::ModeBrowse);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(), "3 20 100 D0 D7 D27 D28 D29 D30 D31 D32 D33 D34 D35 D36 D37 D38 D39 ");
    std::string expected;
    for (const std::string& n : doomed) {
        const CString name = CString::FromUtf8(n);
        EXPECT_EQ(project.store()->FindPoint(name) == nullptr, n != "D7") << n;
        if (n != "D7")
            expected += "DP,PN" + n + "\n";
    }
    for (const std::string& n : kept)
        EXPECT_NE(project.store()->FindPoint(CString::FromUtf8(n)), nullptr) << n;
    const std::string after = kvtest::read_bytes(project.dir / "Site.raw");
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(after.substr(before.size()), expected);
}

// A table larger than a slice opens with its first rows and fills as the
// rest is read, every row shown in the place the whole view gives it; then
// a sort by the first coordinate, an edit that moves a row, a delete and a
// keyed-in point each leave the grid showing the table as it is, in order.
TEST_F(PointBrowser, TheGridFillsAsItReadsAndFollowsEveryChange)
{
    // Names that differ only in letter case among them.
    for (int i = 0; i < 57; ++i) {
        const double v = (i * 29) % 57 + 0.5;
        const CString id = (i % 3 ? CString(L"P") : CString(L"p")) + CString(std::to_wstring(i).c_str());
        ASSERT_EQ(project.store_point(id, 1000.0 + v, 2000.0 + v, 10.0), 1) << id.ToUtf8();
    }
    const long slice = CCgPointDB::s_relateSlice;
    CCgPointDB::s_relateSlice = 16;
    auto joined = [](const std::vector<CString>& names) {
        std::string out;
        for (const CString& n : names)
            out += n.ToUtf8() + " ";
        return out;
    };
    // The grid's rows, read through the view they show (the grid fills
    // only the cells on the screen).
    auto shown = [](WindowDriver& d) {
        std::vector<CString> names;
        CCgPointDBKV* table = TheLXDoc().GetActivePoints()->GetTable();
        for (int row = 1; row < dlg(d).GetGrid().GetRowCount(); ++row)
            names.push_back(table->RelateGoto(row) ? table->ReadName() : CString(L"?"));
        return names;
    };
    // The table's points in the order of the first coordinate column.
    auto byCoordinate = [&]() {
        const bool north = CgPointsKV::ColumnField(1) == 3;
        std::vector<std::pair<double, CString>> points;
        for (const auto& [key, point] : TheLXDoc().GetActivePoints()->GetPointCollection())
            points.emplace_back(north ? point->getNorthing() : point->getEasting(), point->getName());
        std::sort(points.begin(), points.end());
        std::vector<CString> names;
        for (const auto& p : points)
            names.push_back(p.second);
        return names;
    };
    project.session().on<D>([&](WindowDriver& d) {
        std::vector<std::vector<CString>> stages{shown(d)};
        for (int tick = 0; tick < 20 && stages.back().size() < 60; ++tick) {
            project.session().advance(10);
            stages.push_back(shown(d));
        }
        ASSERT_EQ(stages.back().size(), 60u);
        EXPECT_LT(stages.front().size(), 60u) << "the first slice only";
        // Every stage is the whole view with the rows not yet read left out.
        for (const auto& stage : stages) {
            auto at = stages.back().begin();
            for (const CString& n : stage) {
                at = std::find(at, stages.back().end(), n);
                ASSERT_NE(at, stages.back().end()) << n.ToUtf8();
            }
        }

        // A sort reads the table again, filling as before.
        click_cell(project.session(), dlg(d).GetGrid(), 0, 1);
        for (int tick = 0; tick < 20 && shown(d).size() < 60; ++tick)
            project.session().advance(10);
        EXPECT_EQ(joined(shown(d)), joined(byCoordinate()));

        // p3 edited to the far end of the coordinate.
        const std::vector<CString> before = shown(d);
        const int row = static_cast<int>(std::find(before.begin(), before.end(), CString(L"p3")) - before.begin()) + 1;
        click_cell(project.session(), dlg(d).GetGrid(), row, 1);
        project.session().on<CDlgEditPnts>([](WindowDriver& e) {
            e.type(CDlgEditPnts::IDC_EP_COORD0, L"9000");
            e.click(IDOK);
        });
        d.click(D::IDC_DBF_EDIT);
        EXPECT_EQ(joined(shown(d)), joined(byCoordinate()));
        EXPECT_EQ(shown(d).back(), L"p3");

        // P1 deleted.
        const std::vector<CString> now = shown(d);
        click_cell(project.session(), dlg(d).GetGrid(),
                   static_cast<int>(std::find(now.begin(), now.end(), CString(L"P1")) - now.begin()) + 1, 1);
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        d.click(D::IDC_DBF_DELETE);
        EXPECT_EQ(project.store()->FindPoint(L"P1"), nullptr);
        EXPECT_EQ(joined(shown(d)), joined(byCoordinate()));

        // p1 keyed in: the grid shows it in the name order it goes back to.
        project.session().on<CDlgEditPnts>([](WindowDriver& e) {
            e.type(CDlgEditPnts::IDC_EP_ID, L"P1");
            e.click(IDOK);
        });
        project.session().on<CDlgEditPnts>([](WindowDriver& e) { e.click(IDCANCEL); });
        d.click(D::IDC_DBF_KEYIN);
        for (int tick = 0; tick < 20 && shown(d).size() < 60; ++tick)
            project.session().advance(10);
        std::vector<CString> named = shown(d);
        EXPECT_EQ(named.size(), 60u);
        EXPECT_NE(std::find(named.begin(), named.end(), CString(L"P1")), named.end());
        // As a view built afresh from the table shows it.
        d.click(IDCANCEL);
        std::vector<CString> whole;
        Data4 data = TheLXDoc().GetActivePoints()->GetTable()->GetData();
        Field4 field(data, "NAME");
        Relate4set view(data);
        view.skipEnable(1);
        view.sortSet("ASCEND(NATURAL(Alias->NAME))");
        for (int rc = view.top(); rc == 0; rc = view.skip(1))
            whole.push_back(CString::FromAnsi(field.str().c_str()).Trim());
        EXPECT_EQ(joined(named), joined(whole));
    });
    D browser;
    browser.RunModal(D::ModeBrowse);
    CCgPointDB::s_relateSlice = slice;
}

using PointBrowserPicture = kvtest::PictureProject;

TEST_F(PointBrowserPicture, LooksRight)
{
    ASSERT_EQ(project->store_point(L"1", 1000.0, 2000.0, 10.0, L"IP"), 1);
    ASSERT_EQ(project->store_point(L"2", 1010.5, 2003.25, 11.5, L"TREE"), 1);
    ASSERT_EQ(project->store_point(L"3", 1020.0, 2010.0, 12.0, L"IP"), 1);
    // The name column shows the point's role: measured, to stake, staked.
    CgPointsKV* group = TheLXDoc().GetActivePoints();
    const struct {
        const wchar_t* name;
        int role;
    } roles[] = {{L"1", 1}, {L"2", 2}, {L"3", 3}};
    for (const auto& r : roles) {
        CgPointKV* point = group->FindPoint(r.name);
        ASSERT_NE(point, nullptr);
        point->setRole(r.role);
        ASSERT_EQ(group->UpdatePoint(point), 1);
    }
    kv::screen::WindowSurfaces surfaces;
    int looked = 0;
    project->session().on<D>([&](WindowDriver& d) {
        click_cell(project->session(), dynamic_cast<D*>(d.wnd())->GetGrid(), 1, 1);
        project->session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/point_browser.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    D browser;
    browser.RunModal(D::ModeBrowse);
    EXPECT_EQ(looked, 1);
}
