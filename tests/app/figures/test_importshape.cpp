// The shapefile importer: shapes and attribute texts into points, figures
// and feature codes, and hostile files refused with their reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../points/Readers.h"
#include "app/figures/Figures.h"
#include "app/figures/ImportShape.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::W;
using kvtest::write_bytes;
namespace fs = std::filesystem;

namespace {

// Writes the highest byte first, so 1 becomes 00 00 00 01. A shapefile uses this order for its
// file code, lengths and record numbers, and the opposite order for nearly all else. Shifting the
// unsigned value keeps the sign bit out of the way.
void Big(std::string& b, std::int32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b += static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF);
}
// Writes the lowest byte first, so 1 becomes 01 00 00 00. The table header uses it for its row
// count as well.
void Little(std::string& b, std::int32_t v)
{
    for (int s = 0; s <= 24; s += 8)
        b += static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF);
}
// Copies the bytes as they lie in memory. The format wants the lowest byte first, so the files are
// right on a machine that stores doubles that way.
void Dbl(std::string& b, double v)
{
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    b.append(bytes, 8);
}

struct Vertex {
    double x, y, z;
};

// A main file of one shape type; each record's content built by the caller.
struct ShapeFile {
    // Goes into the file header. Each record states its own type as well, so a file can hold null
    // shapes among others.
    int type;
    std::vector<std::string> records;

    void point(double x, double y, double z = 0)
    {
        std::string c;
        Little(c, type);
        Dbl(c, x);
        Dbl(c, y);
        // Type 11 adds a height and a measure, which makes its content 36 bytes long against 20
        // for the plain point.
        if (type == 11) {
            Dbl(c, z);
            Dbl(c, 0);
        }
        records.push_back(c);
    }
    // Polyline, polygon or multipoint: parts give the first vertex of each.
    void shape(int recordType, const std::vector<Vertex>& v, std::vector<int> parts = {0})
    {
        std::string c;
        Little(c, recordType);
        // The bounding box is written as zeros, so an import that succeeds with these files has
        // not relied on it.
        for (int i = 0; i < 4; ++i)
            Dbl(c, 0);
        // Multipoints have no parts. Both the part count and the list of first vertices must be
        // left out, or the vertices would be read from the wrong place.
        const bool multi = recordType == 8 || recordType == 18;
        if (!multi) {
            Little(c, static_cast<std::int32_t>(parts.size()));
        }
        Little(c, static_cast<std::int32_t>(v.size()));
        if (!multi)
            for (int p : parts)
                Little(c, p);
        for (const Vertex& p : v) {
            Dbl(c, p.x);
            Dbl(c, p.y);
        }
        // The types with heights keep them apart from the plan coordinates: first the range, two
        // numbers, and then one height for each vertex in the same order.
        if (recordType == 13 || recordType == 15 || recordType == 18) {
            Dbl(c, 0);
            Dbl(c, 0);
            for (const Vertex& p : v)
                Dbl(c, p.z);
            // Measures, which the reader passes over.
            Dbl(c, 0);
            Dbl(c, 0);
            for (size_t i = 0; i < v.size(); ++i)
                Dbl(c, 0);
        }
        records.push_back(c);
    }
    // A null shape is its type, 0, and nothing else. It still takes a record number and so keeps
    // its row in the attribute table.
    void null_shape()
    {
        std::string c;
        Little(c, 0);
        records.push_back(c);
    }
    // Puts the 100 byte header before the records and numbers them from 1. A different code or
    // version makes a file that should be refused.
    std::string bytes(int code = 9994, int version = 1000) const
    {
        std::string body;
        int n = 0;
        for (const std::string& r : records) {
            Big(body, ++n);
            // Lengths are counted in units of two bytes and leave out the record's own 8 byte
            // header. A plain point of 20 bytes gives 10.
            Big(body, static_cast<std::int32_t>(r.size() / 2));
            body += r;
        }
        std::string h;
        Big(h, code);
        for (int i = 0; i < 5; ++i)
            Big(h, 0);
        Big(h, static_cast<std::int32_t>((100 + body.size()) / 2));
        Little(h, version);
        Little(h, type);
        for (int i = 0; i < 8; ++i)
            Dbl(h, 0);
        return h + body;
    }
};

// A dBASE table of character columns; extra: bytes kept between the
// column terminator and the records, counted in the header length.
std::string Table(const std::vector<std::pair<std::string, int>>& columns,
                  const std::vector<std::vector<std::string>>& rows, int extra = 0)
{
    std::string t(1, '\x03');
    t += std::string("\x7E\x01\x01", 3);
    Little(t, static_cast<std::int32_t>(rows.size()));
    // The 1 is the deletion mark that stands before the columns of each row. One column of 20
    // makes rows of 21 bytes.
    int width = 1;
    for (const auto& c : columns)
        width += c.second;
    // 32 bytes of file header, 32 for each column and the terminator, so 65 for one column without
    // extra bytes. The records start at this offset, which is stored in two bytes with the low one
    // first.
    const int header = 32 + 32 * static_cast<int>(columns.size()) + 1 + extra;
    t += static_cast<char>(header & 0xFF);
    t += static_cast<char>(header >> 8);
    t += static_cast<char>(width & 0xFF);
    t += static_cast<char>(width >> 8);
    t.append(20, '\0');
    for (const auto& c : columns) {
        std::string d(32, '\0');
        std::memcpy(d.data(), c.first.data(), std::min<size_t>(c.first.size(), 10));
        d[11] = 'C';
        // The width has one byte, so a column can be 255 wide at most.
        d[16] = static_cast<char>(c.second);
        t += d;
    }
    t += '\x0D';
    t.append(static_cast<size_t>(extra), '\0');
    for (const auto& row : rows) {
        // A blank marks the row as not deleted. Each row needs a value for each column, and the
        // values are cut or padded with blanks to the column width so that the rows stay equally
        // long.
        t += ' ';
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string v = row[i].substr(0, static_cast<size_t>(columns[i].second));
            v.resize(static_cast<size_t>(columns[i].second), ' ');
            t += v;
        }
    }
    t += '\x1A';
    return t;
}

// The importer with the column chosen as a surveyor would pick it.
class Importer : public CImportShape {
public:
    explicit Importer(int column) : m_column(column) {}
    // Counts how often the column was asked for, so a test can tell an import that asked nothing
    // from one that got an answer.
    int asked = 0;

protected:
    int ChooseColumn(const std::vector<CShapeDBFRecordInfo*>&) override
    {
        ++asked;
        return m_column;
    }
    int ConfirmOtherSystem(const CString& text) override
    {
        // Keeps the text for the test to look at and answers with what the test set beforehand.
        // The answer is 0, declined, unless a test changes it.
        otherSystem = text;
        return importOtherSystem;
    }

public:
    CString otherSystem;
    int importOtherSystem = 0;

private:
    int m_column;
};

struct ImportShape : ::testing::Test {
    ExchangeProject project;
    // Built from project, so it has to be declared after it: members are initialised in the order
    // they are declared.
    fs::path shp = project.data / "shapes.shp";
    CString message, error;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    // Writes the file, and the table if there is one, and runs a new importer over them. The files
    // stay in the directory, so a table or a projection file from an earlier call is still there
    // in the next one of the same test.
    int import(const ShapeFile& file, int column = 0, const std::string& table = std::string())
    {
        write_bytes(shp, file.bytes());
        if (!table.empty())
            write_bytes(project.data / "shapes.dbf", table);
        Importer importer(column);
        importer.importOtherSystem = importOtherSystem;
        const int ok = importer.Import(W(shp), &message, &error, nullptr);
        // The importer ends with this function, so what it was asked and told is copied to the
        // fixture first.
        asked = importer.asked;
        otherSystem = importer.otherSystem;
        return ok;
    }
    std::vector<Pnt> points()
    {
        std::vector<Pnt> out;
        for (const auto& [name, point] : project.store()->GetPoints()->GetPointCollection()) {
            Pnt p;
            point->getPnt(&p);
            out.push_back(p);
        }
        return out;
    }
    CString summary(int shapes, const wchar_t* type, int count, bool cancelled = false)
    {
        CString s;
        // 15651 for many shapes and points; one shape, one point or one of
        // each has its own text.
        const UINT id = shapes == 1 ? (count == 1 ? 37658 : 37656) : (count == 1 ? 37657 : 15651);
        s.Format(CLoadStr(id), cancelled ? CString(CLoadStr(15650)).GetString() : L"", shapes, type, count);
        return s;
    }
    int asked = 0;
    CString otherSystem;
    int importOtherSystem = 0;
};

}  // namespace

// A shape with a coordinate that is no finite number (NaN, an infinity, in
// plan or in height) is left out whole, and the summary names its record;
// the shapes around it are imported.
TEST_F(ImportShape, ShapesWithoutFiniteCoordinatesAreLeftOutByRecord)
{
    const double nan = std::nan(""), inf = INFINITY;
    ShapeFile lines{13, {}};
    // Records 1 and 4 are sound, with 2 and 3 vertices. Record 2 is broken in plan and record 3 in
    // height, so 5 points are expected and "2, 3" is named as left out.
    lines.shape(13, {{0, 0, 1}, {10, 0, 2}});
    lines.shape(13, {{0, 5, 1}, {nan, 5, 2}});
    lines.shape(13, {{0, 9, 1}, {10, 9, -inf}});
    lines.shape(13, {{20, 0, 1}, {30, 0, 2}, {30, 10, 3}});
    ASSERT_EQ(import(lines), 1) << error.ToUtf8();
    CString left;
    left.Format(CLoadStr(38170), 2, L"2, 3");
    EXPECT_EQ(message, summary(2, L"POLYLINEZ", 5) + L"\r\n" + left);
    ASSERT_EQ(points().size(), 5u);
    for (const Pnt& p : points()) {
        EXPECT_TRUE(std::isfinite(p.easting) && std::isfinite(p.northing) && std::isfinite(p.elevation));
        // The broken shapes lie at northings 5 and 9 and the kept ones at 0 and 10. A point at 5
        // or 9 would mean that the good vertex of a broken shape had been stored.
        EXPECT_TRUE(p.northing == 0 || p.northing == 10) << p.northing;
    }
    ShapeFile one{11, {}};
    one.point(inf, 5000, 1);
    one.point(1000, 5000, 2);
    ASSERT_EQ(import(one), 1) << error.ToUtf8();
    // One shape left out has a text of its own. The project still holds the 5 points from before,
    // so the new one makes 6.
    left.Format(CLoadStr(38171), 1, L"1");
    EXPECT_EQ(message, summary(1, L"POINTZ", 1) + L"\r\n" + left);
    EXPECT_EQ(points().size(), 6u);
}

// A layer whose ".prj" (written here by the projection library's own tool)
// names another system than the project's is told before anything is
// stored: declined, nothing is; accepted, the shapes are. One that names
// the project's system asks nothing.
TEST_F(ImportShape, APrjOfAnotherSystemIsToldBeforeAnythingIsStored)
{
    if (!kvtest::has_program("projinfo"))
        GTEST_SKIP() << "the projection library's projinfo is not installed";
    project.app().SetCoordSysName(L"UTM83-11");
    auto prj = [](const char* code) {
        std::string wkt = kvtest::shell(std::string("projinfo -q -o WKT1_ESRI --single-line ") + code);
        // The tool ends its output with a line break, which is taken off so that the file holds
        // the definition alone.
        while (!wkt.empty() && (wkt.back() == '\n' || wkt.back() == '\r'))
            wkt.pop_back();
        return wkt;
    };
    ShapeFile f{1, {}};
    f.point(500000, 4000000);
    write_bytes(project.data / "shapes.prj", prj("EPSG:26911"));
    ASSERT_EQ(import(f), 1) << error.ToUtf8();
    // EPSG:26911 is NAD83 / UTM zone 11N, the system the project is set to, so the question must
    // not be put. EPSG:2193 below is NZGD2000 and has to raise it.
    EXPECT_TRUE(otherSystem.IsEmpty()) << otherSystem.ToUtf8();
    EXPECT_EQ(points().size(), 1u);

    write_bytes(project.data / "shapes.prj", prj("EPSG:2193"));
    // The answer is still 0 here, so the import ends with its own error text and the point count
    // stays at 1.
    EXPECT_EQ(import(f), 0);
    EXPECT_GE(otherSystem.Find(L"NZGD2000"), 0) << otherSystem.ToUtf8();
    EXPECT_GE(otherSystem.Find(L"UTM zone 11N"), 0) << otherSystem.ToUtf8();
    EXPECT_EQ(error, CString(CLoadStr(38175)));
    EXPECT_EQ(points().size(), 1u);
    importOtherSystem = 1;
    ASSERT_EQ(import(f), 1) << error.ToUtf8();
    EXPECT_EQ(points().size(), 2u);
    project.app().SetCoordSysName(CString());
}

TEST_F(ImportShape, PointTypesAndTheirElevations)
{
    const struct {
        int type;
        double z;
        double expected;
    } cases[] = {{1, 0, 0.0}, {11, 12.5, 12.5}};
    for (const auto& c : cases) {
        ShapeFile f{c.type, {}};
        f.point(1000, 5000, c.z);
        ASSERT_EQ(import(f), 1) << error.ToUtf8();
        EXPECT_EQ(message, summary(1, c.type == 1 ? L"POINT" : L"POINTZ", 1));
    }
    const std::vector<Pnt> all = points();
    ASSERT_EQ(all.size(), 2u);
    for (const Pnt& p : all) {
        EXPECT_DOUBLE_EQ(p.easting, 1000.0);
        EXPECT_DOUBLE_EQ(p.northing, 5000.0);
    }
    ShapeFile multi{8, {}};
    multi.shape(8, {{1, 2, 0}, {3, 4, 0}});
    ASSERT_EQ(import(multi), 1);
    EXPECT_EQ(message, summary(1, L"MULTIPOINT", 2));
    // Two single points and the two vertices of the multipoint, all in the same project.
    EXPECT_EQ(points().size(), 4u);
    for (const Pnt& p : points()) {
        // Picks out the two multipoint vertices at eastings 1 and 3, since the single points lie
        // at 1000. Type 8 carries no heights, so theirs must be undefined and not zero.
        if (p.easting < 10) {
            EXPECT_FALSE(defined(p.elevation));
        }
    }
}

TEST_F(ImportShape, PolygonClosesOnItsFirstVertexAndTakesItsText)
{
    ShapeFile f{15, {}};
    f.shape(15, {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 0, 1}});
    ASSERT_EQ(import(f, 0, Table({{"KIND", 20}}, {{"Parking Lot"}})), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(message, summary(1, L"POLYGONZ", 4));
    // The summary counts the four vertices of the record, but the last repeats the first and
    // shares its point, so three points are stored.
    EXPECT_EQ(points().size(), 3u);
    FigInfo* figure = project.app().GetFigures()->GetFirstFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->name, L"Parking Lot");
    EXPECT_EQ(figure->closed, 1);
    ASSERT_NE(figure->fc, nullptr);
    EXPECT_EQ(figure->fc->code, L"Parking Lot");
    for (const Pnt& p : points())
        EXPECT_EQ(p.GetDesc(), L"Parking Lot");
}

TEST_F(ImportShape, MultiPartPolylineIsOneFigureAndNullShapesKeepTheirRow)
{
    ShapeFile f{3, {}};
    // The second part starts at vertex 2, so the vertices pair up as 0, 1 and 2, 3. Both parts go
    // into one figure of four nodes, which with the two of the last shape makes 6.
    f.shape(3, {{0, 0, 0}, {1, 0, 0}, {5, 5, 0}, {6, 5, 0}}, {0, 2});
    f.null_shape();
    f.shape(3, {{20, 0, 0}, {21, 0, 0}});
    ASSERT_EQ(import(f, 0, Table({{"CODE", 10}}, {{"A"}, {"B"}, {"A"}})), 1);
    EXPECT_EQ(message, summary(2, L"POLYLINE", 6));
    int figures = 0, nodes = 0;
    std::vector<FeatureControl*> codesUsed;
    for (FigInfo* fig = project.app().GetFigures()->GetFirstFigure(); fig; fig = fig->next) {
        ++figures;
        codesUsed.push_back(fig->fc);
        nodes += project.app().GetFigures()->CountNodes(fig);
        // The third record pairs with the third row, not the second.
        ASSERT_NE(fig->fc, nullptr);
        EXPECT_EQ(fig->fc->code, L"A");
    }
    EXPECT_EQ(figures, 2);
    EXPECT_EQ(nodes, 6);
    // Both A shapes share the one code made for A.
    ASSERT_EQ(codesUsed.size(), 2u);
    EXPECT_EQ(codesUsed[0], codesUsed[1]);
    EXPECT_EQ(project.app().GetFeatureCodeDoc()->FindCode(L"A"), codesUsed[0]);
    // The codes made are in the project's list once, after its header.
    const std::string list = kvtest::read_bytes(project.dir / "Site_automap.csv");
    // The text up to the first line break is the header and is skipped. B is listed although its
    // row belongs to the null shape and no figure uses it, and A appears once for two shapes.
    EXPECT_EQ(list.substr(list.find('\n') + 1), "A,A\nB,B\n");
}

TEST_F(ImportShape, TextsThatCannotBeCodesAndLongTexts)
{
    const std::string sixty(60, 'x');
    ShapeFile f{1, {}};
    f.point(1, 1);
    f.point(2, 2);
    // Column 1 is NOTE. The first text contains a comma, which separates the fields of the code
    // list, and the second is longer than both a code and a description may be.
    ASSERT_EQ(import(f, 1, Table({{"ID", 4}, {"NOTE", 80}}, {{"1", "a,b"}, {"2", sixty}})), 1);
    CEdFcfDoc* codes = project.app().GetFeatureCodeDoc();
    EXPECT_EQ(codes->FindCode(L"a,b"), nullptr);
    // A code takes the first 50 of the 60 characters, while the description of the point takes 32,
    // so the two are cut at different places.
    ASSERT_NE(codes->FindCode(CString(std::wstring(50, L'x').c_str())), nullptr);
    // The long text is stored as the point table holds it, its first 32
    // characters, in the point as in the table, and the summary says so.
    bool sawLong = false;
    for (const Pnt& p : points()) {
        EXPECT_LE(p.GetDesc().GetLength(), 32);
        if (p.GetDesc() == CString(std::wstring(32, L'x').c_str()))
            sawLong = true;
    }
    EXPECT_TRUE(sawLong);
    CString cut;
    // One text was cut, to 32 characters. The text "a,b" is no code but fits as a description, so
    // it does not count.
    cut.Format(CLoadStr(37646), 1, 32);
    EXPECT_EQ(message, summary(2, L"POINT", 2) + L"\r\n" + cut);
}

TEST_F(ImportShape, PointsOfTheJobAreNeverReplaced)
{
    ASSERT_EQ(project.store_point(L"1", 7, 7, 7, L"control"), 1);
    ShapeFile f{1, {}};
    f.point(1, 1);
    ASSERT_EQ(import(f, 0), 1);
    Pnt kept;
    // The imported point has to take another name, because 1 is in use. The old point keeps its
    // northing of 7 and the store ends with two.
    ASSERT_EQ(project.store()->ReadPoint(&kept, L"1"), 1);
    EXPECT_DOUBLE_EQ(kept.northing, 7.0);
    EXPECT_EQ(points().size(), 2u);
}

TEST_F(ImportShape, RecordsStartWhereTheTableHeaderSays)
{
    ShapeFile f{1, {}};
    f.point(1, 1);
    // The header length becomes 32 + 32 + 1 + 263 = 328. A reader that took the rows to start
    // right after the column list, at 65, would find zero bytes instead of "valve".
    ASSERT_EQ(import(f, 0, Table({{"NAME", 8}}, {{"valve"}}, 263)), 1);
    EXPECT_EQ(points().at(0).GetDesc(), L"valve");
}

TEST_F(ImportShape, NoTableMeansNoQuestion)
{
    ShapeFile f{1, {}};
    f.point(1, 1);
    ASSERT_EQ(import(f, 0), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(points().at(0).GetDesc(), L"");
}

TEST_F(ImportShape, RefusedFiles)
{
    // A known but unsupported type is refused with its name in the text. An unknown type, a wrong
    // code or version, and a header cut to 60 of its 100 bytes share the general one.
    const struct {
        std::string bytes;
        std::string what;
        CString error;
    } cases[] = {
        {ShapeFile{25, {}}.bytes(), "measured polygons", [] {
             CString s;
             s.Format(CLoadStr(15647), L"POLYGONM");
             return s;
         }()},
        {ShapeFile{2, {}}.bytes(), "unknown type", CString(CLoadStr(15646))},
        {ShapeFile{1, {}}.bytes(9993), "wrong code", CString(CLoadStr(15646))},
        {ShapeFile{1, {}}.bytes(9994, 999), "wrong version", CString(CLoadStr(15646))},
        {ShapeFile{1, {}}.bytes().substr(0, 60), "short header", CString(CLoadStr(15646))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(shp, c.bytes);
        Importer importer(-1);
        EXPECT_EQ(importer.Import(W(shp), &message, &error, nullptr), 0);
        EXPECT_EQ(error, c.error);
    }
    Importer importer(-1);
    // A file that does not exist has its own text, so it can be told from one that was opened and
    // refused.
    EXPECT_EQ(importer.Import(W(project.data / "none.shp"), &message, &error, nullptr), 0);
    EXPECT_EQ(error, CLoadStr(15645));
}

TEST_F(ImportShape, DamagedRecordsStopWithWhatWasStoredKept)
{
    ShapeFile f{3, {}};
    f.shape(3, {{0, 0, 0}, {1, 0, 0}});
    f.shape(3, {{5, 5, 0}, {6, 6, 0}, {7, 7, 0}});
    std::string bytes = f.bytes();
    // Cut inside the second record's vertices; then a vertex count that
    // claims far more than any file holds.
    for (const std::string& damaged : {bytes.substr(0, bytes.size() - 20), [&] {
             // The second record's content starts after the file header, a record header, the
             // first content of 80 bytes and another record header, at 196. Its vertex count
             // follows the type, the box and the part count, 40 bytes further on. The bytes set
             // here make it 2130706559.
             std::string b = bytes;
             const size_t second = 100 + 8 + f.records[0].size() + 8;
             b[second + 4 + 32 + 4] = '\x7F';
             b[second + 4 + 32 + 7] = '\x7F';
             return b;
         }(), [&] {
             // A count below the limit that the file cannot hold either.
             std::string b = bytes;
             const size_t second = 100 + 8 + f.records[0].size() + 8;
             b[second + 4 + 32 + 4] = '\x00';
             b[second + 4 + 32 + 5] = '\x00';
             b[second + 4 + 32 + 6] = '\x10';
             // The four bytes read as 00 10 00 00 from the top, 1048576 vertices. At 16 bytes each
             // they would need 16 MB, far more than the file has, so the count must be held
             // against the bytes that are left.
             b[second + 4 + 32 + 7] = '\x00';
             return b;
         }()}) {
        write_bytes(shp, damaged);
        Importer importer(-1);
        EXPECT_EQ(importer.Import(W(shp), &message, &error, nullptr), 0);
        EXPECT_EQ(error, CLoadStr(15649));
    }
    // The first shape is whole in all three files and comes before the damage, so its two points
    // stay even though the import reports failure.
    EXPECT_GE(points().size(), 2u);
}

TEST_F(ImportShape, ColumnDialogOffersTheColumnsAndCancelStopsTheImport)
{
    ShapeFile f{1, {}};
    f.point(1, 1);
    write_bytes(shp, f.bytes());
    write_bytes(project.data / "shapes.dbf", Table({{"NAME", 8}, {"TYPE", 4}}, {{"hydrant", "W"}}));
    std::vector<CString> offered;
    // The handler is set before Import is called, because the dialog runs inside that call and has
    // to be answered there.
    project.session().on<CImportShapeDlg>([&](WindowDriver& d) {
        EXPECT_NE(d.text(CImportShapeDlg::IDC_IS_TEXT).Find(L"POINT"), -1);
        auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(d.item(CImportShapeDlg::IDC_IS_COLUMN)));
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            offered.push_back(text);
        }
        d.click(IDCANCEL);
    });
    CImportShape importer;
    EXPECT_EQ(importer.Import(W(shp), &message, &error, nullptr), 0);
    EXPECT_EQ(error, CLoadStr(15648));
    // One entry that is no column, text 15644, stands before the table's columns. A position in
    // the list is therefore one more than the column's index.
    EXPECT_EQ(offered, (std::vector<CString>{CString(CLoadStr(15644)), L"NAME", L"TYPE"}));
    // The column is chosen before anything is stored, so cancelling leaves the project empty.
    EXPECT_TRUE(points().empty());

    project.session().on<CImportShapeDlg>([&](WindowDriver& d) {
        d.choose(CImportShapeDlg::IDC_IS_COLUMN, L"NAME");
        d.click(IDOK);
    });
    // The same importer object runs again after a cancelled import, so nothing of the first run
    // may get in the way of the second.
    EXPECT_EQ(importer.Import(W(shp), &message, &error, nullptr), 1);
    EXPECT_EQ(points().at(0).GetDesc(), L"hydrant");
}
