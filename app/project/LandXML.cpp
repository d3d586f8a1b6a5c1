#include "app/project/LandXML.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <cwchar>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/CurveKV.h"
#include "app/project/DesignReading.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LineKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/ProjectStrings.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/SourceDataKV.h"
#include "app/project/SpiralKV.h"
#include "app/project/SurfacesKV.h"
#include "app/project/ZonesKV.h"
#include "app/staking/StkManager.h"
#include "compute/Pnt.h"
#include "compute/cogo_tolerance.h"
#include "core/files.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "model/CircCurve.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/HeaderElements.h"
#include "model/LXP.h"
#include "model/LXPnts.h"
#include "model/PntList2D.h"
#include "model/PointType.h"
#include "model/ProfAlign.h"
#include "model/StaEquation.h"
#include "model/ProfSurf.h"
#include "model/Roadway.h"
#include "model/Units.h"
#include "model/Zone.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_READ_TITLE = 27845;
constexpr UINT IDS_CANNOT_OPEN = 27846;
constexpr UINT IDS_PROGRESS_TITLE = 27847;
constexpr UINT IDS_NOT_WELL_FORMED = 27848;
constexpr UINT IDS_PROFILE = 27849;
constexpr UINT IDS_PROFALIGN = 27850;
constexpr UINT IDS_PROFSURF = 27851;
constexpr UINT IDS_PLANFEATURES = 27852;
constexpr UINT IDS_PLANFEATURE = 27853;
constexpr UINT IDS_READING_GRADE_MODELS = 27854;
constexpr UINT IDS_GRADE_SURFACE_KEY = 27855;
constexpr UINT IDS_READING_PARCELS = 27856;
constexpr UINT IDS_PARCELS = 27857;
constexpr UINT IDS_PARCEL = 27858;
constexpr UINT IDS_READING_ALIGNMENTS = 27859;
constexpr UINT IDS_READING_POINTS = 27865;
constexpr UINT IDS_CGPOINTS = 27866;
constexpr UINT IDS_FACES = 27868;
constexpr UINT IDS_READING_SURFACES = 27869;
constexpr UINT IDS_READING_SURFACE = 27871;
constexpr UINT IDS_SURFACE = 27872;
constexpr UINT IDS_SURFACES_RENAMED = 29800, IDS_SURFACE_RENAMED = 29801;
constexpr UINT IDS_NOT_READ = 31420, IDS_NOT_READ_ELEMENT = 31421, IDS_NOT_READ_ATTRIBUTE = 31422,
               IDS_NOT_READ_TIMES = 31423, IDS_GRADE_LINE_REFUSED = 31424, IDS_GRADE_LINE_NO_PLACE = 31425,
               IDS_GRADE_LINE_NO_RADIUS = 31426, IDS_GRADE_LINE_CURVE_AT_END = 31427;

// Element type codes: the index of each name in the table.
enum Code {
    kAlignments, kAlignment, kDefinition, kF, kP, kFaces, kCgPoint, kCgPoints, kSurfaces, kSurface,
    kPnts, kSourceData, kChain, kStart, kEnd, kCenter, kPI, kSpiral, kCurve, kLine,
    kIrregularLine, kCoordGeom, kGradeModel, kGradeSurface, kZones, kZone, kZoneWidth, kZoneHinge, kZoneSlope,
    kZoneMaterial, kZoneCutFill, kZoneCrossSectStructure, kPntList2D, kPlanFeatures, kPlanFeature, kRoadways,
    kRoadway, kProfile, kProfAlign, kProfSurf, kPVI, kParaCurve, kUnsymParaCurve, kCircCurve, kCrossSects,
    kCrossSect, kCrossSectSurf, kParcels, kParcel, kLandXML, kProject, kUnits, kImperial, kMetric, kApplication,
    kAuthor, kContours, kBoundaries, kBreaklines, kDataPoints, kPointFiles, kDXFObject, kFigures, kFigure,
    kAutomap, kMapView, kCoordgeomCollection, kPelorinLandXML, kPoint, kGrid, kPointCode, kStaEquation, kNone
};

const wchar_t* const kNames[LandXML::kElementCount + 1] = {
    L"Alignments", L"Alignment", L"Definition", L"F", L"P", L"Faces", L"CgPoint", L"CgPoints", L"Surfaces",
    L"Surface", L"Pnts", L"SourceData", L"Chain", L"Start", L"End", L"Center", L"PI", L"Spiral", L"Curve",
    L"Line", L"IrregularLine", L"CoordGeom", L"GradeModel", L"GradeSurface", L"Zones", L"Zone", L"ZoneWidth",
    L"ZoneHinge", L"ZoneSlope", L"ZoneMaterial", L"ZoneCutFill", L"ZoneCrossSectStructure", L"PntList2D",
    L"PlanFeatures", L"PlanFeature", L"Roadways", L"Roadway", L"Profile", L"ProfAlign", L"ProfSurf", L"PVI",
    L"ParaCurve", L"UnsymParaCurve", L"CircCurve", L"CrossSects", L"CrossSect", L"CrossSectSurf", L"Parcels",
    L"Parcel", L"LandXML", L"Project", L"Units", L"Imperial", L"Metric", L"Application", L"Author", L"Contours",
    L"Boundaries", L"Breaklines", L"DataPoints", L"PointFiles", L"DXFObject", L"Figures", L"Figure", L"Automap",
    L"MapView", L"CoordgeomCollection", L"PelorinLandXML", L"Point", L"Grid", L"PointCode", L"StaEquation", nullptr};
static_assert(kNone == LandXML::kElementCount);

// What the reader takes of each element of a road or a surface it reads:
// the attributes it reads, and those that carry no design (name, desc,
// state, oID, a note, a survey's time and standard errors). Any other
// attribute of one of them is named after the read. A face's attributes are
// read with their values (LandXML::ReadFaceAttributes).
struct AttributesTaken {
    Code code;
    std::array<const char*, 20> names;  // the first null ends them
};
// The points of an alignment's geometry (start, end, centre, PI) read alike.
constexpr std::array<const char*, 20> kPointAttributes = {
    "name", "desc", "code", "state", "pntRef", "timeStamp", "DTMAttribute", "pointGeometry", "role",
    "determinedTimeStamp", "northingStdError", "eastingStdError", "elevationStdError"};
const AttributesTaken kAttributesTaken[] = {
    {kAlignments, {"name", "desc", "state"}},
    {kAlignment, {"name", "desc", "state", "oID", "staStart", "length"}},
    {kCoordGeom, {"name", "desc", "state", "oID"}},
    {kLine, {"name", "desc", "state", "oID", "note", "dir", "length", "staStart"}},
    {kCurve,
     {"name", "desc", "state", "oID", "note", "rot", "chord", "crvType", "delta", "dirEnd", "dirStart", "external",
      "length", "midOrd", "radius", "staStart", "tangent"}},
    {kSpiral,
     {"name", "desc", "state", "oID", "length", "radiusEnd", "radiusStart", "rot", "spiType", "chord", "constant",
      "dirEnd", "dirStart", "theta", "totalY", "totalX", "staStart", "tanLong", "tanShort"}},
    {kStart, kPointAttributes},
    {kEnd, kPointAttributes},
    {kCenter, kPointAttributes},
    {kPI, kPointAttributes},
    {kStaEquation, {"desc", "staAhead", "staBack", "staInternal", "staIncrement"}},
    {kCrossSects, {"name", "desc", "state"}},
    {kCrossSect,
     {"name", "desc", "sta", "angleSkew", "areaCut", "areaFill", "centroidCut", "centroidFill", "volumeCut",
      "volumeFill"}},
    {kCrossSectSurf, {"name", "desc", "state"}},
    {kProfile, {"name", "desc", "state", "staStart"}},
    {kProfAlign, {"name", "desc", "state"}},
    {kPVI, {"desc"}},
    {kParaCurve, {"desc", "length"}},
    {kUnsymParaCurve, {"desc", "lengthIn", "lengthOut"}},
    {kCircCurve, {"desc", "length", "radius"}},
    {kSurfaces, {"name", "desc", "state"}},
    {kSurface, {"name", "desc", "state", "OID"}},
    {kDefinition, {"surfType", "area2DSurf", "area3DSurf", "elevMax", "elevMin"}},
    {kFaces, {"name", "desc", "state"}},
    {kP, {"id"}},
};

// The entry of an element kind; null for one whose attributes are not
// checked.
const AttributesTaken* AttributesTakenBy(int code)
{
    static const auto byCode = [] {
        std::array<const AttributesTaken*, kNone + 1> out{};
        for (const AttributesTaken& entry : kAttributesTaken)
            out[static_cast<std::size_t>(entry.code)] = &entry;
        return out;
    }();
    return code >= 0 && code <= kNone ? byCode[static_cast<std::size_t>(code)] : nullptr;
}

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CWnd* MainWindow()
{
    CKestrovaApp* app = App();
    return app ? app->m_pMainWnd : nullptr;
}

bool IsOpen(const Object* o) { return o && o->loadCache() && !o->isLoadedCache(); }

CString Str(UINT id) { return CString(CLoadStr(id)); }

// The attribute's value, or fallback when absent.
CString Named(const XML_Char** atts, const CString& fallback)
{
    CString name = fallback;
    Object::xmlGetAttr(name, L"name", atts);
    return name;
}

// Whether an attribute name is the ASCII name in any letter case.
bool AsciiNameIs(const char* a, const char* b)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    while (*a && *b && fold(static_cast<unsigned char>(*a)) == fold(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
    }
    return *a == 0 && *b == 0;
}

// Whether the tag carries the attribute (ASCII name, any letter case), as
// Object::xmlGetAttr finds it, without converting its value.
bool HasAttribute(const XML_Char** atts, const char* name)
{
    if (!atts)
        return false;
    for (const XML_Char** p = atts; p[0] && p[1]; p += 2) {
        if (AsciiNameIs(p[0], name))
            return true;
    }
    return false;
}

// The value of the tag's attribute (ASCII name, any letter case) as it
// stands in the file, null when absent. general is set when a name that is
// not ASCII comes first: only Object::xmlGetAttr can tell whether it is the
// one.
const char* RawAttribute(const XML_Char** atts, const char* name, bool& general)
{
    general = false;
    if (!atts)
        return nullptr;
    for (const XML_Char** p = atts; p[0] && p[1]; p += 2) {
        for (const char* c = p[0]; *c; ++c)
            if (static_cast<unsigned char>(*c) >= 0x80) {
                general = true;
                return nullptr;
            }
        if (AsciiNameIs(p[0], name))
            return p[1];
    }
    return nullptr;
}

// A point number written as plain digits (at most nine, so no overflow);
// other forms are left to the general reader (false).
bool ReadPlainNumber(const char* text, unsigned int& number)
{
    unsigned int value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits)
        value = value * 10 + static_cast<unsigned>(*text - '0');
    if (*text != 0 || digits == 0 || digits > 9)
        return false;
    number = value;
    return true;
}

// Select or create in a string-keyed map of the model: the member filed
// under key, or a new one made by make() and filed.
template <class MAP, class T, class MAKE>
T* SelectOrCreate(MAP& map, const CString& key, bool& created, MAKE make)
{
    T* member = nullptr;
    created = false;
    if (map.Lookup(key, member) && member)
        return member;
    member = make();
    map.SetAt(key, member);
    created = true;
    return member;
}

// Replaces a point element held by an owner whose setter does not delete the
// one it replaces.
template <class OWNER, class POINT>
void ReplacePoint(OWNER* owner, POINT* point, POINT* (OWNER::*get)() const, void (OWNER::*set)(POINT*))
{
    POINT* old = (owner->*get)();
    (owner->*set)(point);
    if (old && old != point)
        delete old;
}

// The unit attributes the model's unit sets do not read themselves, so that
// a job file keeps its whole unit set through a read and a write.
template <class ENUM, class SET, class SETTER>
void ReadUnit(SET& set, const wchar_t* name, const XML_Char** atts, SETTER setter)
{
    CString text;
    if (!Object::xmlGetAttr(text, name, atts))
        return;
    const std::int32_t v = ENUM::parseString(text);
    if (v >= 0)
        (set.*setter)(static_cast<typename ENUM::Values>(v));
}

Object* NewUnitSet(int code, const XML_Char** atts)
{
    if (code == kImperial) {
        auto* set = new Imperial;
        set->OnStartElement(atts);
        ReadUnit<EnumImpVolume>(*set, L"volumeUnit", atts, &Imperial::setVolumeUnit);
        ReadUnit<EnumImpTemperature>(*set, L"temperatureUnit", atts, &Imperial::setTemperatureUnit);
        ReadUnit<EnumImpPressure>(*set, L"pressureUnit", atts, &Imperial::setPressureUnit);
        ReadUnit<EnumImpDiameter>(*set, L"diameterUnit", atts, &Imperial::setDiameterUnit);
        ReadUnit<EnumImpWidth>(*set, L"widthUnit", atts, &Imperial::setWidthUnit);
        ReadUnit<EnumImpHeight>(*set, L"heightUnit", atts, &Imperial::setHeightUnit);
        return set;
    }
    auto* set = new Metric;
    set->OnStartElement(atts);
    ReadUnit<EnumMetVolume>(*set, L"volumeUnit", atts, &Metric::setVolumeUnit);
    ReadUnit<EnumMetTemperature>(*set, L"temperatureUnit", atts, &Metric::setTemperatureUnit);
    ReadUnit<EnumMetPressure>(*set, L"pressureUnit", atts, &Metric::setPressureUnit);
    ReadUnit<EnumMetDiameter>(*set, L"diameterUnit", atts, &Metric::setDiameterUnit);
    ReadUnit<EnumMetWidth>(*set, L"widthUnit", atts, &Metric::setWidthUnit);
    ReadUnit<EnumMetHeight>(*set, L"heightUnit", atts, &Metric::setHeightUnit);
    return set;
}

// The tag's attributes as the parser gave them (UTF-8), in order.
LXDocKV::XmlAttributes Attributes(const XML_Char** atts)
{
    LXDocKV::XmlAttributes out;
    for (const XML_Char** p = atts; p && p[0] && p[1]; p += 2)
        out.emplace_back(p[0], p[1]);
    return out;
}

// Old job files were written in the device's 8-bit code page without an
// encoding declaration.
int XMLCALL Windows1252Handler(void*, const XML_Char* name, XML_Encoding* info)
{
    if (!name || std::strcmp(name, "windows-1252") != 0)
        return XML_STATUS_ERROR;
    static const int kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    for (int i = 0; i < 256; ++i)
        info->map[i] = (i >= 0x80 && i < 0xA0) ? kHigh[i - 0x80] : i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// True when the file's first bytes carry a byte-order mark or an encoding
// declaration: expat then knows the encoding.
bool DeclaresEncoding(const char* data, size_t size)
{
    if (size >= 2 && ((unsigned char)data[0] == 0xFE || (unsigned char)data[0] == 0xFF))
        return true;
    if (size >= 3 && (unsigned char)data[0] == 0xEF && (unsigned char)data[1] == 0xBB &&
        (unsigned char)data[2] == 0xBF)
        return true;
    const std::string head(data, size < 512 ? size : 512);
    if (head.compare(0, 5, "<?xml") != 0)
        return false;
    const size_t end = head.find("?>");
    return head.substr(0, end).find("encoding") != std::string::npos;
}

// Validates UTF-8 across blocks; state carries an unfinished sequence.
class Utf8Check {
public:
    bool Feed(const unsigned char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (m_need == 0) {
                if (c < 0x80)
                    continue;
                if (c >= 0xC2 && c <= 0xDF) {
                    m_need = 1;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    m_need = 2;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    m_need = 3;
                } else {
                    return false;
                }
            } else {
                if ((c & 0xC0) != 0x80)
                    return false;
                --m_need;
            }
        }
        return true;
    }
    bool Complete() const { return m_need == 0; }

private:
    int m_need = 0;
};

// Numbers of an element's text read straight from its UTF-8 bytes: the long
// lists of a surface (a point or a face an element) are read without a wide
// copy each. Blanks and line ends separate the numbers, a "+" may lead one;
// reading stops at the first field that is no number, as scanf would.
// The text is a std::string, so a 0 stands behind its last byte: the scans
// below stop on it without checking the end, as no digit, blank, sign or
// point is 0. A 0 inside the text stops them the same way and leaves the
// field to from_chars, which reads to the end as before.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The digit's value; 10 or more for any other byte.
unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// A plain decimal ("-5000.125": a sign, at most 15 digits with or without
// a point, nothing after it but a blank or the end) as one exact division:
// the digits and the power of ten are both exact doubles, so the quotient is
// the correctly rounded value from_chars gives. Anything else is left to
// from_chars (false).
bool ReadPlainDecimal(const char*& p, const char* end, double& out)
{
    static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    const char* const first = q;
    // Past 19 digits the sum wraps, but then the count fails below anyway.
    std::uint64_t digits = 0;
    for (unsigned d; (d = Digit(*q)) < 10; ++q)
        digits = digits * 10 + d;
    const long before = q - first;
    long after = 0;
    if (*q == '.') {
        const char* const point = ++q;
        for (unsigned d; (d = Digit(*q)) < 10; ++q)
            digits = digits * 10 + d;
        after = q - point;
        if (after == 0)
            return false;
    }
    if (before == 0 || before + after > 15)
        return false;
    if (q < end && !IsBlank(*q))
        return false;
    const double value = static_cast<double>(digits) / kPow10[after];
    out = negative ? -value : value;
    p = q;
    return true;
}

// A face's corner as plain digits (at most nine: no overflow), read as
// from_chars reads it; a sign or a longer number is left to from_chars.
bool ReadPlainInteger(const char*& p, int& out)
{
    const char* q = p;
    // Unsigned: past nine digits the sum may wrap, but then it is not used.
    unsigned value = 0;
    for (unsigned d; (d = Digit(*q)) < 10; ++q)
        value = value * 10 + d;
    if (q == p || q - p > 9)
        return false;
    out = static_cast<int>(value);
    p = q;
    return true;
}

template <class T>
int ReadNumbers(const std::string& text, T* out, int most)
{
    const char* p = text.c_str();
    const char* const end = p + text.size();
    int n = 0;
    while (n < most) {
        while (IsBlank(*p))
            ++p;
        if (*p == '+')
            ++p;
        if constexpr (std::is_same_v<T, double>) {
            if (ReadPlainDecimal(p, end, out[n])) {
                ++n;
                continue;
            }
        } else if constexpr (std::is_same_v<T, int>) {
            if (ReadPlainInteger(p, out[n])) {
                ++n;
                continue;
            }
        }
        const auto [next, error] = std::from_chars(p, end, out[n]);
        if (error != std::errc())
            break;
        p = next;
        ++n;
    }
    return n;
}

// A list of numbers apart by blanks, read whole: each handed to take, which
// answers false for one the list cannot hold. False when a number does not
// read, runs into other text or is refused.
template <class T, class Take>
bool ReadWholeList(const char* p, const char* end, Take take)
{
    for (;;) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p == end)
            return true;
        T value{};
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || (next != end && !IsBlank(*next)) || !take(value))
            return false;
        p = next;
    }
}

// A point's coordinates read from its UTF-8 text as the model's own reader
// takes them ("northing easting [elevation]"; a coordinate that is not a
// finite number is none, an elevation at or below -99999 is unset), without
// widening a long point list first.
void SetReadCoordinates(PointType& point, const std::string& text)
{
    double v[3] = {};
    const int read = ReadNumbers(text, v, 3);
    if (read < 2 || !std::isfinite(v[0]) || !std::isfinite(v[1]))
        return;
    point.setEasting(v[1]);
    point.setNorthing(v[0]);
    if (read == 3 && std::isfinite(v[2]) && v[2] > -99999.0)
        point.setElevation(v[2]);
}

// A station equation of the alignment being read, kept in the order of the
// internal stations, which the alignment's station conversions walk. One
// without both of the stations that place it is passed over: applied, it
// would move every station behind it by an unknown jump.
void AddStaEquation(AlignmentKV& alignment, const XML_Char** atts)
{
    auto equation = std::make_unique<StaEquation>();
    equation->OnStartElement(atts);
    if (!equation->IsComplete())
        return;
    equation->setParent(&alignment.staequation());
    StaEquationCollection& list = alignment.staequation();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        const StaEquation* held = list.GetNext(pos);
        if (held && held->getStaInternal() > equation->getStaInternal()) {
            list.InsertBefore(at, equation.release());
            return;
        }
    }
    list.AddTail(equation.release());
}

}  // namespace

LandXML::LandXML() = default;

LandXML::~LandXML()
{
    delete m_progress;
    if (m_file)
        std::fclose(m_file);
}

int LandXML::LookupElementName(const char* name)
{
    // Every tag of a file is looked up, start and end: the table's names are
    // ASCII, so a name folded to lower case in a stack buffer is looked up in
    // a hash once, without a wide copy, a string object or a walk over the
    // table.
    struct Table {
        std::string folded[kElementCount];
        std::unordered_map<std::string_view, int> codes;
        Table()
        {
            for (int i = 0; i < kElementCount; ++i) {
                for (const wchar_t* p = kNames[i]; *p; ++p)
                    folded[i] += static_cast<char>(*p >= L'A' && *p <= L'Z' ? *p + 32 : *p);
                codes.emplace(folded[i], i);
            }
        }
    };
    static const Table table;
    if (!name)
        return kElementCount;
    char folded[40];
    size_t n = 0;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Longer names and names with other letters are in no table entry.
        if (n + 1 >= sizeof folded || c >= 0x80)
            return kElementCount;
        folded[n++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const auto it = table.codes.find(std::string_view(folded, n));
    return it == table.codes.end() ? kElementCount : it->second;
}

int LandXML::LookupElement(const wchar_t* name) const
{
    if (!name)
        return kElementCount;
    for (int i = 0; i < kElementCount; ++i)
        if (CString(name).CompareNoCase(kNames[i]) == 0)
            return i;
    return kElementCount;
}

const wchar_t* LandXML::ElementName(int code)
{
    return (code >= 0 && code < kElementCount) ? kNames[code] : nullptr;
}

int LandXML::Import(const CString& path, LXDocKV* target, Units* units)
{
    if (!target)
        return 0;
    m_doc = target;
    m_unitSink = units;
    m_renamedSurfaces.clear();
    m_notTaken.clear();
    m_refused.clear();
    m_notReadLines.clear();
    m_told.clear();
    m_rootNamespaces.clear();
    const int ok = ReadFile(path);
    delete m_progress;
    m_progress = nullptr;
    m_notReadLines = m_refused;
    for (const auto& [what, times] : m_notTaken) {
        CString line = what;
        if (times > 1)
            line.Format(Str(IDS_NOT_READ_TIMES).GetString(), what.GetString(), times);
        m_notReadLines.push_back(line);
    }
    if ((!m_notReadLines.empty() || !m_told.empty()) && !m_quiet && MainWindow()) {
        CString text;
        if (!m_notReadLines.empty()) {
            text = Str(IDS_NOT_READ);
            for (const CString& line : m_notReadLines)
                text += L"\r\n" + line;
        }
        if (!m_told.empty()) {
            if (!text.IsEmpty())
                text += L"\r\n\r\n";
            text += Str(IDS_READ_TOLD);
            for (const CString& line : m_told)
                text += L"\r\n" + line;
        }
        CPrompt prompt(Str(IDS_READ_TITLE), 4);
        prompt.ShowMessage(text, CString(), nullptr, 594, 628);
    }
    if (!m_renamedSurfaces.empty() && MainWindow()) {
        CString text = Str(IDS_SURFACES_RENAMED);
        for (const auto& [was, now] : m_renamedSurfaces) {
            CString line;
            line.Format(Str(IDS_SURFACE_RENAMED).GetString(), was.GetString(), now.GetString());
            text += L"\r\n" + line;
        }
        CPrompt prompt(Str(IDS_READ_TITLE), 4);
        prompt.ShowMessage(text, CString(), nullptr, 594, 628);
    }
    return ok;
}

void LandXML::Fail(const CString& message)
{
    m_error = message;
    if (MainWindow()) {
        CPrompt prompt(Str(IDS_READ_TITLE), 4);
        prompt.ShowMessage(message, CString(), nullptr, 594, 628);
    }
}

void LandXML::ProgressText(unsigned id)
{
    if (m_progress)
        m_progress->SetText(Str(id));
}

void LandXML::NotTaken(const CString& what)
{
    for (auto& [held, times] : m_notTaken)
        if (held == what) {
            ++times;
            return;
        }
    m_notTaken.emplace_back(what, 1);
}

void LandXML::AttributeNotTaken(const XML_Char* element, const XML_Char* attribute)
{
    CString what;
    what.Format(Str(IDS_NOT_READ_ATTRIBUTE).GetString(), CString::FromUtf8(attribute).GetString(),
                CString::FromUtf8(element).GetString());
    NotTaken(what);
}

bool LandXML::InDesign() const
{
    for (int code : m_open)
        if (code == kAlignments || code == kSurfaces || code == kRoadways || code == kGradeModel)
            return true;
    return false;
}

void LandXML::OtherAttributes(const XML_Char* element, const XML_Char** atts)
{
    const AttributesTaken* known = AttributesTakenBy(m_code);
    if (!known || !InDesign())
        return;
    for (const XML_Char** p = atts; p && p[0] && p[1]; p += 2) {
        bool taken = false;
        for (const char* name : known->names)
            taken = taken || (name && AsciiNameIs(p[0], name));
        // Namespace declarations belong to the file, not the element.
        if (taken || std::strncmp(p[0], "xmlns", 5) == 0)
            continue;
        AttributeNotTaken(element, p[0]);
    }
}

bool LandXML::KeepGradeLine()
{
    const PVIElementCollection& list = m_profAlign->PVIElements();
    const int count = static_cast<int>(list.GetCount());
    CString reason;
    int index = 0;
    for (POSITION pos = list.GetHeadPosition(); pos && reason.IsEmpty();) {
        const Object* element = list.GetNext(pos);
        ++index;
        const auto* vertical = dynamic_cast<const DoubleCollection*>(element);
        const wchar_t* kind = ElementName(element ? element->getType() : kElementCount);
        if (!vertical || !vertical->hasValue_Northing() || !vertical->hasValue_Elevation()) {
            reason.Format(Str(IDS_GRADE_LINE_NO_PLACE).GetString(), index, kind ? kind : L"?");
        } else if (const auto* circle = dynamic_cast<const CircCurve*>(element)) {
            // A circle of no radius would be a sharp break where the design
            // has a curve; at an end there is no second grade to turn to.
            if (!circle->hasValue_Radius() || !(circle->getRadius() > 0.0))
                reason.Format(Str(IDS_GRADE_LINE_NO_RADIUS).GetString(), index);
            else if (index == 1 || index == count)
                reason.Format(Str(IDS_GRADE_LINE_CURVE_AT_END).GetString(), index);
        }
    }
    if (reason.IsEmpty())
        return true;
    CString line;
    line.Format(Str(IDS_GRADE_LINE_REFUSED).GetString(), m_profAlignKey.GetString(),
                m_alignment ? m_alignment->getName().GetString() : L"", reason.GetString());
    m_refused.push_back(line);
    // Taken out whole: a grade line through a point it does not have would
    // give heights the design does not.
    if (auto* lines = dynamic_cast<ProfAlignCollectionKV*>(m_profAlign->getParent()))
        lines->RemoveKey(m_profAlignKey);
    if (m_profAlign->getNDCkey() != 0)
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(m_profAlign->getNDCkey()));
    delete m_profAlign;
    return false;
}

void LandXML::CheckGradeLine()
{
    auto* grade = dynamic_cast<ProfAlignKV*>(m_profAlign);
    if (!grade)
        return;
    for (const ProfAlignKV::CircularReach& reach : grade->CircularReaches()) {
        const auto* circle = dynamic_cast<const CircCurve*>(reach.element);
        if (!circle || !circle->hasValue_Length())
            continue;
        // A file may give the length in plan, along the arc, or as the
        // radius times the change of grade (as for a parabola); it is told
        // only when it is none of them beyond its own rounding and a
        // millimetre.
        const double given = circle->getLength();
        const double allowed = cogo_givenResolution(given) + 0.001;
        if (std::fabs(given - reach.plan) <= allowed || std::fabs(given - reach.arc) <= allowed ||
            std::fabs(given - reach.byGrades) <= allowed)
            continue;
        CString what;
        what.Format(L"CircCurve %d: ", reach.index);
        what += designtext::Format(IDS_READ_SIZE_DIFFERS,
                                   {L"length", designtext::Given(given), designtext::Length(reach.plan)});
        m_told.push_back(designtext::Format(
            IDS_READ_VERTICAL_TOLD,
            {m_profAlignKey, m_alignment ? m_alignment->getName() : CString(), what}));
    }
}

bool LandXML::CheckRoad()
{
    ObjectCollection* elements = m_alignment->Elements();
    if (!elements)
        return true;
    const CString road = m_alignment->getName();
    const double staStart = m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
    // The internal station a file gives an element's start; unset without.
    const auto givenStart = [](CoordGeomType* element) {
        if (auto* c = dynamic_cast<Curve*>(element); c && c->hasValue_StaStart())
            return c->getStaStart();
        if (auto* sp = dynamic_cast<Spiral*>(element); sp && sp->hasValue_StaStart())
            return sp->getStaStart();
        if (auto* l = dynamic_cast<Line*>(element); l && l->hasValue_StaStart())
            return l->getStaStart();
        return UNSET_VALUE;
    };
    double running = 0.0;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        auto* element = dynamic_cast<CoordGeomType*>(elements->GetNext(pos));
        if (!element)
            continue;
        // The element by the station the surveyor reads at its start.
        const double given = givenStart(element);
        const double internal = given != UNSET_VALUE ? given : staStart + running;
        const CString station = designtext::Station(m_alignment->InternalToStation(StaInternal(internal)));
        const wchar_t* kind = ElementName(element->getType());
        const CString name = kind ? kind : L"?";
        ElementReading* reading = ReadingOf(element);
        double length = element->getLength();
        if (reading && !reading->Computable()) {
            // Its length places every station after it: the file's, or the
            // distance to where the next element starts.
            if (!(length > 0.0) || !std::isfinite(length)) {
                length = 0.0;
                POSITION ahead = pos;
                while (ahead && !(length > 0.0)) {
                    auto* next = dynamic_cast<CoordGeomType*>(elements->GetNext(ahead));
                    const double nextStart = next ? givenStart(next) : UNSET_VALUE;
                    if (nextStart != UNSET_VALUE)
                        length = nextStart - internal;
                    if (next)
                        break;
                }
                if (length > 0.0) {
                    element->setLength(length);
                } else {
                    m_refused.push_back(
                        designtext::Format(IDS_READ_ROAD_REFUSED, {road, name, station, reading->refused}));
                    RemoveRoad();
                    return false;
                }
            }
            m_refused.push_back(designtext::Format(IDS_READ_ELEMENT_REFUSED, {name, station, road, reading->refused}));
        }
        if (reading)
            for (const CString& told : reading->told)
                m_told.push_back(designtext::Format(IDS_READ_ELEMENT_TOLD, {name, station, road, told}));
        running += length;
    }
    return true;
}

void LandXML::RemoveRoad()
{
    AlignmentCollectionKV* map = m_alignments ? &m_alignments->alignment() : nullptr;
    if (map)
        for (POSITION pos = map->GetStartPosition(); pos;) {
            CString key;
            AlignmentKV* held = nullptr;
            map->GetNextAssoc(pos, key, held);
            if (held == m_alignment) {
                map->RemoveKey(key);
                break;
            }
        }
    if (m_alignment->getNDCkey() != 0)
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(m_alignment->getNDCkey()));
    delete m_alignment;
    m_alignment = nullptr;
}

namespace {

void AppendEscaped(std::string& out, const char* text, bool attribute)
{
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: out += *p;
        }
    }
}

}  // namespace

void LandXML::ReadFaceAttributes(const XML_Char* element, const XML_Char** atts)
{
    if (!atts || !atts[0])
        return;
    // The neighbour of each side ("n": 3 or 4 face numbers, 0 for none) and
    // the sides that lay on break lines ("b": a bit a side), kept to be
    // written back; one that does not read whole is named.
    for (const XML_Char** p = atts; p[0] && p[1]; p += 2) {
        const bool neighbours = AsciiNameIs(p[0], "n");
        if (neighbours || AsciiNameIs(p[0], "b")) {
            unsigned values[4] = {};
            int count = 0;
            bool whole = ReadWholeList<unsigned>(p[1], p[1] + std::strlen(p[1]), [&](unsigned value) {
                if (count == 4)
                    return false;
                values[count++] = value;
                return true;
            });
            if (neighbours && whole && count >= 3)
                m_face->setNeighbours(values, count);
            else if (!neighbours && whole && count == 1 && values[0] < 16)
                m_face->setBreaklineSides(static_cast<int>(values[0]));
            else
                whole = false;
            if (whole)
                continue;
        } else if (AsciiNameIs(p[0], "i")) {
            continue;
        }
        AttributeNotTaken(element, p[0]);
    }
}

void LandXML::CaptureText()
{
    AppendEscaped(m_coordinateSystemContent, m_text.c_str(), false);
    m_text.clear();
}

void LandXML::CaptureStart(const XML_Char* name, const XML_Char** atts)
{
    std::string& out = m_coordinateSystemContent;
    out += '<';
    out += name;
    bool declares = false;
    const char* colon = std::strchr(name, ':');
    const std::string prefix = colon ? std::string(name, static_cast<size_t>(colon - name)) : std::string();
    for (const XML_Char** p = atts; p && p[0] && p[1]; p += 2) {
        declares = declares || (colon && std::strcmp(p[0], ("xmlns:" + prefix).c_str()) == 0);
        out += ' ';
        out += p[0];
        out += "=\"";
        AppendEscaped(out, p[1], true);
        out += '"';
    }
    // A prefix the file declared at its root: the job's root is the
    // program's own, so the child carries the declaration itself.
    if (colon && !declares)
        for (const auto& [attribute, value] : m_rootNamespaces)
            if (attribute == "xmlns:" + prefix) {
                out += ' ' + attribute + "=\"";
                AppendEscaped(out, value.c_str(), true);
                out += '"';
            }
    out += '>';
}

int LandXML::ReadFile(const CString& path)
{
    m_error.Empty();
    m_errorLine = 0;
    m_open.clear();
    const std::string file = kv::resolve_path(path.GetString());
    struct stat st {};
    if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        m_file = std::fopen(file.c_str(), "rb");
    if (!m_file) {
        CString text;
        text.Format(Str(IDS_CANNOT_OPEN), path.GetString());
        Fail(text);
        return 0;
    }
    m_fileSize = static_cast<long long>(st.st_size);
    if (CWnd* main = MainWindow()) {
        m_progress = new CProgressWnd(main, Str(IDS_PROGRESS_TITLE), FALSE, FALSE);
        m_progress->SetRange(0, 100, 1);
    }
    m_step = m_fileSize / 100;
    m_threshold = m_fileSize - m_step;

    std::vector<char> block(kBlockSize);
    size_t got = std::fread(block.data(), 1, block.size(), m_file);
    // A file that names no encoding is UTF-8 when it reads as UTF-8 and an
    // old 8-bit job file otherwise.
    const char* encoding = nullptr;
    if (!DeclaresEncoding(block.data(), got)) {
        Utf8Check check;
        bool valid = check.Feed(reinterpret_cast<const unsigned char*>(block.data()), got);
        std::vector<char> scan(1 << 16);
        while (valid) {
            const size_t n = std::fread(scan.data(), 1, scan.size(), m_file);
            if (n == 0)
                break;
            valid = check.Feed(reinterpret_cast<const unsigned char*>(scan.data()), n);
        }
        if (!valid || !check.Complete())
            encoding = "windows-1252";
        std::fseek(m_file, static_cast<long>(got), SEEK_SET);
    }

    XML_Parser parser = XML_ParserCreate(encoding);
    if (!parser) {
        std::fclose(m_file);
        m_file = nullptr;
        return 0;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &LandXML::StartHandler, &LandXML::EndHandler);
    XML_SetCharacterDataHandler(parser, &LandXML::TextHandler);
    XML_SetUnknownEncodingHandler(parser, &Windows1252Handler, nullptr);

    int result = 0;
    for (;;) {
        const bool final = got < static_cast<size_t>(kBlockSize);
        if (XML_Parse(parser, block.data(), static_cast<int>(got), final ? 1 : 0) == XML_STATUS_ERROR) {
            CString text;
            text.Format(Str(IDS_NOT_WELL_FORMED), CString::FromUtf8(XML_ErrorString(XML_GetErrorCode(parser))).GetString(),
                        static_cast<int>(XML_GetCurrentLineNumber(parser)));
            m_errorLine = static_cast<int>(XML_GetCurrentLineNumber(parser));
            Fail(text);
            break;
        }
        if (final) {
            result = 1;
            break;
        }
        got = std::fread(block.data(), 1, block.size(), m_file);
    }
    // The run still held is filed after an error too: a file that breaks
    // off keeps every point read before the break.
    FileReadPoints();
    XML_ParserFree(parser);
    std::fclose(m_file);
    m_file = nullptr;
    return result;
}

void LandXML::FileReadPoints()
{
    if (m_readPointsGroup)
        m_readPointsGroup->AddReadPoints(m_readPoints);
    m_readPoints.clear();
    m_readPointsGroup = nullptr;
}

bool LandXML::OnBoundaryStart(const XML_Char* name, const XML_Char** atts)
{
    if (!m_surface || !m_sourceData)
        return false;
    if (!m_inBoundary) {
        if (m_code != kElementCount || !AsciiNameIs(name, "Boundary"))
            return false;
        SurfaceKV::Boundary boundary;
        Object::xmlGetAttr(boundary.type, L"bndType", atts);
        const CString type = CString(boundary.type).Trim();
        boundary.kind = type == L"outer" ? dmBoundaryOuter
                        : type == L"void"   ? dmBoundaryVoid
                        : type == L"island" ? dmBoundaryIsland
                                            : -1;
        CString trim;
        if (Object::xmlGetAttr(trim, L"edgeTrim", atts))
            boundary.edgeTrim = CString(trim).Trim() != L"false" && CString(trim).Trim() != L"0";
        Object::xmlGetAttr(boundary.name, L"name", atts);
        Object::xmlGetAttr(boundary.desc, L"desc", atts);
        m_surface->Boundaries().push_back(boundary);
        m_inBoundary = true;
        return true;
    }
    if (m_code == kPntList2D)
        m_boundaryListNumbers = 2;
    else if (m_code == kElementCount && AsciiNameIs(name, "PntList3D"))
        m_boundaryListNumbers = 3;
    return true;
}

bool LandXML::OnBoundaryEnd(const XML_Char* name)
{
    if (!m_inBoundary)
        return false;
    if (m_boundaryListNumbers > 0 && (m_code == kPntList2D || AsciiNameIs(name, "PntList3D"))) {
        SurfaceKV::Boundary& boundary = m_surface->Boundaries().back();
        // The list reads whole or the boundary is none: a cut along a
        // misread corner would remove ground that is there.
        std::vector<double> numbers;
        const bool whole =
            ReadWholeList<double>(m_text.c_str(), m_text.c_str() + m_text.size(), [&numbers](double value) {
                numbers.push_back(value);
                return std::isfinite(value);
            });
        const std::size_t step = static_cast<std::size_t>(m_boundaryListNumbers);
        if (whole && numbers.size() % step == 0 && numbers.size() >= 3 * step) {
            boundary.threeD = step == 3;
            boundary.numbers = std::move(numbers);
        }
        m_boundaryListNumbers = 0;
        return true;
    }
    if (m_code == kElementCount && AsciiNameIs(name, "Boundary")) {
        if (m_surface->Boundaries().back().numbers.empty())
            m_surface->Boundaries().pop_back();
        m_inBoundary = false;
    }
    return true;
}

Object* LandXML::MakeUnitSet(bool imperial, const XML_Char** atts)
{
    return NewUnitSet(imperial ? kImperial : kMetric, atts);
}

void XMLCALL LandXML::StartHandler(void* user, const XML_Char* name, const XML_Char** atts)
{
    static_cast<LandXML*>(user)->OnStart(name, atts);
}

void XMLCALL LandXML::EndHandler(void* user, const XML_Char* name) { static_cast<LandXML*>(user)->OnEnd(name); }

void XMLCALL LandXML::TextHandler(void* user, const XML_Char* text, int length)
{
    if (length > 0)
        static_cast<LandXML*>(user)->m_text.append(text, static_cast<size_t>(length));
}

std::wstring LandXML::Text() const { return CString::FromUtf8(m_text.c_str()).str(); }

int LandXML::TagCode(const XML_Char* name)
{
    if (!name)
        return kElementCount;
    // Compared in place: a string comparison with a C string measures the
    // name first, and this runs for every start and end tag.
    if (std::strcmp(m_lastTag.c_str(), name) != 0) {
        m_lastTag = name;
        m_lastTagCode = LookupElementName(name);
    }
    return m_lastTagCode;
}

void LandXML::OnStart(const XML_Char* name, const XML_Char** atts)
{
    if (m_inCoordinateSystem)
        CaptureText();
    m_text.clear();
    m_code = TagCode(name);
    m_open.push_back(m_code);
    if (m_code != kCgPoint && !m_readPoints.empty())
        FileReadPoints();
    if (m_progress && m_file) {
        const long long position = static_cast<long long>(std::ftell(m_file));
        if (m_step > 0 && m_fileSize - position < m_threshold) {
            m_progress->StepIt();
            m_progress->PeekAndPump(FALSE);
            m_threshold -= m_step;
        }
    }
    LXDocKV& doc = *m_doc;
    bool created = false;
    if (m_inCoordinateSystem) {
        CaptureStart(name, atts);
        return;
    }
    if (OnBoundaryStart(name, atts))
        return;
    // The file's coordinate system is kept to be written back with the job,
    // its children as the file has them.
    if (m_code == kElementCount && m_open.size() == 2 && m_open.front() == kLandXML &&
        AsciiNameIs(name, "CoordinateSystem")) {
        doc.SetFileCoordinateSystem(Attributes(atts));
        m_inCoordinateSystem = true;
        m_coordinateSystemContent.clear();
        return;
    }
    // What a road or a surface holds that the program does not read is
    // named (an element once, not what it holds).
    if (InDesign()) {
        const int parent = m_open.size() >= 2 ? m_open[m_open.size() - 2] : kElementCount;
        const auto unread = [](int code) {
            return code == kElementCount || code == kIrregularLine || code == kZoneHinge || code == kZoneMaterial ||
                   code == kZoneCrossSectStructure || code == kContours || code == kBreaklines ||
                   code == kDataPoints || code == kPointFiles;
        };
        if (unread(m_code) && !unread(parent)) {
            CString what;
            const wchar_t* in = ElementName(parent);
            what.Format(Str(IDS_NOT_READ_ELEMENT).GetString(), CString::FromUtf8(name).GetString(),
                        in ? in : L"");
            NotTaken(what);
        }
    }
    switch (m_code) {
    case kLandXML:
        for (const XML_Char** p = atts; p && p[0] && p[1]; p += 2)
            if (std::strncmp(p[0], "xmlns:", 6) == 0)
                m_rootNamespaces.emplace_back(p[0], p[1]);
        break;
    case kAlignments: {
        ProgressText(IDS_READING_ALIGNMENTS);
        m_alignments = SelectOrCreate<AlignmentsCollectionKV, Alignments>(
            doc.alignments(), Named(atts, CString()), created, [&] { return new Alignments(&doc.alignments()); });
        if (created)
            doc.alignments().setCache();
        m_alignments->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    }
    case kAlignment: {
        if (!m_alignments)
            break;
        AlignmentCollectionKV& map = m_alignments->alignment();
        const CString key = Named(atts, CString());
        // Its group is its parent, as for a road made in the road list: the
        // road is drawn inside the group's segment and deleted out of it.
        Alignments* group = m_alignments;
        m_alignment = SelectOrCreate<AlignmentCollectionKV, AlignmentKV>(map, key, created,
                                                                         [&] { return new AlignmentKV(group); });
        if (created) {
            m_alignment->setName(key);
            map.setCache();
        }
        m_alignment->OnStartElement(atts);
        OtherAttributes(name, atts);
        // Staking starts on the job's first alignment; a background layer's
        // alignments are not the job's and would dangle once it is removed.
        if (m_doc == &TheLXDoc())
            if (CKestrovaApp* app = App())
                app->GetStkManager()->AlignmentRead(m_alignment);
        break;
    }
    case kDefinition:
        if (!m_surface || !m_surface->loadCache())
            break;
        if (Definition* held = m_surface->getDefinition()) {
            m_definition = held;
        } else {
            m_definition = new Definition(m_surface);
            // The surface is to be cached, so its definition is too: only
            // then are its points and faces read.
            m_definition->setLoadFlag(m_definition->loadAny() | Object::kLoadCache);
            m_surface->setDefinition(m_definition);
            m_definition->OnStartElement(atts);
            OtherAttributes(name, atts);
        }
        break;
    case kF:
        if (IsOpen(m_faces)) {
            m_face = new F;
            // An invisible face keeps its place in the list (neighbour
            // indices count it) but carries no surface.
            CString invisible;
            if (Object::xmlGetAttr(invisible, L"i", atts) && invisible.Trim() == L"1")
                m_face->setInvisible(true);
            ReadFaceAttributes(name, atts);
            m_faces->Flist().AddTail(m_face);
        }
        break;
    case kP: {
        if (!IsOpen(m_pnts))
            break;
        // A surface's points are numbered in plain digits; only another form
        // takes the general reader.
        unsigned int number = 0;
        bool general = false;
        const char* raw = RawAttribute(atts, "id", general);
        if (!general && !raw)
            break;
        if (general || !ReadPlainNumber(raw, number)) {
            CString id;
            if (!Object::xmlGetAttr(id, L"id", atts))
                break;
            if (std::swscanf(id.GetString(), L"%u", &number) != 1)
                break;
        }
        if (atts[0] && atts[2])
            OtherAttributes(name, atts);
        auto* point = new LXP;
        point->setId(number);
        LXP* held = nullptr;
        if (m_pnts->getP().Lookup(number, held) && held) {
            m_pnts->getP().RemoveKey(number);
            delete held;
        }
        m_pnts->getP().SetAt(number, point);
        m_p = point;
        break;
    }
    case kFaces: {
        if (!IsOpen(m_definition))
            break;
        CString key = Str(IDS_FACES);
        Object::xmlGetAttr(key, L"name", atts);
        m_faces = SelectOrCreate<FacesCollection, Faces>(m_definition->Faces(), key, created,
                                                         [] { return new Faces; });
        if (created)
            m_faces->setName(key);
        OtherAttributes(name, atts);
        break;
    }
    case kCgPoint:
        ++m_pointCounter;
        if (!m_cgPoints)
            break;
        if (!m_cgPoints->has_Database() && HasAttribute(atts, "name"))
            m_cgPoint = std::make_unique<CgPointKV>(m_cgPoints);
        if (m_cgPoint)
            m_cgPoint->OnStartElement(atts);
        break;
    case kCgPoints: {
        ProgressText(IDS_READING_POINTS);
        const CString key = Named(atts, Str(IDS_CGPOINTS));
        m_cgPoints = SelectOrCreate<CgPointsCollectionKV, CgPointsKV>(
            doc.cgPoints(), key, created, [&] { return new CgPointsKV(&doc.cgPoints()); });
        if (created)
            m_cgPoints->setName(key);
        m_cgPoints->ReadAttributes(atts);
        m_pointCounter = 0;
        m_pointModel = nullptr;
        break;
    }
    case kSurfaces: {
        ProgressText(IDS_READING_SURFACES);
        // Every Surfaces element of a file goes into the one set.
        const CString key = L"LandXML Surfaces";
        Surfaces* held = nullptr;
        if (doc.surfaces().Lookup(key, held) && held) {
            m_surfaces = dynamic_cast<SurfacesKV*>(held);
        } else {
            m_surfaces = new SurfacesKV(&doc.surfaces());
            doc.surfaces().SetAt(key, m_surfaces);
        }
        if (m_surfaces) {
            m_surfaces->OnStartElement(atts);
            OtherAttributes(name, atts);
            // The surface manager lists the set by its name: one the file
            // gives none is known by its key.
            if (!m_surfaces->hasValue_Name() || m_surfaces->getName().IsEmpty())
                m_surfaces->setName(key);
        }
        break;
    }
    case kSurface: {
        ProgressText(IDS_READING_SURFACE);
        if (!m_surfaces)
            break;
        const CString key = Named(atts, Str(IDS_SURFACE));
        m_surface = SelectOrCreate<SurfaceCollectionKV, SurfaceKV>(m_surfaces->surfaces(), key, created,
                                                                   [&] { return new SurfaceKV(m_surfaces); });
        // A surface read again keeps the name it was given when first read.
        const CString held = m_surface->getName();
        m_surface->OnStartElement(atts);
        if (!created) {
            m_surface->setName(held);
            break;
        }
        OtherAttributes(name, atts);
        // The surface library knows a surface by its name less points and
        // blanks: one whose key another surface has would answer with that
        // one's network. It takes a name of its own, and the surveyor is told.
        const CString own = SurfaceKV::NameWithOwnKey(key, m_surface, SurfaceKV::LandXmlIdentity(key));
        if (own != key)
            m_renamedSurfaces.push_back({key, own});
        m_surface->setName(own);
        break;
    }
    case kPnts:
        if (!IsOpen(m_definition))
            break;
        if (LXPnts* held = m_definition->getPnts()) {
            m_pnts = held;
        } else {
            m_pnts = new LXPnts(m_definition);
            m_definition->setPnts(m_pnts);
        }
        break;
    case kSourceData: {
        if (!m_surface || m_surface->loadAny() == 0)
            break;
        FiguresCollection& figures = doc.Figures();
        const CString key = m_surface->getName();
        Object* held = nullptr;
        // The boundaries are read anew with their element.
        m_surface->Boundaries().clear();
        if (figures.Lookup(key, held) && held) {
            m_sourceData = dynamic_cast<SourceDataKV*>(held);
        } else {
            m_sourceData = new SourceDataKV(m_surface);
            figures.SetAt(key, m_sourceData);
            m_sourceData->setParent(&figures);
            m_sourceData->CreateSegment();
        }
        break;
    }
    case kChain:
        if (IsOpen(m_coordGeom)) {
            m_chain = new ChainKV(m_coordGeom);
            m_chain->OnStartElement(atts);
            m_coordGeom->GeomList().AddTail(m_chain);
        } else if (m_sourceData && m_sourceData->loadAny() != 0) {
            const CString key = Named(atts, L"Chain");
            m_chain = SelectOrCreate<ChainCollectionKV, ChainKV>(m_sourceData->BreakLines(), key, created,
                                                                 [&] { return new ChainKV(m_sourceData); });
            // A break line read again (the file re-read for its surface's
            // points) is its file's list once, not twice.
            if (!created)
                m_chain->getList().RemoveAll();
            m_chain->OnStartElement(atts);
        }
        break;
    case kStart: {
        auto* start = new Start;
        if (m_spiral)
            ReplacePoint<CoordGeomType, Start>(m_spiral, start, &CoordGeomType::getStart, &CoordGeomType::setStart);
        else if (m_curve)
            ReplacePoint<CoordGeomType, Start>(m_curve, start, &CoordGeomType::getStart, &CoordGeomType::setStart);
        else if (m_line)
            ReplacePoint<CoordGeomType, Start>(m_line, start, &CoordGeomType::getStart, &CoordGeomType::setStart);
        else if (m_alignment)
            m_alignment->setStart(start);
        else if (m_gradeSurface)
            m_gradeSurface->setStart(start);
        else {
            delete start;
            break;
        }
        m_start = start;
        m_start->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    }
    case kEnd: {
        CoordGeomType* owner = m_spiral ? static_cast<CoordGeomType*>(m_spiral)
                               : m_curve ? static_cast<CoordGeomType*>(m_curve)
                                         : static_cast<CoordGeomType*>(m_line);
        if (!owner)
            break;
        m_end = new End;
        ReplacePoint<CoordGeomType, End>(owner, m_end, &CoordGeomType::getEnd, &CoordGeomType::setEnd);
        m_end->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    }
    case kCenter:
        if (m_curve) {
            m_center = new Center;
            ReplacePoint<Curve, Center>(m_curve, m_center, &Curve::getCenter, &Curve::setCenter);
        } else if (m_parcel) {
            m_center = new Center;
            ReplacePoint<Parcel, Center>(m_parcel, m_center, &Parcel::getCenter, &Parcel::setCenter);
        } else {
            break;
        }
        m_center->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    case kPI:
        if (m_spiral) {
            m_pi = new POI;
            ReplacePoint<Spiral, POI>(m_spiral, m_pi, &Spiral::getPI, &Spiral::setPI);
        } else if (m_curve) {
            m_pi = new POI;
            ReplacePoint<Curve, POI>(m_curve, m_pi, &Curve::getPI, &Curve::setPI);
        } else {
            break;
        }
        m_pi->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    case kSpiral:
        if (IsOpen(m_coordGeom)) {
            m_spiral = new SpiralKV(m_coordGeom);
            m_spiral->OnStartElement(atts);
            m_coordGeom->GeomList().AddTail(m_spiral);
            OtherAttributes(name, atts);
        }
        break;
    case kCurve:
        if (IsOpen(m_coordGeom)) {
            m_curve = new CurveKV(m_coordGeom);
            m_curve->OnStartElement(atts);
            m_coordGeom->GeomList().AddTail(m_curve);
            OtherAttributes(name, atts);
        }
        break;
    case kLine:
        if (IsOpen(m_coordGeom)) {
            m_line = new LineKV(m_coordGeom);
            m_line->OnStartElement(atts);
            m_coordGeom->GeomList().AddTail(m_line);
            OtherAttributes(name, atts);
        }
        break;
    case kStaEquation:
        if (m_alignment && m_alignment->loadAny() != 0 && IsOpen(m_alignment)) {
            AddStaEquation(*m_alignment, atts);
            OtherAttributes(name, atts);
        }
        break;
    case kCoordGeom:
        if (m_alignment && m_alignment->loadAny() != 0 && IsOpen(m_alignment)) {
            CoordGeomCollectionKV& list = m_alignment->getCoordGeoms();
            m_coordGeom = new CoordGeomKV(&list);
            list.AddTail(static_cast<CoordGeomKV*>(m_coordGeom));
            list.setCache();
            list.setNDC();
        } else if (m_planFeature) {
            CoordGeomCollectionKV& list = m_planFeature->coordGeoms();
            m_coordGeom = new CoordGeomKV(&list);
            list.AddTail(static_cast<CoordGeomKV*>(m_coordGeom));
            list.setCache();
            list.setNDC();
        } else if (m_parcel && m_parcel->loadAny() != 0 && IsOpen(m_parcel)) {
            if (!m_parcel->getCoordGeom())
                m_parcel->setCoordGeom(new CoordGeomKV(m_parcel));
            m_coordGeom = m_parcel->getCoordGeom();
        } else {
            break;
        }
        m_coordGeom->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    case kGradeModel:
        ProgressText(IDS_READING_GRADE_MODELS);
        m_gradeModel = new GradeModelKV(&doc.gradeModels());
        doc.gradeModels().AddTail(m_gradeModel);
        m_gradeModel->OnStartElement(atts);
        break;
    case kGradeSurface: {
        if (!m_gradeModel)
            break;
        GradeSurfaceCollectionKV& map = m_gradeModel->getGradeSurfaces();
        // Without its text in the resources the key would not change with
        // the number and the search would never end.
        CString pattern = Str(IDS_GRADE_SURFACE_KEY);
        if (pattern.Find(L"%d") < 0)
            pattern = L"GradeSurface %d";
        CString key;
        GradeSurfaceKV* held = nullptr;
        // One of the numbers up to one past the count is always free.
        for (int n = 1; n <= map.GetCount() + 1; ++n) {
            key.Format(pattern, n);
            if (!map.Lookup(key, held))
                break;
        }
        m_gradeSurface = new GradeSurfaceKV(m_gradeModel);
        map.SetAt(key, m_gradeSurface);
        m_gradeSurface->OnStartElement(atts);
        break;
    }
    case kZones:
        if (m_gradeSurface) {
            m_zones = new ZonesKV(m_gradeSurface);
            m_gradeSurface->getZonesList().AddTail(m_zones);
            m_zones->OnStartElement(atts);
        }
        break;
    case kZone:
        if (m_zones) {
            m_zone = new Zone(m_zones);
            m_zones->zone().AddTail(m_zone);
            m_zone->OnStartElement(atts);
        }
        break;
    case kZoneWidth:
        if (m_zone) {
            auto* record = new ZoneWidth(m_zone);
            m_zone->zonewidth().AddTail(record);
            record->OnStartElement(atts);
        }
        break;
    case kZoneSlope:
        if (m_zone) {
            auto* record = new ZoneSlope(m_zone);
            m_zone->zoneslope().AddTail(record);
            record->OnStartElement(atts);
        }
        break;
    case kZoneCutFill:
        if (m_zone) {
            auto* record = new ZoneCutFill(m_zone);
            m_zone->zonecutfill().AddTail(record);
            record->OnStartElement(atts);
        }
        break;
    case kPntList2D:
        if (IsOpen(m_crossSectSurf)) {
            m_pntList2D = new PntList2D(m_crossSectSurf);
            m_crossSectSurf->getPntList2D().AddTail(m_pntList2D);
        } else if (IsOpen(m_profSurf)) {
            m_pntList2D = new PntList2D(m_profSurf);
            m_profSurf->getPntList2D().AddTail(m_pntList2D);
        } else {
            break;
        }
        m_pntList2D->OnStartElement(atts);
        break;
    case kPlanFeatures: {
        const CString key = Named(atts, Str(IDS_PLANFEATURES));
        m_planFeatures = SelectOrCreate<PlanFeaturesCollectionKV, PlanFeaturesKV>(
            doc.planFeatures(), key, created, [&] { return new PlanFeaturesKV(&doc); });
        if (created)
            m_planFeatures->setName(key);
        m_planFeatures->OnStartElement(atts);
        break;
    }
    case kPlanFeature: {
        if (!m_planFeatures)
            break;
        const CString key = Named(atts, Str(IDS_PLANFEATURE));
        m_planFeature = SelectOrCreate<PlanFeatureCollectionKV, PlanFeatureKV>(
            m_planFeatures->planFeatures(), key, created, [&] { return new PlanFeatureKV(m_planFeatures); });
        if (created)
            m_planFeature->setName(key);
        m_planFeature->OnStartElement(atts);
        break;
    }
    case kRoadways: {
        const CString key = Named(atts, L"Roadways");
        m_roadways = SelectOrCreate<RoadwaysCollection, Roadways>(doc.roadways(), key, created,
                                                                  [&] { return new Roadways(&doc.roadways()); });
        m_roadways->OnStartElement(atts);
        break;
    }
    case kRoadway: {
        if (!m_roadways)
            break;
        const CString key = Named(atts, L"Roadway");
        m_roadway = SelectOrCreate<RoadwayCollection, Roadway>(m_roadways->Roadway(), key, created,
                                                               [&] { return new Roadway(m_roadways); });
        if (created)
            m_roadway->setName(key);
        m_roadway->OnStartElement(atts);
        break;
    }
    case kProfile: {
        if (!IsOpen(m_alignment))
            break;
        ProfileCollection& profiles = m_alignment->getProfiles();
        m_profile = SelectOrCreate<ProfileCollection, Profile>(profiles, Named(atts, Str(IDS_PROFILE)), created,
                                                               [&] { return new Profile(&profiles); });
        if (created)
            profiles.setCache();
        m_profile->OnStartElement(atts);
        OtherAttributes(name, atts);
        break;
    }
    case kProfAlign: {
        if (!m_profile)
            break;
        const CString key = Named(atts, Str(IDS_PROFALIGN));
        ProfAlignCollectionKV& map = m_profile->ProfAligns();
        ProfAlignKV* held = nullptr;
        m_profAlignKey = key;
        m_profAlignFresh = !(map.Lookup(key, held) && held);
        if (!m_profAlignFresh) {
            m_profAlign = held;
        } else {
            m_profAlign = new ProfAlignKV(&map);
            m_profAlign->setName(key);
            m_profAlign->OnStartElement(atts);
            map.SetAt(key, m_profAlign);
            OtherAttributes(name, atts);
        }
        break;
    }
    case kProfSurf: {
        if (!m_profile)
            break;
        const CString key = Named(atts, Str(IDS_PROFSURF));
        ProfSurfCollection& map = m_profile->ProfSurfs();
        ProfSurf* held = nullptr;
        if (map.Lookup(key, held) && held) {
            m_profSurf = held;
        } else {
            m_profSurf = new ProfSurf(&map);
            m_profSurf->OnStartElement(atts);
            m_profSurf->setName(key);
            map.SetAt(key, m_profSurf);
        }
        break;
    }
    case kPVI:
        if (IsOpen(m_profAlign)) {
            m_pvi = new PVIKV(m_profAlign);
            m_pvi->OnStartElement(atts);
            m_profAlign->PVIElements().AddTail(m_pvi);
            OtherAttributes(name, atts);
        }
        break;
    case kParaCurve:
        if (IsOpen(m_profAlign)) {
            m_paraCurve = new ParaCurve(m_profAlign);
            m_paraCurve->OnStartElement(atts);
            m_profAlign->PVIElements().AddTail(m_paraCurve);
            OtherAttributes(name, atts);
        }
        break;
    case kUnsymParaCurve:
        if (IsOpen(m_profAlign)) {
            m_unsymParaCurve = new UnsymParaCurve(m_profAlign);
            m_unsymParaCurve->OnStartElement(atts);
            m_profAlign->PVIElements().AddTail(m_unsymParaCurve);
            OtherAttributes(name, atts);
        }
        break;
    case kCircCurve:
        if (IsOpen(m_profAlign)) {
            m_circCurve = new CircCurve(m_profAlign);
            m_circCurve->OnStartElement(atts);
            m_profAlign->PVIElements().AddTail(m_circCurve);
            OtherAttributes(name, atts);
        }
        break;
    case kCrossSects:
        if (IsOpen(m_alignment)) {
            m_crossSects = &m_alignment->getCrossSects();
            m_crossSects->OnStartElement(atts);
            OtherAttributes(name, atts);
        }
        break;
    case kCrossSect:
        if (IsOpen(m_crossSects)) {
            auto* sections = static_cast<CrossSectsKV*>(m_crossSects);
            m_crossSect = new CrossSectKV(sections);
            sections->getSections().AddTail(m_crossSect);
            m_crossSect->OnStartElement(atts);
            OtherAttributes(name, atts);
        }
        break;
    case kCrossSectSurf:
        if (m_crossSect && m_crossSect->loadAny() != 0 && IsOpen(m_crossSect)) {
            m_crossSectSurf = new CrossSectSurfKV(m_crossSect);
            m_crossSect->getSurfaces().AddTail(m_crossSectSurf);
            m_crossSectSurf->OnStartElement(atts);
            OtherAttributes(name, atts);
        }
        break;
    case kParcels: {
        ProgressText(IDS_READING_PARCELS);
        m_parcels = SelectOrCreate<ParcelsCollectionKV, ParcelsKV>(doc.parcels(), Named(atts, Str(IDS_PARCELS)),
                                                                    created, [&] { return new ParcelsKV(&doc.parcels()); });
        if (created)
            doc.parcels().setCache();
        m_parcels->OnStartElement(atts);
        break;
    }
    case kParcel: {
        if (!m_parcels)
            break;
        const CString key = Named(atts, Str(IDS_PARCEL));
        ParcelCollectionKV& map = m_parcels->parcels();
        m_parcel = SelectOrCreate<ParcelCollectionKV, ParcelKV>(map, key, created,
                                                               [&] { return new ParcelKV(m_parcels); });
        if (created) {
            m_parcel->setName(key);
            m_center = new Center;
            m_parcel->setCenter(m_center);
            map.setCache();
        }
        m_parcel->OnStartElement(atts);
        break;
    }
    case kUnits:
        if (!doc.isLoadedCache()) {
            m_units = new Units;
            doc.units().AddTail(m_units);
        }
        break;
    case kImperial:
    case kMetric:
        if (m_units)
            m_units->setSelectedUnits(NewUnitSet(m_code, atts));
        if (m_unitSink)
            m_unitSink->setSelectedUnits(NewUnitSet(m_code, atts));
        doc.SetFileUnits(m_code == kImperial ? "Imperial" : "Metric", Attributes(atts));
        break;
    case kApplication: {
        Application* app = doc.ApplicationElement();
        app->resetValue_Name();
        app->resetValue_Version();
        app->resetValue_Desc();
        app->resetValue_Manufacturer();
        app->resetValue_ManufacturerURL();
        app->resetValue_TimeStamp();
        CString value;
        if (Object::xmlGetAttr(value, L"name", atts))
            app->setName(value);
        if (Object::xmlGetAttr(value, L"version", atts))
            app->setVersion(value);
        if (Object::xmlGetAttr(value, L"desc", atts))
            app->setDesc(value);
        if (Object::xmlGetAttr(value, L"manufacturer", atts))
            app->setManufacturer(value);
        if (Object::xmlGetAttr(value, L"ManufacturerURL", atts))
            app->setManufacturerURL(value);
        if (Object::xmlGetAttr(value, L"timeStamp", atts))
            app->setTimeStamp(value);
        break;
    }
    case kPelorinLandXML:
        if (m_progress)
            m_progress->SetText(L"PelXML Point Data");
        // The point groups read from the same file stay: emptying them here
        // would lose the points of every job file that carries a PelXML
        // block.
        [[fallthrough]];
    case kPoint: {
        if (!m_pelPoint)
            m_pelPoint = std::make_unique<CPelPoint>();
        CString id;
        Object::xmlGetAttr(id, L"uniqueID", atts);
        m_pelPoint->setUniqueID(id);
        break;
    }
    case kGrid:
        if (m_pelPoint) {
            CString value;
            if (Object::xmlGetAttr(value, L"hghthO", atts))
                m_pelPoint->setHghthO(value);
            if (Object::xmlGetAttr(value, L"hghtE", atts))
                m_pelPoint->setHghtE(value);
            if (Object::xmlGetAttr(value, L"n", atts))
                m_pelPoint->setN(value);
            if (Object::xmlGetAttr(value, L"e", atts))
                m_pelPoint->setE(value);
        }
        break;
    case kPointCode:
        if (m_pelPoint) {
            CString code;
            Object::xmlGetAttr(code, L"code", atts);
            m_pelPoint->setCode(code);
        }
        break;
    default:
        break;
    }
}

void LandXML::OnEnd(const XML_Char* name)
{
    // The parser closes only the element opened last: its code is known
    // without looking the name up again.
    if (m_open.empty()) {
        m_code = TagCode(name);
    } else {
        m_code = m_open.back();
        m_open.pop_back();
    }
    if (m_inCoordinateSystem) {
        CaptureText();
        if (m_open.size() > 1) {
            m_coordinateSystemContent += "</";
            m_coordinateSystemContent += name;
            m_coordinateSystemContent += '>';
        } else {
            m_inCoordinateSystem = false;
            m_doc->SetFileCoordinateSystemContent(m_coordinateSystemContent);
        }
        return;
    }
    if (m_code != kCgPoint && !m_readPoints.empty())
        FileReadPoints();
    if (OnBoundaryEnd(name))
        return;
    switch (m_code) {
    case kAlignments:
        if (m_alignments)
            m_alignments->OnEndElement();
        m_alignments = nullptr;
        break;
    case kAlignment:
        if (m_alignment && CheckRoad())
            m_alignment->OnEndElement();
        m_alignment = nullptr;
        break;
    case kDefinition:
        if (m_definition)
            m_definition->OnEndElement();
        m_definition = nullptr;
        break;
    case kF:
        if (m_face) {
            int v[4] = {};
            const int n = ReadNumbers(m_text, v, 4);
            if (n >= 3) {
                // Sized once and filled: the storage is what Add would have
                // made for the first corner.
                m_face->SetSize(n);
                UINT* corners = m_face->GetData();
                for (int i = 0; i < n; ++i)
                    corners[i] = static_cast<UINT>(v[i]);
            }
        }
        m_face = nullptr;
        break;
    case kP:
        if (m_p) {
            double v[3] = {};
            const int n = ReadNumbers(m_text, v, 3);
            if (n >= 2) {
                m_p->setNorthing(v[0]);
                m_p->setEasting(v[1]);
                m_p->setElevation(n == 3 ? v[2] : UNSET_VALUE);
            }
            m_p->setCache();
        }
        m_p = nullptr;
        break;
    case kFaces:
        m_faces = nullptr;
        break;
    case kCgPoint:
        if (m_cgPoint) {
            SetReadCoordinates(*m_cgPoint, m_text);
            // The text is taken; what is left is marking the point read.
            m_cgPoint->FinishRead(m_pointModel);
            if (m_cgPoints && !m_cgPoints->has_Database()) {
                // Filed in runs: the group's name table lets a run's
                // look-ups overlap.
                if (m_readPointsGroup != m_cgPoints)
                    FileReadPoints();
                m_readPointsGroup = m_cgPoints;
                m_readPoints.push_back(std::move(m_cgPoint));
                if (m_readPoints.size() >= kPointRun)
                    FileReadPoints();
            }
        }
        m_cgPoint.reset();
        break;
    case kCgPoints:
        if (m_cgPoints) {
            m_cgPoints->OnEndElement();
            m_cgPoints->setCount(m_pointCounter);
        }
        m_cgPoints = nullptr;
        m_pointModel = nullptr;
        break;
    case kSurfaces:
        if (m_surfaces)
            m_surfaces->OnEndElement();
        m_surfaces = nullptr;
        break;
    case kSurface:
        if (m_surface)
            m_surface->OnEndElement();
        m_surface = nullptr;
        break;
    case kPnts:
        if (m_pnts)
            m_pnts->setCache();
        m_pnts = nullptr;
        break;
    case kSourceData:
        if (m_sourceData) {
            m_sourceData->ShowAfterRead();
            if (!m_sourceData->isVisible())
                m_sourceData->setVisible();
        }
        m_sourceData = nullptr;
        break;
    case kChain:
        if (m_chain)
            m_chain->OnEndElement(Text().c_str());
        m_chain = nullptr;
        break;
    case kStart:
        if (m_start)
            m_start->OnEndElement(Text().c_str());
        m_start = nullptr;
        break;
    case kEnd:
        if (m_end)
            m_end->OnEndElement(Text().c_str());
        m_end = nullptr;
        break;
    case kCenter:
        if (m_center)
            m_center->OnEndElement(Text().c_str());
        m_center = nullptr;
        break;
    case kPI:
        if (m_pi)
            m_pi->OnEndElement(Text().c_str());
        m_pi = nullptr;
        break;
    case kSpiral:
        if (m_spiral)
            m_spiral->OnEndElement();
        m_spiral = nullptr;
        break;
    case kCurve:
        if (m_curve)
            m_curve->OnEndElement();
        m_curve = nullptr;
        break;
    case kLine:
        if (m_line)
            m_line->OnEndElement();
        m_line = nullptr;
        break;
    case kCoordGeom:
        if (m_coordGeom)
            m_coordGeom->OnEndElement();
        m_coordGeom = nullptr;
        break;
    case kGradeModel:
        if (m_gradeModel)
            m_gradeModel->OnEndElement();
        m_gradeModel = nullptr;
        break;
    case kGradeSurface:
        if (m_gradeSurface)
            m_gradeSurface->OnEndElement();
        m_gradeSurface = nullptr;
        break;
    case kPntList2D:
        if (m_pntList2D)
            m_pntList2D->OnEndElement(Text().c_str());
        m_pntList2D = nullptr;
        break;
    case kPlanFeatures:
        if (m_planFeatures)
            m_planFeatures->OnEndElement();
        m_planFeatures = nullptr;
        break;
    case kPlanFeature:
        if (m_planFeature)
            m_planFeature->OnEndElement();
        m_planFeature = nullptr;
        break;
    case kRoadways:
        if (m_roadways)
            m_roadways->OnEndElement();
        m_roadways = nullptr;
        break;
    case kRoadway:
        if (m_roadway)
            m_roadway->OnEndElement();
        m_roadway = nullptr;
        break;
    case kProfAlign:
        if (m_profAlign && (!m_profAlignFresh || KeepGradeLine())) {
            m_profAlign->OnEndElement(Text().c_str());
            if (m_profAlignFresh)
                CheckGradeLine();
        }
        m_profAlign = nullptr;
        m_profAlignFresh = false;
        break;
    case kPVI:
        if (m_pvi)
            m_pvi->OnEndElement(Text().c_str());
        m_pvi = nullptr;
        break;
    case kParaCurve:
        if (m_paraCurve)
            m_paraCurve->OnEndElement(Text().c_str());
        m_paraCurve = nullptr;
        break;
    case kUnsymParaCurve:
        if (m_unsymParaCurve)
            m_unsymParaCurve->OnEndElement(Text().c_str());
        m_unsymParaCurve = nullptr;
        break;
    case kCircCurve:
        if (m_circCurve)
            m_circCurve->OnEndElement(Text().c_str());
        m_circCurve = nullptr;
        break;
    case kCrossSects:
        if (m_crossSects)
            m_crossSects->OnEndElement();
        m_crossSects = nullptr;
        break;
    case kCrossSect:
        if (m_crossSect)
            m_crossSect->OnEndElement();
        m_crossSect = nullptr;
        break;
    case kCrossSectSurf:
        if (m_crossSectSurf)
            m_crossSectSurf->OnEndElement();
        m_crossSectSurf = nullptr;
        break;
    case kParcels:
        if (m_parcels)
            m_parcels->OnEndElement();
        m_parcels = nullptr;
        break;
    case kParcel:
        if (m_parcel)
            m_parcel->DrawLabel();
        m_parcel = nullptr;
        break;
    case kUnits:
        m_units = nullptr;
        break;
    case kPoint:
        if (m_pelPoint)
            m_doc->pelPoints().Add(m_pelPoint.release());
        break;
    default:
        break;
    }
}
