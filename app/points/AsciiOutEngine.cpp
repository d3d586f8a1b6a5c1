// One ASCII export run.
#include "app/points/AsciiOutEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/RawRecord.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "compute/parse_ids.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

// Characters of a raw line read at once; a longer line arrives in pieces.
constexpr int kRawLineChars = 2048;
// Points named in a refusal; the rest are counted.
constexpr int kPointsNamed = 10;

const UINT kFieldTitles[CRawRecord::kTypeCount] = {
    0,     16001, 16002, 16003, 16004, 16005, 27559, 16006, 16007, 16008, 16035, 16036, 16037,
    16009, 16010, 16011, 16012, 16013, 16014, 16015, 16016, 16017, 16018, 16019, 16020, 16021,
    16022, 16023, 16024, 16025, 16026, 16027, 16028, 16029, 16030, 16031, 16032, 16033, 16034};

bool IsEnciphered(const CString& path) { return path.GetLength() >= 4 && path.Right(4).CompareNoCase(L".rae") == 0; }

// Bytes written to the file at once.
constexpr size_t kWriteBuffer = 1 << 20;

// Lines between two looks at the progress window.
constexpr long kLinesPerLook = 64;

// The bar's share of each step of a run: reading the log, merging the
// table, writing the file.
constexpr int kReadEnd = 40, kMergeEnd = 70, kWriteEnd = 100;

int Share(long long done, long long all, int from, int to)
{
    if (all <= 0)
        return from;
    return from + static_cast<int>(static_cast<double>(std::min(done, all)) / static_cast<double>(all) * (to - from));
}

// The window shows how far the run is and answers its Cancel: false once
// the surveyor (or the end of the session) stopped the run.
bool GoOn(CProgressWnd* progress, int percent)
{
    if (!progress)
        return true;
    progress->SetPos(percent);
    return progress->KeepAlive() != FALSE;
}

// A new step's text, shown at once.
void Announce(CProgressWnd* progress, UINT text)
{
    if (!progress)
        return;
    progress->SetText(CLoadStr(text));
    progress->PeekAndPump(FALSE);
}

bool Stopped(const CProgressWnd* progress) { return progress && progress->Cancelled(); }

// What each row of a run holds and takes from the log: only what the
// chosen format's columns need (every field without settings).
struct RowFields {
    CRawRecord::Fields keep = CRawRecord::kAllFields;
    CRawRecord::Fields read = CRawRecord::kAllFields;
    explicit RowFields(const CAsciiOutSpec* spec)
    {
        CRawRecord::Layout layout;
        if (layout.Take(spec))
            CRawRecord::FieldsFor(layout.fields, &keep, &read);
    }
};

// Reads the log line by line into the current record; a completed point
// row replaces an earlier row of exactly its name and the next row starts
// with the values that carry over.
class RawRows {
public:
    RawRows(CRawRecordCollection& records, const RowFields& fields)
        : m_records(records), m_fields(fields), m_current(NewRow())
    {
    }
    ~RawRows() { delete m_current; }
    void Take(std::wstring_view line)
    {
        m_current->ParseLine(line);
        if (!m_current->GetFound())
            return;
        CRawRecord* done = m_current;
        m_records.AddReplacing(done);
        m_current = NewRow();
        m_current->CopyCarriedFields(*done);
    }

private:
    CRawRecord* NewRow() const { return new CRawRecord(m_fields.keep, m_fields.read); }

    CRawRecordCollection& m_records;
    RowFields m_fields;
    CRawRecord* m_current;
};

// The point range parsed once for a run; a point that is no longer stored
// cannot be tested by its key, and its name still tells whether the user
// listed it.
bool InParsedRange(const CString& name, CSvPnts* store)
{
    if (!store)
        return true;
    if (name.IsEmpty())
        return false;
    CgPointKV* point = store->FindPoint(name);
    return (point ? parse_idIsInList(point->GetKey()) : parse_nameIsInList(name.GetString())) != 0;
}

// The points of the run (their records found, in the export's point range) of which
// told(record) gives a text: the first kPointsNamed named with it in the
// message of string id plural or singular, the rest counted; empty when none.
template <class Told>
CString TellPoints(CRawRecordCollection& records, CAsciiOutSpec* spec, CSvPnts* store, UINT plural, UINT singular,
                   Told told)
{
    const bool all = spec->GetPointRange().CompareNoCase(L"All") == 0;
    if (!all)
        parse_listStr(0, spec->GetPointRange().GetString());
    CString named;
    int count = 0;
    for (int i = 0; i < records.GetSize(); ++i) {
        const CRawRecord* record = records.GetAt(i);
        if (!record->GetFound() || (!all && !InParsedRange(record->GetName(), store)))
            continue;
        const CString text = told(*record);
        if (text.IsEmpty())
            continue;
        if (++count <= kPointsNamed)
            named.AppendFormat(L"%s%s \"%s\"", named.IsEmpty() ? L"" : L", ", record->GetName().GetString(),
                               text.GetString());
    }
    if (count == 0)
        return CString();
    if (count > kPointsNamed)
        named.AppendFormat(CString(CLoadStr(kStrAndMorePoints)).GetString(), count - kPointsNamed);
    CString text;
    text.Format(CString(CLoadStr::ForCount(plural, singular, count)).GetString(), count, named.GetString());
    return text;
}

}  // namespace

// ---------------------------------------------------------------- engine

CString CAsciiOutEngine::GetFieldName(int type)
{
    if (type <= 0 || type >= CRawRecord::kTypeCount)
        return CString();
    return CString(CLoadStr(kFieldTitles[type]));
}

int CAsciiOutEngine::ReadRawFile(const CString& rawPath, CAsciiOutSpec* spec, CRawRecordCollection& records,
                                 CString* error, CProgressWnd* progress)
{
    auto refused = [&]() {
        if (error) {
            CString name = rawPath;
            const int slash = name.ReverseFind(L'/');
            if (slash >= 0)
                name = name.Mid(slash + 1);
            error->Format(CLoadStr(kStrRawNotOpened), name.GetString());
        }
        return 0;
    };
    RawRows rows(records, RowFields(spec));
    if (IsEnciphered(rawPath)) {
        // The enciphered log is read only through its own reader, never as
        // text; the reader opens for appending, so a missing log is refused
        // before it could be created.
        if (!CProjectFiles::FileExists(rawPath))
            return refused();
        CTDSRaw log;
        log.SetFileName(rawPath);
        log.SetEnciphered(1);
        if (!log.Open(1) || !log.Rewind())
            return refused();
        std::error_code ec;
        const long size = static_cast<long>(std::filesystem::file_size(rawPath.ToUtf8(), ec));
        CString line;
        long position = 0;
        for (long n = 1; log.ReadLine(line, &position); ++n) {
            rows.Take(std::wstring_view(line.GetString(), static_cast<size_t>(line.GetLength())));
            if (n % kLinesPerLook == 0 && !GoOn(progress, Share(position, size, 0, kReadEnd)))
                break;
        }
        log.Close();
        return 1;
    }
    FILE* file = _wfopen(rawPath, L"rt");
    if (!file)
        return refused();
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    char buffer[kRawLineChars];
    std::wstring line;
    for (long n = 1; std::fgets(buffer, sizeof(buffer), file); ++n) {
        const size_t length = std::strlen(buffer);
        line.resize(length);
        for (size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(buffer[i]);
            line[i] = byte < 0x80 ? static_cast<wchar_t>(byte) : kv::ansi_to_wide(byte);
        }
        rows.Take(line);
        if (n % kLinesPerLook == 0 && !GoOn(progress, Share(std::ftell(file), size, 0, kReadEnd)))
            break;
    }
    std::fclose(file);
    return 1;
}

int CAsciiOutEngine::AddTablePoints(CRawRecordCollection& records, CSvPnts* store, CAsciiOutSpec* spec,
                                    CProgressWnd* progress)
{
    const RowFields fields(spec);
    // The log still holds points the surveyor deleted or renamed since; only
    // a row the table's walk reached is a point the project holds now.
    std::vector<char> held(static_cast<size_t>(records.GetSize()), 0);
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    const long count = table && table->GetData().isValid() ? table->GetData().recCount() : 0;
    long walked = 0;
    // The table keeps the order the points were logged in, but for the
    // points stored again since: the row after the last one found is looked
    // at first.
    int next = 0;
    ForEachTablePoint(store, false, [&](CgPointKV* point) {
        if (++walked % kLinesPerLook == 0 && !GoOn(progress, Share(walked, count, kReadEnd, kMergeEnd)))
            return false;
        int index = -1;
        CRawRecord* record = records.FindByName(point->getNameRef(), &index, next);
        if (record) {
            record->UpdateFromPoint(point);
            held[static_cast<size_t>(index)] = 1;
            next = index + 1;
            return true;
        }
        record = new CRawRecord(fields.keep, fields.read);
        if (record->UpdateFromPoint(point)) {
            record->SetFound(1);
            records.Add(record);
            held.push_back(1);
        } else {
            delete record;
        }
        return true;
    });
    size_t at = 0;
    records.KeepOnly([&held, &at](const CRawRecord&) { return held[at++] != 0; });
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
    const std::vector<int>& fields = format->GetFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        CString title = GetFieldName(fields[i]);
        if (spec->GetDelimType() == 1)
            title.Remove(L' ');
        if (i > 0)
            line += delimiter;
        line += CRawRecord::Column(title, spec->GetDelimType());
    }
    const std::string bytes = kv::wstring_to_ansi(line.GetString());
    std::fprintf(file, "%s\r\n", bytes.c_str());
    return 1;
}

int CAsciiOutEngine::IsInRange(const CString& range, const CString& name, CSvPnts* store)
{
    if (store && !name.IsEmpty())
        parse_listStr(0, range.GetString());
    return InParsedRange(name, store) ? 1 : 0;
}

int CAsciiOutEngine::WriteRecords(FILE* file, CRawRecordCollection* records, CAsciiOutSpec* spec, CSvPnts* store,
                                  int* count, CProgressWnd* progress)
{
    if (!file || !records || !spec)
        return 0;
    CRawRecord::Layout layout;
    if (!layout.Take(spec))
        return 1;
    const bool all = spec->GetPointRange().CompareNoCase(L"All") == 0;
    if (!all)
        parse_listStr(0, spec->GetPointRange().GetString());
    const int size = records->GetSize();
    // One line's text and bytes, their room kept from line to line.
    std::wstring line;
    for (int i = 0; i < size; ++i) {
        if ((i + 1) % kLinesPerLook == 0 && !GoOn(progress, Share(i, size, kMergeEnd, kWriteEnd)))
            break;
        const CRawRecord* record = records->GetAt(i);
        if (!record->GetFound())
            continue;
        if (!all && !InParsedRange(record->GetName(), store))
            continue;
        line.clear();
        record->AppendLine(layout, line);
        line += L"\r\n";
        const std::string bytes = kv::wstring_to_ansi(line);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        if (count)
            ++*count;
    }
    return 1;
}

CString CAsciiOutEngine::BlankDelimitedRefusal(CRawRecordCollection& records, CAsciiOutSpec* spec, CSvPnts* store)
{
    CAsciiOutFormatCollection* formats = spec ? spec->GetFormats() : nullptr;
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!format || spec->GetDelimType() != 1)
        return CString();
    const int fields = format->GetFieldCount();
    return TellPoints(records, spec, store, kStrOneWordColumns, kStrOneWordColumnsOne, [&](const CRawRecord& record) {
        // The last column may run to the line's end: the short layouts
        // read their description so.
        for (int f = 0; f + 1 < fields; ++f) {
            const CString text = record.GetFieldText(format->GetField(f), spec);
            if (text.FindOneOf(L" \t") >= 0)
                return text;
        }
        return CString();
    });
}

CString CAsciiOutEngine::ColonDescriptions(CRawRecordCollection& records, CAsciiOutSpec* spec, CSvPnts* store)
{
    CAsciiOutFormatCollection* formats = spec ? spec->GetFormats() : nullptr;
    CAsciiOutFormat* format = formats ? formats->FindByName(spec->GetOutputFormat()) : nullptr;
    if (!format || format->GetFields().size() != 5 || format->GetFields().back() != 5)
        return CString();
    return TellPoints(records, spec, store, kStrColonDescriptions, kStrColonDescription, [&](const CRawRecord& record) {
        const CString desc = record.GetFieldText(5, spec);
        return desc.Find(L':') >= 0 ? desc : CString();
    });
}

CString CAsciiOutEngine::UnknownListNames(const CString& list, CSvPnts* store, bool* noneKnown)
{
    if (noneKnown)
        *noneKnown = false;
    if (list.CompareNoCase(L"All") == 0 || !store)
        return CString();
    parse_listStr(0, list.GetString());
    CString named;
    int unknown = 0, items = parse_listCount();
    for (int i = 0; i < items; ++i) {
        const wchar_t* first = nullptr;
        const wchar_t* second = nullptr;
        // A range's bounds need not be points; a single name must be one.
        if (!parse_listItem(i, &first, &second) || !first || !second || std::wcscmp(first, second) != 0)
            continue;
        if (store->FindPoint(first))
            continue;
        if (++unknown <= kPointsNamed)
            named.AppendFormat(L"%s\"%s\"", named.IsEmpty() ? L"" : L", ", first);
    }
    if (unknown == 0)
        return CString();
    if (unknown > kPointsNamed)
        named.AppendFormat(CString(CLoadStr(kStrAndMorePoints)).GetString(), unknown - kPointsNamed);
    if (noneKnown)
        *noneKnown = unknown == items;
    CString text;
    if (noneKnown && *noneKnown) {
        text.Format(CLoadStr(kStrListNamesNone), list.GetString());
    } else {
        text.Format(CString(CLoadStr::ForCount(kStrListNamesUnknown, kStrListNameUnknown, unknown)).GetString(),
                    unknown, named.GetString());
    }
    // Names hold no comma: one in the list is a separator meant as one.
    if (list.Find(L',') >= 0)
        text += L" " + CString(CLoadStr(kStrListSeparator));
    return text;
}

namespace {

// The export's failure with the system's reason when it gave one (a full
// card), else as it always read.
CString NotCreatedText(const CString& path, int why)
{
    if (why == 0)
        return CString(CLoadStr(kStrOutputNotCreated));
    CString text;
    text.Format(CLoadStr(kStrOutputNotCreatedBecause), static_cast<const wchar_t*>(path),
                static_cast<const wchar_t*>(CString::FromUtf8(std::strerror(why))));
    return text;
}

}  // namespace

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
    // Stopped by its Cancel (or the end of the session) after any record:
    // nothing is written then, and a file of an earlier export stays whole.
    auto cancelled = [&]() {
        if (!Stopped(progress))
            return false;
        if (error)
            *error = CLoadStr(kStrExportCancelled);
        return true;
    };
    if (progress)
        progress->SetRange(0, kWriteEnd, 1);
    int ok = 0;
    int count = 0;
    // What the result goes on to tell: names of the list that are no point,
    // descriptions an import would split.
    CString told;
    FILE* file = nullptr;
    CRawRecordCollection records;
    // Room for a row a point: the log names each point once or more.
    {
        CgPointsKV* group = store->GetPoints();
        CCgPointDBKV* table = group ? group->GetTable() : nullptr;
        if (table && table->GetData().isValid())
            records.Reserve(static_cast<size_t>(std::max(0L, table->GetData().recCount())));
    }
    do {
        Announce(progress, kStrReadingRaw);
        if (cancelled())
            break;
        if (!ReadRawFile(rawPath, spec, records, error, progress))
            break;
        if (cancelled())
            break;
        Announce(progress, kStrCollectingPoints);
        AddTablePoints(records, store, spec, progress);
        if (cancelled())
            break;
        // A list that names no point of the project is refused; one that
        // names some is told with the result.
        bool noneKnown = false;
        const CString unknownNames = UnknownListNames(spec->GetPointRange(), store, &noneKnown);
        if (noneKnown) {
            if (error)
                *error = unknownNames;
            break;
        }
        told = unknownNames;
        if (const CString colons = ColonDescriptions(records, spec, store); !colons.IsEmpty())
            told += (told.IsEmpty() ? CString() : CString(L"\r\n")) + colons;
        // Refused before anything is written: a column split at a blank
        // reads back as another column's value.
        if (const CString refusal = BlankDelimitedRefusal(records, spec, store); !refusal.IsEmpty()) {
            if (error)
                *error = refusal;
            break;
        }
        // The new file is written beside the old one and replaces it only
        // when complete.
        const CString temporary = outputPath + L".tmp";
        errno = 0;
        file = _wfopen(temporary, L"wt");
        if (!file) {
            // A folder that takes no writing is named as such.
            const int why = errno;
            if (error)
                *error = why == EACCES || why == EROFS || why == EPERM ? CProjectFiles::CreationFailureText(outputPath, why)
                                                                       : NotCreatedText(outputPath, why);
            break;
        }
        std::setvbuf(file, nullptr, _IOFBF, kWriteBuffer);
        Announce(progress, kStrWritingFile);
        if (spec->GetIncludeHeader() == 1)
            WriteHeader(file, spec);
        ok = WriteRecords(file, &records, spec, store, &count, progress);
        errno = 0;
        bool written = std::fflush(file) == 0 && !std::ferror(file);
        int why = written ? 0 : errno;
        if (std::fclose(file) != 0 && written) {
            written = false;
            why = errno;
        }
        file = nullptr;
        if (cancelled()) {
            _wremove(temporary);
            ok = 0;
            break;
        }
        if (!ok || !written) {
            _wremove(temporary);
            ok = 0;
            if (error && error->IsEmpty())
                *error = NotCreatedText(outputPath, why);
            break;
        }
        _wremove(outputPath);
        if (_wrename(temporary, outputPath) != 0) {
            why = errno;
            _wremove(temporary);
            ok = 0;
            if (error)
                *error = NotCreatedText(outputPath, why);
        }
    } while (false);
    if (result) {
        result->Format(CLoadStr::ForCount(kStrExportResult, kStrExportResultOne, ok ? count : 0), ok ? count : 0);
        if (ok && !told.IsEmpty())
            *result += L"\r\n" + told;
    }
    parse_freeMem();
    return ok;
}
