// The port record of an instrument link: the serial device it keeps, and
// its remembered Bluetooth device.
#include <unistd.h>

#include "app/core/BTDevice.h"
#include "app/core/SettingsXML.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "os/serial.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTextDeviceAbsent = 37190;
constexpr UINT kTextDeviceAbsentNumberTaken = 37191;
// "COMn:" of the port list: the ports a record's kept device is looked for on.
constexpr int kFirstSerialPort = 1, kLastSerialPort = 10;

// Both ends count: 1 and 10 are serial ports, 0 and 11 are not. For any other number the record
// keeps no device path, and the methods below use the number as it stands.
bool IsSerialPort(int port) { return port >= kFirstSerialPort && port <= kLastSerialPort; }

// The last part of a device path, as the surveyor finds it on the adapter's
// listing.
CString DeviceName(const std::string& path)
{
    // "/dev/ttyUSB0" gives "ttyUSB0", and a path without a slash is returned whole.
    const size_t slash = path.find_last_of('/');
    return CString::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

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
    m_device.Empty();
}

void PortSettings::SetPort(int port)
{
    m_port = port;
    // Cleared first, so a non-serial port or one with no device node present does not keep the
    // path of the port chosen before.
    m_device.Empty();
    if (!IsSerialPort(port))
        return;
    // What the surveyor saw behind the number when picking it.
    const std::string device = kv::os::com_device(port);
    if (!device.empty() && ::access(device.c_str(), F_OK) == 0)
        m_device = CString::FromUtf8(device);
}

int PortSettings::PortNow() const
{
    if (m_device.IsEmpty() || !IsSerialPort(m_port))
        return m_port;
    // Adapters can change number when plugged in again. If port 3 was picked and its device is now
    // found as 5, this returns 5; if the device is not found (0), the stored 3 is returned. The
    // record itself is not changed.
    const int now = kv::os::com_port_of(m_device.ToUtf8());
    return now != 0 ? now : m_port;
}

int PortSettings::IsDeviceAbsent() const
{
    return !m_device.IsEmpty() && IsSerialPort(m_port) && kv::os::com_port_of(m_device.ToUtf8()) == 0 ? 1 : 0;
}

int PortSettings::OpenSerial(CGPSSerial& link, int baud, int dataBits, int stopBits, int parity, int messageParam,
                             int radioConnection)
{
    // An empty path tells the link that no particular device is expected. The line settings come
    // from the arguments, not from the record's own fields.
    link.SetKeptDevice(IsSerialPort(m_port) ? m_device.ToUtf8() : std::string());
    const int result = link.Open(m_port, baud, dataBits, stopBits, parity, 0, messageParam, radioConnection);
    // The record follows the link only after a successful open on a serial port. With 3 stored and
    // the device reached on 5, m_port becomes 5; after a failure it stays 3.
    if (result == CGPSSerial::kOpened && IsSerialPort(m_port) && !link.GetDevicePath().empty() &&
        IsSerialPort(link.GetPortNumber()))
        m_port = link.GetPortNumber();
    return result;
}

// Remembers the device the link really reached. True means the record has changed, false that
// there was nothing to keep or it was already kept.
bool PortSettings::KeepDevice(const CGPSSerial& link)
{
    const std::string reached = link.GetDevicePath();
    if (!IsSerialPort(m_port) || reached.empty())
        return false;
    const CString device = CString::FromUtf8(reached);
    if (device == m_device)
        return false;
    m_device = device;
    return true;
}

int PortSettings::HasStableDevice() const
{
    const std::string kept = m_device.ToUtf8();
    // Paths under by-id are named after the adapter rather than the order of plugging in, so only
    // these can count as stable.
    if (kept.find("/serial/by-id/") == std::string::npos)
        return 0;
    for (const kv::os::SerialDevice& d : kv::os::serial_devices())
        if (d.kind == kv::os::SerialDevice::kUsb && d.path == d.node)
            return 0;
    return 1;
}

CString PortSettings::DeviceAbsentText() const
{
    CString text;
    const CString kept = DeviceName(m_device.ToUtf8());
    // A label here means another device now holds the stored number, and the second text names it.
    // The arguments must stay in the order of that text: kept device, port number, other device.
    const std::string other = IsSerialPort(m_port) ? kv::os::com_device_label(m_port) : std::string();
    if (other.empty())
        text.Format(CString(CLoadStr(kTextDeviceAbsent)), kept.GetString());
    else
        text.Format(CString(CLoadStr(kTextDeviceAbsentNumberTaken)), kept.GetString(), m_port,
                    CString::FromUtf8(other).GetString());
    return text;
}

int PortSettings::SetBluetooth(const CString& userName, const CString& name, const CString& address,
                               const CString& pin, const CString& param, CBTDeviceCollection* devices)
{
    // The fields are filled before the collection is looked at, so the record is complete even
    // without one or with an empty address.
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
        // Both address and user name must match. The stored entry then wins over the arguments, so
        // a different PIN passed in for a known device is not used.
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
    // Once Add succeeds the collection owns the device and the file is written. If Set or Add
    // fails, the object still belongs here and is deleted.
    if (device->Set(userName, name, address, pin, param) && devices->Add(device))
        devices->SaveFile(CSettingsXML::DefaultPath());
    else
        delete device;
    return 1;
}

// A null device clears all five Bluetooth fields, and the null collection keeps an empty entry
// from being added.
void PortSettings::SetBluetoothDevice(const CBTDevice* device, CBTDeviceCollection* devices)
{
    if (device)
        SetBluetooth(device->GetUserName(), device->GetName(), device->GetAddress(), device->GetPIN(),
                     device->GetParam(), devices);
    else
        SetBluetooth(CString(), CString(), CString(), CString(), CString(), nullptr);
}
