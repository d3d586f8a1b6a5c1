// The instrument type and profile dialog: chooses what the program measures
// with and connects it. Start-up, power resume, the instrument bar and the
// menus build one unshown only to connect (ConnectSelected).
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CInstProfDlg : public CXGDialog {
    DECLARE_DYNAMIC(CInstProfDlg)
public:
    enum { IDD_PORTRAIT = 2856, IDD_LANDSCAPE = 2857 };
    enum : int {
        IDC_NEW = 1190,
        IDC_DELETE = 1188,
        IDC_CONFIGURE = 1184,
        IDC_ADD = 1263,
        IDC_NAME = 1531,
        IDC_PROFILES = 1216,
        IDC_AUTO_RECONNECT = 1401,
        IDC_TYPE_TS = 2855,
        IDC_TYPE_MANUAL = 2856,
        IDC_TYPE_LASER = 3288,
        IDC_TYPE_ROVER = 2858,
        IDC_TYPE_REFERENCE = 2859,
        IDC_TYPE_DEMO = 2860,
        IDC_TYPE_NONE = 2857,
    };

    explicit CInstProfDlg(CWnd* parent = nullptr);
    ~CInstProfDlg() override;

    // on 1: connects the instrument of the application's current type with
    // its current profile (1 connected, or nothing to connect); on 0:
    // disconnects both instruments and returns 0.
    int ConnectSelected(int on);
    // The instrument bar and the main frame's bars follow the instrument.
    void RefreshInstrumentUi();
    // 1 when the instrument of the current type is connected.
    int IsConnected();
    // The raw-data note of the chosen instrument.
    void LogSelection();
    // Fills the list and the buttons for the current type; ready 0 keeps
    // the first selection from disconnecting.
    void RefreshForType(int ready);
    // OK: disconnects a connected instrument (the dialog stays), else
    // connects and closes on success.
    void ToggleConnection();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTypeChanged();
    afx_msg void OnProfileChanged();
    afx_msg void OnNewProfile();
    afx_msg void OnAddProfile();
    afx_msg void OnDeleteProfile();
    afx_msg void OnEditProfile();
    afx_msg void OnAutoReconnect();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateConnectButton();
    void SaveAndClose();
    void DisconnectAll();
    void TellBar();

    CBtn m_btnNew, m_btnDelete, m_btnConfigure, m_btnAdd;
    CEditEx m_editName;
    CComboEx m_profiles;
    int m_listIndex = 0;
    CString m_profileName;
    int m_gnssTypesOn = 0;
    int m_ready = 1;
    int m_autoReconnect = 0;
};
