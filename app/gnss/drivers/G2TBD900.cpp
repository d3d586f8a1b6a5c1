// The data-collector-packet receiver driver: packets, connection, outputs,
// rover and base, the module link and the correction links of the four
// model families.
#include "app/gnss/drivers/G2TBD900.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/totalstation/GPSSerial.h"

namespace {

constexpr int kPacketBuffer = 2000;

bool IsModemFrameModel(unsigned m)
{
    switch (m) {
    case 0x30001:
    case 0x30002:
    case 0x30003:
    case 0x10000001:
    case 0x80030001:
    case 0x80030004:
    case 0x80040001:
    case 0x80100001:
    case 0x80110001:
    case 0x80110002:
        return true;
    default:
        return false;
    }
}

}  // namespace

G2TBD900::G2TBD900(CGPSConfig* profiles) : G2Base(profiles) {}

G2TBD900::~G2TBD900() { Shutdown(); }

// Sorts a model code into the family that decides how commands are framed. Neighbouring codes can
// differ: 0x10000001 is ModemFrame, 0x10000002 is Module. Unlisted codes become Other.
G2TBD900::Family G2TBD900::FamilyOf(unsigned m)
{
    if (m == 0x20002 || m == 0x20004)
        return Family::ModemPacket;
    if (IsModemFrameModel(m))
        return Family::ModemFrame;
    if (m == 0x10000002 || m == 0x80000001)
        return Family::Module;
    if (m == 0x30020)
        return Family::Plain;
    return Family::Other;
}

// ---------------------------------------------------------------------------
// Packets.

int G2TBD900::BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count,
                          bool withHeader, int subType) const
{
    // Declared outside the if because data may still point here when dcp::BuildPacket reads it.
    unsigned char record[8];
    // A call without data gets a default output record for m_outputPort and subType. A caller that
    // wants a truly empty packet must pass subType 255, as Identify does.
    if (count == 0 && subType != 255) {
        const unsigned char r[8] = {7, 6, 10, static_cast<unsigned char>(m_outputPort), 3, 0,
                                    static_cast<unsigned char>(subType), 0};
        std::memcpy(record, r, sizeof r);
        data = record;
        count = sizeof record;
    }
    return dcp::BuildPacket(out, size, type, data, count, withHeader);
}

// Success is 0 here, while most other methods of this driver return 1 for it, so callers compare
// the result with 0.
int G2TBD900::SendPacket(int type, const unsigned char* data, int count, bool withHeader, int subType,
                         int waitSeconds)
{
    if (count >= 256)
        return 1;
    unsigned char packet[kPacketBuffer];
    const int n = BuildPacket(packet, sizeof packet, type, data, count, withHeader, subType);
    if (n == 0)
        return 1;
    // ModemPacket receivers take the finished packet as the data of a code 11 modem packet. That
    // call reports success as 1, so the result is turned round.
    if (GetFamily() == Family::ModemPacket)
        return SendModemPacket(11, packet, n, waitSeconds, nullptr, nullptr) == 1 ? 0 : 1;
    return SendCommand(reinterpret_cast<const char*>(packet), n, waitSeconds, 3, 1000);
}

int G2TBD900::ModemPacket(int code, std::initializer_list<unsigned char> data)
{
    const unsigned char* bytes = data.size() ? data.begin() : nullptr;
    return SendModemPacket(code, bytes, static_cast<int>(data.size()), -1, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Connection and outputs.

int G2TBD900::Identify()
{
    // Framing comes first, because the answers to the commands below must already be split at the
    // 0x03 terminator.
    GetPort().SetFrameMode(16, 0);
    GetPort().SetTerminators("\x03");
    const unsigned m = static_cast<unsigned>(m_modelCode);
    if (m == 0x10000001) {
        const unsigned char five = 5;
        SendModemFrame(59, &five, 1);
    } else if (GetFamily() == Family::ModemFrame) {
        const unsigned char zero = 0;
        SendModemFrame(53, &zero, 1);
    }
    StopOutputs();
    // StopOutputs has just raised the counter. Zeroing it gives later stop and start pairs a known
    // starting point, whatever an earlier connection left behind.
    m_stopCount = 0;
    if (m == 0x20004)
        return SendModemPacket(1, nullptr, 0, -1, nullptr, nullptr) == 1 ? 1 : 0;
    return SendPacket(6, nullptr, 0, false, 255) == 0 ? 1 : 0;
}

// Type 4 needs the mode text ROVER and type 16 needs BASE; other types are not checked. Initialize
// queries the receiver first, so that the text compared here is current.
void G2TBD900::WorkModeCheck(bool switchMode)
{
    CString mode;
    {
        // The lock covers only the copy, so it is not held while a frame is sent or a message is
        // set.
        auto lock = WorkLock();
        mode = Work().hardware.infoTexts[3];
    }
    const UINT type = Host().InstrumentType();
    if (type == 4 && mode != L"ROVER") {
        if (switchMode) {
            const unsigned char zero = 0;
            SendModemFrame(61, &zero, 1);
            Host().SetWaitError(L"The instrument is in an incorrect work mode. Kestrova has switched the work mode to "
                                L"rover and now the instrument needs to be power cycled (off/on) to complete the "
                                L"process. Please consult the instrument documentation for more information.");
        } else {
            Host().SetWaitError(L"The instrument is in an incorrect work mode. Please consult the instrument "
                                L"documentation for information on how to switch the work mode to rover.");
        }
    } else if (type == 16 && mode != L"BASE") {
        if (switchMode) {
            const unsigned char one = 1;
            SendModemFrame(61, &one, 1);
            Host().SetWaitError(L"The instrument is in an incorrect work mode. Kestrova has switched the work mode to "
                                L"base station and now the instrument needs to be power cycled (off/on) to complete "
                                L"the process. Please consult the instrument documentation for more information.");
        } else {
            Host().SetWaitError(L"The instrument is in an incorrect work mode. Please consult the instrument "
                                L"documentation for information on how to switch the work mode to base station.");
        }
    }
}

int G2TBD900::Initialize()
{
    CGPSSerial& port = GetPort();
    // The inactivity check stays off during the whole setup and is switched on again as the last
    // step. A return added in between would leave it off.
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(16, 0);
    port.SetTerminators("\x03");
    SendPacket(74, nullptr, 0, false, 255);
    // This stop is left open on purpose of the counter: if it goes from 0 to 1, the stop in a
    // ModemFrame query makes it 2, and the matching start only lowers it to 1 without sending.
    StopOutputs();
    SetAntenna();
    SetElevationMask(m_elevationMask);
    const unsigned m = static_cast<unsigned>(m_modelCode);
    if (m == 0x20002 || m == 0x20004) {
        SendModemPacket(26, nullptr, 0, -1, nullptr, nullptr);
        if (m == 0x20004 && Host().InstrumentType() == 4) {
            // Clears only the bit with value 2 in linkModes, for model 0x20004 used as a rover;
            // the other link modes stay as they are.
            if (GetConfig())
                GetConfig()->GetModel().linkModes &= ~2u;
        }
    } else if (m == 0x30001 || m == 0x80030001 || m == 0x80040001 || m == 0x80100001) {
        QueryReceiverInfo();
        WorkModeCheck(true);
    } else if (m == 0x10000001) {
        QueryReceiverInfo();
        WorkModeCheck(false);
    } else {
        QueryReceiverInfo();
    }
    port.SetInactivityCheck(1);
    return 1;
}

int G2TBD900::PowerOff(int /*switchOff*/) { return StopOutputs() == 1 ? 1 : 0; }

int G2TBD900::SetAntenna()
{
    PauseModemLink(0);
    // Settings records start with a kind byte and a count of the bytes that follow: 12 here, so 14
    // in all. The value sent is 0.0 because StartBaseAt adds the antenna height to the position
    // itself.
    unsigned char r[14] = {8, 12};
    dcp::PutBeDouble(r + 2, 0.0);
    r[13] = 0xFF;
    SendSettings(r, sizeof r);
    PauseModemLink(1);
    return 1;
}

int G2TBD900::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    // The profile's mask wins and the argument is only the fallback: with 10 passed and 15 in the
    // profile, 15 is sent and stored.
    const int m = profile ? profile->CurrentTolerance().SVElevation : degrees;
    PauseModemLink(0);
    const unsigned char a[3] = {10, 1, 0};
    const unsigned char b[13] = {10, 1, 0, 1, 8, static_cast<unsigned char>(m), 1, 99, 0, 0, 0, 0, 0};
    const int first = SendSettings(a, sizeof a);
    const int second = SendSettings(b, sizeof b);
    PauseModemLink(1);
    // Checked only after both records are sent and PauseModemLink(1) is called, so a failure
    // cannot skip that call. The stored masks change only when both records succeeded.
    if (first != 0 || second != 0)
        return 0;
    m_currentMask = m;
    m_elevationMask = m;
    return 1;
}

int G2TBD900::QueryReceiverInfo()
{
    int failures = 0;
    switch (GetFamily()) {
    case Family::ModemPacket:
        StopOutputs();
        // Each comparison adds 0 or 1, so a failed code does not stop the remaining queries, and
        // one failure is enough to fail the whole query.
        for (int code : {1, 2, 17, 18, 3, 4, 5})
            failures += SendModemPacket(code, nullptr, 0, -1, nullptr, nullptr) != 1;
        StartOutputs();
        break;
    case Family::ModemFrame:
        StopOutputs();
        failures += SendModemFrame(52, nullptr, 0) != 1;
        failures += SendModemFrame(62, nullptr, 0) != 1;
        StartOutputs();
        break;
    case Family::Plain:
        failures += SendPacket(6, nullptr, 0, false, 255) != 0;
        break;
    case Family::Module: {
        G2Internet& internet = GetInternet();
        // Frame mode 512 makes ParseMessage hand every frame to the module parser. Mode 16 must
        // therefore be back before StartOutputs, whose answers are ordinary packets. With a live
        // internet connection the outputs are neither stopped nor restarted.
        internet.SetPaused(1);
        const bool connected = internet.IsConnected() == 1;
        if (!connected)
            StopOutputs();
        GetPort().SetFrameMode(512, 0);
        failures += QueryModule(nullptr) != 1;
        GetPort().SetFrameMode(16, 0);
        if (!connected)
            StartOutputs();
        internet.SetPaused(0);
        break;
    }
    case Family::Other:
        return 1;
    }
    if (failures) {
        {
            // After any failure the hardware data is cleared, so a partial answer is not shown as
            // complete. The lock ends before PublishData is called.
            auto lock = WorkLock();
            Work().hardware.Clear();
        }
        PublishData(0);
        return 0;
    }
    return 1;
}

int G2TBD900::StartOutputs()
{
    int result = 1;
    // Stops and starts nest, and only the outermost start sends. At a count of 2 nothing goes out
    // and the count falls to 1; the next call sends and brings it to 0. A skipped start returns 1.
    if (m_stopCount <= 1) {
        static const unsigned char kTypes[9] = {1, 6, 8, 9, 11, 12, 34, 35, 2};
        // Nine records of 8 bytes fill the 72 exactly, so a new entry in kTypes also needs a
        // larger buffer and loop bound.
        unsigned char records[72];
        for (int i = 0; i < 9; ++i) {
            const unsigned char r[8] = {7, 6, 10, static_cast<unsigned char>(m_outputPort), 3, 0, kTypes[i], 0};
            std::memcpy(records + 8 * i, r, sizeof r);
        }
        result = SendSettings(records, sizeof records, 1) == 0 ? 1 : 0;
        PauseModemLink(1);
    }
    // The count falls even if sending failed, and a surplus start cannot take it below 0.
    m_stopCount = std::max(0, m_stopCount - 1);
    return result;
}

int G2TBD900::StopOutputs()
{
    // Model 0x20004 leaves before the counter is raised, so its starts are not held back by
    // earlier stops.
    if (static_cast<unsigned>(m_modelCode) == 0x20004)
        return 1;
    // There is no matching PauseModemLink(1) in this method; StartOutputs makes that call when it
    // sends its records.
    PauseModemLink(0);
    const unsigned char r[6] = {7, 4, 255, static_cast<unsigned char>(m_outputPort), 0, 0};
    const int status = SendSettings(r, sizeof r);
    // Raised whether or not the command succeeded, so that every stop can be paired with one
    // start.
    ++m_stopCount;
    return status == 0 ? 1 : 0;
}

int G2TBD900::GetLinkInfoItems() { return Host().InstrumentType() == 16 ? 0 : 96; }

// ---------------------------------------------------------------------------
// Rover and base.

unsigned char G2TBD900::RoverLinkByte(int port, int linkKind)
{
    // The low four bits are 2 in every result, and port and link kind choose only the high four.
    // Port 1 singles out kind 4 alone, so kind 8 gives 0x02 there but 0x22 on another port.
    if (port == 1)
        return linkKind == 4 ? 0x82 : 0x02;
    switch (linkKind) {
    case 4:
        return 0x12;
    case 8:
        return 0x22;
    case 1024:
        return 0x42;
    default:
        return 0x02;
    }
}

unsigned char G2TBD900::FormatByte(int format)
{
    // Formats 4 and 8 share one value for the rover. StartBaseAt uses its own mapping, which keeps
    // them apart as 2 and 3, so the two must not be merged.
    switch (format) {
    case 2:
        return 1;
    case 4:
    case 8:
        return 2;
    default:
        return 0;
    }
}

int G2TBD900::SetRoverMode(int format)
{
    const structProfileG2* profile = GetProfile();
    const unsigned m = static_cast<unsigned>(m_modelCode);
    if (GetFamily() == Family::ModemPacket) {
        StopOutputs();
        int result = 1;
        // Format -1 means no corrections: a ModemPacket receiver then gets no link command, and
        // its outputs are only stopped and restarted.
        if (format != -1 && profile) {
            const unsigned char d[5] = {
                RoverLinkByte(profile->Correction.Port.m_port, profile->Correction.Mode), FormatByte(format), 255,
                static_cast<unsigned char>(profile->CurrentTolerance().SVElevation), 99};
            result = SendModemPacket(8, d, 5, -1, nullptr, nullptr) == 1 ? 1 : 0;
            // Blocks the caller for 13 seconds, also after a failed command, before the outputs
            // are started again.
            Sleep(13000);
        }
        StartOutputs();
        return result;
    }
    const bool listed = (GetFamily() == Family::ModemFrame && m != 0x10000001) || GetFamily() == Family::Module ||
                        GetFamily() == Family::Plain;
    // These models need a command only for -1, which switches off the second port's outputs. For
    // other formats the method returns 1 without sending anything.
    if (listed && format == -1) {
        const unsigned char r[6] = {7, 4, 255, static_cast<unsigned char>(m_secondPort), 0, 0};
        return SendSettings(r, sizeof r) == 0 ? 1 : 0;
    }
    return 1;
}

// The caller supplies at least 39 bytes and passes degrees, which are stored as radians. The id is
// written three times: id 300 becomes the text 00000300, the 16-bit value 300 and the low byte 44.
void G2TBD900::BuildReferenceRecord(unsigned char* r, double latitude, double longitude, double height, int id) const
{
    std::memset(r, 0, 39);
    r[0] = 3;
    r[1] = 37;
    char text[24];
    std::snprintf(text, sizeof text, "%08d", id);
    // Copies eight characters without the zero byte; the field ends where the latitude begins.
    std::memcpy(r + 4, text, 8);
    dcp::PutBeDouble(r + 12, latitude * dcp::kDegToRad);
    dcp::PutBeDouble(r + 20, longitude * dcp::kDegToRad);
    dcp::PutBeDouble(r + 28, height);
    PutUInt16(r, 36, static_cast<unsigned>(id) & 0xFFFF, 1);
    r[38] = static_cast<unsigned char>(id & 0xFF);
}

int G2TBD900::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2TBD900::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const CGPSConfig* config = GetConfig();
    const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const int format = profile->Correction.Message;
    const int port = profile->Correction.Port.m_port;
    const int kind = profile->Correction.Mode;
    const unsigned m = static_cast<unsigned>(m_modelCode);
    if (GetFamily() == Family::ModemPacket) {
        StopOutputs();
        Sleep(1000);
        unsigned char r[35] = {};
        r[0] = format == 1 ? 0 : format == 4 ? 2 : format == 8 ? 3 : 1;
        r[1] = static_cast<unsigned char>(stationId & 0xFF);
        // The nine characters fill bytes 2 to 10 exactly, up to the latitude at 11, and the
        // string's zero byte is left out.
        std::memcpy(r + 2, " Base    ", 9);
        dcp::PutBeDouble(r + 11, latitude * dcp::kDegToRad);
        dcp::PutBeDouble(r + 19, longitude * dcp::kDegToRad);
        // The antenna height is added here, so a position read back from the receiver refers to
        // the raised point.
        dcp::PutBeDouble(r + 27, height + antenna);
        const int record = SendModemPacket(114, r, sizeof r, -1, nullptr, nullptr);
        StopOutputs();
        const unsigned char link = port == 1 ? (kind == 8 ? 0x01 : 0x81) : (kind == 8 ? 0x21 : 0x11);
        const int linked = SendModemPacket(8, &link, 1, -1, nullptr, nullptr);
        Sleep(5000);
        StartOutputs();
        return record == 1 && linked == 1 ? 1 : 0;
    }
    const bool listed = (GetFamily() == Family::ModemFrame && m != 0x10000001) || GetFamily() == Family::Module;
    // Models outside the list return 1 with nothing sent. Plain is among them, although
    // SetRoverMode does handle that family.
    if (!listed)
        return 1;
    const unsigned char off[6] = {7, 4, 255, static_cast<unsigned char>(m_secondPort), 0, 0};
    unsigned char reference[39];
    BuildReferenceRecord(reference, latitude, longitude, height + antenna, stationId);
    int type = 0, message = 0;
    switch (format) {
    case 1:
        type = 3;
        // Only the values 1, 2 and 4 select a message: format 1 with MsgRTCM 2 gives type 3 and
        // message 10.
        message = profile->Correction.MsgRTCM == 1   ? 9
                  : profile->Correction.MsgRTCM == 2 ? 10
                  : profile->Correction.MsgRTCM == 4 ? 11
                                                     : 0;
        break;
    case 2:
        type = 3;
        message = 33;
        break;
    case 4:
        type = 2;
        message = 2;
        break;
    case 8:
        type = 2;
        message = 0;
        break;
    default:
        break;
    }
    const unsigned char output[10] = {7, 8, static_cast<unsigned char>(type), static_cast<unsigned char>(m_secondPort),
                                      3, 0, static_cast<unsigned char>(message), 0, 0, 0};
    // The second port is silenced first, then the reference position is set, and only then does
    // the new output start. All three records are sent even if one fails.
    int failures = SendSettings(off, sizeof off) != 0;
    failures += SendSettings(reference, sizeof reference) != 0;
    failures += SendSettings(output, sizeof output) != 0;
    return failures == 0 ? 1 : 0;
}

int G2TBD900::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    // Other families report success without touching the outputs, so callers should set the three
    // values beforehand.
    if (GetFamily() != Family::ModemPacket)
        return 1;
    unsigned char reply[kCommandSize];
    int length = 0;
    // The exact length protects the reads below: the last double starts at 31 and ends before 39.
    // Each offset is 4 higher than in the record StartBaseAt sends.
    if (SendModemPacket(114, nullptr, 0, -1, reply, &length) != 1 || length != 40)
        return 0;
    if (latitude)
        *latitude = dcp::BeDouble(reply + 15) * dcp::kRadToDeg;
    if (longitude)
        *longitude = dcp::BeDouble(reply + 23) * dcp::kRadToDeg;
    if (height)
        *height = dcp::BeDouble(reply + 31);
    return 1;
}

// ---------------------------------------------------------------------------
// The parser.

int G2TBD900::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(frame);
    // The port's frame mode, not the frame's content, picks the parser, so QueryReceiverInfo must
    // switch modes around its module query.
    if (GetPort().GetFrameMode() == 512)
        return ParseModuleFrame(p, length, status);
    if (p[0] == dcp::kAck) {
        status = 0;
        return 1;
    }
    if (p[0] != dcp::kStx) {
        status = 1;
        return 1;
    }
    // Must pass before the type in p[2] and the data count in p[3] are used.
    if (!dcp::IsPacket(p, length))
        return 0;
    const int n = p[3];
    G2Data& w = Work();
    switch (p[2]) {
    case 7:
        // The data starts at byte 4, so 31 data bytes reach up to byte 35, just where the last of
        // the three 5-byte texts ends.
        if (n >= 31 && static_cast<unsigned>(m_modelCode) == 0x30020) {
            w.hardware.infoTexts[0] = CSurveyUtility::AnsiToString(frame + 12, 8);
            w.hardware.infoTexts[1] = CSurveyUtility::AnsiToString(frame + 4, 8);
            for (int i = 0; i < 3; ++i)
                w.hardware.infoTexts[2 + i] = CSurveyUtility::AnsiToString(frame + 20 + 5 * i, 5);
            PublishData(0);
        }
        status = 0;
        return 1;
    case 75:
        // Byte 10 of the frame is the seventh data byte, so shorter data cannot hold the port.
        if (n < 7)
            return 0;
        // The reply counts ports from one more than the stored value: 3 is kept as 2. Later output
        // records carry the stored number.
        m_outputPort = p[10] - 1;
        PublishData(0);
        status = 0;
        return 1;
    case 64:
        // Pages are collected until AddPage returns 1. The report is decoded before Reset because
        // the decoder reads the collected buffer, and the method returns 0 even for a complete
        // report.
        if (m_report.AddPage(p + 4, n) == 1) {
            dcp::DecodeGsofReport(*this, dcp::GsofFlavour::TBD900, m_report.Data(), m_report.Size(), status);
            m_report.Reset();
        }
        return 0;
    default:
        status = 1;
        return 0;
    }
}
