// The ComNav receiver driver: commands, radio, corrections and the scanner
// of the mixed text and binary stream.
#include "app/gnss/drivers/G2ComNav.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2CHC.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/gnss/drivers/OemBinaryLog.h"
#include "app/totalstation/GPSSerial.h"

namespace {

using g2text::FormatOrOverlong;
using g2text::Text;

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// The mask 22 is 2 + 4 + 16, the GPS, GLONASS and BD2 bits tested in SetConstellationMask. Rate
// code 1 means one output per second.
G2ComNav::G2ComNav(CGPSConfig* profiles) : G2Base(profiles)
{
    m_rateCode = 1;
    m_selectedConstellations = 22;
    m_constellationRequest = 22;
}

// Shutdown is called here because, once this destructor ends, virtual calls no longer reach the
// overrides and the members of this class are gone.
G2ComNav::~G2ComNav() { Shutdown(); }

// Returns 0 on success, unlike the operations below, which return 1; hence their comparisons with
// 0.
int G2ComNav::Send(const std::string& text, int tries)
{
    return G2Heltra::SendCommand(*this, text.c_str(), 0, -1, tries, 1000);
}

// The XOR covers the whole text, including any leading $$, unlike an NMEA checksum, which leaves
// out the dollar sign. "AB" gives 0x41 ^ 0x42 = 0x03 and becomes "AB*03".
void G2ComNav::AppendChecksum(std::string& text)
{
    unsigned char x = 0;
    for (char c : text)
        x ^= static_cast<unsigned char>(c);
    char tail[4];
    std::snprintf(tail, sizeof tail, "*%02X", x);
    text += tail;
}

// ParseLine completes this command on a $$SW line, from which it also refills the radio
// configuration. The extra line end is written after the wait, whatever its result.
int G2ComNav::ReadRadio()
{
    std::string text = "$$00118readpara";
    AppendChecksum(text);
    const int result = Send(text, 4);
    WriteLocked("\r\n", 2);
    return result;
}

// The frequency is written in units of 100 Hz, seven characters wide: 460 MHz becomes 4600000.
// With mode 1, protocol 3 and power 2 the text before the checksum is $$0000A4600000132. ParseLine
// multiplies by 100 to read the same unit back.
std::string G2ComNav::RadioWriteText(double frequencyHz, int mode, int protocol, int power)
{
    std::string text = FormatOrOverlong("$$0000A%7.0f%1d%1d%1d", frequencyHz * 0.01, mode, protocol, power);
    AppendChecksum(text);
    return text;
}

// Everything but the mode digit comes from the radio configuration. A caller that wants to change
// just the mode must run ReadRadio first, or old settings are written to the radio.
int G2ComNav::WriteRadio(int modeDigit)
{
    G2DataRadioConfig& radio = GetRadioConfig();
    const int result =
        Send(RadioWriteText(radio.frequency, modeDigit, radio.GetSelectedProtocol(), radio.GetSelectedPower()));
    WriteLocked("\r\n", 2);
    return result;
}

// ---------------------------------------------------------------------------
// Operations.

int G2ComNav::Identify()
{
    // The frame mode is set before the first command so that its reply is already received that
    // way. The version query alone decides the result, so a receiver that rejects unlogall can
    // still be identified.
    GetPort().SetFrameMode(1, 0);
    Send("unlogall thisport");
    return Send("log versiona") == 0 ? 1 : 0;
}

// The inactivity check is off while the commands run and is switched on again at the end. Results
// of the single commands are not collected; the method returns 1 in any case.
int G2ComNav::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    SetAntenna();
    SetElevationMask(m_elevationMask);
    Send("undulation user 0");
    Send("rtkdynamics auto");
    SetConstellationMask(m_constellationRequest);
    port.SetInactivityCheck(1);
    return 1;
}

int G2ComNav::PowerOff(int /*switchOff*/) { return G2PowerOffByStopOutputs(*this); }

// The elevation of the profile's current tolerance takes precedence; the argument counts only
// without a profile. All four commands are sent even if one fails, and a single failure makes the
// result 0.
int G2ComNav::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    int failures = 0;
    for (const char* format : {"ecutoff %d", "gloecutoff %d", "bd2ecutoff %d", "rtkelevmask user %d"})
        failures += Send(FormatOrOverlong(format, mask)) != 0;
    return failures == 0 ? 1 : 0;
}

int G2ComNav::QueryReceiverInfo()
{
    if (Send("log versiona") == 0)
        return 1;
    {
        // The lock covers just the clearing and is released before the data is published.
        auto lock = WorkLock();
        Work().hardware.Clear();
    }
    PublishData(0);
    return 0;
}

int G2ComNav::QueryReferenceStation()
{
    Send("log refstationb ontime 5");
    return 1;
}

// Rate code 2 gives 0.5 s and 4 gives 0.2 s. Any other code is replaced by 1, also in the member,
// so that the stored code matches the period in use. The satellite and reference logs keep 5 s at
// each rate.
int G2ComNav::StartOutputs()
{
    double period = 1.0;
    if (m_rateCode == 2)
        period = 0.5;
    else if (m_rateCode == 4)
        period = 0.2;
    else
        m_rateCode = 1;
    int failures = Send(FormatOrOverlong("log bestposb ontime %.1f", period)) != 0;
    failures += Send(FormatOrOverlong("log psrdopb ontime %.1f", period)) != 0;
    failures += Send("log satmsgb ontime 5") != 0;
    failures += Send("log refstationb ontime 5") != 0;
    return failures == 0 ? 1 : 0;
}

int G2ComNav::StopOutputs() { return Send("unlogall thisport") == 0 ? 1 : 0; }

// The code must be stored before the restart, since StartOutputs reads it. The old logs are
// removed first.
int G2ComNav::SetOutputRateCode(int rateCode)
{
    m_rateCode = rateCode;
    StopOutputs();
    StartOutputs();
    return 1;
}

// A cleared bit locks its system out: 18, which is 2 + 16, keeps GPS and BD2 and locks out
// GLONASS. The stored selection changes only if all three commands succeeded, although some may
// already have taken effect when 0 is returned.
int G2ComNav::SetConstellationMask(int mask)
{
    int failures = Send((mask & 2) ? "unlockoutsystem gps" : "lockoutsystem gps") != 0;
    failures += Send((mask & 4) ? "unlockoutsystem glonass" : "lockoutsystem glonass") != 0;
    failures += Send((mask & 16) ? "unlockoutsystem bd2" : "lockoutsystem bd2") != 0;
    if (failures)
        return 0;
    m_selectedConstellations = mask;
    return 1;
}

int G2ComNav::RequestSourcetable(int argument)
{
    (void)argument;
    return G2CHC::RequestSourcetableFor(*this);
}

int G2ComNav::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    return G2CHC::ConnectCasterFor(*this, mountpoint, uploadPosition);
}

int G2ComNav::ForwardCorrections(const char* bytes, int length)
{
    G2CHC::ForwardInVdFrames(*this, bytes, length, 0x18);
    return 1;
}

// Uses the same task numbers as the CHC driver. There is no return between StopOutputs and the
// end, because the outputs and the inactivity check must be restored after a failure too.
int G2ComNav::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    StopOutputs();
    const int kind = profile->Correction.Mode;
    int failures = 0;
    bool ended = false;
    if (kind == 2) {
        // StartBaseAt later sends its logs to the port stored here, so the name has to be set
        // before the base step.
        m_portName = "com1";
        failures += Send(FormatOrOverlong("com com1 %d", static_cast<int>(profile->Correction.Port.m_baud))) != 0;
        failures += Send("interfacemode com1 auto auto on") != 0;
        failures += Send("set datalink radio off") != 0;
    } else if (kind == 4) {
        m_portName = "com2";
        if (Send("set datalink radio on") != 0) {
            ++failures;
            ended = true;
        } else if (task == 1 || task == 2) {
            // Reading first fills the configuration with the radio's present frequency, protocol
            // and power. The write then changes nothing but the mode digit: 1 for a rover, 0 for a
            // base.
            if (ReadRadio() != 0) {
                ++failures;
                ended = true;
            } else {
                failures += WriteRadio(task == 1 ? 1 : 0) != 0;
                failures += Send("interfacemode com2 auto auto on") != 0;
            }
        } else if (task == 3) {
            Host().UpdateWaitText(Text(15143));
            failures += ReadRadio() != 0;
        } else if (task == 4) {
            Host().UpdateWaitText(Text(15144));
            // Instrument type 16 gets digit 0, the one a base set-up uses; the others get 1.
            failures += WriteRadio(Host().InstrumentType() == 16 ? 0 : 1) != 0;
        }
    } else if (kind == 1024) {
        failures += Send("set datalink radio off") != 0;
        Host().UpdateWaitText(L"Testing internet connection");
        G2Internet& internet = GetInternet();
        internet.SetForwarding(G2Internet::ForwardDriver);
        if (profile->Internet.Mode == 4) {
            internet.SetServer(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                               profile->Network.Password);
            failures += internet.StartCorrections(4) != 1;
        } else if (profile->Internet.Mode == 8) {
            Host().UpdateWaitText(L"Testing internet connection");
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
    }
    // Mode 1024 takes its rover step from ConnectCasterFor instead, once the mountpoint is known.
    // Tasks 3 and 4 pass through without a rover or base command.
    if (!ended && failures == 0 && kind != 1 && kind != 8 && kind != 1024) {
        if (task == 1) {
            Host().UpdateWaitText(Text(15150));
            failures += SetRoverMode(profile->Correction.Message) != 1;
        } else if (task == 2) {
            Host().UpdateWaitText(Text(15150));
            failures += StartBase() != 1;
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    port.SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

// The configuration is saved after the radio is switched off, so that the saved state has it off.
// The result depends on the switch-off alone.
int G2ComNav::StopCorrections()
{
    GetInternet().Stop();
    SetCorrectionState(0);
    const int off = Send("set datalink radio off");
    Send("saveconfig");
    return off == 0 ? 1 : 0;
}

// The fixed base position and the logs on both ports are removed, then the correction source is
// set to automatic, which is why the format is not needed. Saving comes last so that it covers all
// of these. The result is 1 in any case.
int G2ComNav::SetRoverMode(int format)
{
    (void)format;
    for (const char* text :
         {"fix none", "unlogall com1", "unlogall com2", "rtkobsmode 0", "rtksource auto", "saveconfig"})
        Send(text);
    return 1;
}

int G2ComNav::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

// Works on the port that StartCorrections chose. Old logs there are removed before the new ones
// are requested, so messages of an earlier format do not mix in. A height of 100.000 with an
// antenna of 1.800 is sent as 101.800.
int G2ComNav::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const CGPSConfig* config = GetConfig();
    const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const char* p = m_portName.c_str();
    int failures = Send(FormatOrOverlong("unlogall %s", p)) != 0;
    failures += Send(FormatOrOverlong("fix position %.10lf %.10lf %.3lf", latitude, longitude, height + antenna)) != 0;
    // Each format text has one %s, filled with the port name; a failed request adds one failure
    // but does not stop the rest.
    auto log = [&](const char* format) { failures += Send(FormatOrOverlong(format, p)) != 0; };
    switch (profile->Correction.Message) {
    case 1:
        failures += Send(FormatOrOverlong("dgpstxid rtcm %d", stationId)) != 0;
        log("log %s rtcm3b ontime 15.0");
        if (profile->Correction.MsgRTCM == 1) {
            log("log %s rtcm1819b ontime 1.0");
            log("log %s rtcm31b ontime 1.0");
        } else if (profile->Correction.MsgRTCM == 2) {
            log("log %s rtcm1b ontime 1.0");
        } else if (profile->Correction.MsgRTCM == 4) {
            // Set 4 combines sets 1 and 2.
            log("log %s rtcm1b ontime 1.0");
            log("log %s rtcm1819b ontime 1.0");
            log("log %s rtcm31b ontime 1.0");
        }
        break;
    case 2:
        failures += Send(FormatOrOverlong("dgpstxid rtcmv3 %d", stationId)) != 0;
        for (const char* f : {"log %s rtcm1005b ontime 15", "log %s rtcm1033b ontime 15", "log %s rtcm1004b ontime 1",
                              "log %s rtcm1012b ontime 1", "log %s rtcm1104b ontime 1"})
            log(f);
        break;
    case 4:
        failures += Send(FormatOrOverlong("dgpstxid cmr %d", stationId)) != 0;
        log("log %s cmrobsb ontime 1.0");
        log("log %s cmrrefb ontime 10.0");
        break;
    default:
        break;
    }
    Send("saveconfig");
    return failures == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The stream.

int G2ComNav::ParseLine(const std::string& line, int& status)
{
    // The line end is cut and the letters are lowered because the texts compared below are lower
    // case and have no line end.
    std::string pending = PendingCommand();
    while (!pending.empty() && (pending.back() == '\r' || pending.back() == '\n'))
        pending.pop_back();
    std::transform(pending.begin(), pending.end(), pending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (StartsWith(line, "OK!")) {
        // OK! does not name the command it answers, so the waiting command decides. The radio
        // texts and "log versiona" are missing on purpose from the accepted ones: their OK!
        // returns 0 and the wait goes on until the line with the data arrives.
        static const char* const kPrefixes[] = {"unlogall ", "undulation ", "rtkdynamics ", "rtksource ",
                                                "rtkobsmode ", "fix ", "dgpstxid ", "com com",
                                                "interfacemode ", "set datalink radio ", "saveconfig"};
        bool matches = false;
        for (const char* prefix : kPrefixes)
            matches = matches || StartsWith(pending, prefix);
        matches = matches || (StartsWith(pending, "log ") && pending.find(" ontime") != std::string::npos);
        // Searched anywhere in the command, so one entry serves several: ecutoff also fits
        // gloecutoff and bd2ecutoff, and lockoutsystem fits unlockoutsystem.
        for (const char* part : {"ecutoff", "rtkelevmask", "lockoutsystem "})
            matches = matches || pending.find(part) != std::string::npos;
        if (matches) {
            status = 0;
            return 1;
        }
        return 0;
    }
    const CString text = CSurveyUtility::AnsiToString(line.c_str(), static_cast<int>(line.size()));
    CString first;
    if (CountFields(text) > 1 && GetField(text, 1, first) && first == L"#VERSIONA" &&
        StartsWith(pending, "log versiona")) {
        G2Data& w = Work();
        // Four neighbouring fields, 14 to 17, become information texts 0 to 3, without their
        // quotation marks.
        for (int i = 0; i < 4; ++i) {
            CString field;
            GetField(text, 14 + i, field);
            field.Remove(L'"');
            w.hardware.infoTexts[i] = field;
        }
        status = 0;
        return 1;
    }
    if (StartsWith(line, "$$SW") && StartsWith(pending, "$$0011")) {
        G2DataRadioConfig& radio = GetRadioConfig();
        radio.Clear();
        // Characters 4 to 10 hold the frequency in units of 100 Hz, so $$SW4600000 gives 460 MHz.
        // Character 12 is the protocol and 13 the power; 11 is skipped. A shorter line, or one
        // without a digit there, leaves that selection unset.
        if (line.size() >= 11)
            radio.frequency = std::atof(line.substr(4, 7).c_str()) * 100.0;
        radio.AddProtocol(1, L"Mac", 0);
        radio.AddProtocol(2, L"TT450S", 0);
        radio.AddProtocol(3, L"Transparent", 0);
        radio.AddProtocol(4, L"Brevik", 0);
        if (line.size() > 12 && std::isdigit(static_cast<unsigned char>(line[12])))
            radio.SelectProtocol(line[12] - '0');
        radio.AddPower(0, L"500 mW", 0);
        radio.AddPower(1, L"1 W", 0);
        radio.AddPower(2, L"2 W", 0);
        if (line.size() > 13 && std::isdigit(static_cast<unsigned char>(line[13])))
            radio.SelectPower(line[13] - '0');
        status = 0;
        return 1;
    }
    if (StartsWith(line, "$$SR") && StartsWith(pending, "$$0000")) {
        status = 0;
        return 1;
    }
    return 0;
}

// Blocks may cut lines and logs at any place, so bytes are collected in m_buffer and whole units
// are taken from its front. Binary logs update the data but do not complete a command; only text
// lines can, and one finished line in the block is enough for a result of 1.
int G2ComNav::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    // Only the newest bytes are kept when a block would overflow the buffer.
    if (length >= kBufferSize) {
        std::memcpy(m_buffer, frame + length - kBufferSize, kBufferSize);
        m_fill = kBufferSize;
    } else {
        // With a buffer of 1000 bytes, 900 filled and 200 arriving, the oldest 100 are dropped, so
        // m_fill never exceeds the buffer. The regions overlap, hence memmove.
        const int drop = std::max(0, m_fill + length - kBufferSize);
        if (drop) {
            std::memmove(m_buffer, m_buffer + drop, static_cast<size_t>(m_fill - drop));
            m_fill -= drop;
        }
        std::memcpy(m_buffer + m_fill, frame, static_cast<size_t>(length));
        m_fill += length;
    }

    int complete = 0;
    int at = 0;
    // at marks the first byte not yet consumed. Leaving the loop with break keeps everything from
    // there for the next call, which scans that unit again from its start.
    while (at < m_fill) {
        const unsigned char b = m_buffer[at];
        if (b >= 32 && b <= 126) {
            // A text line up to CR; the bytes the receiver pads some lines
            // with are dropped, any other control byte ends the line unread.
            std::string line;
            int k = at;
            bool ended = false, broken = false;
            for (; k < m_fill; ++k) {
                const unsigned char c = m_buffer[k];
                if (c == 13) {
                    ended = true;
                    break;
                }
                if (c >= 32 && c <= 126) {
                    line.push_back(static_cast<char>(c));
                    continue;
                }
                // line[0] exists here, because the byte that opened this branch is printable and
                // was stored first.
                const bool padded = (line[0] == '#' && (c == 0 || c == 255)) ||
                                    (line.size() >= 3 && (StartsWith(line, "$$SW") || StartsWith(line, "$$SR")));
                if (!padded) {
                    broken = true;
                    break;
                }
            }
            if (broken) {
                // The offending byte is looked at again as a possible start of a binary log. It
                // lies at least one byte further on, so the loop still advances.
                at = k;
                continue;
            }
            if (!ended)
                break;  // the rest of the line is still to come
            complete |= ParseLine(line, status);
            // Skips the CR. An LF behind it is neither text nor a sync byte and is passed over at
            // the end of the loop.
            at = k + 1;
            continue;
        }
        if (b >= 0xAA) {
            const int whole = oemlog::LogLength(m_buffer + at, m_fill - at);
            // A log longer than the buffer could never become complete, so waiting for it would
            // block the stream; the search moves on by one byte instead.
            if (whole < 0 || whole > kBufferSize) {
                ++at;
                continue;
            }
            // Zero means that the header is not complete enough to tell the length.
            if (whole == 0 || m_fill - at < whole)
                break;
            if (!oemlog::CrcOk(m_buffer + at, whole)) {
                // A damaged log, or a sync pattern inside other data: look
                // for the next unit from the byte after it.
                ++at;
                continue;
            }
            oemlog::Decode(*this, oemlog::Flavour::ComNav, m_buffer + at, whole, nullptr);
            at += whole;
            continue;
        }
        ++at;
    }
    if (at > 0) {
        // The unread rest moves to the front, so that the next block is appended directly behind
        // it.
        std::memmove(m_buffer, m_buffer + at, static_cast<size_t>(m_fill - at));
        m_fill -= at;
    }
    return complete;
}
