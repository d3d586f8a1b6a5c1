// The parcels dialog and the parcel tool bar as the surveyor uses them:
// the list of collections and parcels, the one mark, storing a parcel's
// corners as points or as points and a figure, with their pictures.
#include <gtest/gtest.h>

#include <string>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "app/figures/Figures.h"
#include "app/figures/ParcelTool.h"
#include "app/figures/ParcelsDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ParcelsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr UINT ID_PARCELS = 1913;

Pnt At(double e, double n)
{
    Pnt p;
    p.easting = e;
    p.northing = n;
    p.elevation = 0.0;
    return p;
}

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

struct ParcelUi : kvtest::ProjectFrameTest {
    void TearDown() override
    {
        TheLXDoc().parcels().DeleteAll();
        kv::draw::release_font_caches();
    }
    ParcelsKV* Collection(const wchar_t* name)
    {
        auto* set = new ParcelsKV(&TheLXDoc().parcels());
        set->setName(name);
        TheLXDoc().parcels().SetAt(name, set);
        return set;
    }
    // A parcel whose boundary runs through the corners as lines.
    ParcelKV* AddParcel(ParcelsKV* set, const wchar_t* name, std::initializer_list<Pnt> corners,
                        const wchar_t* desc = L"", const wchar_t* owner = nullptr)
    {
        auto* parcel = new ParcelKV(set);
        parcel->setName(name);
        parcel->setDesc(desc);
        if (owner)
            parcel->setOwner(owner);
        auto* boundary = new CoordGeomKV(parcel);
        const Pnt* previous = nullptr;
        for (const Pnt& p : corners) {
            if (previous)
                boundary->AddLine(*previous, p);
            previous = &p;
        }
        parcel->setCoordGeom(boundary);
        set->parcels().SetAt(name, parcel);
        return parcel;
    }
    CParcelsDlg* Open()
    {
        frame()->SendMessage(WM_COMMAND, ID_PARCELS, 0);
        session().pump();
        return frame()->GetParcelsDlg();
    }
    int Row(CGridCtrl& grid, const wchar_t* text)
    {
        for (int r = 0; r < grid.GetRowCount(); ++r)
            if (grid.GetItemText(r, 1) == CString(text))
                return r;
        return -1;
    }
    int PointCount() { return project.store()->GetPointCount(); }
    // The figure made last.
    static FigInfo* LastFigure(CFigures* figures)
    {
        FigInfo* made = nullptr;
        for (FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
            made = f;
        return made;
    }
};

}  // namespace

TEST_F(ParcelUi, ALoneCollectionOfOneParcelOpensExpandedAndChosen)
{
    ParcelsKV* lots = Collection(L"Lots");
    ParcelKV* lot = AddParcel(lots, L"Lot 1", {At(100, 100), At(130, 100), At(130, 140), At(100, 100)});
    kv::screen::WindowSurfaces surfaces;
    CParcelsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(::IsWindowVisible(dlg->m_hWnd));
    CGridCtrl& grid = dlg->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(0, 1), CString(L"Lots"));
    EXPECT_EQ(grid.GetItemImage(0, 1), CParcelsDlg::kImageExpanded);
    EXPECT_EQ(grid.GetItemImage(0, 0), CParcelsDlg::kImageTickedBox);
    EXPECT_EQ(grid.GetItemText(1, 1), CString(L"Lot 1"));
    EXPECT_EQ(grid.GetItemImage(1, 1), CParcelsDlg::kImageParcel);
    EXPECT_EQ(dlg->GetChosenParcel(), lot);
    // The lone parcel is chosen: it can be stored at once.
    WindowDriver d = session().window(dlg);
    EXPECT_TRUE(d.is_enabled(IDOK));
    EXPECT_TRUE(d.is_enabled(IDC_XG_EXTRA));
    EXPECT_EQ(dlg->GetTitle(), CString(CLoadStr(23658)));

    InvalidateAll(dlg->m_hWnd);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(dlg->m_hWnd).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/parcels_dialog.png"));

    kv::kits::test::click_cell(session(), grid, 1, 1);
    EXPECT_EQ(dlg->GetChosenParcel(), lot);
    EXPECT_TRUE(d.is_enabled(IDOK));
    EXPECT_TRUE(d.is_enabled(IDC_XG_EXTRA));
    // A collection's name collapses it; nothing stays chosen.
    kv::kits::test::click_cell(session(), grid, 0, 1);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(dlg->GetChosenParcel(), nullptr);
    EXPECT_FALSE(d.is_enabled(IDOK));
    // Its box hides the collection on the map and shows it again.
    kv::kits::test::click_cell(session(), grid, 0, 0);
    EXPECT_EQ(lots->isVisible(), 0);
    EXPECT_EQ(grid.GetItemImage(0, 0), CParcelsDlg::kImageEmptyBox);
    kv::kits::test::click_cell(session(), grid, 0, 0);
    EXPECT_EQ(lots->isVisible(), 1);
    // Cancel hides the dialog; it stays for the next showing.
    d.click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
    EXPECT_EQ(Open(), dlg);
}

TEST_F(ParcelUi, SeveralCollectionsOpenCollapsedAndOneParcelIsMarkedAtATime)
{
    ParcelsKV* east = Collection(L"East");
    ParcelsKV* west = Collection(L"West");
    ParcelKV* a = AddParcel(east, L"A", {At(0, 0), At(10, 0)});
    ParcelKV* b = AddParcel(east, L"B", {At(0, 0), At(0, 10)});
    AddParcel(west, L"C", {At(5, 5), At(6, 6)});
    CParcelsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CGridCtrl& grid = dlg->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(dlg->GetChosenParcel(), nullptr);
    kv::kits::test::click_cell(session(), grid, Row(grid, L"East"), 1);
    ASSERT_EQ(grid.GetRowCount(), 4);
    // Tick A, then B: the mark moves; B again: none.
    kv::kits::test::click_cell(session(), grid, Row(grid, L"A"), 0);
    EXPECT_EQ(dlg->GetMarkedParcel(), a);
    EXPECT_TRUE(a->isSelected());
    kv::kits::test::click_cell(session(), grid, Row(grid, L"B"), 0);
    EXPECT_EQ(dlg->GetMarkedParcel(), b);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(grid.GetItemImage(Row(grid, L"B"), 0), CParcelsDlg::kImageTickedBox);
    EXPECT_EQ(grid.GetItemImage(Row(grid, L"A"), 0), CParcelsDlg::kImageEmptyBox);
    // However often the list is filled again, only the marked one is.
    for (int i = 0; i < 3; ++i)
        kv::kits::test::click_cell(session(), grid, Row(grid, L"West"), 1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    kv::kits::test::click_cell(session(), grid, Row(grid, L"B"), 0);
    EXPECT_EQ(dlg->GetMarkedParcel(), nullptr);
    EXPECT_FALSE(b->isSelected());
    // OK without a chosen parcel stores nothing.
    const int before = PointCount();
    dlg->OnOK();
    EXPECT_EQ(PointCount(), before);
}

TEST_F(ParcelUi, EveryShowingListsTheJobAsItIsNow)
{
    ParcelsKV* old = Collection(L"Old");
    AddParcel(old, L"Gone", {At(0, 0), At(1, 0)});
    CParcelsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    session().window(dlg).click(IDCANCEL);
    // Another job's parcels: no row may name the deleted ones.
    TheLXDoc().parcels().DeleteAll();
    ParcelsKV* fresh = Collection(L"New");
    AddParcel(fresh, L"Here", {At(0, 0), At(1, 0)});
    AddParcel(fresh, L"There", {At(0, 0), At(2, 0)});
    ASSERT_EQ(Open(), dlg);
    CGridCtrl& grid = dlg->GetGrid();
    EXPECT_EQ(Row(grid, L"Old"), -1);
    EXPECT_EQ(Row(grid, L"Gone"), -1);
    EXPECT_NE(Row(grid, L"New"), -1);
    EXPECT_EQ(dlg->GetMarkedParcel(), nullptr);
}

TEST_F(ParcelUi, StoreYesGivesPointsOnlyNoAlsoAFinishedFigureAndSharedCornersOnce)
{
    ParcelsKV* lots = Collection(L"Lots");
    ParcelKV* one = AddParcel(lots, L"Lot 1", {At(100, 100), At(130, 100), At(130, 140), At(90, 150)});
    ParcelKV* two = AddParcel(lots, L"Lot 2", {At(300, 100), At(330, 100), At(330, 140), At(290, 150)});
    CParcelsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CGridCtrl& grid = dlg->GetGrid();
    CFigures* figures = app().GetFigures();
    ASSERT_NE(figures, nullptr);
    const int figuresBefore = figures->GetFigureCount();
    int pointsBefore = PointCount();
    WindowDriver d = session().window(dlg);

    kv::kits::test::click_cell(session(), grid, Row(grid, L"Lot 1"), 1);
    ASSERT_EQ(dlg->GetChosenParcel(), one);
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);  // Yes: points only
    });
    d.click(IDOK);
    EXPECT_EQ(asked, CString(CLoadStr(23663)));
    // Three lines, the two joints once: four points, no figure.
    EXPECT_EQ(PointCount() - pointsBefore, 4);
    EXPECT_EQ(figures->GetFigureCount(), figuresBefore);

    pointsBefore = PointCount();
    kv::kits::test::click_cell(session(), grid, Row(grid, L"Lot 2"), 1);
    ASSERT_EQ(dlg->GetChosenParcel(), two);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // No: and a figure
    d.click(IDOK);
    EXPECT_EQ(PointCount() - pointsBefore, 4);
    ASSERT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    FigInfo* made = LastFigure(figures);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->status, 1);  // finished
    EXPECT_EQ(figures->CountNodes(made), 4);
    ASSERT_NE(made->first, nullptr);
    EXPECT_DOUBLE_EQ(made->first->pnt.easting, 300.0);
}

// A closed boundary ends on its first corner: that corner is stored once,
// and the figure closes on it. Each corner keeps its elevation and is in
// the raw-data log, so that a project rebuilt from the log has it.
TEST_F(ParcelUi, AClosedParcelsCornersAreStoredOnceWithElevationsAndLogged)
{
    const auto corner = [](double e, double n, double z) {
        Pnt p = At(e, n);
        p.elevation = z;
        return p;
    };
    ParcelsKV* lots = Collection(L"Lots");
    AddParcel(lots, L"Lot 9", {corner(500, 500, 10.25), corner(540, 500, 11.5), corner(540, 530, 12.75),
                               corner(500, 500, 10.25)});
    CParcelsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    CFigures* figures = app().GetFigures();
    const int figuresBefore = figures->GetFigureCount();
    const int pointsBefore = PointCount();
    const std::string rawBefore = kvtest::read_bytes(project.dir / "Site.raw");
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // No: points and a figure
    session().window(dlg).click(IDOK);
    ASSERT_EQ(PointCount() - pointsBefore, 3);
    ASSERT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    FigInfo* made = LastFigure(figures);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->closed, 1);
    // The closing node is the first corner's point, not a fourth point.
    const SegmentPnt* last = made->first;
    while (last && last->next)
        last = last->next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pnt.GetIdTxt(), made->first->pnt.GetIdTxt());
    // The next point is named after the corners, not over one of them.
    const CString next = app().GetSetupManager()->GetNextPointId();
    EXPECT_EQ(project.store()->FindPoint(next), nullptr) << next.ToUtf8();
    const std::string raw = kvtest::read_bytes(project.dir / "Site.raw").substr(rawBefore.size());
    const double elevations[] = {10.25, 11.5, 12.75};
    int found = 0;
    for (const SegmentPnt* node = made->first; node && found < 3; node = node->next, ++found) {
        CgPointKV* stored = project.store()->FindPoint(node->pnt.GetIdTxt());
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->getElevation(), elevations[found], 1e-9) << found;
        const std::string record = "SP,PN" + node->pnt.GetIdTxt().ToUtf8() + ",";
        EXPECT_NE(raw.find(record), std::string::npos) << record << " in\n" << raw;
    }
}

TEST_F(ParcelUi, ToolBarTellsTheParcelAndLeavesByEscape)
{
    ParcelsKV* lots = Collection(L"Lots");
    ParcelKV* lot = AddParcel(lots, L"Lot 7", {At(0, 0), At(20, 0), At(20, 20)}, L"Corner lot", L"J. Smith");
    kv::screen::WindowSurfaces surfaces;
    frame()->ShowParcelTool(1, lot);
    frame()->OnIdleUpdateCmdUI();
    session().pump();
    auto* bar = dynamic_cast<CParcelTool*>(frame()->GetBar(CMainFrame::BarParcelTool));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 20);
    EXPECT_EQ(bar->GetParcel(), lot);
    const CString info = CString(CLoadStr(23691)) + L"Corner lot" + CString(CLoadStr(23692)) + L"J. Smith";
    EXPECT_EQ(bar->GetInfoText(), info);
    WindowDriver d = session().window(bar);
    ASSERT_TRUE(::IsWindowVisible(bar->m_hWnd));
    EXPECT_EQ(d.text(CParcelTool::IDC_PT_INFO), info);
    EXPECT_EQ(d.text(CParcelTool::IDC_PT_STORE), CString(CLoadStr(23689)));

    InvalidateAll(bar->m_hWnd);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(bar->m_hWnd).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/parcel_toolbar.png"));

    // Store from the bar asks its own question.
    const int before = PointCount();
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    d.click(CParcelTool::IDC_PT_STORE);
    EXPECT_EQ(asked, CString(CLoadStr(23694)));
    EXPECT_EQ(PointCount() - before, 3);

    // Escape where the focus is in the bar.
    bar->SetFocus();
    d.press(VK_ESCAPE);
    session().pump();
    EXPECT_NE(frame()->GetUIMode(), 20);

    // The list button opens the parcels dialog and leaves the bar.
    frame()->ShowParcelTool(1, lot);
    session().pump();
    d.click(CParcelTool::IDC_PT_LIST);
    session().pump();
    EXPECT_NE(frame()->GetUIMode(), 20);
    ASSERT_NE(frame()->GetParcelsDlg(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(frame()->GetParcelsDlg()->m_hWnd));
}
