// The stack calculator in reverse Polish notation: 20 levels of values with
// unit codes, kept between openings in memory and in "CalcStack.bin", worked
// through a drawn keypad of 40 keys on two pages.
#pragma once

#include <array>

#include "app/mainframe/PictureKeys.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"
#include "ui/CBtn.h"

constexpr UINT IDD_CALCULATOR = 2664;
constexpr int IDC_CALC_STATIC = 2893;
constexpr int IDC_CALC_STACK = 2701;
constexpr int IDC_CALC_ENTRY = 2663;
constexpr int IDC_CALC_DONE = 2691;
constexpr int IDC_CALC_SHIFT = 2687;

class CCalculatorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCalculatorDlg)
public:
    static constexpr int kLevels = 20;
    // Characters of a stack row, its level number and no-break padding
    // included.
    static constexpr int kRowLength = 22;
    // One level: the value and its unit code (0 empty, 1 plain, 2 metres,
    // 3 feet, 4 US survey feet, 5 radians, 6 degrees, 7 grads).
    struct Level {
        double value = 0.0;
        int code = 0;
    };
    // The keys of the keypad (there is no key 25).
    enum Key : int {
        KeyDigit0 = 1,
        KeyPoint = 11,
        KeyExponent = 12,
        KeyBackspace = 13,
        KeyAdd = 14,
        KeySubtract = 15,
        KeyDivide = 16,
        KeyMultiply = 17,
        KeyEnter = 18,
        KeyEdit = 19,
        KeyDrop = 20,
        KeyClear = 21,
        KeyRoll = 22,
        KeyChangeSign = 23,
        KeyReciprocal = 24,
        KeyLog = 26,
        KeyLn = 27,
        KeySin = 28,
        KeyCos = 29,
        KeyTan = 30,
        KeySquare = 31,
        KeyRoot = 32,
        KeyToMetres = 33,
        KeyToFeet = 34,
        KeyToUsFeet = 35,
        KeyToDegrees = 36,
        KeyToRadians = 37,
        KeyToGrads = 38,
        KeyPolar = 39,
        KeyDms = 40,
        KeyDmsAdd = 41,
    };
    // A key's rectangles in design pixels of the client area (x, y, width,
    // height), landscape and portrait, as they lie with the keypad picture at
    // kTableOrigin, and the labels its pictures show.
    struct KeyRect {
        int code;
        const wchar_t* label;
        const wchar_t* shiftLabel;
        int landscape[4];
        int portrait[4];
    };
    static const KeyRect kKeys[40];
    // Where the key table puts the picture's top-left corner (design pixels
    // of the client area), landscape and portrait.
    static constexpr POINT kTableOrigin[2] = {{1, 27}, {5, 23}};

    explicit CCalculatorDlg(CWnd* parent = nullptr);
    ~CCalculatorDlg() override;

    // A text the next opening reads as a number and pushes.
    void SetInput(const CString& text) { m_strInitial = text; }
    // What the field's text pushes on opening (job units, or a packed angle
    // for a text with the degree sign); NaN when it reads as no number.
    static double InitialValue(const CString& field);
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

    // The value as the stack shows it: ten significant digits, no trailing
    // zeros.
    static CString FormatValue(double value);
    // The row of a level as the stack list shows it.
    CString RowText(int level) const;
    // Packed degrees-minutes-seconds DDD.MMSSss to degrees and back.
    static double FromDMS(double packed);
    static double ToDMS(double degrees);
    static double FloorTol(double v);
    // value from one unit code into another; false (message 20687) when a
    // length is asked for as an angle or the reverse.
    bool ConvertEntry(double& value, int from, int to);
    // Runs a key as its tap does.
    void RunKey(int code);
    // The key under a point of the client area (pixels) where the keypad is
    // drawn now, 0 for none.
    int KeyAt(int x, int y) const;
    // A key's rectangle where it is drawn now (pixels of the client area);
    // empty for a code that is no key.
    CRect GetKeyRect(int code) const;
    // The keypad picture's top-left corner (pixels of the client area).
    CPoint GetKeypadOrigin() const { return m_keys.GetOrigin(); }
    int GetShift() const { return m_nShift; }
    int IsEntryPending() const { return m_bEntryPending; }
    CString GetEntryText() const;

    // 1 when the caller wants the result text.
    int m_nMode = 1;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDone();
    afx_msg void OnShiftToggle();
    afx_msg void OnEntryChange();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh(int rebuild);
    void SetEntryMode(int on);
    void InsertChar(wchar_t c);
    void Backspace();
    void ChangeEntrySign();
    // false when the text cannot be read and messages is 1 (shown then).
    bool EvalEntry(const CString& text, int messages, double& value);
    // false when a pending entry could not be pushed.
    bool Enter(int refresh, int messages);
    void Drop(int refresh);
    bool CheckDepth(int depth);
    bool CheckResult(double v);
    void SetShift(int shift);
    void ShowError(const CString& text);
    void ShowError(UINT id);
    void Layout();
    void ReadEntry(CString& text, int& selStart, int& selEnd) const;
    void WriteEntry(const CString& text, int caret);
    // Sets Y to the result and drops X.
    void Binary(double result);
    // Converts X into code; false with the message when it cannot.
    bool XInUnit(int code, double& value);
    void ApplyShiftedKey(int code, int shifted);

    std::array<Level, kLevels> m_stack{};
    int m_nStackFile = 0;
    CString m_strFolder;
    CString m_strInitial;
    CString m_strEntry;
    int m_nCaret = 0;
    int m_bEntryPending = 0;
    int m_nShift = 0;
    // Set by Done when the pending entry could not be read: nothing goes
    // back to the caller's field.
    int m_bNoResult = 0;
    // 1 while the calculator writes the entry line itself.
    int m_bWriting = 0;
    int m_nPicture = 0;
    int m_nPictureShift = 0;
    // 1 when the pictures (and the key table) are the landscape ones.
    int m_bLandscapeKeys = 1;
    // The keypad picture where the layout placed it, and its keys.
    CPictureKeys m_keys;
    CListBox m_list;
    CBtn m_btnDone;
    CBtn m_btnShift;
    CFont m_font;
};
