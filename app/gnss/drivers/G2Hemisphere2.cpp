// The second-generation Hemisphere driver: connection, outputs, receiver
// queries, raw-data logging to flash or SD card, the internal radio's power
// and the reference-position query thread.
#include "app/gnss/drivers/G2Hemisphere2.h"

#include <chrono>
#include <cstring>

#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/totalstation/GPSSerial.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

}  // namespace

// Bit 4 is set from the start, so until another mask is chosen Initialize sends
// "$JMODE,GPSONLY,NO" (4 & 4 is non-zero).
G2Hemisphere2::G2Hemisphere2(CGPSConfig* profiles) : G2Base(profiles) { m_selectedConstellations = 4; }

G2Hemisphere2::~G2Hemisphere2()
{
    // The thread sends through this driver and the parser writes its
    // members: both are stopped before any member goes.
    StopBaseQueryThread();
    Shutdown();
}

int G2Hemisphere2::Send(const std::string& text, int timeoutSeconds, int tries, int pauseMs)
{
    if (text.empty())
        return 2;
    return G2Heltra::SendCommand(*this, text.c_str(), 0, timeoutSeconds, tries, pauseMs);
}

std::string G2Hemisphere2::StoragePrefix() const { return HasPortC() ? "$JRELAY,PORTC,$JSD" : "$JFLASH"; }

const char* G2Hemisphere2::StoragePort() const { return HasPortC() ? "M" : "T"; }

std::string G2Hemisphere2::ThisPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_thisPort;
}

std::string G2Hemisphere2::CurrentLogName() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_logName;
}

G2DataPosGeod G2Hemisphere2::SavedReference() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_savedReference;
}

double G2Hemisphere2::AntennaHeight() const
{
    return GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
}

// One answered $JOFF out of two, each with a 2 s timeout, is enough for a 1. The frame mode is set
// first, so the reply is already read under it.
int G2Hemisphere2::Identify()
{
    GetPort().SetFrameMode(4096, 0);
    if (Send("$JOFF", 2) == 0)
        return 1;
    return Send("$JOFF", 2) == 0 ? 1 : 0;
}

int G2Hemisphere2::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(4096, 0);
    port.SetTerminators("\r\n");
    // This exchange must come before the application numbers are read: both start at -1, and a
    // wanted number still at -1 ends the initialisation with the message box.
    Send("$JAPP");
    const CString title = L"Incorrect GNSS Firmware";
    const CString text = L"Unable to find or set the RTKSBAS firmware application.\n\n"
                         L"RTKSBAS is the new Multi-Function-App required for operation.\n\n"
                         L"Please use other means to load RTKSBAS onto your GNSS unit.";
    const int wanted = m_appRtkSbas.load();
    if (wanted == -1) {
        GetInternet().Host().PostMessageBox(0, 0, title, text);
        return 0;
    }
    if (wanted != m_currentApp.load()) {
        // The 3 s after a switch come before any further command, so the settings below go to the
        // newly selected application.
        if (Send(FormatOrEmpty("$JAPP,%d", wanted)) != 0) {
            GetInternet().Host().PostMessageBox(0, 0, title, text);
            return 0;
        }
        Sleep(3000);
    }
    // Comes before $JBAUD below, where ThisPort() decides on ",SAVE"; StartCorrections compares
    // the same name with the correction port.
    Send("$JSHOW,THISPORT");
    SetConstellationMask(m_selectedConstellations);
    SetDynamics();
    SetElevationMask(GetElevationMask());
    SetAntenna();
    if (HasPortC()) {
        Send("$JRELAY,PORTC,$POWERSTATE,GSM,OFF");
        SetRadioPower(0);
        Send("$JRELAY,PORTC,$GSM,MOUNTSELECT,MANUAL");
    }
    Send("$JNP,7");
    Send("$JRTK,12,1");
    Send("$JAGE,300");
    const structProfileG2* profile = GetProfile();
    const unsigned long baud = profile ? static_cast<unsigned long>(profile->Port.m_baud) : 0;
    // A Bluetooth port keeps its rate only for the session.
    Send(FormatOrEmpty("$JBAUD,%lu%s", baud, ThisPort().rfind("BT", 0) == 0 ? "" : ",SAVE"));
    if (Host().InstrumentType() == 16 && GetConfig())
        GetConfig()->GetModel().formats &= ~1u;
    port.SetInactivityCheck(1);
    return 1;
}

int G2Hemisphere2::PowerOff(int /*switchOff*/) { return G2PowerOffByStopOutputs(*this); }

int G2Hemisphere2::SetBaudRate(int rate)
{
    Send(FormatOrEmpty("$JBAUD,%lu", static_cast<unsigned long>(rate < 0 ? 0 : rate)), 1);
    return 1;
}

// The profile's mask wins over the argument, which counts only without a profile. A negative value
// becomes 0, and 75 sends nothing because it is above kMaxMask. The answer is 1 even when the
// receiver refuses the mask.
int G2Hemisphere2::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    SendElevationMask(mask < 0 ? 0u : static_cast<unsigned>(mask));
    return 1;
}

int G2Hemisphere2::SendElevationMask(unsigned mask)
{
    if (mask > kMaxMask)
        return 1;
    if (Send(FormatOrEmpty("$JMASK,%u", mask)) != 0)
        return 0;
    // Stored only once the receiver took it; a refused mask leaves the former value in place.
    m_elevationMask = static_cast<int>(mask);
    return 1;
}

int G2Hemisphere2::QueryReceiverInfo()
{
    const int a = Send("$JI");
    const int b = Send("$JT");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Hemisphere2::QueryReferenceStation()
{
    const structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 32)
        return 1;
    int failures = Send("$JLBEAM") != 0;
    failures += Send("$JI") != 0;
    failures += Send("$JOMS") != 0;
    return failures == 0 ? 1 : 0;
}

int G2Hemisphere2::QueryLBandStatus() { return G2Hemisphere::QueryLBandStatus(*this); }

// Only the GLGSV request is waited for, and its status is the result. The GPGSV request and both
// switch-offs are written without waiting, so the sentences are switched off again after a failure
// too.
int G2Hemisphere2::RequestSatellites()
{
    m_satelliteRequest.store(1);
    Send("$JASC,GPGSV,1", 0);
    const int result = Send("$JASC,GLGSV,1");
    Send("$JASC,GPGSV,0", 0);
    Send("$JASC,GLGSV,0", 0);
    m_satelliteRequest.store(0);
    return result == 0 ? 1 : 0;
}

// No profile counts as mode 1. The pause that StopOutputs sets is lifted here, so the reference
// query thread may ask again. Refused commands do not change the result.
int G2Hemisphere2::StartOutputs()
{
    m_baseQueryPause.store(false);
    const structProfileG2* profile = GetProfile();
    const int mode = profile ? profile->Correction.Mode : 1;
    if (mode == 32)
        Send("$JASC,D1,1");
    if (mode != 1)
        Send("$JASC,PSAT,RTKSTAT,1");
    Send("$JBIN,1,1");
    Send("$JASC,GPGST,1");
    Send("$JASC,GPGGA,1");
    Send("$JASC,GNGSA,1");
    return 1;
}

int G2Hemisphere2::StopOutputs()
{
    // Set before $JOFF, because the query thread tests it before each query and should begin no
    // new one while the port is being silenced.
    m_baseQueryPause.store(true);
    Send("$JOFF");
    return 1;
}

int G2Hemisphere2::SetStaticInitValue(int value)
{
    return Send(value != 0 ? "$JHP,STATIC,NO" : "$JHP,STATIC,YES") == 0 ? 1 : 0;
}

int G2Hemisphere2::SetConstellationMask(int mask)
{
    m_selectedConstellations = mask;
    return Send((mask & 4) ? "$JMODE,GPSONLY,NO" : "$JMODE,GPSONLY,YES") == 0 ? 1 : 0;
}

// Needs the connected flag at 1 beforehand, which QueryStorageConnected refreshes; otherwise
// nothing is sent and the answer is 0.
int G2Hemisphere2::QueryMemory()
{
    if (m_storageConnected.load() != 1)
        return 0;
    const int result = Send(StoragePrefix() + ",FREESPACE");
    Sleep(200);
    return result == 0 ? 1 : 0;
}

// The flag is cleared before asking, so a missing reply reads as not connected instead of
// repeating the last answer.
int G2Hemisphere2::QueryStorageConnected()
{
    m_storageConnected.store(0);
    Send(StoragePrefix() + ",QUERYCONNECT");
    return m_storageConnected.load();
}

int G2Hemisphere2::GetCurrentLogFile(CString& name)
{
    if (QueryStorageConnected() != 1) {
        name = HasPortC() ? L"<no-sd-card>" : L"<no-flash>";
        return 0;
    }
    Sleep(100);
    name = CString(CurrentLogName().c_str());
    return 1;
}

// The list is emptied first, so a repeated call gathers no duplicates. m_listing stays up until
// 700 ms after the command completed, to cover the files that arrive later.
int G2Hemisphere2::ListLogFiles()
{
    GetFileList().RemoveAll();
    m_listing.store(1);
    // The first listed file completes the command; the rest follow it.
    if (Send(StoragePrefix() + ",DIR", 2) == 0)
        Sleep(700);
    m_listing.store(0);
    CString current;
    if (GetCurrentLogFile(current) == 1 && !current.IsEmpty())
        GetFileList().SetCurrentFile(current);
    PublishData(0);
    return 1;
}

int G2Hemisphere2::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    std::string name = fileName ? fileName : "";
    return StartLoggingNamed(name, rateCode);
}

// The message streams start only when the file is ready. Any failure, even of a single stream,
// falls through to the end, where the port's output is stopped, the file closed and the user told.
// The caller's string is changed: "site1" comes back as "site1.bin", and a second call with it
// would append again.
int G2Hemisphere2::StartLoggingNamed(std::string& fileName, int rateCode)
{
    const int ms = RateToMilliseconds(rateCode);
    // A period of 200 ms gives 5.0 Hz and 5000 ms gives 0.2; a code without a positive period
    // falls back to 1 Hz.
    const double hz = ms > 0 ? 1000.0 / ms : 1.0;
    fileName += ".bin";
    const std::string prefix = StoragePrefix();
    const char* port = StoragePort();
    int failures = Send(FormatOrEmpty("%s,FILE,NAME,%s,APPEND", prefix.c_str(), fileName.c_str()), 7) != 0;
    if (HasPortC())
        failures += Send(prefix + ",FILE,OPEN") != 0;
    if (failures == 0) {
        // "\n" here is the two characters the receiver's site record takes.
        Send(FormatOrEmpty("$JRELAY,PORT%s,$JSITERECORD,AntHt(APC)=%.03lfm\\n", port, AntennaHeight()), 0);
        if (HasPortC()) {
            for (const char* c : {"$JI", "$JT", "$JK", "$JAPP", "$JSHOW"})
                Send(FormatOrEmpty("%s,REPLYPORT%s", c, port), 0);
        }
        Send(FormatOrEmpty("$JMODES,REPLYPORT%s", port), 0);
        Sleep(100);
        failures += Send(FormatOrEmpty("$JRELAY,PORTC,$JASC,GPGGA,%.1lf,PORT%s", hz, port)) != 0;
        for (int block : {94, 95, 76, 65, 66})
            failures += Send(FormatOrEmpty("$JRELAY,PORTC,$JBIN,%d,%.1lf,PORT%s", block, hz, port)) != 0;
        if (failures == 0) {
            CString ignored;
            GetCurrentLogFile(ignored);
            return 1;
        }
    }
    Send(FormatOrEmpty("$JOFF,PORT%s", port), 0);
    Send(prefix + ",FILE,CLOSE");
    GetInternet().Host().PostMessageBox(26804, 35578, Text(26804), Text(35578));
    CString ignored;
    GetCurrentLogFile(ignored);
    return 0;
}

// The output stop goes out before the close, so that the streams end before their file does. With
// port C only the close decides the result; on flash both must succeed, and both are sent either
// way.
int G2Hemisphere2::StopLogging()
{
    if (HasPortC()) {
        Send("$JOFF,PORTM", 0);
        return Send("$JSD,FILE,CLOSE") == 0 ? 1 : 0;
    }
    const int a = Send("$JOFF,PORTT");
    const int b = Send("$JFLASH,FILE,CLOSE");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Hemisphere2::SetSeedPosition()
{
    // The position is copied under the work lock and sent after its release: Send waits for a
    // reply, and SendSeedPosition raises the height, which must not reach the work data.
    G2DataPosGeod seed;
    {
        auto lock = WorkLock();
        seed = Work().position.position;
    }
    return SendSeedPosition(seed);
}

int G2Hemisphere2::SendSeedPosition(G2DataPosGeod& seed)
{
    seed.height += AntennaHeight();
    return Send(FormatOrEmpty("$JHP,SEED,%.9lf,%.9lf,%.3lf", seed.latitude, seed.longitude, seed.height)) == 0 ? 1
                                                                                                                : 0;
}

int G2Hemisphere2::ResetRtkEngine()
{
    const structProfileG2* profile = GetProfile();
    const bool lband = profile && profile->Correction.Mode == 32;
    return Send(lband ? "$JHP,RESET,ENGINE" : "$JRTK,12,FLUSH") == 0 ? 1 : 0;
}

int G2Hemisphere2::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 119; }

// The status of the first query is ignored. Switching on succeeds only when the radio itself
// answers VERSION, so the caller can be blocked for more than a minute.
int G2Hemisphere2::SetRadioPower(int on)
{
    Send("$JRELAY,PORTC,$POWERSTATE");
    if (!on) {
        const int result = Send("$JRELAY,PORTC,$POWERSTATE,UHFRADIO,OFF");
        Sleep(1000);
        return result;
    }
    Send("$JRELAY,PORTC,$POWERSTATE,UHFRADIO,ON", 0);
    Sleep(2000);
    // The radio takes a while to start: up to 40 tries of 2 s.
    return Send("$JRELAY,PORTC,$JRADIO,VERSION", 2, 40, 0);
}

// A call while the thread runs changes nothing, so SetRoverMode may repeat it. The stop flag of an
// earlier Stop must be false before the new thread starts, or it would return at its first wait.
// The thread handle is not under the mutex: Start and Stop must not overlap.
void G2Hemisphere2::StartBaseQueryThread()
{
    if (m_baseQuery.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_baseQueryMutex);
        m_baseQueryStop = false;
    }
    m_baseQueryPause.store(false);
    m_baseQuery = std::thread([this] { BaseQueryThread(); });
}

int G2Hemisphere2::StopBaseQueryThread()
{
    if (!m_baseQuery.joinable())
        return 1;
    {
        // Changed under the mutex the wait uses; otherwise the notification could fall between the
        // thread's test and its sleep, and the join would last until the wait ran out.
        std::lock_guard<std::mutex> lock(m_baseQueryMutex);
        m_baseQueryStop = true;
    }
    m_baseQueryChanged.notify_all();
    // Its waits end on the stop and its one command is written without
    // waiting: the join is short, and no thread outlives the driver.
    m_baseQuery.join();
    return 1;
}

void G2Hemisphere2::BaseQueryThread()
{
    // The first look comes after 5 s; after a query the next follows 30 s later, after a look
    // without one again 5 s.
    int waitMs = kBaseQueryLookMs;
    std::unique_lock<std::mutex> lock(m_baseQueryMutex);
    for (;;) {
        if (m_baseQueryChanged.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_baseQueryStop; }))
            return;
        // Released while looking and sending, so that Stop can set its flag meanwhile. The wait
        // needs it held, hence the lock at the end of the loop.
        lock.unlock();
        UINT type = 0;
        {
            auto work = WorkLock();
            type = Work().position.solutionType;
        }
        const bool ask = !m_baseQueryPause.load() && (type == 0x8000 || type == 2048);
        if (ask)
            Send("$JRTK,17", 0);
        waitMs = ask ? kBaseQueryPauseMs : kBaseQueryLookMs;
        lock.lock();
    }
}
