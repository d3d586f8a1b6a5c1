// The Brevik receiver driver: commands, the receiver's radio and modem,
// rover and reference station, and the reply and sentence parser.
#include "app/gnss/drivers/G2Brevik.h"

#include <cstdio>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/drivers/NmeaDateTime.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// Shared by StartCorrections and ParseReply, so both report a missing signal in the same words.
const char* const kNoSignal = "Unable to obtain signal from service provider.";
// The modem's parameter list ends with a fixed field of eight digits.
const char* const kParameterTail = "00000000";

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool Begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Has(const CString& s, const wchar_t* part) { return s.Find(part) >= 0; }
bool Begins(const CString& s, const wchar_t* prefix) { return s.Find(prefix) == 0; }

// ParseReply compares the pending command with lower-case literals, so new literals there must be
// lower case too. The line end that SendCommand adds is removed: "#SIC,,UNLOG,ALL\r\n" becomes
// "#sic,,unlog,all". Only A to Z are changed.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

}  // namespace

G2Brevik::G2Brevik(CGPSConfig* profiles) : G2Base(profiles)
{
    m_reportedConstellations = 30;
    m_supportedConstellations = 0;
    // Counting starts at construction, so a mode change soon afterwards already has to wait.
    m_lastModeChange = Env().Now();
}

// The parser reads this class's members on the monitor thread: stop it first.
G2Brevik::~G2Brevik() { Shutdown(); }

int G2Brevik::SendCommand(const std::string& text, int timeoutSeconds, int tries, int pauseMs)
{
    // Nothing is sent for an empty command, such as the one NetworkParameters gives without a
    // profile. The result 2 makes callers that test for 0 count it as a failure.
    if (text.empty())
        return 2;
    const std::string line = text + "\r\n";
    return G2Base::SendCommand(line.c_str(), static_cast<int>(line.size()), timeoutSeconds, tries, pauseMs);
}

void G2Brevik::PauseAfterModeChange()
{
    // The lock is held through the sleep, so a second thread waits its turn and then measures from
    // the time stored by the first one.
    std::lock_guard<std::mutex> lock(m_modeMutex);
    const ULONGLONG now = Env().Now();
    // The subtraction is unsigned; if the clock is behind the stored time, 0 is used instead of a
    // huge wrapped value, and the full pause follows.
    const ULONGLONG since = now >= m_lastModeChange ? now - m_lastModeChange : 0;
    if (since < kModeChangeMs)
        Sleep(static_cast<DWORD>(kModeChangeMs - since));
    m_lastModeChange = Env().Now();
}

int G2Brevik::GetLinkInfoItems(G2Base& driver) { return driver.Host().InstrumentType() == 16 ? 0 : 100; }

int G2Brevik::Identify()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityPeriod(5);
    // The inactivity check stays off while the receiver is being identified; Initialize turns it
    // on again.
    port.SetInactivityCheck(0);
    port.SetFrameMode(2, 0);
    return SendCommand("#sic,,log,gpxxx") == 0 ? 1 : 0;
}

int G2Brevik::Initialize()
{
    const int result = QueryReceiverInfo();
    if (result == 1)
        StartOutputs();
    // Turned on whether or not the query succeeded, because Identify had turned it off.
    GetPort().SetInactivityCheck(1);
    return result;
}

int G2Brevik::QueryReceiverInfo() { return Send3("#sic,,log,gpxxx") == 0 ? 1 : 0; }

int G2Brevik::StartOutputs()
{
    int failures = Send3("#sic,,log,gga,ontime,1") != 0;
    failures += Send3("#sic,,log,gsa,ontime,1") != 0;
    failures += Send3("#sic,,log,zda,ontime,1") != 0;
    // The gst and bpq requests are sent with a timeout of 0 and their results are dropped, so a
    // receiver that does not accept them can still start its other outputs.
    SendCommand("#sic,,log,gst,ontime,1", 0);
    SendCommand("#sic,,log,gst,ontime,1", 0);
    failures += Send3("#sic,,log,gsv,ontime,5") != 0;
    SendCommand("#sic,,log,bpq,ontime,10", 0);
    SendCommand("#sic,,log,bpq,ontime,10", 0);
    return failures == 0 ? 1 : 0;
}

// This ends all logs at once, so a caller that wants the sentences back has to call StartOutputs,
// as RequestSourcetable does.
int G2Brevik::StopOutputs() { return SendCommand("#sic,,unlog,all") == 0 ? 1 : 0; }

std::string G2Brevik::NetworkParameters(const char* mountpoint) const
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return {};
    // The fields are told apart by position alone, so empty values must keep their separators. The
    // caster's user name and password share one field with a colon between them, while those of
    // the mobile network have a field each. A null mountpoint is sent as an empty field.
    return FormatOrEmpty("#sic,,set,network.allpara,Q82|Q82|0|0|MODEGPRS|MODENTRIP|%s|%d|%s|%s:%s|%s|%s|%s|||OFF||%s",
                         profile->NTRIP.IPAddress, static_cast<int>(profile->NTRIP.Port), mountpoint ? mountpoint : "",
                         profile->NTRIP.Username, profile->NTRIP.Password, profile->GSM.APN, profile->GSM.Username,
                         profile->GSM.Password, kParameterTail);
}

int G2Brevik::RequestSourcetable(int argument)
{
    (void)argument;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    // In mode 8 the receiver's modem fetches the table, and in mode 1024 this program's own
    // internet connection does. In other modes there is no table to fetch and the call succeeds.
    if (profile->Correction.Mode == 8) {
        // ParseReply adds mountpoints one by one while the download runs, so the table has to be
        // empty beforehand. Otherwise old entries would mix with the new ones and also pass for a
        // partial result below.
        GetSourcetable().Clear();
        StopOutputs();
        int failures = 0;
        // The command completes with 0 on the line holding ENDSOURCETABLE. If it fails after some
        // mountpoints have arrived, they are kept and the user gets a warning, not an error.
        if (SendCommand("#sic,,get,network.sourcetable", 120) == 0) {
            failures += Send3("#sic,,set,network.close") != 0;
        } else if (GetSourcetable().GetCount() > 0) {
            Host().SetWaitWarning(
                L"Failed to retrieve complete source table due to firmware issue, displaying partial table.");
        } else {
            ++failures;
        }
        // The outputs were stopped for the download and are started again on success and failure
        // alike.
        StartOutputs();
        return failures == 0 ? 1 : 0;
    }
    if (profile->Correction.Mode == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1
                                                                                                                  : 0;
    return 1;
}

int G2Brevik::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const bool hasMount = mountpoint && mountpoint[0];
    if (profile->Correction.Mode == 8) {
        // The modem's old connection is closed before new parameters are sent. Without a
        // mountpoint the call ends after that, so an empty name serves as a disconnect.
        if (Send3("#sic,,set,network.close") != 0)
            return 0;
        if (!hasMount)
            return 1;
        // Must be set before the send: with 1 ParseReply completes the parameter command on its
        // own OK reply, with 2 it waits for the signal quality.
        m_networkRequest.store(1);
        if (SendCommand(NetworkParameters(mountpoint), 30) != 0)
            return 0;
        // Opening the connection may take up to 120 seconds. It succeeds only on the status that
        // reports a data stream, and ParseMessage reads no position sentences until then.
        return SendCommand("#sic,,set,network.init", 120) == 0 ? 1 : 0;
    }
    if (profile->Correction.Mode == 1024) {
        G2Internet& internet = GetInternet();
        // Old clients are removed first, so a repeated call does not leave two of them feeding
        // corrections.
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, hasMount ? mountpoint : "",
                                profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        // The corrections are started even if the rover mode failed, but the result is 1 only when
        // both steps succeeded.
        const int rover = SetRoverMode(format);
        const int started = internet.StartCorrections(G2Internet::ModeNTRIPClient);
        return rover == 1 && started == 1 ? 1 : 0;
    }
    return 1;
}

int G2Brevik::RadioStep(int linkKind)
{
    G2DataRadioConfig& radio = GetRadioConfig();
    // Compared as unsigned because 0x80030002 has its top bit set and would be negative in a
    // 32-bit int.
    const unsigned model = static_cast<unsigned>(m_modelCode);
    int failures = 0;
    // Kind 3 reads the radio's settings and kind 4 writes them; other kinds do nothing and return
    // 0. The return value is a number of failures, which StartCorrections adds to its own.
    if (linkKind == 3) {
        Host().UpdateWaitText(Text(15143));
        if (model == 0x30004u || model == 0x80030002u) {
            // The model comes first because its reply sets m_radioType, tested below, and
            // m_numberedChannels, which decides how the frequency reply labels the channels.
            SendCommand("#sic,,get,radio.info.model");
            failures += Send3("#sic,,get,radio.frequency") != 0;
            if (m_radioType.load() == 2)
                SendCommand("#sic,,get,radio.protocol");
        } else {
            // These receivers' radios give no frequencies: channels by number.
            radio.RemoveAllChannels();
            for (int i = 1; i <= 8; ++i) {
                CString label;
                label.Format(L"%d", i);
                radio.AddChannel(i, label, 0.0, 0);
            }
        }
        // Asked last, so that the reply selects a channel in the list that has just been refilled.
        failures += Send3("#sic,,get,radio.cur_channel") != 0;
    } else if (linkKind == 4) {
        Host().UpdateWaitText(Text(15144));
        failures += SendCommand(FormatOrEmpty("#sic,,set,radio.cur_channel,%d", radio.GetSelectedChannel())) != 0;
        // Protocol and frequencies are written only to radio type 2, which ParseReply sets for the
        // model "XDL".
        if (m_radioType.load() == 2) {
            static const char* const kProtocols[] = {"brevik", "trimtalk 450s", "tt450s", "trimmark3", "trimmarkll",
                                                     "satel"};
            // The code is an index into kProtocols, whose order has to match the codes in
            // ParseReply: 5 is "satel" here and SATEL there. A code outside 0 to 5 sends no
            // protocol and counts as a failure.
            const int code = radio.GetSelectedProtocol();
            if (code >= 0 && code <= 5)
                failures += SendCommand(std::string("#sic,,set,radio.protocol,") + kProtocols[code]) != 0;
            else
                ++failures;
            // Channels are stored in Hz and sent in MHz, so 461025000 goes out as 461.025. The
            // command has eight places, and a channel missing from the list is sent as 0.000.
            double mhz[8] = {};
            for (int i = 0; i < 8; ++i)
                if (const G2DataRadioChannelConfig* channel = radio.GetChannel(i))
                    mhz[i] = channel->frequency * 0.000001;
            failures += SendCommand(FormatOrEmpty("#sic,,set,radio.frequency,%.3f|%.3f|%.3f|%.3f|%.3f|%.3f|%.3f|%.3f",
                                                  mhz[0], mhz[1], mhz[2], mhz[3], mhz[4], mhz[5], mhz[6], mhz[7]),
                                     8) != 0;
        }
    }
    return failures;
}

int G2Brevik::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    // The correction mode picks the data link. Kinds 1 and 2 then also switch the receiver to
    // rover or base, while kinds 3 and 4 matter only to RadioStep in mode 4.
    const int mode = profile->Correction.Mode;
    int failures = 0;
    switch (mode) {
    case 2:
        failures += Send3("#sic,,set,device.cur_datalink,ext") != 0;
        PauseAfterModeChange();
        break;
    case 4:
        failures += Send3("#sic,,set,device.cur_datalink,uhf") != 0;
        PauseAfterModeChange();
        failures += RadioStep(linkKind);
        break;
    case 8: {
        if (Send3("#sic,,set,device.cur_datalink,network") != 0)
            return 0;
        PauseAfterModeChange();
        if (Send3("#sic,,set,network.close") != 0)
            return 0;
        // The modem gets three seconds after the close before it is given new parameters.
        Sleep(3000);
        Host().UpdateWaitText(Text(15146));
        // Request 2 makes the parameter command complete on the signal quality, so this step tests
        // the modem and its signal. No mountpoint is given yet; ConnectModemToCaster sends one
        // later.
        m_networkRequest.store(2);
        const int result = SendCommand(NetworkParameters(""), 30);
        if (result == 2)
            Host().SetWaitError(CString(kNoSignal));
        failures += result != 0;
        break;
    }
    case 1024: {
        G2Internet& internet = GetInternet();
        // With a data port the corrections go to the receiver over a serial line of their own at
        // 19200 baud, and that rate is also written into the profile. Without one they are
        // forwarded through ForwardWrite.
        if (profile->Internet.DataPort != 0) {
            failures += Send3("#sic,,set,device.cur_datalink,ext") != 0;
            PauseAfterModeChange();
            profile->Correction.Port.m_baud = 19200;
            internet.SetForwarding(G2Internet::ForwardSerial);
            internet.SetSerialPort(profile->Internet.DataPort, 19200, 8, 1, 0);
        } else {
            PauseAfterModeChange();
            internet.SetForwarding(G2Internet::ForwardWrite);
        }
        if (profile->Internet.Mode == 4) {
            // The server gets the profile's user name and password, each in
            // its own place.
            internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                      profile->Network.Password, profile->Network.NMEA);
            failures += internet.StartCorrections(G2Internet::ModeNetworkClient) != 1;
        } else if (profile->Internet.Mode == 8) {
            Host().UpdateWaitText(L"Testing internet connection");
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
        break;
    }
    default:
        break;
    }
    // A failed link ends the call here, before the receiver's mode is touched and before the
    // correction state becomes 2.
    if (failures != 0)
        return 0;
    if (mode != 1 && (linkKind == 1 || linkKind == 2)) {
        Host().UpdateWaitText(Text(15150));
        const int result = linkKind == 1 ? SetRoverMode(profile->Correction.Message) : StartBase();
        if (result != 1)
            return 0;
    }
    SetCorrectionState(2);
    return 1;
}

int G2Brevik::StopCorrections()
{
    SetCorrectionState(0);
    // Only instrument type 16 is told to stop its base. The result is not checked, and the
    // internet side is stopped in either case.
    if (Host().InstrumentType() == 16)
        SendCommand("#sic,,set,device.stopbase");
    GetInternet().Stop();
    return 1;
}

int G2Brevik::SetRoverMode(int format)
{
    (void)format;
    // Cleared before the question so that an earlier answer cannot be taken for the new one.
    // ParseReply stores 1 for a rover, and then no mode command and no pause are needed.
    m_systemMode.store(0);
    if (Send3("#sic,,get,device.sys_mode") != 0)
        return 0;
    if (m_systemMode.load() == 1)
        return 1;
    const int result = SendCommand("#sic,,set,device.sys_mode,rover");
    PauseAfterModeChange();
    return result == 0 ? 1 : 0;
}

int G2Brevik::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height);
}

int G2Brevik::StartBaseAt(double latitude, double longitude, double height)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    // As in SetRoverMode, the old answer is cleared first. If the question fails, the value stays
    // 0, so the base mode is set anyway, but the failure still counts in the result.
    m_systemMode.store(0);
    int failures = Send3("#sic,,get,device.sys_mode") != 0;
    if (m_systemMode.load() != 2) {
        failures += SendCommand("#sic,,set,device.sys_mode,base") != 0;
        PauseAfterModeChange();
    }
    // A base that is already running is stopped before it gets new settings. The result is
    // ignored, so a refusal does not fail the start.
    SendCommand("#sic,,set,device.stopbase");
    const int message = profile->Correction.Message;
    // Messages 1, 4 and 4096 have a format of their own; every other value is sent as "rtcm30".
    const char* format = message == 1 ? "rtcm23" : message == 4 ? "cmr" : message == 4096 ? "scmrx" : "rtcm30";
    failures += SendCommand(FormatOrEmpty("#sic,,set,gnss.base,single|rtk|%s|1|10.000|22|20.000|", format)) != 0;
    // The receiver restarts its engine on the new base settings.
    Sleep(8000);
    // The position passed in is that of the ground mark, while the command gets the height of the
    // antenna: a mark at 100.000 with an antenna height of 1.800 is sent as 101.8000.
    // ParseSentence subtracts the same value when it reads a height.
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    failures += SendCommand(FormatOrEmpty("#sic,,set,device.startbase,%.10f|%.10f|%.4f", latitude, longitude,
                                          height + antenna)) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Brevik::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const int n = G2Hemisphere::TrimmedLength(frame, length);
    if (n <= 0)
        return 0;
    // The NMEA sentences carry a checksum; the "@SIC" replies use '*' as a
    // separator of their own.
    if (frame[0] == '$' && !g2text::StarChecksumOk(frame, n)) {
        m_rejected.fetch_add(1);
        char line[160];
        // The frame is printed by length, not up to a terminating zero, and is cut at 100
        // characters, so the text fits the 160-byte buffer.
        std::snprintf(line, sizeof line, "Brevik checksum failed: %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }
    const CString s(frame, n);
    // Replies are matched against the command being waited for, so the same frame can complete one
    // command and mean nothing to another.
    const std::string pending = Lower(PendingCommand());
    const int result = ParseReply(s, pending, status);
    if (result >= 0)
        return result;
    // While the modem connects, the receiver's sentences are not read.
    if (Begins(pending, "#sic,,set,network.init"))
        return 0;
    // Sentences update the work data but do not complete a command, hence the 0 that follows.
    ParseSentence(s);
    return 0;
}

// 1 or 0: the frame was a reply to the pending command (completing it or
// not); -1: not a reply, the sentence steps run.
int G2Brevik::ParseReply(const CString& s, const std::string& pending, int& status)
{
    G2Data& w = Work();
    G2DataRadioConfig& radio = GetRadioConfig();
    // The return value 1 says that the command is finished, and status says how: 0 for success, 1
    // for failure. Both have to be set together, which is why the steps below go through this
    // helper.
    auto complete = [&](int value) {
        status = value;
        return 1;
    };
    auto replyOk = [&] { return complete(Has(s, L",OK") ? 0 : 1); };
    // A value at the end of a reply is followed directly by '*'. In
    // "@SIC,,GET,RADIO.CUR_CHANNEL,OK,3*5A" field 6 would read "3*5A"; with the star turned into a
    // comma it reads "3".
    auto starsAsCommas = [&] {
        CString t = s;
        t.Replace(L'*', L',');
        return t;
    };

    // A dropped connection ends both modem commands at once with a failure, so their long timeouts
    // need not run out. It has to come before their own steps, which return 0 for this frame.
    if (Has(s, L"CONNECT IS DOWN! 2") &&
        (Has(pending, "#sic,,set,network.init") || Has(pending, "#sic,,get,network.sourcetable")))
        return complete(1);
    if (Has(pending, "#sic,,log,gpxxx") && Begins(s, L"$GPXXX")) {
        // Field numbers in the order of the info texts, not of the sentence: the last text, index
        // 4, comes from field 7.
        static const int kFields[5] = {2, 4, 9, 10, 7};
        for (int i = 0; i < 5; ++i)
            GetField(s, kFields[i], w.hardware.infoTexts[i]);
        PublishData(0);
        return complete(0);
    }
    // One test serves each output request, because only the start of the command is compared.
    if (Has(pending, "#sic,,log,") && Has(s, L"@SIC,,LOG,"))
        return replyOk();
    // The receiver answers the stop of its outputs like any other command.
    if (Has(pending, "#sic,,unlog,") && Has(s, L"@SIC,,UNLOG,"))
        return replyOk();
    if (Has(pending, "#sic,,set,device.cur_datalink,") && Has(s, L"@SIC,,SET,DEVICE.CUR_DATALINK,"))
        return replyOk();
    if (Has(pending, "#sic,,set,device.sys_mode,") && Has(s, L"@SIC,,SET,DEVICE.SYS_MODE,"))
        return replyOk();
    // Both spellings of the name are accepted in the reply, with and without the underscore.
    if (Has(pending, "#sic,,get,device.sys_mode") &&
        (Has(s, L"@SIC,,GET,DEVICE.SYSMODE,OK,") || Has(s, L"@SIC,,GET,DEVICE.SYS_MODE,OK,"))) {
        CString mode;
        if (!GetField(s, 6, mode)) {
            m_systemMode.store(0);
            return complete(1);
        }
        // SetRoverMode looks for 1 and StartBaseAt for 2. STATIC gives 0, the same as "not known",
        // and any other word gives 3, so both methods then send their mode command.
        m_systemMode.store(mode == L"ROVE" || mode == L"ROVER" ? 1 : mode == L"BASE" ? 2 : mode == L"STATIC" ? 0 : 3);
        return complete(0);
    }
    if (Has(pending, "#sic,,get,radio.info.model") && Has(s, L"@SIC,,GET,RADIO.INFO.MODEL,OK,")) {
        const CString t = starsAsCommas();
        // Reset first, so that a reply without a known model leaves type 0 and RadioStep skips the
        // protocol and frequency steps.
        m_radioType.store(0);
        CString model;
        if (!GetField(t, 6, model))
            return complete(1);
        radio.modelLabel = L"Model";
        radio.model = model;
        if (model == L"BREVIK") {
            m_radioType.store(1);
            m_numberedChannels.store(0);
            return complete(0);
        }
        if (model == L"XDL") {
            m_radioType.store(2);
            m_numberedChannels.store(1);
            return complete(0);
        }
        return complete(1);
    }
    if (Has(pending, "#sic,,get,radio.protocol") && Has(s, L"@SIC,,GET,RADIO.PROTOCOL,OK,")) {
        const CString t = starsAsCommas();
        CString value;
        if (!GetField(t, 6, value))
            return complete(1);
        value.Trim();
        // The list is rebuilt before the reply's value is examined. With an unknown protocol the
        // user still has all six names, but none is selected here and the command fails.
        radio.RemoveAllProtocols();
        static const wchar_t* const kNames[6] = {L"Brevik", L"TRIMTALK 450S", L"TT450 (HW)",
                                                 L"TRIMMARK3", L"TRIMTALKll", L"SATEL"};
        for (int i = 0; i < 6; ++i)
            radio.AddProtocol(i, kNames[i], 0);
        // These are the receiver's spellings, and the numbers are the positions in kNames above:
        // "TT450" selects 2, shown as "TT450 (HW)". The comparison is exact, hence the trim.
        static const std::pair<const wchar_t*, int> kCodes[] = {{L"BREVIK", 0},   {L"TRIMTALK", 1},
                                                                {L"SATEL", 5},    {L"TT450", 2},
                                                                {L"TRIMMARK3", 3}, {L"TRIMMARKLL", 4}};
        for (const auto& [name, code] : kCodes)
            if (value == name) {
                radio.SelectProtocol(code);
                return complete(0);
            }
        return complete(1);
    }
    if (Has(pending, "#sic,,set,radio.protocol,") && Has(s, L"@SIC,,SET,RADIO.PROTOCOL,"))
        return replyOk();
    if (Has(pending, "#sic,,set,radio.cur_channel,") && Has(s, L"@SIC,,SET,RADIO.CUR_CHANNEL,"))
        return replyOk();
    if (Has(pending, "#sic,,get,radio.cur_channel") && Has(s, L"@SIC,,GET,RADIO.CUR_CHANNEL,OK,")) {
        int channel = 0;
        if (!GetFieldInt(starsAsCommas(), 6, channel))
            return complete(1);
        radio.SelectChannel(channel);
        return complete(0);
    }
    if (Has(pending, "#sic,,set,radio.frequency,") && Has(s, L"@SIC,,SET,RADIO.FREQUENCY,"))
        return replyOk();
    if (Has(pending, "#sic,,get,radio.frequency") && Has(s, L"@SIC,,GET,RADIO.FREQUENCY,OK,")) {
        CString t = s;
        // The eight values are separated by '|'. Once these are commas, the first value is field
        // 6, right after OK, so channel i is found in field 5 + i.
        t.Replace(L'|', L',');
        radio.RemoveAllChannels();
        const bool numbered = m_numberedChannels.load() == 1;
        for (int i = 1; i <= 8; ++i) {
            double mhz = 0.0;
            // One missing or out-of-range value discards the whole list, so the user is not
            // offered half of the channels.
            if (!GetFieldDouble(t, 5 + i, mhz) || mhz < 0.0 || mhz > 10000.0) {
                Host().SetWaitError(Text(15822));
                radio.RemoveAllChannels();
                return complete(1);
            }
            CString label;
            // For 461.025 MHz on channel 1 the label is "1" or "1 - 461.025 MHz". The frequency is
            // stored in Hz in both cases, and RadioStep converts it back.
            if (numbered)
                label.Format(L"%d", i);
            else
                label.Format(L"%d - %.3f MHz", i, mhz);
            radio.AddChannel(i, label, mhz * 1000000.0, 0);
        }
        return complete(0);
    }
    // The whole frame has to equal this text. Any other status returns 0, so the command keeps
    // waiting while the modem reports its progress.
    if (Begins(pending, "#sic,,set,network.init"))
        return s == L"@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM" ? complete(0) : 0;
    if (Has(pending, "#sic,,set,network.close") && Has(s, L"@SIC,,SET,NETWORK.CLOSE,"))
        return replyOk();
    if (Has(pending, "#sic,,set,network.allpara,")) {
        // A reply without OK is a failure for both kinds of request, so it is handled before
        // m_networkRequest is looked at.
        if (Has(s, L"@SIC,,SET,NETWORK.ALLPARA,") && !Has(s, L",OK"))
            return complete(1);
        if (Has(s, L"BREVIK,STATUS,ERROR.SIM.NOCARD")) {
            Host().SetWaitError(L"SIM card missing from instrument.");
            return complete(1);
        }
        // Request 1 is done as soon as the parameters are accepted. Under request 2 this reply
        // falls through to the 0 below, and the wait goes on for the signal quality.
        if (Has(s, L"@SIC,,SET,NETWORK.ALLPARA,") && m_networkRequest.load() == 1)
            return complete(0);
        if (Has(s, L"@SIC,,GET,NETWORK.CSQ,OK,") && m_networkRequest.load() == 2) {
            // 99 stands for no signal and is also the starting value. A reply with quality 18
            // completes the command; 99 or an unreadable field sets the error and fails it.
            int quality = 99;
            if (!GetFieldInt(s, 6, quality) || quality == 99) {
                Host().SetWaitError(CString(kNoSignal));
                return complete(1);
            }
            return complete(0);
        }
        return 0;
    }
    if (Has(pending, "#sic,,get,network.sourcetable")) {
        if (Has(s, L"NO CARRIER"))
            return complete(1);
        if (Has(s, L"ENDSOURCETABLE"))
            return complete(0);
        // The record may follow other text in the frame, so it is cut out from "STR;" on. A record
        // that cannot be parsed is skipped, and the download continues.
        const int at = s.Find(L"STR;");
        if (at >= 0) {
            const std::string line = s.Mid(at).ToUtf8();
            G2DataNTRIPMountpoint mountpoint;
            if (G2Internet::ParseSourcetableRecord(line.c_str(), mountpoint))
                GetSourcetable().AddMountpoint(mountpoint);
        }
        return 0;
    }
    if (Has(pending, "#sic,,set,device.startbase,") && Has(s, L"@SIC,,SET,DEVICE.STARTBASE,"))
        return replyOk();
    if (Has(pending, "#sic,,set,device.stopbase") && Has(s, L"@SIC,,SET,DEVICE.STOPBASE,"))
        return replyOk();
    if (Has(pending, "#sic,,set,gnss.base,single|rtk|") && Has(s, L"@SIC,,SET,GNSS.BASE,SINGLE|RTK|"))
        return replyOk();
    // No step recognised the frame as a reply, so ParseMessage goes on to read it as a sentence.
    return -1;
}

void G2Brevik::ParseSentence(const CString& s)
{
    G2Data& w = Work();
    CString name;
    GetField(s, 1, name);
    const int count = CountFields(s);
    const bool gsv = name == L"$GPGSV" || name == L"$GLGSV" || name == L"$GAGSV" || name == L"$GBDGSV";
    const bool gsa =
        name == L"$GNGSA" || name == L"$GPGSA" || name == L"$GLGSA" || name == L"$GAGSA" || name == L"$GBDGSA";
    // The count includes the checksum as a field of its own: the reference station is field 15 and
    // the checksum field 16. Sentences of another length are not read.
    if (Begins(s, L"$GPGGA") && count == 16) {
        CString time, a, h;
        // The sentence has only a time of day; the date comes from the last ZDA sentence through
        // m_date. If the two give no valid time, the previous one stays.
        if (GetField(s, 2, time)) {
            if (const std::optional<double> fix = NmeaDateTime(m_date, time))
                w.position.time = *fix;
        }
        if (GetField(s, 3, a) && GetField(s, 4, h))
            w.position.position.latitude = ParseNmeaAngle(a, h);
        if (GetField(s, 5, a) && GetField(s, 6, h))
            w.position.position.longitude = ParseNmeaAngle(a, h);
        // The starting value -1 is passed on when the field cannot be read, so an old quality is
        // not used again.
        int quality = -1;
        GetFieldInt(s, 7, quality);
        UINT type = 2;
        double factor = 0.0;
        G2NMEA::QualityToSolution(quality, type, factor);
        w.position.solutionType = type;
        GetFieldInt(s, 8, w.satellites.satellitesUsed);
        GetFieldDouble(s, 9, w.satellites.hdop);
        double altitude = 0.0, separation = 0.0;
        // The altitude is above mean sea level; adding the geoid separation gives the ellipsoidal
        // height, and subtracting the antenna height brings it down to the mark. For example,
        // 100.0 + 45.0 - 1.8 gives 143.2.
        if (GetFieldDouble(s, 10, altitude)) {
            if (GetFieldDouble(s, 12, separation))
                altitude += separation;
            const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
            w.position.position.height = altitude - antenna;
            w.position.antennaHeight = antenna;
            w.position.antennaHeightKind = 1;
        }
        GetFieldDouble(s, 14, w.correction.age);
        GetField(s, 15, w.correction.referenceStation);
        // GGA closes the cycle. The data is published first, with the used marks collected from
        // the GSA sentences, and only then are the marks cleared for the next round. The other
        // order would publish no satellite as used.
        PublishData(1);
        w.satellites.ClearUsed();
        return;
    }
    if (name == L"$GNGST" || name == L"$GPGST" || name == L"$GLGST" || name == L"$GAGST" || name == L"$GBDGST") {
        // The deviations are only stored here; they go out with the next GGA sentence, which does
        // the publishing.
        GetFieldDouble(s, 7, w.position.position.sdNorth);
        GetFieldDouble(s, 8, w.position.position.sdEast);
        GetFieldDouble(s, 9, w.position.position.sdHeight);
        return;
    }
    if (Begins(s, L"$GPZDA")) {
        CString time, day, month, year;
        // The date is replaced only when all four fields are present. It is kept as day, month and
        // two-digit year, padded with zeros: 5, 3 and 2024 become "050324".
        if (GetField(s, 2, time) && GetField(s, 3, day) && GetField(s, 4, month) && GetField(s, 5, year)) {
            if (day.GetLength() == 1)
                day = L"0" + day;
            if (month.GetLength() == 1)
                month = L"0" + month;
            m_date = day + month + year.Mid(2);
        }
        return;
    }
    if (gsv && count > 3) {
        int total = 0, number = 0, inView = 0;
        if (!GetFieldInt(s, 2, total) || !GetFieldInt(s, 3, number) || !GetFieldInt(s, 4, inView))
            return;
        // The constellation comes from the sentence name; the names were checked above, so what is
        // left for 16 is "$GBDGSV".
        const int system = Begins(name, L"$GP") ? 2 : Begins(name, L"$GL") ? 4 : Begins(name, L"$GA") ? 8 : 16;
        if (number == 1)
            w.satellites.RemoveAll();
        // One sentence holds up to four satellites of four fields each, starting at fields 5, 9,
        // 13 and 17. A group lacking its number, elevation or azimuth is skipped, as in a short
        // last sentence. The signal strength may be missing, and the satellite is still added.
        for (int g = 0; g < 4; ++g) {
            G2DataSatellite satellite;
            const int at = 5 + 4 * g;
            if (GetFieldInt(s, at, satellite.id) && GetFieldInt(s, at + 1, satellite.elevation) &&
                GetFieldInt(s, at + 2, satellite.azimuth)) {
                GetFieldDouble(s, at + 3, satellite.snr[0]);
                satellite.system = system;
                w.satellites.AddSatellite(satellite);
            }
        }
        return;
    }
    // The marks refer to satellites already in the list, so the sentence is ignored until GSV has
    // supplied more than one. The 19 fields again include the checksum.
    if (gsa && count == 19 && w.satellites.GetCount() > 1) {
        GetFieldDouble(s, 16, w.satellites.pdop);
        GetFieldDouble(s, 17, w.satellites.hdop);
        GetFieldDouble(s, 18, w.satellites.vdop);
        // Fields 4 to 15 are twelve places for satellite numbers, and empty ones are skipped. The
        // marks add up over several GSA sentences until the next GGA clears them.
        for (int i = 4; i <= 15; ++i) {
            int id = 0;
            if (GetFieldInt(s, i, id))
                w.satellites.SetUsed(id, 1, 1);
        }
        return;
    }
    if (name == L"$PTNL" && count == 12) {
        CString kind, a, h, height;
        // Other sentences can share the name "$PTNL", so the second field decides; only BPQ
        // carries the position of the reference station.
        if (!GetField(s, 2, kind) || kind != L"BPQ")
            return;
        G2DataPosGeod& ref = w.correction.referencePosition;
        if (GetField(s, 5, a) && GetField(s, 6, h))
            ref.latitude = ParseNmeaAngle(a, h);
        if (GetField(s, 7, a) && GetField(s, 8, h))
            ref.longitude = ParseNmeaAngle(a, h);
        // The height is written together with its label, as in "EHT35.123". The three letters are
        // cut off and the rest is read as field 1, giving 35.123. Without the label the old height
        // stays.
        if (GetField(s, 9, height) && Begins(height, L"EHT")) {
            double value = 0.0;
            if (GetFieldDouble(height.Mid(3), 1, value))
                ref.height = value;
        }
    }
}
