// The shapefile export of the project's points, figures and point features,
// main file and index written byte by byte after the ESRI Shapefile
// Technical Description (July 1998); each layer's attribute table is an
// xBase table of the engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/points/FeatureDB.h"
#include "app/points/PointTableWalk.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/wcrt.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT kTitle = 21898;
constexpr UINT kClosing = 21899;
constexpr UINT kNone = 21934;
// Characters of the figure table's name column.
constexpr unsigned short kNameWidth = 32;

void PutBig32(std::string& b, std::int32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b += static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF);
}

void PutLittle32(std::string& b, std::int32_t v)
{
    for (int s = 0; s <= 24; s += 8)
        b += static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF);
}

void PutDouble(std::string& b, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    for (int s = 0; s <= 56; s += 8)
        b += static_cast<char>((bits >> s) & 0xFF);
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
    void Add(const std::string& content)
    {
        const std::int32_t offset = static_cast<std::int32_t>(50 + records.size() / 2);
        const std::int32_t words = static_cast<std::int32_t>(content.size() / 2);
        PutBig32(index, offset);
        PutBig32(index, words);
        PutBig32(records, ++number);
        PutBig32(records, words);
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

bool WriteWhole(const CString& path, const std::string& bytes)
{
    const CString temporary = path + L".tmp";
    FILE* file = _wfopen(temporary, L"wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    std::fclose(file);
    if (!ok) {
        _wremove(temporary);
        return false;
    }
    if (_wrename(temporary, path) != 0) {
        _wremove(temporary);
        return false;
    }
    return true;
}

// The main file and index beside the table: its name with ".shp" and ".shx"
// in place of ".dbf".
bool WriteLayer(const char* tableFile, const Layer& layer)
{
    CString base = CString::FromAnsi(tableFile ? tableFile : "");
    if (base.GetLength() < 4)
        return false;
    base = base.Left(base.GetLength() - 4);
    return WriteWhole(base + L".shp", layer.Header(layer.records.size()) + layer.records) &&
           WriteWhole(base + L".shx", layer.Header(layer.index.size()) + layer.index);
}

void AddPoint(Layer& layer, const Pnt& pnt)
{
    std::string content;
    PutLittle32(content, 11);
    PutDouble(content, pnt.easting);
    PutDouble(content, pnt.northing);
    PutDouble(content, Z(pnt.elevation));
    PutDouble(content, 0.0);
    layer.box.Take(pnt.easting, pnt.northing, Z(pnt.elevation));
    layer.Add(content);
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
            // An arc node without a neighbour on either side is a plain
            // vertex.
            vertices.push_back(node->pnt);
        }
    }
    return vertices;
}

void CFeatureDB::ExportShapefiles()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CProjectFiles* files = doc ? doc->GetProjectFiles() : nullptr;
    CFigures* figures = app ? app->GetFigures() : nullptr;
    std::vector<CString> written, skipped;
    auto report = [&](const CString& name, bool ok) { (ok ? written : skipped).push_back(name); };

    // The point features of the definition file, each on its own table.
    for (structFEAT& feature : m_features) {
        if (feature.shapeType != structFEAT::kPoint) {
            // Lines and areas have no shapes of their own yet; their tables
            // are left as they are.
            report(feature.name, false);
            continue;
        }
        if (OpenTable(feature) != 1) {
            report(feature.name, false);
            continue;
        }
        DATA4* data = feature.table;
        FIELD4* name = d4field(data, "NAME");
        const long count = name ? d4recCount(data) : 0;
        Layer layer(11);
        for (long record = 1; record <= count && d4go(data, record) == 0; ++record) {
            Pnt pnt;
            // A row whose point cannot be read keeps its place with a null
            // shape: its values are the surveyor's and stay in the table.
            if (store && store->ReadPoint(&pnt, Trimmed(f4ptr(name), f4len(name))) && Placed(pnt))
                AddPoint(layer, pnt);
            else
                layer.AddNull();
        }
        report(feature.name, name && count > 0 && WriteLayer(d4fileName(data), layer));
        CloseTable(feature);
    }

    // "CgPoints": one shape per row of the point table, in record order, so
    // the table is the layer's attribute table.
    {
        CgPointsKV* group = store ? store->GetPoints() : nullptr;
        CCgPointDBKV* table = group ? group->GetTable() : nullptr;
        bool ok = false;
        if (table && table->GetData().isValid() && table->GetData().recCount() > 0) {
            Layer layer(11);
            ForEachTablePoint(store, true, [&layer](CgPointKV* point) {
                Pnt pnt;
                if (point)
                    point->getPnt(&pnt);
                if (point && Placed(pnt))
                    AddPoint(layer, pnt);
                else
                    layer.AddNull();
            });
            ok = WriteLayer(table->GetData().fileName(), layer);
        }
        report(L"CgPoints", ok);
    }

    // "Figures": the table "_PolyLine.dbf" made anew, a row per figure.
    {
        bool ok = false;
        const FigInfo* first = figures ? figures->GetFirstFigure() : nullptr;
        const CString path = files ? files->MakeProjectFilePath(L"_PolyLine.dbf") : CString();
        const char* name = first && !path.IsEmpty() && m_code ? NarrowText(path) : nullptr;
        DATA4* data = nullptr;
        if (name) {
            const FIELD4INFO fields[] = {{"NAME", 'C', kNameWidth, 0, 0}, {nullptr, 0, 0, 0, 0}};
            // The table of an earlier export is replaced, and only this one.
            const int safety = m_code->safety;
            m_code->safety = 0;
            data = d4create(m_code, name, fields, nullptr);
            m_code->safety = safety;
        }
        if (data) {
            FIELD4* field = d4field(data, "NAME");
            Layer layer(13);
            ok = field != nullptr;
            for (const FigInfo* figure = first; ok && figure; figure = figure->next) {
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
            ok = ok && d4flush(data) == 0 && layer.number > 0 && WriteLayer(d4fileName(data), layer);
            d4close(data);
        }
        report(L"Figures", ok);
    }

    CString text;
    text.Format(CLoadStr(kClosing), JoinNames(written).GetString(), JoinNames(skipped).GetString());
    CPrompt prompt(CString(CLoadStr(kTitle)), 4);
    prompt.SetHelpFile(L"shape_file_export.htm");
    prompt.ShowMessage(text);
}
