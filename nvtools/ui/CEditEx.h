// The entry field of nearly every dialog: a single-line edit whose tap (or
// double tap, by setting) runs the field's actions through the program's
// hooks — calculator, keypad, map tools, point lists, default text, distance
// meter — offering a menu when it has several.
#pragma once

#include <functional>

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/controls.h"

class CgPoint;

// Mode bits: the field's actions (also the menu's command ids).
enum : UINT {
    EDITEX_CALCULATOR = 1,
    EDITEX_INVERSE_FIRST = 2,
    EDITEX_INVERSE_SECOND = 4,
    EDITEX_SELECT_POINT = 8,
    EDITEX_POINT_DATABASE = 16,
    EDITEX_POINT_LIST = 32,
    EDITEX_DEFAULT = 64,
    EDITEX_RANVEX = 128,
    EDITEX_KEYPAD = 256,
    EDITEX_KEYPAD_LEFT = 512,
    EDITEX_INVERSE_FIRST_2 = 1024,
    EDITEX_INVERSE_SECOND_2 = 2048,
};

class CEditEx : public CEdit {
public:
    CEditEx();
    ~CEditEx() override;

    // After the window exists. parent null: the window's own parent.
    void Init(UINT modeBits, CWnd* parent);
    void SetMode(UINT modeBits) { m_nMode = modeBits; }
    UINT GetMode() const { return m_nMode; }
    UINT GetLastAction() const { return m_nLastAction; }

    void SetDefault(const CString& text) { m_strDefault = text; }
    // Offered to the select-point tool instead of the field's text.
    void SetSeedPnt(const CString& name) { m_strSeedPnt = name; }
    // 0: the parent is not told of changes (unless SetOnChange_Ignore(1)).
    void SetOnChange(int pass) { m_bOnChange = pass; }
    void SetOnChange_Ignore(int force) { m_bOnChangeIgnore = force; }
    // 1: the focus moves on once an action has filled the field.
    void SetFocusNext(int next) { m_bFocusNext = next; }
    void SetPointDatabaseOnly(int only) { m_bPointDatabaseOnly = only; }
    // 1: point actions fill the point's elevation instead of its name.
    void SetElevationMode(int on) { m_bElevationMode = on; }
    int GetElevationMode() const { return m_bElevationMode; }
    // The point picked on the map (not owned); GetPoint clears it.
    void SetPoint(CgPoint* point) { m_pPoint = point; }
    CgPoint* GetPoint();
    // 1 while a tap's action runs.
    int GetExtendedActive() const { return m_bClickActive; }
    // 1 from ModeReturn until the user edits the text.
    int HasValue() const { return m_nValueAge <= 1 ? 1 : 0; }
    // The value the last map tool handed back.
    double GetValue() const { return m_dValue; }
    const CString& GetHintText() const { return m_strHint; }
    int IsWaitingForRanvex() const { return m_bRanvexWait; }

    // 1 shows "*" for each character (and tells the keypad).
    void SetPassword(int on);
    // 1: read-only and out of the tab order.
    int SetReadOnly(int on);
    // The text, or empty when the field shows only its hint.
    void GetWindowTextW(CString& out) const;

    // Each changes one property of the field's font: 1, or 0 when no font
    // could be made. size: the character height in pixels.
    int SetFontName(const CString& face);
    int SetFontSize(int size);
    int SetFontBold(int bold);
    // Pixels; 0 when the field has no font.
    int GetFontSize() const;

    // The main frame hands back what a map tool started here found.
    void ModeReturn(CString result, double value);

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnChange();
    afx_msg void OnUpdate();
    afx_msg LRESULT OnRanvexPost(WPARAM wParam, LPARAM lParam);

    void Click(int side);
    // The action chosen in the field's menu; 0 when it was dismissed.
    UINT Menu();
    // Empties a field that shows only its hint.
    void ClearClickMsg();

    UINT m_nMode = 0;
    UINT m_nLastAction = 0;
    CWnd* m_pParent = nullptr;
    CWnd* m_pWorkerBar = nullptr;
    int m_nSavedUIMode = 0;
    CString m_strDefault;
    int m_bClickActive = 0;
    CString m_strSeedPnt;
    int m_bRanvexWait = 0;
    int m_bOnChange = 1;
    int m_bOnChangeIgnore = 0;
    double m_dValue = 0.0;
    int m_nValueAge = 2;
    CString m_strHint;
    // True when the hint can be shown whole in the field.
    bool HintFits();
    int m_bFocusNext = 1;
    int m_bPassword = 0;
    int m_bPointDatabaseOnly = 1;
    CgPoint* m_pPoint = nullptr;
    CFont m_font;
    int m_bElevationMode = 0;

private:
    int ChangeFont(const std::function<void(LOGFONT&)>& change);
    void CancelRanvexWait();
    // The text an action found, then the focus on to the next field.
    void TakeFocus();
    void FocusNext(bool skipOkCancel);
    void HideParentBar();

    DECLARE_MESSAGE_MAP()
};
