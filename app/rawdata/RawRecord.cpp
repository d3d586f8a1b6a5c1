// Export rows gathered from the raw-data log.
#include "app/rawdata/RawRecord.h"

#include <cmath>
#include <cwchar>
#include <iterator>

#include "app/core/SurveyUtility.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

// Characters of a line that are split: the raw writer's line limit.
constexpr int kMaxSplit = 1023;
// Coordinates that differ by this much (job units, degrees) no longer
// describe the same measurement.
constexpr double kMoved = 0.001;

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

struct NoteKind {
    const wchar_t* label;
    const NamedValue* values;
    size_t count;
};
const NoteKind kNotes[] = {{L"GNSS Statistics RT:", kStatistics, std::size(kStatistics)},
                           {L"Antenna:", kAntenna, std::size(kAntenna)},
                           {L"PP Time:", kPostProcessing, std::size(kPostProcessing)}};

struct PointRecordKind {
    const wchar_t* code;
    UINT text;
    int namePosition;
    const wchar_t* nameKey;
};
const PointRecordKind kPointRecords[] = {{L"GS", 16044, 1, L"PN"}, {L"GK", 16045, 1, L"PN"},
                                         {L"SP", 16046, 1, L"PN"}, {L"AP", 16047, 1, L"PN"},
                                         {L"SS", 16048, 2, L"FP"}, {L"TR", 16049, 2, L"FP"}};

struct Token {
    CString text;
    int start;  // where it starts in the split text
};

// Splits at ',' skipping empty pieces, so the tokens after an empty field
// move forward by one place, as the log's readers have always taken them.
void Split(const CString& text, int offset, std::vector<Token>& tokens)
{
    int start = 0;
    const int n = text.GetLength();
    while (start <= n) {
        int comma = text.Find(L',', start);
        if (comma < 0)
            comma = n;
        if (comma > start)
            tokens.push_back({text.Mid(start, comma - start), offset + start});
        start = comma + 1;
    }
}

// The value after a two-character key at a position: 0 when the position is
// missing or holds another key.
bool Keyed(const std::vector<Token>& tokens, size_t position, const wchar_t* key, CString& value)
{
    if (position >= tokens.size())
        return false;
    CString token = tokens[position].text;
    token.Trim();
    if (token.GetLength() < 2 || token.Left(2).CompareNoCase(key) != 0)
        return false;
    value = token.Mid(2);
    return true;
}

// A number read from text; unset when it holds none.
double Number(const CString& text)
{
    const CString t = CString(text).Trim();
    wchar_t* end = nullptr;
    const double value = std::wcstod(t.GetString(), &end);
    return t.IsEmpty() || end == t.GetString() || !std::isfinite(value) ? UNSET_VALUE : value;
}

void KeyedNumber(const std::vector<Token>& tokens, size_t position, const wchar_t* key, double& out)
{
    CString value;
    if (Keyed(tokens, position, key, value))
        out = Number(value);
}

void KeyedText(const std::vector<Token>& tokens, size_t position, const wchar_t* key, CString& out)
{
    CString value;
    if (Keyed(tokens, position, key, value))
        out = value;
}

bool Moved(double held, double now) { return defined(held) && !(std::fabs(held - now) < kMoved); }

CString Fixed(double value, int decimals)
{
    CString out;
    if (defined(value))
        out.Format(L"%.*f", decimals, value);
    return out;
}

}  // namespace

CRawRecord::CRawRecord()
    : m_northing(UNSET_VALUE),
      m_easting(UNSET_VALUE),
      m_elevation(UNSET_VALUE),
      m_latitude(UNSET_VALUE),
      m_longitude(UNSET_VALUE),
      m_height(UNSET_VALUE)
{
}

int CRawRecord::ParseLine(const CString& input)
{
    CString line = input;
    line.TrimRight(L"\r\n");
    if (line.GetLength() < 2)
        return 0;
    line = line.Left(kMaxSplit);
    const CString code = line.Left(2);
    int restStart = 2;
    if (line.GetLength() > 2 && line[2] == L',')
        restStart = 3;
    const CString rest = line.Mid(restStart);

    std::vector<Token> tokens{{code, 0}};
    if (code == L"--") {
        const int colon = rest.Find(L": ");
        if (colon < 0) {
            tokens.push_back({rest, restStart});
        } else {
            tokens.push_back({rest.Left(colon) + L":", restStart});
            Split(rest.Mid(colon + 2), restStart + colon + 2, tokens);
        }
        if (tokens.size() < 3)
            return 1;
        CString label = tokens[1].text;
        label.Trim();
        for (const NoteKind& note : kNotes) {
            if (label.CompareNoCase(note.label) != 0)
                continue;
            // The values are found by their names: an optional field of the
            // note (a second solution code) moves the later ones along.
            for (size_t i = 2; i < tokens.size(); ++i) {
                CString token = tokens[i].text;
                token.Trim();
                const int equals = token.Find(L'=');
                if (equals < 0 || token.Find(L'=', equals + 1) >= 0)
                    continue;
                const CString name = token.Left(equals);
                for (size_t k = 0; k < note.count; ++k)
                    if (name.CompareNoCase(note.values[k].name) == 0)
                        m_text[note.values[k].type] = token.Mid(equals + 1);
            }
        }
        return 1;
    }
    Split(rest, restStart, tokens);

    if (code == L"EP") {
        KeyedText(tokens, 1, L"TM", m_text[32]);
        KeyedNumber(tokens, 2, L"LA", m_latitude);
        KeyedNumber(tokens, 3, L"LN", m_longitude);
        KeyedNumber(tokens, 4, L"HT", m_height);
        CString value;
        if (Keyed(tokens, 5, L"RH", value)) {
            m_text[10] = m_text[11] = value;
            KeyedText(tokens, 6, L"RV", m_text[12]);
        } else if (Keyed(tokens, 5, L"RN", value)) {
            m_text[10] = value;
            if (Keyed(tokens, 6, L"RE", value)) {
                m_text[11] = value;
                KeyedText(tokens, 7, L"RV", m_text[12]);
            }
        }
        return 1;
    }
    if (code == L"JB") {
        KeyedText(tokens, 2, L"DT", m_text[33]);
        return 1;
    }
    for (const PointRecordKind& kind : kPointRecords) {
        if (code != kind.code)
            continue;
        CString name;
        if (Keyed(tokens, static_cast<size_t>(kind.namePosition), kind.nameKey, name))
            m_name = name.Trim();
        // Stored and adjusted points carry their coordinates like GNSS
        // points: a point no longer in the table still exports them.
        if (kind.namePosition == 1) {
            KeyedNumber(tokens, 2, L"N ", m_northing);
            KeyedNumber(tokens, 3, L"E ", m_easting);
            KeyedNumber(tokens, 4, L"EL", m_elevation);
            // The description is the record's last field and may hold
            // commas of its own: it runs to the end of the line.
            CString ignored;
            if (Keyed(tokens, 5, L"--", ignored)) {
                CString description = line.Mid(tokens[5].start);
                description.Trim();
                m_text[5] = description.Mid(2);
            }
        }
        m_text[38] = CLoadStr(kind.text);
        m_found = 1;
        return 1;
    }
    return 1;
}

void CRawRecord::CopyCarriedFields(const CRawRecord& previous)
{
    for (int type = 24; type <= 31; ++type)
        m_text[type] = previous.m_text[type];
    m_text[33] = previous.m_text[33];
}

int CRawRecord::UpdateFromPoint(CgPoint* point)
{
    if (!point)
        return 0;
    Pnt pnt;
    point->getPnt(&pnt);
    m_name = point->getName();
    m_text[5] = pnt.GetDesc();
    m_text[6] = pnt.GetNote();
    const bool moved = Moved(m_northing, pnt.northing) || Moved(m_easting, pnt.easting) ||
                       Moved(m_elevation, pnt.elevation);
    m_northing = pnt.northing;
    m_easting = pnt.easting;
    m_elevation = pnt.elevation;
    auto clearPrecisions = [this]() {
        for (int type = 10; type <= 12; ++type)
            m_text[type].Empty();
    };
    if (moved) {
        m_latitude = m_longitude = m_height = UNSET_VALUE;
        clearPrecisions();
    }
    if (point->HasGeodetic()) {
        // The point keeps its height in metres; the log and the file speak
        // the job's unit.
        double height = point->GetHgt();
        crds_convDistUnits(CRDS_UNIT_METRE, &height);
        if (Moved(m_latitude, point->GetLat()) || Moved(m_longitude, point->GetLon()) || Moved(m_height, height))
            clearPrecisions();
        m_latitude = point->GetLat();
        m_longitude = point->GetLon();
        m_height = height;
    }
    return 1;
}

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
    if (whole.IsEmpty() && digits.IsEmpty())
        return false;
    const CString both = whole + digits;
    for (int i = 0; i < both.GetLength(); ++i)
        if (both[i] < L'0' || both[i] > L'9')
            return false;
    while (digits.GetLength() < 4)
        digits += L'0';
    const double d = whole.IsEmpty() ? 0.0 : std::wcstod(whole.GetString(), nullptr);
    const double m = std::wcstod(digits.Left(2).GetString(), nullptr);
    const double sec = std::wcstod((digits.Mid(2, 2) + L"." + digits.Mid(4)).GetString(), nullptr);
    if (m >= 60.0 || sec >= 60.0)
        return false;
    if (degrees)
        *degrees = (negative ? -1.0 : 1.0) * (d + m / 60.0 + sec / 3600.0);
    return true;
}

CString CRawRecord::GetFieldText(int type, const CAsciiOutSpec* spec) const
{
    if (!spec || type < 1 || type >= kTypeCount)
        return CString();
    const int decimals = spec->GetDecimals();
    auto angle = [spec](double value) {
        if (!defined(value))
            return CString();
        if (spec->GetAngularFormat() == 1)
            return PackedDms(value);
        CString out;
        out.Format(L"%.11f", value);
        return out;
    };
    switch (type) {
    case 1:
        return m_name;
    case 2:
        return Fixed(m_northing, decimals);
    case 3:
        return Fixed(m_easting, decimals);
    case 4:
        return Fixed(m_elevation, decimals);
    case 7:
        return angle(m_latitude);
    case 8:
        return angle(m_longitude);
    case 9:
        return Fixed(m_height, decimals);
    case 33:
        // A job date says nothing about a point without a time of its own.
        return m_text[32].IsEmpty() ? CString() : m_text[33];
    default:
        return m_text[type];
    }
}

CString CRawRecord::Column(const CString& value, int delimType)
{
    if (delimType != 0 || value.FindOneOf(L",\"\r\n") < 0)
        return value;
    CString quoted = value;
    quoted.Replace(L"\"", L"\"\"");
    return L"\"" + quoted + L"\"";
}

int CRawRecord::FormatLine(const CAsciiOutSpec* spec, CString& line) const
{
    line.Empty();
    CString delimiter;
    if (!spec || !CAsciiOutSpec::GetDelimText(spec->GetDelimType(), nullptr, &delimiter))
        return 0;
    CAsciiOutFormatCollection* formats = spec->GetFormats();
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!format)
        return 0;
    const int fields = format->GetFieldCount();
    for (int i = 0; i < fields; ++i) {
        line += Column(GetFieldText(format->GetField(i), spec), spec->GetDelimType());
        if (i + 1 < fields)
            line += delimiter;
    }
    return 1;
}

// ---------------------------------------------------------------- collection

namespace {

std::wstring_view NameKey(const CString& name)
{
    return std::wstring_view(name.GetString(), static_cast<size_t>(name.GetLength()));
}

}  // namespace

void CRawRecordCollection::Add(CRawRecord* record)
{
    if (!record)
        return;
    m_records.emplace_back(record);
    if (!m_indexStale && !m_gaps)
        m_byName.emplace(NameKey(record->GetName()), m_records.size() - 1);
    else
        m_indexStale = true;
}

void CRawRecordCollection::AddReplacing(CRawRecord* record)
{
    if (!record)
        return;
    if (record->GetName().IsEmpty()) {
        Add(record);
        return;
    }
    if (m_indexStale)
        Settle();
    // The earlier record leaves a gap, closed once the rows are read: taking
    // it out at once would move every later row for each re-stored point.
    auto [it, added] = m_byName.try_emplace(NameKey(record->GetName()), m_records.size());
    if (!added) {
        m_records[it->second].reset();
        ++m_gaps;
        it->second = m_records.size();
    }
    m_records.emplace_back(record);
}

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
    m_byName.clear();
    m_byName.reserve(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        m_byName.emplace(NameKey(m_records[i]->GetName()), i);
    m_indexStale = false;
}

int CRawRecordCollection::GetSize() const
{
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

CRawRecord* CRawRecordCollection::FindByName(const CString& name, int* index) const
{
    Settle();
    auto it = m_byName.find(NameKey(name));
    // A record renamed behind the index is found again by a new filing.
    if (it != m_byName.end() && m_records[it->second]->GetName() != name) {
        m_indexStale = true;
        Settle();
        it = m_byName.find(NameKey(name));
    }
    if (it == m_byName.end()) {
        if (index)
            *index = -1;
        return nullptr;
    }
    if (index)
        *index = static_cast<int>(it->second);
    return m_records[it->second].get();
}

int CRawRecordCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return 0;
    m_records.erase(m_records.begin() + index);
    m_indexStale = true;
    return 1;
}

void CRawRecordCollection::KeepOnly(const std::function<bool(const CRawRecord&)>& keep)
{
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

void CRawRecordCollection::DeleteAll()
{
    m_records.clear();
    m_byName.clear();
    m_gaps = 0;
    m_indexStale = false;
}
