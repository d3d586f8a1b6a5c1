// Choosing the project's coordinate system: the list editor's enabling
// rules, a deletion that only an applied choice carries out (with the
// backup), the records the choice leaves in the raw data, the question for
// a south-oriented grid, and the pictures of the three dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "UserSystems.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/coordsys/GeocsListDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "nvmap/nvmap.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Each test drives real modal dialogs. A handler registered with session().on for a dialog type
// runs once that dialog is up and clicks its way out, so it has to be registered before the call
// or click that opens the dialog. SetUp files the user system DEL:1 in the project's mapping
// folder, and the tests look at that dictionary and at the raw data file to see what a choice
// really changed.
struct Select : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failure in the base SetUp
        // still returns here. Without this check the lines below would work on a project that was
        // not set up.
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(project.folder.programs / "mapping");
        folder = CString::FromUtf8((project.folder.programs / "mapping").string());
        // The folder is set through a temporary, so this relies on the setting being shared by the
        // objects made later and not held by one instance.
        CGeoCoordSys().SetDictionaryFolder(folder);
        ASSERT_EQ(kvtest::file_user_system(folder, "DEL:1"), 1);
    }
    void TearDown() override
    {
        // The cache is not tied to one test. Emptying it keeps a definition read here from meeting
        // the next test, which files DEL:1 anew.
        CGeoCoordSys::ClearDefinitionCache();
        kv::draw::release_font_caches();
    }
    // Reads the whole file afresh at each call, so a size taken earlier can be used to cut out
    // what was written since.
    std::string Raw() { return kvtest::read_bytes(project.dir / "Site.raw"); }
    // Searches only the items the tree reports as visible and returns the first whose label
    // matches exactly. The result is null when there is none, so callers check it before use.
    static COptionTreeItem* Item(COptionTree& tree, const CString& label)
    {
        for (COptionTreeItem* item : tree.VisibleItems())
            if (item->GetLabelText() == label)
                return item;
        return nullptr;
    }
    // In the list editor: DEL:1 deleted, then OK.
    void DeleteInEditor(kv::screen::WindowSurfaces* surfaces)
    {
        // This only registers the handler; the editor opens later, when the caller clicks its
        // button. By then this function has returned, which is why surfaces is captured by value.
        session().on<CGeocsListDlg>([this, surfaces](WindowDriver& l) {
            auto* editor = dynamic_cast<CGeocsListDlg*>(l.wnd());
            ASSERT_NE(editor, nullptr);
            // A null surfaces skips the picture comparison, for callers that only need the
            // deletion.
            if (surfaces) {
                session().pump();
                EXPECT_TRUE(kvtest::matches_reference(surfaces->capture(l.hwnd()).view(),
                                                      std::string(KV_TEST_DATA_DIR) + "/pictures/geocs_list.png"));
            }
            COptionTreeItem* item = Item(editor->GetTree(), L"DEL:1");
            ASSERT_NE(item, nullptr);
            editor->GetTree().SetFocusedItem(item);
            // Index 1 is DEL:1 in the list UTM84-11N, DEL:1. The selection is set from code and
            // not by a mouse click, so UpdateButtons is called to bring the delete button in line
            // with it before the click.
            editor->SetCurrent(1);
            editor->UpdateButtons();
            l.click(CGeocsListDlg::IDC_DELETE_USER);
            // The editor's own list drops from two systems to one at once, while the dictionary
            // record stays until the choice is applied.
            EXPECT_EQ(editor->GetSystems().GetCount(), 1);
            l.click(IDOK);
        });
    }
    CString folder;
};

TEST_F(Select, ListEditorEnablesWhatTheSelectedSystemAllows)
{
    kv::screen::WindowSurfaces surfaces;
    session().on<CGeocsListDlg>([&](WindowDriver& d) {
        auto* editor = dynamic_cast<CGeocsListDlg*>(d.wnd());
        const auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(d.hwnd(), id)) != 0; };
        editor->SetCurrent(-1);
        editor->UpdateButtons();
        EXPECT_FALSE(enabled(CGeocsListDlg::IDC_EDIT_USER));
        EXPECT_FALSE(enabled(CGeocsListDlg::IDC_DELETE_USER));
        EXPECT_FALSE(enabled(CGeocsListDlg::IDC_REMOVE));
        EXPECT_TRUE(enabled(CGeocsListDlg::IDC_ADD_PREDEFINED));
        editor->SetCurrent(0);  // UTM84-11N, predefined
        editor->UpdateButtons();
        // A predefined system can be taken off the project's list, but it is not the user's to
        // edit or delete.
        EXPECT_FALSE(enabled(CGeocsListDlg::IDC_EDIT_USER));
        EXPECT_FALSE(enabled(CGeocsListDlg::IDC_DELETE_USER));
        EXPECT_TRUE(enabled(CGeocsListDlg::IDC_REMOVE));
        editor->SetCurrent(1);  // DEL:1, user-defined
        editor->UpdateButtons();
        EXPECT_TRUE(enabled(CGeocsListDlg::IDC_EDIT_USER));
        EXPECT_TRUE(enabled(CGeocsListDlg::IDC_DELETE_USER));
        // The picker of predefined systems, looked at and left.
        session().on<CGeoPredefDlg>([&](WindowDriver& p) {
            EXPECT_NE(p.text(CGeoPredefDlg::IDC_SYSTEMS), CString());
            session().pump();
            EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(p.hwnd()).view(),
                                                  std::string(KV_TEST_DATA_DIR) + "/pictures/geo_predef.png"));
            p.click(IDCANCEL);
        });
        // The click returns only after the picker has closed, so the picker's handler must already
        // be registered. Cancelling the picker leaves the count at two.
        d.click(CGeocsListDlg::IDC_ADD_PREDEFINED);
        EXPECT_EQ(editor->GetSystems().GetCount(), 2);
        d.click(IDCANCEL);
    });
    CGeocsListDlg editor;
    editor.Load({L"UTM84-11N", L"DEL:1", L"NO-SUCH"}, L"UTM84-11N");
    EXPECT_EQ(editor.GetSystems().GetCount(), 2);  // the unknown key is left out
    editor.DoModal();
}

// A surveyor in any state finds the zone by typing a part of its name; a
// state's group holds its zones on every datum and in every unit; the
// choice comes back as the system's key.
TEST_F(Select, ThePickerFindsTheZoneBeingTypedAndListsAStatesZones)
{
    auto items = [](WindowDriver& d, int id) {
        std::vector<CString> texts;
        // If the control is not a combo box the cast gives null, the loop does not run and the
        // list comes back empty.
        auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(d.item(id)));
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    };
    // Compares whole keys, so NAD83.CA-5-ftUS in the list does not count as NAD83.CA-5.
    auto has = [](const std::vector<CString>& list, const wchar_t* key) {
        return std::find(list.begin(), list.end(), CString(key)) != list.end();
    };
    CGeoPredefDlg picker;
    session().on<CGeoPredefDlg>([&](WindowDriver& p) {
        p.choose(CGeoPredefDlg::IDC_GROUPS, L"USA - California");
        std::vector<CString> zones = items(p, CGeoPredefDlg::IDC_SYSTEMS);
        for (const wchar_t* key : {L"NAD27.CA-V", L"NAD83.CA-5", L"NAD83.CA-5-ftUS", L"NAD83-2011.CA-5-ftUS",
                                   L"NAD83-HARN.CA-5"})
            EXPECT_TRUE(has(zones, key)) << CString(key).ToUtf8();

        // The mixed case shows that letter case does not matter, and each word has to match: "5"
        // rules out zone 4, and "FTUS" rules out the zone in metres.
        p.type(CGeoPredefDlg::IDC_FIND, L"california 5 FTUS");
        const std::vector<CString> found = items(p, CGeoPredefDlg::IDC_SYSTEMS);
        EXPECT_TRUE(has(found, L"NAD83.CA-5-ftUS"));
        EXPECT_TRUE(has(found, L"NAD83-2011.CA-5-ftUS"));
        EXPECT_FALSE(has(found, L"NAD83.CA-5"));  // in metres
        EXPECT_FALSE(has(found, L"NAD83.CA-4-ftUS"));
        EXPECT_FALSE(has(found, L"NAD83.CA-1-ftUS"));  // a "5" only in its code, 2225
        // By the registry's code, as it is written or as words, also for a
        // system a built-in key stands for; the zone in feet is found last.
        for (const auto& [typed, key] : {std::pair{L"32632", L"UTM84-32N"}, std::pair{L"EPSG:25832", L"ETRS89.UTM32N"},
                                         std::pair{L"epsg 2229", L"NAD83.CA-5-ftUS"}}) {
            p.type(CGeoPredefDlg::IDC_FIND, typed);
            EXPECT_TRUE(has(items(p, CGeoPredefDlg::IDC_SYSTEMS), key)) << CString(typed).ToUtf8();
        }
        // A code typed alone chooses that very system, never one whose code
        // holds its digits (2193 in 22193): OK takes what is shown chosen.
        for (const int code : {2193, 2263, 22193}) {
            p.type(CGeoPredefDlg::IDC_FIND, std::to_wstring(code).c_str());
            const CString chosen = p.selected_text(CGeoPredefDlg::IDC_SYSTEMS);
            // The chosen key is turned back into its code and compared as a number. With 2193
            // typed, a chosen system of code 22193 would fail here although it contains the typed
            // digits.
            EXPECT_EQ(nvmap::CatalogueCode(chosen.ToUtf8().c_str()), code) << chosen.ToUtf8();
        }
        // What is found by its code shows its own group, and the group
        // follows the system chosen among those found.
        p.type(CGeoPredefDlg::IDC_FIND, L"EPSG:2229");
        EXPECT_EQ(p.selected_text(CGeoPredefDlg::IDC_SYSTEMS), CString(L"NAD83.CA-5-ftUS"));
        EXPECT_EQ(p.selected_text(CGeoPredefDlg::IDC_GROUPS), CString(L"USA - California"));
        p.type(CGeoPredefDlg::IDC_FIND, L"32632");
        p.choose(CGeoPredefDlg::IDC_SYSTEMS, L"UTM84-32N");
        EXPECT_EQ(p.selected_text(CGeoPredefDlg::IDC_GROUPS), CString(L"Universal Transverse Mercator"));
        p.type(CGeoPredefDlg::IDC_FIND, L"epsg 2229");
        p.choose(CGeoPredefDlg::IDC_SYSTEMS, L"NAD83.CA-5-ftUS");
        EXPECT_EQ(p.selected_text(CGeoPredefDlg::IDC_GROUPS), CString(L"USA - California"));
        const CString description = p.text(CGeoPredefDlg::IDC_DESCRIPTION);
        EXPECT_NE(description.Find(L"California zone 5 (ftUS)"), -1) << description.ToUtf8();
        EXPECT_NE(description.Find(L"US survey foot"), -1) << description.ToUtf8();
        EXPECT_NE(description.Find(L"EPSG 2229"), -1) << description.ToUtf8();
        // OK takes the system chosen just above, which is the key checked after DoModal.
        p.click(IDOK);
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetSelectedKey(), L"NAD83.CA-5-ftUS");
}

// A system the surveyor adds in the list editor comes back chosen; OK then
// says so when its grid counts in another unit than the job (and only
// then), naming both units.
TEST_F(Select, ASystemAddedInTheEditorIsChosenAndAnotherGridUnitIsTold)
{
    // The third row pairs two feet that differ by only about two parts in a million (0.3048 m
    // against 1200/3937 m), and the message is still expected. The second and fourth rows have
    // equal units and expect none.
    const struct {
        const wchar_t* typed;
        const wchar_t* key;
        int jobUnit;
        const wchar_t* systemUnit;  // named in the message; null: no message
        const wchar_t* jobUnitName;
    } cases[] = {
        {L"california 5 ftus", L"NAD83.CA-5-ftUS", UNIT_METRE, L"US survey foot", L"metre"},
        {L"california 5 ftus", L"NAD83.CA-5-ftUS", UNIT_US_FOOT, nullptr, nullptr},
        {L"epsg 2223", L"NAD83.AZ-C-ft", UNIT_US_FOOT, L"international foot", L"US survey foot"},
        {L"epsg 26945", L"NAD83.CA-5", UNIT_METRE, nullptr, nullptr},
    };
    const std::vector<CString> list = {L"UTM84-11N"};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.key).ToUtf8());
        app().GetSurveyUtility()->SetLengthUnit(0, c.jobUnit);
        CString told;
        session().on<CGeoSelectDlg>([&](WindowDriver& d) {
            // The handlers are nested in the order the dialogs open: selection, list editor,
            // picker. Each is registered just before the click that brings its dialog up.
            session().on<CGeocsListDlg>([&](WindowDriver& l) {
                session().on<CGeoPredefDlg>([&](WindowDriver& p) {
                    p.type(CGeoPredefDlg::IDC_FIND, c.typed);
                    p.choose(CGeoPredefDlg::IDC_SYSTEMS, c.key);
                    p.click(IDOK);
                });
                l.click(CGeocsListDlg::IDC_ADD_PREDEFINED);
                l.click(IDOK);
            });
            d.click(1163);
            // The click above returns once the editor has closed, so the selection dialog must
            // already show the added system as chosen.
            EXPECT_EQ(d.selected_text(2787), CString(c.key));
            // The prompt handler is registered only where a message is expected. If that message
            // never came, the handler would stay pending and the count checked after DoModal would
            // not be zero.
            if (c.systemUnit) {
                session().on<CPrompt>([&](WindowDriver& p) {
                    told = p.text(IDC_PROMPT_MESSAGE);
                    // Cancelling the prompt does not hold the choice back: DoModal is still
                    // expected to return IDOK.
                    p.click(IDCANCEL);
                });
            }
            d.click(IDOK);
        });
        CGeoSelectDlg dlg;
        // The list offered holds only UTM84-11N, so the key returned can only have come through
        // the editor and the picker.
        dlg.Init(1, CString(), &list, L"UTM84-11N", CString(CLoadStr(27030)));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetKey(), CString(c.key));
        EXPECT_EQ(session().pending_handlers(), 0u);
        if (c.systemUnit) {
            EXPECT_NE(told.Find(c.systemUnit), -1) << told.ToUtf8();
            EXPECT_NE(told.Find(c.jobUnitName), -1) << told.ToUtf8();
        }
    }
    app().GetSurveyUtility()->SetLengthUnit(0, UNIT_METRE);
}

TEST_F(Select, DeletionHappensOnlyWhenTheChoiceIsApplied)
{
    kv::screen::WindowSurfaces surfaces;
    const std::vector<CString> list = {L"UTM84-11N", L"DEL:1"};
    const CString none = CLoadStr(27030);
    // Deleted in the editor, then the choice cancelled: nothing deleted.
    session().on<CGeoSelectDlg>([&](WindowDriver& d) {
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/geo_select.png"));
        DeleteInEditor(&surfaces);
        d.click(1163);
        // The editor was left with OK and only the outer dialog is cancelled, which shows that the
        // editor's OK alone does not delete anything.
        d.click(IDCANCEL);
    });
    {
        CGeoSelectDlg dlg;
        dlg.Init(1, CString(), &list, L"UTM84-11N", none);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // The record must survive, also because the second half of the test deletes the same system
    // again.
    EXPECT_TRUE(kvtest::known(folder, L"DEL:1"));

    // Confirmed: deleted, the backup written, and the choice in the raw data.
    std::error_code ec;
    // An earlier backup is removed first, so finding the file later proves that this deletion
    // wrote it. With the error code overload a missing file raises nothing.
    std::filesystem::remove(app().GetBackupUserCoordSysPath().ToUtf8(), ec);
    const size_t before = Raw().size();
    CGeoSelectDlg dlg;
    session().on<CGeoSelectDlg>([&](WindowDriver& d) {
        DeleteInEditor(nullptr);
        d.click(1163);
        d.click(IDOK);
    });
    dlg.Init(1, CString(), &list, L"UTM84-11N", none);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // After OK the dialog holds the outcome as two lists, the keys still offered and the keys to
    // delete. ApplySelection is the step after which the dictionary is expected to have changed.
    EXPECT_EQ(dlg.GetOfferedKeys(), (std::vector<CString>{L"UTM84-11N"}));
    EXPECT_EQ(dlg.GetRemovedKeys(), (std::vector<CString>{L"DEL:1"}));
    dlg.ApplySelection();
    EXPECT_FALSE(kvtest::known(folder, L"DEL:1"));
    EXPECT_TRUE(std::filesystem::exists(app().GetBackupUserCoordSysPath().ToUtf8()));
    // The cut at the old size leaves only what ApplySelection appended, so records already in the
    // file cannot satisfy the searches below.
    const std::string written = Raw().substr(before);
    EXPECT_NE(written.find("CS,"), std::string::npos) << written;
    EXPECT_NE(written.find("UTM84-11N"), std::string::npos) << written;
    EXPECT_NE(written.find("VA,"), std::string::npos) << written;
    CString key;
    EXPECT_EQ(app().GetCoordSysName(key), CString(L"UTM84-11N"));
}

TEST_F(Select, ASouthOrientedGridAsksToTurnTheDisplay)
{
    kvtest::UserRecords r = kvtest::user_records("LO:29");
    // The user system is given the projection SOTM before it is saved, which makes its grid the
    // south-oriented one of this test.
    std::strcpy(r.cs.prj_knm, "SOTM");
    CGeoCoordSys user;
    user.SetDictionaryFolder(folder);
    user.SetDefinition(r.cs, r.dt, r.el);
    ASSERT_EQ(user.SaveToDictionaries(nullptr), 1);
    // Starting from 0 makes the 180 seen later proof that accepting the first question turned the
    // display.
    app().SetCoordinatesOriented(0.0);
    const std::vector<CString> list = {L"LO:29", L"UTM84-11N"};
    CString first, second;
    // The first question comes before the selection dialog's handler runs, so its handler is
    // registered ahead of Init and DoModal. The second is registered only inside the dialog, which
    // keeps the two texts apart.
    session().on<CPrompt>([&](WindowDriver& p) {
        first = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    session().on<CGeoSelectDlg>([&](WindowDriver& d) {
        EXPECT_EQ(app().GetCoordinatesOriented(), 180.0);
        session().on<CPrompt>([&](WindowDriver& p) {
            second = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDOK);
        });
        d.choose(2787, L"UTM84-11N");
        // The display turns back as soon as the other system is chosen and the question accepted,
        // without waiting for OK; the dialog is cancelled afterwards.
        EXPECT_EQ(app().GetCoordinatesOriented(), 0.0);
        d.click(IDCANCEL);
    });
    CGeoSelectDlg dlg;
    dlg.Init(1, CString(), &list, L"LO:29", CString(CLoadStr(27030)));
    dlg.DoModal();
    EXPECT_EQ(first, CString(CLoadStr(27224)));
    EXPECT_EQ(second, CString(CLoadStr(27225)));
}

}  // namespace
