// The field-book export: the job's points and linework figures as the lines
// of a field-book text file (".fbk") that office software rebuilds them from.
#pragma once

#include <cstdio>
#include <ctime>

#include "core/CString.h"

class CFigures;
class CSvPnts;
class FigInfo;
class Pnt;

class CFieldBookExport {
public:
    CFieldBookExport() = default;
    virtual ~CFieldBookExport() = default;

    // Writes the open project's points and figures to path under the job
    // name: 1 when the file was written, 0 when it could not be created.
    int ExportFieldBook(const CString& path, const CString& jobName);

    // The same from explicit inputs. unitCode: 0 foot, 1 US survey foot,
    // 2 metre, other none; scale: the job's scale factor; when: local time.
    int Write(const CString& path, const CString& jobName, int unitCode, double scale, CSvPnts* store,
              CFigures* figures, const std::tm& when);

    static void WriteFieldBookPoints(FILE* file, CSvPnts* store);
    static void WriteFieldBookPoint(FILE* file, const Pnt& pnt);
    static void WriteFieldBookFigures(FILE* file, CFigures* figures);
    static void WriteFieldBookFigure(FILE* file, const FigInfo* figure);
    // BEG or END with the figure's code and number.
    static void WriteFieldBookFigureLine(FILE* file, const wchar_t* what, const FigInfo* figure);
    static void WriteFieldBookNode(FILE* file, const Pnt& pnt);
};

// The command's entry: CFieldBookExport().ExportFieldBook.
int ExportFieldBook(const CString& path, const CString& jobName);
