// The Ulvard receiver driver: its '#' packets, their replies, and the
// operations where it differs from the OEM4 driver.
#include "app/gnss/drivers/G2Ulvard.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "core/msgbox.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::Text;

// Entry i is i moved to the high byte and shifted left eight times, with 0x1021 folded in whenever
// a set top bit drops out. Entry 1 reaches 0x8000 after seven shifts and ends as 0x1021.
std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t v = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            v = static_cast<std::uint16_t>((v & 0x8000) ? (v << 1) ^ 0x1021 : v << 1);
        t[static_cast<size_t>(i)] = v;
    }
    return t;
}

// Appends one length byte and then the characters, without a terminator: "DRAO0" becomes 5 and
// five characters. A null text adds just a 0, which keeps the fields after it in place.
void AddText(std::vector<unsigned char>& data, const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    // A text longer than its length byte makes the packet too long too; the
    // packet send refuses it.
    data.push_back(static_cast<unsigned char>(n > 255 ? 255 : n));
    data.insert(data.end(), text, text + n);
}

// High byte first, unlike the check value of a packet: port 2101 becomes 8 and 53.
void AddPort(std::vector<unsigned char>& data, unsigned port)
{
    data.push_back(static_cast<unsigned char>(port >> 8));
    data.push_back(static_cast<unsigned char>(port & 0xFF));
}

}  // namespace

G2Ulvard::G2Ulvard(CGPSConfig* profiles) : G2Novatel5(profiles) { m_packetLogSet = true; }

// Ends the work while this class's own parser and text buffers still exist, before the base
// destructors run.
G2Ulvard::~G2Ulvard() { Shutdown(); }

// Starts from 0 and takes the bytes in order, the low byte of the running value choosing the table
// entry. The single byte 1 gives 0x1021. Null or no bytes give 0.
std::uint16_t G2Ulvard::Crc16(const unsigned char* bytes, int count)
{
    static const std::array<std::uint16_t, 256> kTable = MakeTable();
    std::uint16_t v = 0;
    for (int i = 0; bytes && i < count; ++i)
        v = static_cast<std::uint16_t>(kTable[(v ^ bytes[i]) & 0xFF] ^ (v >> 8));
    return v;
}

// Layout: '#', code, 255 minus code, data length, data, then the check value low byte first, which
// is 6 bytes more than the data. Code 25 with the one data byte 1 becomes '#', 25, 230, 1, 1,
// 0x21, 0x10. The check value covers the data only. An empty result means the data were refused,
// which SendPacket tests for.
std::vector<unsigned char> G2Ulvard::MakePacket(int code, const unsigned char* data, int length)
{
    if (length < 0 || length > kMaxData || (length > 0 && !data))
        return {};
    std::vector<unsigned char> p = {'#', static_cast<unsigned char>(code),
                                    static_cast<unsigned char>(255 - (code & 0xFF)),
                                    static_cast<unsigned char>(length)};
    if (length > 0)
        p.insert(p.end(), data, data + length);
    const std::uint16_t check = length > 0 ? Crc16(data, length) : 0;
    p.push_back(static_cast<unsigned char>(check & 0xFF));
    p.push_back(static_cast<unsigned char>(check >> 8));
    return p;
}

// Ends at the first zero byte or after n bytes, whichever comes first, since a text in a packet
// need not be terminated.
CString G2Ulvard::GetPacketText(const unsigned char* data, int position, int n)
{
    std::string s;
    for (int i = 0; data && i < n && data[position + i]; ++i)
        s += static_cast<char>(data[position + i]);
    return CString(s.c_str());
}

// Returns a copy made under the lock, because the parser appends to and trims the same string.
std::string G2Ulvard::TableText() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_tableText;
}

// Cuts the 4 header bytes and the 2 check bytes from a waiting packet, so that a text command
// reads as it was typed: a packet of 19 bytes shows its 13 data bytes. A command that is no packet
// is shown whole.
CString G2Ulvard::PendingText() const
{
    const std::string p = PendingCommand();
    if (p.size() > 4 && p[0] == '#')
        return CString(p.substr(4, p.size() > 6 ? p.size() - 6 : 0).c_str());
    return CString(p.c_str());
}

// Returns 1 when the receiver accepts the command and 0 otherwise, the reverse of SendCommand,
// which gives 0 for accepted. If a reply buffer is passed it must have room for kCommandSize
// bytes.
int G2Ulvard::SendPacket(int code, const unsigned char* data, int length, unsigned char* reply, int* replyLength)
{
    const std::vector<unsigned char> packet = MakePacket(code, data, length);
    if (packet.empty()) {
        char line[120];
        std::snprintf(line, sizeof line, "Packet %d refused: %d data bytes do not fit one packet", code, length);
        WriteTrace(line, -1, 3);
        Host().SetWaitError(L"The receiver command is too long to send.");
        return 0;
    }
    // Some codes get a longer wait of their own, up to 30 seconds for code 50, whose answer is a
    // whole source table sent in many packets. For the rest, -1 is passed on.
    int timeout = -1;
    if (code == 24 || code == 25 || code == 27 || code == 40)
        timeout = 5;
    else if (code == 50)
        timeout = 30;
    else if (code == 67 || code == 68)
        timeout = 10;
    {
        // Clearing first keeps an old reply from being taken for the answer to this command. The
        // lock ends before the send, because the parser needs the same mutex to store the new
        // reply.
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_lastReply.clear();
    }
    GetInternet().SetPaused(1);
    // Code 11, which carries a text line, is sent once per call and other codes up to five times.
    // Only status 2, no reply, leads to another try; a refusal ends the loop at once. The fifth
    // miss has a different sound.
    const int tries = code == 11 ? 1 : 5;
    int status = 2;
    for (int t = 1; t <= tries; ++t) {
        Sleep(100);
        status = SendCommand(reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), timeout, 1,
                             1000);
        if (status == 2)
            Host().Beep(t == 5 ? MB_ICONASTERISK : MB_ICONEXCLAMATION);
        Sleep(100);
        if (status != 2)
            break;
    }
    // Resumes the internet side before the status is looked at, so that a failed command does not
    // leave it paused.
    GetInternet().SetPaused(0);
    if (status != 0)
        return 0;
    if (reply && replyLength) {
        std::lock_guard<std::mutex> lock(m_textMutex);
        // The reply is the whole frame, so its data begin at reply[4]. Only the codes that
        // ParseReplyPacket stores in m_lastReply give a length; others are accepted with length 0.
        const size_t n = std::min(m_lastReply.size(), static_cast<size_t>(kCommandSize));
        if (n > 0)
            std::memcpy(reply, m_lastReply.data(), n);
        *replyLength = static_cast<int>(n);
    }
    return 1;
}

// Wraps a text command and its line end in a packet of code 11. It returns 0 for success, unlike
// SendPacket, so callers test for 0. A null or overlong line gives 1 without being sent.
// ParseReplyPacket completes no command of code 11; an answer that is not a packet goes to
// G2Novatel5::ParseMessage.
int G2Ulvard::SendLine(const char* text, int timeoutSeconds, int tries, int pauseMs)
{
    (void)timeoutSeconds, (void)tries, (void)pauseMs;
    if (!text)
        return 1;
    const std::string line = std::string(text) + "\r\n";
    if (line.size() >= static_cast<size_t>(kCommandSize))
        return 1;
    return SendPacket(11, reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())) == 1
               ? 0
               : 1;
}

// ---------------------------------------------------------------------------
// Operations.

int G2Ulvard::Identify()
{
    CGPSSerial& port = GetPort();
    port.SetFrameMode(0x4000, 0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    if (SendLine("\r\nlog versiona once") == 0)
        return 1;
    return SendLine("log versiona once") == 0 ? 1 : 0;
}

// The settings are sent with the outputs stopped, and their results are not checked, so 1 does not
// mean that the receiver took them all.
int G2Ulvard::Initialize()
{
    GetPort().SetInactivityCheck(0);
    StopOutputs();
    for (const char* c : {"datum wgs84", "dynamics foot", "magvar auto", "posave off", "unlockoutall",
                          "undulation user 0", "nmeatalker auto"})
        SendLine(c);
    SetAntenna();
    SetElevationMask(m_elevationMask);
    SetDynamicsMode(1, 1);
    SetUlvardConstellations(m_selectedConstellations);
    // The reply to this code sets the radio types of the configuration's model, in
    // ParseReplyPacket.
    Packet(26);
    if (Host().InstrumentType() == 16 && GetConfig())
        GetConfig()->GetModel().linkModes &= ~4u;
    return 1;
}

// All five codes are asked even after a failure. If any fails, the hardware data are cleared and
// published, so that a mix of new and old values is not shown. The work lock is released before
// publishing.
int G2Ulvard::QueryReceiverInfo()
{
    int failures = 0;
    for (int code : {1, 2, 3, 4, 5})
        failures += Packet(code) != 1;
    if (failures == 0)
        return 1;
    {
        auto lock = WorkLock();
        Work().hardware.Clear();
    }
    PublishData(0);
    return 0;
}

// Stops and starts can be nested, and only the outermost start sends the logs again. With
// m_nesting at 2 this call merely lowers it to 1; the next one sends the four logs and reaches 0.
// The count does not go below 0, so an extra start does no harm to later pairs.
int G2Ulvard::StartOutputs()
{
    if (m_nesting <= 1) {
        m_outputsRunning.store(1);
        for (const char* c : {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0",
                              "log refstationb ontime 1.0"})
            SendLine(c);
    }
    if (--m_nesting < 0)
        m_nesting = 0;
    return 1;
}

int G2Ulvard::SetUlvardConstellations(int mask)
{
    // The mask is stored before the send, so Initialize applies the last choice again even if the
    // receiver did not take it now. Only the bit of value 4 decides which command is sent.
    m_selectedConstellations = mask;
    return SendLine((mask & 4) ? "unassignall" : "assignall glol1l2 idle") == 0 ? 1 : 0;
}

int G2Ulvard::ResetRtkEngine() { return SendLine("rtkcommand reset") == 0 ? 1 : 0; }

int G2Ulvard::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 101; }

int G2Ulvard::SetRoverMode(int format)
{
    const structProfileG2* profile = GetProfile();
    // A format of -1 means that there is nothing to set. It succeeds even without a profile, so
    // this test has to stay ahead of the next one.
    if (format == -1)
        return 1;
    if (!profile)
        return 0;
    const int mode = profile->Correction.Mode;
    // The value is 2 plus a part for the link: 128 on port 1 for modes 2 and 4; elsewhere 16 for
    // mode 4, 32 for mode 8 and 64 for mode 1024. Mode 4 on port 2 thus gives 18, and an unlisted
    // pairing plain 2.
    unsigned char modeByte = 2;
    if (profile->Correction.Port.m_port == 1)
        modeByte = mode == 2 || mode == 4 ? 130 : 2;
    else
        modeByte = mode == 4 ? 18 : mode == 8 ? 34 : mode == 1024 ? 66 : 2;
    const unsigned char formatByte = format == 2 ? 1 : format == 4 || format == 8 ? 2 : 0;
    const int ok = Packet(8, {modeByte, formatByte,
                              static_cast<unsigned char>(profile->CurrentTolerance().SVElevation), 99, 255});
    // The five-second pause follows a refused command as well, so callers should expect this call
    // to be slow.
    Sleep(5000);
    return ok;
}

int G2Ulvard::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

// Needs a profile even though the position is passed in, because message, mode and port come from
// it. Both packets are sent in any case, and the result is 1 only if both are accepted.
int G2Ulvard::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int message = profile->Correction.Message;
    const unsigned char formatByte = message == 1 ? 0 : message == 4 ? 2 : message == 8 ? 4 : 1;
    char text[128];
    // The height sent is that of the antenna: the point's height plus the L1 antenna height.
    std::snprintf(text, sizeof text, "%.8lf %.8lf %.3lf", latitude, longitude, height + AntennaHeightL1());
    // The count includes the terminating zero, which is sent too: "50.00000000 8.00000000 100.000"
    // has 30 characters and gives 31. The station number is one byte, so 300 would go out as 44.
    const size_t n = std::strlen(text) + 1;
    std::vector<unsigned char> data = {formatByte, static_cast<unsigned char>(stationId),
                                       static_cast<unsigned char>(n)};
    data.insert(data.end(), text, text + n);
    const int a = Packet(114, data);
    const bool gsm = profile->Correction.Mode == 8;
    // Here the value is 1 plus a part for the link, where SetRoverMode has 2: 128 or nothing on
    // port 1, 32 or 16 on another port, depending on whether the mode is 8.
    const unsigned char output = profile->Correction.Port.m_port == 1 ? (gsm ? 1 : 129) : (gsm ? 33 : 17);
    const int b = Packet(8, {output});
    return a == 1 && b == 1 ? 1 : 0;
}

// The internet link is stopped first, so that no more corrections are fed in while the receiver
// side is switched off. The zeros to 25 and 24 switch off what StartCorrections and GsmStart power
// up. The outputs are started again to match the stop above.
int G2Ulvard::StopCorrections()
{
    GetInternet().Stop();
    StopOutputs();
    Packet(8, {0});
    Packet(25, {0});
    Packet(24, {0});
    StartOutputs();
    SetCorrectionState(0);
    return 1;
}

// In mode 8 the receiver's own modem fetches the table, in mode 1024 the program's internet link
// does, and in other modes there is nothing to fetch and the result is 1.
int G2Ulvard::RequestSourcetable(int argument)
{
    (void)argument;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (profile->Correction.Mode == 8) {
        StopOutputs();
        std::vector<unsigned char> data = {0};
        AddText(data, profile->NTRIP.IPAddress);
        AddPort(data, profile->NTRIP.Port);
        AddText(data, profile->NTRIP.Username);
        AddText(data, profile->NTRIP.Password);
        const int a = Packet(53);
        // The entries arrive while this command waits: a code 50 packet with first byte 1 clears
        // the list, code 51 packets fill it, and a code 50 packet with 0 ends the command.
        const int b = Packet(50, data);
        StartOutputs();
        // An empty list is reported as an error of its own, even when both commands were accepted.
        if (GetSourcetable().GetCount() == 0) {
            Host().SetWaitError(L"No source table entries received");
            return 0;
        }
        return a == 1 && b == 1 ? 1 : 0;
    }
    if (profile->Correction.Mode == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1
                   ? 1
                   : 0;
    return 1;
}

int G2Ulvard::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (profile->Correction.Mode == 8) {
        StopOutputs();
        int result = 0;
        if (mountpoint && *mountpoint) {
            // Unlike the table request, the mountpoint stands between port and user name, and one
            // more zero byte closes the record. GsmStart builds the same layout, so the two have
            // to change together.
            std::vector<unsigned char> data = {0};
            AddText(data, profile->NTRIP.IPAddress);
            AddPort(data, profile->NTRIP.Port);
            AddText(data, mountpoint);
            AddText(data, profile->NTRIP.Username);
            AddText(data, profile->NTRIP.Password);
            data.push_back(0);
            // The rover mode is set only once the caster data are accepted. Without a mountpoint
            // only code 53 is sent, and its result is returned.
            if (Packet(53) == 1 && Packet(56, data) == 1)
                result = SetRoverMode(profile->Correction.Message);
        } else {
            result = Packet(53);
        }
        StartOutputs();
        return result;
    }
    if (profile->Correction.Mode == 1024) {
        G2Internet& internet = GetInternet();
        // Old clients are removed first, so that a reconnect does not leave a second stream
        // running beside the new one.
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                                profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        if (internet.StartCorrections(G2Internet::ModeNTRIPClient) != 1)
            return 0;
        return SetRoverMode(profile->Correction.Message);
    }
    return 1;
}

// Brings the modem from power-up to a signal. It reads the profile without a test, so one must
// exist; StartCorrections makes sure of that before calling.
int G2Ulvard::GsmStart()
{
    const structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15145));
    std::vector<unsigned char> login;
    AddText(login, profile->GSM.Username);
    AddText(login, profile->GSM.Password);
    std::vector<unsigned char> apn;
    AddText(apn, profile->GSM.APN);
    // The chain stops at the first refused step. Code 25 with 0 comes before 24 with 1, the mirror
    // of the radio branch in StartCorrections, so radio and modem are not powered together.
    if (Packet(25, {0}) != 1 || Packet(24, {1}) != 1 || Packet(53) != 1 || Packet(35, {130}) != 1 ||
        Packet(33, login) != 1 || Packet(34, apn) != 1)
        return 0;
    Host().UpdateWaitText(L"Powering GSM");
    if (Packet(24, {1}) != 1)
        return 0;
    std::vector<unsigned char> caster = {0};
    AddText(caster, profile->NTRIP.IPAddress);
    AddPort(caster, profile->NTRIP.Port);
    AddText(caster, "DRAO0");
    AddText(caster, profile->NTRIP.Username);
    AddText(caster, profile->NTRIP.Password);
    caster.push_back(0);
    if (Packet(56, caster) != 1)
        return 0;
    Host().UpdateWaitText(L"Setting rover mode");
    Host().UpdateWaitText(L"Waiting for signal");
    // Asks up to 30 times with half a second after each, so the pauses alone come to 15 seconds. A
    // first data byte below 32 means there is a signal; 101 and 100 end the wait at once with
    // their own message; any other value, or no answer, leads to the next poll.
    for (int poll = 0; poll < 30; ++poll) {
        unsigned char reply[kCommandSize] = {};
        int n = 0;
        if (SendPacket(40, nullptr, 0, reply, &n) == 1 && n >= 6) {
            if (reply[4] < 32)
                return 1;
            if (reply[4] == 101) {
                Host().SetWaitError(L"No SIM card");
                return 0;
            }
            if (reply[4] == 100) {
                Host().SetWaitError(L"GPRS module not responding");
                return 0;
            }
        }
        Sleep(500);
    }
    Host().SetWaitError(L"No GPRS signal.");
    return 0;
}

// linkKind 1 starts a rover and 2 a base; on the radio branch 3 reads the radio's data and 4 sets
// its channel. Steps after a failure are skipped through the failed flag rather than by returning,
// so that the outputs and the inactivity check come back on at the end.
int G2Ulvard::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    StopOutputs();
    GetPort().SetInactivityCheck(0);
    SetCorrectionPort("com2");
    bool failed = false;
    // Port 1 gets its baud rate set before anything else uses it.
    if (profile->Correction.Port.m_port == 1 &&
        Packet(115, {BaudCode(static_cast<int>(profile->Correction.Port.m_baud))}) != 1)
        failed = true;
    const int mode = profile->Correction.Mode;
    if (!failed && mode == 4 && profile->Correction.Port.m_port == 2) {
        if (linkKind >= 1 && linkKind <= 3) {
            Host().UpdateWaitText(L"Powering radio");
            failed = Packet(24, {0}) != 1 || Packet(25, {1}) != 1;
        }
        if (!failed && linkKind == 3) {
            Host().UpdateWaitText(Text(15143));
            failed = Packet(66) != 1;
        } else if (!failed && linkKind == 4) {
            Host().UpdateWaitText(Text(15144));
            failed = Packet(67, {static_cast<unsigned char>(GetRadioConfig().GetSelectedChannel())}) != 1;
        }
    } else if (!failed && mode == 8) {
        failed = GsmStart() != 1;
    } else if (!failed && mode == 1024) {
        // This changes the stored profile, not a copy. SetRoverMode depends on it: in mode 1024 it
        // sends 66 for port 2 but only 2 for port 1.
        profile->Correction.Port.m_port = 2;
        failed = Packet(25, {0}) != 1 || Packet(24, {0}) != 1;
        GetInternet().SetForwarding(G2Internet::ForwardWrite);
        if (!failed &&
            GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1)
            failed = true;
    }
    // Mode 1 ends here without a rover or base start. linkKind 3 and 4 match neither branch, so
    // they leave the rover or base setting as it is.
    if (!failed && mode != 1) {
        if (linkKind == 1) {
            Host().UpdateWaitText(Text(15150));
            failed = SetRoverMode(profile->Correction.Message) != 1;
        } else if (linkKind == 2) {
            Host().UpdateWaitText(Text(15150));
            failed = StartBase() != 1;
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    GetPort().SetInactivityCheck(1);
    return failed ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Parsers.

int G2Ulvard::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(frame);
    // Packets and ASCII logs both begin with '#'; only a packet carries its
    // code's complement.
    if (length >= 3 && b[0] == '#' && b[1] + b[2] == 255)
        return ParseReplyPacket(frame, length, status);
    return G2Novatel5::ParseMessage(frame, length, status);
}

// As in ParseMessage, 1 ends the waiting command with status and 0 keeps it waiting. The frame is
// checked for length and check value before any data are used.
int G2Ulvard::ParseReplyPacket(const char* frame, int length, int& status)
{
    const auto* f = reinterpret_cast<const unsigned char*>(frame);
    if (length <= 5)
        return 0;
    const int n = f[3];
    // The link may deliver bytes after the check value; fewer than the
    // packet needs is a broken frame.
    if (length < n + 6) {
        Reject("short packet", frame, length);
        return 0;
    }
    const unsigned char* data = f + 4;
    const std::uint16_t check = static_cast<std::uint16_t>(f[4 + n] | (f[5 + n] << 8));
    // A packet without data has to carry a check value of 0, as MakePacket writes it.
    if ((n > 0 ? Crc16(data, n) : 0) != check) {
        Reject("packet check value", frame, length);
        return 0;
    }
    const int code = f[1];
    const std::string pending = PendingCommand();
    // The second byte of the waiting packet is its code. A reply counts only if it has that code,
    // so a late answer to an earlier command cannot end this one. Code 50 passes at any time, and
    // 51 while 50 waits. With nothing waiting, -1 matches no code.
    const int waiting = pending.size() > 1 ? static_cast<unsigned char>(pending[1]) : -1;
    if (!(code == waiting || code == 50 || (waiting == 50 && code == 51)))
        return 0;
    G2Data& w = Work();
    auto text = [&](CString& out) {
        if (n >= 400)
            return false;
        out = GetPacketText(data, 0, n);
        return true;
    };
    auto done = [&](int st) {
        status = st;
        return 1;
    };
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // Indexed by code, so the first entry is only a filler. Codes 1 and 2 change places, as do
        // 3 and 4: code 4, for example, fills text 2.
        static const int kSlot[] = {0, 1, 0, 3, 2};
        CString t;
        if (!text(t))
            return 0;
        w.hardware.infoTexts[kSlot[code]] = t;
        return done(0);
    }
    case 5: {
        if (n < 4)
            return done(1);
        // The factor is 1/82 volt per count, so a raw value of 984 is shown as 12.00 V. The first
        // input counts as absent up to 0.75 V, that is up to a count of 61; the second only at 0.
        const double first = GetUInt16(data, 0, 0) * 0.012195121951219513;
        const double second = GetUInt16(data, 2, 0) * 0.012195121951219513;
        if (first > 0.75)
            w.hardware.powerTexts[0].Format(L"%.2f V", first);
        else
            w.hardware.powerTexts[0] = L"No Battery";
        if (second > 0)
            w.hardware.powerTexts[1].Format(L"%.2f V", second);
        else
            w.hardware.powerTexts[1] = L"No Battery";
        return done(0);
    }
    case 26:
        if (n >= 1 && GetConfig()) {
            if (data[0] == 1)
                GetConfig()->GetModel().radioTypes = 0x10000;
            else if (data[0] == 2)
                GetConfig()->GetModel().radioTypes = 0x20000;
        }
        return done(0);
    case 8:
    case 24:
    case 25:
    case 27:
    case 52:
    case 53:
        return done(0);
    case 33:
    case 34:
    case 35:
    case 40:
    case 49:
    case 56:
    case 114: {
        // These replies are kept as whole frames for SendPacket to copy to its caller, as GsmStart
        // needs for code 40. The lock is the one that SendPacket takes.
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_lastReply.assign(f, f + length);
        return done(0);
    }
    case 50:
        if (length < 9 || n < 1)
            return 0;
        // 1 opens a new table, so the list and the leftover text are cleared and the command keeps
        // waiting. 0 closes the table and completes it. Other values are ignored.
        if (data[0] == 1) {
            GetSourcetable().RemoveAll();
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_tableText.clear();
            return 0;
        }
        return data[0] == 0 ? done(0) : 0;
    // Packets cut the table at any point, so the text is collected and only records complete with
    // their line end are taken out. The lock is held throughout, so nothing called in this case
    // may take m_textMutex again on the same thread.
    case 51: {
        std::lock_guard<std::mutex> lock(m_textMutex);
        for (int i = 0; i < n && data[i]; ++i)
            m_tableText += static_cast<char>(data[i]);
        // A table that never brings a record end cannot grow without bound.
        if (m_tableText.size() > 65536)
            m_tableText.erase(0, m_tableText.size() - 65536);
        for (;;) {
            const size_t str = m_tableText.find("STR;");
            if (str == std::string::npos)
                break;
            // Drops what comes before the record. If its line end has not arrived yet, the loop
            // stops and the part stays for the next packet: "STR;AB" waits until the rest is
            // appended.
            m_tableText.erase(0, str);
            const size_t end = m_tableText.find("\r\n");
            if (end == std::string::npos)
                break;
            const std::string record = m_tableText.substr(0, end);
            m_tableText.erase(0, end + 2);
            G2DataNTRIPMountpoint mount;
            if (G2Internet::ParseSourcetableRecord(record.c_str(), mount) == 1) {
                GetSourcetable().AddMountpoint(mount);
                PublishData(0);
            }
        }
        // A piece of the table does not end the command; the closing code 50 packet does.
        return 0;
    }
    case 66: {
        if (n < 1 || data[0] != 2)
            return done(1);
        G2DataRadioConfig& radio = GetRadioConfig();
        radio.Clear();
        radio.modelLabel = L"Model";
        radio.model = L"PDL-RXO";
        // Builds 16 channels named "0" to "15" with frequency 0.0. The third data byte marks the
        // selected one: a 5 there selects channel 5, and with fewer than three bytes none is
        // marked.
        for (int c = 0; c < 16; ++c) {
            CString name;
            name.Format(L"%d", c);
            radio.AddChannel(c, name, 0.0, n >= 3 && data[2] == c ? 1 : 0);
        }
        return done(0);
    }
    case 67:
        // Codes 67, 68 and 115 carry their own result in the data. A packet that arrives intact
        // can still mean refused, and so does one that is too short to hold the result.
        return done(n >= 1 && data[0] == 0 ? 0 : 1);
    case 68:
        return done(n >= 2 && data[0] == 1 && data[1] == 1 ? 0 : 1);
    case 115:
        return done(n >= 1 && data[0] <= 5 ? 0 : 1);
    default:
        return 0;
    }
}
