// The receiver's own modems: '^' packets and '$' frames through the
// receiver's port, their reply parsers (parse modes 2 and 3), the cellular
// modem's "BREVIK" text dialogues, and source tables that arrive through
// the modem.
#include <cstring>
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"
#include "core/msgbox.h"
#include "ui/CLoadStr.h"

namespace {

// The longest modem data part that is taken as text.
constexpr int kMaxTextData = 400;
// A source-table line longer than this is not a line a caster sends.
constexpr size_t kMaxSourcetableLine = 8192;

// Copies the bytes into a std::string first, because a frame carries its own length and need not
// end in a null, while FromAnsi is given a plain C string here. count must not be negative: the
// cast would turn it into a huge size.
CString Wide(const char* bytes, int count)
{
    CString out;
    std::string text(bytes, static_cast<size_t>(count));
    CSurveyUtility::FromAnsi(text.c_str(), out, 0);
    return out;
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// A text shorter than the prefix simply compares unequal, so callers need no length test first.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The check byte of both modem framings.
unsigned char XorOf(const unsigned char* bytes, int count)
{
    // Starts at the lead byte, so the header is covered too. A code and its complement always XOR
    // to 0xFF, so a '^' packet without data ends in 0x5E ^ 0xFF = 0xA1 whatever its code is.
    unsigned char x = 0;
    for (int i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

// Allows one byte per character plus the terminator, then shrinks the string to the text before
// the first null, so that == against profile fields compares text only and not the padding.
std::string Narrow(const CString& text)
{
    std::string out(static_cast<size_t>(text.GetLength()) + 1, '\0');
    CSurveyUtility::ToAnsi(text, out.data(), static_cast<int>(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

// The parse mode is not part of the snapshot. Whoever changes it sets it back to 0 on its own.
G2Base::PortState G2Base::SavePort()
{
    PortState s;
    s.frameMode = Link().GetFrameMode();
    s.interReadDelay = Link().GetInterReadDelay();
    Link().GetTerminators(s.terminators);
    s.inactivityCheck = Link().GetInactivityCheck();
    return s;
}

void G2Base::RestorePort(const PortState& s)
{
    Link().SetTerminators(s.terminators);
    Link().SetFrameMode(s.frameMode, s.interReadDelay);
    Link().SetInactivityCheck(s.inactivityCheck);
}

// ---------------------------------------------------------------------------
// '^' packets and '$' frames.

int G2Base::SendModemPacket(int code, const unsigned char* data, int length, int timeoutSeconds, unsigned char* reply,
                            int* replyLength)
{
    // The length travels in one byte, hence the limit of 255. A null data pointer is accepted only
    // together with length 0.
    if (length < 0 || length > 255 || (length > 0 && !data))
        return 0;
    // Needs at most 4 header bytes, 255 data bytes and the check byte, 260 in all.
    unsigned char packet[260];
    packet[0] = 0x5E;
    packet[1] = static_cast<unsigned char>(code);
    packet[2] = static_cast<unsigned char>(255 - (code & 0xFF));
    packet[3] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(packet + 4, data, static_cast<size_t>(length));
    packet[4 + length] = XorOf(packet, 4 + length);

    const PortState saved = SavePort();
    int timeout = timeoutSeconds;
    // Code 11 goes out with the caller's timeout, in the current parse and frame mode, and once
    // only. For every other code timeoutSeconds is ignored: the wait is m_replyTimeout, or 30 or
    // 10 for the codes listed here.
    if (code != 11) {
        timeout = m_replyTimeout;
        if (code == 24 || code == 25 || code == 27 || code == 50)
            timeout = 30;
        else if (code == 67 || code == 68)
            timeout = 10;
        SetParseMode(2);
        Link().SetFrameMode(64, 0);
    }
    {
        // Forgets the previous answer. Without this, a code whose reply is not stored by
        // ParseModemPacketReply would hand the caller the bytes of an earlier command; now it
        // reports length 0.
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        m_modemReplyLength = 0;
    }
    // Stays paused across all attempts, not just one, and is released below on success and failure
    // alike.
    m_internet.SetPaused(1);
    const int tries = code == 11 ? 1 : 5;
    int result = 2;
    // Only result 2 leads to another attempt; any other result, good or bad, ends the loop at
    // once.
    for (int attempt = 1; attempt <= tries; ++attempt) {
        Sleep(100);
        result = SendCommand(reinterpret_cast<const char*>(packet), length + 5, timeout, 1, 1000);
        // The fifth and last failure sounds different from the earlier ones. Code 11 has a single
        // attempt, numbered 1, so it gets the exclamation sound.
        if (result == 2)
            Host().Beep(attempt == 5 ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        Sleep(100);
        if (result != 2)
            break;
    }
    m_internet.SetPaused(0);
    // The caller receives the whole packet as it arrived, header and check byte included, so the
    // data begins at reply[4]. No buffer size is passed: reply must have room for all of it.
    if (result == 0 && reply && replyLength) {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        std::memcpy(reply, m_modemReply, static_cast<size_t>(m_modemReplyLength));
        *replyLength = m_modemReplyLength;
    }
    // Terminators and the inactivity check were not touched here, so frame mode and delay are all
    // that has to go back.
    Link().SetFrameMode(saved.frameMode, saved.interReadDelay);
    SetParseMode(0);
    // Turns SendCommand's convention (0 is success) into this method's own: 1 for success, 0 for
    // failure. SendModemFrame does the same.
    return result == 0 ? 1 : 0;
}

int G2Base::SendModemFrame(char code, const unsigned char* data, int length)
{
    if (length < 0 || length > 255 || (length > 0 && !data))
        return 0;
    const PortState saved = SavePort();
    // Mode 3 sends the answer to ParseModemTextReply, which handles '$' frames as well as the
    // BREVIK texts.
    SetParseMode(3);
    // The frame mode follows the kind of answer. '4' and '>' are answered by a text line, which is
    // cut at the carriage return. '5', ';' and '=' are answered by an echo of the binary frame,
    // which has no line end to wait for, so a read delay is set instead.
    switch (code) {
    case '4':
    case '>':
        Link().SetInactivityCheck(0);
        Link().SetFrameMode(2, 0);
        Link().SetTerminators("\r");
        break;
    case '5':
        Link().SetInactivityCheck(0);
        Link().SetFrameMode(1, 500);
        Sleep(750);
        break;
    case ';':
    case '=':
        Link().SetInactivityCheck(0);
        Link().SetFrameMode(1, 500);
        break;
    default:
        break;
    }
    // Layout: '$', code, complement, length, a zero, data, check. Code ';' with the single byte
    // 0x06 becomes 24 3B C4 01 00 06 DC, 7 bytes, which is length + 6.
    unsigned char frame[262];
    const auto c = static_cast<unsigned char>(code);
    frame[0] = '$';
    frame[1] = c;
    frame[2] = static_cast<unsigned char>(255 - c);
    frame[3] = static_cast<unsigned char>(length);
    frame[4] = 0;
    if (length > 0)
        std::memcpy(frame + 5, data, static_cast<size_t>(length));
    frame[5 + length] = XorOf(frame, 5 + length);
    const int result = SendCommand(reinterpret_cast<const char*>(frame), length + 6, -1, 1, 1000);
    if (code == ';')
        Sleep(750);
    RestorePort(saved);
    SetParseMode(0);
    return result == 0 ? 1 : 0;
}

// resume 1 resumes and any other value pauses. The IsPaused tests make repeated calls harmless: a
// second pause or resume sends no frame. It applies to one receiver model only, and only while the
// internet link is connected.
void G2Base::PauseModemLink(int resume)
{
    if (!m_profile || m_profile->Model != 0x10000001 || m_profile->LBand.Unnamed != 0 || !m_internet.IsConnected())
        return;
    if (resume == 1) {
        if (m_internet.IsPaused()) {
            // The link is still paused while this frame goes out and is released afterwards; when
            // pausing, the order is reversed. Either way the frame exchange falls inside the
            // pause.
            const unsigned char on = 0x06;
            SendModemFrame(';', &on, 1);
            m_internet.SetPaused(0);
        }
    } else if (!m_internet.IsPaused()) {
        m_internet.SetPaused(1);
        const unsigned char off = 0x05;
        SendModemFrame(';', &off, 1);
    }
}

// ---------------------------------------------------------------------------
// Replies.

int G2Base::ParseModemPacketReply(const char* frame, int length)
{
    // Returns 1 when the frame settles the pending command, with the outcome in m_parseStatus (0
    // is good), and 0 when it does not, so that the command stays open for a later frame.
    const auto* b = reinterpret_cast<const unsigned char*>(frame);
    const std::string command = PendingCommand();
    // Five bytes are the smallest packet: four of header and the check. The upper limit also
    // bounds the copy into m_modemReply further down.
    if (!frame || length < 5 || length > kCommandSize || command.size() < 2 || command[0] != '^')
        return 0;
    const int n = b[3];
    // The reply must hold the data its length byte announces and the check.
    if (length < n + 5)
        return 0;
    // Goes through unsigned char so that a code above 127 would not turn negative and miss the
    // comparison with b[1].
    const int asked = static_cast<unsigned char>(command[1]);
    const int code = b[1];
    // The reply must carry the code that was asked. The exception is a source-table request:
    // command 50 is answered by status packets with code 50 and by text packets with code 51.
    if (code != asked && !(asked == 50 && code == 51))
        return 0;
    const unsigned char* data = b + 4;
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 17:
    case 18: {
        if (n >= kMaxTextData)
            return 0;
        int slot = 0;
        switch (code) {
        case 2:
            slot = 0;
            break;
        case 1:
            slot = 1;
            break;
        case 18:
            slot = 2;
            break;
        case 17:
            slot = 3;
            break;
        case 4:
            slot = 4;
            break;
        default:
            slot = 5;
            break;
        }
        // Slots 0 to 4 are also the ones the '4' frame's answer fills in ParseModemTextReply, so
        // both framings feed the same fields.
        m_work.hardware.infoTexts[slot] = Wide(reinterpret_cast<const char*>(data), n);
        m_parseStatus = 0;
        return 1;
    }
    case 5:
        if (n < 2)
            return 0;
        // High byte first. Bytes 0x03 0x20 give 3 * 256 + 32 = 800, and 800 * 0.012435 = 9.948,
        // shown as "9.95V".
        m_work.hardware.powerTexts[0].Format(L"%.2fV", (data[0] * 256 + data[1]) * 0.012435);
        m_parseStatus = 0;
        return 1;
    case 26:
        if (n < 1)
            return 0;
        // Any other value leaves the configuration as it was, yet still counts as an answer.
        if (m_config && data[0] == 1)
            m_config->GetModel().internalRadioTypes = 0x10000;
        else if (m_config && data[0] == 2)
            m_config->GetModel().internalRadioTypes = 0x20000;
        m_parseStatus = 0;
        return 1;
    case 8:
    case 24:
    case 25:
    case 27:
    case 52:
    case 53:
        m_parseStatus = 0;
        return 1;
    case 33:
    case 34:
    case 35:
    case 40:
    case 49:
    case 56:
    case 66:
    case 114:
        // Keeps the complete frame, from which SendModemPacket copies once SendCommand has
        // reported success.
        std::memcpy(m_modemReply, frame, static_cast<size_t>(length));
        m_modemReplyLength = length;
        m_parseStatus = 0;
        return 1;
    case 50:
        if (length != 6)
            return 0;
        // Status 1 announces a new table: what was collected before is dropped, and returning 0
        // keeps the command open while the text packets arrive. Status 0 is what finally completes
        // it.
        if (data[0] == 1) {
            m_sourcetable.Clear();
            m_sourcetableText.clear();
            return 0;
        }
        if (data[0] != 0)
            return 0;
        m_parseStatus = 0;
        return 1;
    case 51:
        // A text packet never completes the command, however many come.
        TakeSourcetableText(data, n);
        return 0;
    case 67:
        if (n < 1)
            return 0;
        // The byte becomes the status unchanged, so only 0 means success.
        m_parseStatus = data[0];
        return 1;
    case 68:
        if (n < 2)
            return 0;
        // Both bytes must be 1; the pair 1, 0 yields status 1.
        m_parseStatus = data[0] == 1 && data[1] == 1 ? 0 : 1;
        return 1;
    case 115:
        if (n < 1)
            return 0;
        // Read as a signed byte, 0 to 5 are good. 6 gives status 1, and so does 0xFF, which is
        // read as -1.
        m_parseStatus = static_cast<signed char>(data[0]) < 0 || static_cast<signed char>(data[0]) > 5 ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}

// Packets cut the table at arbitrary places, so the text is gathered in m_sourcetableText and only
// complete "STR;" lines are taken out. Each pass of the loop either returns or removes at least
// four characters, so it ends.
void G2Base::TakeSourcetableText(const unsigned char* data, int count)
{
    if (count >= kMaxTextData)
        return;
    m_sourcetableText.append(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data),
                                                                            static_cast<size_t>(count)));
    for (;;) {
        const size_t at = m_sourcetableText.find("STR;");
        if (at == std::string::npos) {
            // Only the start of a coming "STR;" can matter.
            if (m_sourcetableText.size() > 3)
                m_sourcetableText.erase(0, m_sourcetableText.size() - 3);
            return;
        }
        // From here on the buffer begins with the record, so end is also the length of its line.
        m_sourcetableText.erase(0, at);
        const size_t end = m_sourcetableText.find("\r\n");
        if (end == std::string::npos) {
            // Removing just "STR;" keeps the same start from being found again, while a real
            // record further on in the text survives.
            if (m_sourcetableText.size() > kMaxSourcetableLine)
                m_sourcetableText.erase(0, 4);  // not a line: look for the next record
            else
                return;
            continue;
        }
        const std::string line = m_sourcetableText.substr(0, end);
        m_sourcetableText.erase(0, end + 2);
        G2DataNTRIPMountpoint mountpoint;
        // Published after each record, so the list can grow while the table is still arriving. The
        // text dialogue below publishes only once, at the end.
        if (G2Internet::ParseSourcetableRecord(line.c_str(), mountpoint)) {
            m_sourcetable.AddMountpoint(mountpoint);
            PublishData(0);
        }
    }
}

// Same convention as ParseModemPacketReply: 1 settles the pending command, 0 leaves it waiting.
// The pending command decides which texts count as an answer.
int G2Base::ParseModemTextReply(const char* frame, int length)
{
    if (!frame || length <= 0)
        return 0;
    const std::string command = PendingCommand();
    const std::string reply(frame, static_cast<size_t>(length));
    if (command.size() > 5 && command[0] == '$') {
        const CString text = Wide(frame, length);
        switch (command[1]) {
        case '4': {
            if (!StartsWith(reply, "$GPXXX,"))
                return 0;
            G2DataHardware& h = m_work.hardware;
            // A field missing from the sentence leaves the earlier text in its slot.
            CString field;
            if (GetField(text, 2, field))
                h.infoTexts[0] = field.Mid(4);
            static const int kFields[] = {4, 8, 10, 7};
            for (int i = 0; i < 4; ++i)
                if (GetField(text, kFields[i], field))
                    h.infoTexts[i + 1] = field;
            PublishData(0);
            m_parseStatus = 0;
            return 1;
        }
        case '>': {
            double value = 0.0;
            if (!StartsWith(reply, "$GPYYY,") || !GetFieldDouble(text, 2, value))
                return 0;
            // Shares its slot with the voltage of packet code 5; here it is a percentage, so 87.4
            // is shown as "87%".
            m_work.hardware.powerTexts[0].Format(L"%.0f%%", value);
            PublishData(0);
            m_parseStatus = 0;
            return 1;
        }
        case '5':
        case ';':
        case '=': {
            // The modem echoes the frame.
            if (reply.size() < command.size())
                return 0;
            const std::string header = command.substr(0, 3);
            // Other bytes may precede the echo, so each offset that leaves room for the whole
            // frame is tried: a 7-byte command in a 9-byte reply is looked for at offsets 0, 1 and
            // 2. Only '$', the code and its complement are compared.
            for (size_t at = 0; at <= reply.size() - command.size(); ++at)
                if (reply.compare(at, 3, header) == 0) {
                    m_parseStatus = 0;
                    return 1;
                }
            return 0;
        }
        default:
            return 0;
        }
    }
    if (!StartsWith(command, "BREVIK"))
        return 0;
    const CString text = Wide(frame, length);
    if (Contains(reply, "BREVIK")) {
        // While a source table or a caster connection is awaited, ",OK" only means that the modem
        // took the command. Accepting it then would end the wait before the caster has answered.
        if (Contains(reply, ",OK") && !m_sourcetablePending.load() && !m_casterConnectPending.load()) {
            m_parseStatus = 0;
            return 1;
        }
        if (Contains(reply, "BREVIK,CLOSE,")) {
            m_parseStatus = 0;
            return 1;
        }
        int signal = 0;
        if (Contains(command, "CSQ") && Contains(reply, "CSQ") && GetFieldInt(text, 3, signal)) {
            // A reading of 17 gives status 0, one of 99 gives status 1.
            m_parseStatus = signal < 99 ? 0 : 1;
            return 1;
        }
        // Status 0 means the modem already holds the profile's address, port and APN, 1 that
        // something differs or a field is missing. User names and passwords are not compared.
        // ConfigureBrevikModem uses the 1 to decide on a reset.
        if (Contains(command, "READALL") && Contains(reply, "ALL")) {
            std::string address;
            int port = 0;
            std::string apn;
            if (m_profile) {
                const int mode = m_profile->Internet.Mode;
                if (mode == 4) {
                    address = m_profile->Network.IPAddress;
                    port = m_profile->Network.Port;
                } else if (mode == 8) {
                    address = m_profile->NTRIP.IPAddress;
                    port = m_profile->NTRIP.Port;
                }
                if (mode == 4 || mode == 8)
                    apn = m_profile->GSM.APN;
            }
            CString gotAddress, gotApn;
            int gotPort = 0;
            const bool same = GetField(text, 9, gotAddress) && GetFieldInt(text, 10, gotPort) &&
                              GetField(text, 15, gotApn) && Narrow(gotAddress) == address && gotPort == port &&
                              Narrow(gotApn) == apn;
            m_parseStatus = same ? 0 : 1;
            return 1;
        }
    }
    // The table comes line by line here because the port cuts at the carriage return. None of its
    // lines but "ENDSOURCETABLE" completes the command.
    if (m_sourcetablePending.load()) {
        if (Contains(reply, "SOURCETABLE") && Contains(reply, "OK"))
            m_sourcetable.Clear();
        if (Contains(reply, "STR;")) {
            G2DataNTRIPMountpoint mountpoint;
            if (G2Internet::ParseSourcetableRecord(reply.c_str(), mountpoint))
                m_sourcetable.AddMountpoint(mountpoint);
        }
        if (Contains(reply, "ENDSOURCETABLE")) {
            PublishData(0);
            m_parseStatus = 0;
            return 1;
        }
    }
    // "ICY 200 OK" is an NTRIP caster's acceptance of the requested stream.
    if (m_casterConnectPending.load() && Contains(reply, "ICY 200 OK")) {
        m_parseStatus = 0;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The cellular modem's dialogues.

int G2Base::BrevikCommand(const char* text, int timeoutSeconds, int tries)
{
    // Adds the line end, so text must come without one. The result is SendCommand's, 0 for
    // success, which lets callers add up results and test the sum for 0.
    const std::string command = std::string(text) + "\r\n";
    return SendCommand(command.c_str(), static_cast<int>(command.size()), timeoutSeconds, tries, 1000);
}

void G2Base::BeginBrevikDialogue(PortState& saved)
{
    // The receiver hands its port to the modem.
    const unsigned char on = 0x02;
    // Has to come before the port is set up for the dialogue: SendModemFrame restores the port and
    // sets parse mode 0 on its way out, which would undo those settings.
    SendModemFrame('5', &on, 1);
    saved = SavePort();
    SetParseMode(3);
    Link().SetFrameMode(2, 0);
    Link().SetTerminators("\r");
    Link().SetInactivityCheck(0);
    Sleep(10000);
}

void G2Base::EndBrevikDialogue(const PortState& saved)
{
    // The port is put back before the closing frame, because SendModemFrame saves and restores
    // whatever settings it finds.
    RestorePort(saved);
    SetParseMode(0);
    const unsigned char off = 0x00;
    SendModemFrame('5', &off, 1);
}

namespace {

// Takes up to three %s; arguments the format does not use are ignored. A result longer than 1023
// characters is cut.
std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// "BREVIK,GGA," with the working record's position as the GGA sentence a
// caster gets, in double quotes; the sentence's line end closes the command.
std::string GgaCommand(G2Base& driver)
{
    char gga[G2Internet::kBufferSize];
    {
        // The lock covers only the building of the sentence, so it is not held while the command
        // is sent and answered.
        auto lock = driver.WorkLock();
        const G2Data& w = driver.Work();
        const G2DataPosGeod& g = w.position.position;
        G2Internet::BuildGGA(g.latitude, g.longitude, g.height, static_cast<int>(w.position.solutionType),
                             w.satellites.satellitesUsed, w.satellites.hdop, w.correction.age,
                             w.correction.referenceStation, gga);
    }
    std::string sentence(gga);
    // Otherwise the line end would stand inside the quotes. As the command returned here already
    // ends in "\r\n", callers pass it to SendCommand and not to BrevikCommand, which would add a
    // second one.
    while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
        sentence.pop_back();
    return "BREVIK,GGA,\"" + sentence + "\"\r\n";
}

// The format must take %s, then %d, then optionally %s for the tail, which is the mountpoint when
// there is one.
std::string FormatAddress(const char* format, const char* address, int port, const char* tail = "")
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, address, port, tail);
    return buffer;
}

}  // namespace

int G2Base::ConfigureBrevikModem()
{
    if (!m_profile)
        return 0;
    Host().UpdateWaitText(CString(CLoadStr(15145)));
    const structProfileG2& p = *m_profile;
    PortState saved;
    BeginBrevikDialogue(saved);
    int sum = 0;
    // Nothing is configured unless the modem confirms the close. Later failures do not stop the
    // sequence; they add to sum, which holds back the reset and the connection.
    if (BrevikCommand("BREVIK,CLOSE") != 0) {
        EndBrevikDialogue(saved);
        return 0;
    }
    sum += BrevikCommand("BREVIK,COM,19200,115200");
    sum += BrevikCommand("BREVIK,MODEGPRS");
    const int mode = p.Internet.Mode;
    // Asks for the signal with up to 60 tries, since registering in the network can take a while.
    auto waitForSignal = [&] {
        Host().UpdateWaitText(L"Waiting for signal");
        return BrevikCommand("BREVIK,CSQ", -1, 60);
    };
    if (mode == 4 || mode == 8) {
        const bool server = mode == 4;
        const char* address = server ? p.Network.IPAddress : p.NTRIP.IPAddress;
        const int port = server ? p.Network.Port : p.NTRIP.Port;
        const char* user = server ? p.Network.Username : p.NTRIP.Username;
        const char* password = server ? p.Network.Password : p.NTRIP.Password;
        if (server) {
            sum += BrevikCommand("BREVIK,MODEVRS");
            if (p.Network.NMEA == 1) {
                const std::string command = GgaCommand(*this);
                sum += BrevikCommand("BREVIK,USEGGA,ON,10");
                sum += SendCommand(command.c_str(), static_cast<int>(command.size()), -1, 1, 1000);
            } else {
                sum += BrevikCommand("BREVIK,USEGGA,OFF");
            }
        } else {
            sum += BrevikCommand("BREVIK,MODENTRIP");
            sum += BrevikCommand("BREVIK,USEGGA,OFF");
        }
        // Must be asked before APN and IPSET overwrite the old settings. It stays out of sum
        // because its 1 means "different", not "failed".
        const int readAll = BrevikCommand("BREVIK,READALL");
        sum += BrevikCommand(Format("BREVIK,APN,%s,%s,%s,", p.GSM.APN, p.GSM.Username, p.GSM.Password).c_str());
        sum += BrevikCommand(FormatAddress("BREVIK,IPSET,%s,%d,,", address, port).c_str());
        sum += BrevikCommand(Format("BREVIK,USER,%s:%s", user, password).c_str());
        sum += BrevikCommand("BREVIK,SAVECONFIG");
        if (sum == 0) {
            // Only changed settings cost the reset and the minute of waiting after it.
            if (readAll == 1) {
                Host().UpdateWaitText(L"Activating changes");
                sum += BrevikCommand("BREVIK,RESET,ON");
                if (sum == 0) {
                    Sleep(60000);
                    if (!server)
                        sum += BrevikCommand("BREVIK,CLOSE");
                }
            }
            if (sum == 0) {
                sum += waitForSignal();
                // Server mode connects right away. For NTRIP the connection is left to
                // SetBrevikModemNtrip, which knows the mountpoint.
                if (server)
                    sum += BrevikCommand("BREVIK,OPEN");
            }
        }
    }
    EndBrevikDialogue(saved);
    return sum == 0 ? 1 : 0;
}

// Reports 1 whether or not the modem confirmed the close.
int G2Base::CloseBrevikModem()
{
    PortState saved;
    BeginBrevikDialogue(saved);
    BrevikCommand("BREVIK,CLOSE");
    EndBrevikDialogue(saved);
    return 1;
}

// Fetches the caster's source table: a connection without a mountpoint makes an NTRIP caster send
// its list.
int G2Base::SetBrevikModemServer()
{
    if (!m_profile)
        return 0;
    const structProfileG2& p = *m_profile;
    PortState saved;
    BeginBrevikDialogue(saved);
    int sum = BrevikCommand("BREVIK,CLOSE");
    if (sum == 0) {
        sum += BrevikCommand(FormatAddress("BREVIK,IPSET,%s,%d,,", p.NTRIP.IPAddress, p.NTRIP.Port).c_str());
        sum += BrevikCommand("BREVIK,SAVECONFIG");
        // Raised only around OPEN. Set any earlier, it would keep ParseModemTextReply from
        // accepting the plain ",OK" of IPSET and SAVECONFIG.
        m_sourcetablePending.store(1);
        sum += BrevikCommand("BREVIK,OPEN", 45);
        m_sourcetablePending.store(0);
        if (sum == 0)
            sum += BrevikCommand("BREVIK,CLOSE");
    }
    EndBrevikDialogue(saved);
    return sum == 0 ? 1 : 0;
}

// With a null or empty mountpoint it only closes the connection, and returns 1 if that worked.
// Otherwise it connects to the stream and, unlike SetBrevikModemServer, leaves the connection
// open.
int G2Base::SetBrevikModemNtrip(const char* mountpoint, int uploadPosition)
{
    if (!m_profile)
        return 0;
    const structProfileG2& p = *m_profile;
    PortState saved;
    BeginBrevikDialogue(saved);
    int sum = BrevikCommand("BREVIK,CLOSE");
    if (sum == 0 && mountpoint && *mountpoint) {
        sum += BrevikCommand(FormatAddress("BREVIK,IPSET,%s,%d,%s", p.NTRIP.IPAddress, p.NTRIP.Port, mountpoint).c_str());
        if (uploadPosition == 1) {
            const std::string command = GgaCommand(*this);
            sum += BrevikCommand("BREVIK,USEGGA,ON,10");
            sum += SendCommand(command.c_str(), static_cast<int>(command.size()), -1, 1, 1000);
        } else {
            sum += BrevikCommand("BREVIK,USEGGA,OFF");
            // Empties the stored position. Neither this result nor that of SAVECONFIG counts
            // towards sum.
            BrevikCommand("BREVIK,GGA,\"\"");
        }
        BrevikCommand("BREVIK,SAVECONFIG");
        // Until it is cleared, OPEN succeeds on the caster's own acceptance and not on the modem's
        // ",OK".
        m_casterConnectPending.store(1);
        sum += BrevikCommand("BREVIK,OPEN", 60);
        m_casterConnectPending.store(0);
    }
    EndBrevikDialogue(saved);
    return sum == 0 ? 1 : 0;
}
