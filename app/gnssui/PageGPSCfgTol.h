// The tolerance page: one of the profile's three tolerance modes as a
// property tree (real-time tests, post-processing times, options).
#pragma once

#include "app/gnssui/PageGPSCfg.h"
#include "kits/COptionTree.h"

class CPageGPSCfgTol : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgTol)
public:
    enum { IDD = 3461 };
    enum : int { IDC_NAME = 1101, IDC_NAME_LABEL = 1112, IDC_TREE = 1113 };
    // The tree's items.
    enum Item {
        RealTime, Epochs, Solution, Elevation, Pdop, Satellites, Horizontal, Vertical, Age,
        PostProcess, Usage, Time4, Time5, Time6, Time7, Time8,
        Options, Override, AutoStatistics, AutoStore, ItemCount
    };

    // mode: 0 .. 2.
    explicit CPageGPSCfgTol(int mode, CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    // Runs the page for that mode (0 .. 2).
    virtual INT_PTR DoModalForMode(int mode);
    int GetSet() const { return m_set; }
    void Refresh() override;
    COptionTree& GetTree() { return m_tree; }
    // Null when the page does not show that item.
    COptionTreeItem* GetItem(Item item) const { return item >= 0 && item < ItemCount ? m_items[item] : nullptr; }

    void BuildTree();
    // Greys the tests of a group that is switched off.
    void UpdateGroups();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void Commit(int id) override;
    afx_msg void OnPaint();
    afx_msg void OnTreeItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeItemClicked(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    structToleranceG2& Set() const { return Profile().Tolerances.Tolerance[m_set]; }
    // Every shown item into the mode.
    // The tree's entries into the mode; an entry that does not read whole
    // leaves its value as it was, and the first such (refused, its item)
    // makes it false with message what to tell.
    bool ReadTree(int* refused = nullptr, CString* message = nullptr);
    // The item of the last failing check, or -1 (no field) with its text;
    // 0 when every check passes.
    int Check(const structToleranceG2& t, UINT& notice, int& item) const;
    void PlaceControls();

    int m_set;
    bool m_elevationShown = false;
    structToleranceG2 m_opened;  // the mode as the page opened
    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
};
