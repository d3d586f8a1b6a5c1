// The stack calculator in reverse Polish notation: 20 levels of values with
// unit codes, kept between openings in memory and in "CalcStack.bin".
#pragma once

#include <array>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"

constexpr UINT IDD_CALCULATOR = 2664;
constexpr int IDC_CALC_STACK = 2701;
constexpr int IDC_CALC_ENTRY = 2663;
constexpr int IDC_CALC_DONE = 2691;

class CCalculatorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCalculatorDlg)
public:
    static constexpr int kLevels = 20;
    // One level: the value and its unit code (0 empty, 1 plain, 2 metres,
    // 3 feet, 4 US survey feet, 5 radians, 6 degrees, 7 grads).
    struct Level {
        double value = 0.0;
        int code = 0;
    };

    explicit CCalculatorDlg(CWnd* parent = nullptr);
    ~CCalculatorDlg() override;

    // A text the next opening reads as a number and pushes.
    void SetInput(const CString& text) { m_strInitial = text; }
    // on 1: the stack is kept in "CalcStack.bin" of folder.
    void SetStackFile(int on, const CString& folder);
    CString GetStackFilePath() const;
    // Level 1 with its unit suffix when the caller wants a result, else
    // empty.
    CString GetResult() const;
    const Level& GetLevel(int level) const { return m_stack[static_cast<size_t>(level - 1)]; }
    // Pushes a value onto level 1; the top level falls off.
    void Push(double value, int code);
    void LoadStack();
    void SaveStack() const;

    // 1 when the caller wants the result text.
    int m_nMode = 1;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnDone();
    DECLARE_MESSAGE_MAP()

private:
    // Pushes the entry line's number; false when it holds none.
    bool EnterPending();
    void Refresh();
    static CString ValueText(const Level& level);

    std::array<Level, kLevels> m_stack{};
    int m_nStackFile = 0;
    CString m_strFolder;
    CString m_strInitial;
    CListBox m_list;
};
