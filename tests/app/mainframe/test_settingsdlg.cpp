// The program settings dialog as the surveyor uses it: opened on one page or
// all, rows changed in the tree, OK that writes the owners and the settings
// file (or refuses a bad entry and writes nothing), Cancel that writes
// nothing, the unit lists that follow the chosen family and the staking rows
// that follow the reference mode.
#include <algorithm>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "ProjectFrame.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SettingsDlg.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "app/staking/StkManager.h"
#include "kits/COptionTree.h"
#include "kits/KitsDriver.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
namespace drv = kv::kits::test;

namespace {

// Expected texts are looked up by string id, as the dialog rows are, so no test repeats a caption.
CString Text(UINT id) { return CString(CLoadStr(id)); }

struct SettingsDlgTest : kvtest::ProjectFrameTest {
    // Shows the dialog and pumps the session, so the window messages of the opening are handled
    // before a test reads rows. The caller gets a reference to the dialog the application holds
    // and must not delete it; tests still use it after OK to see whether the window is visible.
    CSettingsDlg& open(int page)
    {
        app().ShowSettingsDlg(page);
        session().pump();
        CSettingsDlg* dlg = app().GetSettingsDlg();
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    COptionTree& tree(CSettingsDlg& dlg) { return *dlg.GetTree(); }
    // Rows are found by the string id of their label. The result is null when the page has no such
    // row and also when the row is of another type than T.
    template <class T>
    T* row(CSettingsDlg& dlg, UINT label)
    {
        return dynamic_cast<T*>(dlg.GetRow(label));
    }
    // Clicks and then pumps, so a prompt raised by OK has come up and been answered when this
    // returns. A handler for an expected prompt must therefore be registered before the call.
    void press_ok(CSettingsDlg& dlg)
    {
        session().window(&dlg).click(IDOK);
        session().pump();
    }
    // The message of the next prompt, answered with its one button.
    void expect_prompt(UINT message, bool* seen)
    {
        // The handler runs later, inside press_ok, and writes through the pointer, so the caller's
        // flag must still be in scope then. The flag shows that the prompt really came, since a
        // handler that never runs checks nothing.
        session().on<CPrompt>([message, seen](WindowDriver& d) {
            // The prompt has two controls for its message; only the visible one holds the text to
            // compare.
            const CString shown = d.is_visible(IDC_PROMPT_MESSAGE) ? d.text(IDC_PROMPT_MESSAGE)
                                                                   : d.text(IDC_PROMPT_LONG_MESSAGE);
            EXPECT_EQ(shown, Text(message));
            *seen = true;
            d.click(IDCANCEL);
        });
    }
};

}  // namespace

TEST_F(SettingsDlgTest, MapLabelsPageAloneStoresTheLabelsAndSavesTheFileWithoutNotice)
{
    CSettingsDlg& dlg = open(CSettingsDlg::PageMapLabels);
    COptionTree& t = tree(dlg);
    // Opened on a single page, the tree has that page's category as its one root, and the focus
    // starts on it.
    ASSERT_EQ(t.GetRootItems().size(), 1u);
    EXPECT_EQ(t.GetRootItems()[0], dlg.GetRow(28972));
    EXPECT_EQ(t.GetFocusedItem(), dlg.GetRow(28972));
    EXPECT_EQ(dlg.GetRow(28872), nullptr);  // no Display category on this page

    // A toggle flips whatever the row shows, so the results below rest on descriptions being off
    // and identifiers on when the dialog opens.
    drv::toggle_item(session(), t, row<COptionTreeItem>(dlg, 28974));  // descriptions on
    drv::toggle_item(session(), t, row<COptionTreeItem>(dlg, 28973));  // identifiers off
    drv::edit_item(session(), t, row<COptionTreeItem>(dlg, 15289), L"9");
    // A notice would be an unexpected dialog and fail the session.
    press_ok(dlg);

    // An accepted OK takes the window off the screen, while a refused one leaves it open; this is
    // how the tests tell the two apart.
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(app().m_labelDesc, 1);
    EXPECT_EQ(app().m_labelId, 0);
    EXPECT_EQ(app().m_hudFontSize, 9);
    EXPECT_EQ(app().IsHudFontSizeChanged(), 1);
    // What the file holds comes back at the next start.
    app().m_labelDesc = 0;
    // The fields are given values other than the saved ones, so the checks after LoadSettings can
    // pass only if the values were read back from the file.
    app().m_labelId = 1;
    app().m_hudFontSize = 7;
    app().LoadSettings(nullptr, nullptr);
    EXPECT_EQ(app().m_labelDesc, 1);
    EXPECT_EQ(app().m_labelId, 0);
    EXPECT_EQ(app().m_hudFontSize, 9);
}

TEST_F(SettingsDlgTest, AnInvalidIdentifierRangeIsRefusedAndNothingIsWritten)
{
    // The tool tip row is changed together with the bad range. The application must still hold
    // this value after the refusal and the opposite one after the accepted OK.
    const int tips = app().m_showToolTips;
    CSettingsDlg& dlg = open(CSettingsDlg::PageAll);
    COptionTree& t = tree(dlg);
    auto* alpha = row<COptionTreeItemCheckBox>(dlg, 28924);
    auto* min = row<COptionTreeItemEdit>(dlg, 28925);
    auto* max = row<COptionTreeItemEdit>(dlg, 28926);
    ASSERT_TRUE(alpha && min && max);
    // Alphanumeric identifiers on: the range cannot be edited; clearing the
    // check frees it at once.
    ASSERT_TRUE(alpha->GetCheck());
    EXPECT_TRUE(min->IsReadOnly());
    EXPECT_TRUE(max->IsReadOnly());
    drv::toggle_item(session(), t, alpha);
    EXPECT_FALSE(min->IsReadOnly());
    EXPECT_FALSE(max->IsReadOnly());

    // Equal bounds are the closest bad case: 100 to 100 is refused, so the minimum has to be
    // strictly below the maximum.
    drv::edit_item(session(), t, min, L"100");
    drv::edit_item(session(), t, max, L"100");
    drv::toggle_item(session(), t, row<COptionTreeItem>(dlg, 28908));  // tool tips
    bool refused = false;
    expect_prompt(28971, &refused);
    press_ok(dlg);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    // The tool tip row was the last one touched, so focus on the minimum shows that the refusal
    // moved it to the first row of the bad range.
    EXPECT_EQ(t.GetFocusedItem(), min);
    // No owner changed, not even the rows that were right.
    EXPECT_EQ(app().m_showToolTips, tips);
    // Still 1 although the check was cleared in the tree: the rows hold their own values until OK
    // has accepted every one of them.
    EXPECT_EQ(app().m_alphaNumericIds, 1);
    EXPECT_EQ(app().m_pointIdMin, 1);
    EXPECT_EQ(app().m_pointIdMax, 999999);

    // The dialog is still open and keeps the other edits, so only the range is put right. The
    // cleared check and the toggled tool tips are stored by the second OK.
    drv::edit_item(session(), t, min, L"1");
    drv::edit_item(session(), t, max, L"999999");
    press_ok(dlg);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(app().m_showToolTips, tips ? 0 : 1);
    EXPECT_EQ(app().m_alphaNumericIds, 0);
    EXPECT_EQ(app().m_pointIdMin, 1);
    EXPECT_EQ(app().m_pointIdMax, 999999);
}

TEST_F(SettingsDlgTest, UnitListsFollowTheFamilyAndOkStoresTheDefaultSet)
{
    CSurveyUtility* util = app().GetSurveyUtility();
    // The units are fixed before the dialog opens because its rows are filled from them: length
    // unit 1 gives an empty, read-only unit list.
    util->SetLengthUnit(1, 1);
    util->SetAngleUnit(1, 8);
    CSettingsDlg& dlg = open(CSettingsDlg::PageAll);
    COptionTree& t = tree(dlg);
    auto* unit = row<COptionTreeItemComboBox>(dlg, 28977);
    auto* prec = row<COptionTreeItemComboBox>(dlg, 28978);
    auto* format = row<COptionTreeItemComboBox>(dlg, 28980);
    ASSERT_TRUE(unit && prec && format);
    EXPECT_TRUE(unit->IsReadOnly());  // metres: nothing to choose
    EXPECT_EQ(unit->GetCount(), 0);

    // Choosing another family refills the unit and precision rows. The working unit moves to the
    // first unit of the new family, here 4.
    drv::choose_item(session(), t, row<COptionTreeItem>(dlg, 29002), Text(23596));
    EXPECT_EQ(dlg.GetWorkingLengthUnit(), 4);  // US survey feet, decimal
    EXPECT_FALSE(unit->IsReadOnly());
    ASSERT_EQ(unit->GetCount(), 2);
    // The item data of an entry is the unit number itself, the same number that
    // GetWorkingLengthUnit returns and that OK stores.
    EXPECT_EQ(unit->GetItemData(0), 4u);
    EXPECT_EQ(unit->GetItemData(1), 5u);
    EXPECT_EQ(prec->GetCount(), 7);
    EXPECT_TRUE(prec->IsEnabled());

    // Unit 5 has one precision only, so its row is preselected and disabled. The entry 1/16 is
    // stored as its denominator, which is why GetLengthPrec gives 16 after OK.
    drv::choose_item(session(), t, unit, Text(23601));
    EXPECT_EQ(dlg.GetWorkingLengthUnit(), 5);
    EXPECT_FALSE(prec->IsEnabled());
    ASSERT_EQ(prec->GetCount(), 1);
    EXPECT_EQ(prec->GetLBText(0), CString(L"1/16"));
    EXPECT_EQ(prec->GetCurSel(), 0);

    // Angle unit 11 has no format to choose, so the format row becomes empty and read-only, as the
    // unit row was for metres.
    drv::choose_item(session(), t, row<COptionTreeItem>(dlg, 28979), Text(23604));
    EXPECT_EQ(dlg.GetWorkingAngleUnit(), 11);
    EXPECT_TRUE(format->IsReadOnly());
    EXPECT_EQ(format->GetCount(), 0);

    // A scale factor of 0 is refused like a bad range.
    drv::edit_item(session(), t, row<COptionTreeItem>(dlg, 29000), L"0");
    bool refused = false;
    expect_prompt(29004, &refused);
    press_ok(dlg);
    EXPECT_TRUE(refused);
    // The utility still has length unit 1, although the dialog is already working with unit 5. The
    // working units reach it only through an accepted OK.
    EXPECT_EQ(util->GetLengthUnit(1), 1);
    EXPECT_EQ(util->GetScaleFactor(1), 1.0);

    drv::edit_item(session(), t, row<COptionTreeItem>(dlg, 29000), L"0.9996");
    press_ok(dlg);
    EXPECT_EQ(util->GetLengthUnit(1), 5);
    EXPECT_EQ(util->GetLengthPrec(1), 16);
    EXPECT_EQ(util->GetAngleUnit(1), 11);
    EXPECT_DOUBLE_EQ(util->GetScaleFactor(1), 0.9996);
    // Puts other values over what OK has just stored, so the checks after LoadSettings prove that
    // the units and the scale factor were written to the settings file.
    util->SetLengthUnit(1, 1);
    util->SetAngleUnit(1, 8);
    util->SetScaleFactor(1, 1.0);
    app().LoadSettings(nullptr, nullptr);
    EXPECT_EQ(util->GetLengthUnit(1), 5);
    EXPECT_EQ(util->GetLengthPrec(1), 16);
    EXPECT_EQ(util->GetAngleUnit(1), 11);
    EXPECT_DOUBLE_EQ(util->GetScaleFactor(1), 0.9996);
}

TEST_F(SettingsDlgTest, NoticeOnlyForChangesThatNeedARestartAndCancelWritesNothing)
{
    // The notice needs a real change: the colour starts at 2 and the entry chosen below stores 1.
    app().m_mapColour = 2;
    CSettingsDlg& dlg = open(CSettingsDlg::PageAll);
    drv::choose_item(session(), tree(dlg), row<COptionTreeItem>(dlg, 28880), Text(28882));
    bool notice = false;
    expect_prompt(28958, &notice);
    press_ok(dlg);
    EXPECT_TRUE(notice);
    // The notice does not hold the change back; once it is answered, the new colour is in the
    // application.
    EXPECT_EQ(app().m_mapColour, 1);

    CSettingsDlg& again = open(CSettingsDlg::PageAll);
    // The reopened dialog is filled from the stored value, so the row now selects the entry whose
    // data is 1.
    ASSERT_EQ(row<COptionTreeItemComboBox>(again, 28880)->GetSelectedData(), 1u);
    drv::choose_item(session(), tree(again), row<COptionTreeItem>(again, 28880), Text(28881));
    drv::toggle_item(session(), tree(again), row<COptionTreeItem>(again, 28909));
    const int trace = app().m_traceLog;
    // Both rows differ from the stored values here. No prompt handler is registered, because
    // Cancel must drop the changes without a notice, even for the colour, which would bring one on
    // OK.
    session().window(&again).click(IDCANCEL);
    session().pump();
    EXPECT_EQ(app().m_mapColour, 1);
    EXPECT_EQ(app().m_traceLog, trace);
}

TEST_F(SettingsDlgTest, StakingPageReferenceRowsFollowTheModesAndDistancesAreEvaluated)
{
    StkManager& stk = *app().GetStkManager();
    // Neither of these modes reads the reference point, so its row starts read-only. The entry
    // chosen below turns the first mode into 4, which does read it, and the row is freed at once,
    // before OK.
    stk.m_refModeTS = 1;
    stk.m_refModeGS = 0;
    CSettingsDlg& dlg = open(CSettingsDlg::PageStaking);
    COptionTree& t = tree(dlg);
    ASSERT_EQ(t.GetRootItems().size(), 1u);
    auto* refPnt = dlg.GetRow(28937);
    auto* line1 = dlg.GetRow(29005);
    ASSERT_TRUE(refPnt && line1);  // a project is open
    EXPECT_TRUE(refPnt->IsReadOnly());
    drv::choose_item(session(), t, row<COptionTreeItem>(dlg, 28883), Text(28935));
    EXPECT_FALSE(refPnt->IsReadOnly());
    EXPECT_TRUE(line1->IsReadOnly());  // no offered mode reads the line

    auto* tolerance = row<COptionTreeItemEdit>(dlg, 28930);
    ASSERT_NE(tolerance, nullptr);
    // Sets the row's text without opening its editor. OK reads the text from the row, so 7 is
    // stored as the reference point all the same.
    row<COptionTreeItemEdit>(dlg, 28937)->SetWindowText(L"7");
    // A distance row accepts an expression: 0.02+0.03 is stored as 0.05. The check allows a small
    // difference because the sum is made in floating point.
    drv::edit_item(session(), t, tolerance, L"0.02+0.03");
    drv::toggle_item(session(), t, row<COptionTreeItem>(dlg, 15333));
    bool notice = false;
    expect_prompt(28958, &notice);
    press_ok(dlg);
    EXPECT_TRUE(notice);  // shown staked points changed
    EXPECT_EQ(stk.m_refModeTS, 4);
    EXPECT_EQ(stk.GetRefPnt(), CString(L"7"));
    EXPECT_NEAR(stk.GetTolerance(0), 0.05, 1e-9);
}

TEST_F(SettingsDlgTest, TheLayoutDialogRowIsReadOnlyOnlyWhileTheStakedObjectHasValues)
{
    StkManager& stk = *app().GetStkManager();
    // The first three fields describe the staked object; readOnly is what both HasActiveValues and
    // the layout row must then report.
    struct Case {
        bool object;
        double value1, value2;
        bool readOnly;
    };
    // One value that counts is enough, and its sign does not matter: 0.0 with -2.5 makes the row
    // read-only. The limit itself counts too, so 0.00001 does where 0.000009 does not.
    const Case cases[] = {
        {false, 5.0, 5.0, false},  // no current staking object
        {true, 0.0, 0.0, false},
        {true, 0.000009, -0.000009, false},  // below 1e-5 counts as none
        {true, 0.00001, 0.0, true},
        {true, 0.0, -2.5, true},
        {true, 90.0, 1.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " " << c.value1 << " " << c.value2);
        if (c.object)
            stk.SetCurrentStakeObject(c.value1, c.value2);
        else
            stk.ClearCurrentStakeObject();
        EXPECT_EQ(stk.HasActiveValues(), c.readOnly ? 1 : 0);
        // Set again for every case, because an editable case stores 0 on OK and the next one would
        // then start unchecked.
        stk.m_showPointLayoutDlg = 1;
        CSettingsDlg& dlg = open(CSettingsDlg::PageStaking);
        auto* layout = row<COptionTreeItemCheckBox>(dlg, 15325);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->IsReadOnly() != FALSE, c.readOnly);
        // A click changes the row only when it is editable.
        drv::toggle_item(session(), tree(dlg), layout);
        // The row starts checked. A read-only row ignores the click, stays checked and stores 1;
        // an editable one is cleared and stores 0. So the expected state equals readOnly here and
        // in the stored flag.
        EXPECT_EQ(layout->GetCheck() != FALSE, c.readOnly);
        press_ok(dlg);
        EXPECT_EQ(stk.m_showPointLayoutDlg, c.readOnly ? 1 : 0);
    }
    stk.ClearCurrentStakeObject();
}

TEST_F(SettingsDlgTest, TheStakingSurfaceListOffersTheJobsLoadedSurfaces)
{
    LXDocKV& doc = TheLXDoc();
    // A group is built with the job's collection as its parent and then entered under its name.
    // The test deletes none of these objects itself; the DeleteAll at the end empties the
    // collection.
    auto* design = new SurfacesKV(&doc.surfaces());
    doc.surfaces().SetAt(L"Design", design);
    auto* pad = new SurfaceKV(design);
    pad->setName(L"Pad");
    // Only surfaces marked as loaded are offered. Unread is never marked, so it must be missing
    // from the list in every case.
    pad->setSurfaceLoaded(true);
    design->surfaces().SetAt(L"Pad", pad);
    auto* unread = new SurfaceKV(design);
    unread->setName(L"Unread");
    design->surfaces().SetAt(L"Unread", unread);  // not in the surface library
    auto* ground = new SurfacesKV(&doc.surfaces());
    doc.surfaces().SetAt(L"Ground", ground);
    auto* existing = new SurfaceKV(ground);
    // No name is set on this surface, yet the list shows Existing, the key it is entered under.
    existing->setSurfaceLoaded(true);
    ground->surfaces().SetAt(L"Existing", existing);

    StkManager& stk = *app().GetStkManager();
    auto* frame = dynamic_cast<CMainFrame*>(app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // current is the active surface before the dialog opens, shown is the entry the list displays
    // on opening, and stored is the active surface after OK, null when none was chosen.
    struct Case {
        int observationBar;
        Surface* current;
        const wchar_t* choose;  // null: leave the choice
        std::vector<CString> offered;
        CString shown;
        Surface* stored;
    };
    const CString none = Text(28897);
    // shown is read before the choice is made, so it follows current and not choose: the third
    // case displays the none entry and stores Pad, the fourth displays Pad and stores null.
    const Case cases[] = {
        {0, nullptr, nullptr, {none, L"Pad", L"Existing"}, none, nullptr},
        {0, existing, nullptr, {none, L"Pad", L"Existing"}, L"Existing", existing},
        {0, nullptr, L"Pad", {none, L"Pad", L"Existing"}, none, pad},
        {0, pad, none.GetString(), {none, L"Pad", L"Existing"}, L"Pad", nullptr},
        // With the observation bar on there is no "none" to choose.
        {1, pad, L"Existing", {L"Pad", L"Existing"}, L"Pad", existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.observationBar << " " << (c.choose ? c.choose : L"-"));
        // Set before the dialog opens, because the toolbar decides whether the list is filled with
        // the none entry.
        frame->ShowObservationToolbar(c.observationBar);
        ASSERT_EQ(frame->IsObservationToolbarShown(), c.observationBar);
        app().SetActiveSurface(c.current);
        // The flag goes with the active surface, 1 with one and 0 without. OK has to keep the two
        // in step, which the end of the loop checks.
        stk.m_stakeToSurface = c.current ? 1 : 0;
        CSettingsDlg& dlg = open(CSettingsDlg::PageStaking);
        auto* list = row<COptionTreeItemComboBox>(dlg, 28950);
        ASSERT_NE(list, nullptr);
        std::vector<CString> offered;
        for (int i = 0; i < list->GetCount(); ++i)
            offered.push_back(list->GetLBText(i));
        // The groups come in the job's order; compare as sets of names.
        std::sort(offered.begin(), offered.end());
        std::vector<CString> expected = c.offered;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(offered, expected);
        // The selection index is negative when nothing is selected. An empty text is compared
        // then, instead of reading an entry that does not exist.
        const CString shown = list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : CString();
        EXPECT_EQ(shown, c.shown);
        if (c.choose)
            drv::choose_item(session(), tree(dlg), list, c.choose);
        press_ok(dlg);
        EXPECT_EQ(app().GetActiveSurface(), c.stored);
        EXPECT_EQ(stk.m_stakeToSurface, c.stored ? 1 : 0);
    }
    frame->ShowObservationToolbar(0);
    // Cleared before the collection is emptied, so the application does not keep pointing at a
    // surface that has left the job.
    app().SetActiveSurface(nullptr);
    doc.surfaces().DeleteAll();
}

TEST_F(SettingsDlgTest, ChoosingTheBuiltInLanguageClearsTheLibraryWithANotice)
{
    // A library is set first so that going back to the built-in language is a change; the stored
    // name can then be seen to turn from resDE.dll to empty.
    app().SetLanguageFile(L"resDE.dll");
    CSettingsDlg& dlg = open(CSettingsDlg::PageAll);
    auto* language = row<COptionTreeItemStatic>(dlg, 28959);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->GetStaticText(), CString(L"resDE.dll"));
    // Registered before the click that opens the menu. Its first entry is the built-in language,
    // as the row's text shows afterwards.
    session().on<CMenu1Dlg>([](WindowDriver& d) {
        EXPECT_EQ(dynamic_cast<CMenu1Dlg*>(d.wnd())->GetItemCount(), 2);
        d.click(IDC_MENU_FIRST_ITEM);
    });
    drv::click_item(session(), tree(dlg), language);
    EXPECT_EQ(language->GetStaticText(), Text(28960));
    CString file;
    EXPECT_EQ(app().GetLanguageFile(file, 0), CString(L"resDE.dll"));  // nothing written before OK
    bool notice = false;
    expect_prompt(28958, &notice);
    press_ok(dlg);
    EXPECT_TRUE(notice);
    // The built-in language is stored as an empty library name.
    EXPECT_TRUE(app().GetLanguageFile(file, 0).IsEmpty());
}

// Regenerate the references: KV_UPDATE_PICTURES=1 ctest -R SettingsPicture (in
// build/test), then look at every one.
namespace {

// The name is used twice, as the last part of the test's name and as the file name of the
// reference picture. It must be unique and hold only letters, digits and underscores, as
// GoogleTest demands of parameter names.
struct PictureCase {
    const char* name;
    int width, height, page;
    // Staking: the job's surfaces offered in the open surface list, and a
    // staked object with an offset, so the layout dialog row is read-only.
    bool surfaces = false;
};

// GoogleTest finds this by argument type and prints the case by its name; without it a failure
// would show the bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Goes down the window tree by recursion, marking each child as well as the parent, so that every
// control paints itself in full at the next pump.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

class SettingsPicture : public ::testing::TestWithParam<PictureCase> {
protected:
    // Drops the cached fonts after each picture, so the next one does not start with those of the
    // one before.
    void TearDown() override { kv::draw::release_font_caches(); }
};

TEST_P(SettingsPicture, LooksRight)
{
    const PictureCase& c = GetParam();
    // The case's size is the size of the project's screen, so the same dialog is laid out once
    // upright and once wide.
    kvtest::ExchangeProject project("Site", std::string(), c.width, c.height);
    ASSERT_TRUE(project.opened);
    CKestrovaApp& app = project.app();
    app.OnProjectOpened(nullptr);
    kv::screen::WindowSurfaces surfaces;
    if (c.surfaces) {
        LXDocKV& doc = TheLXDoc();
        auto* design = new SurfacesKV(&doc.surfaces());
        doc.surfaces().SetAt(L"Design", design);
        for (const wchar_t* name : {L"Finished grade", L"Subgrade"}) {
            auto* surface = new SurfaceKV(design);
            surface->setSurfaceLoaded(true);
            design->surfaces().SetAt(name, surface);
        }
        app.GetStkManager()->SetCurrentStakeObject(45.0, 2.0);
    }
    app.ShowSettingsDlg(c.page);
    project.session().pump();
    CSettingsDlg* dlg = app.GetSettingsDlg();
    ASSERT_NE(dlg, nullptr);
    if (c.page == CSettingsDlg::PageAll) {
        // An open choice list over the rows, as the surveyor sees it.
        COptionTreeItem* colour = dlg->GetRow(28880);
        // The list is opened as a finger would do it, by a tap in the middle of the value part of
        // the row. The rectangle is in the tree's coordinates, so the tap goes to the tree and not
        // to the dialog.
        const CRect v = dlg->GetTree()->GetValueRect(colour);
        project.session().window(dlg->GetTree()).tap(v.CenterPoint().x, v.CenterPoint().y);
    }
    if (c.surfaces) {
        COptionTreeItem* list = dlg->GetRow(28950);
        ASSERT_NE(list, nullptr);
        // Scrolling moves the rows, so the rectangle of the list is asked for only after this and
        // the pump. Taken earlier, it could send the tap to another row.
        dlg->GetTree()->EnsureVisible(dlg->GetRow(15325));
        project.session().pump();
        const CRect v = dlg->GetTree()->GetValueRect(list);
        project.session().window(dlg->GetTree()).tap(v.CenterPoint().x, v.CenterPoint().y);
    }
    // Paints everything anew after the taps and the scrolling, so the picture does not depend on
    // partial repaints made on the way.
    InvalidateAll(dlg->m_hWnd);
    project.session().pump();
    // The screen as composed: an open list is a window of its own over the
    // dialog.
    const SIZE screen = surfaces.screen_size();
    kv::draw::OwnedImage picture(screen.cx, screen.cy);
    surfaces.compose(picture.view());
    const std::string reference = std::string(KV_TEST_DATA_DIR) + "/pictures/" + c.name + ".png";
    EXPECT_TRUE(kvtest::matches_reference(picture.view(), reference));
    // Closed with Cancel, so taking a picture stores no settings.
    project.session().window(dlg).click(IDCANCEL);
    project.session().pump();
    app.GetStkManager()->ClearCurrentStakeObject();
}

// A new case needs a reference picture of the same name. surfaces stays false unless it is given,
// so only the last case adds surfaces and a staked object.
const PictureCase kPictureCases[] = {
    {"settings_all_portrait", 480, 640, CSettingsDlg::PageAll},
    {"settings_staking_landscape", 640, 480, CSettingsDlg::PageStaking},
    {"settings_staking_surfaces_portrait", 480, 640, CSettingsDlg::PageStaking, true},
};

// Names each test after its case instead of by index, for example
// Settings/SettingsPicture.LooksRight/settings_all_portrait, so a single picture can be run by
// name.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsPicture, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace

// A number row that does not read is refused with a box that names the row
// and says what is wrong with its text; nothing is taken from the page.
TEST_F(SettingsDlgTest, ARefusedNumberRowIsNamedWithWhatIsWrong)
{
    // The stored value that every refused OK below must leave untouched.
    const int viewRes = app().GetViewRes();
    CSettingsDlg& dlg = open(CSettingsDlg::PageAll);
    COptionTree& t = tree(dlg);
    // Each text fails in its own way: 1,5 has a decimal comma, 12abc begins with a readable number
    // but does not end there, and 0 is a number that this row does not take.
    const struct {
        const wchar_t* typed;
        const wchar_t* why;  // a word the reason holds
    } cases[] = {{L"1,5", L"1,5"}, {L"12abc", L"12abc"}, {L"0", L"0"}, {L"", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        drv::edit_item(session(), t, row<COptionTreeItem>(dlg, 28886), c.typed);
        CString shown;
        // expect_prompt cannot be used here: it compares with one fixed string, while this message
        // is put together from the row's label and the typed text.
        session().on<CPrompt>([&shown](WindowDriver& d) {
            shown = d.is_visible(IDC_PROMPT_MESSAGE) ? d.text(IDC_PROMPT_MESSAGE) : d.text(IDC_PROMPT_LONG_MESSAGE);
            d.click(IDCANCEL);
        });
        press_ok(dlg);
        const CString label = row<COptionTreeItem>(dlg, 28886)->GetLabelText();
        // The message is the label, a colon, a space and the reason. The first label length + 2
        // characters must be the label part, and the next check asks for at least one character
        // more, the reason itself.
        EXPECT_EQ(shown.Left(label.GetLength() + 2), label + L": ") << shown.ToUtf8();
        EXPECT_GT(shown.GetLength(), label.GetLength() + 2) << shown.ToUtf8();
        EXPECT_GE(shown.Find(c.why), 0) << shown.ToUtf8();
        // The dialog stays open after a refusal, so the next case types into the same row.
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        EXPECT_EQ(app().GetViewRes(), viewRes);
    }
    // The last refused text is still in its row; Cancel closes the dialog without asking about it.
    session().window(&dlg).click(IDCANCEL);
    session().pump();
}
