// The GNSS manager: the GNSS settings the program file carries, the profile
// set, the correction servers, and the receiver connection, of which there is
// none until one is connected.
#pragma once

#include <atomic>
#include <memory>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/G2CorrectionServer.h"
#include "app/gnss/G2Host.h"
#include "app/gnss/GPSConfig.h"
#include "core/CString.h"

class CLinkEnvironment;
class CWnd;
class CSettingsXML;
struct structModelG2;

class G2 {
public:
    G2();
    virtual ~G2();
    G2(const G2&) = delete;
    G2& operator=(const G2&) = delete;

    // Loads the project's coordinate system, creates the receiver driver
    // for the profile in use and runs its connect task behind the wait
    // dialog, then asks what the connection needs (AskAfterConnect): 1 when
    // connected. On failure it disconnects again.
    int Connect();
    // The questions of a fresh connection, with a driver in place: raw-data
    // logging (when the receiver logs and the setting asks), the rover's
    // profile sheet for its correction link (unless corrections already
    // arrive), the reference receiver's notice (until told not to show it).
    void AskAfterConnect();
    // The driver factory (G2Factory.cpp): makes the driver of the active
    // model record's code and runs its connection task; 1 connected. On 0
    // no driver is left; a driver that already existed is deleted and 0
    // returned.
    int CreateDriver();
    // The driver of a model code with the profile set and flow control set;
    // null for a code no driver speaks.
    static G2BasePtr NewDriver(UINT code, CGPSConfig* profiles);
    // Deletes the driver, when there is one.
    void ReleaseDriver();
    // Installs a driver made elsewhere (a replay, a test) with the manager's
    // hook; connected 1 counts it as connected.
    void AdoptDriver(G2BasePtr driver, int connected);
    // Hides the observation tool bar and ends the receiver connection when
    // there is one (the driver's power-off with powerOff, 1 switching the
    // receiver off, while its link lives) and deletes the driver; always
    // safe, 1.
    int Disconnect(int powerOff);
    // The manager's settings back to their first values and the default
    // profiles in place of the profile set.
    void ResetState();
    // 1 while a receiver is connected (the driver's flag; 0 without one).
    int IsConnected() const { return m_driver ? m_driver->IsConnected() : 0; }
    // The manager's own flag: 1 from a successful connection (or an adopted
    // driver) until the disconnection.
    int GetConnected() const { return m_connected.load(); }
    // 1 while a driver exists and its link is alive.
    int IsReceiverActive() const { return m_driver && m_driver->IsLinkAlive() == 1 ? 1 : 0; }
    // 1 while a connected receiver's link is down (silent, its port died, its
    // replay ended) and not yet back or disconnected.
    int IsLinkLost() const { return m_connected.load() == 1 && m_driver && m_driver->IsLinkAlive() != 1 ? 1 : 0; }
    // 1 while the lost link waits for its device (the cable out) and cannot
    // reach it yet.
    int IsWaitingForDevice() const;

    // --- Publication (G2Manager.cpp) ---
    // The driver's new-data hook, on its monitor thread: the coordinate
    // system once per connection, the reference station, then the posted
    // messages "G2_Message", "G2_AutoRecord", "G2_Pan", "G2_SetTrack".
    void OnNewData(const G2Data& data);
    // The reference-station gate: 1 accepted. notify 1 accepts a mismatch
    // already reported; data null reads a snapshot.
    int CheckReferenceStation(int notify, const G2Data* data);
    // The handlers of "G2_SetTrack" and "G2_Pan".
    int OnSetTrack(G2Data& data);
    void PanToPosition();
    // The handler of "G2_AutoRecord": stores the epoch as a point (with its
    // raw-data record and linework) when the recording criteria take it; 1
    // stored. A point the job refuses stops the recording.
    int AutoRecord();
    // hhmmss.ssss of a framework date (to a tenth of a millisecond); each
    // part -1 when it is not a date.
    static double TimeOfDayNumber(double date);
    // The follow button: a second press within 750 ms turns following on,
    // a single one pans once and turns it off.
    void OnTick();
    // The instrument bar's task button (G2TaskMenu.cpp): with the link
    // down the instrument dialog instead.
    void ShowTaskMenu();
    // The instrument bar's fields (G2Status.cpp). The quality field shows
    // one of five figures (0 PDOP, 1 HDOP, 2 VDOP, 3 FOM, 4 deviations) by
    // the display counter, which NextDisplayMode advances (4 wraps to 0) and
    // which skips figures the receiver does not report.
    void NextDisplayMode();
    // 0 only while a connected receiver reports no better than an
    // autonomous solution (type below 8).
    int CanMeasure() const;
    CString GetSolutionText() const;
    CString GetQualityText();
    // "0" without receiver data.
    CString GetSatelliteCountText() const;
    // One quality figure of a snapshot; empty when the receiver gave none.
    static CString QualityText(const G2Data& data, int mode, int lengthPrecision);
    // The GNSS branch of the instrument bar's measure button.
    void Measure(int mode);
    void SetTracking(int on);
    // 1 when the position may be uploaded (or upload is off).
    int CheckPositionForUpload(int upload);
    int GetFollow() const { return m_follow; }
    int IsMeasuring() const { return m_measuring; }
    int IsAutoRecording() const { return m_autoRecordActive; }
    // 1 from the start of automatic recording until its first point.
    int IsAutoRecordFirst() const { return m_autoRecordFirst; }
    // The wants-data flags of the measure and reference-position dialogs.
    void SetMeasureWantsData(int on) { m_measureWantsData.store(on); }
    void SetReferenceWantsData(int on) { m_referenceWantsData.store(on); }
    // A copy of the driver's published snapshot; 0 without a driver or when
    // the snapshot lock was busy.
    // The receiver's latest data; 0 while its link is down, so nothing shown
    // or stored is older than the link's silence limit.
    int GetData(G2Data& out) const { return m_driver && m_driver->IsLinkAlive() == 1 ? m_driver->GetData(out) : 0; }
    // What a window shows of the receiver: the latest snapshot while its link
    // lives; without a receiver or with its link lost, out's own receiver
    // figures gone (G2Data::ForgetReceiverEpochs), so nothing a receiver
    // stopped sending looks live. 0 only when the snapshot was busy: out is
    // then as it was.
    int GetShownData(G2Data& out) const;
    // The current receiver driver; null when none exists.
    G2Base* GetDriver() const { return m_driver.get(); }
    CGPSConfig* GetConfig() { return &m_config; }
    // The conversion service and epoch averaging.
    CGPSPosition* GetGPSPosition() { return &m_position; }
    G2CorrectionServerList* GetCorrectionServers() { return &m_servers; }
    // The name of the profile in use; empty when none is.
    CString GetProfileName() const;

    // Bit 4: the receiver takes a seed position for its precise-point
    // service, so a stored point may be handed to it.
    int GetFlagWord() const;

    // The display text of a solution-type code; form 1 the second of its two
    // texts. Receiver services take their names from the active model.
    CString GetSolutionTypeText(UINT type, int form) const;
    static CString SolutionTypeText(const structModelG2& model, UINT type, int form);
    // The number the raw-data log's GNSS records carry for a solution type
    // (G2Solution.cpp); receiver services take it from the active model.
    int GetRawSolutionCode(UINT type) const;
    static int RawSolutionCode(const structModelG2& model, UINT type);
    // GPS week and seconds of that week of a framework date (days from 30
    // December 1899).
    static int GetGpsWeek(double date);
    static double GetGpsSecondsOfWeek(double date);

    // The program and the clock the next driver works with (not owned;
    // null: the running program's).
    void SetDriverHost(G2BaseHost* host) { m_driverHost = host; }
    void SetDriverEnvironment(CLinkEnvironment* environment) { m_driverEnvironment = environment; }
    // The program around the manager (not owned; null: the running one).
    void SetHost(G2Host* host) { m_host = host; }
    G2Host& Host() const { return m_host ? *m_host : G2Host::System(); }

    // Makes the profile set and the correction servers sections of store,
    // which then loads and saves them with "Settings.xml"; null detaches.
    void AttachSettings(CSettingsXML* store);

    int m_bStaticInit = 1;
    int m_nDisplayCounter = 0;
    int m_bOnPOZTagging = 0;
    int m_bPromptRawLogging = 1;
    // Occupations need a running receiver log; logging slower than once a
    // second is questioned.
    int m_bRawLoggingRequired = 0;
    int m_bSkipModemSetting = 1;
    int m_bShowGPSRefSetup = 1;
    // The GNSS point record logs the post-processing times even without a
    // post-processing summary.
    int m_bLogPPTimes = 0;
    // With a receiver connected, turns the map's target arrow half a turn.
    int m_bReverseTargetArrow = 0;
    // The two reference-position dialogs, made on the first measure command
    // that asks for them and kept (they are modeless).
    std::unique_ptr<CWnd> m_referenceKnownDlg;
    std::unique_ptr<CWnd> m_referenceAutoDlg;
    // The command console, made on its first use from the task menu.
    std::unique_ptr<CWnd> m_terminalDlg;

private:
    // The bar told of the new state; a failed connection disconnected.
    int CompleteConnect(int result);
    // A snapshot of a connected receiver; 0 without one.
    int ReadSnapshot(G2Data& out) const;
    class ProfileSection;
    // The task menu's commands, its output-rate menu and the switch of
    // configuration bit 4096.
    void RunTaskCommand(int command, int seedForm);
    void ShowOutputRateMenu();
    void ToggleConfig4096();
    class ServerSection;

    CGPSConfig m_config;
    G2CorrectionServerList m_servers;
    CGPSPosition m_position;
    G2BasePtr m_driver;
    G2BaseHost* m_driverHost = nullptr;
    CLinkEnvironment* m_driverEnvironment = nullptr;
    G2Host* m_host = nullptr;
    CSettingsXML* m_pStore = nullptr;

    // Connection and publication state; the atomics are also touched by the
    // monitor thread.
    std::atomic<int> m_connected{0};
    std::atomic<int> m_measureWantsData{0};
    std::atomic<int> m_referenceWantsData{0};
    std::atomic<int> m_follow{0};
    std::atomic<int> m_autoRecordActive{0};
    std::atomic<int> m_csChecked{0};
    std::atomic<int> m_lastExpectedStation{-1};
    std::atomic<int> m_lastReceivedStation{-1};
    std::atomic<int> m_lastSolutionType{2};
    int m_measuring = 0;
    int m_autoRecordFirst = 0;
    DWORD m_lastFollowPress = 0;
    DWORD m_lastTrackTime = 0;  // 0: none
    double m_lastTrackNorth = 0.0, m_lastTrackEast = 0.0;  // metres
    double m_lastSpeed = 0.0, m_lastCourse = 0.0;  // metres per second, degrees
    int m_referenceQueryCounter = 0;
    std::unique_ptr<ProfileSection> m_profileSection;
    std::unique_ptr<ServerSection> m_serverSection;
};
