// The surveyor's list of correction servers of one type (NTRIP casters or
// network servers): add, edit, delete, and pick the one a profile uses. The
// list is the GNSS manager's; every close saves the settings file.
#pragma once

#include "app/gnss/G2CorrectionServer.h"
#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"
#include "kits/COptionTree.h"
#include "ui/CBtn.h"

class G2;

class CGPSDlgCorrectionServers : public CXGDialog {
    DECLARE_DYNCREATE(CGPSDlgCorrectionServers)
public:
    enum { IDD = 1962 };
    enum : int {
        IDC_GRID = 1150,
        IDC_EDIT = 1184,
        IDC_DELETE = 1188,
        IDC_ADD = 1190,
        IDC_TREE = 2578,
    };
    enum Mode { List = 0, Editing = 1, Adding = 2 };

    explicit CGPSDlgCorrectionServers(CWnd* parent = nullptr);
    ~CGPSDlgCorrectionServers() override;

    // type: G2CorrectionServer::TypeNtrip or TypeNetwork. The chosen server
    // (an element of the manager's list) after OK; null after Cancel.
    virtual G2CorrectionServer* SelectServer(int type);

    int GetMode() const { return m_mode; }
    G2CorrectionServer* GetCurrent() const { return m_current; }
    CGridCtrl& GetGrid() { return m_grid; }
    COptionTree& GetTree() { return m_tree; }
    // The edit form's items (null when absent): description, address,
    // port, GGA, user name, password.
    COptionTreeItem* GetFormItem(int index) const { return index >= 0 && index < 6 ? m_items[index] : nullptr; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetMode(int mode);
    void FillList();
    void FillTree();
    // The form into the current server; 0 (and a message) when the port is
    // not one a server can listen on.
    int ReadTree();
    void UpdateButtonStates();
    void PlaceControls();
    void SaveSettings();
    G2CorrectionServerList* Servers() const;
    // The current server from the grid's row; null for none.
    G2CorrectionServer* ServerOfRow(int row) const;

    int m_mode = List;
    int m_type = 0;
    G2* m_g2 = nullptr;
    G2CorrectionServer* m_current = nullptr;
    // A server being added is the dialog's until OK lists a copy of it.
    std::unique_ptr<G2CorrectionServer> m_new;
    CGridCtrl m_grid;
    COptionTree m_tree;
    COptionTreeItem* m_root = nullptr;
    COptionTreeItem* m_items[6] = {};
    CBtn m_add, m_edit, m_delete;
};
