// The byte link of the instrument drivers; here its Bluetooth search: the
// devices in range found and one picked and named by the user.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/CString.h"

class CBTDevice;
class CWnd;

class CGPSSerial {
public:
    // Most devices one search lists.
    static constexpr int kMaxDevices = 50;

    // One device a search found.
    struct DiscoveredDevice {
        CString name;               // "<Empty>" when the device gave none
        std::uint64_t address = 0;  // 48-bit Bluetooth address
    };

    CGPSSerial() = default;
    virtual ~CGPSSerial();

    // Fills list with the devices in range after searching for seconds; 1
    // when the search ended normally (the list may be empty), else 0.
    // progress (may be null) is kept responsive and can cancel.
    int DiscoverBluetooth(std::vector<DiscoveredDevice>& list, int seconds, CWnd* progress = nullptr);
    void ClearDeviceList(std::vector<DiscoveredDevice>& list) { list.clear(); }
    // Searches, lets the user pick a device (or search again) and name it;
    // 1 with a new device the caller owns, else 0 and null.
    int SelectBluetoothDevice(CBTDevice** device, int seconds, CWnd* progress);

    // Trace of the link's traffic (GPSSerialTrace.cpp), safe from any thread.
    // Opens path for appending and writes the "** TRACE STARTED" line; 1
    // when the trace is open.
    int OpenTrace(const CString& path);
    void CloseTrace();
    int IsTraceOpen() const;
    // One line while the trace is open: "TX", "RX" or "US" (kind 1, 2,
    // other), the seconds since the trace started and since the line before,
    // then the bytes, unprintable ones as "[0xHH]". length -1: bytes is a
    // text ended by a zero byte.
    void WriteTrace(const char* bytes, int length, int kind);

private:
    mutable std::mutex m_traceMutex;
    std::FILE* m_trace = nullptr;
    unsigned long long m_traceStart = 0, m_traceLast = 0;  // milliseconds
};
