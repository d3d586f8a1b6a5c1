// The CHC receiver's replies: board acknowledgements, battery, receiver and
// data-module information, and the GNSS board's forwarded output (GSOF
// packets, OEM-style binary logs, NMEA sentences).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2CHC.h"

namespace {

// Reads the two letters behind the leading $$, so the frame must hold at least four bytes.
bool IdIs(const unsigned char* f, const char* id) { return f[2] == id[0] && f[3] == id[1]; }

// Lists the commands for which a reply with the same two letters is itself the acknowledgement.
// ParseMessage looks at nothing else in such a frame once its checksum holds.
bool IsAckId(const char* id)
{
    static const char* const kIds[] = {"RK", "RM", "RZ", "FY", "SG", "SJ", "ST", "SW", "VR"};
    for (const char* k : kIds)
        if (id[0] == k[0] && id[1] == k[1])
            return true;
    return false;
}

const wchar_t* RadioName(int code)
{
    switch (code) {
    case 1:
        return L"CHC-FX909 (450-470MHz)";
    case 2:
        return L"CHC-FX589 (450-470MHz)";
    case 3:
        return L"CHC-FX589 (410-430MHz)";
    case 4:
        return L"CHC-FX589 (430-450MHz)";
    default:
        return L"Motorola Radio";
    }
}

// The ANSI text from p up to its first zero byte, at most max bytes.
CString TextAt(const unsigned char* p, int max)
{
    const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(max)));
    return CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// Discards the collected bytes but keeps the stream marker and the count of awaited messages,
// which ParseMessage handles itself.
void G2CHC::EndAssembly()
{
    m_fill = 0;
    std::memset(m_assembly, 0, sizeof m_assembly);
}

// Collects one message from several frames. The RG and RH streams share the buffer, so a change of
// marker discards what the other stream had left unfinished. After an overflow m_fill is 0, which
// is why the callers test it before they read the first byte.
void G2CHC::AppendStream(int marker, const unsigned char* data, int n)
{
    if (m_stream != marker)
        EndAssembly();
    m_stream = marker;
    if (m_fill + n > kAssemblySize) {
        // A stream that never reached its end: dropped whole, and the next
        // frame starts afresh.
        m_dropped.fetch_add(1);
        EndAssembly();
        return;
    }
    std::memcpy(m_assembly + m_fill, data, static_cast<size_t>(n));
    m_fill += n;
}

// Takes only packets of type 0x40. Each carries one page of a report: its payload starts at byte 4
// and byte 3 holds its length. The report is decoded when AddPage answers 1, and the pages are
// then reset so that the next report starts empty.
void G2CHC::DecodePacket()
{
    int status = 2;
    if (!dcp::IsPacket(m_assembly, m_fill))
        return;
    if (m_assembly[2] != 0x40)
        return;
    if (m_pages.AddPage(m_assembly + 4, m_assembly[3]) == 1) {
        dcp::DecodeGsofReport(*this, dcp::GsofFlavour::CHC, m_pages.Data(), m_pages.Size(), status);
        m_pages.Reset();
    }
}

// Expects a sentence that ends in CR LF; ParseMessage checks this before the call, so the
// subtraction below cannot go negative.
void G2CHC::DecodeSentence()
{
    // The sentence without CR LF; one whose checksum fails is dropped.
    const int n = m_fill - 2;
    if (n < 6 || G2Base::VerifyChecksum(reinterpret_cast<const char*>(m_assembly), n) != 1)
        return;
    const CString s = CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(m_assembly), n);
    CString id;
    GetField(s, 1, id);
    G2Data& w = Work();
    if (id == L"$GPGGA" || id == L"$GNGGA") {
        // The age of the corrections is taken from GGA for board kind 1 alone. A sentence with
        // fewer than 16 fields is left out as incomplete.
        if (CountFields(s) >= 16 && m_boardKind.load() == 1) {
            double age = 0.0;
            // An age of exactly 0 is stored as -1, which keeps it apart from a real age such as
            // 1.0.
            if (GetFieldDouble(s, 14, age))
                w.correction.age = age == 0.0 ? -1.0 : age;
            // Publishing happens even if the age field could not be read; the old age then stays.
            PublishData(0);
        }
    } else if (id.Find(L"GSA") == 3 || id.Find(L"GSV") == 3) {
        // Finding the letters at index 3 accepts different talkers, such as $GPGSV and $GLGSV. GSA
        // sentences are parsed but do not publish; that waits for a GSV sentence.
        if (ParseGsaGsv(s, 0) == 1 && id.Find(L"GSV") == 3)
            PublishData(0);
    }
}

// The reply code is the second payload byte and the values begin at the eighth, hence f[7] and
// f[13]. Returns 1 if the reply completes the waiting command, with status 0 for success. A reply
// of the wrong length or with an unknown code returns 0, so the command goes on waiting.
int G2CHC::ParseModuleReply(const unsigned char* f, int n, int& status)
{
    const int code = f[7];
    const unsigned char* v = f + 13;
    G2DataRadioConfig& radio = GetRadioConfig();
    switch (code) {
    case 99: {
        if (n != 13)
            return 0;
        const int s = v[0];
        // Indexed by the reported state. State 1 has no text, and states from 8 up are kept out by
        // the bounds test, so the displayed text then stays as it was.
        static const wchar_t* const kTexts[8] = {L"Initializing GSM",
                                                 nullptr,
                                                 L"Connecting to NTRIP caster",
                                                 L"Initializing TCP connection",
                                                 L"Connected to NTRIP caster",
                                                 L"Initializing PPP connection",
                                                 L"Initializing SIM card",
                                                 L"Waiting for signal"};
        if (s < 8 && kTexts[s])
            Host().UpdateWaitText(kTexts[s]);
        // A state other than the expected one still completes the command, but with status 1: the
        // modem has answered without having reached the state yet.
        status = s == m_expectedModemStatus ? 0 : 1;
        return 1;
    }
    // These replies carry no value that is used here; their arrival alone counts as success.
    case 43:
    case 82:
    case 86:
    case 87:
    case 88:
    case 89:
    case 93:
    case 94:
    case 95:
    case 96:
    case 102:
    case 105:
    case 107:
    case 109:
    case 117:
    case 120:
    case 130:
    case 132:
    case 134:
        status = 0;
        return 1;
    case 110: {
        if (n != 13)
            return 0;
        // The list is rebuilt before the selection, and it depends on the radio kind that
        // ParseInfo stored. The receiver information must therefore be read first, or the list
        // stays empty.
        radio.RemoveAllProtocols();
        if (m_radioKind.load() == 1) {
            radio.AddProtocol(1, L"CHC", 0);
            radio.AddProtocol(5, L"Transparent", 0);
            radio.AddProtocol(6, L"TRIMTALK", 0);
        } else if (m_radioKind.load() == 2) {
            radio.AddProtocol(5, L"Transparent", 0);
            radio.AddProtocol(6, L"TRIMTALK", 0);
            radio.AddProtocol(8, L"Satel 3AS", 0);
            radio.AddProtocol(9, L"PCC 4FSK", 0);
        }
        radio.SelectProtocol(v[0]);
        // Low byte first, in steps of 12.5 kHz: bytes 192 and 143 give 36800 * 12500 = 460 MHz.
        // StartCorrections writes the same two bytes with code 109.
        radio.frequency = (v[2] * 256 + v[1]) * 12500.0;
        status = 0;
        return 1;
    }
    case 118:
        if (n != 11)
            return 0;
        radio.RemoveAllPowers();
        radio.AddPower(2, L"100 mW", 0);
        radio.AddPower(3, L"500 mW", 0);
        radio.AddPower(4, L"1 W", 0);
        radio.SelectPower(v[0]);
        status = 0;
        return 1;
    case 121:
        if (n != 11)
            return 0;
        radio.RemoveAllBandwidths();
        radio.AddBandwidth(1, L"12.5 kHz", 0);
        radio.AddBandwidth(0, L"25 kHz", 0);
        radio.SelectBandwidth(v[0]);
        status = 0;
        return 1;
    case 131:
        if (n != 11)
            return 0;
        radio.fec = v[0];
        radio.fecKnown = 1;
        status = 0;
        return 1;
    case 133:
        if (n != 42)
            return 0;
        radio.RemoveAllChannels();
        // Sixteen channels of two bytes, low byte first. The stored number runs from 0 to 15,
        // while the displayed name starts at 1, so the channel shown as 1 is selected with 0.
        for (int i = 0; i < 16; ++i) {
            const double hz = (v[1 + 2 * i] * 256 + v[2 * i]) * 12500.0;
            CString name;
            name.Format(L"%d - %.4f MHz", i + 1, hz / 1e6);
            radio.AddChannel(i, name, hz, 0);
        }
        status = 0;
        return 1;
    case 135:
        if (n != 11)
            return 0;
        radio.SelectChannel(v[0]);
        status = 0;
        return 1;
    default:
        return 0;
    }
}

// Runs once all three information parts are in m_info. It sets the radio kind and the board kind,
// on which the choice of commands in StartCorrections, SetRoverMode and StartBaseAt depends.
void G2CHC::ParseInfo()
{
    G2Data& w = Work();
    CString text = TextAt(m_info, kInfoSize);
    // GetField splits at commas, so the spaces are turned into commas to make each word a field.
    // The second word goes to text 0 and the first to text 1.
    text.Replace(L' ', L',');
    CString field;
    if (GetField(text, 2, field))
        w.hardware.infoTexts[0] = field;
    if (GetField(text, 1, field))
        w.hardware.infoTexts[1] = field;
    w.hardware.infoTexts[2] = TextAt(m_info + 52, kInfoSize - 52);
    G2DataRadioConfig& radio = GetRadioConfig();
    radio.modelLabel = L"Model";
    // Values 2 and 5 set the radio kind. Values 3 and 4 give just a model name and leave the kind
    // as it was.
    switch (m_info[126]) {
    case 2:
        m_radioKind.store(1);
        radio.tuningKind = 1;
        radio.model = RadioName(m_info[59]);
        break;
    case 3:
        radio.model = L"Lifangsheng";
        break;
    case 4:
        radio.model = L"Huace TR";
        break;
    case 5:
        m_radioKind.store(2);
        radio.tuningKind = 2;
        radio.model = L"SATEL";
        break;
    default:
        break;
    }
    // The numbers change places: 1 in the data becomes board kind 2, 2 becomes kind 1, and
    // anything else 0.
    m_boardKind.store(m_info[90] == 1 ? 2 : m_info[90] == 2 ? 1 : 0);
}

// A frame is $$, two letters, one more byte, the payload length, the payload and a checksum, so
// its size is 7 + n. Returns 1 when the waiting command is finished, and status then tells how.
// Data frames are taken in along the way without finishing a command.
int G2CHC::ParseMessage(const char* block, int length, int& status)
{
    if (!block || length <= 0)
        return 0;
    const auto* f = reinterpret_cast<const unsigned char*>(block);
    if (length < 5 || f[0] != '$' || f[1] != '$') {
        // A text board's acknowledgement comes without the $$ framing. The compared text is 11
        // bytes long, so the length is tested first.
        if (length > 10 && std::memcmp(block, "\r\n<OK\r\n[COM", 11) == 0) {
            status = 0;
            return 1;
        }
        return 0;
    }
    const int n = length >= 6 ? f[5] : 0;
    if (length < 7 + n)
        return 0;
    unsigned char x = 0;
    // The checksum is the XOR of everything between the $$ and the checksum byte, the length byte
    // included. With a payload of 3 it covers bytes 2 to 8 and is compared with byte 9.
    for (int i = 2; i < 6 + n; ++i)
        x ^= f[i];
    if (x != f[6 + n])
        return 0;
    const unsigned char* d = f + 6;
    const std::string pending = PendingCommand();
    // The two letters follow $$ in the sent command as well. A shorter command leaves zeros, which
    // match no reply.
    const char pendingId[3] = {pending.size() >= 4 ? pending[2] : '\0', pending.size() >= 4 ? pending[3] : '\0', 0};
    const auto pendingIs = [&](const char* id) { return pendingId[0] == id[0] && pendingId[1] == id[1]; };
    int complete = 0;
    G2Data& w = Work();

    if (IdIs(f, "RG")) {
        // An empty RG frame acknowledges a sent RG command. One with a payload carries board
        // output, which may arrive at any time.
        if (n == 0) {
            if (pendingIs("RG")) {
                status = 0;
                complete = 1;
            }
        } else {
            AppendStream(1, d, n);
            int done = 0;
            if (m_fill > 0) {
                if (m_assembly[0] == 0x02) {
                    // The packet's own length says where it ends: an ETX
                    // byte can end a frame in the middle of one.
                    if (m_fill >= 4) {
                        // Four header bytes, a checksum and the end byte surround the data: a
                        // length of 20 gives 26 bytes.
                        const int whole = m_assembly[3] + 6;
                        if (m_fill == whole) {
                            if (dcp::IsPacket(m_assembly, m_fill))
                                DecodePacket();
                            else
                                status = 1;
                            done = 1;
                        } else if (m_fill > whole) {
                            m_dropped.fetch_add(1);
                            EndAssembly();
                        }
                    }
                } else if (m_fill >= 3 && m_assembly[0] == 0xAA && m_assembly[1] == 0x44 && m_assembly[2] == 0x12) {
                    const int whole = oemlog::LogLength(m_assembly, m_fill);
                    // A negative length means no valid log, and surplus bytes mean the end was
                    // missed; both discard the buffer. Zero leaves it waiting for more of the
                    // header.
                    if (whole < 0 || (whole > 0 && m_fill > whole)) {
                        m_dropped.fetch_add(1);
                        EndAssembly();
                    } else if (whole > 0 && m_fill == whole) {
                        // A log with a wrong CRC is not decoded, yet it still counts as a finished
                        // message below.
                        if (oemlog::CrcOk(m_assembly, m_fill)) {
                            const int id = G2Base::GetUInt16(m_assembly, 4, 0);
                            oemlog::Decode(*this, oemlog::Flavour::CHC, m_assembly, m_fill, &m_used);
                            if (id == 174) {
                                // Used flags are replaced as a set when log 174 arrives. Clearing
                                // first removes satellites that have dropped out of the solution.
                                w.satellites.ClearUsed();
                                for (int i = 0; i < m_used.count; ++i)
                                    w.satellites.SetUsed(m_used.ids[i], 1, 1);
                            }
                        }
                        done = 1;
                    }
                } else if (m_fill >= 2 && m_assembly[0] == '$' && m_assembly[1] == 'G') {
                    if (m_fill >= 2 && m_assembly[m_fill - 2] == '\r' && m_assembly[m_fill - 1] == '\n') {
                        DecodeSentence();
                        done = 1;
                    }
                } else if (m_fill >= 3 || (m_assembly[0] != 0xAA && m_assembly[0] != '$')) {
                    EndAssembly();
                }
            }
            // Tested before the count is lowered, so while it stands at 10 each data frame
            // signals, even one that completes no message.
            if (m_remaining.load() == 10)
                Signal(Bump);
            if (done) {
                m_remaining.fetch_sub(1);
                EndAssembly();
            }
        }
    }
    if (IdIs(f, "RH") && n > 0) {
        AppendStream(2, d, n);
        // The first byte sets the size of the whole message: a value of 12 means 8 * 12 + 10 = 106
        // bytes.
        if (m_fill > 0 && m_fill == 8 * m_assembly[0] + 10) {
            if (m_remaining.load() == 1)
                Signal(Bump);
            m_remaining.fetch_sub(1);
            EndAssembly();
        }
    }
    const char frameId[3] = {static_cast<char>(f[2]), static_cast<char>(f[3]), 0};
    // An acknowledgement for a command that is not waiting is ignored, so a late reply cannot
    // complete a different command.
    if (IsAckId(frameId) && pendingIs(frameId)) {
        status = 0;
        complete = 1;
    }
    if (IdIs(f, "SD") && pendingIs("SD")) {
        if (n == 5) {
            // The factor is 100 / 14, which maps 66 to 0 and 80 to 100 percent; 73 gives 50. The
            // clamp keeps the display between 10 and 100, so 66 shows as 10%.
            const double percent = std::clamp((d[1] - 66) * 7.142857142857142, 10.0, 100.0);
            w.hardware.powerTexts[0].Format(L"%.0f%%", percent);
            status = 0;
            PublishData(0);
        } else {
            status = 1;
        }
        complete = 1;
    }
    if (IdIs(f, "SI") && pendingIs("SI")) {
        const int at[3] = {0, 55, 110};
        const int size[3] = {55, 55, 18};
        // The parts carry no number that is checked; they are taken in order, each by its size.
        // The test for fewer than 3 comes first because it also guards the table index. The
        // command completes with the third part.
        if (m_infoParts < 3 && n == size[m_infoParts]) {
            std::memcpy(m_info + at[m_infoParts], d, static_cast<size_t>(n));
            ++m_infoParts;
            if (m_infoParts == 3) {
                ParseInfo();
                status = 0;
                PublishData(0);
                complete = 1;
            }
        }
    }
    // Module commands go out as VS and are answered as VI. The minimum length of 14 makes sure
    // that f[13], the first value byte, exists.
    if (IdIs(f, "VI") && pendingIs("VS") && n > 5 && length >= 14)
        complete |= ParseModuleReply(f, n, status);
    return complete;
}
