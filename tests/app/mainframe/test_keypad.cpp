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
        const int* r = run.app->IsLandscape() ? k.landscape : k.portrait;
        return CPoint(sx(r[0]) + sx(r[2]) / 2, sy(r[1]) + sy(r[3]) / 2);
    }
    // Taps the key that types c in the first key set.
    void tap_key(WindowDriver& d, wchar_t c)
    {
        for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i)
            if (CKeyPadDlg::GetKeys()[i].first == c) {
                const CPoint p = key_centre(i);
                d.tap(p.x, p.y);
                return;
            }
        ADD_FAILURE() << "no key for " << static_cast<int>(c);
    }
};

}  // namespace

TEST_F(KeyPadTest, KeyTableHasFortyEightDistinctCharacters)
{
    const CKeyPadDlg::Key* keys = CKeyPadDlg::GetKeys();
    for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
        for (int j = i + 1; j < CKeyPadDlg::kKeyCount; ++j) {
            EXPECT_NE(keys[i].first, keys[j].first) << i << " " << j;
            EXPECT_NE(keys[i].second, keys[j].second) << i << " " << j;
        }
    }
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
    EXPECT_EQ(pad.Run(L"OLD", 0, 0, -1, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"B7");
}

TEST_F(KeyPadTest, DigitsOnlyDropsLettersFromTapsAndHardwareKeys)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        tap_key(d, L'A');
        tap_key(d, L'5');
        d.press('A');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"125");
        d.click(IDC_KEYPAD_OK);
    });
    EXPECT_EQ(pad.Run(L"12", 1, 2, 2, 0), IDOK);
    EXPECT_EQ(pad.GetResult(), L"125");
}

TEST_F(KeyPadTest, SelectionIsReplacedByAKeyAndRemovedByBackspace)
{
    CKeyPadDlg pad;
    run.session.on<CKeyPadDlg>([&](WindowDriver& d) {
        auto* edit = static_cast<CEdit*>(CWnd::FromHandle(d.item(IDC_KEYPAD_EDIT)));
        edit->SetSel(1, 3);
        tap_key(d, L'X');
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"PX45");
        edit->SetSel(1, 2);
        d.click(IDC_KEYPAD_BACKSPACE);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"P45");
        edit->SetSel(3, 3);
        d.click(IDC_KEYPAD_BACKSPACE);
        EXPECT_EQ(d.text(IDC_KEYPAD_EDIT), L"P4");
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
