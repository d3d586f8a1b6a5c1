// The plain in-place editor of grid cells and tree entries: an edit over the
// cell that reports its final text to its parent and then goes away.
#pragma once

#include "framework/controls.h"
#include "kits/GridDefs.h"

class CInPlaceEdit : public CEdit {
    DECLARE_DYNAMIC(CInPlaceEdit)
public:
    // Arguments as kv::kits::InPlaceEditFactory. The object deletes itself
    // when its window is destroyed.
    CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                 const CString& sInitText, UINT nFirstChar);
    ~CInPlaceEdit() override;

    // Ends the edit now (as focus loss does).
    void EndEdit();

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnClose();
    void PostNcDestroy() override;

    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar = 0;
    bool m_bExitOnArrows;
    bool m_bEnding = false;

    DECLARE_MESSAGE_MAP()
};
