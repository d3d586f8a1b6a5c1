// The reconnect prompt: try the instrument of the current type again, or
// choose another instrument; also switches the automatic reconnect.
#pragma once

#include "app/mainframe/XGDialog.h"

class CBtn;

constexpr UINT IDD_RECONNECT = 3397;
constexpr UINT IDD_RECONNECT_WIDE = 3398;
constexpr int IDC_RECONNECT_BUTTON = 3399;
constexpr int IDC_RECONNECT_OK = 3400;  // the result of OK (and Enter)
constexpr int IDC_RECONNECT_SELECT = 3401;
constexpr int IDC_RECONNECT_AUTO = 1401;

class CDlgReconnect : public CXGDialog {
    DECLARE_DYNAMIC(CDlgReconnect)
public:
    // The template follows the application's landscape flag.
    explicit CDlgReconnect(CWnd* pParent = nullptr);
    ~CDlgReconnect() override;

    // How the dialog was left: 3399 reconnect, 3400 OK, 3401 select; 0
    // before.
    int GetResult() const { return m_result; }
    // The reconnect button's text: the prompt, the instrument's name in
    // angle brackets and, for a total station, a rangefinder, a rover or a
    // reference, the profile's name.
    static CString PromptText();
    // The instrument's name by instrument type; "???" for an unknown type.
    static CString InstrumentName(UINT type);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape or the desktop's close: no reconnect, but the tick stays.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnReconnect();
    afx_msg void OnSelect();
    afx_msg void OnAutoReconnect();
    DECLARE_MESSAGE_MAP()

private:
    void Leave(int result);
    // What the box shows becomes the setting in force and is written.
    void KeepAutoReconnect();

    CBtn* m_pReconnectButton;
    CBtn* m_pSelectButton;
    int m_autoReconnect = 0;
    int m_result = 0;
};
