// The program settings dialog: the settings of the application and its
// long-lived parts as a tree of categories with rows edited in place; OK
// writes them back to their owners and saves "norvix.ini".
#pragma once

#include <initializer_list>
#include <map>
#include <utility>

#include "app/mainframe/XGDialog.h"
#include "kits/COptionTree.h"

class CSettingsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSettingsDlg)
public:
    enum : UINT { IDD = 94, IDC_TREE = 2578 };
    // Pages: all categories, or one of them alone.
    enum : int { PageAll = 0, PageStaking = 1, PageStationing = 2, PageMapLabels = 3 };

    explicit CSettingsDlg(CWnd* parent = nullptr);
    ~CSettingsDlg() override;

    void SetFirstPage(int page) { m_nPage = page; }
    int GetFirstPage() const { return m_nPage; }
    // The modal variant: stores the page and runs the dialog.
    INT_PTR DoModalPage(int page);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    COptionTree* GetTree() const { return m_pTree; }
    // The category or row whose label is that string number; null when it
    // is not built on this page or under the present conditions.
    COptionTreeItem* GetRow(UINT label) const;
    // The working default units of the Default units category (unit codes).
    int GetWorkingLengthUnit() const { return m_nLengthUnit; }
    int GetWorkingAngleUnit() const { return m_nAngleUnit; }
    CString GetLanguageFileChoice() const { return m_strLanguageFile; }

    // Refills the six unit lists from the working units.
    void FillUnitLists();

protected:
    afx_msg void OnPaint();
    afx_msg void OnItemChanged(NMHDR* pNotifyStruct, LRESULT* plResult);
    afx_msg void OnItemClicked(NMHDR* pNotifyStruct, LRESULT* plResult);
    DECLARE_MESSAGE_MAP()

private:
    using Choices = std::initializer_list<std::pair<UINT, int>>;

    COptionTreeItem* AddCategory(UINT label);
    COptionTreeItemComboBox* AddList(COptionTreeItem* category, UINT label, Choices choices, int value);
    COptionTreeItemCheckBox* AddCheck(COptionTreeItem* category, UINT label, int value);
    COptionTreeItemEdit* AddEdit(COptionTreeItem* category, UINT label, const CString& text, DWORD options = 0);
    COptionTreeItemStatic* AddText(COptionTreeItem* category, UINT label, const CString& text);
    COptionTreeItemComboBox* List(UINT label) const;
    COptionTreeItemCheckBox* Check(UINT label) const;
    COptionTreeItemEdit* Edit(UINT label) const;

    // Category builders: null when the page leaves the category out.
    COptionTreeItem* BuildDisplay();
    COptionTreeItem* BuildInterface();
    COptionTreeItem* BuildPoints();
    COptionTreeItem* BuildMapLabels();
    COptionTreeItem* BuildDefaultUnits();
    COptionTreeItem* BuildMeasuring();
    COptionTreeItem* BuildGnssRaw();
    COptionTreeItem* BuildStaking();
    COptionTreeItem* BuildStationing();
    COptionTreeItem* BuildGeneral();

    // The rows that can be wrong, checked before anything is written: the
    // first bad row and its message, or null.
    COptionTreeItem* FindInvalidRow(CString& message) const;

    // Read-backs; 1 when a change calls for the restart notice.
    int ReadDisplay();
    int ReadInterface();
    int ReadGeneral();
    int ReadMeasuring();
    int ReadGnssRaw();
    int ReadPoints();
    int ReadStaking();
    int ReadStationing();
    int ReadMapLabels();
    int ReadDefaultUnits();

    void UpdatePointRangeState();
    void UpdateReferenceRowsState();
    void ChooseLanguage();
    void Close(int accepted);

    COptionTree* m_pTree = nullptr;
    int m_nPage = PageAll;
    int m_nLengthUnit = 1;
    int m_nAngleUnit = 8;
    CString m_strLanguageFile;
    std::map<UINT, COptionTreeItem*> m_rows;  // by label string number; owned by the tree
    // What the surface list offers, by its choice data.
    std::map<int, void*> m_surfaces;
    int m_bInitialisedLayout = 0;
};
