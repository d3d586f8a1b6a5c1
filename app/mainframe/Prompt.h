// The program's message box: a question, warning, notice or one-line text
// entry with the calling dialog's title, an optional check box and one to
// three bottom buttons.
//
// Tests answer a prompt through the framework's test driver like any modal
// dialog, by class or by its template 555:
//
//     session.on<CPrompt>([](kv::ui::test::WindowDriver& d) {
//         EXPECT_NE(d.text(IDC_PROMPT_MESSAGE).Find(L"Overwrite"), -1);
//         d.click(IDOK);               // first button: AskYesNo gives 1
//     });
//     session.on_template(IDD_PROMPT, ...);
//
// The message shows in control 2626 (short) or 2810 (long, scrolling); the
// check box is 1402, the input field 2978; the buttons are IDOK, IDCANCEL
// and 2624. A single-button prompt (ShowMessage, ShowNotice) has only
// IDCANCEL.
#pragma once

#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

constexpr UINT IDD_PROMPT = 555;
constexpr int IDC_PROMPT_MESSAGE = 2626;
constexpr int IDC_PROMPT_LONG_MESSAGE = 2810;
constexpr int IDC_PROMPT_INPUT = 2978;

class CPrompt : public CXGDialog {
    DECLARE_DYNAMIC(CPrompt)
public:
    // sound: the application sound played when it opens (almost always 4).
    explicit CPrompt(const CString& title, int sound = 4);
    ~CPrompt() override;

    // Results of the asking operations: 1 first button, 0 Cancel, 2624 the
    // third button, -1 when the dialog could not be made.
    int DoPrompt(const CString& message, int defaultOk, const CString& checkCaption = CString());
    int ShowPrompt(const CString& message, int defaultOk, const CString& checkCaption = CString());
    // Captions null: "Yes" and "No" (texts 24061, 24062).
    int AskYesNo(const CString& message, int defaultOk, const CString& checkCaption = CString(),
                 const wchar_t* okCaption = nullptr, const wchar_t* cancelCaption = nullptr);
    int AskOkCancel(const CString& message, int unused = 0, const CString& checkCaption = CString());
    // The third button is set beforehand with SetExtraButton.
    int AskThreeWay(const CString& message, int defaultOk, const CString& checkCaption = CString());
    // One button in the Cancel position; caption null: the standard one.
    void ShowMessage(const CString& message, const CString& checkCaption = CString(),
                     const wchar_t* buttonCaption = nullptr, int image = 594, int disabledImage = 628);
    void ShowNotice(const CString& message, const CString& checkCaption = CString(),
                    const wchar_t* buttonCaption = nullptr, int image = 594, int disabledImage = 628);
    // maxLength: characters, 0 no limit. Read the text with GetInputText.
    int AskText(const CString& message, const CString& initial, int maxLength = 0);
    CString GetInputText() const { return m_strInput; }
    CString GetMessage() const { return m_strMessage; }

    // The check box state, preset before and read after the prompt runs.
    int GetCheck() const { return m_nCheck; }
    void SetCheck(int state) { m_nCheck = state ? 1 : 0; }
    int GetMode() const { return m_nMode; }

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnCheckClicked();
    afx_msg void OnInputKillFocus();
    afx_msg void OnExtraButton();
    DECLARE_MESSAGE_MAP()

private:
    int RunPrompt();

    CEditEx m_input;
    CButton m_checkBox;
    CEdit m_longMessage;
    CStaticEx m_messageText;
    CString m_strMessage;
    CString m_strShownMessage;
    CString m_strInput;
    int m_nMode = 0;
    CString m_strCheckCaption;
    int m_nMaxInput = 0;
    int m_nSound;
};

// A one-button message with the title, as CPrompt::ShowMessage shows it.
// While the session ends under the program (no one is left to see a box)
// the text goes to the standard error instead.
void TellSurveyor(const CString& title, const CString& text);
