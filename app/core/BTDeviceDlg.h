// Naming a Bluetooth device: the user name the surveyor gives it and its
// PIN; the name the device reported is shown but cannot be changed.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CBTDevice;
class CBTDeviceCollection;

class CBTDeviceDlg : public CXGDialog {
    DECLARE_DYNAMIC(CBTDeviceDlg)
public:
    enum { IDD = 3402 };
    enum : int { IDC_BT_USERNAME = 744, IDC_BT_NAME = 747, IDC_BT_PIN = 772 };

    explicit CBTDeviceDlg(CWnd* pParent = nullptr);
    ~CBTDeviceDlg() override;

    // mode 1: a new device, 0: an edited one. device (may be null) gives the
    // texts shown; devices (may be null) is the list whose user names a new
    // name must not repeat.
    void SetData(int mode, const CBTDevice* device, CBTDeviceCollection* devices);
    // The edited user name and PIN.
    void GetData(CString& userName, CString& pin) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // 1 when the texts are acceptable; otherwise the user was told.
    int Validate();

private:
    int m_nMode = 1;
    CString m_strUserName;
    CString m_strName;
    CString m_strPIN;
    CEditEx m_editUserName;
    CEditEx m_editName;
    CEditEx m_editPIN;
    CBTDeviceCollection* m_pDevices = nullptr;
    const CBTDevice* m_pDevice = nullptr;
};
