// One ASCII export run: merges what the raw-data log recorded for each point
// (GNSS epoch, quality, antenna, times) with the point table's current
// values and writes one line per point in a user format's columns.
#pragma once

#include <cstdio>
#include "core/CString.h"

class CAsciiOutSpec;
class CProgressWnd;
class CRawRecordCollection;
class CSvPnts;

class CAsciiOutEngine {
public:
    CAsciiOutEngine() = default;
    virtual ~CAsciiOutEngine() = default;

    // Writes the file; 1 on success. result gets the message with the
    // number of lines written, error the reason of a failure. The progress
    // window follows every record, and its Cancel stops the run after any
    // of them: then no file is written (an earlier one stays as it was).
    int Run(const CString& outputPath, const CString& rawPath, CAsciiOutSpec* spec, CSvPnts* store,
            CString* result, CString* error, CProgressWnd* progress);

    // Fills records from the raw-data log; an enciphered log (".rae") is
    // read through the log's own deciphering reader. 0 when it cannot be
    // opened.
    // The reading stops early once the progress window is cancelled.
    int ReadRawFile(const CString& rawPath, CAsciiOutSpec* spec, CRawRecordCollection& records, CString* error,
                    CProgressWnd* progress = nullptr);
    // Refreshes the log's rows from the table and adds the table's other
    // points, each row found by its point's exact name; a row whose point
    // the project no longer holds is dropped. One pass over the table.
    int AddTablePoints(CRawRecordCollection& records, CSvPnts* store, CAsciiOutSpec* spec,
                       CProgressWnd* progress = nullptr);
    // One title per column, so the header lines up with the point lines.
    int WriteHeader(FILE* file, CAsciiOutSpec* spec);
    int WriteRecords(FILE* file, CRawRecordCollection* records, CAsciiOutSpec* spec, CSvPnts* store, int* count,
                     CProgressWnd* progress = nullptr);
    // With blanks as the delimiter each column but the last holds one word
    // when the file is read back: the refusal naming the points whose texts
    // hold more (empty when every point's do not).
    CString BlankDelimitedRefusal(CRawRecordCollection& records, CAsciiOutSpec* spec, CSvPnts* store);
    // Where the format is one of the import's short layouts (five columns,
    // the description last): the points whose
    // description holds a colon, which the import's layouts that read the
    // description to the end of the line split into code and note; empty
    // when none.
    CString ColonDescriptions(CRawRecordCollection& records, CAsciiOutSpec* spec, CSvPnts* store);
    // The names of a point list that name no stored point (ranges are not
    // looked at); noneKnown when every item is such a name. Empty when all
    // are points or the list is "All".
    static CString UnknownListNames(const CString& list, CSvPnts* store, bool* noneKnown);
    int IsInRange(const CString& range, const CString& name, CSvPnts* store);
    // The column title of a field type; empty for 0 and unknown types.
    static CString GetFieldName(int type);
};
