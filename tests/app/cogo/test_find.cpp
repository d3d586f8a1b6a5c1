// The find dialog: the identifier list, the distance from a reference
// point, the coordinate ranges and the code text, and the staking list that
// it fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../points/PictureProject.h"
#include "app/cogo/FindDlg.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointsKV.h"
#include "kits/CGridCtrl.h"
#include "app/rawdata/SvPnts.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;

namespace {

constexpr UINT kPortrait = 2785;

struct FindPoints : ::testing::Test {
    ExchangeProject project;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // Points 1 to 12 on a line running north, 10 m apart.
        for (int i = 1; i <= 12; ++i) {
            CString name;
            name.Format(L"%d", i);
            ASSERT_EQ(project.store_point(name, 1000.0 + 10.0 * i, 5000.0, 100.0 + i, L"PT"), 1);
        }
        ASSERT_EQ(project.store_point(L"20", 0.0, 0.0, 0.0, L"AB1"), 1);
        ASSERT_EQ(project.store_point(L"21", 0.0, 0.0, 0.0, L"cab"), 1);
        ASSERT_EQ(project.store_point(L"22", 0.0, 0.0, 0.0, L"ab"), 1);
        ASSERT_EQ(project.store_point(L"23", 0.0, 0.0, 0.0, L"AB"), 1);
    }
    CgPoint* point(const wchar_t* name) { return project.store()->FindPoint(name); }
    std::vector<CString> matching(CFindDlg& dlg)
    {
        dlg.PrepareSearch();
        std::vector<CString> names;
        CString error;
        for (const auto& [name, p] : project.store()->GetPoints()->GetPointCollection())
            if (dlg.MatchPoint(p, error))
                names.push_back(p->getName());
        std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
            return std::wcstol(a, nullptr, 10) < std::wcstol(b, nullptr, 10);
        });
        return names;
    }
};

std::vector<CString> Names(std::initializer_list<const wchar_t*> names)
{
    std::vector<CString> out;
    for (const wchar_t* n : names)
        out.emplace_back(n);
    return out;
}

}  // namespace

TEST(FindTolerances, DifferencesAgainstATolerance)
{
    EXPECT_EQ(DoubleDiffLess(1.0, 1.0, 0.001), 1);
    EXPECT_EQ(DoubleDiffLess(1.0011, 1.0, 0.001), 0);
    EXPECT_EQ(DoubleDiffLess(1.0009, 1.0, 0.001), 1);
    EXPECT_EQ(DoubleDiffGreater(1.0, 1.0, 0.001), 1);
    EXPECT_EQ(DoubleDiffGreater(0.9989, 1.0, 0.001), 0);
    EXPECT_EQ(DoubleDiffGreater(0.9991, 1.0, 0.001), 1);
}

TEST_F(FindPoints, CriteriaTable)
{
    const struct {
        const wchar_t* list;
        const wchar_t* minN;
        const wchar_t* maxN;
        const wchar_t* minZ;
        const wchar_t* maxZ;
        std::vector<CString> expected;
    } cases[] = {
        // Commas separate like blanks; a range and a single identifier.
        {L"1-5,9", L"", L"", L"", L"", Names({L"1", L"2", L"3", L"4", L"5", L"9"})},
        {L"3..4 11", L"", L"", L"", L"", Names({L"3", L"4", L"11"})},
        // Bounds are inclusive.
        {L"", L"1030", L"1050", L"", L"", Names({L"3", L"4", L"5"})},
        // One side alone does not apply.
        {L"1-4", L"1030", L"", L"", L"", Names({L"1", L"2", L"3", L"4"})},
        {L"1-12", L"", L"", L"110", L"112", Names({L"10", L"11", L"12"})},
    };
    for (const auto& c : cases) {
        CFindDlg dlg(kPortrait);
        dlg.m_strList = c.list;
        // The northing range goes into whichever field shows the northing.
        CSurveyUtility* util = project.app().GetSurveyUtility();
        Pnt probe;
        probe.InitPnt();
        util->SetCoordField1(1.0, &probe, nullptr, nullptr);
        const bool firstIsNorthing = probe.northing == 1.0;
        (firstIsNorthing ? dlg.m_strMin1 : dlg.m_strMin2) = c.minN;
        (firstIsNorthing ? dlg.m_strMax1 : dlg.m_strMax2) = c.maxN;
        dlg.m_strMinZ = c.minZ;
        dlg.m_strMaxZ = c.maxZ;
        EXPECT_EQ(matching(dlg), c.expected) << CString(c.list).ToUtf8() << " " << CString(c.minN).ToUtf8();
    }
}

TEST_F(FindPoints, DistanceFromAReferencePoint)
{
    CFindDlg dlg(kPortrait);
    dlg.m_bByList = 0;
    dlg.m_bByDistance = 1;
    dlg.m_strReference = L"1";
    // 20 m reaches point 3: up to 0.001 beyond the radius still counts.
    dlg.m_strRadius = L"20";
    dlg.m_strList = L"1-12";  // ignored under the distance criterion
    EXPECT_EQ(matching(dlg), Names({L"1", L"2", L"3"}));
    dlg.m_strRadius = L"19.9995";
    EXPECT_EQ(matching(dlg), Names({L"1", L"2", L"3"}));
    dlg.m_strRadius = L"19.998";
    EXPECT_EQ(matching(dlg), Names({L"1", L"2"}));

    Pnt a, b;
    a.InitPnt();
    b.InitPnt();
    a.SetCoords(0.0, 0.0, 0.0);
    b.SetCoords(0.0, 5.0, 0.0);
    int flag = 0;
    CString error;
    EXPECT_EQ(dlg.IsWithinDistance(&a, &b, 5.0, &flag, error), 1);
    EXPECT_EQ(dlg.IsWithinDistance(&a, &b, 0.0005, &flag, error), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(error, CLoadStr(15508));
    EXPECT_EQ(dlg.IsWithinDistance(nullptr, &b, 5.0, &flag, error), 0);

    dlg.m_strReference = L"404";
    dlg.PrepareSearch();
    error.Empty();
    EXPECT_EQ(dlg.MatchPoint(point(L"2"), error), 0);
    EXPECT_EQ(error, CLoadStr(15509));
}

TEST_F(FindPoints, CodeTextWithCaseAndWholeText)
{
    const struct {
        int matchCase, whole;
        std::vector<CString> expected;
    } cases[] = {
        {0, 0, Names({L"20", L"21", L"22", L"23"})},
        {0, 1, Names({L"22", L"23"})},
        {1, 1, Names({L"22"})},
        {1, 0, Names({L"21", L"22"})},
    };
    for (const auto& c : cases) {
        CFindDlg dlg(kPortrait);
        dlg.m_strCode = L"ab";
        dlg.m_bMatchCase = c.matchCase;
        dlg.m_bWholeText = c.whole;
        EXPECT_EQ(matching(dlg), c.expected) << c.matchCase << c.whole;
    }
}

TEST_F(FindPoints, TheStakingListGetsConsecutiveOrdersAndTheDialogRemembers)
{
    CgPoint* staked = point(L"3");
    staked->SetStakeOrder(4);
    project.store()->GetPoints()->UpdatePoint(project.store()->FindPoint(L"3"));

    CFindDlg dlg(kPortrait);
    dlg.SetSearchTarget(CFindDlg::TargetStakeList, nullptr, 10);
    CString notice;
    project.session().on<CFindDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_checked(CFindDlg::IDC_FIND_BY_LIST));
        EXPECT_TRUE(d.is_visible(CFindDlg::IDC_FIND_LIST));
        EXPECT_FALSE(d.is_visible(CFindDlg::IDC_FIND_CODE));
        d.type(CFindDlg::IDC_FIND_LIST, L"1-5,9");
        project.session().on<CPrompt>([&](WindowDriver& p) {
            notice = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CString expected;
    expected.Format(CLoadStr(28986), 5);
    EXPECT_EQ(notice, expected);
    EXPECT_EQ(dlg.m_strList, L"1-5 9");
    EXPECT_EQ(dlg.GetNextStakeOrder(), 15);
    EXPECT_EQ(staked->GetStakeOrder(), 4);
    std::vector<long> orders;
    for (const wchar_t* n : {L"1", L"2", L"4", L"5", L"9"}) {
        orders.push_back(point(n)->GetStakeOrder());
        EXPECT_EQ(point(n)->getRole(), 2) << CString(n).ToUtf8();
    }
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<long>{10, 11, 12, 13, 14}));
    EXPECT_EQ(point(L"6")->GetStakeOrder(), 0);

    // The next opening asks whether to clear; No keeps the criteria; the
    // code page shows its own controls only.
    bool asked = false;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        asked = true;
        p.click(IDCANCEL);
    });
    project.session().on<CFindDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CFindDlg::IDC_FIND_LIST), L"1-5 9");
        d.click(CFindDlg::IDC_FIND_PAGE_CODE);
        EXPECT_TRUE(d.is_visible(CFindDlg::IDC_FIND_CODE));
        EXPECT_FALSE(d.is_visible(CFindDlg::IDC_FIND_LIST));
        // Nothing new to add: the count 0 keeps the dialog open.
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        d.click(CFindDlg::IDC_FIND_PAGE_IDS);
        d.wnd()->SetDlgItemText(CFindDlg::IDC_FIND_LIST, L"");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(asked);
    EXPECT_EQ(dlg.GetFound(), 0);
}

TEST_F(FindPoints, AGridHasItsMatchingRowsSelected)
{
    // A browser's grid: row r shows record r of the point table.
    CCgPointDBKV* table = project.store()->GetPoints()->GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RelateCreate(), 1);
    const int count = project.store()->GetPointCount();
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 300), project.viewed->frame, 4242));
    grid.SetRowCount(count + 1);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    for (int row = 1; row <= count; ++row) {
        ASSERT_TRUE(table->RelateGoto(row));
        grid.SetItemText(row, 1, table->ReadName());
    }
    grid.SetSelectedRange(1, 1, 1, 2);  // a stale selection is cleared

    CFindDlg dlg(kPortrait);
    dlg.SetSearchTarget(CFindDlg::TargetGrid, &grid, 0);
    project.session().on<CFindDlg>([&](WindowDriver& d) {
        d.type(CFindDlg::IDC_FIND_LIST, L"2-3 12");
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    int selected = 0;
    for (int row = 1; row <= count; ++row) {
        const CString name = grid.GetItemText(row, 1);
        const bool wanted = name == L"2" || name == L"3" || name == L"12";
        EXPECT_EQ(grid.IsCellSelected(row, 1) != FALSE, wanted) << name.ToUtf8();
        EXPECT_EQ(grid.IsCellSelected(row, 2) != FALSE, wanted) << name.ToUtf8();
        EXPECT_FALSE(grid.IsCellSelected(row, 0));
        selected += wanted ? 1 : 0;
    }
    EXPECT_EQ(selected, 3);
    grid.DestroyWindow();
}

using FindPicture = kvtest::PictureProject;

TEST_F(FindPicture, LooksRight)
{
    kv::screen::WindowSurfaces surfaces;
    CFindDlg dlg(kPortrait);
    dlg.SetSearchTarget(CFindDlg::TargetStakeList, nullptr, 1);
    int looked = 0;
    project->session().on<CFindDlg>([&](WindowDriver& d) {
        const struct {
            int page;
            const char* file;
        } pages[] = {{CFindDlg::IDC_FIND_PAGE_IDS, "find_ids.png"},
                     {CFindDlg::IDC_FIND_PAGE_COORDS, "find_coordinates.png"},
                     {CFindDlg::IDC_FIND_PAGE_CODE, "find_code.png"}};
        for (const auto& p : pages) {
            d.click(p.page);
            project->session().pump();
            const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
            ASSERT_FALSE(picture.view().empty());
            EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                                  std::string(KV_TEST_DATA_DIR) + "/pictures/" + p.file));
            ++looked;
        }
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(looked, 3);
}

namespace {

// The grid's rows whose first data cell is selected, by the name each shows.
std::vector<CString> SelectedNames(CGridCtrl& grid, CCgPointDBKV& table)
{
    std::vector<CString> names;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (grid.IsCellSelected(row, 1) && table.RelateGoto(row))
            names.push_back(table.ReadName());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<CString> Sorted(std::vector<CString> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a find on the browser's grid as the surveyor does (its notice
// answered); the dialog is closed when it stays open for nothing found.
void RunFind(ExchangeProject& project, CFindDlg& dlg, CGridCtrl& grid)
{
    dlg.SetSearchTarget(CFindDlg::TargetGrid, &grid, 0);
    project.session().on<CFindDlg>([&](WindowDriver& d) {
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(IDOK);
        if (d.exists() && d.is_visible(IDCANCEL))
            d.click(IDCANCEL);
    });
    dlg.DoModal();
}

}  // namespace

// Listed names and ranges are found through the name index: each list
// selects exactly the rows of the points that testing every point with the
// same criteria picks, a name only in its own letter case (p1 is not P1), a
// range in the index's name order, and criteria the index cannot order (a
// range of names beyond plain letters, coordinates alone) by one walk of the
// table.
TEST_F(FindPoints, TheNameIndexFindsWhatEveryPointTestedFinds)
{
    for (const wchar_t* name : {L"P1", L"p1", L"P2", L"p2", L"P3", L"P10", L"\u00c41", L"\u00c42"})
        ASSERT_EQ(project.store_point(name, 2000.0, 6000.0, 1.0, L"CASE"), 1);
    CCgPointDBKV* table = project.store()->GetPoints()->GetTable();
    ASSERT_EQ(table->RelateCreate(), 1);
    ASSERT_EQ(table->RelateSort(1), 1);
    const int count = project.store()->GetPointCount();
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 300), project.viewed->frame, 4243));
    grid.SetRowCount(count + 1);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    std::vector<CString> rowNames(static_cast<size_t>(count) + 1);
    for (int row = 1; row <= count; ++row) {
        ASSERT_TRUE(table->RelateGoto(row));
        rowNames[static_cast<size_t>(row)] = table->ReadName();
    }
    const struct {
        const wchar_t* list;
        const wchar_t* minN;  // empty: none
    } cases[] = {{L"p1", L""},        {L"P1", L""},      {L"P1-P3", L""},          {L"P3..P1 p2", L""},
                 {L"2-3 12 p1", L""}, {L"1-P10", L""},   {L"\u00c41-\u00c42", L""}, {L"", L"1100"},
                 {L"1-12", L"1095"},  {L"nothing", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.list).ToUtf8() + " from " + CString(c.minN).ToUtf8());
        CFindDlg dlg(kPortrait);
        dlg.m_strList = c.list;
        dlg.m_strMin1 = c.minN;
        RunFind(project, dlg, grid);
        std::vector<CString> selected;
        for (int row = 1; row <= count; ++row)
            if (grid.IsCellSelected(row, 1))
                selected.push_back(rowNames[static_cast<size_t>(row)]);
        std::vector<CString> expected = matching(dlg);
        std::sort(selected.begin(), selected.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
    }
    grid.DestroyWindow();
}

// A distance from a point is found through the point group's index by
// place: what it selects is what testing every point finds, after points
// were stored, moved in and out of the circle, renamed away and deleted,
// and with a scale factor that makes grid distances longer.
TEST_F(FindPoints, ByDistanceTheIndexFindsWhatEveryPointTestedFinds)
{
    CgPointsKV* group = project.store()->GetPoints();
    CCgPointDBKV* table = group->GetTable();
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 300), project.viewed->frame, 4244));
    group->AttachGrid(&grid, 0);
    while (group->FillGrid(&grid)) {
    }
    auto found = [&](const wchar_t* reference, const wchar_t* radius) {
        CFindDlg dlg(kPortrait);
        dlg.m_bByList = 0;
        dlg.m_bByDistance = 1;
        dlg.m_strReference = reference;
        dlg.m_strRadius = radius;
        RunFind(project, dlg, grid);
        return std::pair{SelectedNames(grid, *table), Sorted(matching(dlg))};
    };
    auto move = [&](const CString& name, double n, double e, bool follow = true) {
        Pnt p;
        p.InitPnt();
        p.SetIdTxt(name);
        p.SetCoords(e, n, 100.0);
        p.SetDesc(L"PT");
        ASSERT_EQ(project.store()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0), 1);
        if (follow)
            group->FollowTable(&grid);
    };
    auto check = [&](const char* step, const wchar_t* reference, const wchar_t* radius, size_t atLeast) {
        SCOPED_TRACE(step);
        const auto [selected, expected] = found(reference, radius);
        EXPECT_EQ(selected, expected);
        EXPECT_GE(selected.size(), atLeast);
    };
    check("as stored", L"5", L"20", 5);
    // Into the circle about 5 (1050 N, 5000 E) and out of it.
    move(L"12", 1051.0, 5003.0);
    move(L"4", 1200.0, 5000.0);
    check("moved", L"5", L"20", 4);
    // Far out of the grid the index was made over, and a new point there.
    move(L"11", 900000.0, 700000.0);
    move(L"N1", 900003.0, 700004.0);
    check("far away", L"11", L"5.0005", 2);
    ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(L"6"), 0), 1);
    group->FollowTable(&grid);
    check("deleted", L"5", L"20", 3);
    // Many stored since: the index is made anew.
    for (int i = 0; i < 5000; ++i) {
        const CString name = CString::FromUtf8("M" + std::to_string(i));
        move(name, 1040.0 + (i % 100) * 0.3, 4985.0 + (i / 100) * 0.6, false);
    }
    group->FollowTable(&grid);
    check("made anew", L"5", L"12.5", 100);
    // A scale factor over 1: a ground distance of 20 is a longer grid one.
    project.app().GetSurveyUtility()->SetScaleFactor(0, 2.0);
    check("scale factor 2", L"5", L"20", 3);
    project.app().GetSurveyUtility()->SetScaleFactor(0, 1.0);
    grid.DestroyWindow();
}

// The browser's list fills a slice at a time: a Find before it is whole
// finds from the table and its index all the same, reads the rest of the
// list in and selects the rows found; rows found stand selected as rows the
// surveyor picked, so the browser's Edit and Delete act on them.
TEST_F(FindPoints, WhileTheListFillsAFindFindsAndItsRowsCanBeEditedAndDeleted)
{
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(project.store_point(CString::FromUtf8("Q" + std::to_string(i)), 3000.0 + i, 7000.0, 5.0, L"Q"), 1);
    CgPointsKV* group = project.store()->GetPoints();
    CCgPointDBKV* table = group->GetTable();
    const long slice = CCgPointDB::s_relateSlice;
    CCgPointDB::s_relateSlice = 16;
    struct Restore {
        long slice;
        ~Restore() { CCgPointDB::s_relateSlice = slice; }
    } restore{slice};
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 300), project.viewed->frame, 4245));
    group->AttachGrid(&grid, 0);
    ASSERT_TRUE(table->RelateBuilding()) << "the list has only its first slice";
    ASSERT_LT(grid.GetRowCount() - 1, group->GetPointCount());

    // A name the first slice of the name order does not reach, and two more.
    CFindDlg dlg(kPortrait);
    dlg.m_strList = L"Q99 Q399 7";
    RunFind(project, dlg, grid);
    EXPECT_EQ(dlg.GetFound(), 1);
    EXPECT_FALSE(table->RelateBuilding());
    EXPECT_EQ(grid.GetRowCount() - 1, group->GetPointCount());
    EXPECT_EQ(SelectedNames(grid, *table), Names({L"7", L"Q399", L"Q99"}));
    EXPECT_GT(grid.GetSelectedCount(), 0);
    const CCellRange range = grid.GetSelectedCellRange();
    ASSERT_TRUE(range.IsValid());
    EXPECT_GE(range.GetMinCol(), 1);

    // Delete acts on the three rows found, none else.
    const int before = group->GetPointCount();
    group->DeleteSelected(&grid);
    EXPECT_EQ(group->GetPointCount(), before - 3);
    for (const wchar_t* gone : {L"7", L"Q399", L"Q99"})
        EXPECT_EQ(project.store()->FindPoint(gone), nullptr) << CString(gone).ToUtf8();
    EXPECT_NE(project.store()->FindPoint(L"Q98"), nullptr);
    EXPECT_EQ(grid.GetSelectedCount(), 0);

    // One row found is the one the browser's Edit opens.
    CFindDlg one(kPortrait);
    one.m_strList = L"Q250";
    RunFind(project, one, grid);
    EXPECT_EQ(group->GetSelectedPoint(&grid), project.store()->FindPoint(L"Q250"));
    grid.DestroyWindow();
}

// On the controller's 800 x 600 screen the landscape layout spreads to the
// dialog's width: every field and text that reaches the layout's right
// margin ends at the same margin from the dialog's right edge, the minimum
// and maximum columns side by side sharing the width.
struct FindOnAWideScreen : ::testing::Test {
    void TearDown() override { kv::draw::release_font_caches(); }
};

TEST_F(FindOnAWideScreen, FieldsReachTheDialogsRightMargin)
{
    ExchangeProject project("Site", std::string(), 800, 600);
    ASSERT_TRUE(project.opened);
    kv::screen::WindowSurfaces surfaces;
    CFindDlg dlg(2781);
    dlg.SetSearchTarget(CFindDlg::TargetStakeList, nullptr, 1);
    project.session().on<CFindDlg>([&](WindowDriver& d) {
        CRect client;
        ::GetClientRect(d.hwnd(), &client);
        const CRect ids = d.rect(CFindDlg::IDC_FIND_LIST);
        const int margin = client.right - ids.right;
        EXPECT_LT(margin, 20);
        for (int page : {int{CFindDlg::IDC_FIND_PAGE_IDS}, int{CFindDlg::IDC_FIND_PAGE_COORDS},
                         int{CFindDlg::IDC_FIND_PAGE_CODE}}) {
            d.click(page);
            project.session().pump();
            for (int id : {int{CFindDlg::IDC_FIND_LIST}, int{CFindDlg::IDC_FIND_REFERENCE},
                           int{CFindDlg::IDC_FIND_RADIUS}, int{CFindDlg::IDC_FIND_CODE}, 2812,
                           int{CFindDlg::IDC_FIND_MAX1}, int{CFindDlg::IDC_FIND_MAXZ}}) {
                if (!d.is_visible(id))
                    continue;
                SCOPED_TRACE(id);
                EXPECT_NEAR(client.right - d.rect(id).right, margin, 6);
            }
        }
        // The columns: minimum then maximum, each about half the room.
        d.click(CFindDlg::IDC_FIND_PAGE_COORDS);
        project.session().pump();
        const CRect min1 = d.rect(CFindDlg::IDC_FIND_MIN1), max1 = d.rect(CFindDlg::IDC_FIND_MAX1);
        EXPECT_LT(min1.right, max1.left);
        EXPECT_NEAR(min1.Width(), max1.Width(), 8);
        EXPECT_EQ(d.rect(905).left, max1.left);
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/find_coordinates_800x600.png"));
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}
