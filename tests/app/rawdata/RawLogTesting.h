// Small helpers of the raw-data log tests: texts, field points, and every
// line of a log read back.
#pragma once

#include <string>
#include <vector>

#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "core/CString.h"

namespace rawlog_test {

inline CString W(const std::string& s) { return CString::FromUtf8(s); }

inline Pnt Field(const wchar_t* name, double n, double e, double z, const wchar_t* desc)
{
    Pnt p;
    p.SetIdTxt(name);
    p.northing = n;
    p.easting = e;
    p.elevation = z;
    p.SetDesc(desc);
    return p;
}

// Every line of the log in that form, as a reader of its own reads it (its
// first open mends a torn tail).
inline std::vector<CString> ReadLog(const CString& path, int enciphered)
{
    CTDSRaw reader;
    reader.SetEnciphered(enciphered);
    reader.SetFileName(path);
    std::vector<CString> lines;
    if (!reader.Open(1) || !reader.Rewind())
        return lines;
    CString line;
    while (reader.ReadLine(line, nullptr))
        lines.push_back(line);
    reader.Close();
    return lines;
}

}  // namespace rawlog_test
