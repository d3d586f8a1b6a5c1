// Settings that live in the instrument itself (atmosphere, refraction and
// the make's numbered options) as a property tree. They are read when the
// page opens; temperature, pressure and some options go out as soon as they
// change, the rest when the page closes. Made once per run and kept by its
// opener; the tree's items and the unit choices stay between openings.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "app/totalstation/T2.h"
#include "kits/COptionTree.h"

class CT2SettingDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2SettingDlg)
public:
    enum { IDD = 539 };
    enum : int { IDC_TREE = 2578 };

    explicit CT2SettingDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    // query 1: the instrument's settings are read first.
    void LoadSettings(int query);
    // The tree into the working copy; send 1: what changed goes to the
    // instrument. An entry that is empty or not a number keeps the value it
    // had: a pressure of 0 would spoil every distance's correction.
    void SaveSettings(int send);

    COptionTree& GetTree() { return m_tree; }
    const InstrumentSettings& GetWorking() const { return m_settings; }
    // The tree's items by their label message (null: not in this tree).
    COptionTreeItem* GetItem(UINT label) const;
    int GetTemperatureUnit() const { return m_temperatureUnit; }
    int GetPressureUnit() const { return m_pressureUnit; }

protected:
    afx_msg void OnItemChanged(NMHDR* pNotifyStruct, LRESULT* result);
    afx_msg void OnItemClicked(NMHDR* pNotifyStruct, LRESULT* result);
    afx_msg LRESULT OnSettingsMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    enum Tree { None, Atmosphere, Options };
    Tree TreeOf() const;
    void Build();
    COptionTreeItemEdit* Edit(UINT label, COptionTreeItem* parent, bool digitsOnly, bool enabled = true);
    COptionTreeItemComboBox* List(UINT label, COptionTreeItem* parent,
                                  std::initializer_list<std::pair<const wchar_t*, int>> items);
    COptionTreeItem* Category(UINT label);

    T2* m_pT2 = nullptr;
    COptionTree m_tree;
    InstrumentSettings m_settings;
    int m_temperatureUnit = 0;
    int m_pressureUnit = 0;
    int m_expandedOnce = 0;
    int m_fitted = 0;
    UINT m_builtFor = 0;
    // label message -> item, for both trees.
    std::vector<std::pair<UINT, COptionTreeItem*>> m_items;
};
