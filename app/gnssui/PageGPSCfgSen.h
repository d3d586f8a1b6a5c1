// The receiver page: brand, model, the receiver port the controller is cabled
// to, the controller's port (a COM port or a Bluetooth device) with its line
// settings; OK connects the receiver, or lets it go while it is connected.
#pragma once

#include "app/gnssui/PageGPSCfg.h"
#include "app/mainframe/StaticEx.h"

class CBTDeviceCollection;

class CPageGPSCfgSen : public CPageGPSCfg {
    DECLARE_DYNAMIC(CPageGPSCfgSen)
public:
    enum { IDD = 3460 };
    enum : int {
        IDC_BRAND = 1001,
        IDC_MODEL = 1002,
        IDC_PORT_LABEL = 1003,
        IDC_PORT = 1004,  // the receiver's port
        IDC_BAUD = 1005,
        IDC_STATUS = 1006,
        IDC_COM = 1007,  // the controller's port
        IDC_PARITY = 1008,
        IDC_DATABITS = 1009,
        IDC_STOPBITS = 1010,
        IDC_BTDEVICE = 1011,
        IDC_BTSEARCH = 1012,
        IDC_BAUD_LABEL = 1013,
        IDC_PARITY_LABEL = 1014,
        IDC_BITS_LABEL = 1015,
        IDC_BT_LABEL = 1016,
    };
    explicit CPageGPSCfgSen(CGPSConfig* config = nullptr, CWnd* parent = nullptr);
    void Refresh() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Commit(int id) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSearchBluetooth();
    DECLARE_MESSAGE_MAP()

private:
    // Another model: the receiver is let go and the profile takes the
    // model's defaults where it no longer fits.
    void ChooseModel(UINT code);
    // Lets the receiver go when one is connected.
    void Disconnect();
    static CBTDeviceCollection* Devices();
    // The device box's entry (none when it is empty) into the port settings.
    void TakeDevice();

    CComboEx m_brand, m_model, m_port, m_com, m_baud, m_parity, m_dataBits, m_stopBits, m_device;
    CStaticEx m_status;
};
