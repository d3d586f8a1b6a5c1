// The field-book export: the job's points and linework figures as the lines
// of a field-book text file (".fbk") that office software rebuilds them from.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "core/CString.h"

class CFigures;
class CProgressWnd;
class CSvPnts;
class FigInfo;
class Pnt;

class CFieldBookExport {
public:
    CFieldBookExport() = default;
    virtual ~CFieldBookExport() = default;

    // Writes the open project's points and figures to path under the job
    // name, under a progress window with a Cancel: 1 when the file was
    // written, 0 when it could not be, -1 when the surveyor stopped it (a
    // file already at path then stays as it was).
    int ExportFieldBook(const CString& path, const CString& jobName);

    // The same from explicit inputs. unitCode: 0 foot, 1 US survey foot,
    // 2 metre, other none; scale: the job's scale factor; when: local time;
    // progress: the window that shows how far it is and stops it, or null.
    int Write(const CString& path, const CString& jobName, int unitCode, double scale, CSvPnts* store,
              CFigures* figures, const std::tm& when, CProgressWnd* progress = nullptr);

    // false when the progress window's Cancel stopped it.
    static bool WriteFieldBookPoints(FILE* file, CSvPnts* store, CProgressWnd* progress = nullptr);
    static void WriteFieldBookPoint(FILE* file, const Pnt& pnt);
    // The point's line built in line (kept by the caller from one point to
    // the next) and written.
    static void PutFieldBookPoint(FILE* file, const Pnt& pnt, std::string& line);
    static void WriteFieldBookFigures(FILE* file, CFigures* figures);
    static void WriteFieldBookFigure(FILE* file, const FigInfo* figure);
    // BEG or END with the figure's code and number.
    static void WriteFieldBookFigureLine(FILE* file, const wchar_t* what, const FigInfo* figure);
    static void WriteFieldBookNode(FILE* file, const Pnt& pnt);
};

// The command's entry: CFieldBookExport().ExportFieldBook.
int ExportFieldBook(const CString& path, const CString& jobName);
