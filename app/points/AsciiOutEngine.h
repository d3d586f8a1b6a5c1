// One ASCII export run: merges what the raw-data log recorded for each point
// (GNSS epoch, quality, antenna, times) with the point table's current
// values and writes one line per point in a user format's columns.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "core/CString.h"

class CAsciiOutSpec;
class CProgressWnd;
class CSvPnts;
class CgPoint;

// The per-point values of an export: coordinates and the geodetic position
// as numbers (job units; degrees), every other catalogue value as the text
// the raw data held.
struct CAsciiOutRecord {
    static constexpr int kTypeCount = 39;
    int found = 0;
    CString name;
    double northing, easting, elevation;
    double latitude, longitude, height;
    CString text[kTypeCount];

    CAsciiOutRecord();
    // Takes a raw-data line; 1 when it was a point record that completes
    // this record.
    int ParseLine(const CString& line);
    // Refreshes name, coordinates, description and note from the stored
    // point; a move of 0.001 or more drops the GNSS values that no longer
    // describe it.
    void SetFromPoint(CgPoint& point);
    // The record that follows a completed one keeps its antenna notes and
    // the job date.
    void CarryOver(const CAsciiOutRecord& previous);
};

class CAsciiOutEngine {
public:
    CAsciiOutEngine() = default;
    virtual ~CAsciiOutEngine() = default;

    // Writes the file; 1 on success. result gets the message with the
    // number of lines written, error the reason of a failure.
    int Run(const CString& outputPath, const CString& rawPath, CAsciiOutSpec* spec, CSvPnts* store,
            CString* result, CString* error, CProgressWnd* progress);
    int Export(const CString& outputPath, const CString& rawPath, CAsciiOutSpec* spec, CSvPnts* store,
               CString* result, CString* error, CProgressWnd* progress)
    {
        return Run(outputPath, rawPath, spec, store, result, error, progress);
    }

    using Records = std::vector<std::unique_ptr<CAsciiOutRecord>>;
    int ReadRawFile(const CString& rawPath, CAsciiOutSpec* spec, Records& records, CString* error);
    int AddTablePoints(Records& records, CSvPnts* store, CAsciiOutSpec* spec);
    int WriteHeader(FILE* file, CAsciiOutSpec* spec);
    int WriteRecords(FILE* file, Records* records, CAsciiOutSpec* spec, CSvPnts* store, int* count);
    int IsInRange(const CString& range, const CString& name, CSvPnts* store);
    // The column's value text in the export settings' decimals and angle
    // format.
    static CString FieldValue(const CAsciiOutRecord& record, int type, const CAsciiOutSpec& spec);
    // The column title of a field type; empty for 0 and unknown types.
    static CString GetFieldName(int type);
    // Packed degrees, minutes and seconds: 49.153012345 for 49 15 30.12345.
    static CString PackedDms(double degrees);
};
