// One point's row of export values gathered from the raw-data log (GNSS
// epoch, quality, statistics, antenna and post-processing notes, job date,
// the record that stored it) and completed from the point table, and the
// rows of one export run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/CString.h"

class CAsciiOutSpec;
class CgPoint;

class CRawRecord {
public:
    // Export field types 0..38; 0 is a blank column.
    static constexpr int kTypeCount = 39;

    CRawRecord();
    virtual ~CRawRecord() = default;

    // Takes one raw-data line into the fields it carries; a point record
    // ("GS", "GK", "SP", "AP", "SS", "TR") completes the row and sets the
    // found flag. 0 for a line of fewer than two characters, else 1.
    int ParseLine(const CString& line);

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
    int m_found = 0;
    CString m_name;
    // Types 5, 6 and 10 to 38 as the raw data or the point wrote them.
    CString m_text[kTypeCount];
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
    // is not to change while the collection holds it.
    CRawRecord* FindByName(const CString& name, int* index = nullptr) const;
    // Deletes the record at index: 0 when there is none there.
    int RemoveAt(int index);
    // Deletes every record the test refuses, in one pass, the records tested
    // in their order; the others keep it.
    void KeepOnly(const std::function<bool(const CRawRecord&)>& keep);
    void DeleteAll();

private:
    // Closes the gaps that replaced records left, and files the names again.
    void Settle() const;

    mutable std::vector<std::unique_ptr<CRawRecord>> m_records;
    // Position of the first record of each name, keyed by the record's own
    // name text; right once settled.
    mutable std::unordered_map<std::wstring_view, size_t> m_byName;
    mutable size_t m_gaps = 0;
    mutable bool m_indexStale = false;
};
