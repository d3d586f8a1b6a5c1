// One ASCII export run.
#include "app/points/AsciiOutEngine.h"

#include <cmath>
#include <cwchar>
#include <iterator>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/ExchangeStrings.h"
#include "app/points/PointTableWalk.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "compute/parse_ids.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

// Characters of a raw line read at once; a longer line arrives in pieces.
constexpr int kRawLineChars = 2048;

struct NoteKey {
    const wchar_t* key;
    int type;
};
// Keys of the raw notes that carry GNSS statistics, antenna and
// post-processing values, with the catalogue type of each.
const NoteKey kStatisticsKeys[] = {{L"Obs", 13},     {L"Solution", 14}, {L"PDOPMax", 15}, {L"SVMin", 16},
                                   {L"StdDevH", 17}, {L"StdDevV", 18},  {L"RefID", 19},   {L"RefLat", 20},
                                   {L"RefLon", 21},  {L"RefHgt", 22},   {L"RefFormat", 23}};
const NoteKey kAntennaKeys[] = {{L"Desc", 24},  {L"True", 25},   {L"Meas", 26},   {L"ARP_V", 27},
                                {L"ARP_H", 28}, {L"NGS_ID", 29}, {L"NGS_L1", 30}, {L"NGS_L2", 31}};
const NoteKey kPostProcessKeys[] = {
    {L"StartWeek", 34}, {L"StartSec", 35}, {L"StopWeek", 36}, {L"StopSec", 37}};

struct PointRecordKind {
    const wchar_t* code;
    UINT text;
};
const PointRecordKind kPointRecords[] = {{L"GS", 16044}, {L"GK", 16045}, {L"SP", 16046},
                                         {L"AP", 16047}, {L"SS", 16048}, {L"TR", 16049}};

const UINT kFieldTitles[CAsciiOutRecord::kTypeCount] = {
    0,     16001, 16002, 16003, 16004, 16005, 27559, 16006, 16007, 16008, 16035, 16036, 16037,
    16009, 16010, 16011, 16012, 16013, 16014, 16015, 16016, 16017, 16018, 16019, 16020, 16021,
    16022, 16023, 16024, 16025, 16026, 16027, 16028, 16029, 16030, 16031, 16032, 16033, 16034};

double ParseNumber(const CString& text)
{
    const CString t = CString(text).Trim();
    if (t.IsEmpty())
        return UNSET_VALUE;
    wchar_t* end = nullptr;
    const double value = std::wcstod(t.GetString(), &end);
    return end == t.GetString() || !std::isfinite(value) ? UNSET_VALUE : value;
}

// The comma-separated fields of a record after its code: key (two
// characters) and value; "--" takes the rest of the line.
void SplitFields(const CString& line, std::vector<std::pair<CString, CString>>& fields)
{
    int start = line.Find(L',');
    while (start >= 0 && start < line.GetLength()) {
        ++start;
        if (line.Mid(start, 2) == L"--") {
            fields.emplace_back(L"--", line.Mid(start + 2));
            return;
        }
        int comma = line.Find(L',', start);
        if (comma < 0)
            comma = line.GetLength();
        const CString piece = line.Mid(start, comma - start);
        if (piece.GetLength() >= 2)
            fields.emplace_back(piece.Left(2), piece.Mid(2));
        start = comma;
    }
}

// "Key value" pieces of a note, separated by commas; the key ends at the
// first '=', ':' or blank.
void ReadNoteKeys(const CString& body, const NoteKey* keys, size_t count, CString* text)
{
    int start = 0;
    while (start <= body.GetLength()) {
        int comma = body.Find(L',', start);
        if (comma < 0)
            comma = body.GetLength();
        CString piece = body.Mid(start, comma - start);
        piece.Trim();
        int cut = piece.FindOneOf(L"=: ");
        if (cut > 0) {
            const CString key = piece.Left(cut);
            CString value = piece.Mid(cut + 1);
            value.Trim();
            for (size_t i = 0; i < count; ++i)
                if (key.CompareNoCase(keys[i].key) == 0)
                    text[keys[i].type] = value;
        }
        start = comma + 1;
    }
}

CString Fixed(double value, int decimals)
{
    CString out;
    if (!defined(value))
        return out;
    out.Format(L"%.*f", decimals, value);
    return out;
}

std::vector<std::pair<CString, CString>> Fields(const CString& line)
{
    std::vector<std::pair<CString, CString>> fields;
    SplitFields(line, fields);
    return fields;
}

}  // namespace

CAsciiOutRecord::CAsciiOutRecord()
    : northing(UNSET_VALUE),
      easting(UNSET_VALUE),
      elevation(UNSET_VALUE),
      latitude(UNSET_VALUE),
      longitude(UNSET_VALUE),
      height(UNSET_VALUE)
{
}

int CAsciiOutRecord::ParseLine(const CString& raw)
{
    CString line = raw;
    line.TrimRight(L"\r\n");
    if (line.Left(2) == L"--") {
        const CString body = line.Mid(2);
        const struct {
            const wchar_t* prefix;
            const NoteKey* keys;
            size_t count;
        } notes[] = {{L"GNSS Statistics RT:", kStatisticsKeys, std::size(kStatisticsKeys)},
                     {L"Antenna:", kAntennaKeys, std::size(kAntennaKeys)},
                     {L"PP Time:", kPostProcessKeys, std::size(kPostProcessKeys)}};
        for (const auto& note : notes) {
            const int length = static_cast<int>(std::wcslen(note.prefix));
            if (body.Left(length) == note.prefix)
                ReadNoteKeys(body.Mid(length), note.keys, note.count, text);
        }
        return 0;
    }
    const int comma = line.Find(L',');
    const CString code = comma < 0 ? line : line.Left(comma);
    if (code == L"JB") {
        for (const auto& [key, value] : Fields(line))
            if (key == L"DT")
                text[33] = value;
        return 0;
    }
    if (code == L"EP") {
        for (const auto& [key, value] : Fields(line)) {
            if (key == L"LA")
                latitude = ParseNumber(value);
            else if (key == L"LN")
                longitude = ParseNumber(value);
            else if (key == L"HT")
                height = ParseNumber(value);
            else if (key == L"TM")
                text[32] = value;
            else if (key == L"RN")
                text[10] = value;
            else if (key == L"RE")
                text[11] = value;
            else if (key == L"RV")
                text[12] = value;
            else if (key == L"RH")
                text[10] = text[11] = value;
        }
        return 0;
    }
    const PointRecordKind* kind = nullptr;
    for (const PointRecordKind& k : kPointRecords)
        if (code == k.code)
            kind = &k;
    if (!kind)
        return 0;
    for (const auto& [key, value] : Fields(line)) {
        if (key == L"PN")
            name = CString(value).Trim();
        else if (key == L"N ")
            northing = ParseNumber(value);
        else if (key == L"E ")
            easting = ParseNumber(value);
        else if (key == L"EL")
            elevation = ParseNumber(value);
        else if (key == L"--")
            text[5] = value;
    }
    text[38] = CLoadStr(kind->text);
    found = 1;
    return 1;
}

void CAsciiOutRecord::SetFromPoint(CgPoint& point)
{
    Pnt pnt;
    point.getPnt(&pnt);
    const double values[3] = {pnt.northing, pnt.easting, pnt.elevation};
    const double held[3] = {northing, easting, elevation};
    bool moved = false;
    for (int i = 0; i < 3; ++i)
        if (defined(values[i]) && defined(held[i]) && std::fabs(values[i] - held[i]) >= 0.001)
            moved = true;
    if (moved) {
        latitude = longitude = height = UNSET_VALUE;
        text[10].Empty();
        text[11].Empty();
        text[12].Empty();
    }
    if (point.HasGeodetic()) {
        const double geo[3] = {point.GetLat(), point.GetLon(), point.GetHgt()};
        const double had[3] = {latitude, longitude, height};
        for (int i = 0; i < 3; ++i)
            if (defined(had[i]) && std::fabs(geo[i] - had[i]) >= 0.001) {
                text[10].Empty();
                text[11].Empty();
                text[12].Empty();
            }
        latitude = geo[0];
        longitude = geo[1];
        height = geo[2];
    }
    name = point.getName();
    northing = pnt.northing;
    easting = pnt.easting;
    elevation = pnt.elevation;
    text[5] = pnt.GetDesc();
    text[6] = pnt.GetNote();
}

void CAsciiOutRecord::CarryOver(const CAsciiOutRecord& previous)
{
    for (int type = 24; type <= 31; ++type)
        text[type] = previous.text[type];
    text[33] = previous.text[33];
}

// ---------------------------------------------------------------- engine

CString CAsciiOutEngine::GetFieldName(int type)
{
    if (type <= 0 || type >= CAsciiOutRecord::kTypeCount)
        return CString();
    return CString(CLoadStr(kFieldTitles[type]));
}

CString CAsciiOutEngine::PackedDms(double degrees)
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

CString CAsciiOutEngine::FieldValue(const CAsciiOutRecord& record, int type, const CAsciiOutSpec& spec)
{
    const int decimals = spec.GetDecimals();
    auto angle = [&spec](double value) {
        CString out;
        if (!defined(value))
            return out;
        if (spec.GetAngularFormat() == 0)
            out.Format(L"%.11f", value);
        else
            out = PackedDms(value);
        return out;
    };
    switch (type) {
    case 1:
        return record.name;
    case 2:
        return Fixed(record.northing, decimals);
    case 3:
        return Fixed(record.easting, decimals);
    case 4:
        return Fixed(record.elevation, decimals);
    case 7:
        return angle(record.latitude);
    case 8:
        return angle(record.longitude);
    case 9:
        return Fixed(record.height, decimals);
    case 33:
        // A job date says nothing about a point that has no time of its own.
        return record.text[32].IsEmpty() ? CString() : record.text[33];
    default:
        if (type <= 0 || type >= CAsciiOutRecord::kTypeCount)
            return CString();
        return record.text[type];
    }
}

int CAsciiOutEngine::ReadRawFile(const CString& rawPath, CAsciiOutSpec* /*spec*/, Records& records, CString* error)
{
    FILE* file = _wfopen(rawPath, L"rt");
    if (!file) {
        if (error) {
            CString name = rawPath;
            const int slash = name.ReverseFind(L'/');
            if (slash >= 0)
                name = name.Mid(slash + 1);
            error->Format(CLoadStr(kStrRawNotOpened), name.GetString());
        }
        return 0;
    }
    auto current = std::make_unique<CAsciiOutRecord>();
    char buffer[kRawLineChars];
    while (std::fgets(buffer, sizeof(buffer), file)) {
        if (!current->ParseLine(CString(kv::ansi_to_wstring(buffer).c_str())))
            continue;
        if (!current->name.IsEmpty()) {
            for (auto it = records.begin(); it != records.end(); ++it)
                if ((*it)->name.CompareNoCase(current->name) == 0) {
                    records.erase(it);
                    break;
                }
        }
        auto next = std::make_unique<CAsciiOutRecord>();
        next->CarryOver(*current);
        records.push_back(std::move(current));
        current = std::move(next);
    }
    std::fclose(file);
    return 1;
}

int CAsciiOutEngine::AddTablePoints(Records& records, CSvPnts* store, CAsciiOutSpec* /*spec*/)
{
    ForEachTablePoint(store, false, [&records](CgPointKV* found) {
        CgPointKV& point = *found;
        for (auto& record : records)
            if (record->name.CompareNoCase(point.getName()) == 0) {
                record->SetFromPoint(point);
                return;
            }
        auto record = std::make_unique<CAsciiOutRecord>();
        record->SetFromPoint(point);
        record->found = 1;
        records.push_back(std::move(record));
    });
    return 1;
}

int CAsciiOutEngine::WriteHeader(FILE* file, CAsciiOutSpec* spec)
{
    CString delimiter;
    CAsciiOutFormatCollection* formats = spec ? spec->GetFormats() : nullptr;
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!file || !format || !CAsciiOutSpec::GetDelimText(spec->GetDelimType(), nullptr, &delimiter))
        return 0;
    CString line;
    for (int type : format->GetFields()) {
        CString title = GetFieldName(type);
        if (spec->GetDelimType() == 1)
            title.Remove(L' ');
        if (!line.IsEmpty())
            line += delimiter;
        line += title;
    }
    const std::string bytes = kv::wstring_to_ansi(line.GetString());
    std::fprintf(file, "%s\r\n", bytes.c_str());
    return 1;
}

int CAsciiOutEngine::IsInRange(const CString& range, const CString& name, CSvPnts* store)
{
    if (!store)
        return 1;
    if (name.IsEmpty())
        return 0;
    CgPointKV* point = store->FindPoint(name);
    // A point that is no longer stored cannot be tested by its key; its name
    // still tells whether the user listed it.
    parse_listStr(0, range.GetString());
    const int in = point ? parse_idIsInList(point->GetKey()) : parse_nameIsInList(name.GetString());
    return in ? 1 : 0;
}

int CAsciiOutEngine::WriteRecords(FILE* file, Records* records, CAsciiOutSpec* spec, CSvPnts* store, int* count)
{
    if (!file || !records || !spec)
        return 0;
    CString delimiter;
    CAsciiOutFormatCollection* formats = spec->GetFormats();
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    const bool all = spec->GetPointRange().CompareNoCase(L"All") == 0;
    for (const auto& record : *records) {
        if (!record->found)
            continue;
        if (!all && !IsInRange(spec->GetPointRange(), record->name, store))
            continue;
        if (!format || !CAsciiOutSpec::GetDelimText(spec->GetDelimType(), nullptr, &delimiter))
            continue;
        CString line;
        const int fields = format->GetFieldCount();
        for (int i = 0; i < fields; ++i) {
            line += FieldValue(*record, format->GetField(i), *spec);
            if (i + 1 < fields)
                line += delimiter;
        }
        const std::string bytes = kv::wstring_to_ansi(line.GetString());
        std::fprintf(file, "%s\r\n", bytes.c_str());
        if (count)
            ++*count;
    }
    return 1;
}

int CAsciiOutEngine::Run(const CString& outputPath, const CString& rawPath, CAsciiOutSpec* spec, CSvPnts* store,
                         CString* result, CString* error, CProgressWnd* progress)
{
    CAsciiOutFormatCollection* formats = spec ? spec->GetFormats() : nullptr;
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!spec || !store || !format)
        return 0;
    if (error)
        error->Empty();
    if (format->IsBuiltIn()) {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
        format->ApplyCoordinateOrder(utility ? utility->GetCoordinateOrder() : 1);
    }
    auto cancelled = [&]() {
        if (!progress)
            return false;
        progress->StepIt();
        progress->PeekAndPump();
        if (!progress->Cancelled())
            return false;
        if (error)
            *error = CLoadStr(kStrExportCancelled);
        return true;
    };
    int ok = 0;
    int count = 0;
    FILE* file = nullptr;
    Records records;
    do {
        if (progress)
            progress->SetText(CLoadStr(kStrReadingRaw));
        if (!ReadRawFile(rawPath, spec, records, error))
            break;
        if (cancelled())
            break;
        if (progress)
            progress->SetText(CLoadStr(kStrCollectingPoints));
        AddTablePoints(records, store, spec);
        if (cancelled())
            break;
        // The new file is written beside the old one and replaces it only
        // when complete.
        const CString temporary = outputPath + L".tmp";
        file = _wfopen(temporary, L"wt");
        if (!file) {
            if (error)
                *error = CLoadStr(kStrOutputNotCreated);
            break;
        }
        if (progress)
            progress->SetText(CLoadStr(kStrWritingFile));
        if (spec->GetIncludeHeader() == 1)
            WriteHeader(file, spec);
        ok = WriteRecords(file, &records, spec, store, &count);
        const bool written = std::fflush(file) == 0 && !std::ferror(file);
        std::fclose(file);
        file = nullptr;
        if (!ok || !written) {
            _wremove(temporary);
            ok = 0;
            if (error && error->IsEmpty())
                *error = CLoadStr(kStrOutputNotCreated);
            break;
        }
        _wremove(outputPath);
        if (_wrename(temporary, outputPath) != 0) {
            _wremove(temporary);
            ok = 0;
            if (error)
                *error = CLoadStr(kStrOutputNotCreated);
        }
    } while (false);
    if (result)
        result->Format(CLoadStr(kStrExportResult), ok ? count : 0);
    parse_freeMem();
    return ok;
}
