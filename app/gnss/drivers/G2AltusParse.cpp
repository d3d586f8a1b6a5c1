// The SBF blocks of the Altus receivers' output streams.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

namespace {

// Degrees per radian; block 4007 gives latitude and longitude in radians and they are stored in
// degrees.
constexpr double kDegrees = 57.2957795130822;
// The value -2e10 is held exactly by a float, so a field read as float or as double compares equal
// to it in IsDoNotUse without a tolerance.
constexpr float kDoNotUse = -2e10f;

// Copies the four bytes in host order, so the host must be little-endian like SBF. memcpy allows
// an offset that is not aligned for a float. There is no bounds check here: the caller must know
// that at + 4 lies inside the block.
float F4(const unsigned char* b, int at)
{
    float v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}
double F8(const unsigned char* b, int at) { return G2Base::GetFloat64(b, at, 0); }
unsigned U16(const unsigned char* b, int at) { return G2Base::GetUInt16(b, at, 0); }
bool IsDoNotUse(double v) { return v == static_cast<double>(kDoNotUse); }

// The system and identifier of an SBF satellite number.
void SystemOf(int s, int& system, int& id)
{
    // The system is a bit value and the id is counted within its own range: 38 gives system 4, id
    // 1, and 120 gives system 32, id 20. Numbers 107 to 119 keep their value as id. The gaps, such
    // as 63 to 70, fall to the last branch with system 1 and id 0.
    if (s >= 1 && s <= 37)
        system = 2, id = s;
    else if (s >= 38 && s <= 61)
        system = 4, id = s - 37;
    else if (s == 62)
        system = 4, id = 0;
    else if (s >= 71 && s <= 102)
        system = 8, id = s - 70;
    else if (s >= 107 && s <= 119)
        system = 64, id = s;
    else if (s >= 120 && s <= 140)
        system = 32, id = s - 100;
    else if (s >= 141 && s <= 172)
        system = 16, id = s - 140;
    else
        system = 1, id = 0;
}

UINT SolutionOfMode(unsigned mode)
{
    // Bit 7 overrides the mode in the low four bits: 0x04 gives 0x8000, but 0x84 gives 2. Unlisted
    // modes give 2 as well.
    if (mode & 0x80)
        return 2;
    switch (mode & 0x0F) {
    case 1:
    case 3:
        return 8;
    case 2:
        return 32;
    case 4:
        return 0x8000;
    case 5:
        return 2048;
    case 6:
        return 64;
    case 9:
        return 1024;
    case 10:
        return 512;
    default:
        return 2;
    }
}

// Bytes as characters, one each (the receiver's texts are 8-bit).
CString Widen(const std::string& bytes)
{
    CString out;
    // The loop variable is unsigned so that a byte such as 0xE9 widens to 0x00E9; a signed char
    // would extend its sign into the wide character.
    for (unsigned char c : bytes)
        out += static_cast<wchar_t>(c);
    return out;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil).
long DaysFromCivil(int y, int m, int d)
{
    // The year is made to start in March, which puts the leap day at its end. January and February
    // therefore count to the year before.
    y -= m <= 2;
    // C++ division truncates towards zero, so negative years are shifted by 399 first to round the
    // era downwards.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // One era is 400 years or 146097 days, and 719468 moves the origin to 1970. For 1970-01-01 the
    // era is 4 and the day of the era 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// A framework date (days from 1899-12-30) at midnight.
double DateOf(int year, int month, int day) { return static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30)); }

// The bytes each block is read up to: a shorter block is dropped.
int MinimumLength(int id)
{
    // Each length is the end of the last fixed field that ParseSbf reads: for 4007 the two bytes
    // at 86 give 88, for 5902 the 20 characters at 196 give 216. Raise the entry when a case
    // starts to read further. The satellite blocks 4012 and 4013 list just their fixed part, as
    // their loops check the sub-blocks.
    switch (id) {
    case 4007:
        return 88;
    case 4012:
    case 4013:
        return 20;
    case 4014:
        return 20;
    case 4044:
        return 99;
    case 5902:
        return 216;
    case 5906:
        return 28;
    case 5949:
        return 44;
    case 4202:
        return 68;  // the service text ends at 68
    default:
        return 14;
    }
}

}  // namespace

// Bitwise CRC with polynomial 0x1021, start value 0, highest bit first and no final inversion. A
// null pointer or a count of 0 or less gives 0.
std::uint16_t G2Altus::SbfCrc(const unsigned char* bytes, int count)
{
    std::uint16_t crc = 0;
    for (int i = 0; bytes && i < count; ++i) {
        // The byte enters at the top of the register, and the casts cut the result back to 16 bits
        // after each shift. A single byte 0x01 becomes 0x8000 after seven shifts and 0x1021 after
        // the eighth.
        crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Splits the input by its first two bytes: "$@" goes to ParseSbf, the rest is taken as a text
// line. A result of 1 means that the message ends the current wait, with status 0 for success;
// with a result of 0 the caller should not rely on status.
int G2Altus::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(frame);
    if (length > 2 && b[0] == '$' && b[1] == '@')
        return ParseSbf(b, length, status);
    // The text ends at the first zero byte or at length, whichever comes first, so the frame needs
    // no terminator.
    const int n = static_cast<int>(strnlen(frame, static_cast<size_t>(length)));
    CString line;
    for (int i = 0; i < n; ++i)
        line += static_cast<wchar_t>(b[i]);
    return ParseLine(line, status);
}

std::string G2Altus::ReceiverAntennaId() const
{
    // ParseLine rewrites the id under this same mutex. The copy for the caller is made before the
    // lock is released.
    std::lock_guard<std::mutex> lock(m_antennaMutex);
    return m_antennaId;
}

namespace {
bool Has(const CString& s, const wchar_t* part) { return s.Find(part) >= 0; }
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Starts(const CString& s, const wchar_t* part) { return s.Find(part) == 0; }
}  // namespace

// Runs the line through the numbered sections in order. They do not exclude one another, so a
// later section can overrule the done and status of an earlier one. Many tests also look at the
// waiting command, because the same answer text can belong to several commands.
int G2Altus::ParseLine(const CString& line, int& status)
{
    // Read once, so that the tests below see the same command even if another one is started
    // meanwhile.
    const std::string pending = PendingCommand();
    G2Data& w = Work();
    int done = 0;
    auto complete = [&](int s) {
        status = s;
        done = 1;
    };
    const bool antennaCheck = Has(pending, "lstAntennaInfo, Main");
    // Each command starts without a reply: its prompt alone gives 2.
    if (pending != m_lastPending) {
        m_lastPending = pending;
        m_replyState.store(2);
    }

    // 1, 2: reply state and prompt.
    if (Has(line, L"$R?"))
        m_replyState.store(1);
    // While the antenna list is awaited, a good reply header does not count as success. The
    // closing tag in section 14 decides instead, after the content has been checked.
    if ((Has(line, L"$R:") || Has(line, L"$R;")) && !antennaCheck)
        m_replyState.store(0);
    // A prompt has its '>' as the fifth character, as in "COM1>". The length test must come first,
    // since it guards the access to line[4].
    if (line.GetLength() >= 5 && line[4] == L'>' && (Has(line, L"COM") || Has(line, L"USB") || Has(line, L"IP1")) &&
        !Has(line, L"NMEAOnce")) {
        done = 1;
        // The prompt ends the command with what the earlier lines left behind: 0 after "$R:" or
        // "$R;", 1 after "$R?", and 2 if no reply came.
        status = m_replyState.load();
    }

    // 3: the power controller.
    const bool ba = Has(line, L"@BA,"), bb = Has(line, L"@BB,"), bs = Has(line, L"@BS,");
    if (ba || bb || bs) {
        double full = 0.0, charge = 0.0, millivolts = 0.0;
        int state = 0;
        GetFieldDouble(line, 2, full);
        GetFieldDouble(line, 3, charge);
        GetFieldDouble(line, 4, millivolts);
        GetFieldInt(line, 6, state);
        CString text = L"Not Present";
        if (state != 0) {
            const wchar_t* word = state == 1 ? L"In Use" : L"Stand By";
            // A full capacity of 0 gives 0 percent rather than a division by zero. With 5000 full,
            // 4000 charged and 7400 millivolts, an @BA line in state 1 reads "7.4 V (80%) In Use".
            const double percent = full != 0.0 ? charge / full * 100.0 : 0.0;
            text.Format(bs ? L"%.1f V (%%%.0f) %s" : L"%.1f V (%.0f%%) %s", millivolts * 0.001, percent, word);
        }
        w.hardware.powerTexts[ba ? 0 : bb ? 1 : 2] = text;
        complete(0);
    }
    if (Has(line, L"@BD,")) {
        double millivolts = 0.0;
        int state = 0;
        GetFieldDouble(line, 2, millivolts);
        GetFieldInt(line, 3, state);
        CString text = L"Not Present";
        if (state != 0)
            text.Format(L"%.1f V %s", millivolts * 0.001, state == 1 ? L"In Use" : L"Stand By");
        // @BD shares this slot with @BS, so whichever line came last is shown.
        w.hardware.powerTexts[2] = text;
        complete(0);
    }

    // 4: the modem behind COM2.
    if (Has(line, L"@PS,")) {
        // The branches of this chain exclude one another and their order matters: a bare "OK"
        // counts only for the setup commands listed next, while for at+csq it also needs a usable
        // signal level.
        complete(0);
    } else if (Has(line, L"OK") &&
               [&] {
                   for (const char* c : {"+++", "at+cgact", "at*e2est", "at*e2ips", "at+cgdcont", "at*e2ipa", "at*enad",
                                         "ate", "at+mipclose", "at+mpauth", "at+mipconf"})
                       if (Has(pending, c))
                           return true;
                   return false;
               }()) {
        complete(0);
    } else if (Has(line, L"CONNECT") && Has(pending, "at*e2ipo")) {
        w.correction.sourceText = CString(CLoadStr(15149));
        complete(0);
    } else if (Has(pending, "at+csq") && (Has(line, L"+CSQ:") || Has(line, L"+csq:") || Has(line, L"OK"))) {
        if (Has(line, L"+CSQ:") || Has(line, L"+csq:")) {
            // Turning the colon into a comma makes the level a field of its own: "+CSQ: 17,99"
            // becomes "+CSQ, 17,99", whose second field is 17.
            CString fields = line;
            fields.Replace(L':', L',');
            int quality = 0;
            // The level and the closing "OK" may come on separate lines, so the level is kept in a
            // member until the "OK" is judged.
            if (GetFieldInt(fields, 2, quality))
                m_signalQuality.store(quality);
        }
        if (Has(line, L"OK")) {
            // 27.007: 0 is no usable signal, 1 to 31 a level (31 the
            // strongest), 99 unknown.
            const int q = m_signalQuality.load();
            if (q >= 1 && q <= 31) {
                complete(0);
            } else {
                w.correction.sourceText = L"No signal";
                complete(1);
            }
        }
    } else {
        if (Has(line, L"OEM Module") && Has(pending, "ati7")) {
            done = 1;
            if (Has(line, L"G24"))
                m_modemKind.store(2), status = 0;
            else if (Has(line, L"C24"))
                m_modemKind.store(3), status = 0;
            else if (Has(line, L"H24"))
                m_modemKind.store(4), status = 0;
        } else if (Has(line, L"+MIPCALL:") && Has(pending, "at+mipcall=")) {
            complete(0);
        } else if ((Has(line, L"+MIPODM: 1,1") && Has(pending, "at+mipodm=")) ||
                   (Has(line, L"+MIPOPEN: 1,1") && Has(pending, "at+mipopen="))) {
            w.correction.sourceText = CString(CLoadStr(15149));
            complete(0);
        } else if (Has(line, L"ERROR")) {
            // Reached for an ERROR line whatever command is waiting, provided that no branch above
            // took it.
            w.correction.sourceText = L"Connection error";
            complete(1);
        }
    }

    // 5: the caster's source table.
    if (m_sourcetableMode.load() == 1) {
        if (Starts(line, L"SOURCETABLE")) {
            GetSourcetable().RemoveAll();
            // Takes back a completion that an earlier section may have set; the table is just
            // starting, and the wait must last until its end line.
            done = 0;
        } else if (Starts(line, L"STR;")) {
            G2DataNTRIPMountpoint mountpoint;
            if (G2Internet::ParseSourcetableRecord(line.ToUtf8().c_str(), mountpoint))
                GetSourcetable().AddMountpoint(mountpoint);
            // A record is free text and may contain a word such as "ERROR", which the modem
            // section above would take for a failure. Clearing done keeps the wait open for the
            // rest of the table.
            done = 0;
        } else if (Starts(line, L"ENDSOURCETABLE")) {
            complete(0);
            // Published at the end line, when the records have been added, so that receivers of
            // the data get the whole table.
            PublishData(0);
        } else if (Starts(line, L"ICY 200 OK")) {
            complete(0);
        } else if (Starts(line, L"ERROR")) {
            Host().SetWaitError(line);
            complete(1);
        }
    }

    // ParseLists stores values but leaves status and done as they are; the commands it serves are
    // ended by the prompt in section 2.
    ParseLists(line, pending, status, done);

    // 14: the antenna description.
    if (antennaCheck) {
        // Held for the whole section, because the id and the offsets belong together and
        // ReceiverAntennaId reads from outside.
        std::lock_guard<std::mutex> lock(m_antennaMutex);
        if (Has(line, L"<AntennaInfo")) {
            // The opening tag clears the previous antenna, so nothing old can satisfy the check at
            // the closing tag.
            m_antennaId.clear();
            m_offsetsReceived = 0;
            m_offsets[0] = m_offsets[1] = 0.0;
        } else if (Has(line, L"Antenna ID=")) {
            CString t = line;
            // With '=' as a comma the id becomes field 2. Blanks are not turned into separators
            // here, unlike in the offset line, so an id with inner blanks stays whole.
            t.Replace(L'=', L',');
            t.Trim();
            if (t.Right(2) == L"/>")
                t = t.Left(t.GetLength() - 2);
            t.Remove(L'"');
            // The blank before "/>" is no part of the id.
            t.TrimRight();
            CString id;
            if (GetField(t, 2, id))
                m_antennaId = id.ToUtf8();
        } else if (Has(line, L"<offset north")) {
            CString t = line;
            t.Trim();
            t.Replace(L'=', L',');
            // After both replacements the tag is field 1 and three name and value pairs follow,
            // which makes field 7 the value of the third attribute.
            t.Replace(L' ', L',');
            if (t.Right(2) == L"/>")
                t = t.Left(t.GetLength() - 2);
            t.Remove(L'"');
            double value = 0.0;
            if (GetFieldDouble(t, 7, value)) {
                // Two offsets are expected. A third one sets the count back to 0, so that the
                // closing tag then finds the description unfit.
                if (m_offsetsReceived < 2) {
                    m_offsets[m_offsetsReceived++] = value;
                } else {
                    m_offsetsReceived = 0;
                    m_offsets[0] = m_offsets[1] = 0.0;
                }
            }
        } else if (Has(line, L"</AntennaInfo>")) {
            // Sets the reply state rather than ending the command: the prompt that follows reports
            // 0 if there is an id and the offset count is 2, otherwise 1.
            m_replyState.store(!m_antennaId.empty() && m_offsetsReceived == 2 ? 0 : 1);
        }
    }

    // 21, 22: the receiver's disk and files.
    if (Has(line, L"<Disk ") || Has(line, L"<File ")) {
        CString t = line;
        t.Trim();
        // Blanks and '=' both become commas, so attribute names fall on the even fields and their
        // values on fields 3, 5 and 7.
        t.Replace(L' ', L',');
        t.Replace(L'=', L',');
        t.Remove(L'"');
        G2DataFileList& files = GetFileList();
        if (Has(line, L"<Disk ")) {
            std::uint32_t size = 0, free = 0;
            // The division drops the remainder, so 2047 is stored as 1. The file sizes below are
            // treated the same way.
            if (GetFieldULong(t, 5, size))
                files.SetMemorySize(static_cast<int>(size / 1024));
            if (GetFieldULong(t, 7, free))
                files.SetMemoryFree(static_cast<int>(free / 1024));
            // A disk line opens a new listing, so it has to come before the file lines that belong
            // to it.
            files.RemoveAll();
        } else {
            G2DataFile file;
            GetField(t, 3, file.name);
            int size = 0;
            if (GetFieldInt(t, 5, size))
                file.size = size / 1024;
            CString current;
            file.current = GetField(t, 7, current) && current == L"yes" ? 1 : 0;
            files.AddFile(file);
        }
    }
    return done;
}

namespace {
CString NoBlanks(CString s)
{
    s.Remove(L' ');
    return s;
}
// The field as 8-bit text without its outer blanks, cut to the receiver's
// fixed 49-character texts.
bool FieldText(const CString& line, int n, std::string& out)
{
    CString field;
    // A missing field leaves out untouched and returns false, while a field that is present but
    // empty returns true with an empty text. The routing code relies on this to keep an old value
    // when no new one came.
    if (!G2Base::GetField(line, n, field))
        return false;
    field.Trim();
    out = field.ToAnsi();
    // One of the kTextSize characters is left for a terminator, so the limit counts bytes after
    // the conversion to 8-bit.
    if (out.size() > static_cast<size_t>(G2Altus::kTextSize - 1))
        out.resize(G2Altus::kTextSize - 1);
    return true;
}
}  // namespace

// Answers that fill the driver's lists and the L-band configuration, each
// only while the command that asks for it is waiting.
void G2Altus::ParseLists(const CString& line, const std::string& pending, int& status, int& done)
{
    (void)status, (void)done;
    // 6: capabilities.
    if (Has(line, L"ReceiverCapabilities,") && Has(pending, "getReceiverCapabilities")) {
        // GPS is reported as supported but not as selectable. A line with GPSL1 and GALL1 gives 10
        // for the first and 8 for the second.
        int supported = 0, selectable = 0;
        if (Has(line, L"GPSL1"))
            supported |= 2;
        for (const auto& [name, bit] : {std::pair<const wchar_t*, int>{L"GLOL1", 4}, {L"GALL1", 8}, {L"CMPL1", 16},
                                        {L"GEOL1", 32}})
            if (Has(line, name)) {
                supported |= bit;
                selectable |= bit;
            }
        m_supportedConstellations = supported;
        m_reportedConstellations = selectable;
    }
    // 7: routing of a port.
    if (Has(line, L"DataInOut") && Has(pending, "getDataInOut")) {
        CString port;
        if (GetField(line, 2, port)) {
            // Ports other than these three give 0 and are ignored; n - 1 is the index of the
            // stored routing.
            const int n = Has(port, L"COM1") ? 1 : Has(port, L"COM2") ? 2 : Has(port, L"COM3") ? 3 : 0;
            std::string in, out;
            if (n) {
                // The fields are converted before the lock is taken, which keeps the time under
                // m_stateMutex short.
                const bool haveIn = FieldText(line, 3, in), haveOut = FieldText(line, 4, out);
                std::lock_guard<std::mutex> lock(m_stateMutex);
                if (haveIn)
                    m_routingIn[n - 1] = in;
                if (haveOut)
                    m_routingOut[n - 1] = out;
            }
        }
    }
    G2DataLBandConfig& lband = GetLBandConfig();
    // 8: L-band beams, the receiver's list and the three user beams.
    const bool listed = Has(pending, "lstLBandBeams"), users = Has(pending, "getLBandBeams");
    // Both beam commands answer with lines of seven fields, so other lines are skipped here before
    // their fields are read.
    if ((listed || users) && CountFields(line) == 7) {
        CString first, id;
        if (GetField(line, 1, first) && NoBlanks(first) == L"LBandBeams" && GetField(line, 2, id)) {
            id = NoBlanks(id);
            // The receiver's own list is narrowed to ids containing "LBAS1|"; the user list takes
            // exactly the three user ids.
            const bool take = listed ? Has(id, L"LBAS1|") : (id == L"User1" || id == L"User2" || id == L"User3");
            if (take) {
                double frequency = 0.0;
                GetFieldDouble(line, 3, frequency);
                CString baudText, name;
                GetField(line, 4, baudText);
                baudText.Remove(L' ');
                baudText.Replace(L"baud", L"");
                GetField(line, 5, name);
                name.Remove(L' ');
                name.Remove(L'"');
                // "1200 baud" has been reduced to "1200" by now. A text without a leading number
                // converts to 0.
                lband.AddBeam(name, frequency, static_cast<int>(std::wcstod(baudText, nullptr)), id);
            }
        }
    }
    // 9: the selected beam.
    if (Has(line, L"LBandSelectMode") && Has(pending, "getLBandSelectMode")) {
        CString id;
        if (GetField(line, 4, id)) {
            id = NoBlanks(id);
            // Searches the beams added by section 8, so the beam lists must have been read before
            // this answer. If no id matches, beamValue keeps its earlier value.
            for (int i = 0; i < lband.GetBeamCount(); ++i)
                if (lband.GetBeam(i)->beamText == id)
                    lband.beamValue = i;
        }
    }
    // 10: the service level.
    if (Has(line, L"LBAS1PPPConfig") && Has(pending, "getLBAS1PPPConfig")) {
        CString level;
        if (GetField(line, 2, level)) {
            level = NoBlanks(level);
            // An unknown level gives 0. The comparison ignores case, so "Apex" gives 1.
            lband.serviceLevel = level.CompareNoCase(L"APEX") == 0 ? 1 : level.CompareNoCase(L"STANDARD") == 0 ? 2 : 0;
        }
    }
    // 11: the datum offset.
    if (Has(line, L"PPPDatumOffset") && Has(pending, "getPPPDatumOffset")) {
        CString mode;
        if (GetField(line, 2, mode)) {
            for (int i = 0; i < 3; ++i)
                GetFieldDouble(line, 3 + i, lband.datumOffset[i]);
            mode = NoBlanks(mode);
            mode.MakeLower();
            lband.datumOffsetMode = mode == L"auto" ? 1 : mode == L"manual" ? 2 : 0;
        }
    }
    // 12: automatic seeding.
    if (Has(line, L"PPPAutoSeed") && Has(pending, "getPPPAutoSeed")) {
        CString seed;
        if (GetField(line, 2, seed)) {
            seed = NoBlanks(seed);
            seed.MakeLower();
            // Blanks and case are gone by now, so "DGPS + RTKFixed" matches the third text and
            // gives 3. An unknown text gives 0.
            lband.autoSeedMode = seed == L"dgps" ? 1 : seed == L"rtkfixed" ? 2 : seed == L"dgps+rtkfixed" ? 3 : 0;
        }
    }
    // 13: the access code.
    if (Has(line, L"LBAS1AccessCtrl") && Has(pending, "getLBAS1AccessCtrl")) {
        CString access;
        if (GetField(line, 2, access)) {
            access.Trim();
            access.Remove(L'"');
            lband.texts[1] = access;
        }
    }
    // 15: rover modes.
    if (Has(line, L"PVTMode") && Has(pending, "getPVTMode")) {
        CString modes;
        if (GetField(line, 3, modes)) {
            modes.Trim();
            {
                std::lock_guard<std::mutex> lock(m_stateMutex);
                m_roverModes = modes.GetString();
            }
            // Kept in step with the rover modes: the setting is 1 exactly when the mode list
            // contains "PPP".
            lband.firstSetting = Has(modes, L"PPP") ? 1 : 0;
        }
    }
    // 16: the static position.
    if (Has(line, L"StaticPosGeodetic") && Has(pending, "getStaticPosGeodetic")) {
        // The three coordinates are stored under one lock, so a reader that takes the same mutex
        // does not get a mix of old and new values.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        GetFieldDouble(line, 3, m_staticPosition.latitude);
        GetFieldDouble(line, 4, m_staticPosition.longitude);
        GetFieldDouble(line, 5, m_staticPosition.height);
    }
    // 17: tracked satellites.
    if (Has(line, L"SatelliteTracking") && Has(pending, "getSatelliteTracking")) {
        // An empty second field is an empty list, not a missing one.
        CString tracking;
        if (CountFields(line) >= 2) {
            GetField(line, 2, tracking);
            tracking.Trim();
            {
                std::lock_guard<std::mutex> lock(m_stateMutex);
                m_trackingList = tracking.GetString();
            }
            int mask = 0;
            // One satellite of a system is enough to set its bit: a list with "+G" and "+E"
            // entries gives 2 + 8 = 10. An empty list gives 0.
            for (const auto& [code, bit] : {std::pair<const wchar_t*, int>{L"+G", 2}, {L"+R", 4}, {L"+E", 8}, {L"+C", 16}})
                if (Has(tracking, code))
                    mask |= bit;
            m_selectedConstellations = mask;
        }
    }
    // 18: the L-band access file.
    if ((Starts(line, L"VeriposAccess,") || Starts(line, L"-LBAS1-Access,")) &&
        Has(pending, "lstInternalFile, LBAS1Access")) {
        // The option bit is set as soon as the access file answers, even if its fields turn out to
        // be missing. Without a configuration the texts are still filled.
        if (CGPSConfig* config = GetConfig())
            config->GetModel().lbandOptions |= 0x200u;
        CString access, service;
        if (GetField(line, 2, access))
            lband.texts[1] = access.Trim();
        // A closing "/cpx" tag in the third field means that no service is named there, which is
        // shown as "None".
        if (GetField(line, 3, service))
            lband.texts[2] = Has(service, L"/cpx") ? CString(L"None") : service.Trim();
    }
    // 19: the service user id.
    if (Has(line, L"augm_data_dec") && Has(pending, "lstInternalFile, Identification")) {
        const int at = line.Find(L"userid=");
        // The value runs up to the next blank. When "userid=" is not found, or no blank follows
        // it, blank is not greater than at and the stored id stays.
        const int blank = at > 0 ? line.Find(L' ', at) : -1;
        if (blank > at) {
            CString part = line.Mid(at, blank - at);
            part.Replace(L'=', L',');
            CString id;
            if (GetField(part, 2, id)) {
                id.Remove(L'"');
                lband.texts[0] = id;
            }
        }
    }
    // 20: the receiver's own file naming, put back after logging.
    if (Has(line, L"FileNaming") && Has(pending, "getFileNaming")) {
        CString mode, name;
        // Mode and name are taken as a pair: if one is missing, neither is stored, so the two
        // members stay from the same answer.
        if (GetField(line, 3, mode) && GetField(line, 4, name)) {
            mode.Remove(L' ');
            name.Remove(L' ');
            name.Remove(L'"');
            std::string m = mode.ToAnsi(), n = name.ToAnsi();
            m.resize(std::min<size_t>(m.size(), kTextSize - 1));
            n.resize(std::min<size_t>(n.size(), kTextSize - 1));
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_fileNamingMode = m;
            m_fileNamingName = n;
        }
    }
}

// Checks a block, then copies its fields into the working data. The header holds the CRC at 2, the
// id at 4 and the length at 6. The checks build on one another: the CRC needs a length that lies
// inside the frame, and the field reads need the minimum length of their block.
int G2Altus::ParseSbf(const unsigned char* b, int length, int& status)
{
    // A dropped block is counted and traced. The 0 means that it ends no wait and leaves the
    // working data as it was.
    auto reject = [&](const char* why) {
        m_rejected.fetch_add(1);
        char line[120];
        std::snprintf(line, sizeof line, "SBF block dropped: %s", why);
        WriteTrace(line, -1, 3);
        return 0;
    };
    if (length < 14)
        return reject("shorter than its header");
    const int declared = static_cast<int>(U16(b, 6));
    if (declared < 14 || declared > length)
        return reject("length field outside the frame");
    // The sum covers the bytes from the id to the declared end, leaving out the two sync bytes and
    // the CRC itself.
    if (SbfCrc(b + 4, declared - 4) != U16(b, 2))
        return reject("CRC");
    // The low 13 bits are the block number and the upper three its revision, so 0x0FA7 and 0x2FA7
    // are both block 4007.
    const int id = static_cast<int>(U16(b, 4) & 0x1FFF);
    if (declared < MinimumLength(id))
        return reject("shorter than its fields");
    // From here on length is the block's own, so the loops below cannot read bytes that follow the
    // block in the frame.
    length = declared;

    G2Data& w = Work();
    switch (id) {
    case 4007: {
        const std::uint32_t tow = GetUInt32(b, 8, 0);
        // The time of week is in milliseconds. The integer division drops the fraction, so
        // 345600999 becomes 345600 seconds.
        w.position.time = GpsWeekToDateTime(static_cast<int>(U16(b, 12)), static_cast<double>(tow / 1000));
        w.position.solutionType = SolutionOfMode(b[14]);
        w.position.position.latitude = F8(b, 16) * kDegrees;
        w.position.position.longitude = F8(b, 24) * kDegrees;
        w.position.position.height = F8(b, 32);
        w.position.antennaHeight = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        w.position.antennaHeightKind = CGPSConfig::HeightL1;
        const double vn = F4(b, 44), ve = F4(b, 48);
        // Speed over ground from two velocity components; the vertical one is not included.
        w.position.speed = std::sqrt(vn * vn + ve * ve);
        const double course = F4(b, 56);
        w.position.course = IsDoNotUse(course) ? 0.0 : course;
        const unsigned age = U16(b, 78);
        // The age is in hundredths of a second, so 250 gives 2.5. The marker 65535 for no age
        // becomes -1.
        w.correction.age = age == 65535 ? -1.0 : age * 0.01;
        if (GetCorrectionState() == 2) {
            // Block 5919 raises the received count. If it has grown since the last position block,
            // data is arriving; the seen count is then brought level for the next comparison.
            w.correction.sourceText = m_correctionsReceived > m_correctionsSeen ? L"Receiving data" : L"No data";
            m_correctionsSeen = m_correctionsReceived;
        }
        {
            // The working position is copied to a member under the lock, for use outside this
            // parse.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_lastPosition.latitude = w.position.position.latitude;
            m_lastPosition.longitude = w.position.position.longitude;
            m_lastPosition.height = w.position.position.height;
        }
        const unsigned ppp = U16(b, 86);
        // The top three bits are the seed state and the low twelve its value: 0x4064 gives state 2
        // and value 100. Below 0x2000 the state is 0 and the value is not used.
        w.lband.seedState = static_cast<int>(ppp >> 13);
        w.lband.thirdValue = ppp >= 0x2000 ? static_cast<double>(ppp & 0xFFF) : 0.0;
        break;
    }
    case 4012: {
        G2DataSatelliteList& list = w.satellites;
        list.RemoveAll();
        const int n = b[14], l = b[15];
        // The block states its own sub-block size, so the step is l while just six bytes are read.
        // A size below 6 or a sub-block beyond the end stops the loop.
        for (int k = 0, o = 16; k < n && l >= 6 && o + 6 <= length; ++k, o += l) {
            G2DataSatellite sat;
            sat.id = b[o];
            sat.system = 1;
            sat.azimuth = static_cast<int>(U16(b, o + 2)) / 100;
            // Hundredths of a degree become whole degrees. The cast restores the sign, and the
            // division truncates towards zero, so -150 gives -1.
            sat.elevation = static_cast<std::int16_t>(U16(b, o + 4)) / 100;
            list.AddSatellite(sat);
        }
        break;
    }
    case 4013: {
        G2DataSatelliteList& list = w.satellites;
        list.RemoveAll();
        const int n = b[14], l1 = b[15], l2 = b[16];
        int o = 20;
        for (int k = 0; k < n; ++k) {
            // A sub-block that does not fit ends the list.
            if (l1 < 10 || o + l1 > length)
                break;
            const int s = b[o];
            // Nine bits can hold up to 511; values above 359 are no direction and the satellite is
            // left out below.
            const int azimuth = static_cast<int>(U16(b, o + 4) & 0x1FF);
            const unsigned health = U16(b, o + 6);
            const int elevation = static_cast<signed char>(b[o + 8]);
            const int m = b[o + 9];
            int antenna = 0, used = 0;
            // Just the first inner block of a satellite is read, and only if it fits. Otherwise
            // antenna and used keep their 0.
            if (m > 0 && l2 >= 6 && o + l1 + l2 <= length) {
                antenna = b[o + l1];
                const unsigned pvt = U16(b, o + l1 + 4);
                // The word holds eight two-bit fields, and a field equal to 2 marks the satellite
                // as used. In 0x0008 the second field is 2, so used becomes 1.
                for (int f = 0; f < 8; ++f)
                    if (((pvt >> (2 * f)) & 3u) == 2u)
                        used = 1;
            }
            // Keeps satellites of the first antenna whose lowest health field is 1 and whose
            // direction is valid. A negative elevation is skipped.
            if (antenna == 0 && (health & 3u) == 1u && elevation >= 0 && azimuth <= 359) {
                G2DataSatellite sat;
                SystemOf(s, sat.system, sat.id);
                sat.azimuth = azimuth;
                sat.elevation = elevation;
                sat.used = used;
                list.AddSatellite(sat);
            }
            list.signalMask = 0;
            // Steps over the satellite's fixed part and its m inner blocks, whether or not it was
            // listed. With l1 = 10, l2 = 8 and m = 2 the next one starts 26 bytes on.
            o += l1 + m * l2;
        }
        break;
    }
    case 4014:
        // This is the one block that ends a wait: it returns 1 with status 0, while the others
        // fall through to the 0 at the end.
        m_upTime.store(GetUInt32(b, 16, 0));
        status = 0;
        return 1;
    case 4044: {
        double* v = w.position.vector;
        double* c = w.position.covariance;
        v[0] = F8(b, 40), v[1] = F8(b, 48), v[2] = F8(b, 56);
        // The matrix is stored by rows, 3 by 3. The diagonal and the upper triangle are filled;
        // elements 3, 6 and 7 are not written here.
        c[0] = F4(b, 64), c[4] = F4(b, 68), c[8] = F4(b, 72), c[1] = F4(b, 76), c[2] = F4(b, 80), c[5] = F4(b, 84);
        // An unusable first component stands for the whole baseline, so the vector and the
        // covariances are cleared together.
        if (IsDoNotUse(v[0])) {
            v[0] = v[1] = v[2] = 0.0;
            c[0] = c[4] = c[8] = c[1] = c[2] = c[5] = 0.0;
        }
        w.satellites.pdop = U16(b, 88) * 0.01;
        w.satellites.hdop = U16(b, 90) * 0.01;
        w.satellites.vdop = U16(b, 92) * 0.01;
        // 255 marks an unknown count and is shown as 0.
        w.satellites.satellitesUsed = b[98] == 255 ? 0 : b[98];
        break;
    }
    case 5902:
        w.hardware.infoTexts[0] = Widen(GetFixedString(b, length, 176, 20));
        w.hardware.infoTexts[1] = Widen(GetFixedString(b, length, 196, 20));
        w.hardware.infoTexts[2] = Widen(GetFixedString(b, length, 156, 20));
        break;
    case 5906: {
        auto sd = [&](int at) {
            const double v = F4(b, at);
            // The block gives variances, so 0.25 becomes a deviation of 0.5. The marker and
            // negative values give 0, since the root of a negative number would be NaN.
            return IsDoNotUse(v) || v < 0.0 ? 0.0 : std::sqrt(v);
        };
        w.position.position.sdNorth = sd(16);
        w.position.position.sdEast = sd(20);
        w.position.position.sdHeight = sd(24);
        break;
    }
    case 5919:
        // The content is not read; the count alone tells the next 4007 block that corrections are
        // arriving.
        ++m_correctionsReceived;
        break;
    case 5921:
        // Publishes what the preceding blocks have put into the working data, so those of the same
        // epoch have to arrive before this one.
        PublishData(1);
        break;
    case 5949: {
        w.correction.referenceStation.Format(L"%u", U16(b, 14));
        const int f = b[17];
        w.correction.format = f == 0 || f == 2 ? L"RTCM2"
                              : f == 4         ? L"CMR"
                              : f == 8         ? L"RTCM3"
                              : f == 9         ? L"RTCMV"
                              : f == 10        ? L"CMR+"
                                               : L"Unknown";
        const double x = F8(b, 20), y = F8(b, 28), z = F8(b, 36);
        G2DataPosGeod& ref = w.correction.referencePosition;
        // Three zeros mean that no reference position was sent. The centre of the earth is not
        // converted, and the position is cleared instead.
        if (x == 0.0 && y == 0.0 && z == 0.0) {
            ref.latitude = ref.longitude = ref.height = 0.0;
        } else {
            CGPSPosition geodesy;
            double latitude = 0.0, longitude = 0.0, height = 0.0;
            // The results go through local variables, so a failed conversion leaves the earlier
            // reference position untouched.
            if (geodesy.CartesianToGeodetic(x, y, z, &latitude, &longitude, &height)) {
                ref.latitude = latitude;
                ref.longitude = longitude;
                ref.height = height;
            }
        }
        break;
    }
    case 4201: {
        // Only the first tracker is shown.
        if (b[14] < 1 || length < 38)
            break;
        G2DataLBand& l = w.lband;
        l.frequency = static_cast<double>(GetUInt32(b, 16, 0));
        l.dataRate = static_cast<int>(U16(b, 20));
        const double offset = F4(b, 24);
        // The second frequency is the nominal one plus the measured offset, or the nominal one
        // alone when the offset is marked unusable.
        l.secondFrequency = IsDoNotUse(offset) ? l.frequency : l.frequency + offset;
        l.signal = U16(b, 28) * 0.01;
        static const wchar_t* const kTracking[] = {L"Idle", L"Searching", L"Frame Searching", L"Locked"};
        // The state is checked against the size of the table before it is used as an index; 4 and
        // above give "Error".
        l.lockText = b[34] < 4 ? kTracking[b[34]] : L"Error";
        l.errorRate = static_cast<double>(U16(b, 36));  // lock time, seconds
        // A placeholder until block 4202 brings the service state; a text that is already there is
        // kept.
        if (l.service.IsEmpty())
            l.service = L"Waiting for update";
        break;
    }
    case 4202: {
        G2DataLBand& l = w.lband;
        static const wchar_t* const kDecoder[] = {L"No signal", L"Searching", L"Locked"};
        const wchar_t* decoder = b[16] < 3 ? kDecoder[b[16]] : L"Error";
        l.service.Format(L"%s - %s", decoder, b[17] == 1 ? L"Access enabled" : L"Access disabled");
        // The parts are signed bytes, which is how -128 can appear as a marker. The year counts
        // from 2000, so 24 means 2024.
        const int year = static_cast<signed char>(b[44]), month = static_cast<signed char>(b[45]),
                  day = static_cast<signed char>(b[46]);
        // -128 marks an unknown part; a date that is no date is taken the same way.
        const bool known = year != -128 && month != -128 && day != -128 && year >= 0 && month >= 1 && month <= 12 &&
                           day >= 1 && day <= 31;
        // An unknown date becomes 1 January 2000, day 36526 of the framework's count, so that
        // value may also mean that no date was given.
        l.firstServiceDate = known ? DateOf(2000 + year, month, day) : DateOf(2000, 1, 1);
        l.identifierTexts[0] = Widen(GetFixedString(b, length, 48, 20));
        break;
    }
    default:
        break;
    }
    return 0;
}
