// The serial ports as the surveyor picks them: COM1 to COM10 with the
// device behind each, and the choice of which device a port means (kept in
// the program settings).
#pragma once

#include <utility>
#include <vector>

#include "core/CString.h"

class CWnd;

namespace kv::ports {
// The port lists' entry that opens the choice of devices (its item data).
constexpr int kChooseDevices = 1000;
// The local link to the instrument the program runs on, as its port number.
constexpr int kLocalLink = 0;
// "COM3  usb-Maker_Receiver-if00" or "COM3  (no device)".
CString PortCaption(int port);
// COM1 to COM10 with their devices, then the devices entry.
std::vector<std::pair<CString, int>> SerialPortEntries();
// The surveyor picks a port, then the device it means (or the automatic
// order); the choice is written to the settings file. The port whose
// device changed, 0 when nothing changed.
int ChooseDevices(CWnd* parent);
}  // namespace kv::ports
