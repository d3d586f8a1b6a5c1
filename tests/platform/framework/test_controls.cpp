// Combo boxes, list boxes, multi-line edits, scroll bars and owner-drawn
// buttons: what they send their parent when used and when set in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw/Canvas.h"
#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "framework/MessageBoxDialog.h"
#include "framework/TestDriver.h"
#include "framework/mouse_wheel.h"
#include "framework/controls.h"
#include "framework/input.h"

#include "TemplateItem.h"

namespace {

using kv::ui::DialogItem;
using kv::ui::DialogTemplate;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

enum : int {
    IDD_CONTROLS = 910,
    IDC_FIELD = 2001,
    IDC_LIST_COMBO = 2002,
    IDC_EDIT_COMBO = 2003,
    IDC_LIST = 2004,
    IDC_MULTI = 2005,
    IDC_BAR = 2006,
    IDC_DRAWN = 2007,
    IDC_NOTES = 2008,
};

using kvtest::item;

DialogTemplate controls_template() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 240;
    t.cy = 300;
    t.caption = L"Controls";
    t.items = {
        item(L"EDIT", IDC_FIELD, L"", WS_TABSTOP | WS_BORDER, 5, 5, 100, 16),
        item(L"COMBOBOX", IDC_LIST_COMBO, L"", WS_TABSTOP | CBS_DROPDOWNLIST, 5, 25, 100, 80),
        item(L"COMBOBOX", IDC_EDIT_COMBO, L"", WS_TABSTOP | CBS_DROPDOWN, 120, 25, 100, 80),
        item(L"LISTBOX", IDC_LIST, L"", WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 5, 50, 100, 45),
        item(L"LISTBOX", IDC_MULTI, L"", WS_TABSTOP | LBS_MULTIPLESEL, 120, 50, 100, 45),
        item(L"SCROLLBAR", IDC_BAR, L"", SBS_VERT, 220, 100, 15, 100),
        item(L"BUTTON", IDC_DRAWN, L"Drawn", WS_TABSTOP | BS_OWNERDRAW, 5, 100, 60, 20),
        item(L"EDIT", IDC_NOTES, L"", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 125, 200, 50),
        item(L"BUTTON", IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 270, 60, 20),
        item(L"BUTTON", IDCANCEL, L"Cancel", WS_TABSTOP, 80, 270, 60, 20),
    };
    return t;
}

class CDrawnButton : public CButton {
public:
    int draws = 0;
    UINT lastState = 0;
    void DrawItem(LPDRAWITEMSTRUCT di) override {
        ++draws;
        lastState = di->itemState;
        EXPECT_EQ(di->CtlType, static_cast<UINT>(ODT_BUTTON));
        EXPECT_NE(di->hDC, nullptr);
    }
};

// Records every notification from the controls, as "id:code".
class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(IDD_CONTROLS) {}
    std::vector<std::string> events;
    int m_listIndex = 1;
    CString m_editText = L"Cu";
    CString m_listText = L"Beta";
    CDrawnButton m_drawn;
    bool fillInInit = true;

    std::vector<std::string> events_of(int id) const {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(id) + ":";
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }

protected:
    BOOL OnInitDialog() override {
        if (fillInInit) {
            auto* lc = static_cast<CComboBox*>(GetDlgItem(IDC_LIST_COMBO));
            for (const wchar_t* s : {L"Metres", L"Feet", L"US feet", L"Links", L"Chains", L"Yards", L"Rods"})
            {
                const int i = lc->AddString(s);
                lc->SetItemData(i, static_cast<DWORD_PTR>(lc->GetCount() * 10));
            }
            auto* ec = static_cast<CComboBox*>(GetDlgItem(IDC_EDIT_COMBO));
            for (const wchar_t* s : {L"Copper", L"Iron", L"Cupro"}) ec->AddString(s);
            auto* lb = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
            for (const wchar_t* s : {L"Gamma", L"alpha", L"Beta"}) lb->AddString(s);
            auto* mb = static_cast<CListBox*>(GetDlgItem(IDC_MULTI));
            for (const wchar_t* s : {L"one", L"two", L"three"}) mb->AddString(s);
            SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
            ::SetScrollInfo(GetDlgItem(IDC_BAR)->m_hWnd, SB_CTL, &si, TRUE);
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_DRAWN, m_drawn);
        DDX_CBIndex(pDX, IDC_LIST_COMBO, m_listIndex);
        DDX_CBString(pDX, IDC_EDIT_COMBO, m_editText);
        DDX_LBString(pDX, IDC_LIST, m_listText);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (lParam) events.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        if (lParam && LOWORD(wParam) == IDC_FIELD && HIWORD(wParam) == EN_KILLFOCUS && onFieldLeft) onFieldLeft();
        return CDialog::OnCommand(wParam, lParam);
    }

public:
    // Runs when the field has lost the focus.
    std::function<void()> onFieldLeft;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_VSCROLL)
            events.push_back(std::to_string(GetDlgCtrlIDOf(lParam)) + ":scroll" + std::to_string(LOWORD(wParam)));
        return CDialog::WindowProc(message, wParam, lParam);
    }
    static int GetDlgCtrlIDOf(LPARAM lParam) { return ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)); }
};

std::string code(int c) { return std::to_string(c); }

class Controls : public ::testing::Test {
protected:
    void SetUp() override { kv::ui::add_dialog_template(IDD_CONTROLS, controls_template()); }
    void TearDown() override {
        kv::ui::remove_dialog_template(IDD_CONTROLS);
        kv::draw::release_font_caches();
    }
    CWinApp app;
    Session session;
};

TEST_F(Controls, DropDownListChoosesByTapAndSetCurSelStaysQuiet) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_LIST_COMBO));
        EXPECT_EQ(combo->GetCurSel(), 1) << "DDX_CBIndex loaded it";
        EXPECT_EQ(d.text(IDC_LIST_COMBO), L"Feet");
        EXPECT_TRUE(dlg.events_of(IDC_LIST_COMBO).empty()) << "SetCurSel sends no CBN_SELCHANGE";
        CRect r = d.rect(IDC_LIST_COMBO);
        EXPECT_LE(r.Height(), 30) << "the field is one row; the template height is the dropped list";

        d.choose(IDC_LIST_COMBO, L"Rods");  // the last item: scrolled into view
        EXPECT_EQ(d.selected_text(IDC_LIST_COMBO), L"Rods");
        EXPECT_EQ(d.text(IDC_LIST_COMBO), L"Rods");
        EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), 70u);
        EXPECT_FALSE(combo->GetDroppedState());
        EXPECT_EQ(dlg.events_of(IDC_LIST_COMBO),
                  (std::vector<std::string>{code(CBN_SETFOCUS), code(CBN_DROPDOWN), code(CBN_SELENDOK),
                                            code(CBN_CLOSEUP), code(CBN_SELCHANGE)}));
        EXPECT_EQ(d.focus_id(), IDC_LIST_COMBO);

        // Keys: Down moves to the next item and tells the parent.
        dlg.events.clear();
        combo->SetCurSel(0);
        d.press(VK_DOWN);
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(dlg.events_of(IDC_LIST_COMBO), std::vector<std::string>{code(CBN_SELCHANGE)});

        // Opened, Escape closes without choosing and Enter does not end the dialog.
        dlg.events.clear();
        combo->ShowDropDown(TRUE);
        d.press(VK_DOWN);
        d.press(VK_ESCAPE);
        EXPECT_TRUE(d.exists());
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(dlg.events_of(IDC_LIST_COMBO),
                  (std::vector<std::string>{code(CBN_DROPDOWN), code(CBN_SELENDCANCEL), code(CBN_CLOSEUP)}));
        combo->ShowDropDown(TRUE);
        d.press(VK_DOWN);
        d.press(VK_RETURN);
        EXPECT_TRUE(d.exists());
        EXPECT_EQ(combo->GetCurSel(), 2);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_listIndex, 2);
}

// The program's dialogs and bars take Escape and Enter for their own
// buttons before any control sees them; an open list still answers both,
// in its drop-down and its editable form alike.
class CKeyTakingDlg : public CControlsDlg {
public:
    int taken = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
            ++taken;
            return TRUE;
        }
        return CControlsDlg::PreTranslateMessage(pMsg);
    }
};

TEST_F(Controls, AnOpenListAnswersEscapeAndEnterBeforeTheDialogAroundIt) {
    CKeyTakingDlg dlg;
    session.on<CKeyTakingDlg>([&](WindowDriver& d) {
        for (int id : {IDC_LIST_COMBO, IDC_EDIT_COMBO}) {
            SCOPED_TRACE(id);
            auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(id));
            ::SetFocus(d.item(id));
            combo->SetCurSel(0);
            combo->ShowDropDown(TRUE);
            ASSERT_TRUE(combo->GetDroppedState());
            d.press(VK_DOWN);
            d.press(VK_ESCAPE);
            EXPECT_FALSE(combo->GetDroppedState()) << "Escape closes the open list";
            EXPECT_EQ(combo->GetCurSel(), 0) << "and chooses nothing";
            combo->ShowDropDown(TRUE);
            d.press(VK_DOWN);
            d.press(VK_RETURN);
            EXPECT_FALSE(combo->GetDroppedState());
            EXPECT_EQ(combo->GetCurSel(), 1) << "Enter takes the row";
            // Closed, the keys are the dialog's again.
            const int before = dlg.taken;
            d.press(VK_ESCAPE);
            EXPECT_EQ(dlg.taken, before + 1);
        }
        EXPECT_TRUE(d.exists());
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Controls, DropDownHasARealEditWhoseChangesComeFromTheCombo) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_EDIT_COMBO));
        CWnd* edit = combo->GetDlgItem(KV_COMBO_EDIT_ID);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(combo->GetCurSel(), 2) << "DDX_CBString found \"Cupro\" by its start";
        EXPECT_EQ(d.text(IDC_EDIT_COMBO), L"Cu") << "the text stays as loaded";

        d.type(IDC_EDIT_COMBO, L"Tin");
        EXPECT_EQ(d.focus_id(), IDC_EDIT_COMBO);
        EXPECT_EQ(::GetFocus(), edit->m_hWnd);
        EXPECT_EQ(d.text(IDC_EDIT_COMBO), L"Tin");
        const auto ev = dlg.events_of(IDC_EDIT_COMBO);
        ASSERT_GE(ev.size(), 7u);
        EXPECT_EQ(ev[0], code(CBN_SETFOCUS));
        EXPECT_EQ(ev[1], code(CBN_EDITUPDATE));
        EXPECT_EQ(ev[2], code(CBN_EDITCHANGE));

        // Choosing an item puts its text in the edit, as no edit change.
        dlg.events.clear();
        d.choose(IDC_EDIT_COMBO, L"iron");
        EXPECT_EQ(d.text(IDC_EDIT_COMBO), L"Iron");
        EXPECT_EQ(dlg.events_of(IDC_EDIT_COMBO),
                  (std::vector<std::string>{code(CBN_DROPDOWN), code(CBN_SELENDOK), code(CBN_CLOSEUP),
                                            code(CBN_SELCHANGE)}));
        // Tab leaves the combo box (from its inner edit) for the next control.
        dlg.events.clear();
        d.press(VK_TAB);
        EXPECT_EQ(d.focus_id(), IDC_LIST);
        EXPECT_EQ(dlg.events_of(IDC_EDIT_COMBO), std::vector<std::string>{code(CBN_KILLFOCUS)});
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_editText, L"Iron");
}

TEST_F(Controls, TheFieldLosesTheFocusBeforeTheComboOpens) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        d.type(IDC_FIELD, L"x");
        dlg.events.clear();
        d.choose(IDC_LIST_COMBO, L"Links");
        ASSERT_GE(dlg.events.size(), 3u);
        EXPECT_EQ(dlg.events[0], std::to_string(IDC_FIELD) + ":" + code(EN_KILLFOCUS));
        EXPECT_EQ(dlg.events[1], std::to_string(IDC_LIST_COMBO) + ":" + code(CBN_SETFOCUS));
        EXPECT_EQ(dlg.events[2], std::to_string(IDC_LIST_COMBO) + ":" + code(CBN_DROPDOWN));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// What a field's lose-focus check leaves for after the tap runs once the
// tap has ended, after the tapped button's click, never in its middle; with
// no tap under way (the focus moved by Tab) it runs at once.
TEST_F(Controls, WhatATapSetsWaitingRunsAfterTheTapsClick) {
    CControlsDlg dlg;
    dlg.onFieldLeft = [&] {
        kv::ui::after_press([&] {
            dlg.events.push_back("after");
            EXPECT_GE(::GetKeyState(VK_LBUTTON), 0) << "the finger is up";
        });
        dlg.events.push_back("left");
    };
    session.on<CControlsDlg>([&](WindowDriver& d) {
        d.type(IDC_FIELD, L"x");
        dlg.events.clear();
        d.click(IDC_DRAWN);
        const std::vector<std::string> tapped = {std::to_string(IDC_FIELD) + ":" + code(EN_KILLFOCUS), "left",
                                                 std::to_string(IDC_DRAWN) + ":" + code(BN_CLICKED), "after"};
        EXPECT_EQ(dlg.events, tapped);

        d.type(IDC_FIELD, L"y");
        dlg.events.clear();
        d.press(VK_TAB);
        ASSERT_GE(dlg.events.size(), 3u);
        EXPECT_EQ(dlg.events[1], "after") << "no tap under way: at once";
        EXPECT_EQ(dlg.events[2], "left");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A field left with Tab whose lose-focus check shows a box (which takes the
// focus) and then takes the focus back: the control Tab was heading for never
// had the focus, and its own lose-focus check must not run for it (one that
// rewrote the dialog's fields would overwrite the refused entry).
TEST_F(Controls, AControlTheFocusOnlyPassedThroughIsNotToldItLostIt) {
    CControlsDlg dlg;
    bool refusing = true;
    dlg.onFieldLeft = [&] {
        if (!refusing) return;
        refusing = false;
        dlg.GetDlgItem(IDCANCEL)->SetFocus();  // the box's button
        dlg.GetDlgItem(IDC_FIELD)->SetFocus();  // the field back
    };
    session.on<CControlsDlg>([&](WindowDriver& d) {
        d.type(IDC_FIELD, L"abc");
        dlg.events.clear();
        d.press(VK_TAB);
        EXPECT_EQ(d.focus_id(), IDC_FIELD);
        EXPECT_EQ(d.text(IDC_FIELD), L"abc");
        EXPECT_TRUE(dlg.events_of(IDC_LIST_COMBO).empty()) << "Tab's target was neither focused nor left";
        dlg.onFieldLeft = nullptr;
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A tap as the screen delivers it: the press and the lift are both queued
// before the program takes the press, so whatever runs a message loop while
// the press is handled (a box) takes the lift.
void screen_tap(Session& session, WindowDriver& d, int id) {
    CRect r = d.rect(id);
    POINT at = r.CenterPoint();
    ::ClientToScreen(d.hwnd(), &at);
    kv::ui::post_mouse_input(WM_LBUTTONDOWN, MK_LBUTTON, at);
    kv::ui::post_mouse_input(WM_LBUTTONUP, 0, at);
    session.pump();
}

int clicks_of(const CControlsDlg& dlg, int id) {
    const std::vector<std::string> ev = dlg.events_of(id);
    return static_cast<int>(std::count(ev.begin(), ev.end(), code(BN_CLICKED)));
}

// A tap on a button presses it once, whatever the lose-focus check of the
// field it leaves does with the focus, unless the field refused its entry
// and took the focus back (the surveyor corrects it before anything acts on
// it) or the check took the button away. Either way the tap ends: the
// button does not keep the mouse, and the next tap is its own.
TEST_F(Controls, ATapOnAButtonPressesItOnceUnlessTheFieldItLeavesRefusedItsEntry) {
    enum Then { MoveTo, Disable, Hide };
    const struct {
        const char* what;
        Then then;
        int to;  // MoveTo: the control the check gives the focus to; 0 none
        int clicks;
    } cases[] = {
        {"the check moves the focus on to the list", MoveTo, IDC_LIST, 1},
        {"the check moves it on into a combo box's edit", MoveTo, IDC_EDIT_COMBO, 1},
        {"the check leaves it with no control", MoveTo, 0, 1},
        {"the check leaves it on the button", MoveTo, IDC_DRAWN, 1},
        {"the field refuses its entry and takes the focus back", MoveTo, IDC_FIELD, 0},
        {"the check disables the button", Disable, 0, 0},
        {"the check hides the button", Hide, 0, 0},
    };
    for (const bool fromScreen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromScreen ? ", lift queued with the press" : ""));
            CControlsDlg dlg;
            int checks = 0;
            dlg.onFieldLeft = [&] {
                ++checks;
                CWnd* button = dlg.GetDlgItem(IDC_DRAWN);
                if (c.then == Disable) button->EnableWindow(FALSE);
                if (c.then == Hide) button->ShowWindow(SW_HIDE);
                if (c.then != MoveTo) return;
                if (c.to == IDC_EDIT_COMBO)
                    ::SetFocus(::GetWindow(dlg.GetDlgItem(IDC_EDIT_COMBO)->m_hWnd, GW_CHILD));
                else if (c.to)
                    dlg.GetDlgItem(c.to)->SetFocus();
                else
                    ::SetFocus(nullptr);
            };
            session.on<CControlsDlg>([&](WindowDriver& d) {
                d.type(IDC_FIELD, L"abc");
                dlg.events.clear();
                if (fromScreen)
                    screen_tap(session, d, IDC_DRAWN);
                else
                    d.click(IDC_DRAWN);
                EXPECT_EQ(checks, 1);
                EXPECT_EQ(clicks_of(dlg, IDC_DRAWN), c.clicks);
                EXPECT_EQ(::GetCapture(), nullptr) << "the tap has ended";
                EXPECT_GE(::GetKeyState(VK_LBUTTON), 0);
                if (c.to == IDC_FIELD) {
                    EXPECT_EQ(d.focus_id(), IDC_FIELD);
                    EXPECT_EQ(d.text(IDC_FIELD), L"abc") << "the refused entry stays for correcting";
                }
                // The next tap on the button is pressed once, the field's
                // check passing.
                dlg.onFieldLeft = nullptr;
                CWnd* button = dlg.GetDlgItem(IDC_DRAWN);
                button->EnableWindow(TRUE);
                button->ShowWindow(SW_SHOW);
                dlg.events.clear();
                d.click(IDC_DRAWN);
                EXPECT_EQ(clicks_of(dlg, IDC_DRAWN), 1) << "the next tap";
                d.click(IDCANCEL);
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
    }
}

// A field whose lose-focus check tells its refusal in a box: the tapped
// button does not act, one tap on the box's OK closes it (the box's own
// button taking the focus does not run the field's check again), the field
// has the focus back with its entry, and the button's next tap is its own.
// A box that only informs (the focus not taken back) ended the tap under way
// as it opened: the button does not act, and does not keep the mouse.
TEST_F(Controls, ABoxShownByAFieldsCheckClosesWithOneTapOnItsOk) {
    for (const bool fromScreen : {false, true}) {
        for (const bool refuses : {true, false}) {
            SCOPED_TRACE(std::string(refuses ? "the field refuses" : "the box only informs") +
                         (fromScreen ? ", lift queued with the press" : ""));
            CControlsDlg dlg;
            int checks = 0;
            std::vector<int> answers;
            dlg.onFieldLeft = [&] {
                ++checks;
                kv::msgbox::Request r;
                r.text = L"Type a number.";
                r.caption = L"Entry";
                r.type = MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
                answers.push_back(kv::ui::ShowMessageBoxDialog(r));
                if (refuses) dlg.GetDlgItem(IDC_FIELD)->SetFocus();
            };
            session.on<CControlsDlg>([&](WindowDriver& d) {
                d.type(IDC_FIELD, L"abc");
                dlg.events.clear();
                // OK is not the box's default: the tap, not the focus, answers.
                session.on_title(L"Entry", [&](WindowDriver& box) { screen_tap(session, box, IDOK); });
                if (fromScreen)
                    screen_tap(session, d, IDC_DRAWN);
                else
                    d.click(IDC_DRAWN);
                EXPECT_EQ(answers, std::vector<int>{IDOK}) << "one tap on OK answered the box";
                EXPECT_EQ(checks, 1) << "the box's OK taking the focus ran the field's check again";
                EXPECT_EQ(clicks_of(dlg, IDC_DRAWN), 0);
                EXPECT_EQ(::GetCapture(), nullptr);
                if (refuses) {
                    EXPECT_EQ(d.focus_id(), IDC_FIELD);
                    EXPECT_EQ(d.text(IDC_FIELD), L"abc");
                }
                dlg.onFieldLeft = nullptr;
                dlg.events.clear();
                screen_tap(session, d, IDC_DRAWN);
                EXPECT_EQ(clicks_of(dlg, IDC_DRAWN), 1) << "the next tap";
                d.click(IDCANCEL);
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
    }
}

TEST_F(Controls, ListBoxesSortSelectAndNotify) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        auto* list = static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST));
        CString t;
        list->GetText(0, t);
        EXPECT_EQ(t, L"alpha") << "sorted without regard to case";
        EXPECT_EQ(list->GetCurSel(), 1) << "DDX_LBString selected Beta";
        EXPECT_TRUE(dlg.events_of(IDC_LIST).empty());

        d.select(IDC_LIST, L"Gamma");
        EXPECT_EQ(list->GetCurSel(), 2);
        EXPECT_EQ(dlg.events_of(IDC_LIST), (std::vector<std::string>{code(LBN_SETFOCUS), code(LBN_SELCHANGE)}));
        dlg.events.clear();
        d.press(VK_UP);
        EXPECT_EQ(d.selected_text(IDC_LIST), L"Beta");
        EXPECT_EQ(dlg.events_of(IDC_LIST), std::vector<std::string>{code(LBN_SELCHANGE)});

        // Search wraps after the start; deleting above the selection moves it.
        EXPECT_EQ(list->FindString(1, L"AL"), 0);
        EXPECT_EQ(list->FindStringExact(-1, L"gamma"), 2);
        EXPECT_EQ(list->FindString(-1, L"zeta"), LB_ERR);
        EXPECT_EQ(list->DeleteString(0), 2);
        EXPECT_EQ(list->GetCurSel(), 0);
        EXPECT_EQ(list->DeleteString(7), LB_ERR);

        // Multiple selection: each tap toggles its item.
        auto* multi = static_cast<CListBox*>(dlg.GetDlgItem(IDC_MULTI));
        d.select(IDC_MULTI, L"two");
        d.select(IDC_MULTI, L"one");
        d.select(IDC_MULTI, L"two");
        EXPECT_EQ(multi->GetSelCount(), 1);
        int sel[4] = {};
        EXPECT_EQ(multi->GetSelItems(4, sel), 1);
        EXPECT_EQ(sel[0], multi->FindStringExact(-1, L"one"));
        EXPECT_EQ(multi->SetCurSel(0), LB_ERR);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_listText, L"Beta");
}

TEST_F(Controls, ScrollBarReportsTapsAndKeepsItsPositionInRange) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        HWND bar = d.item(IDC_BAR);
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 50);
        const CRect r = d.rect(IDC_BAR);
        d.tap(r.CenterPoint().x, r.bottom - 3);  // the down arrow
        d.tap(r.CenterPoint().x, r.top + 3);     // the up arrow
        EXPECT_EQ(dlg.events_of(IDC_BAR),
                  (std::vector<std::string>{"scroll" + code(SB_LINEDOWN), "scroll" + code(SB_ENDSCROLL),
                                            "scroll" + code(SB_LINEUP), "scroll" + code(SB_ENDSCROLL)}));
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 50) << "the parent moves the bar, not the tap";
        ::SetScrollPos(bar, SB_CTL, 500, TRUE);
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 91) << "the last page starts at max - page + 1";
        ::SetScrollPos(bar, SB_CTL, -5, TRUE);
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 0);
        EXPECT_EQ(::GetScrollPos(d.item(IDC_LIST), SB_CTL), 0) << "not a scroll bar";
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A wheel turn over the bar, or over a window of the dialog that takes no
// turn itself (a button), scrolls the dialog's bar three lines a notch, as
// its arrows do; a bar with nothing to scroll lets the turn go on.
TEST_F(Controls, TheWheelWorksTheDialogsScrollBarFromAnywhereOnIt) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        HWND bar = d.item(IDC_BAR);
        auto turn = [&](HWND over, int notches) {
            dlg.events.clear();
            ::SendMessage(over, WM_MOUSEWHEEL,
                          MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))), 0);
            return dlg.events_of(IDC_BAR);
        };
        const std::string down = "scroll" + code(SB_LINEDOWN), up = "scroll" + code(SB_LINEUP),
                          end = "scroll" + code(SB_ENDSCROLL);
        EXPECT_EQ(turn(bar, -1), (std::vector<std::string>{down, down, down, end})) << "over the bar, towards the user";
        EXPECT_EQ(turn(d.item(IDOK), 1), (std::vector<std::string>{up, up, up, end})) << "over a button";
        EXPECT_EQ(turn(d.hwnd(), -1), (std::vector<std::string>{down, down, down, end})) << "over the dialog";
        // Everything shown: nothing for the bar to do.
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
        ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
        EXPECT_TRUE(turn(d.item(IDOK), -1).empty());
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Controls, OwnerDrawnButtonDrawsThroughItsObjectAndMultiLineEditsKeepLines) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        EXPECT_GE(dlg.m_drawn.draws, 1) << "painted when the dialog was first painted";
        const int before = dlg.m_drawn.draws;
        d.click(IDC_DRAWN);
        EXPECT_GT(dlg.m_drawn.draws, before);
        EXPECT_EQ(dlg.events_of(IDC_DRAWN), std::vector<std::string>{code(BN_CLICKED)});

        d.type(IDC_NOTES, L"ab");
        d.press(VK_RETURN);  // the edit wants Enter: a new line, not OK
        ASSERT_TRUE(d.exists());
        d.type(L"cde");
        auto* notes = static_cast<CEdit*>(dlg.GetDlgItem(IDC_NOTES));
        EXPECT_EQ(d.text(IDC_NOTES), L"ab\r\ncde");
        EXPECT_EQ(notes->GetLineCount(), 2);
        EXPECT_EQ(notes->LineIndex(1), 4);
        EXPECT_EQ(notes->LineFromChar(5), 1);
        EXPECT_EQ(notes->LineLength(0), 2);
        EXPECT_EQ(notes->LineLength(5), 3);
        wchar_t line[8] = {};
        EXPECT_EQ(notes->GetLine(1, line, 2), 2);
        EXPECT_EQ(std::wstring(line, 2), L"cd");
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A field is tapped to be typed over: the tap selects what it holds, so the
// first key replaces the old value; a second tap into the field being typed
// in goes to the end of the text; Ctrl+A selects the whole text and types
// nothing.
TEST_F(Controls, ATapSelectsTheFieldsTextAndCtrlASelectsItWithoutTypingA) {
    CControlsDlg dlg;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        auto* field = static_cast<CEdit*>(dlg.GetDlgItem(IDC_FIELD));
        field->SetWindowText(L"512.345");
        const CRect notes = d.rect(IDC_NOTES);
        d.tap(notes.CenterPoint().x, notes.CenterPoint().y);
        ASSERT_EQ(d.focus_id(), IDC_NOTES);

        auto selection = [&] {
            int a = -1, b = -1;
            field->GetSel(a, b);
            return std::pair<int, int>(a, b);
        };
        const CRect r = d.rect(IDC_FIELD);
        d.tap(r.CenterPoint().x, r.CenterPoint().y);
        EXPECT_EQ(d.focus_id(), IDC_FIELD);
        EXPECT_EQ(selection(), std::make_pair(0, 7)) << "the old value is selected by the tap";
        d.type(L"9");
        EXPECT_EQ(d.text(IDC_FIELD), L"9");

        d.tap(r.CenterPoint().x, r.CenterPoint().y);
        EXPECT_EQ(selection(), std::make_pair(1, 1)) << "a tap into the focused field goes to the end";
        d.type(L"8");
        EXPECT_EQ(d.text(IDC_FIELD), L"98");

        d.press('A', false, true);
        EXPECT_EQ(d.text(IDC_FIELD), L"98") << "Ctrl+A types nothing";
        EXPECT_EQ(selection(), std::make_pair(0, 2));
        d.press('A');
        EXPECT_EQ(d.text(IDC_FIELD), L"a") << "A alone types";
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A combo box that takes over its edit part when the edit first asks for its
// colours, and a static that answers its own colour request.
class CTakeOverCombo : public CComboBox {
public:
    CEdit m_entry;
    int asks = 0;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        ++asks;
        if (nCtlColor == CTLCOLOR_EDIT && !m_entry.m_hWnd) m_entry.SubclassWindow(pWnd->m_hWnd);
        return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTakeOverCombo, CComboBox)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class COwnColourStatic : public CStatic {
public:
    int asks = 0;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
        ++asks;
        EXPECT_EQ(nCtlColor, static_cast<UINT>(CTLCOLOR_STATIC));
        pDC->SetBkMode(TRANSPARENT);
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnColourStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(Controls, ControlsAskForTheirColoursWhenPainted) {
    CControlsDlg dlg;
    CTakeOverCombo combo;
    COwnColourStatic label;
    session.on<CControlsDlg>([&](WindowDriver& d) {
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_EDIT_COMBO, &dlg));
        ASSERT_TRUE(label.Create(L"Label", WS_VISIBLE, CRect(200, 500, 300, 530), &dlg, 2100));
        combo.GetDlgItem(KV_COMBO_EDIT_ID)->Invalidate();
        session.pump();
        EXPECT_GE(combo.asks, 1);
        EXPECT_EQ(combo.m_entry.m_hWnd, combo.GetDlgItem(KV_COMBO_EDIT_ID)->m_hWnd) << "the edit part was taken over";
        EXPECT_GE(label.asks, 1) << "the static's reflected handler answered";
        d.type(IDC_EDIT_COMBO, L"Lead");
        EXPECT_EQ(d.text(IDC_EDIT_COMBO), L"Lead");
        combo.m_entry.UnsubclassWindow();
        combo.UnsubclassWindow();
        label.DestroyWindow();
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
