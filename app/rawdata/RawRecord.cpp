// Export rows gathered from the raw-data log.
#include "app/rawdata/RawRecord.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <algorithm>
#include <functional>
#include <iterator>

#include "app/core/SurveyUtility.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "core/CString.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

// Characters of a line that are split: the raw writer's line limit.
constexpr int kMaxSplit = 1023;
// Coordinates that differ by this much (job units, degrees) no longer
// describe the same measurement.
constexpr double kMoved = 0.001;

// Ties a name written before the equals sign in a note to the field type its value fills.
struct NamedValue {
    const wchar_t* name;
    int type;
};
const NamedValue kStatistics[] = {{L"Obs", 13},     {L"Solution", 14}, {L"PDOPMax", 15}, {L"SVMin", 16},
                                  {L"StdDevH", 17}, {L"StdDevV", 18},  {L"RefID", 19},   {L"RefLat", 20},
                                  {L"RefLon", 21},  {L"RefHgt", 22},   {L"RefFormat", 23}};
const NamedValue kAntenna[] = {{L"Desc", 24},  {L"True", 25},   {L"Meas", 26},   {L"ARP_V", 27},
                               {L"ARP_H", 28}, {L"NGS_ID", 29}, {L"NGS_L1", 30}, {L"NGS_L2", 31}};
const NamedValue kPostProcessing[] = {{L"StartWeek", 34}, {L"StartSec", 35}, {L"StopWeek", 36}, {L"StopSec", 37}};

// The label keeps its colon, because ParseLine cuts the label from the note with the colon still
// on it.
struct NoteKind {
    const wchar_t* label;
    const NamedValue* values;
    size_t count;
};
const NoteKind kNotes[] = {{L"GNSS Statistics RT:", kStatistics, std::size(kStatistics)},
                           {L"Antenna:", kAntenna, std::size(kAntenna)},
                           {L"PP Time:", kPostProcessing, std::size(kPostProcessing)}};

// One record code that stands for a point. The position of the name also tells the layout: with 1,
// the coordinates follow at positions 2 to 4 and the description at 5; with 2, ParseLine takes
// only the name. The text member is the string resource written as field 38.
struct PointRecordKind {
    const wchar_t* code;
    UINT text;
    int namePosition;
    const wchar_t* nameKey;
};
const PointRecordKind kPointRecords[] = {{L"GS", 16044, 1, L"PN"}, {L"GK", 16045, 1, L"PN"},
                                         {L"SP", 16046, 1, L"PN"}, {L"AP", 16047, 1, L"PN"},
                                         {L"SS", 16048, 2, L"FP"}, {L"TR", 16049, 2, L"FP"}};

// The one is given the type Fields before the shift: types run up to 38 here, and shifting a plain
// 32-bit int that far is undefined.
constexpr CRawRecord::Fields Bit(int type) { return CRawRecord::Fields{1} << type; }

// Both ends are included: Range(2, 4) sets bits 2, 3 and 4, which is 28.
constexpr CRawRecord::Fields Range(int first, int last)
{
    CRawRecord::Fields bits = 0;
    for (int type = first; type <= last; ++type)
        bits |= Bit(type);
    return bits;
}

// The types held as text rather than as the name or a number.
constexpr CRawRecord::Fields kTextTypes = Range(5, 6) | Range(10, CRawRecord::kTypeCount - 1);
// The types a note line can give, and those an epoch line gives.
constexpr CRawRecord::Fields kNoteTypes = Range(13, 31) | Range(34, 37);
constexpr CRawRecord::Fields kEpochTypes = Range(7, 12) | Bit(32);
constexpr CRawRecord::Fields kLogCoordinates = Range(2, 4);
// Values logged once that go on standing for later points; CopyCarriedFields hands them from
// record to record.
constexpr CRawRecord::Fields kCarriedTypes = Range(24, 31) | Bit(33);
// The GNSS values a moved point no longer has.
constexpr CRawRecord::Fields kGnssTypes = Range(7, 12);

// A text's characters, its length included.
std::wstring_view NameKey(const CString& text)
{
    // The view borrows the string's characters, so it must not outlive the string or a change to
    // it.
    return std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }

std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Letter case folded as the string class folds it for every letter.
bool SameNoCase(std::wstring_view text, std::wstring_view other)
{
    if (text.size() != other.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kv::to_lower(text[i]) != kv::to_lower(other[i]))
            return false;
    return true;
}

struct Token {
    std::wstring_view text;
    size_t start = 0;  // where it starts in the line
};

// The first tokens of a line that a record reads by position.
constexpr size_t kPositions = 8;
// Position 0 is the record code, so the first field after it is at position 1.
struct Tokens {
    Token at[kPositions];
    size_t count = 0;
};

// Calls piece(text, start) for each piece between ',' skipping empty
// pieces, so the tokens after an empty field move forward by one place, as
// the log's readers have always taken them; a piece that answers false ends
// the splitting.
template <typename Piece>
void Split(std::wstring_view text, size_t offset, Piece piece)
{
    // With offset 3, the text "PN5,,N 10" gives "PN5" at 3 and "N 10" at 8: the empty piece is
    // skipped, but the starts still count its comma.
    size_t start = 0;
    // A start equal to the size is the empty piece after a closing comma. It is skipped, and the
    // next start passes the end and stops the loop.
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring_view::npos)
            comma = text.size();
        if (comma > start && !piece(text.substr(start, comma - start), offset + start))
            return;
        start = comma + 1;
    }
}

// The value after a two-character key at a position: false when the
// position is missing or holds another key.
bool Keyed(const Tokens& tokens, size_t position, std::wstring_view key, std::wstring_view& value)
{
    // The value is written only on success, so a caller's earlier value survives a missing key.
    // The token is trimmed before the key is compared, so a bare "N " shrinks to one character and
    // does not match the key "N ".
    if (position >= tokens.count)
        return false;
    const std::wstring_view token = Trimmed(tokens.at[position].text);
    if (token.size() < 2 || !SameNoCase(token.substr(0, 2), key))
        return false;
    value = token.substr(2);
    return true;
}

// A number read from text; unset when it holds none.
double Number(std::wstring_view text)
{
    text = Trimmed(text);
    if (text.empty())
        return UNSET_VALUE;
    // The reader takes a terminated text; a field of the log is short.
    wchar_t local[64];
    std::wstring longer;
    const wchar_t* start = local;
    // Up to 63 characters fit beside the terminator; only a longer text costs an allocation.
    if (text.size() < std::size(local)) {
        std::wmemcpy(local, text.data(), text.size());
        local[text.size()] = L'\0';
    } else {
        longer.assign(text);
        start = longer.c_str();
    }
    wchar_t* end = nullptr;
    const double value = std::wcstod(start, &end);
    // An end equal to the start means no digits were read. Text after a number is ignored, and
    // infinities and NaN count as unset, so "1e999" gives no value.
    return end == start || !std::isfinite(value) ? UNSET_VALUE : value;
}

void KeyedNumber(const Tokens& tokens, size_t position, std::wstring_view key, double& out)
{
    // A missing key leaves the old number standing, while a matching key with no readable number
    // after it unsets it.
    std::wstring_view value;
    if (Keyed(tokens, position, key, value))
        out = Number(value);
}

// An unset held value never counts as moved, since there is nothing to compare with. The test is a
// negated "less than" so that a NaN difference counts as moved. Held 100.0 against 100.0005 has
// not moved; against 100.002 it has.
bool Moved(double held, double now) { return defined(held) && !(std::fabs(held - now) < kMoved); }

// A number in fixed decimals, as "%.*f" writes it; nothing when unset.
void AppendFixed(double value, int decimals, std::wstring& out)
{
    if (!defined(value))
        return;
    // The largest double has 309 digits before the point, so 400 characters also hold a sign, the
    // point and 89 decimals. More decimals than that go through the slower Format below.
    char digits[400];
    const auto [end, failed] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (failed != std::errc()) {
        CString text;
        text.Format(L"%.*f", decimals, value);
        out += text.GetString();
        return;
    }
    out.append(digits, end);
}

// Quotes what was appended to out from `from` on when a comma-delimited
// value holds a comma, a quote or a line break.
void QuoteColumn(std::wstring& out, size_t from, int delimType)
{
    // Only delimiter type 0 is the comma. The search starts at the column's own first character,
    // so commas of earlier columns do not count.
    if (delimType != 0 || out.find_first_of(L",\"\r\n", from) == std::wstring::npos)
        return;
    // The value is copied out first because it is rewritten in place. The text 5"pipe comes back
    // as "5""pipe", with the inner quote doubled.
    const std::wstring value = out.substr(from);
    out.resize(from);
    out += L'"';
    for (wchar_t c : value) {
        if (c == L'"')
            out += L'"';
        out += c;
    }
    out += L'"';
}

}  // namespace

// Gathers what the rows need from the spec, so that AppendLine can run for row after row without
// looking up the format by name again. The checks come before the first assignment, so on false
// the layout is as it was.
bool CRawRecord::Layout::Take(const CAsciiOutSpec* spec)
{
    CString text;
    if (!spec || !CAsciiOutSpec::GetDelimText(spec->GetDelimType(), nullptr, &text))
        return false;
    CAsciiOutFormatCollection* formats = spec->GetFormats();
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!format)
        return false;
    fields = format->GetFields();
    delimiter = text.GetString();
    delimType = spec->GetDelimType();
    decimals = spec->GetDecimals();
    angularFormat = spec->GetAngularFormat();
    noteWithDescription = NoteWithDescription(fields);
    return true;
}

bool CRawRecord::NoteWithDescription(const std::vector<int>& columns)
{
    // True only for five columns that end with the description (5) and have no note column (6).
    // AppendField then writes the note behind the description.
    return columns.size() == 5 && columns.back() == 5 && std::find(columns.begin(), columns.end(), 6) == columns.end();
}

// Works out two masks from the chosen columns: keep, the fields a record has room for, and read,
// those ParseLine must take from the log. Columns 1, 2, 3, 4, 5 give keep bits 1 to 6, because the
// note joins the description, and read bit 1 alone. Either pointer may be null.
void CRawRecord::FieldsFor(const std::vector<int>& columns, Fields* keep, Fields* read)
{
    // The name is kept whether or not it is a column.
    Fields written = Bit(1);
    for (int type : columns)
        if (type > 0 && type < kTypeCount)
            written |= Bit(type);
    // A date is written only beside a time of the point's own.
    if (written & Bit(33))
        written |= Bit(32);
    if (NoteWithDescription(columns))
        written |= Bit(6);
    // UpdateFromPoint fills these from the project's point, so they need not be read from the log.
    // A record built with this mask gets its description and note only there.
    Fields fromLog = written & ~(kLogCoordinates | Bit(5) | Bit(6));
    // Whether the point moved since its measurement decides its GNSS values.
    if (written & kGnssTypes)
        fromLog |= kLogCoordinates | kGnssTypes;
    if (keep)
        *keep = written;
    if (read)
        *read = fromLog;
}

CRawRecord::CRawRecord(Fields keep, Fields read)
    : m_northing(UNSET_VALUE),
      m_easting(UNSET_VALUE),
      m_elevation(UNSET_VALUE),
      m_latitude(UNSET_VALUE),
      m_longitude(UNSET_VALUE),
      m_height(UNSET_VALUE),
      m_keep(keep & kAllFields),
      m_read(read & kAllFields)
{
    // One text slot for each kept text type. Slot derives its index from m_keep, so the mask must
    // not change after construction: every later text would move to another slot.
    const int texts = std::popcount(m_keep & kTextTypes);
    if (texts > kInlineTexts)
        m_more = std::make_unique<CString[]>(static_cast<size_t>(texts));
}

// A text's slot is the number of kept text types below its own. With 5, 10 and 33 kept, type 33 is
// in slot 2. The type must itself be kept, or the index would name another type's text or run past
// the end; Text and SetText check that first.
CString& CRawRecord::Slot(int type) const
{
    CString* texts = m_more ? m_more.get() : const_cast<CString*>(m_inline);
    return texts[std::popcount(m_keep & kTextTypes & (Bit(type) - 1))];
}

const CString& CRawRecord::Text(int type) const
{
    static const CString none;
    // The range test has to come first, as a shift by a negative count or by the mask's width or
    // more is undefined. The name, the numbers and fields not kept all answer with the shared
    // empty text.
    if (type < 0 || type >= kTypeCount || !((m_keep & kTextTypes) >> type & 1U))
        return none;
    return Slot(type);
}

// A value for a field that is not kept is dropped silently, which lets the parser and the updates
// write without asking what the export needs.
void CRawRecord::SetText(int type, std::wstring_view value)
{
    if (type < 0 || type >= kTypeCount || !((m_keep & kTextTypes) >> type & 1U))
        return;
    Slot(type).SetString(value.data(), static_cast<int>(value.size()));
}

// Adds one log line to the record. Each kind of line fills its own fields and leaves the rest, so
// epoch, note and point lines can be fed to the same record in turn. The result is 0 only for a
// line under two characters; unknown codes also give 1, and a point record is told by m_found, not
// by the result.
int CRawRecord::ParseLine(std::wstring_view line)
{
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n'))
        line.remove_suffix(1);
    if (line.size() < 2)
        return 0;
    line = line.substr(0, kMaxSplit);
    const std::wstring_view code = line.substr(0, 2);
    size_t restStart = 2;
    // The comma after the code may be missing: "GS,PN1" and "GSPN1" both leave "PN1".
    if (line.size() > 2 && line[2] == L',')
        restStart = 3;
    const std::wstring_view rest = line.substr(restStart);

    if (code == std::wstring_view(L"--")) {
        if (!(m_read & kNoteTypes))
            return 1;
        // The first colon followed by a blank ends the label. "Antenna: Desc=ABC,True=2.0" has the
        // label "Antenna:" and sets field 24 to "ABC" and field 25 to "2.0".
        const size_t colon = rest.find(L": ");
        if (colon == std::wstring_view::npos)
            return 1;
        const std::wstring_view label = Trimmed(rest.substr(0, colon + 1));
        for (const NoteKind& note : kNotes) {
            if (!SameNoCase(label, note.label))
                continue;
            // The values are found by their names: an optional field of the
            // note (a second solution code) moves the later ones along.
            Split(rest.substr(colon + 2), 0, [&](std::wstring_view piece, size_t) {
                const std::wstring_view token = Trimmed(piece);
                // A piece without an equals sign, or with more than one, is passed over and the
                // splitting goes on.
                const size_t equals = token.find(L'=');
                if (equals == std::wstring_view::npos || token.find(L'=', equals + 1) != std::wstring_view::npos)
                    return true;
                const std::wstring_view name = token.substr(0, equals);
                for (size_t k = 0; k < note.count; ++k)
                    if (SameNoCase(name, note.values[k].name) && Reads(note.values[k].type))
                        SetText(note.values[k].type, token.substr(equals + 1));
                return true;
            });
        }
        return 1;
    }
    Tokens tokens;
    tokens.at[tokens.count++] = {code, 0};
    Split(rest, restStart, [&tokens](std::wstring_view piece, size_t start) {
        tokens.at[tokens.count++] = {piece, start};
        // Answering false at the eighth token stops the split before the array could be overrun.
        return tokens.count < kPositions;
    });
    auto keyedText = [&](size_t position, std::wstring_view key, int type) {
        std::wstring_view value;
        if (Reads(type) && Keyed(tokens, position, key, value))
            SetText(type, value);
    };

    if (code == std::wstring_view(L"EP")) {
        if (!(m_read & kEpochTypes))
            return 1;
        keyedText(1, L"TM", 32);
        // When one of the three is wanted, all are read, because UpdateFromPoint compares all of
        // them to decide whether the precisions still hold.
        if (m_read & Range(7, 9)) {
            KeyedNumber(tokens, 2, L"LA", m_latitude);
            KeyedNumber(tokens, 3, L"LN", m_longitude);
            KeyedNumber(tokens, 4, L"HT", m_height);
        }
        std::wstring_view value;
        auto take = [this](int type, std::wstring_view text) {
            if (Reads(type))
                SetText(type, text);
        };
        // The short form has one horizontal precision, which serves both directions:
        // "RH0.012,RV0.020" sets 10 and 11 to "0.012" and 12 to "0.020". The long form has its own
        // east value at position 6, which moves the vertical one to 7.
        if (Keyed(tokens, 5, L"RH", value)) {
            take(10, value);
            take(11, value);
            keyedText(6, L"RV", 12);
        } else if (Keyed(tokens, 5, L"RN", value)) {
            take(10, value);
            if (Keyed(tokens, 6, L"RE", value)) {
                take(11, value);
                keyedText(7, L"RV", 12);
            }
        }
        return 1;
    }
    if (code == std::wstring_view(L"JB")) {
        keyedText(2, L"DT", 33);
        return 1;
    }
    for (const PointRecordKind& kind : kPointRecords) {
        if (code != std::wstring_view(kind.code))
            continue;
        std::wstring_view name;
        if (Keyed(tokens, static_cast<size_t>(kind.namePosition), kind.nameKey, name)) {
            // Blanks are cut because the collection compares names character by character.
            name = Trimmed(name);
            m_name.SetString(name.data(), static_cast<int>(name.size()));
        }
        // Stored and adjusted points carry their coordinates like GNSS
        // points: a point no longer in the table still exports them.
        if (kind.namePosition == 1) {
            if (m_read & kLogCoordinates) {
                KeyedNumber(tokens, 2, L"N ", m_northing);
                KeyedNumber(tokens, 3, L"E ", m_easting);
                KeyedNumber(tokens, 4, L"EL", m_elevation);
            }
            // The description is the record's last field and may hold
            // commas of its own: it runs to the end of the line.
            std::wstring_view ignored;
            // Keyed proves that the token is there and begins with "--", so taking two characters
            // off is within the text. For "GS,PN7,N 1.0,E 2.0,EL3.0,--gate, north post" the token
            // holds only "--gate", while the line from its start gives "gate, north post".
            if (Reads(5) && Keyed(tokens, 5, L"--", ignored))
                SetText(5, Trimmed(line.substr(tokens.at[5].start)).substr(2));
        }
        if (Reads(38))
            SetText(38, CLoadStr(kind.text).GetString());
        m_found = 1;
        return 1;
    }
    return 1;
}

// Overwrites the carried fields without looking at what is held, even with empty texts, so it
// belongs before this record's own lines are parsed.
void CRawRecord::CopyCarriedFields(const CRawRecord& previous)
{
    if (!(m_keep & kCarriedTypes))
        return;
    for (int type = 24; type <= 31; ++type)
        SetText(type, previous.Text(type).GetString());
    SetText(33, previous.Text(33).GetString());
}

// Lays the project's present values over the logged ones and drops GNSS values that no longer
// describe the point. A null point changes nothing and gives 0.
int CRawRecord::UpdateFromPoint(CgPoint* point)
{
    if (!point)
        return 0;
    Pnt pnt;
    point->getPnt(&pnt);
    m_name = point->getNameRef();
    SetText(5, NameKey(pnt.desc));
    SetText(6, NameKey(pnt.note));
    // This must be settled before the next lines overwrite the logged coordinates it compares
    // with. Coordinates that were never logged do not count as moved.
    const bool moved = Moved(m_northing, pnt.northing) || Moved(m_easting, pnt.easting) ||
                       Moved(m_elevation, pnt.elevation);
    m_northing = pnt.northing;
    m_easting = pnt.easting;
    m_elevation = pnt.elevation;
    auto clearPrecisions = [this]() {
        for (int type = 10; type <= 12; ++type)
            SetText(type, {});
    };
    if (moved) {
        // If the point has no geodetic position of its own, these stay unset and their columns
        // come out empty.
        m_latitude = m_longitude = m_height = UNSET_VALUE;
        clearPrecisions();
    }
    if (point->HasGeodetic()) {
        // The point keeps its height in metres; the log and the file speak
        // the job's unit.
        double height = point->GetHgt();
        crds_convDistUnits(CRDS_UNIT_METRE, &height);
        // The geodetic position can differ even when the grid coordinates agree or were not
        // logged. The height must already be in the job's unit here, or in a job in feet an
        // unchanged height would look moved. After a move the held values are unset, so this test
        // is false and the precisions are already gone.
        if (Moved(m_latitude, point->GetLat()) || Moved(m_longitude, point->GetLon()) || Moved(m_height, height))
            clearPrecisions();
        m_latitude = point->GetLat();
        m_longitude = point->GetLon();
        m_height = height;
    }
    return 1;
}

// Writes degrees, a point, two digits of minutes and seven of seconds, the last five being
// decimals: 12.5 degrees, split as 12, 30 and 0, becomes "12.300000000". The sign is written apart
// from the whole degrees, since a whole part of 0 could not show it.
CString CRawRecord::PackedDms(double degrees)
{
    double sign = 1.0, whole = 0.0, minutes = 0.0, seconds = 0.0;
    CSurveyUtility::SplitDms(degrees, 5, &sign, &whole, &minutes, &seconds);
    CString secondsText;
    secondsText.Format(L"%08.5f", seconds);
    secondsText.Remove(L'.');
    CString out;
    out.Format(L"%s%.0f.%02.0f%s", sign < 0 ? L"-" : L"", whole, minutes, secondsText.GetString());
    return out;
}

// Reads the packed form back: "12.3015" is 12 degrees, 30 minutes, 15 seconds, or about 12.504167.
// A null result pointer just checks the text, and on false the result is left alone.
bool CRawRecord::ReadPackedDms(const CString& input, double* degrees)
{
    CString text = input;
    text.Trim();
    const bool negative = !text.IsEmpty() && text[0] == L'-';
    if (negative)
        text = text.Mid(1);
    const int point = text.Find(L'.');
    const CString whole = point < 0 ? text : text.Left(point);
    CString digits = point < 0 ? CString() : text.Mid(point + 1);
    // An empty text, a lone minus and a lone point end here; ".3" passes as half a degree.
    if (whole.IsEmpty() && digits.IsEmpty())
        return false;
    const CString both = whole + digits;
    // Only digits may remain, which also turns down a second point, an exponent or a plus sign.
    for (int i = 0; i < both.GetLength(); ++i)
        if (both[i] < L'0' || both[i] > L'9')
            return false;
    // Missing places are zeros on the right, so "12.3" means 30 minutes, not 3.
    while (digits.GetLength() < 4)
        digits += L'0';
    const double d = whole.IsEmpty() ? 0.0 : std::wcstod(whole.GetString(), nullptr);
    const double m = std::wcstod(digits.Left(2).GetString(), nullptr);
    // Digits after the fourth are decimals of a second: "301550" gives 15.50 seconds.
    const double sec = std::wcstod((digits.Mid(2, 2) + L"." + digits.Mid(4)).GetString(), nullptr);
    if (m >= 60.0 || sec >= 60.0)
        return false;
    // The sign is applied to the whole sum, so "-0.3" gives -0.5.
    if (degrees)
        *degrees = (negative ? -1.0 : 1.0) * (d + m / 60.0 + sec / 3600.0);
    return true;
}

// Appends one field's bare text and writes nothing for an unset value. Quoting is left to the
// caller, which knows where the column began.
void CRawRecord::AppendField(int type, const Layout& layout, std::wstring& out) const
{
    auto angle = [&](double value) {
        if (!defined(value))
            return;
        if (layout.angularFormat == 1)
            out += PackedDms(value).GetString();
        else
            AppendFixed(value, 11, out);
    };
    switch (type) {
    case 1:
        out += m_name.GetString();
        return;
    case 2:
        AppendFixed(m_northing, layout.decimals, out);
        return;
    case 3:
        AppendFixed(m_easting, layout.decimals, out);
        return;
    case 4:
        AppendFixed(m_elevation, layout.decimals, out);
        return;
    case 7:
        angle(m_latitude);
        return;
    case 8:
        angle(m_longitude);
        return;
    case 9:
        AppendFixed(m_height, layout.decimals, out);
        return;
    case 5:
        out += Text(5).GetString();
        // A description "pole" with the note "bent" becomes "pole:bent"; without a note there is
        // no colon.
        if (layout.noteWithDescription && !Text(6).IsEmpty()) {
            out += L':';
            out += Text(6).GetString();
        }
        return;
    case 33:
        // A job date says nothing about a point without a time of its own.
        if (!Text(32).IsEmpty())
            out += Text(33).GetString();
        return;
    default:
        out += Text(type).GetString();
    }
}

CString CRawRecord::GetFieldText(int type, const CAsciiOutSpec* spec) const
{
    if (!spec || type < 1 || type >= kTypeCount)
        return CString();
    Layout layout;
    layout.decimals = spec->GetDecimals();
    layout.angularFormat = spec->GetAngularFormat();
    std::wstring text;
    AppendField(type, layout, text);
    return CString(std::move(text));
}

CString CRawRecord::Column(const CString& value, int delimType)
{
    std::wstring column = value.GetString();
    QuoteColumn(column, 0, delimType);
    return CString(std::move(column));
}

void CRawRecord::AppendLine(const Layout& layout, std::wstring& out) const
{
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        // The delimiter is written even when the field turns out empty or its type is out of
        // range, so later columns keep their places.
        if (i > 0)
            out += layout.delimiter;
        // Taken after the delimiter, so a comma between columns does not itself cause quotes.
        const size_t from = out.size();
        if (layout.fields[i] > 0 && layout.fields[i] < kTypeCount)
            AppendField(layout.fields[i], layout, out);
        QuoteColumn(out, from, layout.delimType);
    }
}

// Looks the layout up anew for each call; for many rows, one Layout::Take followed by AppendLine
// saves that. The line is emptied even when the result is 0.
int CRawRecord::FormatLine(const CAsciiOutSpec* spec, CString& line) const
{
    line.Empty();
    Layout layout;
    if (!layout.Take(spec))
        return 0;
    std::wstring text;
    AppendLine(layout, text);
    line = CString(std::move(text));
    return 1;
}

// ---------------------------------------------------------------- collection

namespace {

std::uint32_t NameHash(std::wstring_view name)
{
    // Folds the upper half of the hash into the lower so both take part. The shift needs a 64-bit
    // size_t.
    const size_t hash = std::hash<std::wstring_view>()(name);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// A slot of the name index: the name's hash and the record's position + 1;
// 0 is an empty slot.
constexpr std::uint64_t Slot(std::uint32_t hash, size_t position)
{
    // The added 1 keeps the first record apart from an empty slot even when its hash is 0. Hash 10
    // at position 0 is stored as 0x0000000A00000001.
    return (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint64_t>(position + 1);
}
constexpr std::uint32_t SlotHash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
// Must not be asked of an empty slot: 0 minus 1 would wrap to a huge position.
constexpr size_t SlotPosition(std::uint64_t slot) { return static_cast<size_t>(slot & 0xFFFFFFFFU) - 1; }

}  // namespace

// Finds the slot holding the name or, failing that, the empty one where it would go. It steps
// forward from the hash and wraps at the end. The table must have been grown first: the mask needs
// a power-of-two size, and without an empty slot the search for a new name would not end.
size_t CRawRecordCollection::SlotOf(std::wstring_view name, std::uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = m_slots[at];
        if (slot == 0)
            return at;
        if (SlotHash(slot) == hash && NameKey(m_records[SlotPosition(slot)]->GetName()) == name)
            return at;
    }
}

void CRawRecordCollection::Grow(size_t names) const
{
    // At most half the slots are used, so a look ends within a few slots.
    size_t size = 16;
    // For 9 names, 16 slots are fewer than 18, so the table becomes 32.
    while (size < 2 * names)
        size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<std::uint64_t> slots(size, 0);
    m_slots.swap(slots);
    // The stored hashes are enough to place the slots again, so records are not touched and gaps
    // among them do no harm. Names are already distinct here, so the first empty slot will do.
    for (std::uint64_t slot : slots) {
        if (slot == 0)
            continue;
        size_t at = SlotHash(slot) & (size - 1);
        while (m_slots[at] != 0)
            at = (at + 1) & (size - 1);
        m_slots[at] = slot;
    }
}

// The first record of a name keeps the slot. A later one with the same name is only noted in
// m_shadowed, and FindByName goes on answering with the first.
void CRawRecordCollection::File(size_t position) const
{
    Grow(m_filed + 1);
    const std::wstring_view name = NameKey(m_records[position]->GetName());
    const std::uint32_t hash = NameHash(name);
    const size_t at = SlotOf(name, hash);
    if (m_slots[at] == 0) {
        m_slots[at] = Slot(hash, position);
        ++m_filed;
    } else {
        m_shadowed = true;
    }
}

// Takes ownership of the record and keeps duplicates of a name. While there are gaps or the index
// is stale, filing waits for Settle, which files every record anyway.
void CRawRecordCollection::Add(CRawRecord* record)
{
    if (!record)
        return;
    m_records.emplace_back(record);
    if (!m_indexStale && !m_gaps)
        File(m_records.size() - 1);
    else
        m_indexStale = true;
}

// Takes ownership and drops the record the index holds under that name. The new one goes to the
// end, not into the old place, and pointers to the dropped record are no longer valid. A record
// without a name replaces nothing.
void CRawRecordCollection::AddReplacing(CRawRecord* record)
{
    if (!record)
        return;
    if (record->GetName().IsEmpty()) {
        Add(record);
        return;
    }
    // Gaps alone need no settling here: they leave positions as they are, and no slot points at a
    // gap.
    if (m_indexStale)
        Settle();
    Grow(m_filed + 1);
    const std::wstring_view name = NameKey(record->GetName());
    const std::uint32_t hash = NameHash(name);
    const size_t at = SlotOf(name, hash);
    // The earlier record leaves a gap, closed once the rows are read: taking
    // it out at once would move every later row for each re-stored point.
    if (m_slots[at] != 0) {
        m_records[SlotPosition(m_slots[at])].reset();
        ++m_gaps;
    } else {
        ++m_filed;
    }
    // The size before the append is the new record's position, so this has to come before
    // emplace_back.
    m_slots[at] = Slot(hash, m_records.size());
    m_records.emplace_back(record);
}

// Closes the gaps and rebuilds the index where needed. Re-storing A after A and B leaves a gap, B
// and the new A; closing it moves B to 0 and A to 1, so every stored position has to be filed
// again.
void CRawRecordCollection::Settle() const
{
    if (m_gaps) {
        size_t to = 0;
        for (size_t from = 0; from < m_records.size(); ++from)
            if (m_records[from])
                m_records[to++] = std::move(m_records[from]);
        m_records.resize(to);
        m_gaps = 0;
        m_indexStale = true;
    }
    if (!m_indexStale)
        return;
    // Emptied before growing, so that Grow does not carry old positions into the new table.
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_filed = 0;
    m_shadowed = false;
    Grow(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        File(i);
    m_indexStale = false;
}

int CRawRecordCollection::GetSize() const
{
    // Gaps are not rows, so they must be closed before counting. A stale index does not matter for
    // a count.
    if (m_gaps)
        Settle();
    return static_cast<int>(m_records.size());
}

CRawRecord* CRawRecordCollection::GetAt(int index) const
{
    if (m_gaps)
        Settle();
    return index >= 0 && index < GetSize() ? m_records[static_cast<size_t>(index)].get() : nullptr;
}

// The hint is a position where the caller expects the name; a right one spares the hash lookup, a
// wrong one costs one comparison. It is ignored once names repeat, since it could point at a later
// duplicate instead of the first. When nothing is found, the index becomes -1.
CRawRecord* CRawRecordCollection::FindByName(const CString& name, int* index, int hint) const
{
    Settle();
    if (!m_shadowed && hint >= 0 && static_cast<size_t>(hint) < m_records.size() &&
        m_records[static_cast<size_t>(hint)]->GetName() == name) {
        if (index)
            *index = hint;
        return m_records[static_cast<size_t>(hint)].get();
    }
    // SlotOf cannot work on a table without slots, as after DeleteAll.
    const std::uint64_t slot = m_slots.empty() ? 0 : m_slots[SlotOf(NameKey(name), NameHash(NameKey(name)))];
    if (slot == 0) {
        if (index)
            *index = -1;
        return nullptr;
    }
    if (index)
        *index = static_cast<int>(SlotPosition(slot));
    return m_records[SlotPosition(slot)].get();
}

int CRawRecordCollection::RemoveAt(int index)
{
    // GetSize closes gaps first, so the index below counts real rows.
    if (index < 0 || index >= GetSize())
        return 0;
    m_records.erase(m_records.begin() + index);
    // Later rows have moved down by one. The rebuild waits for the next call that needs the index,
    // so a run of removals costs one.
    m_indexStale = true;
    return 1;
}

void CRawRecordCollection::KeepOnly(const std::function<bool(const CRawRecord&)>& keep)
{
    // Without this, a gap would be dereferenced as a record below. Kept rows stay in order, and
    // the callback must not use the collection, whose rows are partly moved while it runs.
    Settle();
    size_t to = 0;
    for (size_t from = 0; from < m_records.size(); ++from)
        if (keep(*m_records[from]))
            m_records[to++] = std::move(m_records[from]);
    if (to != m_records.size()) {
        m_records.resize(to);
        m_indexStale = true;
    }
}

void CRawRecordCollection::Reserve(size_t count)
{
    m_records.reserve(count);
    // Sizing the index along with the rows avoids rehashing while up to that many names are added.
    Grow(count);
}

void CRawRecordCollection::DeleteAll()
{
    m_records.clear();
    // The slots go along with the records they point at; the next File or AddReplacing grows a new
    // table before searching it.
    m_slots.clear();
    m_filed = 0;
    m_shadowed = false;
    m_gaps = 0;
    m_indexStale = false;
}
