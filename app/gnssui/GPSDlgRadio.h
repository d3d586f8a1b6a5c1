// The radio settings dialog: the settings of the UHF radio behind the
// receiver as the driver reads them, shown as a property tree whose rows
// depend on the radio model, and written back to the radio on OK.
#pragma once

#include "app/gnss/G2Data.h"
#include "app/mainframe/XGDialog.h"
#include "kits/COptionTree.h"

class CGPSConfig;
class G2Base;

class CGPSDlgRadio : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgRadio)
public:
    enum { IDD = 2890 };
    enum : int { IDC_TREE = 2578 };
    // The tree's rows.
    enum Row {
        Root, Static1, Static2, Model, ChannelList, ChannelNumber, Spacing, Frequency, Protocol, Fec, Scrambling,
        Power, Squelch, Repeater, LinkRate, Antenna, FrequencyRoot, Channel1,
        RowCount = Channel1 + 8
    };

    explicit CGPSDlgRadio(CGPSConfig* config = nullptr, CWnd* parent = nullptr);

    COptionTree& GetTree() { return m_tree; }
    // Null when the layout has no such row.
    COptionTreeItem* GetRow(int row) const { return row >= 0 && row < RowCount ? m_rows[row] : nullptr; }
    void FillTree();
    // Every row of the layout into the driver's radio configuration; false,
    // with nothing changed and *refusal telling the row and why, when a
    // typed frequency or channel does not read whole.
    bool ReadTree(CString* refusal = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnTreeItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnG2Message(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    G2Base* Driver() const;
    // Task 4 in role 3 (read) or 4 (write); 1 when it succeeded.
    int RunRadioTask(int role, const CString& title);
    void UpdateFecRow();

    CGPSConfig* m_config;
    int m_model = 0;
    G2DataRadioConfig* m_radio = nullptr;
    COptionTree m_tree;
    COptionTreeItem* m_rows[RowCount] = {};
};
