// The editor of the short list of coordinate systems the selection dialog
// offers: add a predefined system, create, edit or copy a user-defined one,
// delete a user-defined system (marked, deleted when the choice is applied)
// or only drop a system from the list. And the picker of a predefined system
// out of the whole dictionary, group by group.
#pragma once

#include <vector>

#include "app/coordsys/GeocsCollection.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/controls.h"
#include "kits/COptionTree.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CGeocsListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeocsListDlg)
public:
    enum { IDD = 718, IDD_LANDSCAPE = 719 };
    enum : int {
        IDC_ADD_PREDEFINED = 1151,
        IDC_NEW_USER = 1157,
        IDC_EDIT_USER = 1158,
        IDC_DELETE_USER = 1159,
        IDC_REMOVE = 1153,
        IDC_COPY_PREDEFINED = 3277,
        IDC_TREE = 2578,
    };

    explicit CGeocsListDlg(CWnd* parent = nullptr);
    ~CGeocsListDlg() override;

    // Keys the dictionaries cannot locate are left out.
    void Load(const std::vector<CString>& keys, const CString& current);
    // The edited keys in order; the keys marked for deletion appended to
    // removed (none twice). 1.
    int GetResult(std::vector<CString>& keys, std::vector<CString>& removed) const;
    int GetUserSystemsChanged() const { return m_userSystemsChanged; }
    int GetCurrent() const { return m_current; }
    void SetCurrent(int index) { m_current = index; }
    CGeocsCollection& GetSystems() { return m_systems; }
    // Enabling as the current system allows: edit and delete for a user-
    // defined one, remove for any.
    void UpdateButtons();

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual int ReadControls();
    virtual void Refresh();
    COptionTree& GetTree() { return m_tree; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnAddPredefined();
    afx_msg void OnNewUserDefined();
    afx_msg void OnEditUserDefined();
    afx_msg void OnDeleteUserDefined();
    afx_msg void OnRemoveFromList();
    afx_msg void OnCopyPredefined();
    afx_msg void OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    int PickPredefined();
    void Remove(int mark);

    COptionTree m_tree;
    int m_layoutPending = 1;
    CGeocsCollection m_systems;
    std::vector<COptionTreeItem*> m_items;
    int m_current = -1;
    CBtn m_buttons[6];
    int m_userSystemsChanged = 0;
};

class CGeoPredefDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeoPredefDlg)
public:
    enum { IDD = 469, IDD_LANDSCAPE = 470 };
    enum : int { IDC_SYSTEMS = 2787, IDC_GROUPS = 2788, IDC_DESCRIPTION = 1346, IDC_FIND = 2780 };

    explicit CGeoPredefDlg(CWnd* parent = nullptr);
    ~CGeoPredefDlg() override;

    // Keys not to offer (not owned; null: none). 1.
    int SetExcludedKeys(const std::vector<CString>* keys)
    {
        m_excluded = keys;
        return 1;
    }
    CString GetSelectedKey() const { return m_key; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGroupChanged();
    afx_msg void OnSystemChanged();
    // What is typed in the find field lists the systems of every group that
    // match it; an empty field lists the chosen group again.
    afx_msg void OnFindChanged();
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    // The system list's choice becomes the key; its description shown.
    void TakeSystem();

    CEditEx m_find;
    int m_settingFind = 0;
    CString m_group;
    CString m_key;
    CString m_description;
    const std::vector<CString>* m_excluded = nullptr;
};
