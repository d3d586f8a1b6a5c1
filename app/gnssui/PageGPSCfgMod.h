// The data modem and network page: the connection over which a profile's
// corrections travel when the correction link is the receiver's modem (link
// 8) or the controller's internet connection (link 1024) — the modem, its
// SIM codes and access point, the dial-up call, and the server, caster or
// network at the other end — as one property tree rebuilt whenever a choice
// changes which entries apply.
#pragma once

#include "app/gnssui/PageGPSCfg.h"
#include "kits/COptionTree.h"

class CPageGPSCfgMod : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgMod)
public:
    enum { IDD = 2891 };
    enum : int { IDC_TREE = 2578 };
    // The tree's entries.
    enum Item {
        ModemGroup, ModemType, ExternalAntenna, Band, Pin, Puk, Apn, Login, Password,
        DataPortGroup, DataPort,
        ConnectionGroup, NetworkKind, ConnectionMode, PppAddress, PppPort, DialNumber, DialRetry, Protocol, Rate,
        Element,
        NetworkSettings, NetworkDescription, NetworkAddress, NetworkPort, NetworkNmea, NetworkUser, NetworkPassword,
        CasterGroup, CasterDescription, CasterAddress, CasterPort, CasterUser, CasterPassword,
        NtripAddress, NtripPort, NtripUser, NtripPassword,
        BrandAddress, BrandPort, BrandBaseId,
        ItemCount
    };

    explicit CPageGPSCfgMod(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;
    // The connection modes offered for the profile's link in its mode.
    static std::vector<std::pair<CString, int>> ConnectionModes(const structModelG2& model, const structProfileG2& p);

    COptionTree& GetTree() { return m_tree; }
    // Null when the tree does not hold that entry.
    COptionTreeItem* GetItem(Item item) const { return item >= 0 && item < ItemCount ? m_items[item] : nullptr; }

    void BuildTree();
    void UpdateVisibility();
    // The tree into the profile; 0 when a port was refused (the entry then
    // keeps the port in force).
    int ReadTree();
    // 1 when the profile may be kept; else the problem's text and the entry
    // to point at (-1 none).
    int Validate(UINT& problem, int& item) const;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void Commit(int id) override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnOptionTreeUpdate(WPARAM, LPARAM);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // The connection mode of the profile's link.
    int& Mode() const;
    // Reads a port entry; 0 when its number is beyond 16 bits.
    int ReadPort(Item item, unsigned short& port);
    void Point(int item);
    void Rebuild();

    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
    int m_refusedPort = -1;
};
