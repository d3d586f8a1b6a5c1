// Which NMEA 0183 sentences the connected receiver sends on one of its
// ports, at which rate each, and the port's baud rate, as the receiver model
// offers them; read from the receiver on opening, written back on OK.
#pragma once

#include "app/gnss/G2Base.h"
#include "app/mainframe/XGDialog.h"
#include "kits/COptionTree.h"

class CGPSConfig;

class CGPSDlgNMEA : public CXGDialog {
    DECLARE_DYNAMIC(CGPSDlgNMEA)
public:
    enum { IDD = 2890 };
    enum : int { IDC_TREE = 2578 };
    // The tree's items: the two roots, port and baud, and one row per
    // sentence in the order of the rates (ZDA, GGA, GSA, GSV, VTG, GLL, GNS,
    // RMC, GST).
    enum Item { Root1, Port, Baud, Root2, Sentence0, ItemCount = Sentence0 + G2Base::kNmeaOutputRates };

    explicit CGPSDlgNMEA(CWnd* parent = nullptr);

    COptionTree& GetTree() { return m_tree; }
    // Null when the model has no such row.
    COptionTreeItem* GetItem(int item) const { return item >= 0 && item < ItemCount ? m_items[item] : nullptr; }
    void FillTree();
    // What OK sends: port, baud and the nine rates. A row the model does
    // not offer sends 1 (port), 0 (baud, rates); a row left without a
    // selection sends what the receiver reported.
    void CollectOutputs(int& port, int& baud, int rates[G2Base::kNmeaOutputRates]) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnG2Message(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CGPSConfig* m_config = nullptr;
    int m_port = 0, m_baud = 0;
    int m_rates[G2Base::kNmeaOutputRates] = {};
    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
};
