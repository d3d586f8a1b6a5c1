/*
 * Parses feature definitions from a text file, keeps one point's attribute values for a feature in
 * that feature's xBase table, and divides figure arcs into chords. LoadDefinitions fills
 * m_features; EditPointAttributes then looks a point up through FindPoint and runs the dialog, and
 * StorePointAttributes turns the difference between m_previous and m_current into an append, an
 * update, a delete or a move between tables. The table methods share m_text as a conversion buffer
 * and m_rowNumber with m_rowName as the memory of the row last found. Tables stay open only for
 * the length of one operation, and OpenTable or CreateTable must succeed before a row method is
 * called. The arc methods share the m_arc members, which GetArcVertex refreshes through
 * CountArcChords.
 */
#include "app/points/FeatureDB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/points/FeatureDlg.h"
#include "compute/cogo_angles.h"
#include "compute/stacalc.h"
#include "compute/tsc3ptc.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/SegmentPnt.h"

namespace {

// String resource ids. The texts of kLinesPassedOver and kNotSaved serve as Format patterns, each
// given exactly one string argument.
constexpr UINT kDialogTitle = 21896;
constexpr UINT kNoFeatureEntry = 21897;
constexpr UINT kLinesPassedOver = 21932;
constexpr UINT kNotSaved = 21933;
// Line numbers one message names; more are counted.
constexpr size_t kNamedLines = 20;
// Lines one definition file may give; more is no definition file.
constexpr int kMaxLines = 200000;
// Menu items of one attribute.
constexpr int kMaxMenuItems = 1000;
// Characters of the point identifier in a table's "NAME".
constexpr unsigned kNameWidth = 32;

// Column k of a line: only a column followed by a comma is read; the text
// after the last comma (the line end) never is.
std::vector<CString> split_columns(const CString& line)
{
    // "A,,3,x" gives the three columns "A", "" and "3": an empty column keeps its place, so later
    // indexes do not shift, and "x" has no comma after it.
    std::vector<CString> columns;
    int start = 0;
    for (int comma = line.Find(L','); comma >= 0; comma = line.Find(L',', start)) {
        columns.push_back(line.Mid(start, comma - start));
        start = comma + 1;
    }
    return columns;
}

// A column beyond the end reads as empty, which the number readers below turn into 0, so a short
// line needs no length check by the caller.
CString column(const std::vector<CString>& columns, size_t k) { return k < columns.size() ? columns[k] : CString(); }

int int_column(const std::vector<CString>& columns, size_t k)
{
    // Text that does not start with a number gives 0, and "12abc" gives 12. The clamp keeps the
    // result within int where long is wider.
    const long value = std::wcstol(column(columns, k), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, -1000000000L, 1000000000L));
}

double dbl_column(const std::vector<CString>& columns, size_t k)
{
    const CString text = column(columns, k);
    if (text.IsEmpty())
        return 0.0;
    const double value = std::wcstod(text, nullptr);
    // wcstod also accepts "inf" and "nan" and overflows to infinity; such values become 0 here.
    return std::isfinite(value) ? value : 0.0;
}

// One line of at most max characters; ended tells whether its line end was
// read (a longer line goes on in the next call).
bool read_line(FILE* file, std::string& line, int max, bool& ended)
{
    // With max 519 a line of 600 characters comes back as 519 characters with ended false, then as
    // 81 with ended true. A line of exactly 519 is followed by an empty piece that carries its
    // line end.
    line.clear();
    ended = false;
    int ch = 0;
    // The length is tested before fgetc, so a full piece does not consume the character that
    // belongs to the next one.
    while (static_cast<int>(line.size()) < max && (ch = std::fgetc(file)) != EOF) {
        if (ch == '\n') {
            ended = true;
            return true;
        }
        line.push_back(static_cast<char>(ch));
    }
    // The end of the file counts as a line end, so a last line without '\n' is still delivered
    // whole; false is returned only when nothing was left to read.
    if (ch == EOF)
        ended = true;
    return !(line.empty() && ch == EOF);
}

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool is_blank(const CString& line)
{
    for (int i = 0; i < line.GetLength(); ++i)
        if (line[i] != L' ' && line[i] != L'\t' && line[i] != L'\r')
            return false;
    return true;
}

}  // namespace

CFeatureDB::CFeatureDB()
{
    // Without the application object m_code stays null, and OpenTable and CreateTable then return
    // 0.
    if (CKVBaseApp* app = KVGetApp())
        m_code = app->GetCodebase();
    m_arcCentre.InitPnt();
    m_arcStart.InitPnt();
    m_arcEnd.InitPnt();
}

CFeatureDB::~CFeatureDB()
{
    // The handles are closed before Clear, which drops the records without closing their tables.
    for (structFEAT& feature : m_features)
        CloseTable(feature);
    Clear();
}

void CFeatureDB::Clear()
{
    m_features.clear();
    m_skippedLines.clear();
    m_loaded = 0;
}

structFEAT CFeatureDB::GetFeature(int index) const
{
    if (index < 0 || index >= GetFeatureCount())
        return structFEAT();
    return m_features[static_cast<size_t>(index)];
}

CString CFeatureDB::MakeFieldName(const CString& name)
{
    if (name.IsEmpty())
        return CString();
    CString field = name;
    // The length is cut last, so dropped characters use up none of the ten places. "1st Tree
    // Species" becomes "1ST_TREE_SPECIES", loses its first digit, and ends as "ST_TREE_SP".
    field.MakeUpper();
    field.Replace(L' ', L'_');
    if (field[0] >= L'0' && field[0] <= L'9')
        field.Delete(0, 1);
    static const wchar_t kDropped[] = L"`~.,;:!@#$%^&*()-+={}[]<>\\ ";
    CString out;
    for (int i = 0; i < field.GetLength(); ++i) {
        if (!std::wcschr(kDropped, field[i]))
            out += field[i];
    }
    return out.Left(10);
}

int CFeatureDB::NumericWidth(const structNUMERIC& numeric)
{
    // Both limits are measured because a minus sign can make the minimum the longer one. With 2
    // decimals, -1000 and 999 print as "-1000.00" and "999.00", so the width is 8 + 1 = 9.
    CString low;
    CString high;
    low.Format(L"%.*lf", numeric.decimals, numeric.minimum);
    high.Format(L"%.*lf", numeric.decimals, numeric.maximum);
    return std::max(low.GetLength(), high.GetLength()) + 1;
}

// ---------------------------------------------------------------- definitions

bool CFeatureDB::AddAttributeLine(structFEAT& feature, const std::vector<CString>& columns)
{
    // The attribute list must exist already; LoadDefinitions creates it with the feature. Kinds 1,
    // 2, 3 and 500 append an attribute, while 100, 200 and 300 change the one appended last, so
    // the order of lines in the file matters.
    std::vector<structATTR>& attributes = *feature.attributes;
    const int kind = int_column(columns, 0);
    structATTR attr;
    switch (kind) {
    case 1:
        attr.kind = structATTR::kText;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        // This length later becomes the width of the text column in CreateTable.
        attr.text.maxLength = std::clamp(int_column(columns, 2), 0, 254);
        attributes.push_back(attr);
        return true;
    case 2:
        attr.kind = structATTR::kNumeric;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        attr.numeric.decimals = std::clamp(int_column(columns, 2), 0, 15);
        // The maximum comes before the minimum in the line.
        attr.numeric.maximum = dbl_column(columns, 3);
        attr.numeric.minimum = dbl_column(columns, 4);
        attr.numeric.defaultValue = dbl_column(columns, 5);
        attributes.push_back(attr);
        return true;
    case 3: {
        attr.kind = structATTR::kMenu;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        const int count = std::clamp(int_column(columns, 2), 0, kMaxMenuItems);
        const int defaultItem = int_column(columns, 3);
        // Main items take three columns each from column 4: the text, the number of sub-items, and
        // one that is not read. The sub-item texts follow all of these in one run. With count 2
        // the main items fill columns 4 to 9 and the sub-items start at 3 * 2 + 4 = 10.
        size_t subColumn = 3 * static_cast<size_t>(count) + 4;
        for (int i = 0; i < count && static_cast<int>(attr.menu.size()) < kMaxMenuItems; ++i) {
            const CString text = column(columns, 4 + 3 * static_cast<size_t>(i));
            const int subCount = std::min(int_column(columns, 5 + 3 * static_cast<size_t>(i)), kMaxMenuItems);
            // An item without sub-items is a choice itself. One with sub-items is replaced by
            // them: "Tree" with "Oak" and "Pine" gives "Tree - Oak" and "Tree - Pine". A negative
            // count adds no choice.
            if (subCount == 0) {
                attr.menu.push_back({text, defaultItem == i + 1 ? 1 : 0, 0});
            } else {
                for (int j = 0; j < subCount; ++j) {
                    const CString sub = column(columns, subColumn++);
                    // defaultItem counts main items from 1, so for an expanded item the default
                    // mark falls on its first sub-item. subColumn runs on across main items and is
                    // not reset.
                    attr.menu.push_back({text + L" - " + sub, j == 0 && defaultItem == i + 1 ? 1 : 0, 0});
                }
            }
        }
        attributes.push_back(attr);
        return true;
    }
    // This kind carries its field name and mode in its own line, where the others get theirs from
    // MakeFieldName and a modifier line. Only the exact text "TRUE" sets the default to 1.
    case 500:
        attr.kind = structATTR::kLogical;
        attr.name = column(columns, 1);
        attr.fieldName = column(columns, 2);
        attr.mode = int_column(columns, 3);
        attr.logical.defaultValue = column(columns, 4) == L"TRUE" ? 1 : 0;
        attributes.push_back(attr);
        return true;
    case 100:
    case 200:
    case 300: {
        // A modifier before any attribute has nothing to change.
        if (attributes.empty())
            return false;
        // The modifier's field name replaces the one derived from the attribute name. A default
        // text is taken only from kind 100, only for a text attribute, and only when a fourth
        // column is present.
        structATTR& last = attributes.back();
        last.fieldName = column(columns, 1);
        last.mode = int_column(columns, 2);
        if (kind == 100 && last.kind == structATTR::kText && columns.size() > 3)
            last.text.defaultValue = column(columns, 3);
        return true;
    }
    default:
        return false;
    }
}

int CFeatureDB::LoadDefinitions(const CString& path)
{
    // Clearing comes before the open, so a file that cannot be opened leaves no features of the
    // previous one and m_loaded at 0.
    Clear();
    // Binary mode keeps the '\r' of a line end, which is why it is trimmed from the decoded line
    // below.
    FILE* file = path.IsEmpty() ? nullptr : _wfopen(path, L"rb");
    if (!file)
        return 0;
    bool expectFeature = false;
    bool sectionOpen = false;
    std::string raw;
    int lineNumber = 1;
    bool ended = false;
    // The limit counts pieces as read_line delivers them, so a line longer than kMaxLine uses up
    // more than one.
    for (int pieces = 0; pieces < kMaxLines && read_line(file, raw, kMaxLine, ended); ++pieces) {
        // The number is taken before it advances, and it advances only at a line end. The pieces
        // of a long line therefore share one number, and passOver lists that number once.
        const int number = lineNumber;
        if (ended)
            ++lineNumber;
        // UTF-8 with or without its mark, or the ANSI code page, as each
        // line's bytes tell.
        CString line(kv::decode_text(raw, kv::TextKind::utf8));
        line.TrimRight(L"\r");
        auto passOver = [&]() {
            if (m_skippedLines.empty() || m_skippedLines.back() != number)
                m_skippedLines.push_back(number);
        };
        // Any '$' line ends the current feature's attributes. Lines after a marker that is not
        // accepted are thus not added to the feature before it.
        if (!line.IsEmpty() && line[0] == L'$')
            sectionOpen = false;
        if (line.GetLength() >= 2 && line[0] == L'$' && line[1] == L'F') {
            const long marker = std::wcstol(line.Mid(2), nullptr, 10);
            // Markers must count up from 1 without gaps: with two features read, "$F3" is accepted
            // and "$F2" or "$F4" is passed over.
            if (marker == static_cast<long>(m_features.size()) + 1)
                expectFeature = true;
            else
                passOver();
            continue;
        }
        const std::vector<CString> columns = split_columns(line);
        // The first line after an accepted marker that is not itself a "$F" line is the feature's
        // own description, whatever it holds.
        if (expectFeature) {
            structFEAT feature;
            feature.name = column(columns, 0);
            const int shape = int_column(columns, 2);
            feature.shapeType = shape == 2 ? structFEAT::kLine : (shape == 3 ? structFEAT::kArea : structFEAT::kPoint);
            // The label names the table file, so a feature without one falls back to its name.
            feature.label = column(columns, 6).IsEmpty() ? feature.name : column(columns, 6);
            // The list is created before the record is copied into m_features, so the stored copy
            // shares it and AddAttributeLine can dereference it.
            feature.attributes = std::make_shared<std::vector<structATTR>>();
            m_features.push_back(feature);
            expectFeature = false;
            sectionOpen = true;
            continue;
        }
        // Blank lines and other '$' lines are skipped without being reported.
        if (is_blank(line) || line[0] == L'$')
            continue;
        if (!sectionOpen || m_features.empty() || !AddAttributeLine(m_features.back(), columns))
            passOver();
    }
    std::fclose(file);
    m_loaded = 1;
    return m_loaded;
}

void CFeatureDB::ReportSkippedLines() const
{
    if (m_skippedLines.empty())
        return;
    CString list;
    // With 23 lines passed over, the message names the first 20 and ends with " (+3)".
    for (size_t i = 0; i < m_skippedLines.size() && i < kNamedLines; ++i) {
        CString number;
        number.Format(i == 0 ? L"%d" : L", %d", m_skippedLines[i]);
        list += number;
    }
    if (m_skippedLines.size() > kNamedLines) {
        CString more;
        more.Format(L" (+%d)", static_cast<int>(m_skippedLines.size() - kNamedLines));
        list += more;
    }
    CString text;
    text.Format(CLoadStr(kLinesPassedOver), list.GetString());
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    prompt.ShowMessage(text);
}

// ---------------------------------------------------------------- the edited point

void CFeatureDB::ResetPointState()
{
    // The remembered row number and name are left as they are. They are used only while m_previous
    // names a feature, and FindPoint sets all three together.
    m_previous = kNoFeature;
    m_current = kNoFeature;
    m_pointId.Empty();
    m_match.Empty();
}

int CFeatureDB::FillFeatureCombo(CComboEx* combo)
{
    if (!combo)
        return 0;
    combo->ResetContent();
    // The no-feature entry takes position 0, so feature i stands at position i + 1. The selections
    // below rely on this order.
    combo->AddItem(CString(CLoadStr(kNoFeatureEntry)), static_cast<UINT>(kNoFeature));
    if (!m_loaded) {
        combo->SetCurSel(-1);
        return 1;
    }
    int matched = -1;
    // The search does not stop at a match, so of several features with the same name the last one
    // is selected.
    for (int i = 0; i < GetFeatureCount(); ++i) {
        combo->AddItem(m_features[static_cast<size_t>(i)].name, static_cast<UINT>(i));
        if (m_features[static_cast<size_t>(i)].name.CompareNoCase(m_match) == 0)
            matched = i;
    }
    // An empty match text is no match, even for a feature whose name is empty.
    if (matched >= 0 && !m_match.IsEmpty()) {
        combo->SetCurSel(matched + 1);
        return 1;
    }
    // Both kNoFeature and kCancelled are negative, so either one falls back to the previous
    // feature, and without that to the no-feature entry at 0.
    const int shown = m_current >= 0 ? m_current : m_previous;
    combo->SetCurSel(shown >= 0 && shown < GetFeatureCount() ? shown + 1 : 0);
    return 0;
}

void CFeatureDB::EditPointAttributes(int mode, const CString& pointId, const CString& matchText)
{
    if (!m_loaded || pointId.IsEmpty())
        return;
    // FindPoint has set m_previous and the held values by now. Clearing m_current and the match
    // text makes the dialog's list start at the feature that owns the row.
    if (mode == 1 && FindPoint(pointId)) {
        m_current = kNoFeature;
        m_pointId.Empty();
        m_match.Empty();
    } else if (pointId.Compare(m_pointId) != 0) {
        // A point other than the last one, with no row found, starts without a feature, and its
        // text may choose one.
        m_previous = kNoFeature;
        m_current = kNoFeature;
        m_pointId = pointId;
        m_match = matchText;
    } else {
        // The same point is being edited again: the choice made before is kept, and dropping the
        // match text stops it from overriding that choice.
        m_match.Empty();
    }
    const CString title = CString(CLoadStr(kDialogTitle)) + pointId;
    CFeatureDlg dialog(this, title, nullptr);
    dialog.DoModal();
}

void CFeatureDB::ReportNotSaved(const CString& pointId) const
{
    CString text;
    text.Format(CLoadStr(kNotSaved), pointId.GetString());
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    prompt.ShowMessage(text);
}

void CFeatureDB::StorePointAttributes(const CString& pointId)
{
    // These returns come before ResetPointState, so a cancelled edit leaves the tables and the
    // point's state as they were.
    if (m_current == kCancelled || !m_loaded || pointId.IsEmpty())
        return;
    const int count = GetFeatureCount();
    bool saved = true;
    auto deletePrevious = [&]() {
        if (m_previous < 0 || m_previous >= count)
            return;
        structFEAT& previous = m_features[static_cast<size_t>(m_previous)];
        // The previous feature's table is opened anew here; DeleteRow finds the row through the
        // remembered number and name.
        if (OpenTable(previous) != 1 || DeleteRow(previous) != 1)
            saved = false;
        CloseTable(previous);
    };
    if (m_current == kNoFeature) {
        deletePrevious();
    } else if (m_current >= 0 && m_current < count) {
        structFEAT& current = m_features[static_cast<size_t>(m_current)];
        // A feature's table is created when it is first needed, after opening has failed. With
        // previous -1 and current 2 a row is appended to table 2; with 2 and 2 it is updated; with
        // 0 and 2 it is appended to table 2 and then deleted from table 0.
        if (OpenTable(current) == 1 || CreateTable(current) == 1) {
            if (m_previous == kNoFeature) {
                saved = AppendRow(current, pointId) == 1;
                CloseTable(current);
            } else if (m_previous == m_current) {
                saved = UpdateRow(current, pointId) == 1;
                CloseTable(current);
            } else {
                saved = AppendRow(current, pointId) == 1;
                CloseTable(current);
                // The old row goes only once the new one is written: a point
                // never loses its values to a failed move.
                if (saved)
                    deletePrevious();
            }
        } else {
            saved = false;
        }
    }
    if (!saved)
        ReportNotSaved(pointId);
    // The state is reset after a failed save too, so the next point does not inherit this one's
    // row or feature.
    ResetPointState();
}

// ---------------------------------------------------------------- tables

const char* CFeatureDB::NarrowText(const CString& text)
{
    // The result points into m_text and is valid only until the next call, so callers must use or
    // copy it before converting another text. At most 999 characters fit beside the closing zero;
    // a longer text gives null and is not cut.
    const int length = text.GetLength();
    if (length >= kTextBuffer)
        return nullptr;
    // The tables are Windows-1252, as their header says: a character's low
    // byte would make "š" an "a".
    for (int i = 0; i < length; ++i) {
        unsigned char byte = '?';
        if (!kv::wide_to_ansi(text[i], byte))
            byte = '?';
        m_text[i] = static_cast<char>(byte);
    }
    m_text[length] = 0;
    return m_text;
}

CString CFeatureDB::WidenText(const char* bytes, int length)
{
    CString out;
    // Field bytes come with a length and need no closing zero; the loop stops at whichever comes
    // first. The blanks that pad a field are trimmed, so a short identifier compares equal to the
    // text it was stored from.
    for (int i = 0; bytes && i < length && bytes[i]; ++i)
        out += kv::ansi_to_wide(static_cast<unsigned char>(bytes[i]));
    out.TrimRight(L" ");
    return out;
}

CString CFeatureDB::TablePath(const structFEAT& feature) const
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder;
    if (doc)
        doc->GetProjectFolder(folder);
    // Folder and label are joined as they are, so the folder must end with its separator. An empty
    // path tells the callers that there is no table to open or create.
    if (folder.IsEmpty() || feature.label.IsEmpty())
        return CString();
    return folder + feature.label + L".dbf";
}

int CFeatureDB::OpenTable(structFEAT& feature)
{
    // A table that is already open is refused, so its handle is not overwritten and lost.
    if (feature.table || !m_code)
        return 0;
    const CString path = TablePath(feature);
    if (path.IsEmpty())
        return 0;
    // A path is UTF-8 to the engine, as to the system: a project folder
    // named outside Windows-1252 holds its tables too.
    DATA4* data = d4open(m_code, path.ToUtf8().c_str());
    if (!data)
        return 0;
    // The handle is stored before packing so that CloseTable can release it when packing fails.
    feature.table = data;
    // Rows deleted earlier go for good: row numbers then count live rows.
    if (d4pack(data) != 0) {
        CloseTable(feature);
        return 0;
    }
    return 1;
}

int CFeatureDB::CreateTable(structFEAT& feature)
{
    if (feature.table || !m_code || !feature.attributes)
        return 0;
    // The field names live until the create has read them.
    std::vector<std::string> names;
    // The reserve is needed, not just faster: fields holds c_str() pointers into these strings,
    // and a reallocation would move them and leave the pointers dangling. The extra place is for
    // "NAME".
    names.reserve(feature.attributes->size() + 1);
    std::vector<FIELD4INFO> fields;
    names.emplace_back("NAME");
    fields.push_back({names.back().c_str(), 'C', static_cast<unsigned short>(kNameWidth), 0, 0});
    for (const structATTR& attr : *feature.attributes) {
        const char* field = NarrowText(attr.fieldName);
        if (!field)
            return 0;
        // The name is copied because the next NarrowText call overwrites m_text.
        names.emplace_back(field);
        FIELD4INFO info{names.back().c_str(), 'C', 0, 0, 0};
        switch (attr.kind) {
        case structATTR::kNumeric:
            info.type = 'N';
            info.len = static_cast<unsigned short>(NumericWidth(attr.numeric));
            info.dec = static_cast<unsigned short>(attr.numeric.decimals);
            break;
        case structATTR::kText:
            info.len = static_cast<unsigned short>(std::max(0, attr.text.maxLength));
            break;
        case structATTR::kMenu: {
            int longest = 0;
            for (const structMENU& item : attr.menu)
                longest = std::max(longest, item.text.GetLength());
            // The column is as wide as the longest choice, up to 254 characters.
            info.len = static_cast<unsigned short>(std::min(longest, 254));
            break;
        }
        case structATTR::kLogical:
            info.type = 'L';
            info.len = 1;
            break;
        default:
            return 0;
        }
        fields.push_back(info);
    }
    // The entry with a null name ends the array for d4create, which gets no count.
    fields.push_back({nullptr, 0, 0, 0, 0});
    const CString path = TablePath(feature);
    if (path.IsEmpty())
        return 0;
    feature.table = d4create(m_code, path.ToUtf8().c_str(), fields.data(), nullptr);
    return feature.table ? 1 : 0;
}

void CFeatureDB::CloseTable(structFEAT& feature)
{
    if (!feature.table)
        return;
    d4flush(feature.table);
    d4close(feature.table);
    // The null marks the table as closed, so a second close does nothing and OpenTable accepts the
    // feature again.
    feature.table = nullptr;
}

FIELD4* CFeatureDB::AttributeField(DATA4* data, const structATTR& attr)
{
    // Indexed by structATTR::Kind, so the order must follow that enum: 0 numeric 'N', 1 text 'C',
    // 2 menu 'C', 3 logical 'L'. The range check below guards the index.
    static const char kTypes[] = {'N', 'C', 'C', 'L'};
    if (attr.kind < structATTR::kNumeric || attr.kind > structATTR::kLogical)
        return nullptr;
    const char* name = NarrowText(attr.fieldName);
    FIELD4* field = name && data ? d4field(data, name) : nullptr;
    return field && f4type(field) == kTypes[attr.kind] ? field : nullptr;
}

int CFeatureDB::FillRow(structFEAT& feature, const CString& pointId)
{
    DATA4* data = feature.table;
    const char* id = data ? NarrowText(pointId) : nullptr;
    FIELD4* name = id ? d4field(data, "NAME") : nullptr;
    if (!name || f4type(name) != 'C')
        return 0;
    // The identifier is written before the loop, because AttributeField reuses the buffer that id
    // points into. A return of 0 further down leaves the record partly filled, so callers must
    // then restore it.
    f4assign(name, id);
    if (!feature.attributes)
        return 1;
    for (const structATTR& attr : *feature.attributes) {
        FIELD4* field = AttributeField(data, attr);
        if (!field)
            return 0;
        switch (attr.kind) {
        case structATTR::kNumeric:
            f4assignDouble(field, attr.numeric.value);
            break;
        case structATTR::kText: {
            const char* value = NarrowText(attr.text.value);
            if (!value)
                return 0;
            f4assign(field, value);
            break;
        }
        case structATTR::kMenu: {
            // The field is emptied first, so a menu without a selection is stored blank. If
            // several items are selected, the last one stays.
            f4assign(field, "");
            for (const structMENU& item : attr.menu) {
                if (!item.selected)
                    continue;
                const char* value = NarrowText(item.text);
                if (!value)
                    return 0;
                f4assign(field, value);
            }
            break;
        }
        default:
            f4assign(field, attr.logical.value == 1 ? "T" : "F");
            break;
        }
    }
    return 1;
}

int CFeatureDB::AppendRow(structFEAT& feature, const CString& pointId)
{
    // The order is fixed: start the append, fill the record, append it, then flush. The flush
    // result counts as well, so success is reported only once the row has been written out.
    if (!feature.table || d4appendStart(feature.table, 0) != 0)
        return 0;
    if (FillRow(feature, pointId) != 1) {
        // Nothing of the unfinished row stays in the record buffer.
        Data4(feature.table).refreshRecord();
        return 0;
    }
    if (d4append(feature.table) != 0)
        return 0;
    return d4flush(feature.table) == 0 ? 1 : 0;
}

int CFeatureDB::GoToRememberedRow(structFEAT& feature)
{
    DATA4* data = feature.table;
    FIELD4* name = data ? d4field(data, "NAME") : nullptr;
    if (!name)
        return 0;
    auto holdsPoint = [&]() {
        return WidenText(f4ptr(name), static_cast<int>(f4len(name))).Compare(m_rowName) == 0;
    };
    // The row number alone is not enough, since packing renumbers rows. If the point was in row 5
    // and row 2 has been deleted, it is now in row 4; row 5 fails the name check and the search
    // below finds row 4. Without a remembered name the number is accepted unchecked.
    if (m_rowNumber >= 1 && d4go(data, m_rowNumber) == 0 && (m_rowName.IsEmpty() || holdsPoint()))
        return 1;
    // The table changed since the row was found: the point's row is looked
    // up again rather than another point's row overwritten.
    if (m_rowName.IsEmpty())
        return 0;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
        if (holdsPoint()) {
            m_rowNumber = d4recNo(data);
            return 1;
        }
    }
    return 0;
}

int CFeatureDB::UpdateRow(structFEAT& feature, const CString& pointId)
{
    // The row is found by the remembered name, while FillRow writes pointId, so a renamed point
    // keeps its row and gets its new identifier there.
    if (!feature.table || GoToRememberedRow(feature) != 1)
        return 0;
    if (FillRow(feature, pointId) != 1) {
        // Half a row would reach the file with the next move or close.
        Data4(feature.table).refreshRecord();
        return 0;
    }
    return d4flush(feature.table) == 0 ? 1 : 0;
}

int CFeatureDB::DeleteRow(structFEAT& feature)
{
    if (!feature.table || GoToRememberedRow(feature) != 1)
        return 0;
    // d4delete only marks the row; d4pack removes it, and the rows behind it move up by one.
    d4delete(feature.table);
    if (d4flush(feature.table) != 0)
        return 0;
    return d4pack(feature.table) == 0 ? 1 : 0;
}

int CFeatureDB::ReadRow(structFEAT& feature)
{
    DATA4* data = feature.table;
    if (!data)
        return 0;
    if (!feature.attributes)
        return 1;
    // The values go into the attribute list that copies of the feature share, so they show in a
    // copy held elsewhere. When a field is missing or of another type, the attributes before it
    // have already taken their new values.
    for (structATTR& attr : *feature.attributes) {
        FIELD4* field = AttributeField(data, attr);
        if (!field)
            return 0;
        switch (attr.kind) {
        case structATTR::kNumeric:
            attr.numeric.value = f4double(field);
            break;
        case structATTR::kText:
            attr.text.value = WidenText(f4ptr(field), static_cast<int>(f4len(field)));
            break;
        case structATTR::kMenu: {
            const CString value = WidenText(f4ptr(field), static_cast<int>(f4len(field)));
            // The whole trimmed text must match, case included. A stored value that is not among
            // the choices leaves the menu without a selection.
            for (structMENU& item : attr.menu)
                item.selected = item.text.Compare(value) == 0 ? 1 : 0;
            break;
        }
        default:
            attr.logical.value = f4true(field) ? 1 : 0;
            break;
        }
    }
    return 1;
}

bool CFeatureDB::FindPoint(const CString& pointId)
{
    // Features are searched in definition order and the first table holding the identifier wins. A
    // table that cannot be opened is skipped, while one without a "NAME" field ends the search.
    for (int i = 0; i < GetFeatureCount(); ++i) {
        structFEAT& feature = m_features[static_cast<size_t>(i)];
        if (OpenTable(feature) != 1)
            continue;
        FIELD4* name = d4field(feature.table, "NAME");
        if (!name) {
            CloseTable(feature);
            return false;
        }
        for (int rc = d4top(feature.table); rc == 0; rc = d4skip(feature.table, 1)) {
            if (WidenText(f4ptr(name), static_cast<int>(f4len(name))).Compare(pointId) != 0)
                continue;
            m_previous = i;
            ReadRow(feature);
            // The record number must be read while the table is open. OpenTable has just packed
            // it, so the number counts live rows.
            m_rowNumber = d4recNo(feature.table);
            m_rowName = pointId;
            CloseTable(feature);
            return true;
        }
        CloseTable(feature);
    }
    return false;
}

// ---------------------------------------------------------------- arcs

int CFeatureDB::CountArcChords(const SegmentPnt* node, double step)
{
    // Direction and sweep are cleared first, so a rejected node does not leave those of the last
    // arc behind.
    m_arcDirection = 0;
    m_arcSweep = 0.0;
    // Written as !(step > 0.0), the test also rejects a step that is not a number.
    if (!node || !node->prev || !node->next || !(step > 0.0))
        return 0;
    const Pnt& start = node->prev->pnt;
    const Pnt& end = node->next->pnt;
    for (const Pnt* p : {&start, &end, &node->pnt})
        if (!defined(p->easting) || !defined(p->northing))
            return 0;
    if (node->type == SegmentPnt::kArc1 || node->type == SegmentPnt::kArc2) {
        // For these two types the node is the arc's centre; the type decides the flag given to the
        // calculation, and the direction is then read back from it.
        m_arcCentre = node->pnt;
        if (!stacalc_initWithPnts(STACALC_ARC, node->type == SegmentPnt::kArc2 ? 1 : 0, 0.0, &start, nullptr,
                                  &m_arcCentre, nullptr, &end))
            return 0;
        m_arcDirection = stacalc_getDir();
    } else if (node->type == SegmentPnt::kArc3Point) {
        // Here the node lies on the arc, so the centre is calculated from the three points.
        // c3ptc_getCurveInfo takes no points and must follow that calculation.
        Pnt centre;
        if (!tsc3ptc_calc3PntCurve(0, &start, &node->pnt, &end, &centre))
            return 0;
        int direction = 0;
        if (!c3ptc_getCurveInfo(nullptr, nullptr, &direction, nullptr))
            return 0;
        m_arcCentre = centre;
        m_arcDirection = direction;
    } else {
        return 0;
    }
    m_arcStart = start;
    m_arcEnd = end;
    m_arcStartAzimuth = azm(&m_arcCentre, &start);
    m_arcEndAzimuth = azm(&m_arcCentre, &end);
    double from = m_arcStartAzimuth;
    double to = m_arcEndAzimuth;
    if (m_arcDirection == 1) {
        // Clockwise azimuths grow, so an end at or below the start lies past north: from 350 to 20
        // becomes 350 to 380, a sweep of 30. Equal azimuths give a full circle of 360.
        if (to <= from)
            to += 360.0;
        m_arcSweep = to - from;
    } else if (m_arcDirection == -1) {
        // The mirror case: counter-clockwise from 20 to 350 becomes 380 to 350, again a sweep of
        // 30.
        if (from <= to)
            from += 360.0;
        m_arcSweep = from - to;
    } else {
        return 0;
    }
    // A remainder needs a chord of its own: at step 6 a sweep of 30 gives 5 chords and 31 gives 6.
    // The small subtraction keeps rounding noise just above 5 from adding a sixth.
    return std::max(1, static_cast<int>(std::ceil(m_arcSweep / step - 1e-9)));
}

void CFeatureDB::GetArcVertex(const SegmentPnt* node, int j, double step, double* easting, double* northing,
                              double* elevation)
{
    // This call also sets the arc state used below. Five chords have four interior vertices, so j
    // runs from 0 to 3; the arc's two ends are not delivered here.
    const int chords = CountArcChords(node, step);
    if (j < 0 || j >= chords - 1)
        return;
    double azimuth = 0.0;
    if (m_arcDirection == 1) {
        // Vertex 0 lies one step past the start. From 350 at step 6, j = 0 gives 356 and j = 1
        // gives 362, which wraps to 2.
        azimuth = m_arcStartAzimuth + (j + 1) * step;
        if (azimuth >= 360.0)
            azimuth -= 360.0;
    } else {
        azimuth = m_arcStartAzimuth - (j + 1) * step;
        if (azimuth < 0.0)
            azimuth += 360.0;
    }
    // The radius is a grid distance and is laid off as one: the vertices
    // lie on the arc through the figure's own nodes whatever the scale
    // factor.
    const double radius = dist(&m_arcCentre, &m_arcStart, 0);
    Pnt vertex;
    dcalc_trav(&m_arcCentre, azimuth, radius, &vertex, 0);
    if (easting)
        *easting = vertex.easting;
    if (northing)
        *northing = vertex.northing;
    if (elevation) {
        // Elevation changes evenly with the angle swept. From 100 to 110 over 30 degrees at step
        // 6, j = 1 gives 100 + 10 * 12 / 30 = 104. If either end has no elevation, the vertex has
        // none.
        if (defined(m_arcStart.elevation) && defined(m_arcEnd.elevation) && m_arcSweep > 0.0)
            *elevation =
                m_arcStart.elevation + (m_arcEnd.elevation - m_arcStart.elevation) * (j + 1) * step / m_arcSweep;
        else
            *elevation = UNSET_VALUE;
    }
}
