// A property tree: labelled rows in categories, each row showing a value the
// surveyor edits in place (choice list, entry, check box, read-only text).
#pragma once

#include <memory>
#include <vector>

#include "framework/controls.h"

#include "core/CString.h"
#include "framework/CWnd.h"
#include "kits/CDropChooser.h"
#include "kits/GridDefs.h"

class COptionTree;

// Notifications to the tree's parent (WM_NOTIFY with NMOPTIONTREE); the
// parent's message map may name them by their 16-bit values 64431 and 64425.
#define OT_NOTIFY_ITEMCHANGED (0u - 1105u)  // a value was committed
#define OT_NOTIFY_ITEMCLICKED (0u - 1111u)  // a row was tapped
// The registered message that makes the tree lay itself out, show itself
// and repaint (wParam, lParam 0).
#define OT_UPDATE_MESSAGE L"OptionTreeUpdate"

// Item kinds.
#define OT_ITEM_LABEL 0
#define OT_ITEM_STATIC 1
#define OT_ITEM_EDIT 2
#define OT_ITEM_COMBOBOX 3
#define OT_ITEM_CHECKBOX 4

// Entry options.
#define OT_EDIT_NUMERICAL 0x0001u  // only a number may be typed (digits, sign, decimal point)
#define OT_EDIT_UPPERCASE 0x0002u
#define OT_EDIT_PASSWORD 0x0004u

class COptionTreeItem {
public:
    COptionTreeItem();
    virtual ~COptionTreeItem();
    COptionTreeItem(const COptionTreeItem&) = delete;
    COptionTreeItem& operator=(const COptionTreeItem&) = delete;

    virtual int GetItemType() const { return OT_ITEM_LABEL; }
    void SetLabelText(LPCTSTR lpszLabel) { m_strLabel = lpszLabel ? lpszLabel : L""; }
    CString GetLabelText() const { return m_strLabel; }
    void SetInfoText(LPCTSTR lpszInfo) { m_strInfo = lpszInfo ? lpszInfo : L""; }
    CString GetInfoText() const { return m_strInfo; }
    // The text the row shows on its value side.
    virtual CString GetDisplayText() const { return CString(); }

    // A hidden item and its children take no room and are not drawn (after
    // the next layout: "OptionTreeUpdate" or any change through the tree).
    void SetHidden(BOOL bHidden) { m_bHidden = bHidden; }
    BOOL IsHidden() const { return m_bHidden; }
    void ReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    // A disabled item's value shows greyed and cannot be changed.
    void EnableItem(BOOL bEnable = TRUE) { m_bEnabled = bEnable; }
    BOOL IsEnabled() const { return m_bEnabled; }
    void Expand(BOOL bExpand = TRUE) { m_bExpanded = bExpand; }
    BOOL IsExpanded() const { return m_bExpanded; }
    void SetItemData(DWORD_PTR dwData) { m_dwData = dwData; }
    DWORD_PTR GetItemData() const { return m_dwData; }

    COptionTreeItem* GetParent() const { return m_pParent; }
    const std::vector<COptionTreeItem*>& GetChildren() const { return m_children; }
    COptionTree* GetTree() const { return m_pTree; }
    // Whether taps on the value change it now.
    bool IsEditable() const { return m_bEnabled && !m_bReadOnly; }

protected:
    friend class COptionTree;
    // Redraws the row after a value change made through code.
    void Changed();

    CString m_strLabel;
    CString m_strInfo;
    BOOL m_bHidden = FALSE;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bExpanded = FALSE;
    DWORD_PTR m_dwData = 0;
    COptionTreeItem* m_pParent = nullptr;
    COptionTree* m_pTree = nullptr;
    std::vector<COptionTreeItem*> m_children;  // owned by the tree
};

// A read-only text; the parent hears of taps on it.
class COptionTreeItemStatic : public COptionTreeItem {
public:
    int GetItemType() const override { return OT_ITEM_STATIC; }
    BOOL CreateStaticItem(DWORD dwOptions = 0);
    void SetStaticText(LPCTSTR lpszText);
    CString GetStaticText() const { return m_strText; }
    CString GetDisplayText() const override { return m_strText; }

private:
    CString m_strText;
};

// An entry; numbers are read back with the "C" number rules.
class COptionTreeItemEdit : public COptionTreeItem {
public:
    int GetItemType() const override { return OT_ITEM_EDIT; }
    // dwOptions: OT_EDIT_ flags; dwAddStyle: edit styles (ES_RIGHT...).
    BOOL CreateEditItem(DWORD dwOptions = 0, DWORD dwAddStyle = 0);
    DWORD GetOptions() const { return m_dwOptions; }
    DWORD GetEditStyle() const { return m_dwAddStyle; }
    // The text as the options allow it (upper-cased, numbers only).
    void SetWindowText(LPCTSTR lpszText);
    void GetWindowText(CString& rString) const { rString = m_strText; }
    CString GetText() const { return m_strText; }
    // FALSE and 0 when the text is not a number.
    BOOL GetEditDouble(double& dValue) const;
    BOOL GetEditInt(int& nValue) const;
    // The program's entry mode for the editor (0 plain; see
    // kv::kits::set_inplace_edit_factory).
    void SetEditMode(int nMode) { m_nEditMode = nMode; }
    int GetEditMode() const { return m_nEditMode; }
    CString GetDisplayText() const override;
    // What the options make of typed text.
    CString Filter(const CString& text) const;

private:
    CString m_strText;
    DWORD m_dwOptions = 0;
    DWORD m_dwAddStyle = 0;
    int m_nEditMode = 0;
};

// A closed list of texts, each with integer data.
class COptionTreeItemComboBox : public COptionTreeItem {
public:
    int GetItemType() const override { return OT_ITEM_COMBOBOX; }
    BOOL CreateComboItem(DWORD dwAddStyle = 0);
    int AddString(LPCTSTR lpszText);
    // Adds a line with its data; returns its index.
    int AddString(LPCTSTR lpszText, DWORD_PTR dwData);
    int GetCount() const { return static_cast<int>(m_lines.size()); }
    void ResetContent();
    int SetItemData(int nIndex, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nIndex) const;
    using COptionTreeItem::GetItemData;
    using COptionTreeItem::SetItemData;
    CString GetLBText(int nIndex) const;
    // -1 clears the choice; an index outside the list is refused (-1).
    int SetCurSel(int nSelect);
    int GetCurSel() const { return m_nCurSel; }
    // Chooses the first line whose data equals dwData exactly; -1 (and no
    // choice) when there is none.
    int SelectByData(DWORD_PTR dwData);
    // The data of the chosen line, or dwDefault without a choice.
    DWORD_PTR GetSelectedData(DWORD_PTR dwDefault = 0) const;
    int FindStringExact(LPCTSTR lpszText) const;
    CString GetDisplayText() const override;

private:
    struct Line {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Line> m_lines;
    int m_nCurSel = -1;
};

class COptionTreeItemCheckBox : public COptionTreeItem {
public:
    int GetItemType() const override { return OT_ITEM_CHECKBOX; }
    BOOL CreateCheckBoxItem(DWORD dwOptions = 0);
    void SetCheck(BOOL bCheck);
    BOOL GetCheck() const { return m_bCheck; }
    // Texts beside the box for each state (none by default).
    void SetCheckText(LPCTSTR lpszChecked, LPCTSTR lpszUnchecked);
    CString GetDisplayText() const override { return m_bCheck ? m_strChecked : m_strUnchecked; }

private:
    BOOL m_bCheck = FALSE;
    CString m_strChecked;
    CString m_strUnchecked;
};

struct NMOPTIONTREE {
    NMHDR hdr{};
    COptionTreeItem* otiItem = nullptr;
    COptionTreeItem* otiOldItem = nullptr;
};

class COptionTree : public CWnd {
    DECLARE_DYNAMIC(COptionTree)
public:
    COptionTree();
    ~COptionTree() override;

    // rcRect in pixels of the parent's client area; dwTreeOptions reserved
    // for the look (none changes behaviour).
    BOOL Create(DWORD dwStyle, const RECT& rcRect, CWnd* pParentWnd, DWORD dwTreeOptions, UINT nID);

    // Takes ownership of pItem and puts it last under pParent (null: the
    // root); returns it.
    COptionTreeItem* InsertItem(COptionTreeItem* pItem, COptionTreeItem* pParent = nullptr);
    // Deletes every item; pointers to them are no longer valid.
    void DeleteAllItems();
    void ExpandAllItems();
    void CollapseAllItems();
    const std::vector<COptionTreeItem*>& GetRootItems() const { return m_roots; }
    bool Contains(const COptionTreeItem* pItem) const;

    // Selects the item, expands its parents, scrolls it into view.
    void EnsureVisible(COptionTreeItem* pItem);
    void SetFocusedItem(COptionTreeItem* pItem);
    void SelectItem(COptionTreeItem* pItem) { SetFocusedItem(pItem); }
    COptionTreeItem* GetFocusedItem() const { return m_pFocused; }

    // Lays out the shown rows again and repaints.
    void UpdateTree();
    // The shown rows in order (parents expanded, nothing hidden).
    const std::vector<COptionTreeItem*>& VisibleItems() const { return m_rows; }
    // Client pixels of an item's row, of its value side; empty when the
    // item is not shown.
    CRect GetItemRect(const COptionTreeItem* pItem) const;
    CRect GetValueRect(const COptionTreeItem* pItem) const;
    // The item whose choice list is open, and the rectangle of a line of
    // that list in the tree's client pixels (the list is a window of its own
    // that may lie outside the tree; the line is scrolled into view first).
    COptionTreeItemComboBox* GetDroppedItem() const;
    CRect GetDropLineRect(int nLine) const;
    // Opens an item's choice list, as a tap on its value does.
    void OpenDrop(COptionTreeItemComboBox* pItem);
    // The entry being edited, or null.
    COptionTreeItemEdit* GetEditingItem() const { return m_pEditing; }

    static UINT UpdateMessage();

    // Pixels.
    static constexpr int kRowHeight = 36;
    static constexpr int kIndent = 18;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnUpdateMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnRetireChooser(WPARAM, LPARAM);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void Layout();
    void Tap(CPoint point);
    void StartEdit(COptionTreeItemEdit* pItem);
    // What a tap on the value does: toggles, opens the list or the editor,
    // or tells the parent of a tap on a text.
    void Activate(COptionTreeItem* pItem);
    // The next (or previous) shown row whose value can be changed, or null.
    COptionTreeItem* NextEditable(COptionTreeItem* pFrom, bool bBack) const;
    // Closes the choice list; the line chosen in it, if any, is taken.
    void CloseDrop();
    void Notify(UINT code, COptionTreeItem* pItem);
    void DeleteItem(COptionTreeItem* pItem);
    int LabelWidth() const;
    int Depth(const COptionTreeItem* pItem) const;
    void ScrollTo(int y);
    // The bar takes its taps and the wheel first; its requests scroll.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int ContentHeight() const { return static_cast<int>(m_rows.size()) * kRowHeight; }

    std::vector<COptionTreeItem*> m_roots;
    std::vector<COptionTreeItem*> m_rows;
    COptionTreeItem* m_pFocused = nullptr;
    // The open choice list: a drop-down list over the item's value, which
    // places its list on the screen where there is room for it.
    COptionTreeItemComboBox* m_pDropped = nullptr;
    CDropChooser m_drop;
    COptionTreeItemEdit* m_pEditing = nullptr;
    HWND m_hEditor = nullptr;
    int m_nScroll = 0;  // pixels scrolled down
    // Where the rows show: the client area less the vertical bar, which
    // shows while the rows do not all fit (set by ScrollTo).
    CRect m_view;
    CPoint m_ptDown{-1, -1};
    int m_nScrollAtDown = 0;
    bool m_bDragging = false;
    bool m_bDown = false;

    friend class COptionTreeItem;
    DECLARE_MESSAGE_MAP()
};
