// The field-book export.
#include "app/points/FieldBookExport.h"

#include <algorithm>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/points/ExchangeStrings.h"
#include "app/points/PointTableWalk.h"
#include "app/points/TemporaryExport.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

void Line(FILE* file, const CString& text)
{
    const std::string bytes = kv::wstring_to_ansi(text.GetString());
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fputc('\n', file);
}

// Records between two looks at the progress window: a look costs far less
// than the records between.
constexpr long kRecordsPerLook = 1024;

}  // namespace

int ExportFieldBook(const CString& path, const CString& jobName)
{
    CFieldBookExport writer;
    return writer.ExportFieldBook(path, jobName);
}

int CFieldBookExport::ExportFieldBook(const CString& path, const CString& jobName)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CProgressWnd progress(app ? app->m_pMainWnd : nullptr, CString(CLoadStr(kStrFieldBookTitle)), FALSE, TRUE);
    progress.SetText(CLoadStr(kStrWritingFile));
    progress.SetRange(0, 100, 1);
    progress.PeekAndPump(FALSE);
    return Write(path, jobName, utility ? utility->GetOldUnits(0) : -1, utility ? utility->GetScaleFactor(0) : 1.0,
                 doc ? doc->GetPointStore() : nullptr, app ? app->GetFigures() : nullptr, local, &progress);
}

int CFieldBookExport::Write(const CString& path, const CString& jobName, int unitCode, double scale,
                            CSvPnts* store, CFigures* figures, const std::tm& when, CProgressWnd* progress)
{
    // Written beside the target and renamed into place, so a failed export
    // never leaves half a field book where a good one was; the file reaches
    // the disc once, at its end.
    const CString temporary = path + L".tmp";
    FILE* file = _wfopen(temporary, L"w");
    if (!file)
        return 0;
    CString text;
    text.Format(L"JOB %s ! DT%02d-%02d-%04d TM%02d:%02d:%02d", jobName.GetString(), when.tm_mon + 1, when.tm_mday,
                when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    Line(file, text);
    static const wchar_t* const kUnits[] = {L"UNIT FOOT DMS", L"UNIT USFOOT DMS", L"UNIT METER DMS"};
    if (unitCode >= 0 && unitCode <= 2)
        Line(file, kUnits[unitCode]);
    text.Format(L"SCALE FACTOR %.6lf", scale);
    Line(file, text);
    Line(file, L"EDM OFFSET 0.0000");
    Line(file, L"HORIZ ANGLE RIGHT");
    Line(file, L"VERT ANGLE ZENITH");
    if (!WriteFieldBookPoints(file, store, progress) || (progress && progress->Cancelled())) {
        std::fclose(file);
        _wremove(temporary);
        return -1;
    }
    WriteFieldBookFigures(file, figures);
    if (progress) {
        progress->SetPos(100);
        if (!progress->KeepAlive()) {
            std::fclose(file);
            _wremove(temporary);
            return -1;
        }
    }
    return FinishTemporaryExport(file, temporary, path);
}

bool CFieldBookExport::WriteFieldBookPoints(FILE* file, CSvPnts* store, CProgressWnd* progress)
{
    if (!file)
        return true;
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    const long count = table && table->GetData().isValid() ? table->GetData().recCount() : 0;
    long seen = 0;
    bool going = true;
    std::string line;
    Pnt pnt;
    ForEachTablePoint(store, true, [&](CgPointKV* point) {
        if (progress && ++seen % kRecordsPerLook == 0) {
            progress->SetPos(static_cast<int>(seen * 99 / std::max(1L, count)));
            if (!progress->KeepAlive())
                return going = false;
        }
        if (point) {
            point->getPnt(&pnt);
            PutFieldBookPoint(file, pnt, line);
        }
        return true;
    });
    return going;
}

void CFieldBookExport::WriteFieldBookPoint(FILE* file, const Pnt& pnt)
{
    std::string line;
    PutFieldBookPoint(file, pnt, line);
}

void CFieldBookExport::PutFieldBookPoint(FILE* file, const Pnt& pnt, std::string& line)
{
    if (!file || pnt.key == 0 || !defined(pnt.northing) || !defined(pnt.easting))
        return;
    // The description in quotes, a quote in it doubled, as a quoted field
    // is read: a bare one would end the text early.
    line.assign("NE SS ");
    line += kv::wstring_to_ansi(pnt.idTxt.GetString());
    char numbers[3 * 64 + 8];
    const int n = std::snprintf(numbers, sizeof numbers, " %f %f %f \"", pnt.northing, pnt.easting, pnt.elevation);
    line.append(numbers, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof numbers) - 1)));
    auto quoted = [&line](const CString& text) {
        for (const char c : kv::wstring_to_ansi(text.GetString())) {
            line += c;
            if (c == '"')
                line += '"';
        }
    };
    quoted(pnt.desc);
    if (!pnt.note.IsEmpty()) {
        line += ' ';
        quoted(pnt.note);
    }
    line += "\"\n";
    std::fwrite(line.data(), 1, line.size(), file);
}

void CFieldBookExport::WriteFieldBookFigures(FILE* file, CFigures* figures)
{
    if (!file || !figures)
        return;
    for (const FigInfo* figure = figures->GetFirstFigure(); figure; figure = figure->next)
        WriteFieldBookFigure(file, figure);
}

void CFieldBookExport::WriteFieldBookFigureLine(FILE* file, const wchar_t* what, const FigInfo* figure)
{
    CString text;
    text.Format(L"%s %s", what, figure->fc ? figure->fc->code.GetString() : L"");
    if (figure->num != 0)
        text.AppendFormat(L"%d", static_cast<int>(figure->num));
    Line(file, text);
}

void CFieldBookExport::WriteFieldBookNode(FILE* file, const Pnt& pnt) { Line(file, L"PT " + pnt.GetIdTxt()); }

void CFieldBookExport::WriteFieldBookFigure(FILE* file, const FigInfo* figure)
{
    if (!file || !figure || !figure->first)
        return;
    WriteFieldBookFigureLine(file, L"BEG", figure);
    // Set between the MCS and the MCE of a smooth curve. A node's type is
    // the kind of the segment that ends at it: the curve opens at the node
    // in front of its first spline node, whatever that node's own type (a
    // figure begun with the spline command has one on its first node too),
    // and runs through the node after its last one, as the map draws it.
    bool curve = false;
    const SegmentPnt* n = figure->first;
    while (n) {
        const SegmentPnt* m = n->next;
        if (n->type != SegmentPnt::kLine && n->type != SegmentPnt::kSpline && n != figure->first) {
            n = m;
            continue;
        }
        if (!m) {
            if (curve)
                WriteFieldBookNode(file, n->pnt);
            break;
        }
        const bool inCurve = curve;
        if (curve && m->type != SegmentPnt::kSpline) {
            WriteFieldBookNode(file, n->pnt);
            WriteFieldBookNode(file, m->pnt);
            Line(file, L"MCE");
            curve = false;
        }
        if (m->type == SegmentPnt::kSpline) {
            if (!curve) {
                Line(file, L"MCS");
                curve = true;
            }
            WriteFieldBookNode(file, n->pnt);
            n = m;
            continue;
        }
        const SegmentPnt* e = m->next;
        switch (m->type) {
        case SegmentPnt::kLine:
            if (!inCurve) {
                WriteFieldBookNode(file, n->pnt);
                WriteFieldBookNode(file, m->pnt);
            }
            n = m;
            break;
        case SegmentPnt::kArc1:
        case SegmentPnt::kArc2:
            // The arc's end starts the next segment: going on past it would
            // leave that segment, and a last node, out of the book.
            WriteFieldBookNode(file, n->pnt);
            WriteFieldBookNode(file, m->pnt);
            if (e) {
                WriteFieldBookNode(file, e->pnt);
                n = e;
            } else {
                n = m->next;
            }
            break;
        case SegmentPnt::kArc3Point:
            if (e) {
                Line(file, L"C3");
                WriteFieldBookNode(file, n->pnt);
                WriteFieldBookNode(file, m->pnt);
                WriteFieldBookNode(file, e->pnt);
                n = m;
            } else {
                WriteFieldBookNode(file, n->pnt);
                WriteFieldBookNode(file, m->pnt);
                n = m->next;
            }
            break;
        default:
            n = m;
            break;
        }
    }
    if (curve)
        Line(file, L"MCE");
    WriteFieldBookFigureLine(file, L"END", figure);
}
