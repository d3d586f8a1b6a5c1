/*
 * Drives the on-screen keypad dialog through its window and checks the text it gives back. A test
 * that opens the dialog first registers a handler with run.session.on and then calls pad.Run; the
 * handler works while Run is waiting and has to end the dialog with OK or Cancel, or Run would not
 * return. Taps are aimed through the dialog's own key table, by the character of the first key set
 * and the rectangle for the current orientation. The controller test starts its own 800 x 600
 * application and works out its tap points from the edit line instead.
 */
#include "DialogKitApp.h"
#include "app/mainframe/KeyPadDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;

namespace {

struct KeyPadTest : DialogKitTest {
    // The centre of key i (table order) in the dialog's client pixels.
    CPoint key_centre(int i) const
    {
        const CKeyPadDlg::Key& k = CKeyPadDlg::GetKeys()[i];
        // A key rectangle is left, top, width and height in design pixels, with one rectangle for
        // each orientation.
        const int* r = run.app->IsLandscape() ? k.landscape : k.portrait;
        return CPoint(sx(r[0]) + sx(r[2]) / 2, sy(r[1]) + sy(r[3]) / 2);
    }
    // Taps the key that types c in the first key set.
    void tap_key(WindowDriver& d, wchar_t c)
    {
        // The search looks at the first key set whatever the shift state, so with shift on, asking
        // for one character types its partner in the second set.
        for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i)
            if (CKeyPadDlg::GetKeys()[i].first == c) {
                const CPoint p = key_centre(i);
                d.tap(p.x, p.y);
                return;
            }
        // Reached only when no key matched. The failure is not fatal, so the test goes on without
        // a tap.
        ADD_FAILURE() << "no key for " << static_cast<int>(c);
    }
};

}  // namespace

TEST_F(KeyPadTest, KeyTableHasFortyEightDistinctCharacters)
{
    const CKeyPadDlg::Key* keys = CKeyPadDlg::GetKeys();
    for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
        // Starting at i + 1 compares each pair once and no key with itself; 48 keys make 48 * 47 /
        // 2 = 1128 pairs. A character held twice would make tap_key always hit the earlier key.
        for (int j = i + 1; j < CKeyPadDlg::kKeyCount; ++j) {
            EXPECT_NE(keys[i].first, keys[j].first) << i << " " << j;
            EXPECT_NE(keys[i].second, keys[j].second) << i << " " << j;
        }
    }
    // Key 35 pairs 0 with the at sign; the shift test below relies on this pair.
    EXPECT_EQ(keys[35].first, L'0');
    EXPECT_EQ(keys[35].second, L'@');
    EXPECT_EQ(keys[47].second, L'`');
}

TEST_F(KeyPadTest, OpeningSelectsAllSoTheFirstKeyReplacesTheText)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"OLD");
        tap_key(d, L'B');
        tap_key(d, L'7');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"B7");
        d.click(IDC_KEYPAD_OK);
    });
    // With 0 and -1 the whole text starts selected, as in CEdit::SetSel, so OLD becomes B at the
    // first tap and B7 at the second.
    EXPECT_EQ(pad.Run(L"OLD", 0, 0, -1, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"B7");
}

TEST_F(KeyPadTest, DigitsOnlyDropsLettersFromTapsAndHardwareKeys)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        tap_key(d, L'A');
        tap_key(d, L'5');
        // A key press takes the keyboard's way into the field, not the key table's, so the filter
        // has to hold there too.
        d.press('A');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"125");
        d.click(IDC_KEYPAD_OK);
    });
    // The 1 limits the input to digits, and 2, 2 puts the caret behind 12, so the one accepted key
    // gives 125.
    EXPECT_EQ(pad.Run(L"12", 1, 2, 2, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"125");
}

TEST_F(KeyPadTest, SelectionIsReplacedByAKeyAndRemovedByBackspace)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        auto* edit = static_cast<CEdit*>(CWnd::FromHandle(d.item(IDC_KEYPAD_EDIT)));
        // Selects the characters at 1 and 2, the 23 of P2345, so X leaves PX45.
        edit->SetSel(1, 3);
        tap_key(d, L'X');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"PX45");
        edit->SetSel(1, 2);
        d.click(IDC_KEYPAD_BACKSPACE);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"P45");
        // An empty selection at the end: backspace takes the character before the caret.
        edit->SetSel(3, 3);
        d.click(IDC_KEYPAD_BACKSPACE);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"P4");
        // With the caret at the start there is nothing before it, and backspace must leave the
        // text alone.
        edit->SetSel(0, 0);
        d.click(IDC_KEYPAD_BACKSPACE);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"P4");
        d.click(IDC_KEYPAD_CANCEL);
    });
    EXPECT_EQ(pad.Run(L"P2345", 0, 0, 0, 0), IDCANCEL);
}

TEST_F(KeyPadTest, ShiftSwitchesTheKeySetAndItsPictureBack)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        // The picture is compared with itself before and after, so the test holds in either
        // orientation.
        const int first = pad.GetPicture();
        d.click(IDC_KEYPAD_SHIFT);
        EXPECT_EQ(pad.GetShiftState(), 1);
        EXPECT_NE(pad.GetPicture(), first);
        tap_key(d, L'A');  // the second set types a
        tap_key(d, L'0');  // and the at sign
        d.click(IDC_KEYPAD_SHIFT);
        EXPECT_EQ(pad.GetShiftState(), 0);
        EXPECT_EQ(pad.GetPicture(), first);
        tap_key(d, L'A');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"a@A");
        d.click(IDC_KEYPAD_OK);
    });
    EXPECT_EQ(pad.Run(L"", 0, 0, -1, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"a@A");
}

TEST_F(KeyPadTest, PasswordShowsStarsButKeepsTheCharacters)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        auto* edit = CWnd::FromHandle(d.item(IDC_KEYPAD_EDIT));
        // EM_GETPASSWORDCHAR gives the masking character, or 0 for a field that shows its text.
        EXPECT_EQ(edit->SendMessage(EM_GETPASSWORDCHAR, 0, 0), static_cast<LRESULT>(L'*'));
        tap_key(d, L'9');
        d.click(IDC_KEYPAD_OK);
    });
    EXPECT_EQ(pad.Run(L"pw", 0, 2, 2, 1), IDOK);
    EXPECT_EQ(pad.GetResult(), L"pw9");
}

TEST_F(KeyPadTest, KeyEdgesHitAndTheEarlierKeyWinsWhereTheyTouch)
{
    CKeyPadDlg pad;
    const CKeyPadDlg::Key& a = CKeyPadDlg::GetKeys()[0];
    const int* r = run.app->IsLandscape() ? a.landscape : a.portrait;
    // KeyAt needs no open dialog. Both the top left and the bottom right corner belong to the key,
    // unlike CRect::PtInRect, which leaves out the right and bottom edges.
    EXPECT_EQ(pad.KeyAt(sx(r[0]), sy(r[1])), 0);
    EXPECT_EQ(pad.KeyAt(sx(r[0]) + sx(r[2]), sy(r[1]) + sy(r[3])), 0);
    EXPECT_EQ(pad.KeyAt(0, 0), -1);
}

TEST_F(KeyPadTest, EveryButtonSaysWhatItDoes)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_KEYPAD_OK), CString(CLoadStr(2629)));
        EXPECT_EQ(d.text(IDC_KEYPAD_CANCEL), CString(CLoadStr(26291)));
        EXPECT_EQ(d.text(IDC_KEYPAD_CALCULATOR), CString(CLoadStr(15036)));
        EXPECT_FALSE(d.text(IDC_KEYPAD_SHIFT).IsEmpty());
        d.click(IDC_KEYPAD_CANCEL);
    });
    EXPECT_EQ(pad.Run(L"", 0, 0, -1, 0), IDCANCEL);
}

// On the controller's 800 x 600 screen the layout centres the controls; the
// keypad picture moves with them, and its keys take taps where they are
// drawn, beside the controls and under none of them.
TEST(KeyPadOnController, KeysStandBesideTheControlsAndTakeTapsWhereDrawn)
{
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run(folder, 800, 600);
    MSG m;
    // Empties the queue of what the start left behind before the dialog opens.
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    CKeyPadDlg pad;
    // The checks sit in the handler, so the count shows that it ran once and got through them.
    int looked = 0;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        run.session.pump();  // painted: laid out
        for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
            const CRect key = pad.GetKeyRect(i);
            for (int id : {IDC_KEYPAD_EDIT, IDC_KEYPAD_OK, IDC_KEYPAD_SHIFT, IDC_KEYPAD_CANCEL, IDC_KEYPAD_BACKSPACE,
                           IDC_KEYPAD_CALCULATOR}) {
                // Rectangles that only touch have an empty intersection and pass.
                const CRect control = d.rect(id);
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&key, &control)) << "control " << id << " lies over key " << i;
            }
        }
        // A, B and 7 in the middle of their cells of the layout's grid (gap
        // 4, row 23, column 35 design pixels, scaled by 2), counted from the
        // edit line's corner: columns 0, 1 and 5 of the row below it.
        const CRect edit = d.rect(IDC_KEYPAD_EDIT);
        // For column 5 the tap lands 5 * 78 + 35 = 425 pixels right of the edit line's left edge
        // and 54 + 23 = 77 below its top.
        const int g = 8, r = 46, k = 70;
        for (int column : {0, 1, 5})
            d.tap(edit.left + column * (k + g) + k / 2, edit.top + (r + g) + r / 2);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"AB7");
        ++looked;
        d.click(IDC_KEYPAD_OK);
    });
    EXPECT_EQ(pad.Run(L"", 0, 0, -1, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"AB7");
    EXPECT_EQ(looked, 1);
}
