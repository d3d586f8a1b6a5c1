// The serial ports as the surveyor picks them: COM1 to COM10 with the
// device behind each, and the choice of which device a port means (kept in
// the program settings).
#pragma once

#include <functional>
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
// Whether a caption fits where it is shown.
using CaptionFits = std::function<bool(const CString& caption)>;
// "COM3  …A50285BI" or "COM3  (no device)": the port with the end of its
// device's name, which tells two adapters of one make apart. fits (none:
// the characters a port list has room for in the narrowest window) is asked
// about the whole caption.
CString PortCaption(int port, const CaptionFits& fits = {});
// A device's name as short as a port list shows it: a stable USB name
// without its bus and interface parts, its words ending in the serial number
// kept from the end ("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" is
// "…A50285BI", and "…285BI" where less fits); a short name as it is. fits
// is asked about the device's part.
CString DeviceCaption(const std::string& label, const CaptionFits& fits = {});
// COM1 to COM10 with their devices, then the devices entry. With the combo
// box they go into, each caption also fits the box's closed field in its
// font, so the end that tells the devices apart is never cut off.
std::vector<std::pair<CString, int>> SerialPortEntries(CWnd* box = nullptr);
// The surveyor picks a port, then the device it means (or the automatic
// order); the choice is written to the settings file. The port whose
// device changed, 0 when nothing changed.
int ChooseDevices(CWnd* parent);
}  // namespace kv::ports
