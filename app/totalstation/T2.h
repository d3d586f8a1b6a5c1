// The total-station driver: one object for every supported total station,
// rangefinder and laser distance meter. The model table gives each model's
// serial settings, frame rules, time-outs and commands; the driver works on a
// copy of the selected row, keeps the instrument profiles, connects the
// instrument, runs the receive and status threads while it is connected and
// sends every command through one send-and-wait path.
#pragma once

#include <atomic>
#include <memory>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/totalstation/T2Host.h"
#include "app/totalstation/T2Model.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "core/wintypes.h"

class CComboBox;
class CMenu1Dlg;
class CWnd;
class CBTDevice;
class CBTDeviceCollection;
class CGPSSerial;
class CLinkEnvironment;
class COrientate;
class CProfileT2;
class CProgressWnd;
class CRadio;
class CRadio_CTR16Cap;
class CRadio_PS236EXT;
class CRotator;
class CRotatorDevice;
class CScanDriver;
class CTargetCollection;
class CT2SettingDlg;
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

    // The surveyor's pick of a port: the device that port names now is the
    // one the record keeps (none when it names none, or for a port that is
    // no serial port).
    void SetPort(int port);
    // The number that names the kept device now; the record's own number
    // while it keeps none or its device is not there.
    int PortNow() const;
    // The record shown as it stands now: its number follows its kept device.
    void FollowDevice() { m_port = PortNow(); }
    // 1 when the record keeps a device that no port names now (unplugged).
    int IsDeviceAbsent() const;
    // Opens the record's serial port on link with these line settings
    // (CGPSSerial::Open): the device the record keeps under whatever number
    // names it now, the record's number following it, or, for a record that
    // never connected (older settings keep only the number), the device its
    // number names. The link's result; CGPSSerial::kDeviceAbsent when the
    // kept device is not there: nothing was opened and no byte written, and
    // DeviceAbsentText says so.
    int OpenSerial(CGPSSerial& link, int baud, int dataBits, int stopBits, int parity, int messageParam,
                   int radioConnection);
    // Once the instrument answered on link's serial port: the record keeps
    // that device from now on. true when that changed what it keeps, so
    // the caller writes the settings. A port that no instrument answered
    // on teaches the record nothing.
    bool KeepDevice(const CGPSSerial& link);
    // What the surveyor is told when the kept device is not there: its name,
    // and the device its old number names now, which is not opened.
    CString DeviceAbsentText() const;
    // 1 when the kept device names one adapter for sure: a stable name, and
    // no USB adapter plugged without one of its own (the system gives one
    // stable name to a single adapter of a make that has no serial numbers,
    // and the others go by their nodes, whose numbers follow the order they
    // were plugged in). 0 for a node, or a name another adapter may share.
    int HasStableDevice() const;

    int m_port = 1;          // "COMn:" 1 to 10; -1 Bluetooth or none chosen; 0 none
    DWORD m_baud = 9600;     // bits per second
    BYTE m_dataBits = 8;
    BYTE m_stopBits = 1;     // 1 or 2
    BYTE m_parity = 0;       // 0 none, 1 odd, 2 even
    int m_flowControl = 0;   // 0 none
    CString m_btUserName, m_btName, m_btAddress, m_btPin, m_btParam;
    // The device the serial port last reached, by its stable name (a
    // /dev/serial/by-id path where the system gives one); empty until then.
    // Numbers follow the devices plugged in; this name stays with the
    // adapter.
    CString m_device;
};

// The prism search window of a profile.
struct CSearchSettings {
    int searchMode = 0;         // one search mode bit, or 0
    double rangeHorz = 30.0;    // degrees
    double rangeVert = 30.0;    // degrees
    double centerHorz = 0.0;    // degrees
    double centerVert = 90.0;   // degrees
    int autoSearch = 0;
};

// The instrument's tilt as the level read-out last reported it.
struct CTiltReading {
    int status = 0;                     // 4096: outside the compensator range
    double crossTilt = -99999999.0;     // degrees, unset when not reported
    double lengthTilt = -99999999.0;    // degrees
    double scale = 1.0;
    int IsValid() const { return crossTilt != -99999999.0 && lengthTilt != -99999999.0 ? 1 : 0; }
};

// The three rod-height presets of a profile and which is in use.
class CTH_Data {
public:
    virtual ~CTH_Data() = default;
    // 0 none, 1 to 3; other values are ignored.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // 0 or 1; other values are ignored.
    void SetAutoLocation(int on);
    // forStaking 1: 0 while a preset is in use or the point staking type is
    // not 2 to 5.
    int GetAutoLocation(int forStaking) const;
    // Height of preset 1 to 3 (job units); 0.0 for any other index.
    double GetHeight(int index) const;
    // Stores the height of preset 1 to 3 and returns 0; the unset value
    // (within 0.001) stores nothing and returns 1; another index stores
    // nothing and returns 0.
    int SetHeight(int index, double height);
    // The bar's menu text of preset index (1 to 3), or of the automatic
    // choice for any other index.
    CString& Describe(CString& out, int index) const;

private:
    int m_mode = 0;
    int m_autoLocation = 1;
    double m_heights[3] = {0.1, 0.25, 0.5};
};

// The latest reading of the laser distance meter.
struct RanvexReading {
    double distance = -99999999.0;   // metres
    double direction = -99999999.0;  // degrees
    int directionCode = 0;           // 1 to 8; 0 before any reading
    CString text;                    // as the meter reported it
};

// What the reply parsers of the other families keep besides the
// observation: per-make flags, the measured atmosphere and the settings the
// settings dialogs write back. Lives as long as the driver.
struct T2ReplyState {
    // Tilt scale of the level read-out (the tagged-field make reports 0.6).
    double tiltScale = 1.0;
    double temperature = 0.0;  // degrees Celsius
    double pressure = 0.0;     // millibar
    double ppm = 0.0;
    double refraction = 0.0;
    DWORD observationTick = 0;  // milliseconds, when the last observation came
    DWORD trackTick = 0;        // its copy with the tracking observation
    // ZQI: the instrument refused "SET/160/0"; the measuring operation is busy.
    int set160Refused = 0;
    int measureBusy = 0;
    // E-command family: the robotic variant's battery text and distance unit
    // (1 metres, 2 feet); the slash variant's tilt beyond its range.
    CString starBattery;
    int starDistanceUnit = 1;
    int slashTiltOut = 0;
    // The slash variant's settings ("/Do 3", "/Do 4", "/Do 6"; "/Dn 0, 1, 3, 4").
    int slashDo[3] = {0, 0, 0};
    int slashDn[4] = {0, 0, 0, 0};
    // Label makes: the compensator reports valid angles.
    int anglesValid = 1;
    // Framed replies: the remote unit is on; the search reference tick and
    // whether it was taken; the identification step (0 waiting for the model,
    // 1 for the serial number, -1 done).
    int remoteUnitOn = 0;
    DWORD searchReferenceTick = 0;
    int searchReferenceTaken = 0;
    int infoStep = -1;
    // A prism search runs, started at that tick (milliseconds).
    int searching = 0;
    DWORD searchStartTick = 0;
    // CT frames: the distance unit of the condition reply (0 none yet, 1 US
    // survey feet, 2 feet, 3 metres).
    int ctDistanceUnit = 0;
    // Path commands: compensator, horizontal-angle correction, display
    // illumination.
    int compensator = 0, hzCorrection = 0, displayIllumination = 0;
    // Tagged-field make: error reason (0 none, 1 unsuitable condition, 2 too
    // close, 3 mismatched target, 4 sunlight), the "Setting1:" values, the
    // "02214" value, the model series and firmware texts kept for later
    // replies.
    int errorReason = 0;
    int settings[3] = {0, 0, 0};
    int value02214 = 0;
    CString seriesName, firmwareText;
    // Laser plummet brightness the instrument reported (-1 unknown).
    int laserIntensity = -1;
    // The level check came back good.
    int levelOk = 1;
};

// The atmosphere and instrument settings the driver sends and reads, per
// make; option fields as the make's own commands number them.
struct InstrumentSettings {
    double temperature = 0.0;            // degrees Celsius
    double pressure = 0.0;               // millibars
    double ppm = 0.0;                    // atmospheric correction
    double refractionCoefficient = 0.0;
    int option[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class T2 {
public:
    // Model code of no make at all: every capability is missing.
    static constexpr UINT kNoModel = 0x88880000u;
    static constexpr UINT kModelManual = 0x1;
    // Status words of a reply (Status and the last error).
    static constexpr int kStatusOk = 0;
    static constexpr int kStatusError = 2;
    static constexpr int kStatusNoDistance = 64;
    static constexpr int kStatusPartial = 256;
    static constexpr int kStatusNoTarget = 512;
    static constexpr int kStatusNoAngles = 4096;
    static constexpr int kStatusZqi100 = 8192;
    static constexpr int kStatusZqi182 = 16384;
    static constexpr double kUnset = -99999999.0;
    // Longest command text and frame, bytes.
    static constexpr int kMaxCommand = 2000;

    T2();
    // Joins the threads of a connection still open.
    virtual ~T2();
    T2(const T2&) = delete;
    T2& operator=(const T2&) = delete;

    // --- Model table (T2.cpp) ---
    // Makes the row of code current (its copy replaces the driver's) and
    // stores the code in the current profile; resetProfile 1 also gives the
    // profile the model's port, EDM, guide-light and search defaults. 0 and
    // nothing changes for a code without a row. The manual instrument type
    // always selects row 0 and leaves the profile alone.
    int SelectModel(UINT code, int resetProfile);
    // The model code of the current profile.
    UINT GetModelCode() const;
    // The row of the model table with that code, or null.
    static const T2ModelRow* FindModel(UINT code);
    // Among the models of the same make, the smallest code above code;
    // 0xFFFFFFFF when there is none.
    static UINT GetNextModelCode(UINT code);
    // The row's name; empty for a code without a row.
    static CString GetModelName(UINT code);
    CString GetModelName() const { return GetModelName(GetModelCode()); }
    // The make's name by its make bit(s).
    static CString GetMakeName(UINT make);
    // The driver's working copy of the current row.
    const T2ModelRow& GetRow() const { return m_row; }
    T2ModelRow& GetRow() { return m_row; }
    int GetModelIndex() const { return m_rowIndex; }
    // A new profile with its defaults and that name, appended and made
    // current; laserMeter 1 gives it the 3D laser device's defaults.
    int AddProfile(const CString& name, int laserMeter);
    // The driver's state back to no model, no profiles, nothing measured.
    void ResetState();
    // The current profile's defaults for the current model.
    void ResetProfile();

    // --- Capabilities of the current row (T2.cpp) ---
    int HasLevelCommand() const;
    int HasLevelCheck() const;
    // 1 when the model checks its level before measuring and tracking is
    // off: the read-out bar then reports an instrument out of level.
    int IsLevelCheckActive() const;
    int HasLevelPrepare() const;
    int HasSearch() const;
    int SupportsSearchModes(int bits) const;
    int UsesSearchModeLock() const;
    int HasTargetRecognition() const;
    int HasGuideLight() const;
    int HasLaserPointer() const;
    int HasPositioning() const;
    int CanSetHorizontalAngle() const;
    int HasTrackingCommand() const;
    // 1 when the model reads continuous measurements (a tracking read or poll).
    int HasContinuousMeasure() const;
    int HasInstrumentInfo() const;
    int HasJoystick() const;
    int IsRangefinder() const;
    int GetPrismNoteFlag() const;
    int HasLaserPointerIntensity() const;
    int IsIntegratedModel(int strict) const;
    int UsesHeightPresets() const;
    int IsFlaggedModelIdle() const;
    // 1 to 4 by the robot make the instrument type 2 runs on, else 0.
    int GetOnboardLinkType() const;
    // 1 when the station setup's orientation is complete, backsight
    // observed.
    int IsStationOriented() const;

    // --- EDM modes (T2.cpp) ---
    CString GetEdmModeName(int index) const;
    CString GetEdmModeShortName(int index) const;
    int GetEdmModeIndex() const;
    static int IsValidEdmModeIndex(int index) { return index >= 0 && index < T2ModelRow::kEdmModes ? 1 : 0; }
    int IsTrackingEdmMode(int index) const;
    int IsTapeEdmMode(int index) const;
    int IsReflectorlessMode(int index) const;
    int IsUnpolledTrackingMode() const;
    int GetEdmTimeOut() const;
    void SetEdmTimeOut(int seconds);
    // The wait of the model's measure command (seconds), or of its distance
    // command when it has none.
    int GetModelEdmTimeOut() const;

    // --- Profile settings (T2.cpp) ---
    // Kinds: 1 EDMDistMin, 2 EDMDistMax, 3 EDMDistStdDev, 4
    // ToleranceHorzAngle, 5 ToleranceVertAngle, 6 ToleranceDistance (4 to 6
    // kept as absolute values); other kinds store nothing and read 0.
    void SetLimitValue(double value, int kind);
    double GetLimitValue(int kind) const;
    // 1 stored; 0 when the model has no command of that intensity (1 to 3).
    int SetGuideLightLevel(int level);
    int GetGuideLightLevel() const;
    void GetSearchSettings(CSearchSettings* out) const;
    void SetSearchSettings(const CSearchSettings& settings);
    void SetUserAtInstrument(int flag);
    int GetUserAtInstrument() const;
    double GetHorizontalTolerance() const;
    CString GetProfileName() const;
    CProfileT2* GetProfile() { return m_profile.get(); }
    const CProfileT2* GetProfile() const { return m_profile.get(); }
    CRadio* GetRadio();
    CRadio_PS236EXT* GetRadioPS236EXT() { return m_radioExtension.get(); }
    CRadio_CTR16Cap* GetRadioCTR16Cap() { return m_radioCap.get(); }
    // index 0: the instrument port, 1: the laser meter's.
    void SetPortSettings(const PortSettings& port, int index);
    const PortSettings& GetPortSettings(int index) const;
    // The status word of the last failed operation and its instrument code.
    int GetLastError(int* code = nullptr) const;
    void SetLastError(int status, int code);
    void SetContinuousEdm(int on) { m_continuousEdm = on ? 1 : 0; }
    int GetContinuousEdm() const { return m_continuousEdm.load(); }
    // 1 foresight, 2 backsight, 3 temporary; the type before a temporary
    // one is what RestoreTargetType returns to.
    void SetTargetType(int type);
    void RestoreTargetType();
    int GetTargetType() const { return m_targetType; }
    // The DEFAULTS heights the application keeps in the settings file.
    double GetHeightPrism() const { return m_heightPrism; }
    void SetHeightPrism(double h) { m_heightPrism = h; }
    double GetHeightRL() const { return m_heightRL; }
    void SetHeightRL(double h) { m_heightRL = h; }
    double GetHeightTemp() const { return m_heightTemp; }
    void SetHeightTemp(double h) { m_heightTemp = h; }
    int GetForesightTargetIndex() const;
    void SetForesightTargetIndex(int i);
    int GetBacksightTargetIndex() const;
    void SetBacksightTargetIndex(int i);
    // 1 and the last computed point when it is wholly set.
    int GetComputedPoint(Pnt* out) const;
    void GetTiltReading(CTiltReading* out) const;
    // The open level dialog (null: none).
    void SetLevelDialog(CWnd* wnd);
    HWND GetLevelDialog() const { return m_levelDialog; }
    // angle (degrees) in [0, 360) as whole degrees, minutes and seconds to
    // precision decimals, carried; 360 wraps to 0.
    static void SplitAngleDms(double angle, int precision, int* degrees, int* minutes, double* seconds);
    // Differences beyond the profile's tolerances (horizontal and vertical
    // in seconds of arc, distance in job units) are listed and the surveyor
    // asked whether to go on under title; 1 when none is beyond them or
    // the answer was yes.
    int CheckTolerances(const CString& title, double horizontal, double vertical, double distance);
    // The laser plummet brightness choices of the model, with their values
    // as item data.
    void FillLaserPointerIntensities(CComboBox* list) const;
    // The profiles for an instrument type (2 total stations; 256 laser
    // meters have none listed), the current one selected; the selection
    // becomes the current index, which is returned.
    int FillProfileList(CComboBox* list, UINT kind);
    // The prism targets (not owned; null: none known).
    CTargetCollection* GetTargets() const { return m_targets; }
    void SetTargets(CTargetCollection* targets) { m_targets = targets; }

    // --- Profiles in the settings file (T2Profiles.cpp) ---
    // Reads one TOTALSTATIONnn group into profile.
    void ReadProfile(CProfileT2& profile, const wchar_t* group, CBTDeviceCollection* devices);
    // Reads INSTRUMENT and the TOTALSTATIONnn groups (path null: the
    // program folder's "Norvix.ini").
    void LoadProfiles(const wchar_t* path, CBTDeviceCollection* devices);
    // The instrument type the file's INSTRUMENT group named (0: none).
    UINT GetLoadedInstType() const { return m_loadedInstType; }
    // 1 when the current profile is an entry of the list that names a model
    // of the table: one the surveyor set up and the settings file kept.
    // 0 for a profile never set up (no list, no model, the start's default).
    int HasChosenModel() const;
    // Adds the profile groups to the configuration in memory.
    void SaveProfiles();
    int SelectProfile(int index);
    void StoreCurrentProfile();
    void DeleteProfile(int index);
    void DeleteAllProfiles();
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    const CProfileT2* GetProfileAt(int index) const;
    int GetProfileIndex() const { return m_profileIndex; }
    int GetLaserProfileIndex() const { return m_laserProfileIndex; }
    // Reduces an observation (degrees, degrees, job length units) from the
    // station to the point out; orientation null: the station setup's.
    // keep 1 makes it the application's last observation. 1 computed.
    int ComputeShotCoordinates(double hz, double zenith, double slope, double targetHeight, Pnt* out, int keep,
                               COrientate* orientation);
    // Horizontal and vertical distance of a slope distance at a zenith angle
    // (degrees); correct 1 applies earth curvature and refraction (0.14)
    // with the earth's radius in the same unit as slope.
    static void ReduceShot(double zenith, double slope, int correct, double earthRadius, double* horizontal,
                           double* vertical);

    // --- Command texts and reply fields (T2.cpp) ---
    // Appends the exclusive-or of the text's bytes as "%03d" and ETX.
    static void AppendXorChecksum(std::string& text);
    // Appends the byte sum modulo 256 less 100 while above 99, as "%02d",
    // and ETX.
    static void AppendSumChecksum(std::string& text);
    // Overwrites the first search in text with replacement of the same
    // length: its length, 0 when search does not occur.
    static int ReplaceText(std::string& text, const std::string& search, const std::string& replacement);
    static int CountFields(const std::string& text, char separator);
    static int GetField(const std::string& text, char separator, int index, std::string* out);
    static int GetFieldNumber(const std::string& text, char separator, int index, double* out);
    static int GetFieldInt(const std::string& text, char separator, int index, int* out);
    static int GetSlice(const std::string& text, int start, int end, std::string* out);
    static int GetSliceNumber(const std::string& text, int start, int end, double* out);
    // Only "0123456789.-+", not empty.
    static bool IsNumberField(const std::string& field);
    // A distance whose unit the tag's third letter names (M metres, F feet)
    // in the job's length unit; 0 for any other letter.
    static double ParseDistanceField(const std::string& tag, const std::string& value);
    // An angle whose unit the label's third letter names (D d.m.s, C
    // degrees, G gon, M mils), in degrees; 0 for any other letter.
    static double ParseUnitAngle(const std::string& label, const std::string& text);

    // --- Command path (T2Command.cpp) ---
    // Sends text on the instrument link and waits for its replies, up to the
    // model's retries, one exchange at a time in the program. length: bytes
    // of a single piece; separator: cuts the text into pieces each awaited
    // (0: one piece); waitSeconds 0: the model's reply time; progress (may
    // be null) shows progressText and can be cancelled; send 0 only waits.
    // 1 when the reply came.
    int SendAndWait(const char* text, int length, char separator, int waitSeconds, CWnd* progress,
                    const CString& progressText, int* cancelled, int send, int* timedOut);
    // Whole text, the model's separator and reply time, no progress.
    int SendAndWait(const std::string& text);
    // The same on the laser meter's link.
    int SendAndWaitLaser(const char* text, int length, char separator, int waitSeconds, CWnd* progress,
                         const CString& progressText, int* cancelled, int send, int* timedOut);
    // One exchange (no mutex, no retries); port 0 the instrument, 1 the
    // laser meter.
    int SendPieces(const char* text, int length, char separator, int waitSeconds, CWnd* progress, int* cancelled,
                   int send, int port, int* timedOut);
    // Hands a frame to the current model's reply parser; 1 when it
    // completes the awaited command.
    int DispatchReply(char* frame, int length, int fromSecondLink);
    // Reply families of the dispatch table: which parser serves a code.
    enum class ReplyFamily {
        None, Tessel, Zqi, Zqi8, Path, E, Star, Slash, Triple, Label, LabelRobot, LabelBasic, FramedRobot,
        Framed, FramedInfo, Ct, K, Ranvex, Hv, HvId, Tagged
    };
    static ReplyFamily GetReplyFamily(UINT code);
    // Tessel replies (T2Tessel.cpp).
    int ParseTesselReply(char* frame);
    // Sends the status query (none with length -1); 1 answered.
    int PollStatus();
    // One tracked sample when tracking runs; 1 processed.
    int ReadTrackingSample();
    // The status word and instrument code the last reply gave.
    int GetStatus() const { return m_status.load(); }
    int GetReturnCode() const { return m_returnCode.load(); }
    // 1 when something came while the calling thread's last SendAndWait
    // waited that did not read as its answer (a garbled or unexpected reply).
    int WasReplyUnreadable() const;
    // What the last SendAndWait came to: 0 answered, 1 no link or nothing
    // to send, 2 no reply in time or cancelled, 3 the link was busy.
    int GetErrorStatus() const { return m_sendStatus.load(); }
    // The piece awaiting its reply; empty when none.
    std::string GetLastCommand() const;
    void SetLastCommand(const std::string& piece);
    // The last observation: degrees, degrees, metres (unset when none).
    void GetObservation(double* hz, double* zenith, double* slope) const;
    // The tracking copy; *isNew gets and clears its new flag.
    void GetTrackObservation(double* hz, double* zenith, double* slope, int* isNew);
    CString GetInfoText(int which) const;  // 0 model, 1 serial, 2 version, 3 extra, 4 power
    // What the connected instrument said it is, as its driver reports it:
    // the model and serial number texts joined ("Model: ZPS16 M30, Serial
    // number: 123456"); empty when it said neither.
    CString GetInstrumentIdentity() const;
    int GetLockState() const { return m_locked.load(); }
    int GetFeatureAvailable() const { return m_featureAvailable.load(); }
    void SetFeatureAvailable(int v) { m_featureAvailable = v; }
    int GetReplyValue() const { return m_replyValue.load(); }
    double GetSoftwareVersion() const;
    void SetPausePolling(int on) { m_pausePolling = on ? 1 : 0; }
    // Waits at most timeoutMs until the status thread is between two cycles
    // (after SetPausePolling(1) it then sends nothing more); 1 when it is or
    // none runs, 0 on time-out.
    int WaitStatusIdle(DWORD timeoutMs);

    // --- Connecting (T2Link.cpp) ---
    // Opens the link, wakes the instrument, sets it up and starts the
    // threads; 1 connected. A failure or cancel leaves nothing running.
    virtual int Connect(CWnd* progress);
    // Stops the threads (always joined) and closes the links.
    virtual void Disconnect(int silent);
    // 1 (the default): a successful connect opens the level page on a model
    // that reads its tilt, or prepares the level on one that only has a
    // preparation command. 0 leaves that step out (tests connect the fake
    // instrument without the modal page).
    void SetLevelPageOnConnect(int on) { m_levelPageOnConnect = on ? 1 : 0; }
    int GetLevelPageOnConnect() const { return m_levelPageOnConnect; }
    // Reconnects after a resume; 1 answered, else 0 and the reason.
    int SetupLink(CWnd* progress, CString* error);
    int IsConnected() const { return m_linkState.load() == kLinkUp ? 1 : 0; }
    // 1 while the instrument's link is lost (a port that died, an instrument
    // that stopped answering) and not yet back or disconnected.
    int IsLinkLost() const { return m_linkState.load() == kLinkLost ? 1 : 0; }
    // 1 while the lost link waits for its device or peer (a cable out, the
    // instrument's service away) and cannot reach it yet.
    int IsWaitingForDevice() const;
    // What a lost link asks the instrument once its port or peer is back,
    // one piece its reply parser knows the answer of: the status poll, else
    // the first piece of the information query, else of the wake-up; empty
    // when the model has none of them.
    std::string WakeQuery() const;
    // The one request an instrument of the model answers with who it is,
    // safe to ask a device not yet heard as the instrument: the make's own
    // (kIdentificationRequests), else the first piece of the wake-up; empty
    // when the model has neither.
    std::string IdentificationRequest() const;
    // The pieces a command slot is sent in, as the send loop cuts them.
    std::vector<std::string> CommandPieces(const T2Command& command) const;
    // Whether the instrument connected now can be told from another of its
    // model by what it answered: it gave its serial number, or its port's
    // device is one adapter's stable name. 1 told apart.
    int IsIdentityCertain() const;
    // 1 when the instrument's port names one adapter for sure (a stable
    // name), or the link is no serial port.
    int IsPortStable() const;
    // Before a measurement: an instrument whose identity is not certain is
    // confirmed by the surveyor once per start of the program, and one that
    // gives no serial number again after its link was lost and taken up
    // again, and again when it was lost while the question was up (the
    // host asks, No at hand). 1 measure on.
    int ConfirmInstrument();
    // 1 when ConfirmInstrument would ask the surveyor now.
    int NeedsConfirmation() const;
    // What IdentifyInstrument found.
    enum IdentityCheck { kSameInstrument = 1, kOtherInstrument = 2, kNoIdentity = 0 };
    // The one way the driver asks the instrument who it is. connecting 1:
    // the model's identification with its set-up and the serial number from
    // the information query, as every connect does; the answers become the
    // connected instrument's identity. 0: asked again on a link that may
    // have changed: the make's shortest question that tells (the serial
    // number where the instrument gave one, else the model), or the
    // connect's own for a make without one; compared with the connected
    // instrument's. kNoIdentity when it did not answer (what was known
    // stays).
    int IdentifyInstrument(int connecting);
    // Whether the link may have changed since the instrument was last
    // identified (a loss, a pick-up, a request left unanswered, a silence
    // longer than the model's reply time); a later check asks again.
    int IsIdentityStale() const;
    // Before a measurement, and after a link was picked up: the instrument is
    // asked who it is again when the link may have changed, and, for an
    // instrument without a serial number or on a port without a stable
    // name, whenever one short request tells. Another instrument is the
    // host's to tell (T2Host::InstrumentChanged). 1 the instrument is the
    // one connected (or nothing tells); 0 with the reason in GetLastError
    // (kStatusNoAnswer, kStatusOtherInstrument, or kStatusTold when the
    // host told the surveyor already). progress (may be null): the measuring
    // window, hidden before the host is asked.
    int CheckInstrument(CWnd* progress);
    // The one gate before anything reads or sets the instrument's angles (a
    // measurement, Set Circle, the circle check): ConfirmInstrument, then
    // CheckInstrument. 1 read on; 0 with the reason in GetLastError.
    int VerifyInstrument(CWnd* progress);
    // 1 when a tracked sample may be taken as the setup's instrument's: what
    // VerifyInstrument would let through without asking anyone (the status
    // thread asks no one). After a loss, a pick-up or a silence, 0 until a
    // reading has asked who is there.
    int IsInstrumentKnown() const;
    // Why the last connection failed; empty after a success.
    CString GetConnectError() const;
    // The link's clock and settings (not owned; null: the program's).
    void SetLinkEnvironment(CLinkEnvironment* environment) { m_environment = environment; }
    // The instrument service's address (dotted IPv4, port).
    void SetInstrumentAddress(const CString& host, int port);
    // Overrides every reply wait (milliseconds; 0: the model's and the
    // call's own), so a test can give a simulated instrument time to answer
    // on a loaded machine. A request for which unanswered() is true (a test
    // whose instrument will never answer it) waits only unansweredMs, which
    // nothing can race.
    void SetReplyTimeoutOverride(DWORD ms, std::function<bool(const std::string& request)> unanswered = {},
                                 DWORD unansweredMs = 0)
    {
        m_replyTimeoutOverride = ms;
        m_unanswered = std::move(unanswered);
        m_unansweredMs = unansweredMs;
    }
    DWORD GetReplyTimeout() const;
    // The instrument's link and the laser meter's, created on first use.
    CGPSSerial* GetPort();
    CGPSSerial* GetLaserPort();

    // --- Laser distance meter (T2Ranvex.cpp) ---
    RanvexReading GetRanvexReading() const;
    // Link side, any thread: keeps the reading and posts "T2_Message"
    // (wParam kind: 0 a distance, 1 a direction) to the receiver window when
    // one is set.
    void SetRanvexReading(const RanvexReading& reading, WPARAM kind = 0);
    void SetRanvexPost(CWnd* wnd);
    HWND GetRanvexPost() const;

    // --- Progress windows and scanning (T2Scan.cpp) ---
    // The driver's progress window (cancellable 1 or 0, each made once and
    // kept), cleared to 0 of 0..range with the title and text, shown.
    CProgressWnd* ShowProgress(int cancellable, int range, const CString& title, const CString& text);
    void HideProgress();
    CScanDriver* GetScanDriver();
    // File download: the block count the open request was answered with,
    // and the last block's bytes (null before the first block came).
    int GetDownloadBlockCount() const { return m_downloadBlockCount.load(); }
    const TesselBlockBuffer* GetBlockBuffer() const;
    void ClearBlockBuffer();

    // Target heights and prism constants (T2Targets.cpp). Height kinds: 1
    // the current foresight target's, 2 the backsight target's (0 without
    // one), 3 the profile's temporary one, 4 the driver's instrument height,
    // any other as 1; with height presets in use every kind but 4 is the
    // preset in use. Metres.
    double GetTargetHeight(int kind) const;
    void SetTargetHeight(double value, int kind);
    // kind 1 the foresight, 2 the backsight prism constant, 3 the one in use
    // (0 for the manual instrument, the reflectorless one in a reflectorless
    // mode, else by target side); metres.
    double GetPrismConstant(int kind) const;
    void SetPrismConstant(double metres, int kind);
    // The profile's "PrismOffsetApply".
    int GetPrismOffsetApply() const;
    void SetPrismOffsetApply(int on);
    // 1 foresight, 2 backsight.
    int GetTargetSide() const { return m_targetSide; }
    void SetTargetSide(int side) { m_targetSide = side; }

    // Turning by hand (T2Rotator.cpp): the one rotator, made on first use;
    // the status thread runs it while it has work.
    CRotator* GetRotator();

    // Instrument functions the key map and the menus switch (T2Functions.cpp):
    // on 1 or 0, refused (0) when the model has no such command or nothing
    // is connected; the state is kept for the next switch. 1 when taken.
    int SetTargetRecognition(int on, CWnd* progress);
    int SetLaserPointer(int on, CWnd* progress);
    int SetGuideLight(int on, CWnd* progress);
    int SetTrackingMode(int on, int flag, CWnd* progress);
    int GetTargetRecognition() const { return m_targetRecognitionOn; }
    int GetLaserPointer() const { return m_laserPointerOn; }
    int GetGuideLight() const { return m_guideLightSwitch; }
    int GetTrackingMode() const { return m_trackingModeOn; }
    // The driver's own preset flag: target heights come from presets
    // whatever the instrument type.
    void SetHeightPresetFlag(int on) { m_heightPresetFlag = on ? 1 : 0; }

    // --- reply parsers of the other families (one file each: T2Zqi.cpp,
    // T2EReply.cpp, T2Label.cpp, T2Framed.cpp, T2Path.cpp, T2CtK.cpp,
    // T2Ranges.cpp, T2Tagged.cpp). Each takes the frame as the receive thread
    // hands it (changed in place) and returns 1 when it completes the pending
    // command.
    int ParseZqiReply(char* frame);
    int ParseZqi8Reply(char* frame);
    int ParseEReply(char* frame);
    int ParseStarReply(char* frame);
    int ParseSlashReply(char* frame);
    int ParseTripleReply(char* frame);
    int ParseLabelReply(char* frame, int length);
    int ParseLabelRobotReply(char* frame);
    int ParseLabelBasicReply(char* frame);
    int ParseFramedRobotReply(char* frame, int fromSecondLink);
    int ParseFramedReply(char* frame);
    int ParseFramedInfoReply(char* frame);
    int ParsePathReply(char* frame);
    int ParseCtReply(char* frame);
    int ParseKReply(char* frame);
    int ParseRanvexReply(char* frame);
    int ParseHvReply(char* frame);
    int ParseHvIdReply(char* frame);
    int ParseTaggedReply(char* frame, int size);
    // What the tracking and lock operations tell the parsers: tracking runs,
    // the lock was switched on.
    void SetTrackingActive(int on) { m_trackingActive = on ? 1 : 0; }
    void SetLockOn(int on) { m_lockOn = on ? 1 : 0; }
    T2ReplyState GetReplyState() const;
    void SetReplyState(const T2ReplyState& state);
    void GetTiltValues(double* cross, double* length) const;

    // --- per-make senders (T2Senders.cpp) ---
    // Wake-up of the second link (break, wait, repeated command); 1 woken or
    // nothing to do.
    int StartSecondLink();
    // Start-up's generic robot becomes the kind its reported name shows.
    void RefineStartupModel();
    // Keeps the reason as the connect error and shows it, unless cancelled.
    void ReportConnectFailure(const CString& text, const wchar_t* helpPage, CWnd* progress);
    int SendSecondLinkStart();
    int ConfigureRobotRadio();
    int ConfigureRadioModem();
    // The register robot's key exchange after connecting; without it the
    // model has no tilt readout on this connection. 1 exchanged.
    int ExchangeRegisterKey();
    // 1 level display on, 2 off, 3 off and the level check.
    virtual int SetLevelMode(int mode);
    int PollLevel();
    void ReadLevelOnce(CWnd* progress);
    int GetLaserPointerIntensity();
    // value: 0 to 100 on the robots, 1 to 4 on the path-command model.
    int SetLaserPointerIntensity(int value);
    int SendClear();
    int SendEdmModeCommand();
    int SendPrismConstant(int force, CWnd* progress = nullptr);
    // The row's EDM set-up when the profile asks for it; connecting 1 also
    // sends a set-up the make takes only while connecting. Then the row's
    // settling wait. 1 answered.
    int SendEdmSetup(int connecting, CWnd* progress = nullptr);
    void SendDisconnectCommands();
    int SendSearch();
    int PollLock();
    // The instrument dialog bar that hears of lock changes.
    void SetBarWindow(HWND bar) { m_barWindow = bar; }

    // ==== Measuring, EDM modes, search and lock, instrument commands,
    // turning, tracking and the instrument menu (T2Measure.cpp, T2Edm.cpp,
    // T2Status.cpp, T2Search.cpp, T2Instrument.cpp, T2Turn.cpp,
    // T2Menu.cpp) ====
    static constexpr int kStatusTimeout = 1;
    // Nothing more to tell: the surveyor was told already (the bar shows no
    // text for it).
    static constexpr int kStatusTold = 1;
    // Why a measurement got no observation from the instrument: no answer
    // came in its reply time, or what came did not read as the answer.
    static constexpr int kStatusNoAnswer = 0x20000;
    static constexpr int kStatusUnreadable = 0x40000;
    // Another instrument answers on the link than the one connected, and
    // nobody has been told yet (the host asks about a setup in force).
    static constexpr int kStatusOtherInstrument = 0x80000;
    static constexpr int kStatusOutOfRange = 128;
    static constexpr int kStatusCancelled = 0x8000;
    static constexpr int kStatusTargetMissing = 0x10000;
    // Caller statuses of Measure.
    static constexpr int kCallerSearchFailed = 512;
    // The windows the driver tells (null: the running program's).
    void SetHost(T2Host* host) { m_host = host; }
    T2Host& Host() const;
    // mode 1 angles and distance, 2 angles only without fine-aim, another
    // value angles only, 0 the default mode. shot gets degrees and job
    // units; callerStatus (may be null) 512 when the search or fine-aim
    // failed, 64 or 0 for the manual entry. 1 measured; else the reason in
    // GetLastError.
    int Measure(Shot* shot, int mode, CWnd* progress, int* callerStatus);
    void SetDefaultMeasureMode(int mode) { m_defaultMeasureMode = mode; }
    int GetDefaultMeasureMode() const { return m_defaultMeasureMode; }
    // The three measurement commands; the shot's values in degrees and
    // metres. 1 measured.
    int MeasureAngles(Shot* shot, CWnd* progress);
    int MeasureDistanceOnly(Shot* shot, CWnd* progress);
    int MeasureAnglesAndDistance(Shot* shot, CWnd* progress);
    // EDM set-up, mode and target before a distance, when they changed.
    int PrepareEdm(CWnd* progress);
    // index 0 to 14 of the model's EDM modes; apply 1 switches the
    // instrument. 0 refused (index outside, mode absent): nothing stored.
    int SetEdmMode(int index, int apply, CWnd* progress);
    int GetEdmChangePending() const { return m_edmChangePending; }
    // side 1 foresight, 2 backsight; apply 1 selects that side's target on
    // an onboard instrument. 1 done.
    int SetPrism(int side, int apply, CWnd* progress);
    // Returns the previous state.
    int SetPulseMode(int on);
    int GetPulseMode() const { return m_pulseModeOn.load(); }
    // One pulse measurement (status thread); shot in job units. 1 measured.
    int MeasurePulse(Shot* shot, CString* text);
    // first := option 23 or 25 present, second := option 23 or 34. 1, or 0
    // when an output is missing.
    int QueryInstrumentOptions(int* first, int* second, CWnd* progress);
    // The station to the instrument and, for setup kinds 1 and 2, the
    // circle oriented to the backsight azimuth; ReleaseCircle undoes it.
    // 1 done; else text gets the reason.
    int OrientCircle(COrientate* orientation, int setupKind, CString* text);
    int ReleaseCircle(COrientate* orientation, int setupKind);
    // The message explaining a failed measurement; 1 when text was made.
    int GetStatusText(int status, int* callerStatus, int returnCode, CString* text, int* symbol) const;
    // The text of an instrument return code; 1 when the code is known.
    static int GetReturnCodeText(UINT model, int returnCode, CString* text);

    // Prism search and lock. lockFirst 1 tries to regain the lock first, 2
    // searches at once without the lock attempt, 0 searches. 1 found or
    // locked.
    int SearchPrism(int lockFirst, CWnd* progress, int* cancelled, CString* text);
    int SetLock(int on, CWnd* progress);
    int GetLockRequested() const { return m_lockRequested.load(); }
    int IsSearchRunning() const { return m_searchRunning.load(); }
    // SecondPortSearchFinish on an open second link, then SearchFinish.
    int SendSearchFinish();

    // Instrument commands. hz degrees, any value; 1 when the instrument
    // took it. The command alone: what sets the circle for the surveyor
    // goes through SetCircle.
    virtual int SetHorizontalAngle(double hz, CWnd* progress);
    // Set Circle: the circle set only on the instrument that is the setup's
    // (VerifyInstrument first, as a measurement), then SetHorizontalAngle.
    int SetCircle(double hz, CWnd* progress);
    // Station (job units) and instrument height (job units); 1 sent.
    int SetStationCoordinates(const Pnt* station, double instrumentHeight);
    int SetAtrMode(int on, CWnd* progress);
    int GetAtrMode() const { return m_atrOn.load(); }
    int FineAdjust(CWnd* progress);
    // The five information lines (any output may be null).
    virtual bool GetInstrumentInfo(CString* model, CString* serial, CString* version, CString* extra,
                                   CString* power);
    void ApplyInstrumentSettings(InstrumentSettings settings);
    InstrumentSettings ReadInstrumentSettings(InstrumentSettings* out);
    // Degrees in [0, 360): any angle reduced whole turns at a time.
    static double NormalizeDegrees(double angle);

    // Turning (degrees); status gets the instrument's status word on an
    // instrument error. 1 confirmed.
    int TurnTo(double hz, double v, int precise, CWnd* progress, int* status);
    int TurnBy(double dHz, double dV, int precise, CWnd* progress, int* status);
    int IsTurning() const { return m_turning.load(); }
    // key 0x25 to 0x28 (any other stops), speed 0 to 5.
    int Joystick(int key, int speed);
    void GetJoystickSpeeds(double* hz, double* v) const;
    // Status thread: tracked samples to the views.
    int PollTrackedObservation();
    int ProcessTrackedObservation();
    void PostLiveObservation(T2LiveObservation observation);
    void SetFollowOnMap(int on) { m_followOnMap = on ? 1 : 0; }
    int GetFollowOnMap() const { return m_followOnMap; }
    // Stores a tracking sample as a reply parser would (degrees, metres).
    void SetTrackSample(double hz, double zenith, double slope, int isNew);
    unsigned long long GetTrackTick() const { return m_trackTick.load(); }

    // The instrument menu of the connected instrument, its chosen entry
    // carried out; without an active link the driver disconnects. The
    // chosen command, -1 for none.
    int ShowInstrumentMenu();
    // The menu's entries for the connected model, in their order.
    void FillInstrumentMenu(CMenu1Dlg& menu) const;
    void RunInstrumentMenuCommand(int command);
    // The instrument information lines, or the failure text.
    CString GetInformationText(CWnd* progress);
    // The non-empty lines joined by CR LF, the texts after their first
    // colons starting in one column.
    static CString AlignInformation(const CString* lines, int count);
    // The model's EDM modes of the kinds asked for; the chosen one is set
    // and the settings written. 1 when one was chosen.
    int ShowEdmModeMenu(int prismModes, int reflectorlessModes);
    // The current profile's configuration pages.
    void ShowConfigurationMenu();
    // ==== end of the measuring block ====

private:
    // Tracking is switched off for a measurement or a search and back on at
    // every way out of it.
    class TrackingPause {
    public:
        TrackingPause(T2& driver, CWnd* progress)
            : m_driver(driver), m_progress(progress), m_on(driver.m_trackingActive.load())
        {
            if (m_on)
                m_driver.SetTrackingMode(0, 1, m_progress);
        }
        ~TrackingPause()
        {
            if (m_on)
                m_driver.SetTrackingMode(1, 1, m_progress);
        }
        TrackingPause(const TrackingPause&) = delete;
        TrackingPause& operator=(const TrackingPause&) = delete;

    private:
        T2& m_driver;
        CWnd* m_progress;
        int m_on;
    };

    // Connecting steps (T2Link.cpp).
    int OpenInstrumentLink(CWnd* progress);
    // The Bluetooth half of opening a link for port record port: the device
    // picked first when the record names none, then paired and connected;
    // btPort and baud get what the link's Open takes next. 1 connected.
    int PairBluetoothLink(CGPSSerial& link, PortSettings& port, int* btPort, int* baud, CWnd* progress);
    int WakeInstrument(CWnd* progress, CString* error);
    int PrepareRadioLink(CWnd* progress);
    int AfterWake();
    // The onboard flags and the identification, then SetUpInstrument; 0
    // when cancelled.
    int AfterConnect(CWnd* progress);
    // What a connect sends an instrument once it said who it is: tracking,
    // EDM mode and set-up, ATR, laser pointer and guide light, the robot's
    // radio and second link, the model refined by its name and the
    // instrument's settings exchanged. 0 when cancelled.
    int SetUpInstrument(CWnd* progress);
    void StartStatusThread();
    // A rotator cycle when the rotator has work; 1 when it took the cycle.
    int TickRotator();
    void StopThreads();
    CLinkEnvironment& Env() const;
    // Reply time of one piece in milliseconds for waitSeconds (0: the
    // model's).
    DWORD WaitMilliseconds(int waitSeconds) const;
    // Thread bodies (T2Command.cpp).
    void ReceiveThread();
    void StatusThread();
    void ProcessFrame(char* frame, int length, int fromSecondLink);
    // While the link is lost: kAwaitedReply when the frame is the model's
    // reply to the command awaited (its waiter not yet woken), 1 to the
    // wake query (dispatched as such), else 0.
    static constexpr int kAwaitedReply = 2;
    int AnswersWhileLost(char* frame, int length, int fromSecondLink);
    // At connect, after the identification: the serial number from the
    // information query when the identification did not give it, so that an
    // instrument is known by model and serial at every connect, as the
    // information page reads them. skip: a piece already asked. 1 when every
    // piece asked was answered.
    int ReadSerialNumber(const std::string& skip = std::string());
    // The make's short questions of who an instrument is: its model and its
    // serial number; empty when the make has none.
    std::string ShortModelRequest() const;
    std::string ShortSerialRequest() const;
    // The model's own reply time (seconds to milliseconds), whatever a
    // test's override: the silence after which the link may have changed.
    DWORD ModelReplyMs() const;
    // A reply was taken from the instrument now: a silence longer than its
    // reply time before it makes the identity stale.
    void NoteHeard();
    // Tessel helpers (T2Tessel.cpp).
    void CopyToTrack(bool isNew);
    void RewriteForOlderSeries();
    TesselBlockBuffer& BlockBuffer();
    T2ScanLink& ScanLink();

    // Reply parser helpers (T2Replies.cpp): the tracking copy under
    // "MutexForTrackData" (null: that value is left), acknowledgements
    // through the link's serialised write.
    bool WriteTrack(const double* hz, const double* v, const double* slope, int isNew, const DWORD* tick = nullptr);
    void WriteToLink(const std::string& bytes, int secondLink);
    void RemoveEdmMode(int index);
    void SetDeviceText(const CString& text);
    void EnableEdmMode(int index);
    T2ReplyState m_replies;  // under m_dataMutex
    std::atomic<int> m_lockOn{0};

    // Model.
    int m_rowIndex = 0;
    T2ModelRow m_row;

    // Profiles.
    std::unique_ptr<CProfileT2> m_profile;
    std::vector<std::unique_ptr<CProfileT2>> m_profiles;
    int m_profileIndex = 0;
    int m_laserProfileIndex = 0;
    UINT m_loadedInstType = 0;
    std::unique_ptr<CRadio_CTR16Cap> m_radioCap;
    std::unique_ptr<CRadio_PS236EXT> m_radioExtension;
    CTargetCollection* m_targets = nullptr;

    // Links and what connecting uses.
    std::unique_ptr<CGPSSerial> m_link;
    std::unique_ptr<CGPSSerial> m_laserLink;
    CLinkEnvironment* m_environment = nullptr;
    CString m_instrumentHost = L"127.0.0.1";
    int m_instrumentPort = 50000;
    DWORD m_replyTimeoutOverride = 0;
    std::function<bool(const std::string&)> m_unanswered;
    DWORD m_unansweredMs = 0;
    int m_levelPageOnConnect = 1;
    mutable std::mutex m_errorMutex;
    CString m_connectError;

    // Threads and their signals (handles null when not connected).
    std::thread m_receiveThread;
    std::thread m_statusThread;
    std::mutex m_statusCycleMutex;
    std::condition_variable m_statusCycleIdle;
    bool m_statusCycleBusy = false;
    HANDLE m_stopEvent = nullptr;        // "TSThreadStop"
    HANDLE m_statusStopEvent = nullptr;  // "TSThreadStatusStop"
    HANDLE m_response = nullptr;         // "TSResponse"
    HANDLE m_linkLost = nullptr;         // the port died: waits end at once
    HANDLE m_dataReady[2] = {nullptr, nullptr};
    HANDLE m_sendMutex = nullptr;        // "MutexForSendingData"
    std::atomic<HWND> m_barWindow{nullptr};  // the total-station bar, told of link changes
    std::timed_mutex m_trackMutex;       // "MutexForTrackData"
    std::timed_mutex m_pulseMutex;       // "MutexForRanvexPulse"

    // Command state shared with the receive thread.
    mutable std::mutex m_commandMutex;
    std::string m_lastCommand;
    std::atomic<int> m_status{0};
    std::atomic<int> m_returnCode{0};
    std::atomic<int> m_sendStatus{0};
    std::atomic<int> m_errorStatus{0};
    std::atomic<int> m_errorCode{0};

    // Observation and instrument reports, written by the parsers.
    mutable std::mutex m_dataMutex;
    double m_hz = kUnset, m_zenith = kUnset, m_slope = kUnset;
    double m_crossTilt = kUnset, m_lengthTilt = kUnset;
    CString m_info[5];
    // The surveyor confirmed the instrument on this device in this run of
    // the program (ConfirmInstrument); its device path.
    std::string m_confirmedDevice;
    // The identity the connected instrument gave (model and serial texts as
    // m_info keeps them), under m_dataMutex.
    CString m_knownModel, m_knownSerial;
    // The link may have changed since the instrument was identified.
    std::atomic<int> m_identityStale{0};
    // The losses of the link in this connection, and how many of them the
    // surveyor's last confirmation of the instrument came after: a loss
    // while the question is up is not answered by it.
    std::atomic<unsigned> m_losses{0};
    std::atomic<unsigned> m_lossesConfirmed{0};
    // When a reply last came from the instrument (the link's clock, ms).
    std::atomic<unsigned long long> m_lastHeardTick{0};
    // Frames that came while a command waited and did not read as its
    // answer, in the exchange under way.
    std::atomic<int> m_unreadFrames{0};
    double m_softwareVersion = 0.0;
    double m_trackHz = kUnset, m_trackZenith = kUnset, m_trackSlope = kUnset;  // under m_trackMutex
    int m_trackNew = 0;
    std::atomic<int> m_featureAvailable{0};
    std::atomic<int> m_replyValue{0};
    std::atomic<int> m_downloadBlockCount{0};
    std::atomic<int> m_guideLightLevelReported{0};

    // State flags, shared by the threads.
    // Connected, lost or neither, in one word: a thread that reads it
    // never sees a link between lost and back as one never connected.
    enum LinkState { kLinkDown = 0, kLinkUp = 1, kLinkLost = 2 };
    std::atomic<int> m_linkState{kLinkDown};
    std::atomic<int> m_pausePolling{0};
    std::atomic<int> m_locked{0};  // 0 not locked, 1 locked, 2 being regained
    std::atomic<int> m_guideLightOn{0};
    std::atomic<int> m_atrOn{0};
    std::atomic<int> m_trackingActive{0};
    std::atomic<int> m_continuousEdm{0};
    std::atomic<int> m_levelModeOn{0};
    std::atomic<int> m_onboardFeature{0};
    std::atomic<int> m_onboardFeatureConfirmed{0};
    int m_targetSide = 1;
    int m_targetType = 1, m_previousTargetType = 1;

    // Heights and the last reduction.
    int m_targetRecognitionOn = 0, m_laserPointerOn = 0, m_guideLightSwitch = 0, m_trackingModeOn = 0;
    int m_heightPresetFlag = 0;
    double m_heightPrism = 0.0;
    double m_heightRL = 0.0;
    double m_heightTemp = 0.0;
    double m_instrumentHeight = 0.0;  // metres
    Pnt m_computedPoint;
    HWND m_levelDialog = nullptr;

    // Scanning state, progress windows and download buffer, made on first
    // use; shared, not unique: its type is complete only in T2Scan.cpp.
    std::shared_ptr<T2ScanLink> m_scanLink;

    // The rotator and the instrument it turns; the status thread reads the
    // pointer.
    std::mutex m_rotatorMutex;
    std::shared_ptr<CRotatorDevice> m_rotatorDevice;
    std::shared_ptr<CRotator> m_rotator;
    std::atomic<CRotator*> m_rotatorPtr{nullptr};

    // The distance meter's reading and receiver, shared with the link thread.
    mutable std::mutex m_ranvexMutex;
    RanvexReading m_ranvex;
    HWND m_ranvexPost = nullptr;

    // Measuring, search, turning and tracking state (see the block above).
    int SendSlot(const T2Command& slot, CWnd* progress, unsigned text, int waitSeconds, int* timedOut = nullptr,
                 int* cancelled = nullptr);
    int SendText(const std::string& text, CWnd* progress, unsigned textId, int waitSeconds);
    int MeasureDistanceWith(const T2Command& slot, bool all, Shot* shot, CWnd* progress);
    int ReduceMeasured(Shot* shot, int mode);
    int UseTrackingSample(Shot* shot);
    T2Host* m_host = nullptr;
    int m_defaultMeasureMode = 1;
    int m_appliedEdmIndex = -1;
    CString m_appliedEdmName;
    int m_edmChangePending = 0;
    std::atomic<int> m_pulseModeOn{0};
    std::atomic<int> m_pulsePaused{0};
    std::atomic<int> m_pulseFirstShot{1};
    std::atomic<int> m_pulseOnceDone{0};
    std::atomic<int> m_lockRequested{0};
    std::atomic<int> m_searchRunning{0};
    std::atomic<int> m_turning{0};
    std::atomic<unsigned long long> m_searchStartTick{0};
    std::atomic<unsigned long long> m_fineAdjustTick{0};
    std::atomic<unsigned long long> m_trackTick{0};  // the tracking sample's, under m_trackMutex
    InstrumentSettings m_instrumentSettings;
    // The instrument settings page, made on first use and kept for the run.
    std::shared_ptr<CT2SettingDlg> m_settingsDialog;
    mutable std::mutex m_joystickMutex;
    double m_joystickHz = 0.0, m_joystickV = 0.0;  // degrees a status cycle
    Pnt m_previousTrackPoint;
    unsigned long long m_previousTrackTick = 0;
    int m_followOnMap = 0;
    std::mutex m_liveMutex;
    T2LiveObservation m_keptLive;
    bool m_keptLiveSet = false;
    // ==== end of the measuring state ====
};
