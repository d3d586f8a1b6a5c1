// The radio link of the current instrument profile: which kind of radio the
// controller talks over and, for some models, the channel and the station
// and remote addresses. A new kind drops the link so that the next
// connection uses it.
#pragma once

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"

class T2;

class CT2CfgRadioDlg : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgRadioDlg)
public:
    enum { IDD = 534 };
    enum : int {
        IDC_CHOICE1 = 2911,
        IDC_CHOICE2 = 2912,
        IDC_CHOICE3 = 2913,
        IDC_CHOICE4 = 2914,
        IDC_CHANNEL_LABEL = 1555,
        IDC_STATION_LABEL = 1711,
        IDC_REMOTE_LABEL = 1712,
        IDC_CHANNEL = 1242,
        IDC_STATION = 1709,
        IDC_REMOTE = 1710,
    };
    // Model groups of the choices: A, B, C and the rest.
    enum Group { GroupA, GroupB, GroupC, GroupOther };
    static Group GroupOf(unsigned modelCode);

    explicit CT2CfgRadioDlg(CWnd* pParent = nullptr);
    void SetDriver(T2* driver) { m_pT2 = driver; }
    BOOL OnInitDialog() override;
    void Refresh();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoice1();
    afx_msg void OnChoice2();
    afx_msg void OnChoice3();
    afx_msg void OnChoice4();
    afx_msg void OnChannelChanged();
    afx_msg void OnStationAddressChanged();
    afx_msg void OnRemoteAddressChanged();
    DECLARE_MESSAGE_MAP()

private:
    void Choose(int kind, int instrumentPort);

    T2* m_pT2 = nullptr;
    CComboEx m_comboChannel, m_comboStation, m_comboRemote;
    CString m_strChannelLabel, m_strStationLabel, m_strRemoteLabel;
};
