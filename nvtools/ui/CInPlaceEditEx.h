// The editor the grid puts over a cell being edited: an entry field, so a
// cell offers the same tap actions as any other field; it reports the final
// text to the grid and then goes away.
#pragma once

#include "kits/GridDefs.h"
#include "ui/CEditEx.h"

class CInPlaceEditEx : public CEditEx {
public:
    // rect: the cell in parent pixels; style: extra edit styles (alignment);
    // firstChar: what started the edit (1 a tap). The window shows text and
    // takes the focus; the object deletes itself with its window.
    CInPlaceEditEx(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int column, const CString& text,
                   UINT firstChar);
    ~CInPlaceEditEx() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The grid's and the property tree's editor for cells with entry modes.
    static void Register();

protected:
    void PostNcDestroy() override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnClose();

private:
    // Gives the focus back to the grid with key as the exit key; the focus
    // loss ends the edit.
    void Leave(UINT key);
    void EndEdit();

    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar = 0;
    int m_bExitOnArrows;
    CRect m_Rect;

    DECLARE_MESSAGE_MAP()
};
