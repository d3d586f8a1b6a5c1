/*
 * Holds a template, points plus the figures strung through them, and carries it between a text
 * file and the job. Read builds the items, Place turns and shifts them so that the reference point
 * lands on a target, and CreateInJob stores the result, so Place has to come first. Each point
 * item pairs a source, which keeps the template's coordinates, with a placed point that receives
 * the moved ones. Figure nodes find their point by the source's name, so source names must not
 * change in between.
 */
#include "app/mainframe/TemplateFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "compute/twrap.h"
#include "core/files.h"
#include "framework/CWinApp.h"
#include "ui/FigureDB.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// fgets reserves one place for the terminator, so a single read takes at most 299 characters, line
// break included.
constexpr int kLineBuffer = 300;
// Bounds the search for a free identifier when the next one is taken.
constexpr int kMaxIdTries = 100000;
// Ends the walk along a figure's nodes should its links ever run in a circle.
constexpr int kMaxNodes = 1000000;
constexpr int kCommandLine = 2332;
constexpr int kCommandSpline = 2333;
constexpr int kCommandArcPoint = 2334;
constexpr int kCommandArcCentre = 2336;
constexpr int kMarkerSize = 3;
constexpr int kDashed = 1;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// std::to_chars ignores the locale, so 1234.5 becomes "1234.5000" everywhere. A decimal comma
// would split the number into two fields.
std::string fixed4(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

// The file is 8-bit text: each character its own byte.
std::string bytes_of(const CString& text)
{
    // Write has already refused characters above 0xFF through Unwritable, so the narrowing cast
    // loses nothing.
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(static_cast<unsigned char>(text[i])));
    return out;
}

CString text_of(const char* bytes)
{
    CString out;
    // The step through unsigned char keeps byte 0xE9 at U+00E9; a signed char would be extended to
    // a different character.
    for (const char* c = bytes; *c; ++c)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return out;
}

// The direction of an arc is worked out from the node and both its neighbours. A first or last
// node lacks one of them and is written as Arc-CW.
const char* node_word(const SegmentPnt* node)
{
    switch (node->type) {
    case SegmentPnt::kArc1:
    case SegmentPnt::kArc2:
        if (node->prev && node->next &&
            CFigures::IsArcCounterClockwise(&node->prev->pnt, &node->pnt, &node->next->pnt,
                                            node->type == SegmentPnt::kArc2 ? 1 : 0) == 1)
            return "Arc-CCW";
        return "Arc-CW";
    case SegmentPnt::kArc3Point: return "Arc-Pnt";
    case SegmentPnt::kSpline: return "Spline";
    default: return "Tangent";
    }
}

// Both arc types share one command; CreateInJob passes their difference as a separate flag, 0 for
// kArc1 and 1 for kArc2.
int command_of(int type)
{
    switch (type) {
    case SegmentPnt::kLine: return kCommandLine;
    case SegmentPnt::kArc1:
    case SegmentPnt::kArc2: return kCommandArcCentre;
    case SegmentPnt::kArc3Point: return kCommandArcPoint;
    case SegmentPnt::kSpline: return kCommandSpline;
    default: return 0;
    }
}

// UNSET_VALUE is a lower bound, not just a marker: everything at or below it counts as unset, and
// so does NaN, whose comparison is false.
bool is_set(double value) { return value > UNSET_VALUE; }

}  // namespace

CTemplateFile::CTemplateFile(int ownsItems) : m_ownsItems(ownsItems) {}

CTemplateFile::~CTemplateFile() { Clear(); }

// With owns other than 1 the item merely refers to the caller's objects, so nothing is deleted or
// reset.
void CTemplateFile::FreeItem(TemplateSelect& item, int owns)
{
    if (owns != 1)
        return;
    if (item.kind == 0) {
        // Both pointers may lead to the same object, which must be deleted once.
        if (item.placed != item.source)
            delete item.placed;
        delete item.source;
    } else {
        CFigures::FreeFigure(item.figure);
    }
    item = TemplateSelect();
}

void CTemplateFile::Clear()
{
    for (TemplateSelect& item : m_items)
        FreeItem(item, m_ownsItems);
    m_items.clear();
}

// Duplicates are recognised by address, not by name. A refused point is reported by nothing but
// the unchanged count and remains the caller's to free.
void CTemplateFile::AddPoint(CgPoint* source, CgPoint* placed, int reference)
{
    if (!source || HasPoint(source))
        return;
    TemplateSelect item;
    item.kind = 0;
    item.source = source;
    item.placed = placed;
    item.reference = reference;
    m_items.push_back(item);
}

void CTemplateFile::AddFigure(FigInfo* figure)
{
    if (!figure || HasFigure(figure))
        return;
    TemplateSelect item;
    item.kind = 1;
    item.figure = figure;
    m_items.push_back(item);
}

int CTemplateFile::HasPoint(const CgPoint* point) const
{
    for (const TemplateSelect& item : m_items)
        if (item.kind == 0 && item.source == point)
            return 1;
    return 0;
}

int CTemplateFile::HasFigure(const FigInfo* figure) const
{
    for (const TemplateSelect& item : m_items)
        if (item.kind == 1 && item.figure == figure)
            return 1;
    return 0;
}

// Besides the separators this refuses characters that do not fit into one byte: U+00E9 passes, the
// euro sign U+20AC does not.
bool CTemplateFile::Unwritable(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L',' || c == L'\n' || c == L'\r' || c > 0xFF)
            return true;
    }
    return false;
}

// The whole text is built in memory first, so a refused name or code ends the call before a file
// is touched. After a result of 0, m_refused holds the offending text, or is empty when the path
// or the file was the cause.
int CTemplateFile::Write(const CString& path)
{
    m_refused.Empty();
    std::string out = "Points_Start\n";
    for (const TemplateSelect& item : m_items) {
        if (item.kind != 0 || !item.source)
            continue;
        const CString name = item.source->getName();
        const CString code = item.source->getCode();
        // Fields are not quoted: a comma or a line break would shift every
        // later field when the file is read back.
        if (Unwritable(name) || Unwritable(code)) {
            m_refused = Unwritable(name) ? name : code;
            return 0;
        }
        // Gives a line such as "  Point,A1,5000.0000,2000.0000,12.5000,TREE". Read fetches these
        // fields by position, so their order must stay the same in both.
        out += "  Point," + bytes_of(name) + "," + fixed4(item.source->getNorthing()) + "," +
               fixed4(item.source->getEasting()) + "," + fixed4(item.source->getElevation()) + "," +
               bytes_of(code) + "\n";
    }
    out += "Points_End\n\nFigures_Start\n";
    for (const TemplateSelect& item : m_items) {
        if (item.kind != 1 || !item.figure)
            continue;
        out += "  Figure_Start\n";
        int guard = 0;
        for (const SegmentPnt* node = item.figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
            const CString id = node->pnt.GetIdTxt();
            if (Unwritable(id)) {
                m_refused = id;
                return 0;
            }
            // A node carries no coordinates, just its point's name and its type. Read takes the
            // position from the points section, which therefore has to come first in the file.
            out += "    Node," + bytes_of(id) + "," + node_word(node) + "\n";
        }
        out += "  Figure_End\n";
    }
    out += "Figures_End\n\n";

    const std::string target = kv::resolve_path(path.GetString());
    if (target.empty())
        return 0;
    // Written beside the target and moved into place: a failed write never
    // replaces a good template.
    const std::string temp = target + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return 0;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It stands
    // before "&& ok" so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

// Counts fields from 0 and returns 0, with out untouched, for a missing or empty one. In "
// Point,A1,5.0" field 1 starts at 8, after the comma at 7, and ends before the comma at 10: "A1".
int CTemplateFile::GetField(const CString& line, int index, CString& out)
{
    if (line.IsEmpty() || index < 0)
        return 0;
    int start = 0;
    for (int k = 0; k < index; ++k) {
        const int comma = line.Find(L',', start);
        if (comma < 0)
            return 0;
        start = comma + 1;
    }
    int end = line.Find(L',', start);
    if (end < 0)
        end = line.GetLength();
    CString field = line.Mid(start, end - start);
    // One pair of enclosing braces is dropped, so "{A1}" reads as "A1" and "{}" counts as empty.
    if (field.GetLength() >= 2 && field[0] == L'{' && field[field.GetLength() - 1] == L'}')
        field = field.Mid(1, field.GetLength() - 2);
    if (field.IsEmpty())
        return 0;
    out = field;
    return 1;
}

int CTemplateFile::GetFieldNumber(const CString& line, int index, double& out)
{
    CString field;
    if (!GetField(line, index, field))
        return 0;
    out = tatof(field.GetString());
    return 1;
}

// The old items are cleared before the file is opened, so a failed read leaves the template empty.
// Once the file is open the result is 1, however few of its lines were usable; incomplete points
// and nodes are skipped.
int CTemplateFile::Read(const CString& path)
{
    Clear();
    const std::string source = kv::resolve_path(path.GetString());
    std::FILE* file = source.empty() ? nullptr : std::fopen(source.c_str(), "rb");
    if (!file)
        return 0;

    bool inPoints = false, inFigures = false, inFigure = false;
    FigInfo* figure = nullptr;
    SegmentPnt* last = nullptr;
    bool nodeRequest = false;
    int nodeType = SegmentPnt::kLine;
    // An arc's type depends on the point after it, so the node waits here until the next one is
    // read.
    SegmentPnt* pendingArc = nullptr;
    int arcKind = 0;
    // The first point accepted from the file becomes the reference, until SetReferenceByMarker
    // picks another.
    int firstPoint = 1;

    char buffer[kLineBuffer];
    while (std::fgets(buffer, sizeof buffer, file)) {
        CString line = text_of(buffer);
        line.Remove(L'\n');
        line.Remove(L'\r');
        // Stays empty on a blank line and then matches no keyword. The indentation that Write puts
        // before keywords is trimmed below.
        CString keyword;
        if (GetField(line, 0, keyword))
            keyword.TrimLeft();
        if (keyword.CompareNoCase(L"Points_Start") == 0) {
            inPoints = true;
        } else if (keyword.CompareNoCase(L"Points_End") == 0) {
            inPoints = false;
        } else if (keyword.CompareNoCase(L"Point") == 0) {
            CString name;
            double n = 0, e = 0, z = 0;
            // Name and all three coordinates are required; the code is optional.
            if (inPoints && GetField(line, 1, name) && GetFieldNumber(line, 2, n) && GetFieldNumber(line, 3, e) &&
                GetFieldNumber(line, 4, z)) {
                auto* point = new CgPointKV(nullptr);
                point->setName(name);
                point->setNorthing(n);
                point->setEasting(e);
                point->setElevation(z);
                CString code;
                if (GetField(line, 5, code))
                    point->setCode(code);
                // Starts as a copy, so a template that has not been placed yet appears at its own
                // coordinates.
                auto* placed = new CgPointKV(nullptr);
                placed->CopyFrom(point);
                // AddPoint returns nothing, so the count tells whether the list took the two
                // points or they must be deleted here.
                const int before = GetCount();
                AddPoint(point, placed, firstPoint);
                if (GetCount() == before) {
                    delete placed;
                    delete point;
                } else {
                    firstPoint = 0;
                }
            }
        } else if (keyword.CompareNoCase(L"Figures_Start") == 0) {
            inFigures = true;
        } else if (keyword.CompareNoCase(L"Figures_End") == 0) {
            inFigures = false;
        } else if (keyword.CompareNoCase(L"Figure_Start") == 0) {
            // A figure left open by a missing end line is kept, not leaked.
            if (figure)
                AddFigure(figure);
            figure = CFigures::NewFigInfo();
            inFigure = true;
            last = nullptr;
            pendingArc = nullptr;
        } else if (keyword.CompareNoCase(L"Node") == 0) {
            nodeRequest = true;
        } else if (keyword.CompareNoCase(L"Figure_End") == 0) {
            if (figure)
                AddFigure(figure);
            figure = nullptr;
            inFigure = false;
            last = nullptr;
            pendingArc = nullptr;
        }

        if (!nodeRequest || !inFigures || !inFigure || !figure)
            continue;
        nodeRequest = false;
        CString name, word;
        if (!GetField(line, 1, name) || !GetField(line, 2, word))
            continue;
        // A node whose point is not in the template is left out, and its neighbours are then
        // joined directly.
        CgPoint* placed = FindPlacedPoint(name);
        if (!placed)
            continue;
        Pnt pnt;
        placed->getPnt(&pnt);
        // Now that the following point is known, the waiting arc is tested with its wanted
        // direction, 0 for Arc-CW and 1 for Arc-CCW, and becomes kArc2 when the check answers 1.
        // An arc that opens a figure has no previous node and stays kArc1.
        if (pendingArc && pendingArc->prev &&
            CFigures::CheckArcDirection(&pendingArc->prev->pnt, &pendingArc->pnt, &pnt, arcKind) == 1)
            pendingArc->type = SegmentPnt::kArc2;
        pendingArc = nullptr;
        bool arc = false;
        word.Trim();
        if (word.CompareNoCase(L"Tangent") == 0) {
            nodeType = SegmentPnt::kLine;
        } else if (word.CompareNoCase(L"Spline") == 0) {
            nodeType = SegmentPnt::kSpline;
        } else if (word.CompareNoCase(L"Arc-Pnt") == 0) {
            nodeType = SegmentPnt::kArc3Point;
        } else if (word.CompareNoCase(L"Arc-CW") == 0) {
            nodeType = SegmentPnt::kArc1;
            arcKind = 0;
            arc = true;
        } else if (word.CompareNoCase(L"Arc-CCW") == 0) {
            nodeType = SegmentPnt::kArc1;
            arcKind = 1;
            arc = true;
        }
        SegmentPnt* node = CFigures::NewNode(figure, &pnt, nodeType, last);
        // Nodes are numbered from 1 within each figure.
        node->num = static_cast<std::int16_t>(last ? last->num + 1 : 1);
        if (!figure->first)
            figure->first = node;
        ++figure->count;
        last = node;
        if (arc)
            pendingArc = node;
    }
    if (figure)
        AddFigure(figure);
    std::fclose(file);
    return 1;
}

// Gives the source's coordinates, not the placed ones; without a reference it returns 0 and leaves
// the arguments as they were.
int CTemplateFile::GetReferenceCoords(double& northing, double& easting, double& elevation) const
{
    for (const TemplateSelect& item : m_items) {
        if (item.kind == 0 && item.reference == 1 && item.source) {
            northing = item.source->getNorthing();
            easting = item.source->getEasting();
            elevation = item.source->getElevation();
            return 1;
        }
    }
    return 0;
}

// Matches the keys that DrawMarkers stored, so the markers must have been drawn. Key 0 or an
// unknown key leaves no reference at all, and Place then does nothing.
void CTemplateFile::SetReferenceByMarker(nvgraphics::Key key)
{
    for (TemplateSelect& item : m_items)
        if (item.kind == 0)
            item.reference = item.markerKey == key && key != 0 ? 1 : 0;
}

bool CTemplateFile::IsReference(const CString& name) const
{
    for (const TemplateSelect& item : m_items)
        if (item.kind == 0 && item.reference == 1 && item.source && item.source->getName() == name)
            return true;
    return false;
}

// Compares the source's name because CreateInJob renames the placed point. With repeated names the
// first item wins.
CgPoint* CTemplateFile::FindPlacedPoint(const CString& name) const
{
    for (const TemplateSelect& item : m_items)
        if (item.kind == 0 && item.source && item.source->getName() == name)
            return item.placed;
    return nullptr;
}

// Looks the point up by the identifier in pnt. The reference point is passed over and gives 0,
// just like an unknown name.
int CTemplateFile::GetPlacedPnt(Pnt& pnt) const
{
    const CString id = pnt.GetIdTxt();
    for (const TemplateSelect& item : m_items) {
        if (item.kind == 0 && item.reference == 0 && item.source && item.placed && item.source->getName() == id) {
            item.placed->getPnt(&pnt);
            return 1;
        }
    }
    return 0;
}

// Works from the sources each time, so repeated calls with new angles do not add up. Rotation is
// in degrees, from north towards east: with the target at 100, 200 and a rotation of 90, a point
// 10 north of the reference lands at 100, 210.
void CTemplateFile::Place(CgPoint* target, double rotation)
{
    double n0 = 0, e0 = 0, z0 = 0;
    if (!target || !GetReferenceCoords(n0, e0, z0))
        return;
    const double a = rotation * kPi / 180.0;
    const double nt = target->getNorthing(), et = target->getEasting(), zt = target->getElevation();
    // Without both heights the template's own elevations are kept: no shift
    // can be known, and an unset value is never shifted into a number.
    const double shift = is_set(zt) && is_set(z0) ? zt - z0 : 0.0;
    for (TemplateSelect& item : m_items) {
        if (item.kind != 0 || !item.source || !item.placed)
            continue;
        const double n = item.source->getNorthing() - n0;
        const double e = item.source->getEasting() - e0;
        const double z = item.source->getElevation();
        item.placed->setNorthing(nt + n * std::cos(a) - e * std::sin(a));
        item.placed->setEasting(et + n * std::sin(a) + e * std::cos(a));
        // With the target at 52 and the reference at 50 the shift is 2, so a source height of 51
        // becomes 53. An unset height stays unset.
        item.placed->setElevation(is_set(z) ? z + shift : UNSET_VALUE);
    }
    // Runs after the points, whose new coordinates the nodes copy.
    for (TemplateSelect& item : m_items) {
        if (item.kind != 1 || !item.figure)
            continue;
        int guard = 0;
        for (SegmentPnt* node = item.figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
            if (CgPoint* placed = FindPlacedPoint(node->pnt.GetIdTxt())) {
                // The node keeps the template's name: it is how the node
                // finds its point again.
                node->pnt.northing = placed->getNorthing();
                node->pnt.easting = placed->getEasting();
                node->pnt.elevation = placed->getElevation();
            }
        }
    }
}

// Returns the number of points stored, which is also 0 when the store, the set-up or the target is
// missing. The reference point is not stored, because the target takes its place in the job.
int CTemplateFile::CreateInJob(CgPoint* target)
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!store || !setup || !target)
        return 0;
    // Source name -> the record of the job point stored for it.
    std::map<CString, Pnt> stored;
    int count = 0;
    for (TemplateSelect& item : m_items) {
        if (item.kind != 0 || item.reference != 0 || !item.source || !item.placed)
            continue;
        Pnt pnt;
        item.placed->getPnt(&pnt);
        pnt.key = 0;
        CString id = setup->GetNextPointId();
        // Never overwrite a job point: a taken identifier moves on to the
        // next free one.
        int tries = 0;
        while (store->PointExists(id) && tries++ < kMaxIdTries)
            store->GetPntNames().IncrementName(id);
        pnt.SetIdTxt(id);
        if (store->StorePoint(&pnt, 0, 1, crds_roleEntered(), crds_dtmNull(), 0, 0, 0, 0, 1) != 1)
            continue;
        ++count;
        // The set-up is moved on past the identifier just used, so the next point in this loop, or
        // one measured later, starts its search there.
        CString next = id;
        store->GetPntNames().IncrementName(next);
        setup->SetNextPointId(next);
        // Just the placed point takes the job's identifier; the source keeps the template's name,
        // under which the figures look up the stored record.
        item.placed->setName(id);
        stored[item.source->getName()] = pnt;
    }

    // app needs no check here: store was obtained through it and is not null.
    CFigures* figures = app->GetFigures();
    if (figures) {
        Pnt onTarget;
        target->getPnt(&onTarget);
        for (TemplateSelect& item : m_items) {
            if (item.kind != 1 || !item.figure)
                continue;
            // Null for the first node, which lets AddPoint begin a figure; the figure it returns
            // is handed back in for the following nodes. A null result keeps the figure built so
            // far.
            FigInfo* built = nullptr;
            int guard = 0;
            for (const SegmentPnt* node = item.figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
                const CString name = node->pnt.GetIdTxt();
                auto found = stored.find(name);
                // Only the reference point lands on the target; a point the
                // store refused leaves its node out rather than tie it wrongly.
                if (found == stored.end() && !IsReference(name))
                    continue;
                // A stored point comes first; otherwise the node is the reference and uses the
                // target's own record, tying the figure to the chosen job point.
                const Pnt& pnt = found != stored.end() ? found->second : onTarget;
                FigInfo* result = figures->AddPoint(&pnt, command_of(node->type), app->GetCurrentFeature(), built, 0,
                                                    node->type == SegmentPnt::kArc2 ? 1 : 0);
                if (result)
                    built = result;
            }
        }
        figures->DrawAll();
    }
    return count;
}

// Draws the placed points and the figures, so it shows a new position once Place has run. Without
// a model or a sketch it returns at once and the marker keys keep their old values.
void CTemplateFile::DrawMarkers(nvgraphics::Key sketch)
{
    NDCModel* model = NDCModel::Get();
    if (!model || sketch == nvgraphics::kNoKey)
        return;
    const int colour = m_ownsItems == 1 ? 3 : 1;
    for (TemplateSelect& item : m_items) {
        if (item.kind == 0) {
            // Remembered so that SetReferenceByMarker can trace a picked marker back to its point;
            // each drawing replaces the key.
            item.markerKey = model->InsertSketchMarkerCg(sketch, item.placed, colour, L"(*)", kMarkerSize, 0, 0);
        } else if (item.figure) {
            // Every figure gets its own dashed segment inside the sketch, and the copy is drawn
            // into that.
            const nvgraphics::Key styled = model->OpenStyledSegment(sketch, colour, kDashed, 1);
            CFigures::DrawFigureCopy(item.figure, styled, 0);
        }
    }
}
