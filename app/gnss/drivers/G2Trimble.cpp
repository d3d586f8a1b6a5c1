// The brand-0x8000000 receiver driver: operations and packet parser.
#include "app/gnss/drivers/G2Trimble.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"

namespace {

// Holds one packet of up to 255 data bytes with its headers. BuildPacket returns 0 when the packet
// does not fit, and SendPacket then gives up with 1.
constexpr int kPacketBuffer = 2000;
// One directory entry: a flag byte, 12 name characters from byte 1, a big-endian size at byte 15
// and a big-endian time at byte 19. ParseDirectoryPage reads no other bytes of it.
constexpr int kEntrySize = 31;

// A number written as decimal text in count bytes of p.
double TextNumber(const unsigned char* p, int count)
{
    // Text fields in a packet follow one another without a terminator, so the digits are copied
    // out first. The zero fill and the cap of 15 leave at least one zero byte for atof. Text that
    // is no number gives 0.
    char text[16] = {};
    std::memcpy(text, p, static_cast<size_t>(count < 15 ? count : 15));
    return std::atof(text);
}

}  // namespace

G2Trimble::G2Trimble(CGPSConfig* profiles) : G2Base(profiles) {}

// Shutdown runs here because the overrides and members of this class still exist at this point;
// once the base destructor runs, virtual calls no longer reach them.
G2Trimble::~G2Trimble() { Shutdown(); }

int G2Trimble::BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count,
                           bool withHeader, int subType) const
{
    unsigned char record[10];
    // Without data, a subType other than 255 stands for one 10-byte output-message record, with
    // subType at byte 6 and the current output port at byte 3. Passing 255 keeps the packet empty,
    // which is what plain queries such as types 6, 8 and 74 need.
    if (count == 0 && subType != 255) {
        const unsigned char r[10] = {7, 8, 10, static_cast<unsigned char>(m_outputPort), 3, 0,
                                     static_cast<unsigned char>(subType), 0, 0, 0};
        std::memcpy(record, r, sizeof r);
        // data now points at the local record, so the packet has to be built before this function
        // returns.
        data = record;
        count = sizeof record;
    }
    return dcp::BuildPacket(out, size, type, data, count, withHeader);
}

int G2Trimble::SendPacket(int type, const unsigned char* data, int count, bool withHeader, int subType,
                          int waitSeconds)
{
    // The packet has a single length byte (the parser reads it as p[3]), so 255 data bytes are the
    // most it can describe. A longer block is refused before anything is sent.
    if (count >= 256)
        return 1;
    unsigned char packet[kPacketBuffer];
    const int n = BuildPacket(packet, sizeof packet, type, data, count, withHeader, subType);
    if (n == 0)
        return 1;
    return SendCommand(reinterpret_cast<const char*>(packet), n, waitSeconds, 3, 1000);
}

// The framing is set before the first send, so that the replies are already cut at the 0x03 that
// ends a packet. The result depends on packet 111 alone; a failed StopOutputs does not matter.
int G2Trimble::Identify()
{
    GetPort().SetFrameMode(16, 0);
    GetPort().SetTerminators("\x03");
    StopOutputs();
    return SendPacket(111, nullptr, 0, false, 255) == 0 ? 1 : 0;
}

// The inactivity check is off while the outputs are stopped, since the link can then be silent for
// longer than the period set here, and goes back on as the last step. The individual settings are
// not checked: the result is 1 even if the receiver refuses one.
int G2Trimble::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    port.SetPostWriteDelay(0.0, 0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(16, 0);
    port.SetTerminators("\x03");
    StopOutputs();
    SetDynamicsMode(1, 1);
    SetAntenna();
    SetElevationMask(m_elevationMask);
    port.SetInactivityCheck(1);
    return 1;
}

// Both parts are tried when switchOff is 1, and the result is 1 only if both were accepted. Any
// other switchOff value just stops the outputs and returns that result.
int G2Trimble::PowerOffReceiver(int switchOff)
{
    const int stopped = StopOutputs();
    if (switchOff != 1)
        return stopped;
    const unsigned char zero = 0;
    const int off = SendPacket(90, &zero, 1, false, 255) == 0;
    return stopped == 1 && off ? 1 : 0;
}

int G2Trimble::SetAntenna()
{
    // In these settings records the first byte is the type and the second counts the bytes after
    // it: 12 here for a record of 14. A record that changes size needs its second byte changed
    // too. The height sent is 0.0 because this class applies the antenna height itself: the parser
    // subtracts it from type 49 positions and StartCorrections adds it to the reference height.
    unsigned char r[14] = {8, 12};
    dcp::PutBeDouble(r + 2, 0.0);
    r[13] = 0xFF;
    SendSettings(r, sizeof r);
    return 1;
}

// The mask of the profile's current tolerance wins over the argument, which counts only when there
// is no profile. Initialize relies on this when it passes the last stored mask.
int G2Trimble::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    SendElevationMask(profile ? profile->CurrentTolerance().SVElevation : degrees);
    return 1;
}

int G2Trimble::SendElevationMask(int degrees)
{
    const unsigned char r[8] = {1, 6, static_cast<unsigned char>(degrees), 0, 0xFF, 0, 0, 0};
    if (SendSettings(r, sizeof r) != 0)
        return 0;
    // Both copies change only after the receiver accepts the record, so a refused mask leaves the
    // old values. m_elevationMask is also what StartLogging uses when there is no profile.
    m_currentMask = degrees;
    m_elevationMask = degrees;
    return 1;
}

// The second query is sent even if the first fails, so one lost reply does not also cost the
// other's data. The parser fills the hardware texts from packets of type 7 and 9.
int G2Trimble::QueryReceiverInfo()
{
    const int identity = SendPacket(6, nullptr, 0, false, 255);
    const int status = SendPacket(8, nullptr, 0, false, 255);
    return identity == 0 && status == 0 ? 1 : 0;
}

// Sends nine output records in one settings packet, so they are accepted or refused together.
// Record i starts at byte 10 * i, and 90 bytes stay below SendPacket's limit of 256. A new type
// needs the array, the buffer and the loop bound changed together; 25 records are the most that
// fit.
int G2Trimble::StartOutputs()
{
    static const unsigned char kTypes[9] = {0, 1, 6, 8, 9, 11, 12, 14, 2};
    unsigned char records[90];
    for (int i = 0; i < 9; ++i) {
        const unsigned char r[10] = {7, 8, 10, static_cast<unsigned char>(m_outputPort), 3, 0, kTypes[i], 0, 0, 0};
        std::memcpy(records + 10 * i, r, sizeof r);
    }
    return SendSettings(records, sizeof records) == 0 ? 1 : 0;
}

int G2Trimble::StopOutputs() { return SendPacket(100, nullptr, 0, true, 0) == 0 ? 1 : 0; }

int G2Trimble::SetDynamicsMode(int mode, int apply)
{
    // Mode 1 is sent as 0 and any other mode as 1. With apply other than 1 nothing is sent.
    if (apply == 1) {
        const unsigned char r[3] = {10, 1, static_cast<unsigned char>(mode == 1 ? 0 : 1)};
        SendSettings(r, sizeof r);
    }
    return 0;
}

int G2Trimble::QueryMemory() { return SendPacket(74, nullptr, 0, false, 255) == 0 ? 1 : 0; }

int G2Trimble::ListLogFiles()
{
    const unsigned char d[2] = {1, 0};
    return SendPacket(156, d, 2, false, 255) == 0 ? 1 : 0;
}

// The list is read only after ListLogFiles reports success, which the parser signals on the last
// directory page. On failure name is left untouched.
int G2Trimble::GetCurrentLogFile(CString& name)
{
    const int listed = ListLogFiles();
    if (listed == 1)
        GetFileList().GetCurrentFile(name);
    return listed;
}

int G2Trimble::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)fileName, (void)format;
    const structProfileG2* profile = GetProfile();
    // A fixed record of 33 bytes: the elevation mask at byte 4, the logging interval in
    // milliseconds at 5 and 6, and eight blanks at 25 to 32. Bytes not set here are zero. The file
    // name and format arguments have no effect.
    unsigned char r[33] = {6, 1, 0, 0};
    r[4] = static_cast<unsigned char>(profile ? profile->CurrentTolerance().SVElevation : m_elevationMask);
    PutUInt16(r, 5, static_cast<unsigned>(RateToMilliseconds(rateCode)), 1);
    r[23] = 1;
    std::memset(r + 25, ' ', 8);
    const int result = SendPacket(76, r, sizeof r, false, 255) == 0 ? 1 : 0;
    // The pause follows a refused start as well, so each call takes at least two seconds.
    Sleep(2000);
    return result;
}

int G2Trimble::StopLogging()
{
    const unsigned char zero = 0;
    return SendPacket(77, &zero, 1, false, 255) == 0 ? 1 : 0;
}

// Only kind 1 is sent; any other returns 0 with no traffic. The record is 87 bytes: the point name
// blank-padded in 0 to 54, 'V' at 58, the first 8 characters of the name again at 59 to 66, and
// the description in the last 20. Null texts count as empty.
int G2Trimble::SendOccupationEvent(int kind, const char* pointId, const char* description)
{
    if (kind != 1)
        return 0;
    unsigned char r[87] = {};
    std::memset(r, ' ', 55);
    std::memset(r + 59, ' ', 8);
    const std::string id = pointId ? pointId : "";
    const std::string text = description ? description : "";
    std::memcpy(r, id.data(), std::min<size_t>(id.size(), 55));
    r[58] = 'V';
    std::memcpy(r + 59, id.data(), std::min<size_t>(id.size(), 8));
    // The description ends at the record's last byte; a long one keeps its end.
    const size_t room = 87 - 67;
    // A description of 3 characters lands at bytes 84 to 86, and 67 to 83 stay zero. One of 25
    // characters keeps its last 20, from byte 67 on, and loses the first 5.
    const size_t keep = std::min(text.size(), room);
    std::memcpy(r + 87 - keep, text.data() + text.size() - keep, keep);
    // The result needs both packets accepted. The second is sent whatever the first returned, and
    // the dynamics mode is sent again afterwards without affecting the result.
    const int start = SendPacket(1, nullptr, 0, false, 255);
    const int event = SendPacket(3, r, sizeof r, false, 255);
    SetDynamicsMode(1, 1);
    return start == 0 && event == 0 ? 1 : 0;
}

int G2Trimble::DeleteLogFile(const char* name)
{
    const std::string n = name ? name : "";
    // Works on the list as it stands and does not fetch it first, so files missing from the list
    // are not deleted. A failure is counted and the loop goes on to the next file; an empty list
    // gives 1.
    if (n == "*") {
        G2DataFileList& files = GetFileList();
        int failures = 0;
        for (int i = 0; i < files.GetCount(); ++i) {
            const G2DataFile* f = files.GetAt(i);
            // The zero fill pads a name shorter than 12 characters, because the packet carries 12
            // bytes in any case.
            char fileName[13] = {};
            for (int k = 0; k < 12 && k < f->name.GetLength(); ++k)
                fileName[k] = static_cast<char>(f->name[k]);
            failures += SendPacket(160, reinterpret_cast<const unsigned char*>(fileName), 12, false, 255) != 0;
        }
        return failures == 0 ? 1 : 0;
    }
    // A single name has to be exactly 12 characters, the width of the packet's name field. A null
    // name becomes empty and ends here too.
    if (n.size() != 12)
        return 0;
    return SendPacket(160, reinterpret_cast<const unsigned char*>(n.data()), 12, false, 255) == 0 ? 1 : 0;
}

// The result is the fourth byte of the serial-port record in StartCorrections; 38400, for example,
// gives 5.
int G2Trimble::BaudCode(int baud)
{
    switch (baud) {
    case 2400:
        return 1;
    case 4800:
        return 2;
    case 19200:
        return 4;
    case 38400:
        return 5;
    case 57600:
        return 6;
    case 115200:
        return 7;
    default:
        return 0;
    }
}

int G2Trimble::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    CGPSSerial& port = GetPort();
    // The outputs stay stopped through the settings and pauses below, so the inactivity check is
    // off until they run again. StopCorrections then clears what an earlier start left on the
    // port.
    port.SetInactivityCheck(0);
    StopOutputs();
    StopCorrections();
    const structProfileG2* profile = GetProfile();
    // Mode 1 configures nothing on the port; like a missing profile, it goes straight to
    // restarting the outputs.
    if (profile && profile->Correction.Mode != 1) {
        const auto p = static_cast<unsigned char>(profile->Correction.Port.m_port);
        const unsigned char serial[8] = {2,
                                         6,
                                         p,
                                         static_cast<unsigned char>(BaudCode(static_cast<int>(profile->Correction.Port.m_baud))),
                                         profile->Correction.Port.m_parity,
                                         static_cast<unsigned char>(profile->Correction.Port.m_flowControl == 2 ? 1 : 0),
                                         0,
                                         0x72};
        SendSettings(serial, sizeof serial);
        if (profile->Correction.Mode == 4 && profile->Radio.Model == 1024) {
            const unsigned char route[2] = {static_cast<unsigned char>(p - 127),
                                            static_cast<unsigned char>(m_outputPort - 127)};
            SendPacket(132, route, 2, false, 255);
            const unsigned char channel[2] = {14, static_cast<unsigned char>(profile->Radio.Channel)};
            SendPacket(119, channel, 2, false, 255);
            const unsigned char four[2] = {4, 4};
            SendPacket(132, four, 2, false, 255);
        }
        if (task == 1) {
            unsigned char r16[8] = {16, 6};
            // Bytes 2 to 5 hold one big-endian number: 0x000186A0 is 100000.
            r16[2] = 0;
            r16[3] = 0x01;
            r16[4] = 0x86;
            r16[5] = 0xA0;  // 100000
            r16[6] = 0xFF;
            r16[7] = 0xFF;
            SendSettings(r16, sizeof r16);
            const unsigned char r25[5] = {25, 3, 255, 0, 0};
            SendSettings(r25, sizeof r25);
        } else if (task == 2) {
            const CGPSConfig* config = GetConfig();
            const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
            const int id = profile->Reference.ID;
            unsigned char r[39] = {3, 37};
            char idText[16];
            // The eight-character field takes the number with leading zeros: 42 becomes
            // "00000042". The same number follows in binary at bytes 36 and 37, cut to 16 bits,
            // and at 38, cut to 8 bits, so 300 ends as 44 there.
            std::snprintf(idText, sizeof idText, "%08d", id);
            std::memcpy(r + 4, idText, 8);
            // The profile keeps degrees and the record takes radians. The three doubles fill bytes
            // 12 to 35 without a gap, and the antenna height is added so that the height is that
            // of the antenna, not of the ground mark.
            dcp::PutBeDouble(r + 12, profile->Reference.Latitude * dcp::kDegToRad);
            dcp::PutBeDouble(r + 20, profile->Reference.Longitude * dcp::kDegToRad);
            dcp::PutBeDouble(r + 28, profile->Reference.Height + antenna);
            PutUInt16(r, 36, static_cast<unsigned>(id) & 0xFFFF, 1);
            r[38] = static_cast<unsigned char>(id & 0xFF);
            SendSettings(r, sizeof r);
            // Gives the receiver two seconds with the reference position before the correction
            // output is switched on.
            Sleep(2000);
            int outputType = 0, message = 0;
            // Picks the output type (byte 2) and message (byte 6) of the output record. Message 1
            // with MsgRTCM 2, for example, sends type 3 and message 0x12. An unlisted Message
            // value sends 0 for both.
            switch (profile->Correction.Message) {
            case 1:
                outputType = 3;
                message = profile->Correction.MsgRTCM == 1   ? 0x11
                          : profile->Correction.MsgRTCM == 2 ? 0x12
                          : profile->Correction.MsgRTCM == 4 ? 0x13
                                                             : 0x10;
                break;
            case 4:
                outputType = 2;
                message = 2;
                break;
            case 8:
                outputType = 2;
                message = 0;
                break;
            default:
                break;
            }
            const unsigned char out[10] = {7, 8, static_cast<unsigned char>(outputType), p, 3, 0,
                                           static_cast<unsigned char>(message), 0, 0, 0};
            SendSettings(out, sizeof out);
        }
    }
    Sleep(2000);
    StartOutputs();
    SetCorrectionState(2);
    port.SetInactivityCheck(1);
    return 1;
}

// Sends a record for each output type that StartCorrections can start, 3 and 2, with byte 4 at 0
// where the starting record has 3. The second goes out even if the first is refused. Without a
// profile the port is 0.
int G2Trimble::StopCorrections()
{
    const structProfileG2* profile = GetProfile();
    const auto p = static_cast<unsigned char>(profile ? profile->Correction.Port.m_port : 0);
    const unsigned char a[10] = {7, 8, 3, p, 0, 0, 3, 0, 0, 0};
    const unsigned char b[10] = {7, 8, 2, p, 0, 0, 0, 0, 0, 0};
    const int first = SendSettings(a, sizeof a);
    const int second = SendSettings(b, sizeof b);
    SetCorrectionState(0);
    return first == 0 && second == 0 ? 1 : 0;
}

int G2Trimble::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 20; }

void G2Trimble::ParseDirectoryPage(const unsigned char* p, int length)
{
    G2DataFileList& files = GetFileList();
    // p[3] counts the data bytes: one page byte at p[4], then the entries. Bit 0x80 of the page
    // byte means that more pages follow.
    const int n = p[3];
    const bool more = (p[4] & 0x80) != 0;
    // A listing starts with an empty list; its later pages add to it, so
    // that every page's files stay listed.
    if (p[4] == 0x80 || !m_directoryOpen)
        files.RemoveAll();
    m_directoryOpen = more;
    // A count of 63 gives (63 - 1) / 31 = 2 entries, at bytes 5 and 36. The test in the loop also
    // stops before the sum and end byte that close the frame: the second entry ends at 67, exactly
    // the limit for a frame of 69 bytes.
    const int entries = n >= 1 ? (n - 1) / kEntrySize : 0;
    for (int i = 0; i < entries; ++i) {
        const int at = 5 + kEntrySize * i;
        if (at + kEntrySize > length - 2)
            break;
        const unsigned char* e = p + at;
        // Entries with a 'D' as the tenth or twelfth name character are left out of the list.
        if (e[1 + 9] == 'D' || e[1 + 11] == 'D')
            continue;
        G2DataFile f;
        f.name = CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(e + 1), 12);
        f.size = static_cast<int>(dcp::Be32(e + 15) / 1000);
        // With week 0, the entry's time is taken as seconds counted from the start of GPS time.
        f.time = GpsWeekToDateTime(0, static_cast<double>(dcp::Be32(e + 19)));
        f.current = e[0] == 1 ? 1 : 0;
        files.AddFile(f);
    }
}

// A return of 1 ends the waiting command with status, 0 for accepted and 1 for refused. A return
// of 0 leaves it waiting, so unsolicited reports and unfinished listings have to return 0. Each
// case checks the data length n against the last byte it reads.
int G2Trimble::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(frame);
    G2Data& w = Work();
    // Bit 0x40 of the second byte marks corrections in use and gives age 0; otherwise the age is
    // -1.
    w.correction.age = length >= 2 && (p[1] & 0x40) ? 0.0 : -1.0;
    if (p[0] == dcp::kAck) {
        status = 0;
        return 1;
    }
    if (p[0] != dcp::kStx) {
        status = 1;
        return 1;
    }
    // The receiver's packets carry a sum; one that fails is a damaged
    // packet and must not set a position or complete a command.
    if (!dcp::IsPacket(p, length))
        return 0;
    const int n = p[3];
    const unsigned char* d = p + 4;  // the data field, n bytes
    switch (p[2]) {
    case 7:
        if (n < 31)
            return 0;
        w.hardware.infoTexts[0] = CSurveyUtility::AnsiToString(frame + 4, 8);
        w.hardware.infoTexts[1] = CSurveyUtility::AnsiToString(frame + 12, 8);
        // Three fields of five digits, in hundredths: "00512" is shown as 5.12. The last one ends
        // at p[34], hence the minimum of 31 data bytes.
        for (int i = 0; i < 3; ++i)
            w.hardware.infoTexts[2 + i].Format(L"%.2f", TextNumber(p + 20 + 5 * i, 5) * 0.01);
        PublishData(0);
        status = 0;
        return 1;
    case 9:
        if (n < 10)
            return 0;
        w.satellites.satellitesUsed = static_cast<int>(TextNumber(p + 6, 2));
        w.hardware.powerTexts[0].Format(L"%.0f%%", TextNumber(p + 11, 3));
        PublishData(0);
        status = 0;
        return 1;
    case 21:
        if (n < 11)
            return 0;
        // The seconds of the week come first in the packet and the week number after them, the
        // reverse of the argument order.
        w.position.time = GpsWeekToDateTime(static_cast<int>(TextNumber(p + 11, 4)), TextNumber(p + 4, 7));
        PublishData(0);
        status = 0;
        return 1;
    case 49: {
        if (n < 29)
            return 0;
        // The antenna height is subtracted, so the stored height is that of the ground point.
        // Without a configuration it is 0. This is the only case that publishes with 1.
        const CGPSConfig* config = GetConfig();
        const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        w.position.position.latitude = dcp::BeDouble(p + 9);
        w.position.position.longitude = dcp::BeDouble(p + 17);
        w.position.position.height = dcp::BeDouble(p + 25) - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = CGPSConfig::HeightL1;
        PublishData(1);
        status = 0;
        return 1;
    }
    case 64:
        // A report can span several packets. It is decoded once AddPage says that it is complete,
        // then reset so that the next one starts empty. Returning 0 keeps this stream from ending
        // a command that waits for another reply.
        if (m_report.AddPage(d, n) == 1) {
            dcp::DecodeGsofReport(*this, dcp::GsofFlavour::Trimble, m_report.Data(), m_report.Size(), status);
            m_report.Reset();
        }
        return 0;
    case 75: {
        if (n < 32)
            return 0;
        const int size = dcp::Be16(p + 33);
        G2DataFileList& files = GetFileList();
        files.SetMemorySize(size);
        // p[35] is the used share in percent: a size of 1000 with 25 there leaves 750 free.
        files.SetMemoryFree(static_cast<int>(size * (1.0 - p[35] * 0.01)));
        status = 0;
        return 1;
    }
    case 110: {
        const CString text = CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(d), n);
        int port = 0;
        // The output port comes from this reply, and the output records of StartOutputs and
        // BuildPacket carry it. Until such a packet has been read it is 0. If the field is no
        // number, the old port stays and the command is refused.
        if (GetFieldInt(text, 4, port)) {
            m_outputPort = port;
            status = 0;
        } else {
            status = 1;
        }
        return 1;
    }
    case 119:
        status = 0;
        return 1;
    case 157:
        if (n < 1)
            return 0;
        ParseDirectoryPage(p, length);
        // While more pages are to come the command keeps waiting; only the last page completes it.
        if (p[4] & 0x80)
            return 0;
        status = 0;
        return 1;
    default:
        status = 1;
        return 0;
    }
}
