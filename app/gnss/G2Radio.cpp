// UHF radio modems: read and write the settings of a radio on the driver's
// port (binary Pacific Crest frames, Satel "SL" commands, "link"/"state"
// text radios) or reached through the receiver (pass-through commands, the
// receiver's internal-modem packets, a radio inside the receiver), and the
// parser of their replies (parse mode 1).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Base.h"
#include "app/totalstation/GPSSerial.h"

namespace {

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// compare with a count of the prefix length also covers a text shorter than the prefix: the
// lengths then differ and the result is false, so callers need no size check.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The casts to unsigned char are required: isspace is undefined for a negative char, and radio
// replies can hold bytes above 127. An all-blank text comes back empty.
std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

CString Wide(const std::string& text)
{
    CString out;
    CSurveyUtility::FromAnsi(text.c_str(), out, 0);
    return out;
}

// The first number in text (sign and decimals allowed); 0 when none.
double FirstNumber(const std::string& text)
{
    // A sign counts only directly in front of a digit, so a dash used as a separator is skipped:
    // "CH - 438.5 MHz" gives 438.5 and "P -3" gives -3. A result of 0 can therefore mean either a
    // zero or no number; callers that must tell them apart have to test the text themselves.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool sign = (c == '-' || c == '+') && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (std::isdigit(static_cast<unsigned char>(c)) || sign)
            return std::strtod(text.c_str() + i, nullptr);
    }
    return 0.0;
}

// The limits keep the cast defined, because converting a double outside the int range is undefined
// behaviour. Decimals are cut, not rounded: "12.9" gives 12. Text without a number gives 0.
int FirstInt(const std::string& text)
{
    const double v = FirstNumber(text);
    return v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : static_cast<int>(v);
}

// The number in the (at most) width characters in front of unit; false
// when the unit is not in text.
bool NumberBefore(const std::string& text, const char* unit, size_t width, double& out)
{
    const size_t at = text.find(unit);
    if (at == std::string::npos)
        return false;
    // Only the characters right in front of the unit are searched, so digits earlier in the reply
    // cannot be mistaken for the value. In "CH 3 438.12500 MHz" with width 9 the window is
    // "438.12500". The width must cover the longest value expected, or its leading digits are
    // lost. A window without digits still returns true, with out at 0.
    const size_t start = at > width ? at - width : 0;
    out = FirstNumber(text.substr(start, at - start));
    return true;
}

// The search restarts at the beginning after each removal, so a match formed by joining the two
// sides is removed too. The pattern must not be empty: find would then succeed forever while
// nothing is erased.
void EraseAll(std::string& text, const char* what)
{
    const size_t n = std::strlen(what);
    for (size_t at; (at = text.find(what)) != std::string::npos;)
        text.erase(at, n);
}

// A Pacific Crest binary request: 01, code, data, and the complement of the
// 8-bit sum of code and data.
std::vector<unsigned char> PcFrame(unsigned char code, std::initializer_list<unsigned char> data = {})
{
    // Example: code 1D with data 00 sums to 1D, whose complement is E2, so the frame is 01 1D 00
    // E2. A request without data, such as 08, becomes 01 08 F7. The leading 01 is not part of the
    // sum.
    std::vector<unsigned char> f{0x01, code};
    unsigned char sum = code;
    for (const unsigned char d : data) {
        f.push_back(d);
        sum = static_cast<unsigned char>(sum + d);
    }
    f.push_back(static_cast<unsigned char>(~sum));
    return f;
}

// The format must hold exactly one int conversion. Text beyond 63 characters is cut by snprintf,
// not written past the buffer.
CString IntLabel(const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return Wide(buffer);
}

// The command text itself is the format, so a percent sign that belongs to the radio command has
// to be doubled: "SL%%F=%d" with 1 gives "SL%F=1". Commands without a value are passed to
// RadioCommand directly and keep a single percent sign.
std::string Command(const char* format, int value)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string CommandF(const char* format, double value)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Returns null for a kind without a title, so the result has to be tested before it is converted.
// QueryRadio skips the test because it asks only for kinds listed here.
const char* RadioName(int kind)
{
    switch (kind) {
    case 2:
    case 0x2000000:
        return "Pacific Crest";
    case 8:
    case 32:
    case 0x4000000:
        return "SATEL";
    case 2048:
        return "Digital UHF";
    case 0x80000:
        return "Brevik";
    default:
        return nullptr;
    }
}

constexpr const char* kBadFrequency =
    "An invalid frequency has been entered. Consult the radio specifications for a valid frequency range.";
constexpr const char* kBadPower =
    "An invalid power value has been selected. Consult the radio specifications for a valid power value.";

}  // namespace

// Kind 1 is also the value RadioDialogue leaves in m_radioKind when no radio is being talked to.
// Entries in the channel and protocol arrays are not erased; the zero counts are what makes them
// invalid, so readers must go by the counts.
void G2Base::ResetRadioSettings(RadioSettings& s)
{
    s.kind = 1;
    s.frequency = 0.0;
    s.channelCount = 0;
    s.protocolCount = 0;
    s.currentChannel = 0;
    s.minPower = s.maxPower = 0;
    s.protocol = 0;
    s.modulation = 0;
    s.channelSpacing = 0;
    s.values2[0] = s.values2[1] = 0;
}

// ---------------------------------------------------------------------------
// Sending.

int G2Base::RadioCommand(const char* command, int timeoutSeconds)
{
    // The dialogues treat 0 as success and any other result as a failure, which is why they can
    // add up the results of several commands and test the sum for 0. The line end is added here,
    // so callers pass the bare command.
    const std::string text = std::string(command) + "\r\n";
    return SendCommand(text.c_str(), static_cast<int>(text.size()), timeoutSeconds, 1, 1000);
}

int G2Base::RadioBinary(const unsigned char* bytes, int length, int timeoutSeconds)
{
    // The length is passed along explicitly because binary frames contain zero bytes, for example
    // the data of 01 1D 00 E2, and cannot be measured as a string.
    return SendCommand(reinterpret_cast<const char*>(bytes), length, timeoutSeconds, 1, 1000);
}

// Tries up to eight times to reach command mode and returns 1 on success, the reverse of
// SendCommand, where 0 is success. After every failed try the radio is told to go back to data
// mode, so the next escape starts from a known state and a radio that gives no usable answer is
// not left in command mode. The optional pause before the fifth try gives a slow radio an extra
// second.
int G2Base::TextRadioEscape(const char* escape, int sleepBeforeFifth)
{
    for (int attempt = 1; attempt <= 8; ++attempt) {
        if (attempt == 5 && sleepBeforeFifth)
            Sleep(1000);
        if (SendCommand(escape, static_cast<int>(std::strlen(escape)), 1, 1, 1000) == 0)
            return 1;
        WriteLocked("\r\ndatamode\r\n", 12);
    }
    return 0;
}

// The reply to a request carries the request code with the top bit set: 08 is answered by 88, 38
// by B8 and 70 by F0. ParseBinaryRadio switches on those reply codes, so a request added here
// needs its counterpart there.
int G2Base::PcCommand(unsigned char code, std::initializer_list<unsigned char> data)
{
    const std::vector<unsigned char> f = PcFrame(code, data);
    return RadioBinary(f.data(), static_cast<int>(f.size()));
}

void G2Base::SatelEscape()
{
    // Two groups of three plus signs, each sign followed by 100 ms and each group closed by a full
    // second of silence; the whole sequence takes 2.4 seconds. The signs are written one at a
    // time, without a line end, and no reply is awaited.
    for (const int pause : {100, 100, 1000, 100, 100, 1000}) {
        WriteLocked("+", 1);
        Sleep(static_cast<DWORD>(pause));
    }
}

void G2Base::SatelExit()
{
    // The counterpart of SatelEscape: a second of silence, then three minus signs with the same
    // spacing and a closing second. DirectConfigure runs it even after a refused setting, so that
    // the radio does not stay in command mode.
    Sleep(1000);
    for (const int pause : {100, 100, 1000}) {
        WriteLocked("-", 1);
        Sleep(static_cast<DWORD>(pause));
    }
}

bool G2Base::EnterTextRadio()
{
    // The line has to be quiet for a while before the escape. On success the radio is left in
    // command mode, and the caller must write "datamode" on every path out. The result of "state
    // temp" is ignored; it does not decide whether the radio counts as reached.
    Sleep(2000);
    if (!TextRadioEscape("+++", 1)) {
        WriteLocked("datamode\r\n", 10);
        return false;
    }
    RadioCommand("state temp", 1);
    return true;
}

// ---------------------------------------------------------------------------
// Direct dialogues.

int G2Base::RadioDialogue(int kind, const std::function<void(int&)>& body)
{
    // The radio's replies must not be taken for the receiver's, and a radio
    // in command mode is silent long enough to look like a lost link.
    const PortState saved = SavePort();
    // The port state is saved before the first change and put back after the body has run. Since
    // the body is a function of its own, its early returns still pass through the restoring lines
    // below. The kind is set before the body sends anything, because ParseRadioReply chooses the
    // reply format by it.
    Link().SetInactivityCheck(0);
    SetParseMode(1);
    m_radioKind.store(kind);
    int result = 0;
    body(result);
    m_radioKind.store(1);
    SetParseMode(0);
    RestorePort(saved);
    return result;
}

namespace {

// This list has to match the cases of DirectQuery and DirectConfigure. A kind that is not direct
// is turned away before the port state or the stored configuration is touched.
bool IsDirectRadio(int kind)
{
    return kind == 2 || kind == 0x2000000 || kind == 8 || kind == 0x4000000 || kind == 2048;
}

}  // namespace

int G2Base::QueryRadio(int kind)
{
    if (!IsDirectRadio(kind))
        return 0;
    return RadioDialogue(kind, [this, kind](int& result) {
        {
            // The old configuration is cleared before the first command, since the parsers add to
            // its lists as replies arrive and entries of an earlier radio would mix with the new
            // ones.
            std::lock_guard<std::recursive_mutex> work(m_workMutex);
            m_radioConfig.Clear();
            if (kind == 2 || kind == 0x2000000 || kind == 2048)
                m_radioConfig.title = Wide(RadioName(kind));
        }
        DirectQuery(kind, result);
    });
}

// Nothing is cleared here, in contrast to QueryRadio: the stored configuration holds the
// selections that are about to be written.
int G2Base::ConfigureRadio(int kind)
{
    if (!IsDirectRadio(kind))
        return 0;
    return RadioDialogue(kind, [this, kind](int& result) { DirectConfigure(kind, result); });
}

void G2Base::FillPowerList(int lowest, int highest, int current)
{
    std::lock_guard<std::recursive_mutex> work(m_workMutex);
    G2DataRadioConfig& c = m_radioConfig;
    c.RemoveAllPowers();
    // Limits that match a known range get round steps: 30 to 1000 offers 100, 250, 500 and 1000
    // mW, and a top of 2000 adds one more entry.
    if ((lowest == 30 || lowest == 100) && (highest == 1000 || highest == 2000)) {
        for (const int p : {100, 250, 500, 1000})
            c.AddPower(p, IntLabel("%d mW", p), 0);
        if (highest == 2000)
            c.AddPower(2000, L"2000 mW", 0);
    } else if (lowest == 320 && highest == 35000) {
        c.AddPower(500, L"500 mW", 0);
        c.AddPower(1000, L"1 W", 0);
        c.AddPower(5000, L"5 W", 0);
        c.AddPower(10000, L"10 W", 0);
        c.AddPower(15000, L"15 W", 0);
        c.AddPower(20000, L"20 W", 0);
        c.AddPower(35000, L"35 W", 0);
    } else {
        // Other limits are divided evenly: 100 to 15000 gives a step of 2980 and the entries 100,
        // 3080, 6060, 9040 and 15000. The highest value is added separately, because the four
        // steps stop short of it and the integer division drops a remainder.
        const int step = (highest - lowest) / 5;
        for (int i = 0; i < 4; ++i)
            c.AddPower(lowest + step * i, IntLabel("%d mW", lowest + step * i), 0);
        c.AddPower(highest, IntLabel("%d mW", highest), 0);
    }
    c.SelectPower(current);
}

void G2Base::DirectQuery(int kind, int& result)
{
    // The lock covers a single access and is not held while a command waits, because the parser
    // writes replies to the same configuration.
    auto config = [this](auto&& use) {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        return use(m_radioConfig);
    };
    switch (kind) {
    case 2:
    case 0x2000000: {
        Link().SetFrameMode(1, 500);
        Sleep(2000);
        SendCommand("+++", 3, 2, 1, 1000);
        int sum = 0;
        // The first request doubles as a presence test. If it fails, the long list of queries, 32
        // of them for the channels of one kind, is skipped; the closing 1D request is sent anyway,
        // and the non-zero sum makes the result 0.
        const int protocol = PcCommand(0x08);
        sum += protocol;
        if (protocol == 0) {
            if (kind == 0x2000000) {
                sum += PcCommand(0x34);
                sum += PcCommand(0x33);
            }
            // The list must be empty before the channel queries: the parser appends one entry per
            // B8 reply, and for kind 2 it creates the channel numbers only when it finds no
            // channels.
            config([](G2DataRadioConfig& c) {
                c.RemoveAllChannels();
                return 0;
            });
            if (kind == 0x2000000)
                for (unsigned char n = 1; n <= 32; ++n)
                    sum += PcCommand(0x38, {n});
            // The selected channel is asked for after the channels have been added, so that the
            // parser's SelectChannel has entries to work on.
            sum += PcCommand(0x04);
            if (kind == 0x2000000)
                sum += PcCommand(0x36);
            sum += PcCommand(0x0C);
            sum += PcCommand(0x2A);
            sum += PcCommand(0x59);
            if (kind == 0x2000000)
                sum += PcCommand(0x06);
        }
        sum += PcCommand(0x1D, {0x00});
        result = sum == 0 ? 1 : 0;
        return;
    }
    case 8: {
        Link().SetFrameMode(1, 500);
        // The model comes first because ParseSatelRadio picks the bandwidth and power lists by
        // model name. Only frequency and power decide the result; the other settings may go
        // unanswered.
        RadioCommand("SL%D?");
        RadioCommand("SL%V?");
        const int frequency = RadioCommand("SL&F?");
        const int power = RadioCommand("SL@P?");
        RadioCommand("SL&W?");
        RadioCommand("SL@S?");
        result = frequency == 0 && power == 0 ? 1 : 0;
        return;
    }
    case 0x4000000: {
        Link().SetFrameMode(1, 500);
        SatelEscape();
        RadioCommand("SL%D?");
        RadioCommand("SL%V?");
        // The reply to the count creates that many blank channels numbered from 0, and each
        // "SL$L?" reply then fills in one of them, "SL$L?03" the fourth. Only afterwards can
        // "SL$F?" select a channel. With a channel table frequency stays 0, so power alone decides
        // the result; without one the single frequency is read instead.
        const int counted = RadioCommand("SL$C?");
        const int channels = config([](G2DataRadioConfig& c) { return c.GetChannelCount(); });
        int frequency = 0;
        if (counted == 0 && channels > 0) {
            for (int i = 0; i < std::min(channels, RadioSettings::kMaxChannels); ++i)
                RadioCommand(Command("SL$L?%02d", i).c_str());
            RadioCommand("SL$F?");
        } else {
            frequency = RadioCommand("SL&F?");
        }
        // The supported protocols are listed first and the current one is selected in that list,
        // so the second question makes sense only when the first was answered.
        if (RadioCommand("SL@E?") == 0)
            RadioCommand("SL@S?");
        const int power = RadioCommand("SL@P?");
        RadioCommand("SL&W?");
        RadioCommand("SL%F?");
        SatelExit();
        result = power == 0 && frequency == 0 ? 1 : 0;
        return;
    }
    case 2048: {
        if (!EnterTextRadio()) {
            result = 0;
            return;
        }
        RadioCommand("info sw");
        if (RadioCommand("link pwrw") == 0) {
            // The radio has no query for its limits, so levels are tried from each end until one
            // is accepted. A radio that refuses 30, takes 100, refuses 35000 and 15000 and takes
            // 2000 ends up with the limits 100 and 2000. If nothing is accepted, 30 and 1000
            // stand. The power in use is kept first, because the probes change it.
            const int current = config([](G2DataRadioConfig& c) { return c.powerSetting; });
            int lowest = 30, highest = 1000;
            for (const int p : {30, 100, 320, 2000})
                if (RadioCommand(Command("link pwrw %d", p).c_str()) == 0) {
                    lowest = p;
                    break;
                }
            for (const int p : {35000, 15000, 2000, 1000})
                if (RadioCommand(Command("link pwrw %d", p).c_str()) == 0) {
                    highest = p;
                    break;
                }
            RadioCommand(Command("link pwrw %d", current).c_str());
            // The parser stores a numeric answer to any "link pwrw" command, probes included, so
            // the remembered value is written back to the configuration as well as to the radio.
            config([current](G2DataRadioConfig& c) {
                c.powerSetting = current;
                return 0;
            });
            FillPowerList(lowest, highest, current);
        }
        // The result is ignored on purpose: the parser never reports a map line as the end of the
        // reply, so the command runs to its time-out even when the map was read. The number of
        // channels collected tells whether there was one.
        RadioCommand("map");
        if (config([](G2DataRadioConfig& c) { return c.GetChannelCount(); }) == 0) {
            // No channel map: walk the channels and read each frequency.
            RadioCommand("state freq");
            // The frequency is noted before the walk retunes the radio. The exact comparison below
            // is meaningful because both sides come from the same reply format through the same
            // conversion.
            const double before = config([](G2DataRadioConfig& c) { return c.frequency; });
            int found = -1;
            for (int n = 1; n <= 9601; ++n) {
                // The first refused number ends the walk, so the channels are taken to be numbered
                // without gaps. A channel whose frequency is not answered is left out of the list,
                // and the walk goes on.
                if (RadioCommand(Command("link chan %d", n).c_str()) != 0)
                    break;
                if (RadioCommand("state freq") != 0)
                    continue;
                config([&](G2DataRadioConfig& c) {
                    const int selected = c.frequency == before ? 1 : 0;
                    if (selected && found < 0)
                        found = n;
                    c.AddChannel(n, IntLabel("%d", n), c.frequency, selected);
                    return 0;
                });
            }
            // The walk has moved the radio through its channels, so it is tuned back to the first
            // one that had the original frequency.
            if (found > 0)
                RadioCommand(Command("link chan %d", found).c_str());
        } else {
            // With a map the channel list already exists, and the reply to "link chan" only has to
            // select an entry in it.
            RadioCommand("link chan");
            RadioCommand("state freq");
        }
        for (const char* c : {"link prot", "link mod", "link scram", "link space", "link fec"})
            RadioCommand(c);
        WriteLocked("datamode\r\n", 10);
        result = config([](G2DataRadioConfig& c) { return c.GetChannelCount(); }) > 0 ? 1 : 0;
        return;
    }
    default:
        result = 0;
        return;
    }
}

void G2Base::DirectConfigure(int kind, int& result)
{
    // The selections, read once: the dialogue does not change them.
    G2DataRadioConfig c;
    {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        c = m_radioConfig;
    }
    auto u8 = [](int v) { return static_cast<unsigned char>(v); };
    switch (kind) {
    case 2:
    case 0x2000000: {
        Link().SetFrameMode(1, 500);
        Sleep(2000);
        SendCommand("+++", 3, 2, 1, 1000);
        // Each write is answered by a frame with a status byte, which the parser turns into 0 for
        // accepted and 1 for refused. The protocol goes first, and kind 2 is sent the escape again
        // before its remaining settings. Bandwidth and link rate are sent only to the kind whose
        // replies to them the parser accepts.
        int sum = PcCommand(0x07, {u8(c.GetSelectedProtocol())});
        if (kind == 2) {
            Sleep(2000);
            SendCommand("+++", 3, 2, 1, 1000);
        }
        sum += PcCommand(0x03, {u8(c.GetSelectedChannel())});
        if (kind == 0x2000000)
            sum += PcCommand(0x70, {0x04, u8(c.GetSelectedBandwidth())});
        sum += PcCommand(0x0B, {u8(c.scrambling)});
        sum += PcCommand(0x29, {u8(c.valueAA)});
        sum += PcCommand(0x58, {u8(c.flagD9)});
        if (kind == 0x2000000)
            sum += PcCommand(0x05, {u8(c.GetSelectedLinkRate())});
        sum += PcCommand(0x1E);
        sum += PcCommand(0x1D, {0x00});
        result = sum == 0 ? 1 : 0;
        return;
    }
    case 8:
    case 0x4000000: {
        Link().SetFrameMode(1, 500);
        if (kind == 0x4000000)
            SatelEscape();
        int sum = 0;
        // A refused frequency, channel or power sets this flag, which skips the remaining settings
        // and the closing "SL**>". A refusal among the later settings only adds to sum, and the
        // rest are still sent. Either one makes the result 0.
        bool refused = false;
        if (kind == 8 || c.GetChannelCount() == 0) {
            // The configuration holds hertz and the radio takes megahertz with five decimals:
            // 438125000 is sent as "SL&F=438.12500".
            if (RadioCommand(CommandF("SL&F=%.5lf", c.frequency / 1e6).c_str()) != 0) {
                Host().SetWaitError(Wide(kBadFrequency));
                refused = true;
            }
        } else {
            const int channel = c.GetSelectedChannel();
            char text[256];
            // The whole channel entry is rewritten before it is selected. Channel 3 at 438125000
            // Hz with 12500 Hz spacing becomes "SL$L=I03,N3,F438.125000,W12.50,P0".
            std::snprintf(text, sizeof text, "SL$L=I%02d,N%d,F%.6f,W%.2f,P0", channel, channel,
                          c.GetSelectedChannelFrequency() / 1e6, c.GetSelectedBandwidth() / 1000.0);
            sum += RadioCommand(text);
            sum += RadioCommand(Command("SL$D=%d", channel).c_str());
            sum += RadioCommand(Command("SL$F=%d", channel).c_str());
            sum += RadioCommand("SL$M=1");
            refused = sum != 0;
        }
        if (!refused && c.GetPowerCount() > 0 &&
            RadioCommand(Command("SL@P=%d", c.GetSelectedPower()).c_str()) != 0) {
            Host().SetWaitError(Wide(kBadPower));
            refused = true;
        }
        if (!refused) {
            // This command takes the bandwidth in units of 10 Hz, so 12500 is sent as 1250. The
            // two kinds get it at different places, one before the protocol and the other after
            // it. The count test leaves the setting alone when the query found no bandwidths.
            if (kind == 8 && c.GetBandwidthCount() > 0)
                sum += RadioCommand(Command("SL&W=%d", c.GetSelectedBandwidth() / 10).c_str());
            if (c.GetProtocolCount() > 0)
                sum += RadioCommand(Command("SL@S=%d", c.GetSelectedProtocol()).c_str());
            if (kind == 0x4000000 && c.GetBandwidthCount() > 0)
                sum += RadioCommand(Command("SL&W=%d", c.GetSelectedBandwidth() / 10).c_str());
            // fecKnown is set by the parser only when the radio answered the matching query, so a
            // radio that never reported the setting is not asked to change it.
            if (kind == 0x4000000 && c.fecKnown == 1)
                sum += RadioCommand(Command("SL%%F=%d", c.fec).c_str());
            sum += RadioCommand("SL**>");
        }
        if (kind == 0x4000000)
            SatelExit();
        result = !refused && sum == 0 ? 1 : 0;
        return;
    }
    case 2048: {
        if (!EnterTextRadio()) {
            result = 0;
            return;
        }
        int sum = 0;
        std::string last = Command("link chan %d", c.GetSelectedChannel());
        sum += RadioCommand(last.c_str());
        sum += RadioCommand(Command("link prot %d", c.GetSelectedProtocol()).c_str());
        sum += RadioCommand(Command("link scram %d", c.scrambling).c_str());
        last = Command("link fec %d", c.fec);
        sum += RadioCommand(last.c_str());
        // The spacing codes are the inverse of the kSpacing table in ParseLinkRadio, where code 0
        // is 25000, 1 is 12500, 2 is 6250 and 3 is 20000. A change to one needs the same change in
        // the other.
        switch (c.GetSelectedBandwidth()) {
        case 6250:
            last = "link space 2";
            break;
        case 12500:
            last = "link space 1";
            break;
        case 20000:
            last = "link space 3";
            break;
        case 25000:
            last = "link space 0";
            break;
        default:
            break;  // the previous command goes again
        }
        sum += RadioCommand(last.c_str());
        sum += RadioCommand(Command("link pwrw %d", c.GetSelectedPower()).c_str());
        // Saving gets ten seconds instead of the usual time-out. It has to come after the settings
        // and before "datamode", which takes the radio out of command mode.
        sum += RadioCommand("save", 10);
        WriteLocked("datamode\r\n", 10);
        result = sum == 0 ? 1 : 0;
        return;
    }
    default:
        result = 0;
        return;
    }
}

// ---------------------------------------------------------------------------
// Pass-through dialogues.

int G2Base::QueryRadioPassThrough(int kind, const char* prefix, RadioSettings* out)
{
    // Both stores and the text left over from an earlier dialogue are cleared before the first
    // command, because the reply parsers append to them.
    const int result = RadioDialogue(kind, [&](int& r) {
        {
            std::lock_guard<std::recursive_mutex> work(m_workMutex);
            m_radioConfig.Clear();
            ResetRadioSettings(m_radioSettings);
            m_radioSettings.kind = kind;
            m_passThroughText.clear();
            m_protocolSection = false;
        }
        PassThroughQuery(kind, prefix ? prefix : "", r);
    });
    // The settings are copied even when the query failed, so the caller then gets the kind
    // together with whatever was read before the failure. The result has to be checked before the
    // values are used.
    if (out) {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        out->Assign(m_radioSettings);
    }
    return result;
}

int G2Base::ConfigureRadioPassThrough(int kind, const char* prefix, int mode, int value, int protocol, int power,
                                      RadioSettings* settings)
{
    const int result = RadioDialogue(kind, [&](int& r) {
        {
            std::lock_guard<std::recursive_mutex> work(m_workMutex);
            // The caller's settings replace the stored ones before anything is sent, as
            // PassThroughConfigure takes channels, scrambling and frequency from the stored copy.
            // Without them the values of the last query are used. They are copied back at the end
            // because replies may have updated them.
            if (settings)
                m_radioSettings.Assign(*settings);
            m_passThroughText.clear();
        }
        PassThroughConfigure(kind, prefix ? prefix : "", mode, value, protocol, power, r);
    });
    if (settings) {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        settings->Assign(m_radioSettings);
    }
    return result;
}

void G2Base::PassThroughQuery(int kind, const char* prefix, int& result)
{
    auto settings = [this](auto&& use) {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        return use(m_radioSettings);
    };
    // Satel commands are put in quotes behind the receiver's pass-through prefix, while the text
    // radio commands below follow the prefix directly.
    auto satel = [this, prefix](const std::string& command) {
        return RadioCommand((std::string(prefix) + "\"" + command + "\"").c_str());
    };
    auto link = [this, prefix](const std::string& command, int timeout = -1) {
        return RadioCommand((std::string(prefix) + command).c_str(), timeout);
    };
    switch (kind) {
    case 32: {
        const int frequency = satel("SL&F?");
        const int power = satel("SL@P?");
        if (frequency == 0 && power == 0) {
            const int current = settings([](RadioSettings& s) { return s.power; });
            // Each end is a single probe: an accepted 10 or 10000 widens the range, and a radio
            // that takes neither is given 1000 for both limits.
            const int lowest = satel("SL@P=10") == 0 ? 10 : 1000;
            const int highest = satel("SL@P=10000") == 0 ? 10000 : 1000;
            // The radio keeps the last power probed: it gets its own back.
            satel(Command("SL@P=%d", current));
            settings([&](RadioSettings& s) {
                s.minPower = lowest;
                s.maxPower = highest;
                s.power = current;
                return 0;
            });
        }
        result = frequency == 0 && power == 0 ? 1 : 0;
        return;
    }
    case 4096: {
        if (!TextRadioEscape((std::string(prefix) + "++++").c_str(), 0)) {
            result = 0;
            return;
        }
        link("state temp");
        int remembered = 0;
        const int answered = link("link pwrw");
        if (answered == 0) {
            remembered = settings([](RadioSettings& s) { return s.power; });
            // Here the limits are read back, not judged by acceptance: after asking for 30 and
            // then 35000, whatever level the radio reports is taken as the limit. The number asked
            // for stands in only when the read-back fails. The radio gets its own level back near
            // the end of this case.
            link("link pwrw 30");
            const int lowest = link("link pwrw") == 0 ? settings([](RadioSettings& s) { return s.power; }) : 30;
            link("link pwrw 35000");
            const int highest =
                link("link pwrw") == 0 ? settings([](RadioSettings& s) { return s.power; }) : 35000;
            settings([&](RadioSettings& s) {
                s.minPower = lowest;
                s.maxPower = highest;
                s.power = remembered;
                return 0;
            });
        }
        // A count of -1 tells the parser to store the next "state freq" as the radio's own
        // frequency instead of a table row. It must return to 0 before the map is read, because
        // rows are only added while the count is not negative.
        settings([](RadioSettings& s) { return s.channelCount = -1; });
        link("state freq");
        settings([](RadioSettings& s) { return s.channelCount = 0; });
        if (link("link chan") == 0) {
            link("link map");
            settings([](RadioSettings& s) {
                // currentChannel changes meaning here, from the radio's channel number to an index
                // into the table, or -1 when nothing matches. With rows labelled 1, 801 and 1601
                // and a reply of 801 it becomes 1. Without a usable number the frequency is
                // compared instead. The labels are replaced by plain indexes only after the
                // search, which still needs the numbers in them.
                const int number = s.currentChannel;
                int index = -1;
                for (int i = 0; i < s.channelCount && index < 0; ++i) {
                    const std::string label = (s.channels[i].label).ToUtf8();
                    if (number > 0 ? FirstInt(label) == number : s.channels[i].frequency == s.frequency)
                        index = i;
                }
                s.currentChannel = index;
                for (int i = 0; i < s.channelCount; ++i)
                    s.channels[i].label = IntLabel("%d", i);
                return 0;
            });
        }
        {
            // The help listing is parsed line by line with this flag carried between the lines, so
            // it has to start out false.
            std::lock_guard<std::recursive_mutex> work(m_workMutex);
            m_protocolSection = false;
        }
        link("link /?");
        link("link prot");
        link("link mod");
        link("link scram");
        if (answered == 0)
            link(Command("link pwrw %d", remembered));
        WriteLocked((std::string(prefix) + "datamode\r\n").c_str(), 0);
        result = settings([](RadioSettings& s) { return s.channelCount; }) > 0 ? 1 : 0;
        return;
    }
    case 0x10000:
    case 0x20000: {
        unsigned char reply[kCommandSize];
        int length = 0;
        // At least five bytes are needed before the type at index 4 may be read. The exact lengths
        // tested below in turn guarantee the fields behind it.
        if (SendModemPacket(66, nullptr, 0, -1, reply, &length) != 1 || length < 5) {
            result = 0;
            return;
        }
        const int what = reply[4];
        result = settings([&](RadioSettings& s) {
            if ((what == 0 || what == 2 || what == 7) && length == 8) {
                s.protocol = reply[5];
                s.currentChannel = reply[6];
                s.channelCount = 16;
                for (int i = 0; i < 16; ++i)
                    s.channels[i].label = IntLabel("%d", i);
                return 1;
            }
            // This reply type gives a frequency in whole megahertz instead of a channel: 438 is
            // stored as 438000000 Hz. No channel table is built for it.
            if (what == 32 && length == 11) {
                s.protocol = reply[5];
                s.frequency = GetUInt32(reply, 6, 1) * 1000000.0;
                return 1;
            }
            return 0;
        });
        return;
    }
    case 0x80000: {
        Link().SetFrameMode(2048, 0);
        Sleep(8000);
        // The last byte is the sum of the bytes after the 55 AA header: 03 + 24 + 00 + 00 = 27.
        // The reply is recognised in ParseRadioReply by the first four bytes of this request, so
        // both places have to agree.
        static const unsigned char kAsk[] = {0x55, 0xAA, 0x03, 0x24, 0x00, 0x00, 0x27};
        result = SendCommand(reinterpret_cast<const char*>(kAsk), sizeof kAsk, -1, 1, 1000) == 0 ? 1 : 0;
        return;
    }
    default:
        result = 0;
        return;
    }
}

// The meaning of value depends on the kind: a frequency in hertz for 32, an index into the channel
// table or -1 for 4096, and a number from 1 to 5 for 256. The kinds 0x10000, 0x20000 and 0x80000
// ignore it and work from the stored settings. Only 256 looks at mode, only 4096 at protocol, and
// power is used by 32 and 4096.
void G2Base::PassThroughConfigure(int kind, const char* prefix, int mode, int value, int protocol, int power,
                                  int& result)
{
    auto satel = [this, prefix](const std::string& command) {
        return RadioCommand((std::string(prefix) + "\"" + command + "\"").c_str());
    };
    auto link = [this, prefix](const std::string& command, int timeout = -1) {
        return RadioCommand((std::string(prefix) + command).c_str(), timeout);
    };
    RadioSettings s;
    {
        std::lock_guard<std::recursive_mutex> work(m_workMutex);
        s = m_radioSettings;
    }
    switch (kind) {
    case 32: {
        int sum = satel(CommandF("SL&F=%.5lf", value / 1e6));
        sum += satel(Command("SL@P=%d", power));
        sum += satel("SL**>");
        result = sum == 0 ? 1 : 0;
        return;
    }
    case 4096: {
        // A value of -1 leaves the channel as it is and writes only the other settings. The range
        // is tested first, so a bad value never puts the radio into command mode.
        if (value < -1 || value > 9601 || !TextRadioEscape((std::string(prefix) + "++++").c_str(), 0)) {
            result = 0;
            return;
        }
        link("state temp");
        int sum = 0;
        if (value >= 0) {
            // Only a channel of the table read can be tuned.
            if (value >= std::min(s.channelCount, RadioSettings::kMaxChannels)) {
                WriteLocked((std::string(prefix) + "datamode\r\n").c_str(), 0);
                result = 0;
                return;
            }
            // The channel number is worked out from the frequency, the reverse of the "link map"
            // parser: 415000000 is 5000000 above the base, which is 800 steps of 6250, so channel
            // 801. Numbers start at 1, hence the final + 1.
            const double f = s.channels[value].frequency;
            sum += link(Command("link chan %d", static_cast<int>((f - 410000000.0) / 6250.0) + 1));
        }
        sum += link(Command("link prot %d", protocol));
        sum += link(Command("link scram %d", s.scrambling));
        sum += link(Command("link pwrw %d", power));
        sum += link("save", 10);
        WriteLocked((std::string(prefix) + "datamode\r\n").c_str(), 0);
        result = sum == 0 ? 1 : 0;
        return;
    }
    case 0x10000: {
        // The limits match the sixteen channels the query lists for this kind. They also keep -1,
        // the mark for no matching channel, from being cast to 255.
        if (s.currentChannel < 0 || s.currentChannel > 15) {
            result = 0;
            return;
        }
        const unsigned char channel = static_cast<unsigned char>(s.currentChannel);
        result = SendModemPacket(67, &channel, 1, -1, nullptr, nullptr);
        return;
    }
    case 0x20000: {
        // A frequency of zero means there is nothing to set, which counts as success.
        if (s.frequency == 0.0) {
            result = 1;
            return;
        }
        unsigned char data[5];
        data[0] = static_cast<unsigned char>(s.protocol + 208);
        const double mhz = s.frequency * 0.000001;
        // The clamp keeps the conversion defined, since casting a negative or too large double to
        // an unsigned integer is not. The value is in whole megahertz, with decimals cut, and is
        // sent high byte first.
        const auto v = static_cast<std::uint32_t>(std::clamp(mhz, 0.0, 4294967295.0));
        data[1] = static_cast<unsigned char>(v >> 24);
        data[2] = static_cast<unsigned char>(v >> 16);
        data[3] = static_cast<unsigned char>(v >> 8);
        data[4] = static_cast<unsigned char>(v);
        result = SendModemPacket(68, data, 5, -1, nullptr, nullptr);
        return;
    }
    case 0x80000: {
        Link().SetFrameMode(2048, 0);
        Sleep(8000);
        // An index outside the eight channels means that none was chosen; nothing is sent and the
        // result is success.
        if (s.currentChannel < 0 || s.currentChannel > 7) {
            result = 1;
            return;
        }
        unsigned char frame[10] = {0x55, 0xAA, 0x06, 0x07, static_cast<unsigned char>(s.currentChannel + 1), 0, 0, 0, 0, 0};
        // The radio counts from 1, so index 2 is sent as 03. The checksum is then 06 + 07 + 03 =
        // 10 hex; the bytes left at zero would add nothing.
        frame[9] = static_cast<unsigned char>(frame[2] + frame[3] + frame[4]);
        result = SendCommand(reinterpret_cast<const char*>(frame), sizeof frame, -1, 1, 1000) == 0 ? 1 : 0;
        return;
    }
    case 256: {
        if (value < 1 || value > 5) {
            result = 0;
            return;
        }
        Sleep(500);
        int sum = SendCommand("+++", 3, 2, 1, 1000);
        // Two percent signs have to reach the modem, so the format carries four. Any mode other
        // than 1 is sent as type 2.
        sum += RadioCommand(Command("%%%%set,modem/fh/type,%d", mode == 1 ? 1 : 2).c_str(), 1);
        sum += RadioCommand(Command("%%%%set,modem/fh/base,%d", value).c_str(), 1);
        sum += RadioCommand("ato", 1);
        result = sum == 0 ? 1 : 0;
        return;
    }
    default:
        result = 0;
        return;
    }
}

// ---------------------------------------------------------------------------
// Replies.

int G2Base::ParseRadioReply(const char* frame, int length)
{
    // The result says whether the reply completes the pending command, not whether the command
    // succeeded: 1 means it was recognised, with m_parseStatus at 0 for accepted or 1 for refused.
    // With 0 the text is either not understood or only part of a longer answer. The pending
    // command is needed because many replies do not say which question they answer.
    if (!frame || length <= 0 || length > kCommandSize)
        return 0;
    const std::string command = PendingCommand();
    const int kind = m_radioKind.load();
    const std::string reply(frame, static_cast<size_t>(length));
    // Two named kinds are left out because their replies go to m_radioSettings, not to the
    // configuration that carries the title.
    if (const char* name = RadioName(kind); name && kind != 32 && kind != 0x80000)
        m_radioConfig.title = Wide(name);
    switch (kind) {
    case 2:
    case 0x2000000:
        return ParseBinaryRadio(reinterpret_cast<const unsigned char*>(frame), length, command);
    case 8:
    case 0x4000000:
        return ParseSatelRadio(reply, command);
    case 32:
        return ParseSatelPassThrough(reply, command);
    case 256:
        if (StartsWith(reply, "OK")) {
            m_parseStatus = 0;
            return 1;
        }
        return 0;
    case 2048:
        return ParseLinkRadio(reply, command, false);
    case 4096:
        return ParseLinkRadio(reply, command, true);
    case 0x80000: {
        const auto* b = reinterpret_cast<const unsigned char*>(frame);
        const auto* c = reinterpret_cast<const unsigned char*>(command.data());
        // The bytes are compared as unsigned: values such as AA would be negative in a plain char
        // and never equal the constants.
        auto commandIs = [&](std::initializer_list<unsigned char> head) {
            if (command.size() < head.size())
                return false;
            size_t i = 0;
            for (const unsigned char h : head)
                if (c[i++] != h)
                    return false;
            return true;
        };
        // The reply counts only while the matching question is pending. The radio reports its
        // channel as 1 to 8; the settings keep 0 to 7, and the labels show the radio's numbers.
        if (commandIs({0x55, 0xAA, 0x03, 0x24}) && length >= 5 && b[0] == 0x55 && b[1] == 0xAB && b[2] == 0x03 &&
            b[3] == 0x24 && b[4] >= 1 && b[4] <= 8) {
            m_radioSettings.currentChannel = b[4] - 1;
            m_radioSettings.channelCount = 8;
            for (int i = 0; i < 8; ++i)
                m_radioSettings.channels[i].label = IntLabel("%d", i + 1);
            m_parseStatus = 0;
            return 1;
        }
        // The last byte of each acknowledgement is the sum of those after the two-byte header: 02
        // + 20 + 00 = 22 here, and 03 + 31 + 05 = 39 in the next one.
        static const unsigned char kAck[] = {0x55, 0xAB, 0x02, 0x20, 0x00, 0x22};
        if (commandIs({0x55, 0xAA, 0x06, 0x07}) && length >= 6 && std::memcmp(b, kAck, sizeof kAck) == 0) {
            m_parseStatus = 0;
            return 1;
        }
        static const unsigned char kAck2[] = {0x55, 0xAB, 0x03, 0x31, 0x05, 0x39};
        if (commandIs({0x55, 0xAA, 0x05, 0x31, 0x05, 0x00}) && length >= 6 && std::memcmp(b, kAck2, sizeof kAck2) == 0) {
            m_parseStatus = 0;
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int G2Base::ParseBinaryRadio(const unsigned char* b, int length, const std::string& command)
{
    // Three bytes are the least that hold the start byte, the code and the value read below.
    // Replies with longer data test their own length.
    if (length < 3 || b[0] != 0x01)
        return 0;
    const int kind = m_radioKind.load();
    G2DataRadioConfig& c = m_radioConfig;
    const int code = b[1];
    const int value = b[2];
    auto done = [this](int status) {
        m_parseStatus = status;
        return 1;
    };
    switch (code) {
    case 0x84:
        // Kind 2 is never asked for its channels, so the numbers 0 to 15 are made up on the first
        // reply, with frequency 0 for unknown. This has to come before the selection, which needs
        // the entries.
        if (kind == 2 && c.GetChannelCount() == 0)
            for (int n = 0; n < 16; ++n)
                c.AddChannel(n, IntLabel("%d", n), 0.0, 0);
        c.SelectChannel(value);
        return done(0);
    case 0x88: {
        // The codes are what the radio uses, and DirectConfigure sends the selected one back
        // unchanged. For kind 2 they equal the position in the list; the other kind has gaps,
        // which is why its table names each code.
        c.RemoveAllProtocols();
        if (kind == 2) {
            static const char* kNames[] = {"Transparent (timeout)", "Transparent (char)", "Packet", "Auto-repeater",
                                           "Fast Asynchronous",     "TrimMark II/IIe",    "TrimTalk 450s"};
            for (int i = 0; i < 7; ++i)
                c.AddProtocol(i, Wide(kNames[i]), 0);
        } else {
            static const struct {
                int code;
                const char* name;
            } kList[] = {{0, "Transparent (timeout)"}, {1, "Transparent (char)"}, {2, "Packet Switched"},
                         {5, "TrimMark II/IIe"},       {6, "TrimTalk 450s"},      {7, "Satel"},
                         {8, "TT450S (HW)"},           {9, "TrimMark 3"},         {10, "Transparent FST"}};
            for (const auto& p : kList)
                c.AddProtocol(p.code, Wide(p.name), 0);
        }
        c.SelectProtocol(value);
        return done(0);
    }
    case 0x8C:
        c.scrambling = value > 1 ? 1 : value;
        return done(0);
    case 0xAA:
        c.valueAA = value;
        return done(0);
    case 0xD9:
        c.flagD9 = value == 1 ? 1 : 0;
        return done(0);
    case 0xB4: {
        const char* name = "Unknown";
        switch (value) {
        case 7:
            name = "ADL Foundation";
            break;
        case 8:
            name = "ADL SLR3";
            break;
        case 9:
            name = "ADL Vantage";
            break;
        case 10:
            name = "ADL Sentry";
            break;
        case 11:
            name = "ADL Vantage Pro";
            break;
        case 14:
            name = "ADL RXO";
            break;
        default:
            break;
        }
        c.modelLabel = L"Model";
        c.model = Wide(name);
        return done(0);
    }
    case 0xB3: {
        // Eight bytes cover the two header bytes and three 16-bit numbers. The values 3, 5 and 1
        // give the version "3.05.1".
        if (length < 8)
            return 0;
        char text[64];
        std::snprintf(text, sizeof text, "%d.%02d.%d", GetUInt16(b, 2, 1), GetUInt16(b, 4, 1), GetUInt16(b, 6, 1));
        c.firmwareLabel = L"Version";
        c.firmware = Wide(text);
        return done(0);
    }
    case 0xB8: {
        // A non-zero status ends the command as refused and adds no channel.
        if (value != 0)
            return done(1);
        if (length < 7 || command.size() < 3)
            return 0;
        // The channel number is taken from the third byte of the request, after 01 and 38. Channel
        // 3 at 438125000 Hz is labelled "3 - 438.1250 MHz".
        const int n = static_cast<unsigned char>(command[2]);
        const double hertz = GetUInt32(b, 3, 1);
        char label[64];
        std::snprintf(label, sizeof label, "%d - %.4f MHz", n, hertz / 1e6);
        c.AddChannel(n, Wide(label), hertz, 0);
        return done(0);
    }
    case 0xB6:
        // For these radios a bandwidth entry holds the radio's own code, 1 or 0, and not hertz as
        // it does for the Satel and text radios. DirectConfigure relies on that when it sends the
        // selection as one byte.
        c.RemoveAllBandwidths();
        c.AddBandwidth(1, L"12.5 kHz", 0);
        c.AddBandwidth(0, L"25 kHz", 0);
        c.SelectBandwidth(value);
        return done(0);
    case 0x86:
        c.RemoveAllLinkRates();
        c.AddLinkRate(2, L"4800", 0);
        c.AddLinkRate(5, L"8000", 0);
        c.AddLinkRate(3, L"9600", 0);
        c.AddLinkRate(6, L"16000", 0);
        c.AddLinkRate(4, L"19200", 0);
        c.SelectLinkRate(value);
        return done(0);
    // These answer the write requests and carry nothing but a status, where 0 means accepted.
    case 0x83:
    case 0x87:
    case 0x8B:
    case 0x9D:
    case 0x9E:
    case 0xA9:
    case 0xD8:
        return done(value == 0 ? 0 : 1);
    case 0x85:
    case 0xF0:
        if (kind != 0x2000000)
            return 0;
        return done(value == 0 ? 0 : 1);
    default:
        return 0;
    }
}

int G2Base::ParseSatelRadio(const std::string& replyIn, const std::string& commandIn)
{
    const std::string reply = Trimmed(replyIn);
    const std::string command = Trimmed(commandIn);
    G2DataRadioConfig& c = m_radioConfig;
    auto done = [this](int status) {
        m_parseStatus = status;
        return 1;
    };
    // Plain acknowledgements are handled first, whatever the command was, so only replies with
    // data reach the tests below. A data reply that matches none of them falls through to 0 and
    // does not complete the command.
    if (Contains(reply, "OK"))
        return done(0);
    if (Contains(reply, "ERROR"))
        return done(1);
    double number = 0.0;
    if (StartsWith(command, "SL%D?")) {
        c.modelLabel = L"Model";
        c.model = Wide(reply);
        return done(0);
    }
    if (StartsWith(command, "SL%V?")) {
        c.firmwareLabel = L"Firmware";
        c.firmware = Wide(reply);
        return done(0);
    }
    if (StartsWith(command, "SL$C?")) {
        // The clamp keeps a garbled count from creating an absurd number of entries. The names
        // stay empty until each channel's own reply arrives.
        const int count = std::clamp(FirstInt(reply), 0, RadioSettings::kMaxChannels);
        for (int i = 0; i < count; ++i)
            c.AddChannel(i, CString(), 0.0, 0);
        return done(0);
    }
    if (StartsWith(command, "SL$L?")) {
        // The units are stripped so that the fields are bare numbers: "CH 03,438.12500 MHz"
        // becomes "03,438.12500", which is stored as 438125000 Hz with the label "03 - 438.12500
        // MHz".
        std::string text = reply;
        for (const char* unit : {"CH ", " MHz", " kHz", " mW"})
            EraseAll(text, unit);
        const CString fields = Wide(text);
        int channel = 0;
        double mhz = 0.0;
        if (!GetFieldInt(fields, 1, channel) || !GetFieldDouble(fields, 2, mhz))
            return done(1);
        G2DataRadioChannelConfig update;
        update.number = channel;
        update.frequency = mhz * 1e6;
        char label[64];
        std::snprintf(label, sizeof label, "%02d - %.5f MHz", channel, mhz);
        update.name = Wide(label);
        // The update brings its own selection flag, so the present one is looked up and carried
        // over; otherwise filling in the details could drop the selection.
        for (int i = 0; i < c.GetChannelCount(); ++i)
            if (c.GetChannel(i)->number == channel) {
                update.selected = c.GetChannel(i)->selected;
                break;
            }
        return done(c.UpdateChannel(update) ? 0 : 1);
    }
    if (StartsWith(command, "SL$F?")) {
        c.SelectChannel(FirstInt(reply));
        return done(0);
    }
    if (StartsWith(command, "SL&F?") && NumberBefore(reply, " MHz", 9, number)) {
        c.frequency = number * 1e6;
        return done(0);
    }
    if (StartsWith(command, "SL&W?") && NumberBefore(reply, " kHz", 9, number)) {
        c.RemoveAllBandwidths();
        c.AddBandwidth(12500, L"12.5 kHz", 0);
        if (c.model != L"M3-TR3")
            c.AddBandwidth(20000, L"20 kHz", 0);
        c.AddBandwidth(25000, L"25 kHz", 0);
        // Adding 0.5 rounds to the nearest hertz, so a product that falls just under a whole
        // number still matches an entry: 12.5 gives 12500.
        c.SelectBandwidth(static_cast<int>(number * 1000.0 + 0.5));
        return done(0);
    }
    if (StartsWith(command, "SL%F?")) {
        c.fec = FirstInt(reply);
        c.fecKnown = 1;
        return done(0);
    }
    if (StartsWith(command, "SL@E?")) {
        // The added comma gives the last code in the reply the same ending as the others: "0,1,5"
        // becomes "0,1,5,", in which the key "5," is found.
        const std::string listed = reply + ",";
        static const struct {
            const char* key;
            int code;
            const char* name;
        } kProtocols[] = {{"0,", 0, "Satel"},
                          {"1,", 1, "Pacific Crest 4FSK"},
                          {"2,", 2, "Pacific Crest GMSK"},
                          {"5,", 5, "Pacific Crest FST"},
                          {"3,", 3, "Trimtalk GMSK (Pacific Crest)"},
                          {"4,", 4, "Trimtalk GMSK (Trimble)"}};
        c.RemoveAllProtocols();
        for (const auto& p : kProtocols)
            if (Contains(listed, p.key))
                c.AddProtocol(p.code, Wide(p.name), 0);
        return done(0);
    }
    if (StartsWith(command, "SL@S?")) {
        c.SelectProtocol(FirstInt(reply));
        return done(0);
    }
    if (StartsWith(command, "SL@P?") && NumberBefore(reply, " mW", 5, number)) {
        c.RemoveAllPowers();
        // The levels offered depend on the model read earlier in the dialogue; any other model, or
        // none, gets the full list. The entries are in milliwatts throughout, even where the label
        // says watts.
        if (c.model == L"EASy-35W") {
            for (const int w : {10, 20, 25, 35})
                c.AddPower(w * 1000, IntLabel("%d W", w), 0);
        } else if (c.model == L"M3-TR3") {
            for (const int mw : {100, 200, 500, 1000})
                c.AddPower(mw, IntLabel("%d mW", mw), 0);
        } else {
            for (const int mw : {10, 20, 50, 100, 200, 500})
                c.AddPower(mw, IntLabel("%d mW", mw), 0);
            c.AddPower(1000, L"1 W", 0);
            for (const int w : {10, 20, 25, 35})
                c.AddPower(w * 1000, IntLabel("%d W", w), 0);
        }
        c.powerSetting = static_cast<int>(number);
        c.SelectPower(static_cast<int>(number));
        return done(0);
    }
    return 0;
}

int G2Base::ParseSatelPassThrough(const std::string& reply, const std::string& command)
{
    // The radio's text is cut out of the receiver's line in steps: everything up to the first
    // semicolon goes, then the tail from the last star, then the first field. From
    // "#PASS...;A,438.12500 MHz*1f" remains "438.12500 MHz". A line without a comma adds nothing.
    const size_t semicolon = reply.find(';');
    if (!Contains(reply, "#PASS") || semicolon == std::string::npos)
        return 0;
    std::string text = reply.substr(semicolon + 1);
    const size_t star = text.rfind('*');
    if (star != std::string::npos)
        text.erase(star);
    const size_t comma = text.find(',');
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    // An escaped byte such as \x0d takes four characters. The minimum covers one cut off at the
    // end of a piece.
    for (size_t at; (at = text.find("\\x")) != std::string::npos;)
        text.erase(at, std::min<size_t>(4, text.size() - at));
    EraseAll(text, "\\\\");
    // The answer may come in pieces; no answer is this long.
    if (m_passThroughText.size() + text.size() > 4096)
        m_passThroughText.clear();
    // The tests below look at everything collected so far, so a value split into "438.1" and "2500
    // MHz" is recognised once the second piece arrives. Completing a command empties the buffer;
    // otherwise an old "OK" would answer the next command.
    m_passThroughText += text;
    auto done = [this](int status) {
        m_passThroughText.clear();
        m_parseStatus = status;
        return 1;
    };
    double number = 0.0;
    if (Contains(m_passThroughText, "OK"))
        return done(0);
    if (Contains(m_passThroughText, "ERROR"))
        return done(1);
    // The command is searched, not compared from its start, because it carries the pass-through
    // prefix and quotes.
    if (Contains(command, "SL&F?") && NumberBefore(m_passThroughText, " MHz", 9, number)) {
        m_radioSettings.frequency = number * 1e6;
        return done(0);
    }
    if (Contains(command, "SL@P?") && NumberBefore(m_passThroughText, " mW", 5, number)) {
        m_radioSettings.power = static_cast<int>(number);
        return done(0);
    }
    return 0;
}

int G2Base::ParseLinkRadio(const std::string& replyIn, const std::string& commandIn, bool passThrough)
{
    const std::string reply = Trimmed(replyIn);
    const std::string command = Trimmed(commandIn);
    auto done = [this](int status) {
        m_parseStatus = status;
        return 1;
    };
    // For "state temp" a bare "@00" does not complete the command; the reply must contain a C. For
    // the other commands "@00" is handled before any number is read, since FirstInt would take it
    // as 0 and overwrite a stored setting.
    const bool temperature = Contains(command, "state temp");
    if (Contains(reply, "@00") && !temperature)
        return done(0);
    for (const char* code : {"@01", "@02", "@03", "@04", "@05"})
        if (Contains(reply, code))
            return done(1);
    if (temperature)
        return reply.find('C') != std::string::npos ? done(0) : 0;
    const int value = FirstInt(reply);
    // A map line: "C<n> F<MHz> ..." with four fields.
    auto mapLine = [&](int& number, double& hertz) {
        // Blanks become commas so that the field functions can split the line, and the leading
        // letter is skipped when a number is read: "C12 F438.12500 x y" gives 12 and 438125000 Hz.
        // The field count and the two letters keep other output from being taken as a channel.
        std::string line = reply;
        std::replace(line.begin(), line.end(), ' ', ',');
        const CString fields = Wide(line);
        CString first, second;
        if (CountFields(fields) != 4 || !GetField(fields, 1, first) || !GetField(fields, 2, second) ||
            first[0] != L'C' || second[0] != L'F')
            return false;
        number = static_cast<int>(std::wcstol(static_cast<const wchar_t*>(first) + 1, nullptr, 10));
        hertz = std::wcstod(static_cast<const wchar_t*>(second) + 1, nullptr) * 1e6;
        return true;
    };
    if (!passThrough) {
        G2DataRadioConfig& c = m_radioConfig;
        if (Contains(command, "info sw")) {
            c.firmwareLabel = L"Firmware";
            c.firmware = Wide(reply);
            return done(0);
        }
        if (Contains(command, "link chan")) {
            c.SelectChannel(value);
            return done(0);
        }
        if (Contains(command, "link prot")) {
            c.RemoveAllProtocols();
            static const struct {
                int code;
                const char* name;
            } kList[] = {{1, "Simplex Rx"}, {2, "Simplex Tx"},  {7, "Trimble Rx"},        {8, "Trimble Tx"},
                         {14, "Satel Rx"},  {15, "Satel Tx"},   {12, "Pacific Crest Rx"}, {13, "Pacific Crest Tx"}};
            for (const auto& p : kList)
                c.AddProtocol(p.code, Wide(p.name), 0);
            c.SelectProtocol(value);
            return done(0);
        }
        if (Contains(command, "link mod"))
            return done(0);
        if (Contains(command, "link scram")) {
            c.scrambling = value;
            return done(0);
        }
        if (Contains(command, "link space")) {
            c.RemoveAllBandwidths();
            c.AddBandwidth(6250, L"6.25 kHz", 0);
            c.AddBandwidth(12500, L"12.5 kHz", 0);
            c.AddBandwidth(20000, L"20 kHz", 0);
            c.AddBandwidth(25000, L"25 kHz", 0);
            // The position in the table is the radio's code. A code outside 0 to 3 leaves the list
            // without a selection made here.
            static const int kSpacing[] = {25000, 12500, 6250, 20000};
            if (value >= 0 && value <= 3)
                c.SelectBandwidth(kSpacing[value]);
            return done(0);
        }
        if (Contains(command, "link fec")) {
            c.fec = value;
            c.fecKnown = 1;
            return done(0);
        }
        if (Contains(command, "link pwrw")) {
            c.powerSetting = value;
            return done(0);
        }
        if (Contains(command, "state freq")) {
            c.frequency = FirstNumber(reply) * 1e6;
            return done(0);
        }
        if (Contains(command, "map")) {
            int number = 0;
            double hertz = 0.0;
            if (mapLine(number, hertz))
                c.AddChannel(number, IntLabel("%d", number), hertz, 0);
            return 0;  // the map ends by its time-out
        }
        return 0;
    }
    RadioSettings& s = m_radioSettings;
    if (Contains(command, "link /?")) {
        // The help listing: the protocol part starts at a "PROT ... : " line
        // and ends at the next " : " line; at most kMaxProtocols numbers.
        std::string line = reply;
        if (Contains(line, " : ")) {
            m_protocolSection = false;
            if (Contains(line, "PROT")) {
                std::replace(line.begin(), line.end(), ':', ',');
                std::replace(line.begin(), line.end(), '-', ',');
                CString field;
                // With colons and dashes turned into commas, "PROT : 1 - name" has its number in
                // the second field, while a following line "2 - name" has it in the first. Since 0
                // is returned for each line, the listing never completes the command by itself.
                if (GetField(Wide(line), 2, field) && s.protocolCount < RadioSettings::kMaxProtocols) {
                    s.protocols[s.protocolCount++] = FirstInt((field).ToUtf8());
                    m_protocolSection = true;
                }
            }
        } else if (m_protocolSection) {
            std::replace(line.begin(), line.end(), '-', ',');
            CString field;
            if (GetField(Wide(line), 1, field) && s.protocolCount < RadioSettings::kMaxProtocols)
                s.protocols[s.protocolCount++] = FirstInt((field).ToUtf8());
        }
        return 0;
    }
    // Each entry pairs a command with the field that receives its number. The search inside the
    // command text finds it behind a prefix, too.
    static const std::pair<const char*, int RadioSettings::*> kLinkValues[] = {
        {"link chan", &RadioSettings::currentChannel}, {"link prot", &RadioSettings::protocol},
        {"link mod", &RadioSettings::modulation},       {"link scram", &RadioSettings::scrambling},
        {"link pwrw", &RadioSettings::power},
    };
    for (const auto& [name, member] : kLinkValues) {
        if (Contains(command, name)) {
            s.*member = value;
            return done(0);
        }
    }
    if (Contains(command, "link space")) {
        static const int kSpacing[] = {25000, 12500, 6250, 20000};
        s.channelSpacing = value >= 0 && value <= 3 ? kSpacing[value] : 0;
        return done(0);
    }
    if (Contains(command, "state chan")) {
        // The label goes into the row after the last complete one, without counting it; the "state
        // freq" reply fills in the frequency and advances the count. The two therefore have to be
        // asked in this order.
        if (s.channelCount >= 0 && s.channelCount < RadioSettings::kMaxChannels)
            s.channels[s.channelCount].label = Wide(reply);
        return done(0);
    }
    if (Contains(command, "state freq")) {
        const double hertz = FirstNumber(reply) * 1e6;
        if (s.channelCount == -1) {
            s.frequency = hertz;
        } else if (s.channelCount >= 0 && s.channelCount < RadioSettings::kMaxChannels) {
            s.channels[s.channelCount].frequency = hertz;
            ++s.channelCount;
        }
        return done(0);
    }
    // This test must stay ahead of the one for "map", which would also match "link map" but
    // expects a line of four fields.
    if (Contains(command, "link map")) {
        std::string line = reply;
        std::replace(line.begin(), line.end(), ' ', ',');
        const CString fields = Wide(line);
        CString first;
        if (CountFields(fields) == 3 && GetField(fields, 1, first) && s.channelCount >= 0 &&
            s.channelCount < RadioSettings::kMaxChannels) {
            const int number = FirstInt((first).ToUtf8());
            s.channels[s.channelCount].label = first;
            // Channel 1 lies at 410 MHz and each further number adds 6250 Hz, so 801 is 415 MHz.
            // PassThroughConfigure reverses this formula, and both must use the same base and
            // step. The label keeps the original field because PassThroughQuery finds the current
            // channel by the number in it.
            s.channels[s.channelCount].frequency = 410000000.0 + (number - 1) * 6250.0;
            ++s.channelCount;
        }
        return 0;
    }
    if (Contains(command, "map")) {
        int number = 0;
        double hertz = 0.0;
        if (mapLine(number, hertz) && s.channelCount >= 0 && s.channelCount < RadioSettings::kMaxChannels) {
            s.channels[s.channelCount].label = IntLabel("%d", number);
            s.channels[s.channelCount].frequency = hertz;
            ++s.channelCount;
        }
        return 0;
    }
    return 0;
}
