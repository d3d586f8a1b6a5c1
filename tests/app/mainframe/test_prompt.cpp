#include "DialogKitApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::DialogKitTest;

namespace {
using PromptTest = DialogKitTest;
}

TEST_F(PromptTest, AskYesNoGivesOneForYesAndZeroForNo)
{
    const struct {
        int button, result;
    } cases[] = {{IDOK, 1}, {IDCANCEL, 0}};
    for (const auto& c : cases) {
        CPrompt prompt(L"Stake", 4);
        run.session.on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(d.template_id(), IDD_PROMPT);
            EXPECT_EQ(d.text(IDOK), CString(CLoadStr(24061)));
            EXPECT_EQ(d.text(IDCANCEL), CString(CLoadStr(24062)));
            EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), L"Store the point?");
            // Yes was asked to be the default: it has the focus.
            EXPECT_EQ(d.focus_id(), IDOK);
            d.click(c.button);
        });
        EXPECT_EQ(prompt.AskYesNo(L"Store the point?", 1), c.result);
    }
}

TEST_F(PromptTest, CallerCaptionsAndDefaultNo)
{
    CPrompt prompt(L"Stake", 4);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDOK), L"Replace");
        EXPECT_EQ(d.text(IDCANCEL), L"Keep");
        EXPECT_EQ(d.focus_id(), IDCANCEL);
        d.press(VK_ESCAPE);
        EXPECT_TRUE(d.exists());
        d.press(VK_RETURN);  // on the focused Cancel button
        run.session.pump();
    });
    EXPECT_EQ(prompt.AskYesNo(L"Replace it?", 0, CString(), L"Replace", L"Keep"), 0);
}

TEST_F(PromptTest, MessageAndNoticeShowOneButtonInTheCancelPlace)
{
    {
        CPrompt prompt(L"Kestrova", 4);
        run.session.on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(prompt.GetOkButton(), nullptr);
            EXPECT_EQ(d.text(IDCANCEL), prompt.GetDefaultText1());
            d.click(IDCANCEL);
        });
        prompt.ShowMessage(L"Point stored.");
    }
    {
        CPrompt prompt(L"Kestrova", 4);
        run.session.on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(prompt.GetOkButton(), nullptr);
            EXPECT_EQ(d.text(IDCANCEL), CString(CLoadStr(24064)));
            d.click(IDCANCEL);
        });
        prompt.ShowNotice(L"Battery low.");
    }
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

TEST_F(PromptTest, CheckBoxIsPresetAndReadBack)
{
    CPrompt prompt(L"Kestrova", 4);
    prompt.SetCheck(1);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDC_XG_CHECK));
        EXPECT_EQ(d.text(IDC_XG_CHECK), L"Do not ask again");
        EXPECT_TRUE(d.is_checked(IDC_XG_CHECK));
        d.check(IDC_XG_CHECK, false);
        d.click(IDOK);
    });
    EXPECT_EQ(prompt.AskYesNo(L"Delete?", 1, L"Do not ask again"), 1);
    EXPECT_EQ(prompt.GetCheck(), 0);
}

TEST_F(PromptTest, WithoutCheckCaptionTheBoxStaysHidden)
{
    CPrompt prompt(L"Kestrova", 4);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_visible(IDC_XG_CHECK));
        d.click(IDOK);
    });
    EXPECT_EQ(prompt.AskOkCancel(L"Continue?"), 1);
}

TEST_F(PromptTest, LongMessageScrollsInTheReadOnlyFieldShortOneIsPlain)
{
    CString longText;
    for (int i = 0; i < 80; ++i)
        longText.AppendFormat(L"Line %d of the report\n", i + 1);
    const struct {
        CString text;
        bool scrolled;
    } cases[] = {{L"Short message", false}, {longText, true}};
    for (const auto& c : cases) {
        CPrompt prompt(L"Kestrova", 4);
        run.session.on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(d.is_visible(IDC_PROMPT_LONG_MESSAGE), c.scrolled);
            EXPECT_EQ(d.is_visible(IDC_PROMPT_MESSAGE), !c.scrolled);
            if (c.scrolled) {
                EXPECT_EQ(d.text(IDC_PROMPT_LONG_MESSAGE).Left(22), L"Line 1 of the report\r\n");
                // Read-only: typing changes nothing.
                d.type(IDC_PROMPT_LONG_MESSAGE, L"x");
                EXPECT_EQ(d.text(IDC_PROMPT_LONG_MESSAGE).Left(6), L"Line 1");
            }
            d.click(IDCANCEL);
        });
        prompt.ShowMessage(c.text);
    }
}

TEST_F(PromptTest, AskTextAcceptsWithEnterAndKeepsTheLimit)
{
    CPrompt prompt(L"Kestrova", 4);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDC_PROMPT_INPUT));
        EXPECT_EQ(d.focus_id(), IDC_PROMPT_INPUT);
        EXPECT_EQ(d.text(IDC_PROMPT_INPUT), L"CP1");
        // The input field's top is a third of the free height below the top
        // margin.
        CRect client;
        d.wnd()->GetClientRect(&client);
        const int top = sy(20);
        const int H = client.bottom - sy(32) - top;
        EXPECT_EQ(d.rect(IDC_PROMPT_INPUT).top, top + sy(5) + H / 3);
        d.press(VK_ESCAPE);
        EXPECT_TRUE(d.exists());
        d.type(IDC_PROMPT_INPUT, L"CONTROL-POINT-77");
        d.press(VK_RETURN);
        run.session.pump();
    });
    EXPECT_EQ(prompt.AskText(L"Point name", L"CP1", 8), 1);
    EXPECT_EQ(prompt.GetInputText(), L"CONTROL-");
}

TEST_F(PromptTest, ThirdButtonEndsWithItsCommand)
{
    CPrompt prompt(L"Kestrova", 4);
    prompt.SetExtraButton(L"Both", 0, 0);
    run.session.on<CPrompt>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_XG_EXTRA), L"Both");
        d.click(IDC_XG_EXTRA);
    });
    EXPECT_EQ(prompt.AskThreeWay(L"Which?", 1), IDC_XG_EXTRA);
}

TEST_F(PromptTest, TextDialogWithoutCheckCaptionGivesTheTextTheWholeArea)
{
    CTextDlg dlg(nullptr);
    run.session.on<CTextDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_visible(IDC_TEXT_CHECK));
        EXPECT_EQ(dlg.GetOkButton(), nullptr);
        EXPECT_EQ(d.text(IDCANCEL), dlg.GetDefaultText3());
        EXPECT_EQ(d.text(IDC_TEXT_FIELD), L"Station 1\r\nStation 2");
        CRect client;
        d.wnd()->GetClientRect(&client);
        const CRect text = d.rect(IDC_TEXT_FIELD);
        EXPECT_EQ(text.top, sy(20) + sy(1));
        EXPECT_EQ(text.bottom, client.bottom - sy(32) - sy(1));
        // Tapping into the text hands the focus to the closing button.
        d.click(IDC_TEXT_FIELD);
        EXPECT_EQ(d.focus_id(), IDCANCEL);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.ShowText(L"Report", L"Station 1\r\nStation 2", 0), IDCANCEL);
}

TEST_F(PromptTest, TextDialogCheckBoxIsShownAndRead)
{
    CTextDlg dlg(nullptr);
    run.session.on<CTextDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(IDC_TEXT_CHECK));
        EXPECT_EQ(d.text(IDC_TEXT_CHECK), L"Show at start");
        d.check(IDC_TEXT_CHECK);
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.ShowText(L"News", L"Text", 1, L"Show at start"), IDOK);
    EXPECT_EQ(dlg.GetCheck(), 1);
}
