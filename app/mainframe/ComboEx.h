// A combo box whose items carry a number and that is driven by it: select by
// number or the nearest number; keeps its dropped-down height and turns its
// edit part into the program's entry field.
#pragma once

#include "core/CString.h"
#include "framework/controls.h"
#include "ui/CEditEx.h"

class CComboEx : public CComboBox {
    DECLARE_DYNAMIC(CComboEx)
public:
    CComboEx();
    ~CComboEx() override;

    // Always places the combo box with its drop height (cy ignored); pixels.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // rect (pixels of the parent): its bottom becomes top + drop height.
    void MoveWindow(CRect& rect, BOOL bRepaint = TRUE);

    // Adds the text in the combo box's order; the new item's index, or a
    // negative framework error.
    int AddItem(const CString& text, UINT data);
    // exact 1: the first item with that number, else the selection is left;
    // exact 0: the item with the nearest number (the first on a tie).
    void SelectNearestData(int value, int exact);
    // The first item with that number; the first item when none has it.
    void SelectData(int value);
    int HasData(int value) const;
    // The number of the selected item; -1 when nothing is selected.
    int GetSelData() const;
    CString GetSelText() const;

    // Pixels; the full height the combo box is given when placed.
    void SetDropHeight(int height) { m_nDropHeight = height; }
    int GetDropHeight() const { return m_nDropHeight; }
    // Pixels; -1 leaves the dropped list's width alone.
    void SetDropWidth(int width) { m_nDropWidth = width; }
    int GetDropWidth() const { return m_nDropWidth; }
    // The entry field over the edit part once attached, else null.
    CEditEx* GetEntryField();

protected:
    void PreSubclassWindow() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    afx_msg BOOL OnDropDown();
    DECLARE_MESSAGE_MAP()

private:
    CEditEx m_edit;
    int m_bSingleReported = 0;
    int m_nDropHeight = 0;
    int m_nDropWidth = -1;
};
