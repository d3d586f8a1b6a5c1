// The shapefile export of the project's points and figures, written byte by
// byte after the ESRI Shapefile Technical Description (July 1998).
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
#include "app/points/FigureVertices.h"
#include "app/points/PointTableWalk.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT kWritten = 16314;
constexpr UINT kNotWritten = 16315;
constexpr UINT kTitle = 20425;
// Characters of the figure table's name column.
constexpr int kNameWidth = 32;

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

double Z(double v) { return defined(v) ? v : 0.0; }

// One layer's main file and index, built in memory and written at the end.
struct Layer {
    int type;
    std::string records;
    std::string index;
    double box[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int number = 0;

    explicit Layer(int shapeType) : type(shapeType) {}
    void Grow(double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            box[i] = std::fmin(box[i], v[i]);
            box[i + 3] = std::fmax(box[i + 3], v[i]);
        }
    }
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
    std::string Header(std::size_t bodyBytes) const
    {
        std::string h;
        PutBig32(h, 9994);
        for (int i = 0; i < 5; ++i)
            PutBig32(h, 0);
        PutBig32(h, static_cast<std::int32_t>((100 + bodyBytes) / 2));
        PutLittle32(h, 1000);
        PutLittle32(h, type);
        const bool empty = box[0] > box[3];
        const double order[8] = {box[0], box[1], box[3], box[4], box[2], box[5], 0.0, 0.0};
        for (double v : order)
            PutDouble(h, empty ? 0.0 : v);
        return h;
    }
};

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
    _wremove(path);
    if (_wrename(temporary, path) != 0) {
        _wremove(temporary);
        return false;
    }
    return true;
}

bool WriteLayer(const CString& base, const Layer& layer)
{
    return WriteWhole(base + L".shp", layer.Header(layer.records.size()) + layer.records) &&
           WriteWhole(base + L".shx", layer.Header(layer.index.size()) + layer.index);
}

// A dBASE III table of one character column "NAME", one row per name.
std::string NameTable(const std::vector<CString>& names)
{
    std::string t;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    t += static_cast<char>(0x03);
    t += static_cast<char>(local.tm_year % 100);
    t += static_cast<char>(local.tm_mon + 1);
    t += static_cast<char>(local.tm_mday);
    PutLittle32(t, static_cast<std::int32_t>(names.size()));
    const int headerBytes = 32 + 32 + 1;
    t += static_cast<char>(headerBytes & 0xFF);
    t += static_cast<char>(headerBytes >> 8);
    t += static_cast<char>((kNameWidth + 1) & 0xFF);
    t += static_cast<char>((kNameWidth + 1) >> 8);
    t.append(20, '\0');
    std::string field(32, '\0');
    std::memcpy(field.data(), "NAME", 4);
    field[11] = 'C';
    field[16] = static_cast<char>(kNameWidth);
    t += field;
    t += static_cast<char>(0x0D);
    for (const CString& name : names) {
        std::string value = kv::wstring_to_ansi(name.GetString()).substr(0, kNameWidth);
        value.resize(kNameWidth, ' ');
        t += ' ';
        t += value;
    }
    t += static_cast<char>(0x1A);
    return t;
}

}  // namespace

int CFeatureDB::WriteShapefiles(const CString& folder, const CString& projectName, CSvPnts* store,
                                CFigures* figures)
{
    if (folder.IsEmpty() || projectName.IsEmpty())
        return 0;
    // Points, one shape per row of the point table, so the table is their
    // attribute table; a row whose point is gone keeps its place empty.
    Layer points(11);
    ForEachTablePoint(store, true, [&points](CgPointKV* point) {
        std::string content;
        Pnt pnt;
        if (point)
            point->getPnt(&pnt);
        if (!point || !defined(pnt.easting) || !defined(pnt.northing)) {
            PutLittle32(content, 0);
        } else {
            PutLittle32(content, 11);
            PutDouble(content, pnt.easting);
            PutDouble(content, pnt.northing);
            PutDouble(content, Z(pnt.elevation));
            PutDouble(content, 0.0);
            points.Grow(pnt.easting, pnt.northing, Z(pnt.elevation));
        }
        points.Add(content);
    });
    const CString base = folder + projectName;
    bool ok = WriteLayer(base, points);

    Layer lines(13);
    std::vector<CString> names;
    for (const FigInfo* figure = figures ? figures->GetFirstFigure() : nullptr; figure; figure = figure->next) {
        const std::vector<Pnt> vertices = FigureVertices(figure);
        std::vector<const Pnt*> nodes;
        for (const Pnt& vertex : vertices)
            nodes.push_back(&vertex);
        if (nodes.size() < 2)
            continue;
        std::string content;
        double box[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Pnt* p : nodes) {
            const double v[3] = {p->easting, p->northing, Z(p->elevation)};
            for (int i = 0; i < 3; ++i) {
                box[i] = std::fmin(box[i], v[i]);
                box[i + 3] = std::fmax(box[i + 3], v[i]);
            }
            lines.Grow(v[0], v[1], v[2]);
        }
        PutLittle32(content, 13);
        for (double v : {box[0], box[1], box[3], box[4]})
            PutDouble(content, v);
        PutLittle32(content, 1);
        PutLittle32(content, static_cast<std::int32_t>(nodes.size()));
        PutLittle32(content, 0);
        for (const Pnt* p : nodes) {
            PutDouble(content, p->easting);
            PutDouble(content, p->northing);
        }
        PutDouble(content, box[2]);
        PutDouble(content, box[5]);
        for (const Pnt* p : nodes)
            PutDouble(content, Z(p->elevation));
        PutDouble(content, 0.0);
        PutDouble(content, 0.0);
        for (size_t i = 0; i < nodes.size(); ++i)
            PutDouble(content, 0.0);
        lines.Add(content);
        CString name = figure->name;
        if (name.IsEmpty() && figure->fc)
            name = figure->fc->code;
        names.push_back(name);
    }
    const CString lineBase = base + L"_PolyLine";
    ok = WriteLayer(lineBase, lines) && ok;
    ok = WriteWhole(lineBase + L".dbf", NameTable(names)) && ok;
    return ok ? 1 : 0;
}

int CFeatureDB::ExportShapefiles()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder, name;
    if (doc) {
        doc->GetProjectFolder(folder);
        doc->GetProjectName(name);
    }
    const int ok = WriteShapefiles(folder, name, doc ? doc->GetPointStore() : nullptr,
                                   app ? app->GetFigures() : nullptr);
    CString text;
    if (ok)
        text.Format(CLoadStr(kWritten), folder.GetString());
    else
        text = CLoadStr(kNotWritten);
    CPrompt prompt(CString(CLoadStr(kTitle)), 4);
    prompt.ShowMessage(text, CString(), nullptr, 594, 628);
    return ok;
}
