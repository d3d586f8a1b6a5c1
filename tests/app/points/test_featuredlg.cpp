// The attribute entry dialog as the surveyor runs it from the point edit
// dialog: the feature list, the value cells by kind, the checks on OK, and
// its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "app/mainframe/Prompt.h"
#include "app/points/FeatureDB.h"
#include "app/points/FeatureDlg.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::kits::test::choose_combo_cell;
using kv::kits::test::edit_cell;
using kv::kits::test::toggle_check_cell;
using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

const fs::path kFixture = fs::path(KV_TEST_DATA_DIR) / "points" / "trees.fea";
// Positions of the features in trees.fea, used as indexes for GetFeature; a feature inserted there
// before these shifts them.
enum { kTree = 0, kPole = 1, kHydrant = 2 };
// The tree's attributes in file order. The same number is the row in the grid and the index in the
// attribute vector.
enum { kSpecies = 0, kHeight = 1, kCondition = 2, kType = 3, kSurveyed = 4 };

// Each test registers a handler for the dialog first and then calls EditPointAttributes, which
// runs the handler before it returns. The handler plays the surveyor, and what the dialog left
// behind is read from db afterwards.
struct AttributeDialog : ::testing::Test {
    ExchangeProject project;
    CFeatureDB db;

    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        ASSERT_EQ(db.LoadDefinitions(W(kFixture)), 1);
        // Starts as for a new point. The first test opens the dialog twice without another reset,
        // which is why the second opening shows the values held from the first.
        db.ResetPointState();
    }
    // The driver must belong to a CFeatureDlg, since the result of the cast is used directly.
    CGridCtrl& grid(WindowDriver& d) { return dynamic_cast<CFeatureDlg*>(d.wnd())->GetGrid(); }
    // Presses OK, which must refuse: the title and the text of its message.
    std::pair<CString, CString> ok(WindowDriver& d)
    {
        std::pair<CString, CString> told;
        // Registered before the click, because the message comes up while OK is being handled. If
        // none comes, both texts stay empty and the caller's comparison fails.
        project.session().on<CPrompt>([&](WindowDriver& p) {
            told.first = dynamic_cast<CPrompt*>(p.wnd())->GetTitle();
            told.second = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_TRUE(d.exists());
        return told;
    }
    // Builds the expected limit message, decimals first and then the limit, as in format(21929, 2,
    // 50.0) for a height above 50.
    static CString format(UINT id, int decimals, double limit)
    {
        CString text;
        text.Format(CLoadStr(id), decimals, limit);
        return text;
    }
};

}  // namespace

TEST_F(AttributeDialog, ANewPointStartsFromItsFeaturesDefaultsAndIsChecked)
{
    // The checks inside the handler count for nothing if the dialog never opens, so the flag is
    // asserted after the call.
    bool ran = false;
    project.session().on<CFeatureDlg>([&](WindowDriver& d) {
        ran = true;
        // The description chose the feature, whatever its case.
        EXPECT_EQ(d.selected_text(CFeatureDlg::IDC_FD_FEATURE), L"Tree");
        CGridCtrl& g = grid(d);
        ASSERT_EQ(g.GetRowCount(), 5);
        EXPECT_EQ(g.GetItemText(kSpecies, 0), L"Species");
        // A required text shows no default; the others do.
        EXPECT_EQ(g.GetItemText(kSpecies, 1), L"");
        EXPECT_EQ(g.GetItemText(kHeight, 1), L"1.50");
        EXPECT_EQ(g.GetItemText(kCondition, 1), L"Good");
        EXPECT_EQ(g.GetItemText(kType, 1), L"Pine - Red");
        // A check cell carries a state and not a text, hence the cast to ask for it.
        auto* check = dynamic_cast<CGridCellCheck*>(g.GetCell(kSurveyed, 1));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->GetCheck());
        EXPECT_EQ(g.GetItemImage(kHeight, 0), CFeatureDlg::kImageNumeric);
        EXPECT_EQ(g.GetItemImage(kCondition, 0), CFeatureDlg::kImageMenu);

        // Each failing row stops OK with its own message, titled with the
        // attribute's name.
        const auto required = ok(d);
        EXPECT_EQ(required.first, L"Species");
        EXPECT_EQ(required.second, CLoadStr(21927));
        // 24 characters, against the 20 that the attribute allows.
        edit_cell(project.session(), g, kSpecies, 1, L"A very long species name");
        EXPECT_EQ(ok(d).second, [] {
            CString t;
            t.Format(CLoadStr(21931), 20);
            return t;
        }());
        // Species must pass from here on, so that Height is the only row left to fail in the loop.
        edit_cell(project.session(), g, kSpecies, 1, L"Maple");
        // A decimal comma makes the whole text no number; it is not read as 12. The value 60
        // breaks the maximum and -1 the minimum, each with its own message, and the limit is shown
        // with the attribute's two decimals.
        const struct {
            const wchar_t* typed;
            CString message;
        } heights[] = {
            {L"tall", CString(CLoadStr(21930))},
            {L"12,5", CString(CLoadStr(21930))},
            {L"60", format(21929, 2, 50.0)},
            {L"-1", format(21928, 2, 0.0)},
        };
        for (const auto& h : heights) {
            edit_cell(project.session(), g, kHeight, 1, h.typed);
            const auto told = ok(d);
            EXPECT_EQ(told.second, h.message) << CString(h.typed).ToUtf8();
            EXPECT_EQ(told.first, L"Height");
            EXPECT_TRUE(d.exists());
            // The refusal also moves the selection to the failing cell.
            EXPECT_TRUE(g.IsCellSelected(kHeight, 1));
        }
        // Blanks around a number are accepted, and 12.25 is what arrives in db.
        edit_cell(project.session(), g, kHeight, 1, L" 12.25 ");
        choose_combo_cell(project.session(), g, kCondition, 1, L"Poor");
        // Surveyed starts checked by default, so one toggle leaves 0.
        toggle_check_cell(project.session(), g, kSurveyed, 1);
        d.click(IDOK);
    });
    // The description is in small letters on purpose, to match the feature Tree without regard to
    // case.
    db.EditPointAttributes(0, L"101", L"tree");
    ASSERT_TRUE(ran);
    EXPECT_EQ(db.GetCurrentFeature(), kTree);
    const std::vector<structATTR>& v = *db.GetFeature(kTree).attributes;
    EXPECT_EQ(v[kSpecies].text.value, L"Maple");
    EXPECT_DOUBLE_EQ(v[kHeight].numeric.value, 12.25);
    EXPECT_EQ(v[kCondition].menu[1].selected, 1);
    // Choosing Poor must also clear the default Good, as each menu item has a selected flag of its
    // own.
    EXPECT_EQ(v[kCondition].menu[0].selected, 0);
    EXPECT_EQ(v[kSurveyed].logical.value, 0);

    // Opened again for the same point before it is stored: the values held.
    project.session().on<CFeatureDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CFeatureDlg::IDC_FD_FEATURE), L"Tree");
        EXPECT_EQ(grid(d).GetItemText(kSpecies, 1), L"Maple");
        EXPECT_EQ(grid(d).GetItemText(kHeight, 1), L"12.25");
        EXPECT_EQ(grid(d).GetItemText(kCondition, 1), L"Poor");
        // Another feature shows its own defaults.
        d.choose(CFeatureDlg::IDC_FD_FEATURE, L"Pole");
        // Pole has no attributes in this fixture, so the grid is empty.
        EXPECT_EQ(grid(d).GetRowCount(), 0);
        d.choose(CFeatureDlg::IDC_FD_FEATURE, L"Tree");
        // Going to another feature and back gives the default 1.50 again, not the 12.25 held when
        // the dialog opened.
        EXPECT_EQ(grid(d).GetItemText(kHeight, 1), L"1.50");
        d.click(IDCANCEL);
    });
    db.EditPointAttributes(0, L"101", L"tree");
    // Cancel does not leave the earlier choice of Tree in place. The current feature becomes
    // kCancelled, for which StorePointAttributes writes nothing.
    EXPECT_EQ(db.GetCurrentFeature(), CFeatureDB::kCancelled);
}

TEST_F(AttributeDialog, FixedAndRequiredValuesOfAFeature)
{
    project.session().on<CFeatureDlg>([&](WindowDriver& d) {
        // The description passed below is empty and selects no Hydrant, so the feature is picked
        // by hand.
        d.choose(CFeatureDlg::IDC_FD_FEATURE, L"Hydrant");
        CGridCtrl& g = grid(d);
        ASSERT_EQ(g.GetRowCount(), 2);
        // A fixed yes/no value is a text that cannot be changed.
        EXPECT_EQ(g.GetItemText(1, 1), CLoadStr(21925));
        // A missing cell counts as no check box.
        EXPECT_EQ(g.GetCell(1, 1) ? g.GetCell(1, 1)->IsCheck() : false, false);
        EXPECT_FALSE(g.IsCellEditable(1, 1));
        EXPECT_EQ(g.GetItemImage(1, 0), CFeatureDlg::kImageFixed);
        // A required number with no limits takes only 0.
        EXPECT_EQ(g.GetItemText(0, 1), L"");
        EXPECT_EQ(ok(d).second, CLoadStr(21927));
        edit_cell(project.session(), g, 0, 1, L"0.1");
        // With both limits at 0, the value 0.1 is above the maximum; this attribute has one
        // decimal, so the limit is formatted with one.
        EXPECT_EQ(ok(d).second, format(21929, 1, 0.0));
        edit_cell(project.session(), g, 0, 1, L"0");
        d.click(IDOK);
    });
    db.EditPointAttributes(0, L"7", L"");
    EXPECT_EQ(db.GetCurrentFeature(), kHydrant);
    // The fixed value reaches the attributes as 1 although the surveyor could not touch its cell.
    EXPECT_EQ((*db.GetFeature(kHydrant).attributes)[1].logical.value, 1);

    // The no-feature entry leaves -1.
    project.session().on<CFeatureDlg>([&](WindowDriver& d) {
        d.choose(CFeatureDlg::IDC_FD_FEATURE, CLoadStr(21897));
        d.click(IDOK);
    });
    db.EditPointAttributes(0, L"8", L"");
    EXPECT_EQ(db.GetCurrentFeature(), CFeatureDB::kNoFeature);
}

TEST_F(AttributeDialog, LooksRight)
{
    // The program paints through the surfaces the screen shows.
    kv::screen::WindowSurfaces surfaces;
    // A count instead of a flag: the picture must be compared exactly once, and a handler stopped
    // by a failed ASSERT leaves it at 0.
    int looked = 0;
    project.session().on<CFeatureDlg>([&](WindowDriver& d) {
        // Lets pending messages, painting among them, be handled before the picture is taken.
        project.session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/feature_attributes.png"));
        ++looked;
        d.click(IDCANCEL);
    });
    db.EditPointAttributes(0, L"101", L"Tree");
    EXPECT_EQ(looked, 1);
}

namespace {

// The painting's font caches go with the program, before the leak check.
struct FontCaches : ::testing::Environment {
    void TearDown() override { kv::draw::release_font_caches(); }
};
// The variable exists so that the call runs during static initialization, since an environment has
// to be registered before the tests start. GoogleTest takes ownership of the object and deletes
// it, so nothing here may do so.
const auto* const g_fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace
