// One point's row of export values gathered from the raw-data log (GNSS
// epoch, quality, statistics, antenna and post-processing notes, job date,
// the record that stored it) and completed from the point table, and the
// rows of one export run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CString.h"

class CAsciiOutSpec;
class CgPoint;

class CRawRecord {
public:
    // Export field types 0..38; 0 is a blank column.
    static constexpr int kTypeCount = 39;
    // A set of field types, one bit per type.
    using Fields = std::uint64_t;
    static constexpr Fields kAllFields = (Fields{1} << kTypeCount) - 1;

    // The columns of one output line as the output settings give them.
    struct Layout {
        std::vector<int> fields;
        std::wstring delimiter;
        int delimType = 0;
        int decimals = 0;
        int angularFormat = 0;
        // The description column carries the note behind a colon.
        bool noteWithDescription = false;
        // False when the settings, their delimiter kind or their format are
        // missing.
        bool Take(const CAsciiOutSpec* spec);
    };
    // Whether a format's description column carries the note ("code:note"),
    // as the import's layouts that read the description to the end of the
    // line split it: a format of those layouts' five columns whose last is
    // the description, and none the note.
    static bool NoteWithDescription(const std::vector<int>& columns);

    // What rows that the point table completes (name, coordinates,
    // description, note) need so as to write these columns: keep, the types
    // they hold; read, the types they take from the log (the log's
    // coordinates and position only where they decide which GNSS values
    // still describe the point).
    static void FieldsFor(const std::vector<int>& columns, Fields* keep, Fields* read);

    // Holds and reads every field.
    CRawRecord() : CRawRecord(kAllFields, kAllFields) {}
    CRawRecord(Fields keep, Fields read);
    virtual ~CRawRecord() = default;

    // Takes one raw-data line into the fields it carries; a point record
    // ("GS", "GK", "SP", "AP", "SS", "TR") completes the row and sets the
    // found flag. 0 for a line of fewer than two characters, else 1.
    int ParseLine(std::wstring_view line);

    int GetFound() const { return m_found; }
    void SetFound(int found) { m_found = found; }
    const CString& GetName() const { return m_name; }

    // The antenna values (types 24 to 31) and the job date (type 33) reach
    // every later point; nothing else is carried.
    void CopyCarriedFields(const CRawRecord& previous);
    // Name, coordinates, description and note from the stored point; a
    // coordinate moved by 0.001 or more since the measurement drops the
    // geodetic position and the precisions that no longer describe it.
    // 0 without a point.
    int UpdateFromPoint(CgPoint* point);

    // The value text of a field type in the output settings' decimals and
    // angle format; empty without output settings.
    CString GetFieldText(int type, const CAsciiOutSpec* spec) const;
    // The output line of the output settings' format: 0 when the
    // settings, their delimiter kind or their format are missing. With the
    // comma delimiter a value that holds a comma, a quote or a line break
    // is quoted (RFC 4180), so every line keeps its columns.
    int FormatLine(const CAsciiOutSpec* spec, CString& line) const;
    // The same line appended to out, the layout taken once for many rows.
    void AppendLine(const Layout& layout, std::wstring& out) const;

    // Packed degrees, minutes and seconds: 49.153012345 for 49 15 30.12345.
    static CString PackedDms(double degrees);
    // The degrees a packed text stands for (the digits after the point are
    // minutes, then seconds and their decimals; missing digits are 0); false
    // for a text that is not one, or whose minutes or seconds reach 60.
    static bool ReadPackedDms(const CString& text, double* degrees);
    // A value as a column of the delimiter's file: quoted (RFC 4180) when a
    // comma-delimited value holds a comma, a quote or a line break.
    static CString Column(const CString& value, int delimType);

    // Coordinates and the geodetic position (degrees; the ellipsoid height
    // in job units, as the raw-data log writes it); unset -99999999.0.
    double m_northing;
    double m_easting;
    double m_elevation;
    double m_latitude;
    double m_longitude;
    double m_height;

private:
    // The value of a type held as text: types 5, 6 and 10 to 38; empty for
    // a type the row does not keep.
    const CString& Text(int type) const;
    void SetText(int type, std::wstring_view value);
    // The kept text types' slot of a type.
    CString& Slot(int type) const;
    bool Reads(int type) const { return (m_read >> type) & 1U; }
    void AppendField(int type, const Layout& layout, std::wstring& out) const;

    int m_found = 0;
    Fields m_keep;
    Fields m_read;
    CString m_name;
    // One text per kept text type, in the order of the types: a million
    // rows of a few columns hold a few texts each, within the row itself.
    static constexpr int kInlineTexts = 2;
    CString m_inline[kInlineTexts];
    std::unique_ptr<CString[]> m_more;
};

// The rows of one export run, owned, with an index of their names: a
// project of a million points is gathered in one pass, never by a search
// through the rows for each point.
class CRawRecordCollection {
public:
    CRawRecordCollection() = default;
    virtual ~CRawRecordCollection() { DeleteAll(); }
    CRawRecordCollection(const CRawRecordCollection&) = delete;
    CRawRecordCollection& operator=(const CRawRecordCollection&) = delete;

    // Takes ownership of a record that is not null.
    void Add(CRawRecord* record);
    // Add, after dropping the earlier record of the record's name (the log's
    // later record of a point stands for it); a record without a name is
    // only added.
    void AddReplacing(CRawRecord* record);
    int GetSize() const;
    // Null past the end.
    CRawRecord* GetAt(int index) const;
    // The first record of exactly that name (letter case included, as the
    // point table tells its names apart); null when none. A record's name
    // is not to change while the collection holds it. hint: the position
    // where the record is likely to be (the one after the last found, when
    // the names are asked in the records' order); a record of that name
    // there that no earlier record shadows is taken without a look into the
    // index.
    CRawRecord* FindByName(const CString& name, int* index = nullptr, int hint = -1) const;
    // Deletes the record at index: 0 when there is none there.
    int RemoveAt(int index);
    // Deletes every record the test refuses, in one pass, the records tested
    // in their order; the others keep it.
    void KeepOnly(const std::function<bool(const CRawRecord&)>& keep);
    void DeleteAll();
    // Room for that many records and names, made at once.
    void Reserve(size_t count);

private:
    // Closes the gaps that replaced records left, and files the names again.
    void Settle() const;
    // The slot of the index that holds the name, or the free slot where it
    // goes.
    size_t SlotOf(std::wstring_view name, std::uint32_t hash) const;
    // Room in the index for that many names.
    void Grow(size_t names) const;
    // Files the record at a position unless its name is filed already.
    void File(size_t position) const;

    mutable std::vector<std::unique_ptr<CRawRecord>> m_records;
    // The position of the first record of each name, open-addressed by the
    // name's hash: a name is found by a look into one compact table, its
    // text compared in the record itself; right once settled.
    mutable std::vector<std::uint64_t> m_slots;
    mutable size_t m_filed = 0;
    // Whether a name is held by more than one record.
    mutable bool m_shadowed = false;
    mutable size_t m_gaps = 0;
    mutable bool m_indexStale = false;
};
