// The target dialogs through the test driver: the new or edit target dialog,
// the target list with its locked built-in targets, the target manager's OK
// and Cancel, and a picture of each.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/StartedApp.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/setup/TargetDialogs.h"
#include "app/totalstation/T2.h"
#include "app/tsui/NewTargetDlg.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Drives the target dialogs through registered handlers and compares the target collection, the
// instrument driver, the saved settings file and captured pictures with the expected state. A
// handler is registered before the call or click that opens its dialog, and nested dialogs and
// prompts follow the same rule. Some tests give a dialog a working copy of the collection, while
// the target manager acts on the application's own library. SetUp builds a new application per
// test and TearDown takes it down after the surfaces, so the library pointer is valid just between
// the two.
class TargetDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        started = std::make_unique<kvtest::StartedApp>(folder, width, height);
        ASSERT_TRUE(started->started);
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The settings and the instrument driver must share one collection object. The tests
        // change it through library and then read the effect from the driver, which would prove
        // nothing if there were two. The pointer is borrowed from the application and is not freed
        // here.
        library = started->app->GetSettingsXML()->GetTargets();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(started->app->GetT2()->GetTargets(), library);
        ASSERT_EQ(library->GetCount(), CTargetCollection::kBuiltInCount);
        // An instrument of no robot make: the generic targets and texts.
        ASSERT_TRUE(driver().SelectModel(0x20008, 1));
        ASSERT_EQ(driver().GetOnboardLinkType(), 0);
        surfaces = std::make_unique<kv::screen::WindowSurfaces>();
    }
    void TearDown() override
    {
        surfaces.reset();
        started.reset();
        kv::draw::release_font_caches();
    }
    kv::ui::test::Session& session() { return started->session; }
    T2& driver() { return *started->app->GetT2(); }
    // Reads the whole file as raw bytes. If the file does not exist the stream fails to open and
    // the result is an empty string, which the cancel test uses as its sign that nothing was
    // saved.
    std::string SettingsFile() const
    {
        std::ifstream in(folder.programs / "Settings.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Answers the next prompt with the first (1) or the closing button,
    // expecting its text to hold the given text.
    void Answer(bool first, const CString& expected = CString())
    {
        // The handler runs after Answer has returned, so it captures its arguments by value. With
        // an empty expected text the message is not checked, just answered.
        session().on<CPrompt>([first, expected](WindowDriver& d) {
            if (!expected.IsEmpty()) {
                EXPECT_NE(dynamic_cast<CPrompt*>(d.wnd())->GetMessage().Find(expected), -1)
                    << dynamic_cast<CPrompt*>(d.wnd())->GetMessage().ToUtf8();
            }
            d.click(first ? IDOK : IDCANCEL);
        });
    }
    void Look(WindowDriver& d, const char* name)
    {
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty()) << name;
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }
    // Finds a target by the name in column 0, starting at 1 to skip the header row. Returns -1
    // when no row has the name.
    int Row(CGridCtrl& grid, const wchar_t* name)
    {
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetItemText(r, 0) == name)
                return r;
        return -1;
    }

    // The screen, portrait unless a test says otherwise.
    int width = 480, height = 640;
    kvtest::ProgramFolder folder;
    std::unique_ptr<kvtest::StartedApp> started;
    CTargetCollection* library = nullptr;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

// A screen wider than high: the dialogs take their alternative layouts.
class TargetDialogsLandscape : public TargetDialogs {
protected:
    // GoogleTest runs the constructor before SetUp, and SetUp is where the application is started
    // with this size. Setting the size later would leave the portrait screen in place.
    TargetDialogsLandscape()
    {
        width = 640;
        height = 480;
    }
};

}  // namespace

TEST(NewTargetConstant, ParseTable)
{
    // A sign may stand in front, and the unit mm, in either case, may follow the digits directly.
    // A space, a comma, an exponent or a different unit makes the whole text unreadable, so
    // "12.5mm" gives 12.5 and "12.5 mm" is refused. Empty text counts as 0.
    const struct {
        const wchar_t* text;
        int ok;
        double value;
    } cases[] = {
        {L"-34.4", 1, -34.4}, {L"+2", 1, 2.0},     {L"12.5mm", 1, 12.5}, {L"12.5MM", 1, 12.5}, {L"0", 1, 0.0},
        {L"", 1, 0.0},        {L"12.5 mm", 0, 0},  {L"1,5", 0, 0},       {L"1.2.3", 0, 0},     {L"5-", 0, 0},
        {L"5m", 0, 0},        {L"5mmm", 0, 0},     {L"m5", 0, 0},        {L"5mm5", 0, 0},      {L"1e3", 0, 0},
        {L"+-1", 0, 0},
        // Nothing but a unit, a sign or a point is no constant of 0.
        {L"mm", 0, 0},        {L"-", 0, 0},        {L".", 0, 0},         {L"-mm", 0, 0},       {L"12abc", 0, 0},
        {L"1'234.5", 0, 0},   {L"5m5", 0, 0},      {L" 12", 0, 0},       {L"-.5mm", 1, -0.5},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that an accepted text really writes its value: with a start of 0,
        // the cases "" and "0" would pass even if nothing were written.
        double value = -1.0;
        EXPECT_EQ(CNewTargetDlg::ParseConstant(c.text, &value), c.ok) << CString(c.text).ToUtf8();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << CString(c.text).ToUtf8();
        }
    }
}

TEST_F(TargetDialogs, NewTargetIsCheckedAndAddedOnce)
{
    CTargetCollection working;
    // The dialog gets a copy of the library, so the last check can show that adding to the copy
    // leaves the application's collection as it was.
    working.Assign(*library);
    CNewTargetDlg dlg;
    dlg.Init(&working, nullptr, 0);
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.wnd()->GetDlgItem(CNewTargetDlg::IDC_ABSOLUTE)->IsWindowVisible());
        // This name has 17 characters, one more than the limit of 16 that the message must
        // mention.
        d.type(CNewTargetDlg::IDC_NAME, L"12345678901234567");
        Answer(false, CString(L"16"));
        d.click(IDOK);
        // A refused OK must leave the dialog open with the focus on the field at fault, so that
        // the user can correct it. The later refusals in this handler follow the same pattern.
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), CNewTargetDlg::IDC_NAME);

        d.type(CNewTargetDlg::IDC_NAME, L"Mini");  // taken by a built-in target
        Answer(false, L"Mini");
        d.click(IDOK);
        ASSERT_TRUE(d.exists());

        // The trailing space is deliberate: the target must be stored as "Rod 2m". The name is now
        // acceptable, so the next refusal can come from the constant alone.
        d.type(CNewTargetDlg::IDC_NAME, L"Rod 2m ");
        d.type(CNewTargetDlg::IDC_CONSTANT, L"5m");
        Answer(false);
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), CNewTargetDlg::IDC_CONSTANT);
        d.type(CNewTargetDlg::IDC_CONSTANT, L"-17.5mm");
        d.choose(CNewTargetDlg::IDC_TYPE, L"RL");
        d.choose(CNewTargetDlg::IDC_KIND, L"Mini");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(working.GetCount(), CTargetCollection::kBuiltInCount + 1);
    // A new target goes to the end of the collection, so its index equals the former count.
    const CTarget* added = working.GetAt(CTargetCollection::kBuiltInCount);
    EXPECT_EQ(added->m_name, L"Rod 2m");
    EXPECT_DOUBLE_EQ(added->m_prismConstant, -17.5);
    EXPECT_EQ(added->m_type, CTarget::kReflectorless);
    EXPECT_EQ(added->m_icon, 3);
    EXPECT_EQ(added->m_manufacturer, 0);
    EXPECT_EQ(library->GetCount(), CTargetCollection::kBuiltInCount);  // the working copy only
}

// A constant no prism or instrument has (-99999 mm) reads, but is refused
// with the range a constant has; nothing is added until it is corrected.
TEST_F(TargetDialogs, AConstantNoPrismHasIsRefusedWithItsRange)
{
    // The limits themselves are allowed: 999.9 passes with either sign, while -1000.0 is already
    // refused.
    const struct {
        double mm;
        bool taken;
    } cases[] = {{-999.9, true}, {999.9, true}, {0.0, true}, {-1000.0, false}, {-99999.0, false}, {1e6, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CNewTargetDlg::ConstantInRange(c.mm), c.taken) << c.mm;
    CTargetCollection working;
    working.Assign(*library);
    CNewTargetDlg dlg;
    dlg.Init(&working, nullptr, 0);
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        d.type(CNewTargetDlg::IDC_NAME, L"Far");
        d.type(CNewTargetDlg::IDC_CONSTANT, L"-99999");
        // "-99999" is a readable number, so this refusal comes from the range check and not from
        // the parser. The prompt has to name the limit.
        Answer(false, L"999.9 mm");
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(d.focus_id(), CNewTargetDlg::IDC_CONSTANT);
        EXPECT_EQ(working.GetCount(), CTargetCollection::kBuiltInCount);
        d.type(CNewTargetDlg::IDC_CONSTANT, L"-30");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(working.GetCount(), CTargetCollection::kBuiltInCount + 1);
    EXPECT_DOUBLE_EQ(working.GetAt(CTargetCollection::kBuiltInCount)->m_prismConstant, -30.0);
}

TEST_F(TargetDialogs, EditingKeepsTypeAndKindAndTheNameLocked)
{
    CTargetCollection working;
    CTarget target(L"Pole", CTarget::kTape, 6, 9, 34.4, 0);
    CNewTargetDlg dlg;
    // Passing a target instead of null opens the dialog for editing, and OK writes to that object.
    // The collection stays empty because nothing is added to it.
    dlg.Init(&working, &target, 0);
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CNewTargetDlg::IDC_NAME));
        EXPECT_EQ(d.text(CNewTargetDlg::IDC_NAME), L"Pole");
        // The constant is shown with its unit attached, a form the parser accepts, so pressing OK
        // on the untouched text succeeds.
        EXPECT_EQ(d.text(CNewTargetDlg::IDC_CONSTANT), L"34.4mm");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(target.m_type, CTarget::kTape);
    EXPECT_EQ(target.m_icon, 6);
    EXPECT_EQ(working.GetCount(), 0);  // an edited target is not added
}

TEST_F(TargetDialogs, ListLocksBuiltInsAndEditsUserTargets)
{
    CTargetCollection working;
    working.Assign(*library);
    CTarget user(L"Rod", CTarget::kPrism, 1, 9, -30.0, 0);
    working.Add(&user);
    // The index of the user's target in the collection. The checks below count from it: the copy
    // lands at rod + 1, and deleting the target moves the selection to rod - 1.
    const int rod = working.GetCount() - 1;

    CTargetListDlg list;
    list.Init(&working, 0, 0);
    session().on<CTargetListDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = list.GetGrid();
        // Group 0 lists the make-0 targets: the two defaults and the user's.
        ASSERT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetColumnCount(), 4);
        EXPECT_EQ(grid.GetItemText(3, 0), L"Rod");
        EXPECT_EQ(grid.GetItemText(3, 3), L"-30.0mm");
        EXPECT_FALSE(d.is_enabled(CTargetListDlg::IDC_EDIT)) << "Default Prism is built in";
        EXPECT_FALSE(d.is_enabled(CTargetListDlg::IDC_DELETE));
        EXPECT_TRUE(d.is_enabled(CTargetListDlg::IDC_COPY));

        // Copy of the default: its name must change.
        d.click(CTargetListDlg::IDC_COPY);
        ASSERT_EQ(working.GetCount(), rod + 2);
        EXPECT_EQ(working.GetAt(rod + 1)->m_name, L"Prism copy");
        EXPECT_EQ(working.GetAt(rod + 1)->m_manufacturer, 0);
        EXPECT_EQ(list.GetSelected(), rod + 1);

        // The grid shows one group of targets, so a row number is not a collection index. The row
        // is looked up by name, while GetSelected is compared with the index.
        kv::kits::test::click_cell(session(), grid, Row(grid, L"Rod"), 1);
        EXPECT_EQ(list.GetSelected(), rod);
        EXPECT_TRUE(d.is_enabled(CTargetListDlg::IDC_EDIT));
        d.click(CTargetListDlg::IDC_EDIT);
        // The handler for the edit dialog typed -29, and the value must have reached the target in
        // the working collection.
        EXPECT_DOUBLE_EQ(working.GetAt(rod)->m_prismConstant, -29.0);

        // Delete asks first; No keeps it, Yes removes it.
        Answer(false);
        d.click(CTargetListDlg::IDC_DELETE);
        EXPECT_EQ(working.GetCount(), rod + 2);
        Answer(true, L"Rod");
        d.click(CTargetListDlg::IDC_DELETE);
        // The count was rod + 2 with the copy included, stayed so after the No, and drops by one
        // here.
        EXPECT_EQ(working.GetCount(), rod + 1);
        EXPECT_EQ(working.FindByName(L"Rod"), nullptr);
        EXPECT_EQ(list.GetSelected(), rod - 1);
        d.click(IDOK);
    });
    // Set at the end of the first handler, so the last check can tell that the copy dialog opened
    // and ran through to its accepted OK.
    bool copied = false;
    // The two handlers below are used in the order they were registered: this one for Copy, the
    // next for Edit. Swapping them, or the clicks in the list's handler, would break the test. A
    // copy has its name unlocked, whereas an edited target does not.
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_enabled(CNewTargetDlg::IDC_NAME));
        // The default's own name is refused.
        Answer(false);
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        d.type(CNewTargetDlg::IDC_NAME, L"Prism copy");
        d.click(IDOK);
        copied = true;
    });
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(CNewTargetDlg::IDC_NAME));
        d.type(CNewTargetDlg::IDC_CONSTANT, L"-29");
        d.click(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_TRUE(copied);
    // The list's OK saves the application's store as it stands.
    EXPECT_NE(SettingsFile().find("<TargetCollection>"), std::string::npos);
}

TEST_F(TargetDialogs, ManagerOkAppliesAndSavesCancelKeeps)
{
    CTarget user(L"Rod", CTarget::kPrism, 1, 9, -30.0, 0);
    // The manager is created without a collection and uses the application's, so the target has to
    // be added to the library itself.
    library->Add(&user);
    const int rod = library->GetCount() - 1;
    const int before = library->GetCurrentIndex(CTargetCollection::kForesight);

    {
        CTargetManager cancelled;
        session().on<CTargetManager>([&](WindowDriver& d) {
            d.choose(CTargetManager::IDC_TARGETS, L"Rod");
            // The choice is held inside the dialog first. The library's current index must be
            // unchanged after Cancel, which is compared with the value taken before.
            EXPECT_EQ(cancelled.GetIndex(CTargetCollection::kForesight), rod);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
        EXPECT_EQ(library->GetCurrentIndex(CTargetCollection::kForesight), before);
        // No settings file has been written yet, so this also shows that starting the application
        // and opening the manager save nothing.
        EXPECT_TRUE(SettingsFile().empty());
    }

    CTargetManager manager;
    session().on<CTargetManager>([&](WindowDriver& d) {
        // The manager opens in mode 1, the foresight, and the backsight button switches it to mode
        // 0. Target and height are entered separately for each mode.
        EXPECT_EQ(manager.GetMode(), 1);
        d.choose(CTargetManager::IDC_TARGETS, L"Rod");
        d.type(CTargetManager::IDC_HEIGHT, L"1.85");
        // Leaving the foresight must keep the 1.85 just typed for Rod. The entries that follow
        // belong to the backsight, and OK has to apply both sets.
        d.click(CTargetManager::IDC_BACKSIGHT);
        EXPECT_EQ(manager.GetMode(), 0);
        d.choose(CTargetManager::IDC_TARGETS, L"Default Prism");
        d.type(CTargetManager::IDC_HEIGHT, L"1.5");
        d.click(IDOK);
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(library->GetCurrentIndex(CTargetCollection::kForesight), rod);
    EXPECT_EQ(library->GetCurrentIndex(CTargetCollection::kBacksight), 0);
    EXPECT_DOUBLE_EQ(library->GetAt(rod)->m_height, 1.85);
    EXPECT_DOUBLE_EQ(library->GetAt(0)->m_height, 1.5);
    // The target holds its constant in millimetres and the driver's profile holds metres, so -30.0
    // becomes -0.030.
    EXPECT_DOUBLE_EQ(driver().GetProfile()->m_prismOffsetFS, -0.030);
    EXPECT_DOUBLE_EQ(driver().GetProfile()->m_prismOffsetBS, 0.0);
    EXPECT_EQ(driver().GetProfile()->GetForesightIndex(), rod);
    const std::string saved = SettingsFile();
    EXPECT_NE(saved.find("<Target Name=\"Rod\" Manufacturer=\"0\">"), std::string::npos);
    EXPECT_NE(saved.find("<Height>1.850000</Height>"), std::string::npos);
}

TEST_F(TargetDialogs, DefaultHeightsGoToTheDriver)
{
    // The prism height is set before the dialog opens and is not typed in it, so the 1.7 at the
    // end shows that OK hands back an untouched field unchanged.
    driver().SetHeightPrism(1.7);
    CTargetHeightDefaults dlg;
    session().on<CTargetHeightDefaults>([&](WindowDriver& d) {
        // A height that does not read whole is refused in its field, however
        // it is left: "1m55" is no 155 m.
        for (const wchar_t* typed : {L"x", L"1m55", L"1.5-"})
            kvtest::ExpectRefusedEveryWay(session(), d, CTargetHeightDefaults::IDC_REFLECTORLESS, typed,
                                          CTargetHeightDefaults::IDC_PRISM, IDOK,
                                          [&] { EXPECT_TRUE(d.exists()); });
        // A decimal comma gets its own hint about the decimal point. It must not be read as 0 or
        // as 25.
        kvtest::ExpectRefused(session(), d, CTargetHeightDefaults::IDC_REFLECTORLESS, L"0,25",
                              [&] { d.click(IDOK); }, L"decimal point");
        d.type(CTargetHeightDefaults::IDC_REFLECTORLESS, L"0.25");
        d.check(CTargetHeightDefaults::IDC_APPLY_OFFSET, false);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(driver().GetHeightPrism(), 1.7);
    EXPECT_DOUBLE_EQ(driver().GetHeightRL(), 0.25);
    EXPECT_EQ(driver().GetPrismOffsetApply(), 0);
}

TEST_F(TargetDialogs, Pictures)
{
    CTarget user(L"Rod", CTarget::kPrism, 3, 9, -30.0, 0);
    // Gives the list a user target at its last index, which is the one selected for the list's
    // picture.
    library->Add(&user);
    {
        CTarget edited(L"Pole", CTarget::kPrism, 1, 9, 17.5, 0);
        CNewTargetDlg dlg;
        dlg.Init(library, &edited, 1);
        session().on<CNewTargetDlg>([&](WindowDriver& d) {
            Look(d, "new_target");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
    {
        CTargetListDlg dlg;
        dlg.Init(library, library->GetCount() - 1, 0);
        session().on<CTargetListDlg>([&](WindowDriver& d) {
            Look(d, "target_list");
            d.click(IDOK);
        });
        dlg.DoModal();
    }
    {
        CTargetManager dlg;
        session().on<CTargetManager>([&](WindowDriver& d) {
            Look(d, "target_manager");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
    {
        CTargetHeightDefaults dlg;
        session().on<CTargetHeightDefaults>([&](WindowDriver& d) {
            Look(d, "target_heights");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
}

TEST_F(TargetDialogs, OnTheMakersRobotTheAbsoluteConstantIsOffered)
{
    started->app->SetInstType(2);
    // Replaces the model chosen in SetUp. The link type of 1 is what the checks below rely on: the
    // absolute field appears, the kind is locked and the type list shrinks to two entries.
    ASSERT_TRUE(driver().SelectModel(0x10001, 1));
    ASSERT_EQ(driver().GetOnboardLinkType(), 1);
    CTargetCollection working;
    CNewTargetDlg dlg;
    dlg.Init(&working, nullptr, 0);
    session().on<CNewTargetDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.wnd()->GetDlgItem(CNewTargetDlg::IDC_ABSOLUTE)->IsWindowVisible());
        EXPECT_FALSE(d.is_enabled(CNewTargetDlg::IDC_KIND));
        CComboBox* type = dynamic_cast<CComboBox*>(d.wnd()->GetDlgItem(CNewTargetDlg::IDC_TYPE));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetCount(), 2);  // prism and tape: no reflectorless target here
        d.type(CNewTargetDlg::IDC_NAME, L"Mine");
        d.type(CNewTargetDlg::IDC_ABSOLUTE, L"0.0");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(working.GetCount(), 1);
    // The target stores a constant on a different zero from the absolute one: an absolute 0.0
    // typed in the dialog is stored as 34.4.
    EXPECT_DOUBLE_EQ(working.GetAt(0)->m_prismConstant, 34.4);
    EXPECT_EQ(working.GetAt(0)->m_icon, CTarget::kKindUserDefined);
}

// On a screen wider than high the manager, the list and the target dialog
// take their alternative templates, and the manager's bottom row gives OK,
// the list, the heights and Cancel a quarter each.
TEST_F(TargetDialogsLandscape, AlternativeLayouts)
{
    ASSERT_EQ(started->app->IsLandscape(), 1);
    {
        CTargetManager dlg;
        session().on<CTargetManager>([&](WindowDriver& d) {
            Look(d, "target_manager_landscape");
            // The rectangles of the four buttons are in screen coordinates, so they can be
            // compared with one another directly. Equal tops and strictly increasing edges prove a
            // single row without overlap.
            CRect client, ok, list, heights, cancel;
            d.wnd()->GetClientRect(&client);
            EXPECT_GT(client.Width(), client.Height());
            auto* manager = dynamic_cast<CTargetManager*>(d.wnd());
            manager->GetOkButton()->GetWindowRect(&ok);
            d.wnd()->GetDlgItem(CTargetManager::IDC_LIST)->GetWindowRect(&list);
            d.wnd()->GetDlgItem(CTargetManager::IDC_HEIGHTS)->GetWindowRect(&heights);
            manager->GetCancelButton()->GetWindowRect(&cancel);
            EXPECT_EQ(ok.top, list.top);
            EXPECT_EQ(list.top, heights.top);
            EXPECT_EQ(heights.top, cancel.top);
            EXPECT_EQ(ok.Width(), list.Width());
            EXPECT_EQ(list.Width(), heights.Width());
            // The first three widths must be equal to the pixel, but the last button may differ by
            // up to 4 pixels.
            EXPECT_NEAR(cancel.Width(), ok.Width(), 4);
            EXPECT_LT(ok.right, list.left);
            EXPECT_LT(list.right, heights.left);
            EXPECT_LT(heights.right, cancel.left);
            // The list still opens from its place in the row.
            session().on<CTargetListDlg>([&](WindowDriver& l) {
                Look(l, "target_list_landscape");
                l.click(IDOK);
            });
            // The handler for the list is already registered, so this click opens the list, takes
            // its picture and closes it before returning to the manager.
            d.click(CTargetManager::IDC_LIST);
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
    {
        CTarget edited(L"Pole", CTarget::kPrism, 1, 9, 17.5, 0);
        CNewTargetDlg dlg;
        dlg.Init(library, &edited, 1);
        session().on<CNewTargetDlg>([&](WindowDriver& d) {
            Look(d, "new_target_landscape");
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
}

// In portrait the bottom row is OK 30 %, the list and the heights 20 % each
// and Cancel the rest.
TEST_F(TargetDialogs, ManagerBottomRowInPortrait)
{
    ASSERT_EQ(started->app->IsLandscape(), 0);
    CTargetManager dlg;
    session().on<CTargetManager>([&](WindowDriver& d) {
        session().pump();
        CRect client, ok, list, heights, cancel;
        d.wnd()->GetClientRect(&client);
        auto* manager = dynamic_cast<CTargetManager*>(d.wnd());
        manager->GetOkButton()->GetWindowRect(&ok);
        d.wnd()->GetDlgItem(CTargetManager::IDC_LIST)->GetWindowRect(&list);
        d.wnd()->GetDlgItem(CTargetManager::IDC_HEIGHTS)->GetWindowRect(&heights);
        manager->GetCancelButton()->GetWindowRect(&cancel);
        // The shares are taken from the client width: 480 pixels would give 144, 96, 96 and 144.
        // Cancel gets what remains, so the rounding of the other three adds up in it and its
        // tolerance is wider.
        const int w = client.Width();
        EXPECT_NEAR(ok.Width(), w * 0.3, 4);
        EXPECT_NEAR(list.Width(), w * 0.2, 4);
        EXPECT_NEAR(heights.Width(), w * 0.2, 4);
        EXPECT_NEAR(cancel.Width(), w * 0.3, 6);
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(list.top, ok.top);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
}

// The manager's height buttons and checks: the default height by the
// target's type, a height that does not read refused before the mode
// changes, the temporary height switched on and off through OK, and an EDM
// mode chosen there recorded by the driver even when the manager is
// cancelled.
TEST_F(TargetDialogs, ManagerHeightsTemporaryHeightAndEdmMode)
{
    // Three different heights, so that the text in a field shows which default was used.
    driver().SetHeightPrism(1.6);
    driver().SetHeightRL(0.3);
    driver().SetHeightTemp(2.2);
    CTarget wall(L"Wall", CTarget::kReflectorless, 9, 9, 0.0, 0);
    library->Add(&wall);
    const int previousType = driver().GetTargetType();
    // Type 3 is the one the driver reports once the temporary height is in use. If it were already
    // set, neither switching on nor switching back could be told from no change.
    ASSERT_NE(previousType, 3);
    {
        CTargetManager manager;
        session().on<CTargetManager>([&](WindowDriver& d) {
            d.choose(CTargetManager::IDC_TARGETS, L"Wall");
            d.click(CTargetManager::IDC_DEFAULT_HEIGHT);
            // Wall is reflectorless and takes the driver's 0.3, while the prism chosen next takes
            // 1.6. The button fills in the height by the type of the selected target, with three
            // decimals and the unit.
            EXPECT_EQ(d.text(CTargetManager::IDC_HEIGHT), CString(L"0.300m"));
            d.choose(CTargetManager::IDC_TARGETS, L"Default Prism");
            d.click(CTargetManager::IDC_DEFAULT_HEIGHT);
            EXPECT_EQ(d.text(CTargetManager::IDC_HEIGHT), CString(L"1.600m"));

            // A height that does not read whole is refused in its field,
            // however it is left: the mode stays and its button is not left
            // pressed.
            for (const wchar_t* typed : {L"abc", L"1m55"}) {
                // The attempts to leave include the backsight button, which would change the mode.
                // After each refusal the manager must still be in foresight mode, with that button
                // not shown as pressed.
                kvtest::ExpectRefusedEveryWay(session(), d, CTargetManager::IDC_HEIGHT, typed,
                                              CTargetManager::IDC_FORESIGHT, CTargetManager::IDC_BACKSIGHT, [&] {
                                                  EXPECT_EQ(manager.GetMode(), 1);
                                                  EXPECT_FALSE(d.is_checked(CTargetManager::IDC_BACKSIGHT));
                                              });
            }
            kvtest::ExpectRefused(session(), d, CTargetManager::IDC_HEIGHT, L"1,6",
                                  [&] { d.click(IDOK); }, L"decimal point");
            // Replaces the refused "1,6" with a readable height, as the OK at the end of this
            // handler would otherwise be refused again.
            d.type(CTargetManager::IDC_HEIGHT, L"1.6");

            EXPECT_FALSE(d.is_enabled(CTargetManager::IDC_TEMP_HEIGHT));
            // The temporary height field can be edited just while this box is checked, and the
            // default button next to it then fills in the driver's 2.2.
            d.click(CTargetManager::IDC_USE_TEMP);
            EXPECT_TRUE(d.is_enabled(CTargetManager::IDC_TEMP_HEIGHT));
            d.click(CTargetManager::IDC_DEFAULT_TEMP);
            EXPECT_EQ(d.text(CTargetManager::IDC_TEMP_HEIGHT), CString(L"2.200m"));
            d.click(IDOK);
        });
        EXPECT_EQ(manager.DoModal(), IDOK);
        EXPECT_EQ(driver().GetTargetType(), 3);
        // The typed prism height of 1.6 does not count for type 3; the driver returns the
        // temporary height.
        EXPECT_DOUBLE_EQ(driver().GetTargetHeight(3), 2.2);
    }
    {
        // Opened with the temporary height in use; switched off, OK goes
        // back to the target type from before.
        CTargetManager manager;
        session().on<CTargetManager>([&](WindowDriver& d) {
            EXPECT_TRUE(d.is_checked(CTargetManager::IDC_USE_TEMP));
            d.click(CTargetManager::IDC_USE_TEMP);
            EXPECT_FALSE(d.is_enabled(CTargetManager::IDC_TEMP_HEIGHT));
            d.click(IDOK);
        });
        EXPECT_EQ(manager.DoModal(), IDOK);
        // The type from before the first manager must come back, although this is a new dialog
        // object that was opened with type 3 already active.
        EXPECT_EQ(driver().GetTargetType(), previousType);
    }
    {
        int chosen = -1;
        CTargetManager manager;
        session().on<CTargetManager>([&](WindowDriver& d) {
            auto* edm = dynamic_cast<CComboBox*>(d.wnd()->GetDlgItem(CTargetManager::IDC_EDM));
            ASSERT_NE(edm, nullptr);
            ASSERT_GE(edm->GetCount(), 2);
            // Picks an entry other than the selected one, since choosing the current mode again
            // would not show that anything was recorded.
            const int other = edm->GetCurSel() == 0 ? 1 : 0;
            CString name;
            edm->GetLBText(other, name);
            // The item data holds the mode index the driver uses, which need not be the position
            // in the list. It is kept outside the handler because the comparison comes after the
            // dialog has closed.
            chosen = static_cast<int>(edm->GetItemData(other));
            d.choose(CTargetManager::IDC_EDM, name);
            d.click(IDCANCEL);
        });
        EXPECT_EQ(manager.DoModal(), IDCANCEL);
        // Cancel discards the target choices, but the EDM mode went to the driver when it was
        // chosen and stays.
        EXPECT_EQ(driver().GetEdmModeIndex(), chosen);
    }
}
