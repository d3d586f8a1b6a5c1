// The serial ports as the surveyor picks them: COM1 to COM10 with the
// device behind each, and the choice of which device a port means (kept in
// the program settings).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/CString.h"

class CWnd;

namespace kv::ports {
// The port lists' entry that opens the choice of devices (its item data).
constexpr int kChooseDevices = 1000;
// The local link to the instrument the program runs on, as its port number.
constexpr int kLocalLink = 0;
// "COM3  …A50285BI" or "COM3  (no device)": the port with the end of its
// device's name, which tells two adapters of one make apart.
CString PortCaption(int port);
// A device's name as short as a port list shows it: a stable USB name
// without its bus and interface parts, its words ending in the serial number
// kept from the end ("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" is
// "…A50285BI"); a short name as it is.
CString DeviceCaption(const std::string& label);
// COM1 to COM10 with their devices, then the devices entry.
std::vector<std::pair<CString, int>> SerialPortEntries();
// The surveyor picks a port, then the device it means (or the automatic
// order); the choice is written to the settings file. The port whose
// device changed, 0 when nothing changed.
int ChooseDevices(CWnd* parent);
}  // namespace kv::ports
