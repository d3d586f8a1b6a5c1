// The automap library as a list: the job's feature codes with description
// and layer, searched by typing, picked as a point's code, and added to or
// deleted from.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AutomapCollectionKV;
class AutomapObjectKV;

class CDlgAutomapList : public CXGDialog {
    DECLARE_DYNAMIC(CDlgAutomapList)
public:
    enum { IDD = 2871 };
    enum : int {
        IDC_AL_SEARCH = 2872,
        IDC_AL_GRID = 1150,
        IDC_AL_USED = 2873,
        IDC_AL_ADD = 2874,
        IDC_AL_EDIT = 2875,
        IDC_AL_DELETE = 2876,
    };
    enum { kColumnCode = 0, kColumnDesc, kColumnLayer, kColumns };
    // Codes are matched on this many characters at most.
    static constexpr int kMaxSearch = 32;

    explicit CDlgAutomapList(CWnd* parent = nullptr);
    ~CDlgAutomapList() override;

    // Runs the list on text (the code offered; a no-code text offers none);
    // 1 when a code was picked, read with GetSelectedCode.
    virtual int Pick(CString& text);
    CString GetSelectedCode() const { return m_strSelected; }
    CGridCtrl& GetGrid() { return m_grid; }

    // Completes text from the first code that begins with it (case
    // sensitive) and selects that row; otherwise takes text as it stands.
    void SearchAndSelect(const CString& text);

    // The in-use filter, kept for the rest of the run.
    static int s_usedOnly;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnSearchChange();
    afx_msg void OnSearchSetFocus();
    afx_msg void OnSearchKillFocus();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFilter();
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void PlaceControls();
    // The first selected data row; -1 when none.
    int SelectedRow() const;
    AutomapObjectKV* RowEntry(int row) const;
    // The chosen row's entry; null, after saying a code is to be chosen,
    // when no row is chosen.
    AutomapObjectKV* ChosenEntry() const;
    // The entry of a new code with its record's attributes in its line;
    // null after a message.
    AutomapObjectKV* CreateEntry(const CString& code);
    // Asks whether the typed code, unknown to the feature-code table, is to
    // be added (when the program asks before using such codes).
    void ConfirmNewCode();
    // Every point of the job looks its code up again and is drawn anew.
    void RelinkPoints();

    CGridCtrl m_grid;
    CEditEx m_search;
    CBtn m_btnAdd, m_btnEdit, m_btnDelete;
    CString m_strSelected;  // the search text, and the code picked
    AutomapCollectionKV* m_pLibrary = nullptr;
    int m_bUsedOnly = 0;
    int m_bAutoComplete = 1;
    int m_bSearchLostFocus = 0;
    int m_bPreset = 0;
    int m_nSearchRow = -1;
    int m_bSettingSearch = 0;
};
