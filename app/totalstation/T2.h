// The total-station driver: the selected instrument model, its port, the
// prism search settings, the default target heights and the link to the
// instrument, which is woken and must answer within the model's reply time.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/CString.h"
#include "core/wintypes.h"

class CWnd;
class CBTDevice;
class CBTDeviceCollection;
class CGPSSerial;
class COrientate;
class CProgressWnd;
class CScanDriver;
struct T2ScanLink;
struct TesselBlockBuffer;

// One port of an instrument: serial line settings and the remembered
// Bluetooth device it reaches through (PortSettings.cpp).
class PortSettings {
public:
    PortSettings() { SetDefaults(); }
    // Port 1 at 9600 baud, 8 data bits, 1 stop bit, no parity, no flow
    // control, no Bluetooth device.
    void SetDefaults();

    CString GetBluetoothUserName() const { return m_btUserName; }
    CString GetBluetoothPIN() const { return m_btPin; }
    CString GetBluetoothParameter() const { return m_btParam; }
    // Sets the five Bluetooth texts; with a device list (may be null; the
    // settings store's) a device of that address and user name already
    // listed gives its texts instead, and a new one is added and the list
    // saved. Returns 1.
    int SetBluetooth(const CString& userName, const CString& name, const CString& address, const CString& pin,
                     const CString& param, CBTDeviceCollection* devices);
    // The texts of device through SetBluetooth; without a device the five
    // texts are emptied and the list left alone.
    void SetBluetoothDevice(const CBTDevice* device, CBTDeviceCollection* devices);

    int m_port = 1;          // "COMn:"; -1 marks an unused second port
    DWORD m_baud = 9600;     // bits per second
    BYTE m_dataBits = 8;
    BYTE m_stopBits = 1;     // 1 or 2
    BYTE m_parity = 0;       // 0 none, 1 odd, 2 even
    int m_flowControl = 0;   // 0 none
    CString m_btUserName, m_btName, m_btAddress, m_btPin, m_btParam;
};

// Prism search settings of the driver.
struct T2SearchSettings {
    int searchMode = 0;  // bit mask of the model's search modes
    int searchTimeout = 0;  // seconds
};

// A row of the driver's model table: what a connection needs of a model.
struct T2Model {
    UINT code;
    const wchar_t* name;
    DWORD baud;
    BYTE dataBits, stopBits, parity;
    int replyTimeout;        // seconds to wait for a reply
    char separator;          // the wake-up is sent piece by piece up to it (0: whole)
    char terminator;         // ends a reply
    const char* wakeUp;      // the wake-up command, null when the model has none
    int rangefinder = 0;     // 1: a laser rangefinder (distance only)
};

// The latest reading of the laser distance meter.
struct RanvexReading {
    double distance = 0.0;   // metres
    double direction = 0.0;  // degrees
    int directionCode = 0;   // 1 to 8; 0 before any reading
    CString text;            // as the meter reported it
};

class T2 {
public:
    T2();
    virtual ~T2();
    T2(const T2&) = delete;
    T2& operator=(const T2&) = delete;

    // Selects the model of that code; 0 (nothing changes) for a code the
    // table does not know. resetProfile: the profile gets its defaults.
    int SelectModel(UINT code, int resetProfile);
    UINT GetModelCode() const { return m_model->code; }
    CString GetModelName() const { return m_model->name; }
    CString GetProfileName() const { return m_model->name; }
    void ResetProfile();

    // index 0: the instrument port.
    void SetPortSettings(const PortSettings& port, int index);
    const PortSettings& GetPortSettings(int index) const;

    void GetSearchSettings(T2SearchSettings* out) const;
    void SetSearchSettings(const T2SearchSettings& settings);

    // Default target heights (job units) and current targets.
    double GetHeightPrism() const { return m_heightPrism; }
    void SetHeightPrism(double h) { m_heightPrism = h; }
    double GetHeightRL() const { return m_heightRL; }
    void SetHeightRL(double h) { m_heightRL = h; }
    double GetHeightTemp() const { return m_heightTemp; }
    void SetHeightTemp(double h) { m_heightTemp = h; }
    int GetForesightTargetIndex() const { return m_foresightIndex; }
    void SetForesightTargetIndex(int i) { m_foresightIndex = i; }
    int GetBacksightTargetIndex() const { return m_backsightIndex; }
    void SetBacksightTargetIndex(int i) { m_backsightIndex = i; }

    // Opens the instrument port and wakes the instrument: non-zero when it
    // answered. Each piece of the wake-up waits at most the model's reply
    // time; no port or no answer ends at once with 0 and the port closed.
    int Connect(CWnd* progress);
    // Re-establishes the link after the handheld resumed: opens the port and
    // wakes the instrument again, stepping the progress window when it is
    // one. 1 when the instrument answered, else 0 with the reason in error
    // (when given).
    int SetupLink(CWnd* progress, CString* error);
    // Closes the port; always safe.
    void Disconnect(int flag);
    int IsConnected() const { return m_connected; }
    // 1 while the distance meter already measures continuously (the
    // observation bar and the stake view keep it running).
    void SetContinuousEdm(int on) { m_continuousEdm = on ? 1 : 0; }
    int IsContinuousEdm() const { return m_continuousEdm; }
    // Why the last connection failed; empty after a success.
    CString GetLastError() const { return m_lastError; }
    // Overrides the model's reply time and a request's own (milliseconds;
    // 0: theirs), so a test can give a simulated instrument time to answer
    // on a loaded machine.
    void SetReplyTimeoutOverride(DWORD ms) { m_replyTimeoutOverride = ms; }
    DWORD GetReplyTimeout() const;

    // Reads "INSTRUMENT" and the numbered "TOTALSTATION" groups from the
    // settings file (path null: the one already named to the configuration
    // functions).
    void LoadProfiles(const wchar_t* path, CBTDeviceCollection* devices);
    // The instrument type the file's INSTRUMENT group named (0: none).
    UINT GetLoadedInstType() const { return m_loadedInstType; }
    // Adds those groups to the configuration in memory.
    void SaveProfiles();

    static const T2Model* FindModel(UINT code);

    // Laser distance meter (T2Ranvex.cpp).
    // 1 when the selected model is a laser rangefinder.
    int IsRangefinder() const;
    // A copy of the latest reading.
    RanvexReading GetRanvexReading() const;
    // Link side, any thread: keeps the reading and posts "T2_Message"
    // (wParam 0) to the receiver window when one is set.
    void SetRanvexReading(const RanvexReading& reading);
    // The window told of new readings; null stops the telling.
    void SetRanvexPost(CWnd* wnd);
    HWND GetRanvexPost() const;

    // The instrument's link, created on first use.
    CGPSSerial* GetPort();

    // Scanning (T2Scan.cpp).
    // The driver's progress window (cancellable 1 or 0, each kind made once
    // and kept), cleared to 0 of 0..range with the title and text, shown.
    CProgressWnd* ShowProgress(int cancellable, int range, const CString& title, const CString& text);
    void HideProgress();
    // Asks the instrument for its scan features: first := option 23 or 25,
    // second := option 23 or 34. 0 only when a flag pointer is missing.
    int QueryScanSupport(int* first, int* second, CWnd* progress);
    // Readies the instrument for a scan: the station goes to the instrument
    // and, for setup types 1 and 2, the horizontal circle is oriented. 1 on
    // success; else 0 and error := text 16080 (station) or 16081 (circle).
    int OrientForScan(COrientate* orientation, int setupType, CString* error);
    // Undoes the circle orientation for setup types 1 and 2; 1 on success.
    int RestoreAfterScan(COrientate* orientation, int setupType);
    // The one scan driver, made with the driver.
    CScanDriver* GetScanDriver();
    // Sends one remote-procedure-call request line (length bytes) and waits
    // at most timeoutSeconds (0: the model's reply time) for its reply,
    // which is parsed before it returns; 1 when it came in time.
    int SendAndWait(const char* request, int length, int timeoutSeconds, CWnd* progress);
    // The reply side of SendAndWait: bytes received (length of them) are cut
    // into lines, pending holding the unfinished one between calls; the
    // first reply line to request call and transaction is taken into the
    // driver's state. 1 when it came, 0 when the bytes held none.
    int TakeScanReplyBytes(const char* bytes, size_t length, std::string& pending, long call, long transaction);
    // The instrument's return code of the last reply.
    int GetLastReturnCode() const;
    // The error status of the last request (0 fine, 1 no link, 2 no reply
    // in time, 3 busy).
    int GetErrorStatus() const;
    // Angles-only measurement of the current pointing: horizontal and
    // zenith angle in degrees. 1 measured.
    int MeasureScanDirection(double* hzDegrees, double* zenithDegrees);
    // Angles and distance: the slope distance in metres. 1 measured.
    int MeasureScanDistance(double* slopeMetres, CWnd* progress);
    // File download: the block count the open request was answered with,
    // and the last block's bytes (null before the first block came).
    int GetDownloadBlockCount() const;
    const TesselBlockBuffer* GetBlockBuffer() const;
    void ClearBlockBuffer();

    // Targets and heights the raw-data log records (T2Targets.cpp).
    // kind 4: the instrument height the driver holds, metres.
    double GetTargetHeight(int kind) const;
    void SetTargetHeight(double value, int kind);
    // kind 1 the foresight, 2 the backsight prism constant, 3 the one in use
    // by the target side; metres.
    double GetPrismConstant(int kind) const;
    void SetPrismConstant(double metres, int kind);
    // The profile's "PrismOffsetApply".
    int GetPrismOffsetApply() const { return m_prismOffsetApply; }
    void SetPrismOffsetApply(int on) { m_prismOffsetApply = on ? 1 : 0; }
    // The model's prism-note flag; 0 while no instrument make is chosen.
    int GetPrismFlag() const;
    void SetPrismFlag(int on) { m_prismFlag = on ? 1 : 0; }
    // 1 foresight, 2 backsight.
    int GetTargetSide() const { return m_targetSide; }
    void SetTargetSide(int side) { m_targetSide = side; }

private:
    int WakeInstrument();

    const T2Model* m_model;
    PortSettings m_ports[2];
    T2SearchSettings m_search;
    double m_heightPrism = 0.0;
    double m_heightRL = 0.0;
    double m_heightTemp = 0.0;
    int m_foresightIndex = 0;
    int m_backsightIndex = 0;
    HANDLE m_port = nullptr;
    int m_connected = 0;
    int m_continuousEdm = 0;
    CString m_lastError;
    DWORD m_replyTimeoutOverride = 0;
    UINT m_loadedInstType = 0;
    std::unique_ptr<CGPSSerial> m_link;
    // Scanning state of the link, made on first use; shared, not unique:
    // its type is complete only in T2Scan.cpp.
    T2ScanLink& ScanLink();
    std::shared_ptr<T2ScanLink> m_scanLink;
    // The distance meter's reading and receiver, shared with the link thread.
    mutable std::mutex m_ranvexMutex;
    RanvexReading m_ranvex;
    HWND m_ranvexPost = nullptr;
    // Targets (T2Targets.cpp).
    double m_instrumentHeight = 0.0;  // metres
    double m_prismForesight = 0.0;    // metres
    double m_prismBacksight = 0.0;
    int m_prismOffsetApply = 0;
    int m_prismFlag = 0;
    int m_targetSide = 1;
};
