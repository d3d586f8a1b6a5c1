// The ASCII coordinate import's reading of a file: its lines as the import
// reads them (overlong lines cut off whole), each taken apart in the chosen
// layout, delimiter and coordinate order as the import takes it apart
// before storing the point.
//
// Input: one byte of choices, then the file. Bits 0-1: the layout (0 name
// line and 12 fields, 1 12 fields, 2 name line and 5 fields with a
// "code:note" rest, 3 that without a name line); bits 2-3: the delimiter
// (comma, blank, tab, semicolon); bit 4: easting before northing; bit 5:
// latitudes and longitudes in packed degrees.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFile.h"
#include "app/points/DlgImportXYZ.h"
#include "compute/Pnt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file(".txt");
    static const wchar_t kDelimiters[] = {L',', L' ', L'\t', L';'};
    if (size < 1 || size > fuzz::kMaxInput) return 0;
    const int format = data[0] & 3;
    const wchar_t delimiter = kDelimiters[(data[0] >> 2) & 3];
    const int order = (data[0] & 16) ? 2 : 1;
    const int angles = (data[0] & 32) ? 1 : 0;
    if (!file.write(data + 1, size - 1)) return 0;
    std::FILE* f = std::fopen(file.path().c_str(), "rb");
    if (!f) return 0;
    std::string line;
    bool overlong = false;
    long got = 0;
    long total = 0;
    if (format == 0 || format == 2) {
        CDlgImportXYZ::ReadFileLine(f, line, CDlgImportXYZ::kMaxLine, overlong, got);
        total += got;
    }
    while (CDlgImportXYZ::ReadFileLine(f, line, CDlgImportXYZ::kMaxLine, overlong, got)) {
        total += got;
        if (line.size() > static_cast<std::size_t>(CDlgImportXYZ::kMaxLine)) __builtin_trap();
        if (overlong) continue;
        Pnt pnt;
        double geo[6];
        if (CDlgImportXYZ::ParseLine(line, format, delimiter, order, pnt, geo, nullptr, angles) == CDlgImportXYZ::LineResult::Point &&
            pnt.GetIdTxt().IsEmpty())
            __builtin_trap();  // a stored point always has its name
    }
    std::fclose(f);
    // Every byte was read once, and no more.
    if (total != static_cast<long>(size - 1)) __builtin_trap();
    return 0;
}
