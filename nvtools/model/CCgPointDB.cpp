#include "model/CCgPointDB.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/codepage.h"

#include "model/CgPoint.h"
#include "ui/DBUtils.h"

namespace {

const char* const kFieldNames[CCgPointDB::kFieldCount] = {
    "NAME",   "DESC",      "CODE",  "STATE",     "PNTREF",    "PNTGEO",    "DTMATTRIB", "TIMESTAMP", "ROLE",
    "ID",     "SURVORDER", "PNTSURV", "ZONENUMBER", "SURVHORD", "SURVVORD", "NORTH",    "EAST",      "ELEVATION",
    "LAT",    "LON",       "HGT",   "LATSTDDEV", "LONSTDDEV", "HGTSTDDEV", "NOTE"};

// The fields a new table gets, in file order.
const FIELD4INFO kCreateFields[] = {
    {"NAME", 'C', CCgPointDB::kNameWidth, 0, 0},
    {"DESC", 'C', CCgPointDB::kDescWidth, 0, 0},
    {"NORTH", 'N', 16, 6, 0},
    {"EAST", 'N', 16, 6, 0},
    {"ELEVATION", 'N', 16, 6, 0},
    {"CODE", 'C', CCgPointDB::kCodeWidth, 0, 0},
    {"STATE", 'N', 4, 0, 0},
    {"PNTREF", 'C', 32, 0, 0},
    {"PNTGEO", 'N', 4, 0, 0},
    {"DTMATTRIB", 'N', 4, 0, 0},
    {"TIMESTAMP", 'C', 32, 0, 0},
    {"ROLE", 'N', 4, 0, 0},
    {"ID", 'C', 10, 0, 0},
    {"SURVORDER", 'C', 2, 0, 0},
    {"PNTSURV", 'N', 4, 0, 0},
    {"ZONENUMBER", 'N', 4, 0, 0},
    {"SURVHORD", 'C', 2, 0, 0},
    // Wide enough for stake orders up to 9999; older tables have 2.
    {"SURVVORD", 'C', CCgPointDB::kStakeOrderWidth, 0, 0},
    {"NOTE", 'C', CCgPointDB::kNoteWidth, 0, 0},
    {nullptr, 0, 0, 0, 0}};

const TAG4INFO kTags[] = {{CCgPointDB::kTagName, "NAME", ".NOT. DELETED()", r4unique, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// Keys and expressions go to the engine one low byte per character, as the
// fields store text.
std::string bytesOf(const CString& text) {
    std::vector<char> buffer(static_cast<size_t>(text.GetLength()) + 1);
    DBUtils::ConvertString(&text, buffer.data());
    return std::string(buffer.data(), static_cast<size_t>(text.GetLength()));
}

// Characters before the first NUL: what a C string of the text holds.
int TextLength(const wchar_t* text, int length) {
    int n = 0;
    while (n < length && text[n] != 0) ++n;
    return n;
}

// Paths are the system's: UTF-8.
std::string pathOf(const CString& path) { return path.ToUtf8(); }

}  // namespace

long CCgPointDB::s_relateSlice = 50000;

CCgPointDB::CCgPointDB() = default;

CCgPointDB::~CCgPointDB() = default;

int CCgPointDB::DBCreate(const CString& path) {
    if (!m_code) return 0;
    const std::string file = pathOf(path);
    if (m_data.isValid()) return 0;

    // Safety stays on whatever the caller set: an existing table that could
    // not be opened (locked, damaged, a duplicate name) is the user's data,
    // never to be replaced by an empty one.
    const int safety = m_code->safety;
    const int autoOpen = m_code->autoOpen;
    m_code->safety = 1;
    m_code->autoOpen = 0;
    m_code->errOpen = 0;
    m_code->errFieldName = 0;
    m_code->errTagName = 0;
    const int rc = m_data.create(*m_code, file.c_str(), kCreateFields, kTags);
    m_code->safety = safety;
    m_code->autoOpen = autoOpen;
    if (rc != 0) {
        m_lastError = rc;
        m_data = Data4();
        return 0;
    }
    m_index.open(m_data);
    m_layout = DBAssign();
    if (m_layout == kLayoutMissing) return 0;
    m_data.select(m_tag);
    m_relateRow = -1;
    m_lastError = 0;
    return 1;
}

int CCgPointDB::DBOpen(const CString& path) {
    if (!m_code) return 0;
    // One point table per engine at a time.
    Data4 previous = m_code->data(kAlias);
    if (previous.isValid()) previous.close();
    if (m_data.isValid()) DBClose();

    const std::string file = pathOf(path);
    m_code->autoOpen = 0;
    m_code->errOpen = 0;
    m_code->errFieldName = 0;
    m_code->errTagName = 0;
    m_code->errGo = 0;
    m_code->errSkip = 0;
    int rc = m_data.open(*m_code, file.c_str());
    if (rc != 0) {
        m_lastError = rc;
        m_data = Data4();
        return 0;
    }
    m_relateRow = -1;
    if (!DBIndexOpen(0)) return 0;
    m_layout = DBAssign();
    if (m_layout == kLayoutMissing) {
        m_lastError = e4fieldName;
        return 0;
    }
    if (!DBReindex()) {
        if (m_lastError == 0) m_lastError = e4index;
        return 0;
    }
    m_data.select(m_tag);
    m_data.alias(kAlias);
    m_lastError = 0;
    return 1;
}

int CCgPointDB::DBIndexOpen(int select) {
    if (!m_data.isValid()) return 0;
    int rc = m_index.open(m_data);
    if (rc == 0) {
        Tag4 probe;
        if (probe.init(m_data, kTagName) != 0) rc = e4tagName;
    }
    if (rc != 0) {
        rc = m_index.create(m_data, kTags);
        if (rc != 0) {
            m_lastError = rc;
            return 0;
        }
    }
    if (select == 1) {
        m_tag.init(m_data, kTagName);
        m_data.select(m_tag);
    }
    return 1;
}

void CCgPointDB::DBIndexClose() {
    if (m_index.isValid()) m_index.close();
}

int CCgPointDB::DBAssign() {
    if (!m_data.isValid()) return kLayoutMissing;
    bool base = true;
    int geodetic = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const bool bound = m_fields[i].init(m_data, kFieldNames[i]) == 0;
        if (i >= fLAT && i <= fHGTSTDDEV) {
            if (bound) ++geodetic;
        } else if (!bound) {
            base = false;
        }
    }
    if (m_tag.init(m_data, kTagName) == 0) m_tag.unique(r4unique);
    if (!base) return kLayoutMissing;
    return geodetic == fHGTSTDDEV - fLAT + 1 ? kLayoutGeodetic : kLayoutBase;
}

int CCgPointDB::DBClose() {
    m_relate.free();
    m_relateRow = -1;
    int rc = 0;
    if (m_data.isValid()) rc = m_data.close();
    m_data = Data4();
    m_index = Index4();
    if (rc == 0) return 1;
    m_lastError = rc;
    return 0;
}

int CCgPointDB::DBPack() {
    if (!m_data.isValid()) return 0;
    // The view names records by number: one that was up is made again.
    const bool viewed = m_relate.isValid();
    m_relate.free();
    m_relateRow = -1;
    const int rc = m_data.pack();
    if (viewed) RelateCreate();
    if (rc == 0) return 1;
    m_lastError = rc;
    return 0;
}

long CCgPointDB::FileRecordCount() {
    m_relateRow = -1;
    return m_data.isValid() ? m_data.recCount() : 0;
}

int CCgPointDB::DBFlush() {
    const int rc = m_data.flush();
    if (rc == 0) return 1;
    m_lastError = rc;
    m_data.refreshRecord();
    return 0;
}

int CCgPointDB::DBReindex() { return 0; }

bool CCgPointDB::StakeOrderFits(const CgPoint* point) {
    if (!point || !point->hasValue_SurveyVerticalOrder()) return true;
    const Field4& field = m_fields[fSURVVORD];
    if (!field.isValid()) return true;
    if (point->getSurveyVerticalOrder().GetLength() <= static_cast<int>(field.len())) return true;
    m_lastError = kErrStakeOrderTooWide;
    return false;
}

bool CCgPointDB::NameFits(const CgPoint* point) {
    if (!point || !point->hasValue_Name()) return true;
    const CString& name = point->getNameRef();
    if (TextLength(name.GetString(), name.GetLength()) <= NameWidth()) return true;
    m_lastError = kErrNameTooWide;
    return false;
}

int CCgPointDB::RecAdd(CgPoint* point) {
    m_relateRow = -1;
    if (!m_data.isValid() || !point) return 0;
    if (!RecValuesFit(point)) return 0;
    int rc = m_data.appendStart(0);
    if (rc != 0) {
        m_lastError = rc;
        return 0;
    }
    RecAssign(point);
    rc = m_data.append();
    if (rc != 0) {
        m_lastError = rc;
        return 0;
    }
    return 1;
}

void CCgPointDB::RecAssign(CgPoint*) {}

int CCgPointDB::RecUpdate(CgPoint* point, int flush) {
    if (!RecValuesFit(point)) return 0;
    RecAssign(point);
    return flush ? DBFlush() : 1;
}

int CCgPointDB::RecDel() {
    m_relateRow = -1;
    if (!m_data.isValid()) return 0;
    const int rc = m_data.lockFile();
    if (rc != 0) {
        m_lastError = rc;
        return 0;
    }
    m_data.deleteRec();
    return m_data.deleted() ? 1 : 0;
}

long CCgPointDB::RecCount() {
    m_relateRow = -1;
    if (!m_data.isValid()) return 0;
    // The tag knows how many records it orders: a million-point table is
    // not walked record by record before its points can be loaded.
    const long count = m_data.keyCount();
    if (count >= 0) return count;
    long walked = 0;
    for (int rc = m_data.top(); rc == 0; rc = m_data.skip(1)) ++walked;
    return walked;
}

int CCgPointDB::NameWidth() const {
    return m_fields[fNAME].isValid() ? static_cast<int>(m_fields[fNAME].len()) : kNameWidth;
}

CString CCgPointDB::CreatePaddedName(const CString& name) {
    // As "%*s" pads it: the text up to a NUL, blanks in front up to the
    // width. Built by hand, as every lookup and every store pads a name.
    const int width = NameWidth();
    const wchar_t* text = name.GetString();
    const int n = TextLength(text, name.GetLength());
    std::wstring padded;
    padded.reserve(static_cast<size_t>(n < width ? width : n));
    if (n < width) padded.append(static_cast<size_t>(width - n), L' ');
    padded.append(text, static_cast<size_t>(n));
    return CString(std::move(padded));
}

bool CCgPointDB::PaddedKey(const CString& name, std::string& key) {
    const int width = NameWidth();
    const wchar_t* text = name.GetString();
    const int n = TextLength(text, name.GetLength());
    // A longer name cannot be in the table; seeking a part of it could land
    // on another point.
    if (n > width) return false;
    // Sized once and written in place: every store and look-up makes one.
    key.resize(static_cast<size_t>(width));
    char* out = key.data();
    const int pad = width - n;
    std::memset(out, ' ', static_cast<size_t>(pad));
    for (int i = 0; i < n; ++i) {
        // The bytes the field holds for the name: its code page, '?' for a
        // character the code page lacks.
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((static_cast<unsigned>(text[i]) >= 0x80u) && !kv::wide_to_ansi(text[i], byte)) byte = '?';
        out[pad + i] = static_cast<char>(byte);
    }
    return true;
}

int CCgPointDB::RecFind(const CString& name) {
    m_relateRow = -1;
    if (!m_data.isValid()) return 0;
    if (!PaddedKey(name, m_key)) return 0;
    return m_data.seek(m_key.data(), static_cast<int>(m_key.size())) == 0 ? 1 : 0;
}

int CCgPointDB::RecFirst() {
    m_relateRow = -1;
    return m_data.isValid() && m_data.top() == 0 ? 1 : 0;
}

int CCgPointDB::RecLast() {
    m_relateRow = -1;
    return m_data.isValid() && m_data.bottom() == 0 ? 1 : 0;
}

int CCgPointDB::RecNext() {
    m_relateRow = -1;
    return m_data.isValid() && m_data.skip(1) == 0 ? 1 : 0;
}

int CCgPointDB::RecPrev() {
    m_relateRow = -1;
    return m_data.isValid() && m_data.skip(-1) == 0 ? 1 : 0;
}

int CCgPointDB::RecGoto(long recNo) {
    m_relateRow = -1;
    if (recNo == 0 || !m_data.isValid()) return 0;
    return m_data.go(recNo) == 0 ? 1 : 0;
}

int CCgPointDB::RecNumbers(std::vector<long>& records) {
    m_relateRow = -1;
    records.clear();
    return m_data.isValid() && m_data.keyRecords(records) ? 1 : 0;
}

int CCgPointDB::RelateCreate() {
    if (!m_data.isValid() || m_relate.init(m_data) != 0 || !m_relate.isValid()) return 0;
    m_relate.skipEnable(1);
    // A million rows are read and sorted a slice at a time: what shows the
    // view fills as it reads, and never stands still for the whole table.
    m_relate.buildInSteps(1, s_relateSlice);
    RelateFirst();
    return 1;
}

int CCgPointDB::RelateStep() {
    if (!m_relate.isValid()) return 0;
    m_relateRow = -1;
    return m_relate.step();
}

long CCgPointDB::RelateRowCount() {
    if (!m_relate.isValid()) return 0;
    RelateFirst();
    return m_relate.rowCount();
}

std::vector<long> CCgPointDB::RelateRowsOf(const std::vector<long>& records) {
    std::vector<long> rows(records.size(), -1);
    if (!m_relate.isValid() || records.empty()) return rows;
    RelateFirst();
    const long count = m_relate.rowCount();
    if (records.size() <= 16) {
        for (size_t i = 0; i < records.size(); ++i) {
            const long row = m_relate.rowOf(records[i]);
            rows[i] = row < 0 ? -1 : row + 1;
        }
        return rows;
    }
    // Many records: each row's record is looked up once.
    std::vector<long> rowOfRecord(static_cast<size_t>(m_data.isValid() ? m_data.recCount() : 0) + 1, -1);
    for (long row = 0; row < count; ++row) {
        const long rec = m_relate.recordAt(row);
        if (rec >= 1 && static_cast<size_t>(rec) < rowOfRecord.size()) rowOfRecord[static_cast<size_t>(rec)] = row + 1;
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i] >= 1 && static_cast<size_t>(records[i]) < rowOfRecord.size())
            rows[i] = rowOfRecord[static_cast<size_t>(records[i])];
    return rows;
}

void CCgPointDB::RecInNameRange(const CString& low, const CString& high, const std::function<bool(long)>& visit) {
    m_relateRow = -1;
    if (!m_data.isValid() || !visit) return;
    std::string from, to;
    const bool fromFits = PaddedKey(low, from), toFits = PaddedKey(high, to);
    // A bound wider than the field sorts after every name of its width.
    if (!fromFits) from.assign(static_cast<size_t>(NameWidth()) + 1, '\xff');
    if (!toFits) to.assign(static_cast<size_t>(NameWidth()) + 1, '\xff');
    if (to < from) std::swap(from, to);
    const Field4& name = m_fields[fNAME];
    if (!name.isValid()) return;
    for (int rc = m_data.seek(from.data(), static_cast<int>(from.size())); rc == 0 || rc == r4after;
         rc = m_data.skip(1)) {
        if (m_data.eof()) break;
        const std::string_view key(name.ptr(), name.len());
        if (key > std::string_view(to)) break;
        if (!visit(m_data.recNo())) break;
    }
}

int CCgPointDB::RelateFirst() {
    if (!m_relate.isValid() || m_relate.top() != 0) return 0;
    m_relateRow = 1;
    return 1;
}

int CCgPointDB::RelateGoto(long row) {
    if (m_relateRow == -1 && !RelateFirst()) return 0;
    if (m_relate.skip(row - m_relateRow) != 0) return 0;
    m_relateRow = row;
    return 1;
}

short CCgPointDB::RelateFieldCount() {
    if (!m_relate.isValid()) return 0;
    int count = 0;
    int tables = 0;
    Relate4iterator it(m_relate);
    // Bounded: a view never has more tables than this.
    for (int guard = 0; it.isValid() && guard < 256; ++guard) {
        count += it.data().numFields();
        ++tables;
        if (!it.next()) break;
    }
    // The first field of each later table is the relation's key, not a
    // column.
    return static_cast<short>(count - (tables > 0 ? tables - 1 : 0));
}

namespace {

// The field of the view's column; unbound when the column is outside it.
Field4 columnField(Relate4set& relate, short column, Data4* table) {
    Field4 field;
    if (column < 1) return field;
    Relate4iterator it(relate);
    int passed = 0;
    for (int i = 1; it.isValid() && i <= 256; ++i) {
        Data4 data = it.data();
        const int n = data.numFields();
        if (passed + n - i + 1 >= column) {
            field.init(data, column + i - passed - 1);
            if (table) *table = data;
            return field;
        }
        passed += n;
        if (!it.next()) break;
    }
    return field;
}

}  // namespace

CString CCgPointDB::RelateFieldName(short column, CString* alias) {
    CString name;
    if (!m_relate.isValid() || column < 1 || column > RelateFieldCount()) return name;
    Data4 table;
    Field4 field = columnField(m_relate, column, &table);
    if (!field.isValid()) return name;
    DBUtils::ConvertString(field.name(), &name);
    if (alias) DBUtils::ConvertString(table.alias(), alias);
    return name;
}

CString CCgPointDB::RelateFieldData(short column) {
    CString text;
    if (!m_relate.isValid() || column < 1 || column > RelateFieldCount()) return text;
    Field4 field = columnField(m_relate, column, nullptr);
    if (!field.isValid()) return text;
    DBUtils::ConvertString(field, &text);
    text.TrimLeft();
    return text;
}

int CCgPointDB::RelateSort(short column) {
    if (!m_relate.isValid()) return 0;
    CString alias;
    const CString name = RelateFieldName(static_cast<short>(column < 0 ? -column : column), &alias);
    if (name.IsEmpty()) return 0;
    CString expression = column > 0 ? CString(L"ASCEND(") : CString(L"DESCEND(");
    // Names in the order a surveyor reads them: letters, then the numbers
    // in them by value (A100, CP1, G1, T4A, T8), where the index's
    // right-aligned keys would put every short name before every long one.
    if (column == 1 || column == -1)
        expression += L"NATURAL(" + alias + L"->" + name + L"))";
    else
        expression += alias + L"->" + name + L")";
    m_relate.querySet(nullptr);
    if (m_relate.sortSet(bytesOf(expression).c_str()) != 0) return 0;
    return RelateFirst();
}
