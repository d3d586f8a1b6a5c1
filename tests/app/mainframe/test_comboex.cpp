/*
 * Builds a dialog template in memory, opens it as a real modal dialog and checks the selection,
 * placing, entry field and font behaviour of the controls attached to it. The fixture registers
 * the template for as long as a test lives, and with_dialog hands the test body the open dialog
 * from inside its modal loop. KitDialog ties its members to the controls by id and counts the
 * selection changes that reach the parent. A body therefore sees live windows, and its checks must
 * finish before it returns, because the dialog is then cancelled.
 */
#include "DialogKitApp.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "framework/DDX.h"
#include "framework/DialogTemplate.h"
#include "ui/WindowFont.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;

// Measuring text makes the text renderer load the font library's
// configuration and patterns, which that library keeps for the life of the
// process; the leak check is told to pass over them, and only them.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker looks this function up by its plain C name, hence the extern "C". A leak is
    // passed over when a frame of its allocation stack matches the pattern.
    return "leak:libfontconfig.so\n";
}

namespace {

// The dialog's constructor and the fixture's registration must both use this id, or the dialog
// would find no template.
constexpr UINT kTemplate = 39002;  // made in code for these tests only
constexpr int kCombo = 1001;
constexpr int kEditCombo = 1002;
constexpr int kStatic = 1003;
constexpr int kBareStatic = 1004;

// A dialog with the controls attached to the kit's classes; every selection
// change the parent hears is counted.
class KitDialog : public CXGDialog {
public:
    KitDialog() : CXGDialog(kTemplate) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        CXGDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kCombo, combo);
        DDX_Control(pDX, kEditCombo, editCombo);
        DDX_Control(pDX, kStatic, text);
        DDX_Control(pDX, kBareStatic, bare);
    }
    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        // The transfer runs DoDataExchange, which ties the four members to their controls; the
        // tests reach the controls through those members.
        UpdateData(FALSE);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word carries the control's id and the high word the notification. The message
        // still goes on to the base class, so counting changes nothing for the dialog.
        if (LOWORD(wParam) == kCombo && HIWORD(wParam) == CBN_SELCHANGE)
            ++selChanges;
        return CXGDialog::OnCommand(wParam, lParam);
    }
    CComboEx combo, editCombo;
    CStaticEx text, bare;
    int selChanges = 0;
};

struct ComboExTest : DialogKitTest {
    ComboExTest()
    {
        kv::ui::DialogTemplate t = kvtest::plain_template();
        auto item = [](const wchar_t* cls, int id, const wchar_t* text, DWORD style, int y) {
            kv::ui::DialogItem i;
            i.className = cls;
            i.id = id;
            i.text = text;
            i.style = style | WS_VISIBLE;
            i.x = 10;
            i.y = y;
            i.cx = 120;
            // For a drop-down combo box the template height covers the opened list too, so 80
            // leaves room for rows. The two statics are cut to 16 below by their position in the
            // list, so its order matters.
            i.cy = 80;
            return i;
        };
        t.items = {item(L"COMBOBOX", kCombo, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 30),
                   item(L"COMBOBOX", kEditCombo, L"", CBS_DROPDOWN | WS_TABSTOP | WS_VSCROLL, 60),
                   item(L"STATIC", kStatic, L"Northing", SS_LEFT, 90),
                   item(L"STATIC", kBareStatic, L"", SS_LEFT, 120)};
        t.items[2].cy = 16;
        t.items[3].cy = 16;
        kv::ui::add_dialog_template(kTemplate, t);
    }
    ~ComboExTest() override { kv::ui::remove_dialog_template(kTemplate); }

    // Runs the dialog with the body acting on it, then closes it.
    void with_dialog(const std::function<void(KitDialog&, WindowDriver&)>& body)
    {
        KitDialog dlg;
        // The handler has to be queued first, since DoModal does not return until the dialog ends.
        // Capturing by reference works because dlg and body outlive that call.
        run.session.on<KitDialog>([&](WindowDriver& d) {
            body(dlg, d);
            // A fatal assertion in a body returns from the body only, so this click still ends the
            // dialog.
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
};

}  // namespace

TEST_F(ComboExTest, SelectNearestDataChoosesTheClosestNumberFirstOnTies)
{
    // With exact at 0 the smallest distance wins: 26 is 4 from 30 and 6 from 20, so 30. 25 is 5
    // from both, and the earlier item, 20, is kept. With exact at 1 the same 25 selects nothing.
    const struct {
        int value, exact;
        int expected;  // selected datum, -1 none
    } cases[] = {
        {25, 0, 20}, {20, 1, 20}, {0, 0, 10}, {1000, 0, 30}, {26, 0, 30}, {25, 1, -1},
    };
    with_dialog([&](KitDialog& dlg, WindowDriver&) {
        for (const auto& c : cases) {
            // Clearing both selection and list keeps the 30 chosen for 26 from showing up in the
            // next case, which expects none.
            dlg.combo.SetCurSel(-1);
            dlg.combo.ResetContent();
            dlg.combo.AddItem(L"ten", 10);
            dlg.combo.AddItem(L"twenty", 20);
            dlg.combo.AddItem(L"thirty", 30);
            dlg.combo.SelectNearestData(c.value, c.exact);
            EXPECT_EQ(dlg.combo.GetSelData(), c.expected) << c.value << " exact " << c.exact;
        }
        dlg.combo.ResetContent();
        dlg.combo.SelectNearestData(5, 0);
        EXPECT_EQ(dlg.combo.GetCurSel(), -1);
        EXPECT_EQ(dlg.combo.GetSelText(), L"");
    });
}

TEST_F(ComboExTest, LoneItemIsReportedToTheParentOnlyOnce)
{
    with_dialog([&](KitDialog& dlg, WindowDriver&) {
        dlg.combo.AddItem(L"Metres", 1);
        // The only item is taken although 99 is not its datum and an exact match is asked for. The
        // parent hears of it once; the second pick, after the selection was cleared, selects
        // without a notification.
        dlg.combo.SelectNearestData(99, 1);
        EXPECT_EQ(dlg.combo.GetSelData(), 1);
        EXPECT_EQ(dlg.selChanges, 1);
        dlg.combo.SetCurSel(-1);
        dlg.combo.SelectNearestData(99, 0);
        EXPECT_EQ(dlg.combo.GetCurSel(), 0);
        EXPECT_EQ(dlg.selChanges, 1);
    });
}

TEST_F(ComboExTest, SelectDataFallsBackToTheFirstItemAndHasDataAnswers)
{
    with_dialog([&](KitDialog& dlg, WindowDriver& d) {
        dlg.combo.AddItem(L"Feet", 2);
        dlg.combo.AddItem(L"Metres", 1);
        dlg.combo.SelectData(1);
        EXPECT_EQ(d.selected_text(kCombo), L"Metres");
        // No item holds 77, so the selection moves from Metres back to index 0, Feet, rather than
        // staying.
        dlg.combo.SelectData(77);
        EXPECT_EQ(dlg.combo.GetCurSel(), 0);
        EXPECT_EQ(dlg.combo.HasData(2), 1);
        EXPECT_EQ(dlg.combo.HasData(3), 0);
        d.choose(kCombo, L"Metres");
        EXPECT_EQ(dlg.combo.GetSelData(), 1);
        EXPECT_EQ(dlg.combo.GetSelText(), L"Metres");
    });
}

TEST_F(ComboExTest, PlacingKeepsTheDropHeight)
{
    with_dialog([&](KitDialog& dlg, WindowDriver& d) {
        const int drop = dlg.combo.GetDropHeight();
        EXPECT_GT(drop, 0);
        // The closed combo box shows one row; the height it is placed with
        // is the height it drops down to.
        dlg.combo.SetWindowPos(nullptr, 5, 40, 100, 12, SWP_NOZORDER);
        CRect r;
        dlg.combo.GetDroppedControlRect(&r);
        EXPECT_EQ(r.Height(), drop);
        EXPECT_EQ(d.rect(kCombo).TopLeft(), CPoint(5, 40));
        // The rectangle passed to MoveWindow is 12 high (60 to 72) and comes back with the drop
        // height in its place, so a caller must not reuse it as the closed box's size.
        dlg.combo.SetDropHeight(drop + 40);
        CRect move(5, 60, 105, 72);
        dlg.combo.MoveWindow(move);
        EXPECT_EQ(move.Height(), drop + 40);
        dlg.combo.GetDroppedControlRect(&r);
        EXPECT_EQ(r.Height(), drop + 40);
        EXPECT_EQ(d.rect(kCombo).TopLeft(), CPoint(5, 60));
    });
}

TEST_F(ComboExTest, EditableComboGetsTheEntryFieldWhenItsEditIsPainted)
{
    with_dialog([&](KitDialog& dlg, WindowDriver&) {
        // The field is attached when the edit is first painted, so the paint messages have to run
        // before it is asked for. The plain drop-down list has no edit and gives null.
        run.session.pump();
        CEditEx* field = dlg.editCombo.GetEntryField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetMode() & EDITEX_KEYPAD, static_cast<UINT>(EDITEX_KEYPAD));
        EXPECT_EQ(dlg.combo.GetEntryField(), nullptr);
    });
}

TEST_F(ComboExTest, StaticFontHeightWeightColourAndExtent)
{
    with_dialog([&](KitDialog& dlg, WindowDriver&) {
        ASSERT_EQ(dlg.text.SetFontHeight(20), 1);
        EXPECT_EQ(dlg.text.GetFontHeight(), 20);
        ASSERT_EQ(dlg.text.SetBold(1), 1);
        EXPECT_EQ(dlg.text.GetFontWeight(), 700);
        ASSERT_EQ(dlg.text.SetBold(0), 1);
        EXPECT_EQ(dlg.text.GetFontWeight(), 400);
        EXPECT_EQ(dlg.text.GetFontHeight(), 20);
        dlg.text.SetTextColor(RGB(200, 0, 0));
        EXPECT_EQ(dlg.text.GetTextColor(), RGB(200, 0, 0));
        // An empty string measures the control's own text, here "Northing". The bare control has
        // no text to fall back on, hence the zero extent.
        const CSize own = dlg.text.GetTextExtent(CString());
        EXPECT_GT(own.cx, 0);
        EXPECT_GT(own.cy, 0);
        const CSize longer = dlg.text.GetTextExtent(L"Northing and Easting");
        EXPECT_GT(longer.cx, own.cx);
        EXPECT_EQ(dlg.bare.GetTextExtent(CString()), CSize(0, 0));
    });
}
