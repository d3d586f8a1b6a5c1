// The make and model of the total station and how the controller talks to
// it: port (COM, Bluetooth or a handheld's radio), serial settings and, for
// the radio-handle robot, the second port. Every change goes into the current
// profile at once and drops the link; the main button connects (closing the
// dialog) or, when connected, disconnects; the third opens the radio page.
#pragma once

#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/StaticEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/totalstation/T2.h"
#include "ui/CBtn.h"

class CT2CfgMakeDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgMakeDlg)
public:
    enum { IDD = 530, IDD_ALT = 2128 };
    enum : int {
        IDC_MAKE = 2922,
        IDC_MODEL = 1240,
        IDC_PORT = 1218,
        IDC_BAUD = 1219,
        IDC_PARITY = 1229,
        IDC_DATA_BITS = 1221,
        IDC_STOP_BITS = 1227,
        IDC_DEVICE = 2779,
        IDC_SECOND_PORT = 2921,
        IDC_SECOND_DEVICE = 2802,
        IDC_STATUS = 975,
        IDC_SEARCH = 1151,
        IDC_SECOND_SEARCH = 1157,
    };
    static constexpr UINT kSecondPortModel = 0x20001;

    explicit CT2CfgMakeDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }
    // The makes offered for an instrument type, in their order.
    static std::vector<UINT> MakesFor(UINT instrumentType);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void FillControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMakeChanged();
    afx_msg void OnModelChanged();
    afx_msg void OnPortChanged();
    afx_msg void OnSerialChanged();
    afx_msg void OnDeviceChanged();
    afx_msg void OnSecondPortChanged();
    afx_msg void OnSecondDeviceChanged();
    afx_msg void OnSearch();
    afx_msg void OnSecondSearch();
    afx_msg void OnRadio();
    DECLARE_MESSAGE_MAP()

private:
    void Store();
    // After a model change: the port the surveyor chose stays, with the new
    // model's line settings, unless that model cannot use it; then the
    // surveyor is told and the model's own port stays.
    void KeepChosenPort(const PortSettings& chosen, UINT model);
    void FillDevices(CComboEx& combo, const PortSettings& port);
    void CopyDevice(CComboEx& combo, PortSettings& port);
    void Search(int index);
    // Radio entries of the port list by handheld type; serial settings are
    // then hidden.
    bool IsRadioEntry(int port) const;

    T2* m_pT2 = nullptr;
    PortSettings m_ports[2];
    UINT m_model = 0;
    CComboEx m_comboMake, m_comboModel, m_comboPort, m_comboBaud, m_comboParity, m_comboDataBits, m_comboStopBits,
        m_comboDevice, m_comboSecond, m_comboSecondDevice;
    CStaticEx m_status;
    CBtn m_btnSearch, m_btnSecondSearch;
};
