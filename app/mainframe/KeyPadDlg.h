// The on-screen keypad: a picture of 48 character keys in two sets, an edit
// line and the OK, Cancel, calculator, shift and backspace keys.
#pragma once

#include "app/mainframe/PictureKeys.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CBtn;

constexpr UINT IDD_KEYPAD = 2870;
constexpr int IDC_KEYPAD_EDIT = 2888;
constexpr int IDC_KEYPAD_OK = 2678;
constexpr int IDC_KEYPAD_SHIFT = 2687;
constexpr int IDC_KEYPAD_CANCEL = 1501;
constexpr int IDC_KEYPAD_BACKSPACE = 2891;
constexpr int IDC_KEYPAD_CALCULATOR = 2566;

class CKeyPadDlg : public CXGDialog {
    DECLARE_DYNAMIC(CKeyPadDlg)
public:
    // One key: its characters in the two sets and its rectangles in design
    // pixels of the dialog's client area (x, y, width, height), as they lie
    // with the picture's top-left corner at kTableOrigin.
    struct Key {
        wchar_t first;
        wchar_t second;
        int landscape[4];
        int portrait[4];
    };
    static constexpr int kKeyCount = 48;
    // Where the key table puts the picture's top-left corner (design pixels
    // of the client area): under the header.
    static constexpr POINT kTableOrigin = {0, 20};
    static const Key* GetKeys();

    explicit CKeyPadDlg(CWnd* pParent = nullptr);
    ~CKeyPadDlg() override;

    // selStart, selEnd: the selection when it opens (0, -1: all the text).
    // 1 when the entry was accepted; read it with GetResult.
    virtual int Run(const CString& text, int digitsOnly, int selStart, int selEnd, int password);
    CString GetResult() const { return m_strText; }
    int GetShiftState() const { return m_nShift; }
    int GetPicture() const { return m_nPicture; }
    // The key under a point of the client area (pixels) in the current
    // layout, -1 when none.
    int KeyAt(int x, int y) const;
    // Key i's rectangle where it is drawn now (pixels of the client area).
    CRect GetKeyRect(int i) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnKeyOk();
    afx_msg void OnKeyCancel();
    afx_msg void OnKeyShift();
    afx_msg void OnKeyBackspace();
    afx_msg void OnKeyCalculator();
    DECLARE_MESSAGE_MAP()

private:
    void InsertChar(wchar_t c);
    void LayoutKeys();

    CEdit m_edit;
    CBtn* m_pOk = nullptr;
    CBtn* m_pShift = nullptr;
    CBtn* m_pCancel = nullptr;
    CBtn* m_pBackspace = nullptr;
    CBtn* m_pCalculator = nullptr;
    CString m_strText;
    int m_nShift = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = -1;
    int m_nPictureFirst = 2872;
    int m_nPictureSecond = 2873;
    int m_nPicture = 2872;
    int m_bDigitsOnly = 0;
    int m_bPassword = 0;
    // 1 when the pictures (and the key table) are the landscape ones.
    int m_bLandscapeKeys = 1;
    CPictureKeys m_keys{CPoint(kTableOrigin)};
    CFont* m_pFont = nullptr;
};
