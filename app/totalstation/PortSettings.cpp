// The port record of an instrument link and its remembered Bluetooth device.
#include "app/core/BTDevice.h"
#include "app/core/SettingsXML.h"
#include "app/totalstation/T2.h"

void PortSettings::SetDefaults()
{
    m_port = 1;
    m_baud = 9600;
    m_dataBits = 8;
    m_stopBits = 1;
    m_parity = 0;
    m_flowControl = 0;
    m_btUserName.Empty();
    m_btName.Empty();
    m_btAddress.Empty();
    m_btPin.Empty();
    m_btParam.Empty();
}

int PortSettings::SetBluetooth(const CString& userName, const CString& name, const CString& address,
                               const CString& pin, const CString& param, CBTDeviceCollection* devices)
{
    m_btUserName = userName;
    m_btName = name;
    m_btAddress = address;
    m_btPin = pin;
    m_btParam = param;
    if (!devices || address.IsEmpty())
        return 1;
    // A remembered device of that address and user name keeps its PIN and
    // parameter.
    for (int i = 0; i < devices->GetCount(); ++i) {
        const CBTDevice* known = devices->GetAt(i);
        if (known && known->GetAddress() == address && known->GetUserName() == userName) {
            m_btUserName = known->GetUserName();
            m_btName = known->GetName();
            m_btAddress = known->GetAddress();
            m_btPin = known->GetPIN();
            m_btParam = known->GetParam();
            return 1;
        }
    }
    auto* device = new CBTDevice;
    if (device->Set(userName, name, address, pin, param) && devices->Add(device))
        devices->SaveFile(CSettingsXML::DefaultPath());
    else
        delete device;
    return 1;
}

void PortSettings::SetBluetoothDevice(const CBTDevice* device, CBTDeviceCollection* devices)
{
    if (device)
        SetBluetooth(device->GetUserName(), device->GetName(), device->GetAddress(), device->GetPIN(),
                     device->GetParam(), devices);
    else
        SetBluetooth(CString(), CString(), CString(), CString(), CString(), nullptr);
}
