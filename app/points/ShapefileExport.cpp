// The shapefile export of the project's points, figures and point features,
// main file and index written byte by byte after the ESRI Shapefile
// Technical Description (July 1998); each layer's attribute table is an
// xBase table of the engine, made by the export under the name the surveyor
// chose, so that a GIS that edits what it reads never reaches the project's
// own tables.
#include <proj.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/points/ExchangeStrings.h"
#include "app/points/FeatureDB.h"
#include "app/points/PointTableWalk.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "kits/CProgressWnd.h"
#include "compute/Pnt.h"
#include "core/wcrt.h"
#include "nvdatabase/nvdatabase.h"
#include "nvmap/nvmap.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT kTitle = 21898;
constexpr UINT kClosing = 21899;
constexpr UINT kNone = 21934;
constexpr UINT kNoSystem = 21900;
constexpr UINT kNoDefinition = 21901;
constexpr UINT kOwnTable = 21902;
// Why a layer was not written.
constexpr UINT kNotPointFeature = 29490;
constexpr UINT kTableNotOpened = 29491;
constexpr UINT kNoPoints = 29492;
constexpr UINT kNotWritten = 29493;
constexpr UINT kNoFigures = 29494;
constexpr UINT kTableNotWritten = 29495;
constexpr UINT kNoFeaturePoints = 29496;
// Characters of the name columns.
constexpr unsigned short kNameWidth = 32;
// Characters of the point layer's description column.
constexpr unsigned short kDescWidth = 64;
// Rows between two looks at the progress window.
constexpr long kRowsPerLook = 256;

// The smooth curves' density, the map's and the DXF export's: the program's
// view resolution.
double SplineDensity()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? static_cast<double>(app->GetViewRes()) : 10.0;
}

// Each number's bytes go on in one append: a million points' layer is
// tens of millions of them.
void PutBig32(std::string& b, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                           static_cast<char>(u)};
    b.append(bytes, sizeof bytes);
}

void PutLittle32(std::string& b, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                           static_cast<char>(u >> 24)};
    b.append(bytes, sizeof bytes);
}

void PutDouble(std::string& b, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(bits >> (8 * i));
    b.append(bytes, sizeof bytes);
}

// A bounding box of X, Y and Z; empty until the first point.
struct Box {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool Empty() const { return low[0] > high[0]; }
    void Take(double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], v[i]);
            high[i] = std::max(high[i], v[i]);
        }
    }
    void Take(const Box& other)
    {
        if (other.Empty())
            return;
        Take(other.low[0], other.low[1], other.low[2]);
        Take(other.high[0], other.high[1], other.high[2]);
    }
};

// One layer's main file and index, built in memory and put in place whole.
struct Layer {
    int type;
    std::string records;
    std::string index;
    Box box;
    int number = 0;

    explicit Layer(int shapeType) : type(shapeType) {}
    // A record's index entry and header, for content of this many bytes.
    void Begin(std::size_t contentBytes)
    {
        const std::int32_t offset = static_cast<std::int32_t>(50 + records.size() / 2);
        const std::int32_t words = static_cast<std::int32_t>(contentBytes / 2);
        PutBig32(index, offset);
        PutBig32(index, words);
        PutBig32(records, ++number);
        PutBig32(records, words);
    }
    void Add(const std::string& content)
    {
        Begin(content.size());
        records += content;
    }
    void AddNull()
    {
        // A null shape keeps the record in step with its table row; it is
        // as long as a point record, as the files have always had it.
        std::string content(36, '\0');
        Add(content);
    }
    std::string Header(std::size_t bodyBytes) const
    {
        std::string h;
        PutBig32(h, 9994);
        for (int i = 0; i < 5; ++i)
            PutBig32(h, 0);
        PutBig32(h, static_cast<std::int32_t>((100 + bodyBytes) / 2));
        PutLittle32(h, 1000);
        PutLittle32(h, type);
        const bool empty = box.Empty();
        const double order[8] = {box.low[0], box.low[1], box.high[0], box.high[1], box.low[2], box.high[2], 0.0, 0.0};
        for (double v : order)
            PutDouble(h, empty ? 0.0 : v);
        return h;
    }
};

// Z as written: a point without an elevation carries the unset value.
double Z(double elevation) { return defined(elevation) ? elevation : UNSET_VALUE; }

bool Placed(const Pnt& p) { return defined(p.easting) && defined(p.northing); }

// Why a file could not be written: its path and the system's word.
CString WriteFailure(const CString& path, int error)
{
    CString text;
    text.Format(CLoadStr(kNotWritten), path.GetString(), CString::FromUtf8(std::strerror(error)).GetString());
    return text;
}

bool WriteWhole(const CString& path, const std::string& bytes, CString* failure)
{
    const CString temporary = path + L".tmp";
    FILE* file = _wfopen(temporary, L"wb");
    if (!file) {
        *failure = WriteFailure(path, errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        *failure = WriteFailure(path, error ? error : errno);
        _wremove(temporary);
        return false;
    }
    // Replaces the file of an earlier export (a move that refuses an
    // existing name would leave the old layer in place).
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temporary.ToUtf8()), std::filesystem::path(path.ToUtf8()), ec);
    if (ec) {
        *failure = WriteFailure(path, ec.value());
        _wremove(temporary);
        return false;
    }
    return true;
}

// The main file, the index and, when the system has one, the coordinate
// system of a layer, all named base with their extensions; failure gets
// why one was not written.
bool WriteLayer(const CString& base, const Layer& layer, const std::string& wkt, CString* failure)
{
    if (base.IsEmpty())
        return false;
    const bool ok = WriteWhole(base + L".shp", layer.Header(layer.records.size()) + layer.records, failure) &&
                    WriteWhole(base + L".shx", layer.Header(layer.index.size()) + layer.index, failure);
    if (ok && !wkt.empty())
        return WriteWhole(base + L".prj", wkt, failure);
    if (ok)
        _wremove(base + L".prj");  // an earlier export's system is no longer the project's
    return ok;
}

std::filesystem::path FsPath(const CString& path) { return std::filesystem::path(path.ToUtf8()); }

bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    return !a.IsEmpty() && !b.IsEmpty() && std::filesystem::equivalent(FsPath(a), FsPath(b), ec) && !ec;
}

// The system's definition in the registry, as the ".prj" of a layer holds
// it (WKT in the dialect GIS programs read there); empty when the registry
// has no definition of the key.
std::string SystemWkt(const CString& key)
{
    if (key.IsEmpty())
        return std::string();
    const int code = nvmap::CatalogueCode(key.ToUtf8().c_str());
    if (code <= 0)
        return std::string();
    std::string wkt;
    PJ_CONTEXT* context = proj_context_create();
    if (!context)
        return wkt;
    proj_context_set_enable_network(context, 0);
    proj_log_level(context, PJ_LOG_NONE);
    PJ* crs = proj_create_from_database(context, "EPSG", std::to_string(code).c_str(), PJ_CATEGORY_CRS, 0, nullptr);
    if (crs) {
        const char* const options[] = {"MULTILINE=NO", nullptr};
        if (const char* text = proj_as_wkt(context, crs, PJ_WKT1_ESRI, options))
            wkt = text;
        proj_destroy(crs);
    }
    proj_context_destroy(context);
    return wkt;
}

void AddPoint(Layer& layer, const Pnt& pnt)
{
    // Written where it goes, with no record of its own first.
    layer.Begin(4 + 4 * 8);
    PutLittle32(layer.records, 11);
    PutDouble(layer.records, pnt.easting);
    PutDouble(layer.records, pnt.northing);
    PutDouble(layer.records, Z(pnt.elevation));
    PutDouble(layer.records, 0.0);
    layer.box.Take(pnt.easting, pnt.northing, Z(pnt.elevation));
}

CString Trimmed(const char* bytes, unsigned length)
{
    CString out;
    for (unsigned i = 0; bytes && i < length && bytes[i]; ++i)
        out += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    out.Trim(L" ");
    return out;
}

CString JoinNames(const std::vector<CString>& names)
{
    if (names.empty())
        return CString(CLoadStr(kNone));
    CString out;
    for (const CString& name : names)
        out += (out.IsEmpty() ? CString() : CString(L", ")) + name;
    return out;
}

}  // namespace

std::vector<Pnt> CFeatureDB::FigureVertices(const FigInfo* figure)
{
    std::vector<Pnt> vertices;
    for (const SegmentPnt* node = figure ? figure->first : nullptr; node; node = node->next) {
        const bool arc = node->type == SegmentPnt::kArc1 || node->type == SegmentPnt::kArc2 ||
                         node->type == SegmentPnt::kArc3Point;
        const int chords = arc ? CountArcChords(node, kArcStep) : 0;
        if (chords > 0) {
            for (int j = 0; j + 1 < chords; ++j) {
                Pnt vertex = node->pnt;
                GetArcVertex(node, j, kArcStep, &vertex.easting, &vertex.northing, &vertex.elevation);
                vertices.push_back(vertex);
            }
        } else if (Placed(node->pnt)) {
            // A smooth curve has no shape of its own in the file: it is
            // densified as the DXF export densifies it.
            if (CFigures::EndsSplineSpan(node) && Placed(node->prev->pnt))
                for (const Pnt& vertex : CFigures::SplineSpanVertices(node, SplineDensity()))
                    vertices.push_back(vertex);
            // An arc node without a neighbour on either side is a plain
            // vertex.
            vertices.push_back(node->pnt);
        }
    }
    return vertices;
}

// A table of the export's own, made anew (a table of an earlier export
// under that name is replaced, and only this one); null when it cannot be.
DATA4* CFeatureDB::CreateExportTable(const CString& path, const FIELD4INFO* fields)
{
    if (path.IsEmpty() || !m_code)
        return nullptr;
    const int safety = m_code->safety;
    m_code->safety = 0;
    // UTF-8, as every path: a project folder named outside Windows-1252
    // takes its layers too.
    DATA4* data = d4create(m_code, path.ToUtf8().c_str(), fields, nullptr);
    m_code->safety = safety;
    return data;
}

namespace {

// The name every layer's files are named after: the chosen main file's
// path without its ".shp".
CString ShapeBase(const CString& pointFile)
{
    CString base = pointFile;
    if (base.GetLength() > 4 && base.Right(4).CompareNoCase(L".shp") == 0)
        base = base.Left(base.GetLength() - 4);
    return base;
}

// The figures' and a point feature's layers beside the points'.
CString FigureBase(const CString& base) { return base + L"_PolyLine"; }
CString FeatureBase(const CString& base, const structFEAT& feature) { return base + L"_" + feature.label; }

}  // namespace

CString CFeatureDB::RefusedShapefileName(const CString& pointFile)
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    const CString base = ShapeBase(pointFile);
    std::vector<CString> own;
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    if (table && table->GetData().isValid())
        own.push_back(CString::FromUtf8(table->GetData().fileName()));
    for (const structFEAT& feature : m_features)
        own.push_back(TablePath(feature));
    std::vector<CString> targets = {base + L".dbf", FigureBase(base) + L".dbf"};
    for (const structFEAT& feature : m_features)
        if (feature.shapeType == structFEAT::kPoint)
            targets.push_back(FeatureBase(base, feature) + L".dbf");
    for (const CString& target : targets)
        for (const CString& path : own)
            if (SameFile(target, path)) {
                CString text;
                text.Format(CLoadStr(kOwnTable), target.GetString());
                return text;
            }
    return CString();
}

void CFeatureDB::ExportShapefiles(const CString& pointFile)
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CFigures* figures = app ? app->GetFigures() : nullptr;
    std::vector<CString> written, skipped, reasons;
    // A layer not written says why: a surveyor who sees only its name cannot
    // tell a folder that refuses files from a project without figures.
    auto report = [&](const CString& name, const CString& why) {
        if (why.IsEmpty()) {
            written.push_back(name);
            return;
        }
        skipped.push_back(name);
        reasons.push_back(name + L": " + why);
    };
    auto word = [](UINT id, const CString& text = CString()) {
        CString out;
        out.Format(CLoadStr(id), text.GetString());
        return out;
    };

    // Every layer is named after the chosen main file: the points take its
    // name, the figures and each point feature its name with their own.
    const CString base = ShapeBase(pointFile);
    if (base.IsEmpty())
        return;
    const CString figureBase = FigureBase(base);
    auto featureBase = [&base](const structFEAT& feature) { return FeatureBase(base, feature); };

    // The project's own tables are never written over: a name that would
    // reach one is refused before anything is written.
    if (const CString refusal = RefusedShapefileName(pointFile); !refusal.IsEmpty()) {
        CPrompt prompt(CString(CLoadStr(kTitle)), 4);
        prompt.SetHelpFile(L"shape_file_export.htm");
        prompt.ShowMessage(refusal, CString(), nullptr, 594, 628);
        return;
    }

    // Shown at once: a million points take seconds.
    std::unique_ptr<CProgressWnd> progress;
    if (app && app->m_pMainWnd) {
        progress = std::make_unique<CProgressWnd>(app->m_pMainWnd, CString(CLoadStr(kTitle)), FALSE, TRUE);
        progress->SetRange(0, 100, 1);
        progress->SetText(CLoadStr(kStrWritingFile));
        progress->PeekAndPump(FALSE);
    }
    auto stopped = [&progress]() { return progress && progress->Cancelled(); };

    CString systemKey;
    if (app)
        app->GetCoordSysName(systemKey);
    const std::string wkt = SystemWkt(systemKey);

    // The point features of the definition file: each layer's table is a
    // copy of the feature's table, row for row with the shapes.
    for (structFEAT& feature : m_features) {
        if (stopped()) {
            report(feature.name, word(kStrExportCancelled));
            continue;
        }
        if (feature.shapeType != structFEAT::kPoint) {
            // Lines and areas have no shapes of their own yet.
            report(feature.name, word(kNotPointFeature));
            continue;
        }
        if (OpenTable(feature) != 1) {
            // A feature no point was given has no table yet.
            std::error_code ec;
            const bool made = std::filesystem::exists(FsPath(TablePath(feature)), ec);
            report(feature.name, made ? word(kTableNotOpened, TablePath(feature)) : word(kNoFeaturePoints));
            continue;
        }
        DATA4* data = feature.table;
        FIELD4* name = d4field(data, "NAME");
        const long count = name ? d4recCount(data) : 0;
        Layer layer(11);
        for (long record = 1; record <= count && d4go(data, record) == 0; ++record) {
            if (record % kRowsPerLook == 0 && progress && !progress->KeepAlive())
                break;
            Pnt pnt;
            // A row whose point cannot be read keeps its place with a null
            // shape: its values are the surveyor's and stay in the table.
            if (store && store->ReadPoint(&pnt, Trimmed(f4ptr(name), f4len(name))) && Placed(pnt))
                AddPoint(layer, pnt);
            else
                layer.AddNull();
        }
        CString why;
        if (stopped())
            why = word(kStrExportCancelled);
        else if (!name || count <= 0)
            why = word(kNoFeaturePoints);
        else if (d4flush(data) != 0)
            why = word(kTableNotOpened, TablePath(feature));
        if (why.IsEmpty()) {
            std::error_code ec;
            std::filesystem::copy_file(FsPath(CString::FromUtf8(d4fileName(data))),
                                       FsPath(featureBase(feature) + L".dbf"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec)
                why = WriteFailure(featureBase(feature) + L".dbf", ec.value());
            else
                WriteLayer(featureBase(feature), layer, wkt, &why);
        }
        report(feature.name, why);
        CloseTable(feature);
    }

    // "CgPoints": a row and a shape per point of the project, in the point
    // table's record order.
    report(L"CgPoints", stopped() ? word(kStrExportCancelled) : WritePointLayer(base, store, wkt, progress.get()));

    // "Figures": the table "_PolyLine.dbf" made anew, a row per figure.
    {
        CString why;
        const FigInfo* first = figures ? figures->GetFirstFigure() : nullptr;
        const FIELD4INFO fields[] = {{"NAME", 'C', kNameWidth, 0, 0}, {nullptr, 0, 0, 0, 0}};
        errno = 0;
        DATA4* data = first ? CreateExportTable(figureBase + L".dbf", fields) : nullptr;
        if (!first)
            why = word(kNoFigures);
        else if (!data)
            why = WriteFailure(figureBase + L".dbf", errno ? errno : EIO);
        if (data) {
            FIELD4* field = d4field(data, "NAME");
            Layer layer(13);
            bool ok = field != nullptr;
            for (const FigInfo* figure = first; ok && figure; figure = figure->next) {
                if (progress && !progress->KeepAlive())
                    break;
                if (!figure->first)
                    continue;
                CString code = figure->fc ? figure->fc->code : CString();
                if (code.IsEmpty())
                    code = figure->name;
                const char* text = NarrowText(code.Left(kNameWidth));
                ok = text && d4appendStart(data, 0) == 0;
                if (!ok)
                    break;
                f4assign(field, text);
                ok = d4append(data) == 0;

                std::vector<Pnt> vertices = FigureVertices(figure);
                Box box;
                for (const SegmentPnt* node = figure->first; node; node = node->next)
                    if (Placed(node->pnt))
                        box.Take(node->pnt.easting, node->pnt.northing, Z(node->pnt.elevation));
                if (vertices.empty()) {
                    layer.AddNull();
                    continue;
                }
                for (const Pnt& v : vertices)
                    box.Take(v.easting, v.northing, Z(v.elevation));
                std::string content;
                PutLittle32(content, 13);
                for (double v : {box.low[0], box.low[1], box.high[0], box.high[1]})
                    PutDouble(content, v);
                PutLittle32(content, 1);
                PutLittle32(content, static_cast<std::int32_t>(vertices.size()));
                PutLittle32(content, 0);
                for (const Pnt& v : vertices) {
                    PutDouble(content, v.easting);
                    PutDouble(content, v.northing);
                }
                PutDouble(content, box.low[2]);
                PutDouble(content, box.high[2]);
                for (const Pnt& v : vertices)
                    PutDouble(content, Z(v.elevation));
                PutDouble(content, 0.0);
                PutDouble(content, 0.0);
                for (size_t i = 0; i < vertices.size(); ++i)
                    PutDouble(content, 0.0);
                layer.box.Take(box);
                layer.Add(content);
            }
            if (stopped())
                why = word(kStrExportCancelled);
            else if (ok && layer.number == 0)
                why = word(kNoFigures);
            else if (!ok || d4flush(data) != 0)
                why = word(kTableNotWritten, figureBase + L".dbf");
            else
                WriteLayer(figureBase, layer, wkt, &why);
            d4close(data);
            if (stopped())
                _wremove(figureBase + L".dbf");
        }
        report(L"Figures", why);
    }

    CString text;
    text.Format(CLoadStr(kClosing), JoinNames(written).GetString(), JoinNames(skipped).GetString());
    for (const CString& reason : reasons)
        text += L"\r\n" + reason;
    // A layer without its system is placed by guess in a GIS: say so.
    if (wkt.empty() && !written.empty()) {
        CString why;
        if (systemKey.IsEmpty())
            why = CLoadStr(kNoSystem);
        else
            why.Format(CLoadStr(kNoDefinition), systemKey.GetString());
        text += L"\r\n" + why;
    }
    progress.reset();
    CPrompt prompt(CString(CLoadStr(kTitle)), 4);
    prompt.SetHelpFile(L"shape_file_export.htm");
    prompt.ShowMessage(text);
}

CString CFeatureDB::WritePointLayer(const CString& base, CSvPnts* store, const std::string& wkt,
                                    CProgressWnd* progress, long* count)
{
    auto word = [](UINT id, const CString& text = CString()) {
        CString out;
        out.Format(CLoadStr(id), text.GetString());
        return out;
    };
    if (count)
        *count = 0;
    const FIELD4INFO fields[] = {
        {"NAME", 'C', kNameWidth, 0, 0}, {"DESC", 'C', kDescWidth, 0, 0}, {nullptr, 0, 0, 0, 0}};
    // The table is written beside its name and takes it once whole, with
    // the shapes: a stopped or failed export leaves no half table.
    const CString table = base + L".dbf", partial = base + L".part.dbf";
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CCgPointDBKV* points = group ? group->GetTable() : nullptr;
    const long records = points && points->GetData().isValid() ? points->GetData().recCount() : 0;
    DATA4* data = nullptr;
    FIELD4* nameField = nullptr;
    FIELD4* descField = nullptr;
    Layer layer(11);
    layer.records.reserve(static_cast<size_t>(records) * 44);
    layer.index.reserve(static_cast<size_t>(records) * 8);
    bool ok = true, stopped = false;
    int error = 0;
    long walked = 0, rows = 0;
    ForEachTablePoint(store, false, [&](CgPointKV* point) {
        if (++walked % kRowsPerLook == 0 && progress) {
            progress->SetPos(static_cast<int>(static_cast<double>(walked) / static_cast<double>(records) * 100.0));
            if (!progress->KeepAlive()) {
                stopped = true;
                return false;
            }
        }
        if (!data) {
            errno = 0;
            _wremove(partial);
            data = CreateExportTable(partial, fields);
            error = errno ? errno : EIO;
            if (!data) {
                ok = false;
                return false;
            }
            // The rows go to the file in blocks, not one write each.
            Data4(data).writeBehind(1);
            nameField = d4field(data, "NAME");
            descField = d4field(data, "DESC");
            ok = nameField && descField;
        }
        Pnt pnt;
        point->getPnt(&pnt);
        ok = ok && d4appendStart(data, 0) == 0;
        if (!ok)
            return false;
        f4assign(nameField, NarrowText(pnt.GetIdTxt().Left(kNameWidth)));
        f4assign(descField, NarrowText(pnt.GetDesc().Left(kDescWidth)));
        ok = d4append(data) == 0;
        ++rows;
        // A point without plan coordinates keeps its row with a null
        // shape.
        if (Placed(pnt))
            AddPoint(layer, pnt);
        else
            layer.AddNull();
        return ok;
    });
    CString why;
    if (stopped)
        why = word(kStrExportCancelled);
    else if (!data && ok)
        why = word(kNoPoints);
    else if (!data)
        why = WriteFailure(table, error);
    if (data) {
        ok = ok && !stopped && Data4(data).writeBehind(0) == 0 && d4flush(data) == 0;
        ok = d4close(data) == 0 && ok;
        if (!stopped && !ok)
            why = word(kTableNotWritten, table);
        std::error_code ec;
        if (ok && why.IsEmpty()) {
            std::filesystem::rename(FsPath(partial), FsPath(table), ec);
            if (ec)
                why = WriteFailure(table, ec.value());
        }
        if (why.IsEmpty())
            WriteLayer(base, layer, wkt, &why);
        else
            _wremove(partial);
    }
    if (count && why.IsEmpty())
        *count = rows;
    return why;
}
