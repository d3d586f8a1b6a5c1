#include "app/gnss/drivers/G2Davro.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// The latency of the previous TPV line, one for the whole program (the older
// receivers' own value); 9999 at the start rejects the first line.
std::atomic<double> g_previousLatency{9999.0};

constexpr double kLatencyLimitMs = 1750.0;
constexpr int kMaxEntries = 256;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

G2Davro::G2Davro(CGPSConfig* profiles) : G2Base(profiles)
{
    const unsigned code = static_cast<unsigned>(m_modelCode);
    m_newerSeries = code == 0x100008u || code == 0x100010u || code == 0x100020u ? 1 : 0;
    m_model100004 = code == 0x100004u ? 1 : 0;
}

G2Davro::~G2Davro()
{
    StopPeriodicThread();
    Shutdown();
}

double G2Davro::PreviousLatency() { return g_previousLatency.load(); }
void G2Davro::SetPreviousLatency(double ms) { g_previousLatency.store(ms); }

std::string G2Davro::CorrectionsPort() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_correctionsPort;
}

UINT G2Davro::Instrument() { return Host().InstrumentType(); }

int G2Davro::SendSentence(const char* command, int timeoutSeconds, int tries, int pauseMs, const char* expected)
{
    if (!command || !*command)
        return 1;
    const size_t n = std::strlen(command);
    char buffer[kCommandSize];
    if (n + 6 > sizeof buffer)
        return 2;
    unsigned x = 0;
    for (size_t i = command[0] == '$' ? 1 : 0; i < n; ++i)
        x ^= static_cast<unsigned char>(command[i]);
    std::snprintf(buffer, sizeof buffer, "%s*%02X\r\n", command, x & 0xFF);
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_expected = expected ? expected : "";
    }
    return SendCommand(buffer, 0, timeoutSeconds, tries, pauseMs);
}

int G2Davro::Identify()
{
    GetPort().SetFrameMode(2, 0);
    return SendSentence("$PDVRQ,BAT,0,200") == 0 ? 1 : 0;
}

int G2Davro::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(2, 0);
    structProfileG2* profile = GetProfile();
    const int id = profile ? profile->PortID : 0;
    const char* code = id == 1 ? "2" : id == 2 ? "3" : id == 3 ? "4" : "1";
    if (m_newerSeries)
        Send(FormatOrEmpty("$PDVRS,RPP,%s", code));
    StopOutputs();
    if (!m_newerSeries && SendSentence("$PDVRS,CNF,Kestrov") != 0) {
        SendSentence("$PDVRS,SCC,1,Kestrov,Kestrova Norvane,Kestrova");
        SendSentence("$PDVRS,CNF,Kestrov");
    }
    SendSentence("$PDVRS,PUR,4");
    SendSentence("$PDVRS,CFG,16,0");
    SetAntenna();
    SetElevationMask(m_elevationMask);
    QueryReceiverInfo();
    SetConstellationMask(m_supportedConstellations & 4);
    port.SetInactivityCheck(1);
    return 1;
}

int G2Davro::PowerOff(int switchOff)
{
    const int stopped = StopOutputs();
    if (switchOff != 1)
        return stopped == 1 ? 1 : 0;
    return stopped == 1 && SendSentence("$PDVRS,PWR,0") == 0 ? 1 : 0;
}

int G2Davro::SetAntenna()
{
    SendSentence("$PDVRS,ANT,0,RA720 Tripod,0,0,0,0,0,0,0,0,0");
    SendSentence("$PDVRS,ANT,0,Davro,Davro,0,0,0,0,0,0,0,0");
    SendSentence("$PDVRS,AHT,0,0,0");
    SendSentence("$PDVRS,AHT,2,0,0");
    return 1;
}

int G2Davro::SetElevationMask(int degrees)
{
    structProfileG2* profile = GetProfile();
    SetCutOff(profile ? profile->CurrentTolerance().SVElevation : degrees);
    return 1;
}

int G2Davro::SetCutOff(int degrees)
{
    if (Send(FormatOrEmpty("$PDVRS,CUT,%d", degrees)) != 0)
        return 0;
    m_elevationMask = degrees;
    return 1;
}

int G2Davro::QueryReceiverInfo()
{
    int failures = 0;
    for (const char* s : {"$PDVRQ,INF,0,200,0,5", "$PDVRQ,INF,0,200,2,5", "$PDVRQ,INF,0,200,2,12", "$PDVRQ,BAT,0,200"})
        failures += SendSentence(s) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Davro::QueryReferenceStation()
{
    if (m_outputsStarted.load() == 0)
        return 1;
    int failures = 0;
    failures += SendSentence("$PDVRQ,RTP,0,200,0") != 0;
    failures += SendSentence("$PDVRQ,MSG,0,200,0") != 0;
    return failures == 0 ? 1 : 0;
}

int G2Davro::RequestSatellites()
{
    return SendSentence(m_newerSeries ? "$PDVRQ,SVP,0,200" : "$PDVRQ,SVP,0,200,0") == 0 ? 1 : 0;
}

int G2Davro::StartOutputs()
{
    m_outputsStarted.store(1);
    const char* bodies[2] = {"PDVRQ,RTD,0,200", "PDVRQ,TPV,0,200,0"};
    char built[2][64];
    const char* list[kPeriodicSlots] = {};
    int lengths[kPeriodicSlots] = {};
    for (int i = 0; i < 2; ++i) {
        unsigned x = 0;
        for (const char* p = bodies[i]; *p; ++p)
            x ^= static_cast<unsigned char>(*p);
        std::snprintf(built[i], sizeof built[i], "$%s*%02X\r\n", bodies[i], x);
        list[i] = built[i];
        lengths[i] = static_cast<int>(std::strlen(built[i]));
    }
    if (SetPeriodicCommands(list, lengths) == 1)
        StartPeriodicThread(1000, -1);
    return 1;
}

int G2Davro::StopOutputs()
{
    StopPeriodicThread();
    m_outputsStarted.store(0);
    return SendSentence("$PDVRS,STP,0,0") == 0 ? 1 : 0;
}

int G2Davro::SetConstellationMask(int mask)
{
    const int status = SendSentence((mask & 4) ? "$PDVRS,CFG,64,1" : "$PDVRS,CFG,64,0");
    m_selectedConstellations = mask;
    return status == 0 ? 1 : 0;
}

int G2Davro::ResetWorkMode()
{
    StopOutputs();
    SendSentence("$PDVRS,RTK,2");
    SendSentence("$PDVRS,POE,RTK,0,0");
    const std::string port = CorrectionsPort();
    if (!port.empty())
        Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", port.c_str()), 20);
    return 1;
}

int G2Davro::QueryMemory()
{
    SendSentence("$PDVRQ,MEM,0,200");
    SendSentence("$PDVRQ,MST,0,200");
    return 1;
}

int G2Davro::ListLogFiles()
{
    m_listingContinues.store(1);
    m_filesListed.store(0);
    GetFileList().RemoveAll();
    for (int page = 0; page < 1000 && m_listingContinues.load() == 1; ++page) {
        if (Send(FormatOrEmpty("$PDVRQ,DIR,0,200,1,54,%d,HQT\\|.m00", page == 0 ? 0 : 1)) != 0)
            return 0;
    }
    return m_listingContinues.load() == 0 ? 1 : 0;
}

int G2Davro::GetCurrentLogFile(CString& name)
{
    const int result = ListLogFiles();
    if (result == 1)
        GetFileList().GetCurrentFile(name);
    return result;
}

int G2Davro::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    const std::string interval = G2Davro2::RateText(rateCode);
    const double height = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    return Send(FormatOrEmpty("$PDVRS,LOG,%s,%s,10,1,0,%s,,%.3f,0", interval.c_str(), interval.c_str(),
                       fileName ? fileName : "", height)) == 0
               ? 1
               : 0;
}

int G2Davro::StopLogging() { return SendSentence("$PDVRS,LOG,0,0,0,1,0,,,0,0") == 0 ? 1 : 0; }

int G2Davro::SendOccupationEvent(int kind, const char* first, const char* second)
{
    (void)second;
    structProfileG2* profile = GetProfile();
    if (kind != 1 || !profile || profile->RawLogging.Active != 1)
        return 1;
    return Send(FormatOrEmpty("$PDVRS,POQ,1,%s,0,0", first ? first : "")) == 0 ? 1 : 0;
}

int G2Davro::DeleteLogFile(const char* name)
{
    if (!name || !*name)
        return 0;
    if (std::strcmp(name, "*") == 0)
        return SendSentence("$PDVRS,DEL,1,200,0,HQT\\|.|") == 0 ? 1 : 0;
    return Send(FormatOrEmpty("$PDVRS,DEL,1,200,0,HQT\\%s.|", name)) == 0 ? 1 : 0;
}

int G2Davro::RequestSourcetable(int details)
{
    StopOutputs();
    int result = Send("$PDVRQ,NET,0,200,103", 20) == 0 ? 1 : 0;
    G2Data copy;
    if (result == 1 && details == 1 && GetData(copy) == 1) {
        G2DataNTRIPSourcetable& table = GetSourcetable();
        for (int i = 0; i < table.GetCount(); ++i) {
            if (i > 0 && i % 10 == 0)
                Sleep(3000);
            if (Send(FormatOrEmpty("$PDVRQ,NET,0,200,104,%s", table.GetAt(i)->mountpoint.ToUtf8().c_str()), 20) != 0) {
                result = 0;
                break;
            }
        }
    }
    StartOutputs();
    return result;
}

int G2Davro::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format, (void)uploadPosition;
    if (!mountpoint || !*mountpoint)
        return SendSentence("$PDVRS,CTL,128,0") == 0 ? 1 : 0;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    std::string f, b, c, id;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        f = m_format, b = m_valueB, c = m_valueC, id = m_idText;
    }
    if (SendSentence("$PDVRS,CTL,128,0") != 0)
        return 0;
    if (Send(FormatOrEmpty("$PDVRS,NET,102,5,2,0,%s,%s,%s", mountpoint, profile->NTRIP.Password, profile->NTRIP.Username)) != 0)
        return 0;
    if (Send(FormatOrEmpty("$PDVRS,RTK,11,%s,5,%s,,0,%s,%s,1,1,0,0", f.c_str(), id.c_str(), c.c_str(), b.c_str())) != 0)
        return 0;
    return SendSentence("$PDVRS,CTL,128,1") == 0 ? 1 : 0;
}

int G2Davro::SetRoverMode(int format)
{
    (void)format;
    SendSentence("$PDVRS,RTK,2");
    SendSentence("$PDVRS,POE,RTK,0,0");
    return 1;
}

int G2Davro::StopCorrections()
{
    const int rtk = SendSentence("$PDVRS,RTK,2");
    const int stopped = StopOutputs();
    const std::string port = CorrectionsPort();
    if (!port.empty())
        Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", port.c_str()), 20);
    SetCorrectionState(0);
    return stopped == 1 && rtk == 0 ? 1 : 0;
}

int G2Davro::GetLinkInfoItems() { return Instrument() == 16 ? 0 : 93; }

int G2Davro::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    GetPort().SetInactivityCheck(0);
    StopOutputs();
    int failures = 0;
    const int mode = profile ? profile->Correction.Mode : 1;
    if (mode != 1 && profile) {
        static const char* kPorts[] = {"1", "2", "3", "4", "13", "9", "10", "11"};
        const int index = profile->Correction.Port.m_port;
        std::string port;
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            if (index >= 0 && index <= 7)
                m_correctionsPort = kPorts[index];
            port = m_correctionsPort;
        }
        static const char* kNetwork[] = {"0", "4", "5", "6", "1", "2"};
        const int net = profile->Correction.Network;
        const char* network = net >= 0 && net <= 5 ? kNetwork[net] : "0";
        const int message = profile->Correction.Message;
        const std::string b = message == 1 ? "3" : message == 2 ? "4" : "0";
        const bool reference = linkKind == 2;
        std::string f, c, list;
        if (message == 1 && !reference)
            f = "7", c = "6", list = "0,12,0,4,0";
        else if (message == 2)
            f = "13", c = "6", list = "4,12,14,0";
        else if (message == 4 && !reference)
            f = "12", c = "0", list = "0,4";
        else if (message == 8)
            f = "12", c = "0", list = "0,4";
        else if (message == 16)
            f = "0", c = "0", list = "0,0,0,12,15,4,0";
        else if (message == 1 && profile->Correction.MsgRTCM == 1)
            f = "7", c = "6", list = "0,12,0,4,0";
        else if (message == 1 && profile->Correction.MsgRTCM == 2)
            f = "3", c = "6", list = "12,4,14,10";
        else if (message == 1 && profile->Correction.MsgRTCM == 4)
            f = "10", c = "6", list = "0,12,0,4,0,4,14,10";
        else if (message == 4)
            f = "9", c = "0", list = "0,12,15,4";
        auto code = [](int value, std::initializer_list<std::pair<int, const char*>> table) -> std::string {
            if (value == 0)
                return "0";
            for (const auto& [v, t] : table)
                if (v == value)
                    return t;
            return "";
        };
        const std::string protocol = code(profile->GSM.Protocol, {{1, "1"}, {2, "2"}});
        const std::string rate =
            code(profile->GSM.DataRate, {{5, "1"}, {6, "2"}, {7, "3"}, {8, "5"}, {9, "7"}, {10, "8"}, {11, "9"}});
        const std::string element = code(profile->GSM.Element, {{1, "1"}});
        const bool login = profile->Network.Username[0] || profile->Network.Password[0];
        const std::string loginText =
            login ? FormatOrEmpty("1,%s,%s", profile->Network.Username, profile->Network.Password) : std::string("0");
        const std::string id = reference ? std::to_string(profile->Reference.ID) : (m_newerSeries ? "65534" : "65535");
        const double height =
            profile->Reference.Height + (GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0);
        const std::string position =
            FormatOrEmpty("%s,%s,%.3lf,3,%s", G2Davro2::FormatLatLon(profile->Reference.Latitude).c_str(),
                   G2Davro2::FormatLatLon(profile->Reference.Longitude).c_str(), height, list.c_str());
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_format = f, m_valueB = b, m_valueC = c, m_idText = id;
        }
        if (mode == 4) {
            Host().UpdateWaitText(Text(15159));
            std::string radio;
            switch (profile->Radio.Model) {
            case 4: radio = m_newerSeries ? "|Pacific Crest PDL" : "PacificCrest PDL"; break;
            case 64: radio = "|Satelline 3AS"; break;
            case 128: radio = "Intuicom 1200 DL"; break;
            case 16384: radio = m_newerSeries ? "|Pacific Crest RFM96W" : "PacificCrest RFM"; break;
            default: break;
            }
            const std::string stream = m_model100004 ? "0" : port;
            Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", port.c_str()));
            Send(FormatOrEmpty("$PDVRS,DPM,101,%s,%s", radio.c_str(), port.c_str()));
            if (reference)
                Send(FormatOrEmpty("$PDVRS,RTK,0,%s,%s,%s,%s,0,0,%s,%s", f.c_str(), stream.c_str(), id.c_str(), id.c_str(),
                            b.c_str(), position.c_str()));
            else
                Send(FormatOrEmpty("$PDVRS,RTK,1,%s,%s,%s,%s,0,0,%s,1", f.c_str(), stream.c_str(), id.c_str(), id.c_str(),
                            b.c_str()));
            for (int i = 0; i < 5; ++i)
                if (Send(FormatOrEmpty("$PDVRS,DCT,%s,%s,1,%d", port.c_str(), radio.c_str(), profile->Radio.Channel), 10) != 1)
                    break;
        } else if (mode == 8) {
            Host().UpdateWaitText(Text(15160));
            static const struct {
                int subType;
                const char *name, *device;
            } kModems[] = {{0, "USER", "2"},          {9, "Siemens MC45", "2"},     {12, "MultiTechVerizon", "17"},
                           {13, "MultiTech Bell", "17"}, {14, "Siemens MC75", "2"},  {15, "MultiTech AllTel", "17"},
                           {50, "AirLink CDMA", "17"},  {51, "Motorola Phone", "2"}, {52, "Nokia Phone", "2"},
                           {53, "Sony Ericsson", "2"}};
            std::string modem, device;
            for (const auto& m : kModems)
                if (m.subType == profile->Mobile.ModelSubType)
                    modem = m.name, device = m.device;
            const int mobileMode = profile->Mobile.Mode;
            if (mobileMode == 2) {
                Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", port.c_str()));
                Send(FormatOrEmpty("$PDVRS,DPM,101,%s,%s", modem.c_str(), port.c_str()));
                if (reference) {
                    Send(FormatOrEmpty("$PDVRS,RTK,0,%s,%s,%s,,0,0,%s,%s", f.c_str(), port.c_str(), id.c_str(), b.c_str(),
                                position.c_str()));
                } else {
                    Send(FormatOrEmpty("$PDVRS,RTK,1,%s,%s,%s,,0,0,%s,1", f.c_str(), port.c_str(), id.c_str(), b.c_str()));
                    const std::string dial =
                        FormatOrEmpty("$PDVRS,DCT,%s,%s,%s,%s,%s,0,%s,%s,1", port.c_str(), modem.c_str(), device.c_str(),
                               profile->Mobile.DialNumber, protocol.c_str(), rate.c_str(), element.c_str());
                    for (int i = 0; i < 5 && Send(dial, 10) == 1; ++i) {
                    }
                }
            } else if ((mobileMode == 4 || mobileMode == 8) && reference) {
                ++failures;
            } else if (mobileMode == 4 || mobileMode == 8) {
                auto counted = [&](const std::string& s) {
                    if (failures == 0 && Send(s) != 0)
                        ++failures;
                };
                counted(FormatOrEmpty("$PDVRS,DPM,112,%s,%s", modem.c_str(), port.c_str()));
                counted(FormatOrEmpty("$PDVRS,NET,100,%s,1,0,%s,%s", port.c_str(), profile->GSM.Username,
                               profile->GSM.Password));
                if (failures == 0)
                    Send(FormatOrEmpty("$PDVRS,NET,101,%s,1,0,,,%s,0,0", modem.c_str(), profile->GSM.APN));
                if (mobileMode == 4) {
                    counted("$PDVRS,NET,102,5,0,0");
                    counted(FormatOrEmpty("$PDVRS,PRT,5,2,0,%s,%d,0", profile->Network.IPAddress, profile->Network.Port));
                    counted(FormatOrEmpty("$PDVRS,RTK,11,%s,5,%s,,0,%s,%s,1,%s,%s,0", f.c_str(), id.c_str(), c.c_str(),
                                   b.c_str(), network, loginText.c_str()));
                    counted("$PDVRS,CTL,128,1");
                } else {
                    counted(FormatOrEmpty("$PDVRS,NET,102,5,2,0,temp,%s,%s", profile->NTRIP.Password, profile->NTRIP.Username));
                    counted(FormatOrEmpty("$PDVRS,PRT,5,2,0,%s,%d,0", profile->NTRIP.IPAddress, profile->NTRIP.Port));
                }
                if (failures == 0)
                    SendSentence("$PDVRQ,MSG,0,200,0", -1, 30, 1000, "connected to the internet");
            }
        }
        if (reference && failures == 0 && (mode == 4 || mode == 8))
            SendSentence("$PDVRS,POB");
    }
    StartOutputs();
    SetCorrectionState(2);
    GetPort().SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

int G2Davro::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    int n = length;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n'))
        --n;
    if (!g2text::StarChecksumOk(frame, n)) {
        m_rejected.fetch_add(1);
        char line[160];
        std::snprintf(line, sizeof line, "Davro checksum failed: %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }
    const CString s(frame, n);
    const int count = CountFields(s);
    CString f1, f2, f3;
    GetField(s, 1, f1);
    GetField(s, 2, f2);
    GetField(s, 3, f3);
    const bool reply = f1 == L"$PDVRR";
    G2Data& w = Work();
    int result = 0, value = 0;
    double number = 0.0;

    if (f2 == L"ACK") {
        status = GetFieldInt(s, 4, value) && value == 0 ? 0 : 1;
        result = 1;
    }
    if (reply && f2 == L"TPV" && count == 27) {
        CString date, time;
        if (GetField(s, 4, date) && GetField(s, 3, time)) {
            const double t = G2Davro2::ParseDateTime(date, time);
            if (t >= 0.0)
                w.position.time = t;
        }
        int flags = 0;
        double latency = 0.0;
        bool rejected = true;
        if (GetFieldInt(s, 10, flags) && GetFieldDouble(s, 5, latency)) {
            rejected = flags == 1 || latency > kLatencyLimitMs || PreviousLatency() > kLatencyLimitMs;
            SetPreviousLatency(latency);
        }
        if (rejected)
            w.ResetSolution();
        int quality = 0;
        if (!rejected && GetFieldInt(s, 8, quality)) {
            const UINT type = G2Davro2::SolutionOfQuality(quality);
            w.position.solutionType = type == 16384 ? 2 : type;
        }
        if (GetFieldDouble(s, 13, number))
            w.position.position.latitude = G2Davro2::DegreesOfNmea(number);
        if (GetFieldDouble(s, 14, number))
            w.position.position.longitude = G2Davro2::DegreesOfNmea(number);
        const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        if (GetFieldDouble(s, 15, number))
            w.position.position.height = number - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = 1;
        GetFieldDouble(s, 16, w.position.position.sdNorth);
        GetFieldDouble(s, 17, w.position.position.sdEast);
        GetFieldDouble(s, 18, w.position.position.sdHeight);
        if (GetFieldDouble(s, 19, number))
            w.position.speed = number * 0.514444;
        GetFieldDouble(s, 20, w.position.course);
        GetFieldDouble(s, 21, w.satellites.hdop);
        GetFieldDouble(s, 22, w.satellites.vdop);
        w.satellites.pdop = std::sqrt(w.satellites.hdop * w.satellites.hdop + w.satellites.vdop * w.satellites.vdop);
        GetFieldInt(s, 26, w.satellites.satellitesUsed);
        status = 0;
        PublishData(1);
        result = 1;
    }
    if (reply && f2 == L"ACK" && f3 == L"TPV") {
        if (GetFieldInt(s, 4, value)) {
            if (value == 4) {
                w.position.solutionType = 2;
                status = 0;
                PublishData(1);
            }
        } else {
            result = 0;
        }
    }
    if (reply && f2 == L"SVP") {
        w.satellites.RemoveAll();
        int total = 0;
        if (GetFieldInt(s, 5, total)) {
            total = std::min(std::max(total, 0), kMaxEntries);
            for (int i = 0; i < total && 9 + 4 * i <= count; ++i) {
                G2DataSatellite sat;
                int used = 0;
                GetFieldInt(s, 6 + 4 * i, sat.id);
                GetFieldInt(s, 7 + 4 * i, sat.azimuth);
                GetFieldInt(s, 8 + 4 * i, sat.elevation);
                GetFieldInt(s, 9 + 4 * i, used);
                sat.used = used == 7 ? 1 : 0;
                sat.system = sat.id >= 65 && sat.id <= 96 ? 4 : 2;
                w.satellites.AddSatellite(sat);
            }
            status = 0;
            PublishData(0);
            result = 1;
        }
    }
    if (reply && f2 == L"RTD") {
        if (GetFieldInt(s, 3, value) && value > 0) {
            if (GetFieldDouble(s, 6, number))
                w.correction.age = number * 0.001;
            int streams = 0, format = 0;
            if (GetFieldInt(s, 8, streams) && streams > 0 && GetFieldInt(s, 9, format))
                w.correction.format = format >= 0 && format <= 4     ? L"Davro"
                                      : (format >= 5 && format <= 15) || format == 22 || format == 23 ? L"RTCM"
                                      : format >= 16 && format <= 21 ? L"CMR"
                                                                     : L"Unknown";
        } else {
            w.correction.age = -1.0;
            w.correction.format.Empty();
        }
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"RTP") {
        if (GetFieldDouble(s, 6, number))
            w.correction.referencePosition.latitude = G2Davro2::DegreesOfNmea(number);
        if (GetFieldDouble(s, 7, number))
            w.correction.referencePosition.longitude = G2Davro2::DegreesOfNmea(number);
        GetFieldDouble(s, 8, w.correction.referencePosition.height);
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"RTK") {
        status = GetFieldInt(s, 3, value) && (value == 0 || value == 10) ? 0 : 1;
        result = 1;
    }
    if (reply && f2 == L"MSG") {
        std::string expected;
        {
            std::lock_guard<std::mutex> lock(m_textMutex);
            expected = m_expected;
        }
        CString text;
        if (GetFieldInt(s, 4, value) && value > 0) {
            GetField(s, 7, text);
            w.correction.sourceText = text;
            status = expected.empty() || Lower(text.ToUtf8()).find(Lower(expected)) != std::string::npos ? 0 : 1;
        } else {
            w.correction.sourceText.Empty();
            status = expected.empty() ? 0 : 1;
        }
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"BAT" && count == 10) {
        for (int i = 0; i < 3; ++i)
            if (GetFieldInt(s, 4 + i, value))
                w.hardware.powerTexts[i] = G2Davro2::BatteryText(value);
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"INF" && count > 6) {
        int type = -1;
        if (GetFieldInt(s, 3, type)) {
            if (type >= 0 && type <= 34)
                w.hardware.infoTexts[0].Format(L"Davro receiver type %d", type);
            else
                w.hardware.infoTexts[0] = L"Unknown";
        }
        CString serial;
        int kind = 0;
        if (GetField(s, 4, serial) && GetFieldInt(s, 5, kind)) {
            w.hardware.infoTexts[1] = serial;
            int entries = 0;
            if (kind == 5 && GetFieldInt(s, 6, entries) && entries > 0) {
                entries = std::min(entries, kMaxEntries);
                for (int i = 0; i < entries; ++i) {
                    int component = -1, a = 0, b = 0;
                    if (!GetFieldInt(s, 7 + 3 * i, component) || !GetFieldInt(s, 8 + 3 * i, a) ||
                        !GetFieldInt(s, 9 + 3 * i, b))
                        continue;
                    CString version;
                    if (component == 0 || component == 1) {
                        version.Format(L"%d.%02d", type > 7 ? b : a, type > 7 ? a : b);
                        w.hardware.infoTexts[component == 0 ? 2 : 3] = version;
                    } else if (component == 2) {
                        version.Format(L"%d.%02d", b, a);
                        w.hardware.infoTexts[4] = version;
                    }
                }
            } else if (kind == 12 && GetFieldInt(s, 7, value) && value == 1) {
                m_supportedConstellations = 4;
            }
        }
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"NET" && f3 == L"103") {
        G2DataNTRIPSourcetable& table = GetSourcetable();
        table.RemoveAll();
        int entries = 0;
        if (GetFieldInt(s, 4, entries)) {
            entries = std::min(std::max(entries, 0), kMaxEntries);
            for (int i = 0; i < entries; ++i) {
                G2DataNTRIPMountpoint entry;
                if (GetField(s, 5 + i, entry.mountpoint))
                    table.AddMountpoint(entry);
            }
        }
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"NET" && f3 == L"104") {
        CString name;
        GetField(s, 4, name);
        if (G2DataNTRIPMountpoint* e = GetSourcetable().FindMountpoint(name.ToUtf8().c_str())) {
            GetField(s, 5, e->identifier);
            GetField(s, 6, e->format);
            GetField(s, 7, e->formatDetails);
            GetFieldInt(s, 9, e->nmea);
            GetFieldInt(s, 11, e->carrier);
            GetField(s, 12, e->navSystem);
            GetField(s, 13, e->network);
            GetField(s, 14, e->country);
            GetFieldDouble(s, 15, e->latitude);
            GetFieldDouble(s, 16, e->longitude);
            GetFieldInt(s, 17, e->solution);
            e->DeriveFormatCode();
        }
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"MEM" && count == 9) {
        std::uint32_t size = 0, used = 0;
        if (GetFieldULong(s, 8, size) && GetFieldULong(s, 7, used)) {
            GetFileList().SetMemorySize(static_cast<int>(size));
            GetFileList().SetMemoryFree(static_cast<int>(size >= used ? size - used : 0));
        }
        status = 0;
        result = 1;
    }
    if (reply && f2 == L"MST" && count > 3 && GetFieldInt(s, 3, value)) {
        G2DataFileList& files = GetFileList();
        if (value & 16) {
            const int bits = ((value & 1) ? 1 : 0) + ((value & 2) ? 1 : 0) + ((value & 4) ? 1 : 0) + ((value & 8) ? 1 : 0);
            std::uint32_t size = 0, used = 0;
            if (GetFieldULong(s, 2 * bits + 4, size) && GetFieldULong(s, 2 * bits + 5, used)) {
                files.SetMemoryFree(static_cast<int>(size >= used ? size - used : 0));
                files.SetMemorySize(static_cast<int>(size));
                status = 0;
            } else {
                status = 1;
            }
            PublishData(0);
        } else {
            files.ClearMemorySize();
            files.ClearMemoryFree();
            status = 1;
        }
        result = 1;
    }
    if (reply && f2 == L"DIR") {
        int last = 0, entries = 0;
        const int hasLast = GetFieldInt(s, 3, last);
        if (hasLast && GetFieldInt(s, 4, entries) && entries > 0) {
            entries = std::min(entries, kMaxEntries);
            for (int i = 0; i < entries; ++i) {
                const int k = 5 + 5 * i;
                int size = 0;
                G2DataFile file;
                if (!GetField(s, k + 1, file.name) || !GetFieldInt(s, k + 2, size))
                    continue;
                // The native logs are listed without their ".m00".
                const int dot = file.name.Find(L".m00");
                if (dot >= 0)
                    file.name = file.name.Left(dot);
                file.size = size / 1000;
                CString time, date;
                if (GetField(s, k + 3, time) && GetField(s, k + 4, date)) {
                    const double t = G2Davro2::ParseDateTime(date, time);
                    if (t >= 0.0)
                        file.time = t;
                    GetFileList().AddFile(file);
                    m_filesListed.fetch_add(1);
                }
            }
        }
        if (!hasLast || last == 1)
            m_listingContinues.store(0);
        status = 0;
        result = 1;
    }
    return result;
}
