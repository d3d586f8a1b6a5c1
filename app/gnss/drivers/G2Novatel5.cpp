// The OEM4-generation driver: the send routine, receiver set-up, outputs,
// logging and the L-band service.
#include "app/gnss/drivers/G2Novatel5.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/ModemControlRecord.h"
#include "app/totalstation/GPSSerial.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/drivers/DriverText.h"

namespace {

using g2text::FormatOrOverlong;

}  // namespace

G2Novatel5::G2Novatel5(CGPSConfig* profiles) : G2Base(profiles) { m_selectedConstellations = 0; }

G2Novatel5::~G2Novatel5() { Shutdown(); }

UINT G2Novatel5::Instrument() { return Host().InstrumentType(); }

double G2Novatel5::AntennaHeightL1() const
{
    return GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
}

std::string G2Novatel5::CorrectionPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_correctionPort;
}

void G2Novatel5::SetCorrectionPort(const std::string& port)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_correctionPort = port.substr(0, 5);
}

std::vector<int> G2Novatel5::UsedSatellites() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_used;
}

CString G2Novatel5::CurrentLogFileName() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_logFileName;
}

int G2Novatel5::SendLine(const char* text, int timeoutSeconds, int tries, int pauseMs)
{
    if (!text)
        return 1;
    const std::string line = std::string(text) + "\r\n";
    if (line.size() >= static_cast<size_t>(kCommandSize))
        return 1;
    if (IsModel(0x20001u))
        return SendModemPacket(11, reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()),
                               -1, nullptr, nullptr) == 1
                   ? 0
                   : 1;
    return SendCommand(line.c_str(), 0, timeoutSeconds, tries, pauseMs);
}

int G2Novatel5::SendHex(const ModemControlRecord& record, int timeoutSeconds)
{
    std::vector<unsigned char> bytes = record.Head();
    bytes.insert(bytes.end(), record.GetData().begin(), record.GetData().end());
    // The hex text has room for 1999 characters; a longer record would reach
    // the modem cut, so it is refused whole.
    if (bytes.size() * 2 > 1999)
        return 1;
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    const std::string command = "sendhex " + CorrectionPort() + " " + std::to_string(bytes.size()) + " " + hex;
    if (command.size() + 2 >= static_cast<size_t>(kCommandSize))
        return 1;
    return SendLine(command.c_str(), timeoutSeconds);
}

int G2Novatel5::Packet(int code, std::initializer_list<unsigned char> data)
{
    return Packet(code, std::vector<unsigned char>(data));
}

int G2Novatel5::Packet(int code, const std::vector<unsigned char>& data, unsigned char* reply, int* replyLength)
{
    return SendModemPacket(code, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()), -1, reply,
                           replyLength);
}

// ---------------------------------------------------------------------------
// Identification and set-up.

int G2Novatel5::Identify()
{
    GetPort().SetFrameMode(128, 0);
    if (IsModel(0x800010u))
        WriteLocked("NOVATEL", 7);
    if (SendLine("\r\nlog versiona once") == 0)
        return 1;
    return SendLine("log versiona once") == 0 ? 1 : 0;
}

int G2Novatel5::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetPostWriteDelay(0.0, 0);
    port.SetFrameMode(128, 0);
    StopOutputs();
    for (const char* c : {"datum wgs84", "dynamics foot", "magvar auto", "posave off", "unlockoutall",
                          "undulation user 0", "nmeatalker auto"})
        SendLine(c);
    if (IsModel(0x20001u))
        Packet(26);
    else
        SendLine("interfacemode novatel novatel on");
    SetAntenna();
    SetElevationMask(m_elevationMask);
    SetDynamicsMode(1, 1);
    SetConstellationMask(m_selectedConstellations);
    if (IsBrevikModel()) {
        QueryReceiverInfo();
        CString mode;
        {
            auto lock = WorkLock();
            mode = Work().hardware.infoTexts[3];
        }
        if (Instrument() == 4 && mode != L"ROVER") {
            const unsigned char zero = 0;
            SendModemFrame(61, &zero, 1);
            Host().SetWaitError(
                L"The instrument is in an incorrect work mode. Kestrova has switched the work mode to rover and now "
                L"the instrument needs to be power cycled (off/on) to complete the process. Please consult the "
                L"instrument documentation for more information.");
        } else if (Instrument() == 16 && mode != L"BASE") {
            const unsigned char one = 1;
            SendModemFrame(61, &one, 1);
            Host().SetWaitError(
                L"The instrument is in an incorrect work mode. Kestrova has switched the work mode to base station "
                L"and now the instrument needs to be power cycled (off/on) to complete the process. Please consult "
                L"the instrument documentation for more information.");
        }
    } else if (!IsModel(0x20001u)) {
        SendLine("log assignlbanda");
        SendLine("saveconfig");
        QueryReceiverInfo();
    }
    port.SetInactivityCheck(1);
    return 1;
}

int G2Novatel5::PowerOffReceiver(int switchOff)
{
    const int stopped = StopOutputs();
    if (switchOff != 1)
        return stopped;
    return stopped == 1 && SendLine("softpower now") == 0 ? 1 : 0;
}

int G2Novatel5::SetBaudRate(int rate) { return Send(FormatOrOverlong("com thisport %d", rate)) == 0 ? 1 : 0; }

int G2Novatel5::SetAntenna()
{
    SendLine("rtkantenna unknown disable");
    return 1;
}

int G2Novatel5::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    int failures = 0;
    failures += Send(FormatOrOverlong("ecutoff %d", mask)) != 0;
    failures += Send(FormatOrOverlong("gloecutoff %d", mask)) != 0;
    failures += Send(FormatOrOverlong("rtkelevmask user %d", mask)) != 0;
    if (failures == 0)
        m_elevationMask = mask;
    return 1;
}

int G2Novatel5::QueryReceiverInfo()
{
    StopOutputs();
    int failures = 0;
    if (IsModel(0x20001u)) {
        for (int code : {1, 2, 17, 18, 3, 4, 5})
            failures += Packet(code) != 1;
    } else if (IsBrevikModel()) {
        failures += SendModemFrame(52, nullptr, 0) != 1;
        failures += SendModemFrame(62, nullptr, 0) != 1;
    } else {
        for (const char* c : {"log rxhwlevelsa once", "log rxstatusa once", "log versiona once"})
            failures += SendLine(c) != 0;
    }
    StartOutputs();
    if (failures == 0)
        return 1;
    // No stale identity stays on show.
    {
        auto lock = WorkLock();
        Work().hardware.Clear();
    }
    PublishData(0);
    return 0;
}

int G2Novatel5::QueryReferenceStation()
{
    if (m_outputsRunning.load() != 1)
        return 1;
    const int a = SendLine("log refstationa once");
    const int b = SendLine("log portstatsa once");
    return a != 0 || b != 0 ? 0 : 1;
}

int G2Novatel5::QueryLBandStatus()
{
    int failures = 0;
    for (const char* c : {"log lbandinfoa once", "log lbandstata once", "log hpdebuga once"})
        failures += SendLine(c) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::RequestSatellites()
{
    {
        auto lock = WorkLock();
        m_gngsaSeen = false;
    }
    const int a = SendLine("log gpgsa once");
    const int b = SendLine("log gpgsv once");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Novatel5::StartOutputs()
{
    if (m_nesting <= 1) {
        m_outputsRunning.store(1);
        const bool binary = IsModel(0x20001u);
        SendLine(binary ? "log psrdopb ontime 1.0" : "log psrdopa ontime 1.0");
        SendLine(binary ? "log bslnxyzb ontime 1.0" : "log bslnxyza ontime 1.0");
        SendLine(binary ? "log bestposb ontime 1.0" : "log bestposa ontime 1.0");
    }
    if (--m_nesting < 0)
        m_nesting = 0;
    return 1;
}

int G2Novatel5::StopOutputs()
{
    m_outputsRunning.store(0);
    const int r = SendLine("unlogall thisport");
    ++m_nesting;
    return r == 0 ? 1 : 0;
}

int G2Novatel5::SetDynamicsMode(int mode, int apply)
{
    if (apply != 1)
        return 0;
    return SendLine(mode == 1 ? "rtkdynamics dynamic" : "rtkdynamics static") == 0 ? 1 : 0;
}

int G2Novatel5::SetStaticInitFlag(int flag)
{
    return SendLine(flag == 1 ? "hpstaticinit disable" : "hpstaticinit enable") == 0 ? 1 : 0;
}

int G2Novatel5::SetConstellationMask(int mask)
{
    m_selectedConstellations = mask;
    if (mask & 4)
        return SendLine("unassignall") == 0 ? 1 : 0;
    const int a = SendLine("assignall glol1l2 idle");
    const int b = SendLine("assignall glonass idle");
    return a == 0 || b == 0 ? 1 : 0;
}

int G2Novatel5::ResetReceiver() { return SendLine("reset") == 0 ? 1 : 0; }

int G2Novatel5::ResetWorkMode() { return SendLine("interfacemode all novatel novatel on") == 0 ? 1 : 0; }

int G2Novatel5::QueryMemory() { return SendLine("log filechannela once") == 0 ? 1 : 0; }

int G2Novatel5::ListLogFiles()
{
    StopOutputs();
    const int r = SendLine("log direnta once", 15);
    StartOutputs();
    return r == 0 ? 1 : 0;
}

int G2Novatel5::GetCurrentLogFile(CString& name)
{
    const int r = QueryMemory();
    name = CurrentLogFileName();
    return r;
}

int G2Novatel5::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    // The group may not exist yet: its stop and clear may be refused.
    SendLine("groupuse stop kestrova");
    SendLine("group clear");
    const double interval = RateToMilliseconds(rateCode) * 0.001;
    const std::string commands[] = {
        "grouplog add kestrova file almanacb onchanged 0.0",
        "grouplog add kestrova file ionutcb onchanged 0.0",
        "grouplog add kestrova file bestposb onchanged 30.0",
        FormatOrOverlong("grouplog add kestrova file rangecmpb ontime %.3f", interval),
        "grouplog add kestrova file rawephemb onchanged 0.0",
        "groupecutoff set kestrova 0",
        FormatOrOverlong("groupantheight set kestrova %.3f", AntennaHeightL1()),
        "groupantsn clear kestrova",
        "groupsitename clear kestrova",
        "groupmode set kestrova kinematic",
        "groupposave clear kestrova",
        FormatOrOverlong("groupuse start kestrova file \"%s\"", fileName ? fileName : ""),
    };
    // The surveyor must learn when the receiver records nothing.
    int failures = 0;
    for (const std::string& c : commands)
        failures += Send(c) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::StopLogging()
{
    CString name;
    GetCurrentLogFile(name);
    char narrow[256] = {};
    CSurveyUtility::ToAnsi(name, narrow, sizeof narrow);
    return Send(FormatOrOverlong("logfile close \"%s\"", narrow)) == 0 ? 1 : 0;
}

int G2Novatel5::SendOccupationEvent(int kind, const char* first, const char* second)
{
    (void)second;
    const structProfileG2* profile = GetProfile();
    if (!profile || profile->RawLogging.Active != 1)
        return 1;
    if (kind == 0) {
        SendLine("site cancel");
        return SendLine("site enter temp") == 0 ? 1 : 0;
    }
    if (kind != 1 || !first || !*first)
        return 1;
    int failures = 0;
    failures += Send(FormatOrOverlong("siteupdatename set %s", first)) != 0;
    failures += Send(FormatOrOverlong("siteupdateantheight set %.3f", AntennaHeightL1())) != 0;
    failures += SendLine("siteupdateanttype clear") != 0;
    SendLine("site leave");
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::DeleteLogFile(const char* name)
{
    if (name && std::strcmp(name, "*") == 0)
        return SendLine("del all") == 0 ? 1 : 0;
    return Send(FormatOrOverlong("del file \"%s\"", name ? name : "")) == 0 ? 1 : 0;
}

int G2Novatel5::SetSeed(G2DataPosGeod& p)
{
    p.height += AntennaHeightL1();
    return Send(FormatOrOverlong("hpseed set %.11f %.11f %.4f %.4f %.4f %.4f wgs84 user", p.latitude, p.longitude, p.height,
                    p.sdNorth, p.sdEast, p.sdHeight)) == 0
               ? 1
               : 0;
}

int G2Novatel5::ResetRtkEngine() { return SendLine("rtkcommand reset") == 1 ? 0 : 1; }

int G2Novatel5::SetLBandConfig()
{
    StopOutputs();
    const G2DataLBandConfig& c = GetLBandConfig();
    std::string assign;
    if (c.firstSetting != 1)
        assign = "assignlband idle";
    else if (c.beamValue == 0.0)
        assign = "assignlband omnistarauto";
    else if (c.beamValue == 1.0)
        assign = FormatOrOverlong("assignlband omnistar %.0f %d", c.userFrequency, c.dataRateChoice);
    else
        assign = FormatOrOverlong("assignlband omnistar %.0f %d", c.beamValue, c.rate);
    const structProfileG2* profile = GetProfile();
    const int omni = profile ? profile->OmniSTAR.Mode : 0;
    int failures = 0;
    failures += Send(assign) != 0;
    failures += SendLine((omni & 4) ? "rtksource auto \"any\"" : "rtksource none") != 0;
    failures += SendLine((omni & 2) ? "psrdiffsource auto \"any\"" : "psrdiffsource none") != 0;
    failures += SendLine("saveconfig") != 0;
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::QueryLBandConfig()
{
    StopOutputs();
    int failures = 0;
    for (const char* c : {"log assignlbanda", "log lbandinfoa once", "log omnivisa"})
        failures += SendLine(c) != 0;
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::GetLinkInfoItems()
{
    if (Instrument() == 16)
        return 0;
    return IsModel(0x20001u) || IsBrevikModel() ? 103 : 119;
}
