// The shapefile importer.
#include "app/figures/ImportShape.h"

#include <proj.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "framework/DDX.h"
#include "kits/CProgressWnd.h"
#include "nvmap/nvmap.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {

// Turns a shapefile into job points and, for lines and polygons, figures. Import runs in a fixed
// order: main header, attribute texts from the dbf table, coordinate system check against the prj
// file, then the shape records one by one. Nothing is stored before the column choice and the
// system question are settled. m_mainRead follows the byte position in the main file and serves
// the progress bar, the size checks and the seek to the next record. StoreShapePoint is the one
// place where points enter the job, and points stored before a failure or a cancel stay there.
constexpr UINT kNotOpened = 15645;
constexpr UINT kBadHeader = 15646;
constexpr UINT kNotImported = 15647;
constexpr UINT kColumnCancelled = 15648;
constexpr UINT kBadRecord = 15649;
constexpr UINT kCancelledNote = 15650;
constexpr UINT kSummary = 15651;
// The summary for one shape, for one point, and for one of each.
constexpr UINT kSummaryOneShape = 37656, kSummaryOnePoint = 37657, kSummaryOneOfEach = 37658;
constexpr UINT kTextsCut = 37645;
constexpr UINT kTextCut = 37646;
constexpr UINT kReading = 15652;
constexpr UINT kDialogTitle = 15642;
constexpr UINT kDialogText = 15643;
constexpr UINT kNoColumn = 15644;
// Shapes left out, the ".prj" of another system.
constexpr UINT kNotFiniteShapes = 38170, kNotFiniteShape = 38171, kAndMore = 38172, kPrjOtherSystem = 38173,
               kPrjNoProjectSystem = 38174, kOtherSystemStopped = 38175;
// The summary lists at most this many record numbers of shapes left out and gives the rest as a
// count.
constexpr size_t kRecordsNamed = 10;
constexpr int kLineCommand = 2332;
// The progress window is updated, and its cancel button looked at, only after more than this many
// bytes since the last update.
constexpr int kProgressBytes = 1000;
constexpr int kCodeChars = 50;

struct TypeName {
    int type;
    const wchar_t* name;
};
// Serves both for names and for deciding which header types are known. It holds more types than
// IsImportedType accepts, so a file of measured shapes is told that its type is not imported and
// not that its header is bad.
const TypeName kTypeNames[] = {{1, L"POINT"},        {3, L"POLYLINE"},     {5, L"POLYGON"},  {8, L"MULTIPOINT"},
                               {11, L"POINTZ"},      {13, L"POLYLINEZ"},   {15, L"POLYGONZ"}, {18, L"MULTIPOINTZ"},
                               {21, L"POINTM"},      {23, L"POLYLINEM"},   {25, L"POLYGONM"}, {28, L"MULTIPOINTM"},
                               {31, L"MULTIPATCH"}};

// A short read is a failure, and the counter then stays as it was. The counter may be null.
bool ReadBytes(FILE* file, void* out, size_t bytes, long* counter)
{
    if (std::fread(out, 1, bytes, file) != bytes)
        return false;
    if (counter)
        *counter += static_cast<long>(bytes);
    return true;
}

// Highest byte first, put together by shifts so that the byte order of the machine does not
// matter: 00 00 27 0A gives 9994. The header's file code and length and the record headers are
// stored this way.
bool ReadBig32(FILE* file, std::int32_t& value, long* counter)
{
    unsigned char b[4];
    if (!ReadBytes(file, b, 4, counter))
        return false;
    value = static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                      (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]));
    return true;
}

// Lowest byte first: E8 03 00 00 gives 1000.
bool ReadLittle32(FILE* file, std::int32_t& value, long* counter)
{
    unsigned char b[4];
    if (!ReadBytes(file, b, 4, counter))
        return false;
    value = static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                                      (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24));
    return true;
}

bool ReadDouble(FILE* file, double& value, long* counter)
{
    unsigned char b[8];
    if (!ReadBytes(file, b, 8, counter))
        return false;
    // The loop starts at the last byte, which is the highest. The finished bit pattern is copied
    // with memcpy because reading it through a double pointer would break the aliasing rules.
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

// Zero or fewer bytes is a success that moves nothing. Seeking beyond the end of a file normally
// succeeds as well, so a file cut short is noticed by the next read and not here.
bool Skip(FILE* file, long bytes, long* counter)
{
    if (bytes <= 0)
        return true;
    if (std::fseek(file, bytes, SEEK_CUR) != 0)
        return false;
    if (counter)
        *counter += bytes;
    return true;
}

bool IsZType(int type) { return type == 11 || type == 13 || type == 15 || type == 18; }

// Line, ring and point-set records lay out their coordinates alike; they only
// differ in what a point without a stored elevation gets (noZ).
bool ReadCoordinates(FILE* file, int type, int count, double noZ, std::vector<double>& xy, std::vector<double>& z,
                     long* counter)
{
    // Point i lies at xy[2 * i] and xy[2 * i + 1]. The count is turned into a size here, so the
    // caller must have rejected negative and oversized counts first, as ReadPoly and
    // ReadMultiPoint do.
    xy.assign(static_cast<size_t>(count) * 2, 0.0);
    for (double& v : xy)
        if (!ReadDouble(file, v, counter))
            return false;
    z.assign(static_cast<size_t>(count), noZ);
    if (IsZType(type)) {
        // The Z values are preceded by their minimum and maximum, two doubles that are not needed.
        if (!Skip(file, 16, counter))
            return false;
        for (double& v : z)
            if (!ReadDouble(file, v, counter))
                return false;
    }
    return true;
}

}  // namespace

CImportShape::CImportShape() { Reset(); }

CImportShape::~CImportShape() = default;

// Import calls this first, so that counts, positions and the list of shapes left out do not carry
// over from an earlier run of the same object.
void CImportShape::Reset()
{
    m_shapeType = m_fileCode = m_version = 0;
    for (int i = 0; i < 4; ++i) {
        m_bounds[i] = FLT_MAX;
        m_bounds[i + 4] = FLT_MIN;
    }
    m_mainRead = m_lastProgress = m_tableRead = 0;
    m_fileSize = 0;
    m_tableRecords = 0;
    m_points = 0;
    m_cut = 0;
    m_cancelled = 0;
    m_record = 0;
    m_notFinite.clear();
    m_leftOut = false;
}

CString CImportShape::ShapeTypeName(int type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return t.name;
    return L"NULL SHAPE";
}

// The types whose records ReadShapeRecord can store; the two lists have to agree. The measured
// types and the multipatch are missing from both.
int CImportShape::IsImportedType(int type)
{
    switch (type) {
    case 1:
    case 3:
    case 5:
    case 8:
    case 11:
    case 13:
    case 15:
    case 18:
        return 1;
    default:
        return 0;
    }
}

int CImportShape::IsKnownType(int type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return 1;
    return 0;
}

// Returns 1 only for the right file code, version and a known type. The fields read add up to 4 +
// 20 + 4 + 4 + 4 + 64 = 100 bytes, so m_mainRead ends at 100, where the first record begins.
int CImportShape::ReadHeader(FILE* file)
{
    std::int32_t code = 0, length = 0, version = 0, type = 0;
    if (!ReadBig32(file, code, &m_mainRead) || !Skip(file, 20, &m_mainRead) || !ReadBig32(file, length, &m_mainRead) ||
        !ReadLittle32(file, version, &m_mainRead) || !ReadLittle32(file, type, &m_mainRead))
        return 0;
    m_fileCode = code;
    m_version = version;
    m_shapeType = type;
    // The file orders the box Xmin, Ymin, Xmax, Ymax, Zmin, Zmax, Mmin, Mmax.
    const int order[8] = {0, 1, 4, 5, 2, 6, 3, 7};
    // The mapping puts the four minimums X, Y, Z, M into m_bounds[0] to [3] and the matching
    // maximums into [4] to [7], so a maximum sits four places behind its minimum.
    for (int i = 0; i < 8; ++i)
        if (!ReadDouble(file, m_bounds[order[i]], &m_mainRead))
            return 0;
    return code == 9994 && version == 1000 && IsKnownType(type) ? 1 : 0;
}

// Returns 0 at the normal end of the file as well as on a cancel; m_cancelled tells them apart.
// The length it hands back counts 16-bit words, not bytes.
int CImportShape::ReadRecordHeader(FILE* file, int* contentWords, CProgressWnd* progress)
{
    if (progress && m_mainRead - m_lastProgress > kProgressBytes) {
        progress->SetPos(static_cast<int>(m_mainRead));
        progress->PeekAndPump();
        m_lastProgress = m_mainRead;
        if (progress->Cancelled()) {
            m_cancelled = 1;
            return 0;
        }
    }
    std::int32_t number = 0, length = 0;
    if (!ReadBig32(file, number, &m_mainRead) || !ReadBig32(file, length, &m_mainRead))
        return 0;
    *contentWords = length;
    return 1;
}

// Returns -2 when the dialog is cancelled, which stops the whole import. Import reads texts only
// for a result of 0 or more, and ReadTableRecord takes that as the index into columns.
int CImportShape::ChooseColumn(const std::vector<CShapeDBFRecordInfo*>& columns)
{
    CImportShapeDlg dialog;
    dialog.Init(&columns, ShapeTypeName(m_shapeType));
    if (dialog.DoModal() != IDOK)
        return -2;
    return dialog.GetSelectedField();
}

// Fills columns with objects that the caller must delete, also when 0 is returned, since some may
// have been added before the failure. On success the file stands at the first table record.
int CImportShape::ReadTableHeader(FILE* file, std::vector<CShapeDBFRecordInfo*>& columns)
{
    unsigned char header[32];
    if (!ReadBytes(file, header, sizeof(header), &m_tableRead))
        return 0;
    m_tableRecords = static_cast<int>(std::uint32_t(header[4]) | (std::uint32_t(header[5]) << 8) |
                                      (std::uint32_t(header[6]) << 16) | (std::uint32_t(header[7]) << 24));
    // At most 255 columns of 32 bytes fit a header of 64 KB.
    for (int n = 0; n < 255; ++n) {
        // The first byte is read alone because it is either the terminator 0x0D or the first
        // letter of a column name; the other 31 bytes of a column follow only in the second case.
        unsigned char first = 0;
        if (!ReadBytes(file, &first, 1, &m_tableRead))
            return 0;
        if (first == 0x0D) {
            // Some writers keep more after the terminator (a FoxPro table's
            // back link); the records start where the header says.
            const long headerLength = static_cast<long>(std::uint32_t(header[8]) | (std::uint32_t(header[9]) << 8));
            // Three columns take 32 + 3 * 32 + 1 = 129 bytes. If the header gives a greater
            // length, the difference is skipped; if not, the file already stands at the records.
            return headerLength > m_tableRead ? (Skip(file, headerLength - m_tableRead, &m_tableRead) ? 1 : 0) : 1;
        }
        unsigned char rest[31];
        if (!ReadBytes(file, rest, sizeof(rest), &m_tableRead))
            return 0;
        // A name takes up to 11 bytes and need not end in a zero, so the twelfth byte of the
        // buffer and strnlen limit it.
        char name[12] = {};
        name[0] = static_cast<char>(first);
        std::memcpy(name + 1, rest, 10);
        auto* info = new CShapeDBFRecordInfo;
        info->fieldName = kv::ansi_to_wstring(std::string(name, strnlen(name, 11))).c_str();
        // rest begins at the column's second byte, so its indexes are one lower than the offsets
        // in the 32-byte entry: the type at offset 11 is rest[10] and the length at offset 16 is
        // rest[15].
        info->fieldType = kv::ansi_to_wstring(std::string(1, static_cast<char>(rest[10]))).c_str();
        info->fieldLength = rest[15];
        columns.push_back(info);
    }
    return 0;
}

int CImportShape::ReadTableRecord(FILE* file, const std::vector<CShapeDBFRecordInfo*>& columns, int chosen,
                                  CString& value)
{
    // Each row begins with a flag byte, and 0x1A marks the end of the table. A row flagged as
    // deleted is still returned, which keeps row n paired with shape n.
    unsigned char flag = 0;
    if (!ReadBytes(file, &flag, 1, &m_tableRead) || flag == 0x1A)
        return 0;
    value.Empty();
    std::string bytes;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Columns that were not chosen are read too, because that is what moves the file on to the
        // next row.
        bytes.assign(static_cast<size_t>(columns[i]->fieldLength), '\0');
        if (!bytes.empty() && !ReadBytes(file, bytes.data(), bytes.size(), &m_tableRead))
            return 0;
        if (static_cast<int>(i) == chosen) {
            // Going through c_str() ends the text at the first zero byte, so zero padding does not
            // get into the value; Trim then removes the blanks that fill the column.
            value = kv::ansi_to_wstring(std::string(bytes.c_str())).c_str();
            value.Trim();
        }
    }
    return 1;
}

// Stores one point and, where figure is given, adds it to that figure. *figure starts as null and
// takes what AddPoint returns, so the following vertices continue the same figure. Returns 0 when
// there is no point store or the point is refused, and the caller then ends the import.
int CImportShape::StoreShapePoint(double x, double y, double z, const CString& text, FeatureControl* code,
                                  FigInfo** figure)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!store)
        return 0;
    // The next free name from the setup manager's next identifier on: an
    // imported shape never replaces a point the job already holds.
    if (m_nextName.IsEmpty()) {
        CSetupManager* setup = app->GetSetupManager();
        m_nextName = setup ? setup->GetNextPointId() : CString();
        if (m_nextName.IsEmpty())
            m_nextName = L"1";
    }
    // The name just used becomes the start of the next search, so a long import does not begin
    // again at the first name for each point.
    m_nextName = store->GetUnusedName(m_nextName);
    Pnt pnt;
    pnt.SetIdTxt(m_nextName);
    pnt.easting = x;
    pnt.northing = y;
    pnt.elevation = z;
    pnt.SetDesc(text.Left(Pnt::DESC_MAX));
    CCgPointDBKV* table = store->GetPoints() ? store->GetPoints()->GetTable() : nullptr;
    // The table only keeps a running total of cut texts, so comparing it before and after the
    // store shows whether this point's text was cut.
    const long cutBefore = table ? table->GetCutTextCount() : 0;
    if (!store->StorePoint(&pnt, 1, 0, crds_roleNull(), crds_dtmNull(), 0, 0, 0, 0, 1))
        return 0;
    // An attribute text longer than the table's description is stored cut,
    // and the summary says how many were.
    if (table && table->GetCutTextCount() != cutBefore)
        ++m_cut;
    if (figure) {
        if (CFigures* figures = app->GetFigures())
            *figure = figures->AddPoint(&pnt, kLineCommand, code, *figure, 0, 0);
    }
    return 1;
}

// Compares a size claimed by a record with the bytes left in the file, so that a damaged count is
// refused before memory is set aside for it.
int CImportShape::Fits(long long bytes) const { return bytes <= m_fileSize - m_mainRead ? 1 : 0; }

// One infinite or NaN coordinate leaves out the whole shape, so no partial figure arises. The
// readers call this after reading a shape's coordinates and before storing the first point, and
// return 1 so that the import goes on.
bool CImportShape::LeaveOutUnlessFinite(const std::vector<double>& xy, const std::vector<double>& z)
{
    // An unset elevation is no value, not a broken one.
    const bool finite = std::all_of(xy.begin(), xy.end(), [](double v) { return std::isfinite(v); }) &&
                        std::all_of(z.begin(), z.end(), [](double v) { return std::isfinite(v); });
    if (finite)
        return false;
    m_notFinite.push_back(m_record);
    m_leftOut = true;
    return true;
}

int CImportShape::ReadPoint(FILE* file, int type, const CString& text)
{
    double x = 0, y = 0, z = 0.0, m = 0;
    if (!ReadDouble(file, x, &m_mainRead) || !ReadDouble(file, y, &m_mainRead))
        return 0;
    // A Z point carries its elevation and then a measure, which is read and not used. For a type
    // without Z the elevation stays 0.0.
    if (IsZType(type) && (!ReadDouble(file, z, &m_mainRead) || !ReadDouble(file, m, &m_mainRead)))
        return 0;
    if (LeaveOutUnlessFinite({x, y}, {z}))
        return 1;
    if (!StoreShapePoint(x, y, z, text, nullptr, nullptr))
        return 0;
    ++m_points;
    return 1;
}

// Stores the vertices of a line or ring as points joined in one figure. A count of zero or less is
// not an error and stores nothing, while a count too large for the file returns 0.
int CImportShape::ReadPoly(FILE* file, int type, const CString& text, FeatureControl* code, bool polygon)
{
    std::int32_t parts = 0, count = 0;
    if (!Skip(file, 32, &m_mainRead) || !ReadLittle32(file, parts, &m_mainRead) ||
        !ReadLittle32(file, count, &m_mainRead))
        return 0;
    // A part takes 4 bytes and a vertex 16. One part and 100000 vertices need 1600004 bytes still
    // unread, or the record is refused. The sum is done in long long so that large counts do not
    // overflow it.
    if (parts < 0 || parts > kMaxCount || count > kMaxCount || !Fits(4LL * parts + 16LL * count))
        return 0;
    if (!Skip(file, 4L * parts, &m_mainRead))
        return 0;
    if (count <= 0)
        return 1;
    std::vector<double> xy, z;
    if (!ReadCoordinates(file, type, count, 0.0, xy, z, &m_mainRead))
        return 0;
    if (LeaveOutUnlessFinite(xy, z))
        return 1;
    FigInfo* figure = nullptr;
    // A polygon's last vertex repeats its first, so it is not stored again: a square of five
    // vertices gives four points, and CloseFigure adds the closing node from the first one.
    const int stored = polygon ? count - 1 : count;
    for (int i = 0; i < count; ++i) {
        if (i < stored && !StoreShapePoint(xy[2 * i], xy[2 * i + 1], z[i], text, code, &figure))
            return 0;
        ++m_points;
    }
    // The figure is still null when there is no figure store or the ring has a single vertex.
    if (polygon && figure) {
        if (!text.IsEmpty())
            figure->name = text;
        // A ring closes on its first vertex; the store refuses (and says
        // so) when fewer than three vertices were stored.
        if (CFigures* figures = dynamic_cast<CKestrovaApp*>(AfxGetApp())->GetFigures()) {
            figures->CloseFigure(figure);
            // The records carry the name given after they were first written.
            figures->WriteFigure(figure);
        }
    }
    return 1;
}

// Stores separate points without a code or a figure. Where the type has no Z the elevation is left
// unset, while ReadPoly uses 0.0.
int CImportShape::ReadMultiPoint(FILE* file, int type, const CString& text)
{
    std::int32_t count = 0;
    if (!Skip(file, 32, &m_mainRead) || !ReadLittle32(file, count, &m_mainRead))
        return 0;
    if (count > kMaxCount || !Fits(16LL * count))
        return 0;
    if (count <= 0)
        return 1;
    std::vector<double> xy, z;
    if (!ReadCoordinates(file, type, count, UNSET_VALUE, xy, z, &m_mainRead))
        return 0;
    if (LeaveOutUnlessFinite(xy, z))
        return 1;
    for (int i = 0; i < count; ++i) {
        if (!StoreShapePoint(xy[2 * i], xy[2 * i + 1], z[i], text, nullptr, nullptr))
            return 0;
        ++m_points;
    }
    return 1;
}

// Picks the reader by the record's own type. A type without a reader returns 1, so a null shape
// within the file is passed over and does not end the import. The type is handed back because
// Import counts only shapes of an imported type.
int CImportShape::ReadShapeRecord(FILE* file, const CString& text, FeatureControl* code, int* recordType)
{
    std::int32_t type = 0;
    if (!ReadLittle32(file, type, &m_mainRead))
        return 0;
    *recordType = type;
    // Whether Z values follow is the file's type, as the header gives it.
    const int fileType = m_shapeType;
    switch (type) {
    case 1:
    case 11:
        return ReadPoint(file, fileType, text);
    case 3:
    case 13:
        return ReadPoly(file, fileType, text, code, false);
    case 5:
    case 15:
        return ReadPoly(file, fileType, text, code, true);
    case 8:
    case 18:
        return ReadMultiPoint(file, fileType, text);
    default:
        return 1;
    }
}

// Returns 1 when the records were read to the end or the user cancelled, with a summary in
// message, and 0 with a text in error otherwise. message, error and progress may each be null.
int CImportShape::Import(const CString& path, CString* message, CString* error, CProgressWnd* progress)
{
    Reset();
    auto setError = [error](const CString& text) {
        if (error)
            *error = text;
        return 0;
    };
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return setError(CString(CLoadStr(kNotOpened)));
    if (!ReadHeader(file)) {
        std::fclose(file);
        return setError(CString(CLoadStr(kBadHeader)));
    }
    // Measuring the size moves the file position, so it is put back to the first record
    // afterwards. Fits depends on m_fileSize, which must be set before any shape is read.
    std::fseek(file, 0, SEEK_END);
    m_fileSize = std::ftell(file);
    std::fseek(file, m_mainRead, SEEK_SET);
    if (progress) {
        const long size = m_fileSize;
        progress->SetPos(0);
        // An upper limit of at least 1 keeps the range from being empty.
        progress->SetRange(0, size > 0 ? static_cast<int>(size) : 1, 1);
        progress->SetText(CLoadStr(kReading));
    }
    if (!IsImportedType(m_shapeType)) {
        std::fclose(file);
        CString text;
        text.Format(CLoadStr(kNotImported), ShapeTypeName(m_shapeType).GetString());
        return setError(text);
    }

    // The attribute texts, read whole before any shape.
    std::vector<CString> texts;
    {
        CString tablePath = path;
        const int dot = tablePath.ReverseFind(L'.');
        // For roads.shp this gives roads.dbf. The table may be missing; the shapes are then
        // imported without texts.
        tablePath = (dot >= 0 ? tablePath.Left(dot + 1) : tablePath + L".") + L"dbf";
        std::vector<CShapeDBFRecordInfo*> columns;
        FILE* table = _wfopen(tablePath, L"rb");
        int chosen = -1;
        if (table && ReadTableHeader(table, columns)) {
            chosen = ChooseColumn(columns);
            if (chosen == -2) {
                // This return skips the clean-up further down, so the columns and both files have
                // to be released here.
                for (CShapeDBFRecordInfo* c : columns)
                    delete c;
                std::fclose(table);
                std::fclose(file);
                return setError(CString(CLoadStr(kColumnCancelled)));
            }
            CString value;
            if (chosen >= 0)
                for (int n = 0; n < m_tableRecords && ReadTableRecord(table, columns, chosen, value); ++n)
                    texts.push_back(value);
        }
        for (CShapeDBFRecordInfo* c : columns)
            delete c;
        if (table)
            std::fclose(table);
    }

    // Coordinates of another system would be stored as if they were the
    // project's: the surveyor says so before anything is stored.
    if (const CString other = OtherSystemText(path); !other.IsEmpty() && !ConfirmOtherSystem(other)) {
        std::fclose(file);
        return setError(CString(CLoadStr(kOtherSystemStopped)));
    }
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CFigures* figures = app ? app->GetFigures() : nullptr;
    CEdFcfDoc* codes = app ? app->GetFeatureCodeDoc() : nullptr;
    // The points' store records gather in the log as their table records
    // wait in the table, which puts them on the storage first.
    const CTDSRaw::BulkRun logRun(app ? app->GetRawFile() : nullptr);
    // Points and figures are not flushed one by one during the loop. Each way out from here on
    // must call flushOn, or flushing would stay off for the rest of the session.
    if (group)
        group->SetAutoFlush(0);
    if (figures)
        figures->SetAutoFlush(0);
    auto flushOn = [&]() {
        if (figures)
            figures->SetAutoFlush(1);
        if (group)
            group->SetAutoFlush(1);
    };

    int shapes = 0;
    int contentWords = 0;
    std::vector<FeatureControl*> created;
    for (size_t record = 0; ReadRecordHeader(file, &contentWords, progress); ++record) {
        const long recordStart = m_mainRead;
        const CString text = record < texts.size() ? texts[record] : CString();
        FeatureControl* code = nullptr;
        // AppendCodes writes a code and its description on one line with a comma between them, so
        // a text that itself holds a comma cannot serve as a code. Such a text still becomes the
        // points' description.
        if (!text.IsEmpty() && text.FindOneOf(L",\"") < 0 && codes) {
            const CString key = text.Left(kCodeChars);
            code = codes->FindCode(key);
            // Only the first shape with a given text creates the code; later ones find it, so
            // created holds each new code once.
            if (!code) {
                code = codes->AddCode(key);
                code->description = text.Left(kCodeChars);
                created.push_back(code);
            }
        }
        // A shape whose text gives no code takes the feature currently in use.
        if (!code && app)
            code = app->GetCurrentFeature();
        // Records are counted from 1 here, and this is the number the summary names for a shape
        // left out.
        m_record = static_cast<int>(record) + 1;
        m_leftOut = false;
        if (contentWords >= 1) {
            int recordType = 0;
            if (!ReadShapeRecord(file, text, code, &recordType)) {
                flushOn();
                // What was stored stays, and so do the codes it uses.
                if (!created.empty() && doc)
                    AppendCodes(doc, created);
                std::fclose(file);
                return setError(CString(CLoadStr(kBadRecord)));
            }
            if (IsImportedType(recordType) && !m_leftOut)
                ++shapes;
            // The next record starts where this one's length says, whatever
            // of it (measures, unknown types) was not read.
            const long end = recordStart + 2L * contentWords;
            // A plain point starting at byte 108 with a length of 10 words ends at 108 + 20 = 128,
            // which is where reading its type and two doubles already led, so no seek follows. The
            // position never moves backwards, even if a record gives a length that is too short.
            if (end > m_mainRead && std::fseek(file, end, SEEK_SET) == 0)
                m_mainRead = end;
        }
    }
    std::fclose(file);
    flushOn();
    if (!created.empty() && doc)
        AppendCodes(doc, created);
    // Figures built without flushing were not drawn point by point.
    if (figures)
        figures->DrawAll();
    if (message) {
        // Shapes and points choose the wording separately: three shapes with one point use
        // kSummaryOnePoint, one shape with five points uses kSummaryOneShape.
        const UINT summary = shapes == 1 ? (m_points == 1 ? kSummaryOneOfEach : kSummaryOneShape)
                                         : (m_points == 1 ? kSummaryOnePoint : kSummary);
        message->Format(CLoadStr(summary), m_cancelled ? CString(CLoadStr(kCancelledNote)).GetString() : L"",
                        shapes, ShapeTypeName(m_shapeType).GetString(), m_points);
        if (m_cut > 0) {
            CString cut;
            cut.Format(CLoadStr::ForCount(kTextsCut, kTextCut, m_cut), m_cut, CCgPointDB::kDescWidth);
            *message += L"\r\n" + cut;
        }
        if (!m_notFinite.empty()) {
            CString records;
            // With 12 shapes left out, ten record numbers are listed and the closing text receives
            // the remaining 2.
            const size_t named = std::min<size_t>(m_notFinite.size(), kRecordsNamed);
            for (size_t i = 0; i < named; ++i)
                records.AppendFormat(i == 0 ? L"%d" : L", %d", m_notFinite[i]);
            if (named < m_notFinite.size())
                records.AppendFormat(CString(CLoadStr(kAndMore)).GetString(),
                                     static_cast<int>(m_notFinite.size() - named));
            CString left;
            const int count = static_cast<int>(m_notFinite.size());
            left.Format(CLoadStr::ForCount(kNotFiniteShapes, kNotFiniteShape, count), count, records.GetString());
            *message += L"\r\n" + left;
        }
    }
    return 1;
}

int CImportShape::ConfirmOtherSystem(const CString& text)
{
    CPrompt prompt(CString(CLoadStr(kDialogTitle)), 4);
    return prompt.AskYesNo(text, 0) == 1 ? 1 : 0;
}

// Returns an empty text when there is nothing to ask: no prj file, an empty one, no PROJ context,
// or the same system as the project's. Otherwise the text names the layer's system and, where
// known, the project's.
CString CImportShape::OtherSystemText(const CString& path)
{
    CString prjPath = path;
    const int dot = prjPath.ReverseFind(L'.');
    prjPath = (dot >= 0 ? prjPath.Left(dot + 1) : prjPath + L".") + L"prj";
    FILE* file = _wfopen(prjPath, L"rb");
    if (!file)
        return CString();
    std::string wkt;
    char buffer[4096];
    // A definition is short; more than this is no definition.
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && wkt.size() < 65536;)
        wkt.append(buffer, got);
    std::fclose(file);
    // Trailing line ends, blanks and zero bytes are removed, so a file holding nothing else counts
    // as empty.
    while (!wkt.empty() && (wkt.back() == '\n' || wkt.back() == '\r' || wkt.back() == ' ' || wkt.back() == '\0'))
        wkt.pop_back();
    if (wkt.empty())
        return CString();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CString key;
    if (app)
        app->GetCoordSysName(key);
    // Without a project system the code is 0, project stays null and same stays false, so the user
    // is asked.
    const int code = key.IsEmpty() ? 0 : nvmap::CatalogueCode(key.ToUtf8().c_str());
    PJ_CONTEXT* context = proj_context_create();
    if (!context)
        return CString();
    // The comparison must work without a connection, and a definition PROJ cannot read is an
    // expected case that needs no log output.
    proj_context_set_enable_network(context, 0);
    proj_log_level(context, PJ_LOG_NONE);
    PJ* layer = proj_create(context, wkt.c_str());
    PJ* project = code > 0 ? proj_create_from_database(context, "EPSG", std::to_string(code).c_str(),
                                                       PJ_CATEGORY_CRS, 0, nullptr)
                           : nullptr;
    bool same = false;
    // If the definition cannot be parsed, its first 80 bytes stand in for the name so that the
    // user still sees what the file holds.
    CString layerName = CString::FromUtf8(wkt.substr(0, 80));
    if (layer) {
        if (const char* name = proj_get_name(layer))
            layerName = CString::FromUtf8(name);
        if (project) {
            same = proj_is_equivalent_to_with_ctx(context, layer, project,
                                                  PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS) != 0;
            // A definition in another dialect names the same system by its
            // parts: the catalogue says which system it is.
            if (!same) {
                int* confidence = nullptr;
                if (PJ_OBJ_LIST* found = proj_identify(context, layer, "EPSG", nullptr, &confidence)) {
                    for (int i = 0; i < proj_list_get_count(found) && !same; ++i) {
                        PJ* candidate = proj_list_get(context, found, i);
                        const char* id = candidate ? proj_get_id_code(candidate, 0) : nullptr;
                        // A candidate counts only if it has the project's own catalogue code and a
                        // confidence of 70 or more; confidence[i] belongs to entry i of the list.
                        same = id && std::atoi(id) == code && confidence && confidence[i] >= 70;
                        proj_destroy(candidate);
                    }
                    proj_list_destroy(found);
                }
                proj_int_list_destroy(confidence);
            }
        }
    }
    // The name is copied into a CString now because the text PROJ returns belongs to project,
    // which is destroyed just below.
    CString projectName;
    if (project) {
        if (const char* name = proj_get_name(project))
            projectName = CString::FromUtf8(name);
    }
    // The objects go before the context they were created in. PROJ accepts null here, so a failed
    // layer or project needs no test.
    proj_destroy(layer);
    proj_destroy(project);
    proj_context_destroy(context);
    if (same)
        return CString();
    CString text;
    if (projectName.IsEmpty())
        text.Format(CLoadStr(kPrjNoProjectSystem), layerName.GetString());
    else
        text.Format(CLoadStr(kPrjOtherSystem), layerName.GetString(), projectName.GetString());
    return text;
}

// Writes one line per new code: the code, a comma, the description, in the ANSI code page. If
// there is no list path or the file cannot be opened, the codes are just not written and the
// import still counts as done.
void CImportShape::AppendCodes(CKestrovaDoc* doc, const std::vector<FeatureControl*>& codes)
{
    CProjectFiles* files = doc->GetProjectFiles();
    const CString path = files ? files->GetAutomapFile(1) : CString();
    // Appended, so the list the surveyor keeps is never rewritten; the new
    // codes are there when the project opens again.
    FILE* list = path.IsEmpty() ? nullptr : _wfopen(path, L"a");
    if (!list)
        return;
    for (const FeatureControl* code : codes) {
        const std::string line = kv::wstring_to_ansi((code->code + L"," + code->description).GetString());
        std::fprintf(list, "%s\n", line.c_str());
    }
    std::fclose(list);
}

// ---------------------------------------------------------------- column dialog

IMPLEMENT_DYNAMIC(CImportShapeDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CImportShapeDlg, CXGDialog)
END_MESSAGE_MAP()

CImportShapeDlg::CImportShapeDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CImportShapeDlg::~CImportShapeDlg() = default;

// Must run before DoModal, since OnInitDialog reads both values. The dialog keeps just the
// pointer, so the column list has to outlive it.
void CImportShapeDlg::Init(const std::vector<CShapeDBFRecordInfo*>* columns, const CString& shapeTypeName)
{
    m_pColumns = columns;
    m_strTypeName = shapeTypeName;
}

void CImportShapeDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IS_COLUMN, m_combo);
}

BOOL CImportShapeDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(kDialogTitle)));
    CString text;
    text.Format(CLoadStr(kDialogText), m_strTypeName.GetString());
    SetDlgItemText(IDC_IS_TEXT, text);
    // Item data 0 stands for no column, so the column at index i carries i + 1; the third column
    // has 3.
    m_combo.AddItem(CString(CLoadStr(kNoColumn)), 0);
    if (m_pColumns)
        for (size_t i = 0; i < m_pColumns->size(); ++i)
            m_combo.AddItem((*m_pColumns)[i]->fieldName, static_cast<UINT>(i + 1));
    m_combo.SetCurSel(0);
    return TRUE;
}

void CImportShapeDlg::OnOK()
{
    // The choice is read before the base class ends the dialog. A negative value, meaning nothing
    // is selected, is treated as no column.
    const int selected = m_combo.GetSelData();
    m_nSelected = selected < 0 ? 0 : selected;
    CXGDialog::OnOK();
}
