// The Tarvel receiver driver: commands, set-up, logging, corrections, the
// correction frames and the reference-station poll thread.
#include "app/gnss/drivers/G2Tarvel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::FormatOrOverlong;
using g2text::Text;

}  // namespace

G2Tarvel::G2Tarvel(CGPSConfig* profiles) : G2Base(profiles), m_gsv()
{
    m_reportedConstellations = 6;
    m_supportedConstellations = 36;
}

G2Tarvel::~G2Tarvel()
{
    StopReferenceTimer();
    Shutdown();
}

bool G2Tarvel::IsBinaryModel() const
{
    const unsigned m = static_cast<unsigned>(m_modelCode);
    return m == 0x80010001u || m == 0x80020001u;
}

double G2Tarvel::AntennaHeight() const
{
    if (!GetConfig())
        return 0.0;
    return GetConfig()->GetAntennaHeight(static_cast<unsigned>(m_modelCode) == 0x2000002u ? CGPSConfig::HeightL1
                                                                                         : CGPSConfig::HeightARP);
}

CString G2Tarvel::CurrentLogFile() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_logFile;
}

int G2Tarvel::Send(const std::string& command, int timeoutSeconds, int tries, int pauseMs)
{
    if (command.size() + 2 >= static_cast<size_t>(kCommandSize))
        return 2;
    return G2Heltra::SendCommand(*this, command.c_str(), 0, timeoutSeconds, tries, pauseMs);
}

int G2Tarvel::LogRateToMs(int rateCode)
{
    switch (rateCode) {
    case 16:
        return 1000;
    case 32:
        return 2000;
    case 64:
        return 5000;
    case 128:
        return 10000;
    case 256:
        return 15000;
    case 512:
        return 30000;
    case 1024:
        return 60000;
    default:
        return 0;
    }
}

int G2Tarvel::MsToLogRate(int ms)
{
    for (int code = 16; code <= 1024; code *= 2)
        if (LogRateToMs(code) == ms)
            return code;
    return 0;
}

std::uint32_t G2Tarvel::Crc32(const unsigned char* bytes, int count) { return G2Base::Crc32(bytes, count); }

std::vector<std::string> G2Tarvel::MakeCorrectionFrames(const char* bytes, int length)
{
    std::vector<std::string> frames;
    for (int at = 0; bytes && at < length; at += kMaxFramePayload) {
        const int n = std::min(kMaxFramePayload, length - at);
        std::string f = {'\xCC', '\x33', 0, 0, 1, 0, static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        f.append(bytes + at, static_cast<size_t>(n));
        const std::uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(bytes + at), n);
        for (int i = 0; i < 4; ++i)
            f += static_cast<char>(crc >> (8 * i));
        frames.push_back(std::move(f));
    }
    return frames;
}

int G2Tarvel::ForwardCorrections(const char* bytes, int length)
{
    for (const std::string& f : MakeCorrectionFrames(bytes, length))
        WriteLocked(f.data(), static_cast<int>(f.size()));
    return 1;
}

// ---------------------------------------------------------------------------
// Set-up.

int G2Tarvel::Identify()
{
    GetPort().SetFrameMode(1024, 0);
    if (Send("\r\nSET,DEVICE.CUR_LANGUAGE,ENGLISH") == 0)
        return 1;
    return Send("SET,DEVICE.CUR_LANGUAGE,ENGLISH") == 0 ? 1 : 0;
}

int G2Tarvel::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(1024, 0);
    port.SetTerminators("\r\n");
    StopOutputs();
    const std::pair<const char*, int> commands[] = {
        {"SET,DEVICE.STOPBASE", 0},          {"SET,GPS.BASE.AUTO_BASE,NO", 0},
        {"SET,GPS.BASE.PDOP_THRESHOLD,99.0", -1}, {"SET,DEVICE.CUR_DATALINK,NO_DATALINK", 0},
        {"SET,DEVICE.RECORD.PDOP_THRESHOLD,99.0", -1}, {"SET,DEVICE.RTK.RECORD_RAW,NO", -1},
        {"SET,NETWORK.AUTO_CONNECT,NO", -1}, {"SET,GPS.RTKTIMEOUT,60", 0},
        {"SET,NETWORK.UPLOADGGA,0", 0},      {"SET,NETWORK.RESET", -1}};
    for (const auto& [c, t] : commands)
        Send(c, t);
    QueryReceiverInfo();
    Sleep(3000);
    SetAntenna();
    SetElevationMask(m_elevationMask);
    if (m_variant.load() == 1 && GetConfig()) {
        GetConfig()->GetModel().formats &= ~0x4000u;
    } else if (m_variant.load() == 2) {
        m_reportedConstellations |= 0x30;
        m_supportedConstellations |= 0x10;
        Send("SET,GPS.COMMAND,\"NMEAVERSION V41\"");
    }
    if (Host().InstrumentType() == 16) {
        if (GetConfig())
            GetConfig()->GetModel().formats &= ~1u;
    } else {
        m_systemMode.store(-1);
        if (Send("GET,DEVICE.SYS_MODE") == 0 && m_systemMode.load() != 2)
            Send("SET,DEVICE.SYS_MODE,ROVER");
    }
    port.SetInactivityCheck(1);
    return 1;
}

int G2Tarvel::PowerOffReceiver(int switchOff)
{
    const int stopped = StopOutputs();
    if (switchOff != 1)
        return stopped;
    return stopped == 1 && Send("SET,DEVICE.POWEROFF") == 0 ? 1 : 0;
}

int G2Tarvel::SetAntenna()
{
    if (Send(FormatOrOverlong("SET,DEVICE.ANT_HEIGHT,%.0lf", AntennaHeight() * 1000.0)) != 0)
        return 0;
    G2Antenna* antenna = GetConfig() ? GetConfig()->GetAntennaList()->GetCurrentAntenna() : nullptr;
    G2AntennaOffset* point = antenna ? antenna->GetCurrentOffset() : nullptr;
    if (!antenna || !point)
        return 1;
    const bool own = antenna->id == 175;
    Send(own ? "SET,ANTENNA.TYPE,TRVSOLVAN" : "SET,ANTENNA.TYPE,USER", 0);
    const double hl2 = own ? antenna->phaseCentreL2 : antenna->phaseCentreL1;
    Send(FormatOrOverlong("SET,ANTENNA.HL2,%.0lf", (hl2 - 71.1) * 10.0), 0);
    Send(FormatOrOverlong("SET,ANTENNA.R,%.0lf", point->horizontal * 10.0), 0);
    Send("SET,ANTENNA.H,711", 0);
    Send(FormatOrOverlong("SET,ANTENNA.HL1,%.0lf", (antenna->phaseCentreL1 - 71.1) * 10.0), 0);
    return 1;
}

int G2Tarvel::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    return SendElevationMask(profile ? profile->CurrentTolerance().SVElevation : degrees);
}

int G2Tarvel::SendElevationMask(int degrees)
{
    Send(FormatOrOverlong("SET,GPS.ELE_MASK,%d", degrees), 0);
    m_elevationMask = degrees;
    return 1;
}

int G2Tarvel::QueryReceiverInfo() { return Send("GETALL") == 0 ? 1 : 0; }

int G2Tarvel::QueryReferenceStation()
{
    const int counter = m_referenceCounter;
    m_referenceCounter = (m_referenceCounter + 1) % 26;
    if (counter != 0)
        return 1;
    return Send("GET,GPS.REFSTATION.ANTENNA_TYPE") == 0 ? 1 : 0;
}

int G2Tarvel::RequestSatellites()
{
    {
        auto lock = WorkLock();
        m_satellitesRequest = 1;
        m_gsv = DataGSV(&Env());
    }
    Send("LOG,GSV,ONCE");
    auto lock = WorkLock();
    m_satellitesRequest = 0;
    return 1;
}

int G2Tarvel::StartOutputs()
{
    const structProfileG2* profile = GetProfile();
    const bool corrections = profile && profile->Correction.Mode != 1 && profile->Mode == 4;
    if (IsBinaryModel()) {
        Send("LOG,BESTPOSB,ONTIME,1HZ", 0);
        Send("LOG,GEVCV,ONTIME,1S", 0);
        if (corrections) {
            std::lock_guard<std::mutex> lock(m_timerMutex);
            m_timerPaused = false;
        }
    } else {
        if (corrections && static_cast<unsigned>(m_modelCode) == 0x2000002u)
            Send("LOG,GEREF,ONTIME,10S", 0);
        Send("LOG,GGA,ONTIME,1HZ", 0);
        Send("LOG,ZDA,ONTIME,1HZ", 0);
        Send("LOG,GST,ONTIME,1HZ", 0);
    }
    Send("LOG,GSA,ONTIME,1HZ", 0);
    Send("LOG,VTG,ONTIME,1HZ", 0);
    return 1;
}

int G2Tarvel::StopOutputs()
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerPaused = true;
    }
    Send("UNLOGALL", 3);
    return 1;
}

int G2Tarvel::SetConstellationMask(int mask)
{
    int failures = 0;
    failures += Send((mask & 0x20) ? "SET,GPS.SBAS,ENABLE" : "SET,GPS.SBAS,DISABLE") != 0;
    failures += Send((mask & 4) ? "SET,GPS.GLONASS,ENABLE" : "SET,GPS.GLONASS,DISABLE") != 0;
    failures += Send((mask & 0x10) ? "SET,GPS.BEIDOU,ENABLE" : "SET,GPS.BEIDOU,DISABLE") != 0;
    if (failures != 0)
        return 0;
    m_selectedConstellations = mask;
    return 1;
}

int G2Tarvel::GetConstellations(int& mask)
{
    m_enabled.store(0);
    int failures = 0;
    for (const char* c : {"GET,GPS.GLONASS", "GET,GPS.BEIDOU", "GET,GPS.SBAS"})
        failures += Send(c) != 0;
    mask = m_enabled.load();
    return failures == 0 ? 1 : 0;
}

int G2Tarvel::SetNmeaOutputs(int port, int baudCode, const int r[kNmeaOutputRates])
{
    (void)port;
    // ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC, GST
    const int a = Send(FormatOrOverlong("SET,DEVICE.LOGLIST,GGA:%d|GSA:%d|GSV:%d|ZDA:%d|GST:%d|GLL:%d|RMC:%d|VTG:%d|GEDOP:0|GEREF:0|"
                           "GESNR:0|GEVCV:0",
                           LogRateToMs(r[1]), LogRateToMs(r[2]), LogRateToMs(r[3]), LogRateToMs(r[0]),
                           LogRateToMs(r[8]), LogRateToMs(r[5]), LogRateToMs(r[7]), LogRateToMs(r[4])));
    const int baud = baudCode == 8192      ? 19200
                     : baudCode == 0x4000  ? 38400
                     : baudCode == 0x20000 ? 115200
                     : baudCode == 0x40000 ? 57600
                                           : 9600;
    const int b = Send(FormatOrOverlong("SET,EXTERNAL.BAUD,%d", baud));
    const int c = Send("SET,DEVICE.CUR_DATALINK,NO_DATALINK");
    StartOutputs();
    return a == 0 && b == 0 && c == 0 ? 1 : 0;
}

int G2Tarvel::GetNmeaOutputs(int& port, int& baudCode, int rates[kNmeaOutputRates])
{
    if (Send("GET,DEVICE.LOGLIST") != 0 || Send("GET,EXTERNAL.BAUD") != 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_nmeaMutex);
    const int* s = m_nmeaRates;
    // Stored as ZDA, GGA, GSA, GSV, VTG, GLL, GST, RMC; given back in the
    // common order with no GNS.
    const int out[kNmeaOutputRates] = {s[0], s[1], s[2], s[3], s[4], s[5], 0, s[7], s[6]};
    std::copy(out, out + kNmeaOutputRates, rates);
    port = 2;
    baudCode = m_nmeaBaud;
    return 1;
}

// ---------------------------------------------------------------------------
// Logging.

int G2Tarvel::GetCurrentLogFile(CString& name)
{
    name = CurrentLogFile();
    m_recordStatus.store(-1);
    Send("GET,DEVICE.RECORD.STATUS");
    const int s = m_recordStatus.load();
    std::lock_guard<std::mutex> lock(m_textMutex);
    if ((s == 502 || s == 505) && m_logFile.IsEmpty())
        m_logFile = L"*unknown*";
    return 1;
}

int G2Tarvel::FormatMemory() { return Send("SET,DEVICE.FORMAT") == 1 ? 0 : 1; }

int G2Tarvel::QueryStatus(const char* command, int timeoutSeconds) { return Send(command, timeoutSeconds); }

int G2Tarvel::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    const int ms = RateToMilliseconds(rateCode);
    const std::string interval = ms > 0 && ms < 1000 ? FormatOrOverlong("%.0lfHZ", 1.0 / (ms * 0.001)) : FormatOrOverlong("%dS", ms / 1000);
    const structProfileG2* profile = GetProfile();
    int failures = 0;
    failures += Send(FormatOrOverlong("SET,DEVICE.RECORD.POINTNAME,%s", fileName ? fileName : "")) != 0;
    failures += Send("SET,DEVICE.RECORD.INTERVAL," + interval) != 0;
    failures += Send(FormatOrOverlong("SET,DEVICE.RECORD.CUTANGLE,%d", profile ? profile->CurrentTolerance().SVElevation : 0)) != 0;
    m_recordStatus.store(-1);
    const int start = Send("SET,DEVICE.RECORD.STARTRECORD", 7);
    failures += start != 0;
    bool ok = false;
    int status = m_recordStatus.load();
    if (status == 107 || status == 110)
        status = 508;
    else if (status < 501 && status != 208) {
        failures += Send("GET,DEVICE.RECORD.STATUS") != 0;
        status = m_recordStatus.load();
    }
    if (status == 502 || status == 505) {
        ok = failures == 0;
    } else if (status == 503 || status == 506) {
        Sleep(1000);
        bool queryFailed = start != 0 || Send("GET,DEVICE.RECORD.STATUS") != 0;
        status = m_recordStatus.load();
        for (int extra = 0; !queryFailed && status == 503 && extra < 6; ++extra) {
            Sleep(1000);
            queryFailed = Send("GET,DEVICE.RECORD.STATUS") != 0;
            status = m_recordStatus.load();
        }
        ok = !queryFailed && status == 502;
    }
    if (ok) {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_logFile = CString(fileName ? fileName : "");
        return 1;
    }
    Send("SET,DEVICE.RECORD.STOPRECORD", 0);
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_logFile.Empty();
    }
    const wchar_t* why = status == 208   ? L"The log name exists already."
                         : status == 501 ? L"No data logging."
                         : status == 504 ? L"No dynamic data logging."
                         : status == 507 ? L"Error when logging data."
                         : status == 508 ? L"An upgrade is needed for 10 Hz or 20 Hz logging."
                                         : L"The logging device failed to open.";
    Host().SetWaitError(why);
    return 0;
}

int G2Tarvel::StopLogging()
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_logFile.Empty();
    }
    return Send("SET,DEVICE.RECORD.STOPRECORD") == 0 ? 1 : 0;
}

int G2Tarvel::SendOccupationEvent(int kind, const char* first, const char* second)
{
    (void)second;
    if (kind == 0)
        return Send("SET,DEVICE.RECORD.MARKER_START") == 0 ? 1 : 0;
    if (kind == 1) {
        int failures = Send("SET,DEVICE.RECORD.MARKER_STOP") != 0;
        if (first && *first)
            failures += Send(FormatOrOverlong("SET,DEVICE.RECORD.MARKER_INFO,%s", first)) != 0;
        return failures == 0 ? 1 : 0;
    }
    if (kind == 2)
        return Send("SET,DEVICE.RECORD.MARKER_CANCEL") == 0 ? 1 : 0;
    return 1;
}

int G2Tarvel::ResetRtkEngine() { return Send("SET,GPS.RTKRESET") == 1 ? 0 : 1; }

// ---------------------------------------------------------------------------
// Corrections.

int G2Tarvel::DiffType(int format, bool& failed)
{
    const char* type = format == 1        ? "RTCM2"
                       : format == 2      ? "RTCM3"
                       : format == 4      ? "CMR"
                       : format == 8      ? "CMRPLUS"
                       : format == 0x4000 ? "NOVATELX"
                                          : nullptr;
    if (!type)
        return 0;
    if (Send(FormatOrOverlong("SET,GPS.BASE.DIFF_TYPE,%s", type)) != 0)
        failed = true;
    return 1;
}

int G2Tarvel::SetRoverMode(int format)
{
    bool failed = false;
    DiffType(format, failed);
    m_systemMode.store(-1);
    failed |= Send("GET,DEVICE.SYS_MODE") != 0;
    if (m_systemMode.load() != 2)
        failed |= Send("SET,DEVICE.SYS_MODE,ROVER") != 0;
    failed |= ResetRtkEngine() != 1;
    const structProfileG2* profile = GetProfile();
    if (IsBinaryModel() && profile && profile->Correction.Mode != 1)
        StartReferenceTimer();
    return failed ? 0 : 1;
}

int G2Tarvel::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2Tarvel::StartBaseAt(double latitude, double longitude, double height, int siteId)
{
    const structProfileG2* profile = GetProfile();
    bool failed = false;
    m_systemMode.store(-1);
    failed |= Send("GET,DEVICE.SYS_MODE") != 0;
    if (m_systemMode.load() != 1)
        failed |= Send("SET,DEVICE.SYS_MODE,BASE") != 0;
    height += AntennaHeight();
    failed |= Send(FormatOrOverlong("SET,GPS.BASE.POSITION,REPEAT,%.8lf|%.8lf|%.3lf", longitude, latitude, height)) != 0;
    const int message = profile ? profile->Correction.Message : 0;
    if (message != 0 && DiffType(message, failed) == 0)
        failed = true;
    failed |= Send(FormatOrOverlong("SET,GPS.BASE.SITE_ID,%d", siteId < 0 ? 0 : siteId)) != 0;
    return failed ? 0 : 1;
}

int G2Tarvel::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_basePosition.Clear();
    }
    if (Send("GET,GPS.BASE.POSITION") != 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_textMutex);
    if (latitude)
        *latitude = m_basePosition.latitude;
    if (longitude)
        *longitude = m_basePosition.longitude;
    if (height)
        *height = m_basePosition.height;
    return 1;
}

int G2Tarvel::GetLinkInfoItems()
{
    if (Host().InstrumentType() != 4)
        return 0;
    if (static_cast<unsigned>(m_modelCode) == 0x2000002u)
        return 102;
    return IsBinaryModel() ? 247 : 38;
}

int G2Tarvel::RequestSourcetable(int argument)
{
    (void)argument;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (profile->Correction.Mode == 8) {
        if (Send("GET,NETWORK.STATUS") != 0)
            return 0;
        if (m_networkStatus.load() == 418) {
            if (m_listStatus.load() == 0)
                return 1;
            Send("SET,NETWORK.DISCONNECT");
            Sleep(100);
        }
        StopOutputs();
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0)
                Sleep(500);
            const int list = Send("GET,NETWORK.MOUNTPOINTLIST", 30);
            Send("GET,NETWORK.STATUS");
            if (list == 0)
                return 1;
        }
        return 0;
    }
    if (profile->Correction.Mode == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1
                                                                                                                 : 0;
    return 1;
}

int G2Tarvel::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (profile->Correction.Mode == 8) {
        StopOutputs();
        int failures = 0;
        failures += Send(FormatOrOverlong("SET,NETWORK.MOUNTPOINT,%s", mountpoint ? mountpoint : "")) != 0;
        failures += Send(FormatOrOverlong("SET,NETWORK.MOUNTPOINTUSERPASS,%s|%s", profile->NTRIP.Username,
                             profile->NTRIP.Password)) != 0;
        failures += Send(uploadPosition ? "SET,NETWORK.UPLOADGGA,5" : "SET,NETWORK.UPLOADGGA,0") != 0;
        failures += Send("SET,NETWORK.RECONNECT", 60) != 0;
        if (failures != 0) {
            Send("SET,NETWORK.RESET");
            if (Send("SET,NETWORK.RECONNECT", 60) != 0) {
                StartOutputs();
                return 0;
            }
        }
        // A caster that never reports a connection must not hold the task
        // for ever.
        bool connected = false;
        bool queryFailed = false;
        for (int poll = 0; poll < kMaxStatusPolls && !connected && !queryFailed; ++poll) {
            queryFailed = Send("GET,NETWORK.STATUS") != 0;
            Sleep(1000);
            const int s = m_networkStatus.load();
            connected = !queryFailed && (s == 418 || s == 437);
        }
        SetRoverMode(profile->Correction.Message);
        StartOutputs();
        return connected ? 1 : 0;
    }
    if (profile->Correction.Mode == 1024) {
        SetRoverMode(profile->Correction.Message);
        G2Internet& internet = GetInternet();
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                                profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        return internet.StartCorrections(G2Internet::ModeNTRIPClient) == 1 ? 1 : 0;
    }
    return 1;
}

int G2Tarvel::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    StopOutputs();
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    int failures = 0;
    int modeFailures = 0;
    const int mode = profile->Correction.Mode;
    if (mode != 1) {
        if (linkKind == 1) {
            Host().UpdateWaitText(Text(15150));
            modeFailures = SetRoverMode(profile->Correction.Message) != 1;
        } else if (linkKind == 2) {
            Host().UpdateWaitText(Text(15150));
            modeFailures = StartBase() != 1;
        }
    }
    const int baud = static_cast<int>(profile->Correction.Port.m_baud);
    auto end = [&](int result) {
        StartOutputs();
        SetCorrectionState(2);
        port.SetInactivityCheck(1);
        return result;
    };
    if (mode == 2) {
        Host().UpdateWaitText(Text(15298));
        failures += Send("SET,DEVICE.CUR_DATALINK,EXT") != 0;
        failures += Send(FormatOrOverlong("SET,EXTERNAL.BAUD,%d", baud)) != 0;
    } else if (mode == 4 && profile->Radio.Model == 0x100000) {
        RadioSettings& block = GetRadioSettings();
        if (linkKind == 3) {
            Host().UpdateWaitText(Text(15295));
            {
                auto lock = WorkLock();
                m_radioBlock = &block;
            }
            const int a = Send("GET,RADIO.FREQUENCY");
            const int b = Send("GET,RADIO.CHANNEL");
            {
                auto lock = WorkLock();
                m_radioBlock = nullptr;
            }
            failures += (a != 0) + (b != 0);
            if (a == 0 && b == 0 && block.currentChannel >= 1 && block.currentChannel <= RadioSettings::kMaxChannels)
                block.frequency = block.channels[block.currentChannel - 1].frequency;
        } else if (linkKind == 4) {
            Host().UpdateWaitText(Text(15144));
            if (block.currentChannel >= 1 && block.currentChannel <= RadioSettings::kMaxChannels)
                block.channels[block.currentChannel - 1].frequency = block.frequency;
            failures += Send(FormatOrOverlong("SET,RADIO.CHANNEL,%d", block.currentChannel)) != 0;
        } else {
            Host().UpdateWaitText(Text(15156));
            failures += Send("SET,EXTERNAL.BAUD,38400") != 0;
            failures += Send("SET,DEVICE.CUR_DATALINK,UHF", 5, 4, 2000) != 0;
            if (static_cast<unsigned>(m_modelCode) == 0x2000002u) {
                // The data-link query settles only whether the radio link
                // came up: a refused rover or base set-up stays a failure.
                bool up = false;
                for (int t = 0; t < 11 && !up; ++t)
                    up = Send("GET,DEVICE.CUR_DATALINK", 1) == 0;
                failures = up ? 0 : 1;
            }
        }
    } else if (mode == 8) {
        int password = 1;
        if (modeFailures == 0) {
            Send(FormatOrOverlong("SET,NETWORK.APN,%s", profile->GSM.APN), 0);
            Send(FormatOrOverlong("SET,NETWORK.APNUSER,%s", profile->GSM.Username), 0);
            password = Send(FormatOrOverlong("SET,NETWORK.APNPASS,%s", profile->GSM.Password));
        }
        if (modeFailures != 0 || password != 0)
            return end(0);
        auto waitModem = [&] {
            for (int s = 0; s < 60 && m_modemReady.load() == 0; ++s)
                Sleep(1000);
        };
        const int mobile = profile->Mobile.Mode;
        if (mobile == 2) {
            failures += Send("SET,DEVICE.CUR_DATALINK,NETWORK") != 0;
            failures += Send("SET,NETWORK.MODE,CSD") != 0;
            failures += Send(FormatOrOverlong("SET,NETWORK.CSD_PROTOCOL,%s", profile->GSM.Protocol == 1 ? "ISDN110" : "ANALOG")) != 0;
            const int r = profile->GSM.DataRate;
            failures += Send(FormatOrOverlong("SET,NETWORK.CSD_SPEED,%s", r == 5    ? "2400"
                                                             : r == 6  ? "4800"
                                                             : r == 7  ? "9600"
                                                             : r == 17 ? "14400"
                                                                       : "AUTO")) != 0;
            failures += Send(FormatOrOverlong("SET,NETWORK.CSD_TYPE,%s",
                                 profile->GSM.Element == 1 ? "NON_TRANSPARENT" : "TRANSPARENT")) != 0;
            if (Host().InstrumentType() != 16) {
                failures += Send(FormatOrOverlong("SET,NETWORK.BASE_NUMBER,%s", profile->Mobile.DialNumber)) != 0;
                if (failures + modeFailures == 0) {
                    Host().UpdateWaitText(Text(15601));
                    failures += Send("SET,NETWORK.RECONNECT", 60) != 0;
                }
            }
        } else if (mobile == 8) {
            Host().UpdateWaitText(Text(15147));
            m_modemReady.store(0);
            failures += Send("SET,NETWORK.MODE,NTRIP") != 0;
            Send("SET,NETWORK.ATTNET,ENABLE");
            failures += Send("SET,NETWORK.RESET") != 0;
            failures += Send("SET,DEVICE.CUR_DATALINK,NETWORK") != 0;
            waitModem();
            Host().UpdateWaitText(Text(15297));
            Send("GET,NETWORK.LOCAL_SP");
            failures += Send("GET,NETWORK.STATUS") != 0;
            failures += Send(FormatOrOverlong("SET,NETWORK.ADDR,%s", profile->NTRIP.IPAddress)) != 0;
            failures += Send(FormatOrOverlong("SET,NETWORK.PORT,%d", profile->NTRIP.Port)) != 0;
        } else if (mobile == 32) {
            Host().UpdateWaitText(Text(15147));
            failures += Send(FormatOrOverlong("SET,NETWORK.ADDR,%s", profile->PPP.IPAddress)) != 0;
            failures += Send(FormatOrOverlong("SET,NETWORK.PORT,%d", profile->PPP.Port)) != 0;
            m_modemReady.store(0);
            failures += Send("SET,NETWORK.MODE,PPP") != 0;
            Send("SET,NETWORK.ATTNET,ENABLE");
            failures += Send("SET,NETWORK.RESET") != 0;
            failures += Send("SET,DEVICE.CUR_DATALINK,NETWORK") != 0;
            waitModem();
            Host().UpdateWaitText(Text(15296));
            failures += Send("SET,NETWORK.RECONNECT", 60) != 0;
        }
        failures += Send("GET,NETWORK.SIGNAL_LEVEL") != 0;
    } else if (mode == 1024) {
        Host().UpdateWaitText(L"Testing internet connection");
        G2Internet& internet = GetInternet();
        const unsigned choices = GetConfig() ? GetConfig()->GetModel().modemPortChoices : 0;
        if (profile->Internet.DataPort != 0 && choices != 2) {
            failures += Send("SET,DEVICE.CUR_DATALINK,EXT") != 0;
            failures += Send(FormatOrOverlong("SET,EXTERNAL.BAUD,%d", baud)) != 0;
            internet.SetForwarding(G2Internet::ForwardSerial);
            internet.SetSerialPort(profile->Internet.DataPort, baud, 8, 1, 0);
        } else {
            failures += Send("SET,DEVICE.CUR_DATALINK,BLUE") != 0;
            internet.SetForwarding(G2Internet::ForwardDriver);
        }
        if (profile->Internet.Mode == 4) {
            // The network server gets the user name and the password, each
            // in its own place.
            internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                      profile->Network.Password, profile->Network.NMEA);
            failures += internet.StartCorrections(G2Internet::ModeNetworkClient) != 1;
        } else if (profile->Internet.Mode == 8) {
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
    } else if (mode != 4) {
        failures += Send("SET,DEVICE.CUR_DATALINK,NO_DATALINK") != 0;
    }
    failures += modeFailures;
    if (failures == 0 && mode != 1 && linkKind == 2)
        failures += Send("SET,DEVICE.STARTBASE", 7) != 0;
    return end(failures == 0 ? 1 : 0);
}

int G2Tarvel::StopCorrections()
{
    StopReferenceTimer();
    GetInternet().Stop();
    const structProfileG2* profile = GetProfile();
    int failures = 0;
    if (profile && profile->Mode == 16)
        failures += Send("SET,DEVICE.STOPBASE") != 0;
    if (profile && profile->Mode == 4 && profile->Correction.Mode == 8)
        Send("SET,NETWORK.DISCONNECT");
    m_dataLink.store(-1);
    failures += Send("GET,DEVICE.CUR_DATALINK") != 0;
    if (m_dataLink.load() != 0)
        failures += Send("SET,DEVICE.CUR_DATALINK,NO_DATALINK") != 0;
    SetCorrectionState(0);
    {
        auto lock = WorkLock();
        Work().correction.solutionModeText.Empty();
    }
    PublishData(0);
    return failures == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Baseline and reference timer.

int G2Tarvel::ComputeBaseline()
{
    G2Data& w = Work();
    const structProfileG2* profile = GetProfile();
    const G2DataPosGeod& ref = w.correction.referencePosition;
    if ((profile && profile->Correction.Mode == 1) || (ref.latitude == 0.0 && ref.longitude == 0.0 && ref.height == 0.0)) {
        w.position.vector[0] = w.position.vector[1] = w.position.vector[2] = 0.0;
        return 0;
    }
    CGPSPosition geodesy;
    double rx = 0, ry = 0, rz = 0, x = 0, y = 0, z = 0;
    const G2DataPosGeod& p = w.position.position;
    if (!geodesy.GeodeticToCartesian(ref.latitude, ref.longitude, ref.height, &rx, &ry, &rz) ||
        !geodesy.GeodeticToCartesian(p.latitude, p.longitude, p.height, &x, &y, &z))
        return 0;
    // The working record keeps rover minus reference, the vector from the
    // reference station to the rover.
    w.position.vector[0] = x - rx;
    w.position.vector[1] = y - ry;
    w.position.vector[2] = z - rz;
    return 1;
}

int G2Tarvel::StartReferenceTimer()
{
    if (m_timer.joinable())
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerStop = false;
        m_timerPaused = false;
    }
    m_timer = std::thread([this] { ReferenceTimerThread(); });
    return 1;
}

int G2Tarvel::StopReferenceTimer()
{
    if (!m_timer.joinable())
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerStop = true;
    }
    m_timerChanged.notify_all();
    // Never leave a thread behind that could still send: always joined.
    m_timer.join();
    return 1;
}

void G2Tarvel::ReferenceTimerThread()
{
    int waitMs = 5000;
    std::unique_lock<std::mutex> lock(m_timerMutex);
    for (;;) {
        if (m_timerChanged.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_timerStop; }))
            return;
        const bool paused = m_timerPaused;
        lock.unlock();
        G2Data data;
        const bool have = GetData(data) == 1;
        const UINT type = data.position.solutionType;
        const bool poll = !paused && have && (type == 32 || type == 2048 || type == 0x8000) &&
                          m_correctionEpochs.load() > 4;
        if (poll)
            Send("LOG,REFSTATIONB,ONCE", 0);
        waitMs = poll ? 10000 : 5000;
        lock.lock();
    }
}
