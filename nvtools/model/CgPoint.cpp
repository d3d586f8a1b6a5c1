#include "model/CgPoint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwctype>

#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/XmlAttrRead.h"
#include "ui/CKVBaseApp.h"

namespace {
// The library's value of pi, which directions are converted with.
constexpr double kPi = 3.1415926535898;
constexpr double kUnset = -99999999.0;

// The job's scale factor. A factor that is not a positive number (a job
// without unit settings answers 0) would turn every distance into infinity
// or nonsense, so it counts as 1.0, no scaling.
double jobScale() {
    const double scale = KVGetApp()->Util_GetScale(0);
    return (std::isfinite(scale) && scale > 0.0) ? scale : 1.0;
}
}  // namespace

CgPoint::CgPoint() { setType(6); }

CgPoint::CgPoint(Object* parent) {
    setType(6);
    setParent(parent);
}

CgPoint::~CgPoint() = default;

namespace {
// Attribute names folded to lower case in ASCII and padded with zeros, filed
// by length, so that an ASCII attribute name is folded once and compared in
// three words with the few names of its length.
constexpr std::size_t kNameBytes = 24;
using FoldedName = std::array<std::uint64_t, kNameBytes / 8>;

template <std::size_t N>
struct FoldedNames {
    const std::array<const wchar_t*, N>& names;
    FoldedName text[N] = {};
    // The indices of the names of each length, in the list's order.
    std::uint8_t byLength[kNameBytes + 1][N] = {};
    std::uint8_t count[kNameBytes + 1] = {};
    explicit FoldedNames(const std::array<const wchar_t*, N>& list) : names(list) {
        for (std::size_t i = 0; i < N; ++i) {
            char folded[kNameBytes] = {};
            std::size_t n = 0;
            for (const wchar_t* p = names[i]; *p && n < kNameBytes; ++p, ++n)
                folded[n] = static_cast<char>(*p >= L'A' && *p <= L'Z' ? *p + 32 : *p);
            std::memcpy(text[i].data(), folded, kNameBytes);
            byLength[n][count[n]++] = static_cast<std::uint8_t>(i);
        }
    }
};

// For each name, the value of the first attribute that Object::xmlGetAttr
// would match, letter case aside. A name that is not ASCII is compared as
// xmlGetAttr compares it, through a wide copy.
template <std::size_t N>
void FindAttributes(const XML_Char** atts, const FoldedNames<N>& folded, const XML_Char* (&values)[N]) {
    for (auto& v : values) v = nullptr;
    if (!atts) return;
    for (const XML_Char** p = atts; p[0] && p[1]; p += 2) {
        // A name longer than the buffer matches none: it is only measured
        // (and checked for bytes that are not ASCII).
        char name[kNameBytes] = {};
        std::size_t n = 0;
        bool ascii = true;
        for (const XML_Char* c = p[0]; *c; ++c, ++n) {
            const unsigned char b = static_cast<unsigned char>(*c);
            if (b >= 0x80) {
                ascii = false;
                break;
            }
            if (n < kNameBytes) name[n] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
        if (ascii) {
            if (n >= kNameBytes) continue;
            FoldedName word;
            std::memcpy(word.data(), name, kNameBytes);
            for (std::size_t k = 0; k < folded.count[n]; ++k) {
                const std::size_t i = folded.byLength[n][k];
                if (folded.text[i] == word) {
                    if (!values[i]) values[i] = p[1];
                    break;
                }
            }
            continue;
        }
        const CString wide = CString::FromUtf8(p[0]);
        for (std::size_t i = 0; i < N; ++i)
            if (!values[i] && wide.CompareNoCase(folded.names[i]) == 0) {
                values[i] = p[1];
                break;
            }
    }
}
}  // namespace

void CgPoint::OnStartElement(const XML_Char** atts) {
    // One pass over the parser's list finds the point attributes and the
    // stored point's own: a job holds a hundred thousand points.
    constexpr int kOwn = 6;
    constexpr std::size_t kCount = kPointAttributeCount + kOwn;
    static const auto kNames = [] {
        std::array<const wchar_t*, kCount> names{};
        std::copy_n(kPointAttributeNames, kPointAttributeCount, names.begin());
        const wchar_t* const own[kOwn] = {L"OID", L"surveyOrder", L"surveyHorizontalOrder",
                                          L"surveyVerticalOrder", L"pntSurv", L"zoneNumber"};
        std::copy_n(own, kOwn, names.begin() + kPointAttributeCount);
        return names;
    }();
    static const FoldedNames<kCount> kFolded(kNames);
    const XML_Char* found[kCount];
    FindAttributes(atts, kFolded, found);
    const XML_Char* const* values = found;
    readPointAttributes(values);
    values += kPointAttributeCount;
    if (values[0]) setOID(CString::FromUtf8(values[0]));
    if (values[1]) setSurveyOrder(CString::FromUtf8(values[1]));
    if (values[2]) setSurveyHorizontalOrder(CString::FromUtf8(values[2]));
    if (values[3]) setSurveyVerticalOrder(CString::FromUtf8(values[3]));
    if (values[4]) {
        const int v = EnumSurvPntType::parseString(CString::FromUtf8(values[4]));
        if (v >= 0) setPntSurv(v);
    }
    if (values[5]) {
        int zone = 0;
        if (_stscanf(CString::FromUtf8(values[5]), L"%d", &zone) == 1 && zone > 0)
            setZoneNumber(static_cast<unsigned int>(zone));
    }
}

void CgPoint::DrawCoord() {}
void CgPoint::getPnt(Pnt*) {}
void CgPoint::getPnt(Pnt&) {}

// The setters make the out-of-line group only for a value other than its
// default: storing the default into an absent group changes nothing a getter
// answers.
void CgPoint::setNote(const CString& note) {
    m_note = note;
}

void CgPoint::setOID(const CString& oid) {
    if (!oid.IsEmpty() || m_extra.present()) m_extra.edit().OID = oid;
    m_hasOID = true;
}

void CgPoint::setSurveyOrder(const CString& order) {
    if (!order.IsEmpty() || m_extra.present()) m_extra.edit().surveyOrder = order;
    m_hasSurveyOrder = true;
}

void CgPoint::setPntSurv(int type) {
    if (type != 0 || m_extra.present()) m_extra.edit().pntSurv = type;
    m_hasPntSurv = true;
}

void CgPoint::setZoneNumber(unsigned int zone) {
    if (zone != 0 || m_extra.present()) m_extra.edit().zoneNumber = zone;
    if (zone != 0) m_hasZoneNumber = true;
}

void CgPoint::setSurveyHorizontalOrder(const CString& order) {
    if (!order.IsEmpty() || m_extra.present()) m_extra.edit().surveyHorizontalOrder = order;
    m_hasSurveyHorizontalOrder = true;
}

void CgPoint::setSurveyVerticalOrder(const CString& order) {
    if (!order.IsEmpty() || m_extra.present()) m_extra.edit().surveyVerticalOrder = order;
    m_hasSurveyVerticalOrder = true;
}

void CgPoint::SetGeodetic(double latitude, double longitude, double height, double latStdDev, double lonStdDev,
                          double hgtStdDev) {
    Geodetic& g = m_geodetic.edit();
    g.latitude = latitude;
    g.longitude = longitude;
    g.height = height;
    g.latStdDev = latStdDev;
    g.lonStdDev = lonStdDev;
    g.hgtStdDev = hgtStdDev;
}

void CgPoint::SetStakeOrder(long order) {
    if (order < 1) {
        m_hasSurveyVerticalOrder = false;
        if (m_extra.present()) m_extra.edit().surveyVerticalOrder.Empty();
        return;
    }
    m_hasSurveyVerticalOrder = true;
    m_extra.edit().surveyVerticalOrder.Format(L"%d", static_cast<int>(order > 2147483647L ? 2147483647L : order));
}

long CgPoint::GetStakeOrder() const {
    if (!m_hasSurveyVerticalOrder) return 0;
    // Leading digits only, saturating rather than overflowing on a long text.
    long value = 0;
    const wchar_t* p = m_extra->surveyVerticalOrder;
    while (*p == L' ' || *p == L'\t') ++p;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (value > (2147483647L - (*p - L'0')) / 10) return 2147483647L;
        value = value * 10 + (*p - L'0');
    }
    return value;
}

void CgPoint::Init(Pnt* record, int linkName) {
    if (!record) return;
    // The record's link to a stored point is a handle that the point store
    // gives out; this point has none to give, so the record stays unlinked
    // and only the name is taken.
    // The record's texts are read where they lie: a bulk store of a log
    // initialises a hundred thousand points.
    if (record->key == 0 && linkName == 1) setName(record->idTxt);
    setCode(record->desc);
    setNote(record->note);
    setNorthing(record->northing);
    setEasting(record->easting);
    setElevation(record->elevation);
    if (FeatureControl* feature = KVGetApp()->EdFcfDoc_FindFeatNotDefault(record->desc)) {
        m_feature = feature;
        if (feature->flag3 != 0) setZoneNumber(static_cast<unsigned int>(feature->flag3));
    }
}

double CgPoint::Distance(const CgPoint* other, int slope) const {
    if (!other) return 0.0;
    const double dE = getEasting() - other->getEasting();
    const double dN = getNorthing() - other->getNorthing();
    double d = std::sqrt(dE * dE + dN * dN) / jobScale();
    if (slope == 1) {
        const double dZ = getElevation() - other->getElevation();
        d = std::sqrt(d * d + dZ * dZ);
    }
    return d;
}

double CgPoint::getDistHorz(const CgPoint* other) const {
    if (!other) return kUnset;
    const double dE = getEasting() - other->getEasting();
    const double dN = getNorthing() - other->getNorthing();
    return std::sqrt(dE * dE + dN * dN);
}

double CgPoint::Direction(const CgPoint* other) const {
    if (!other) return 0.0;
    const double dE = other->getEasting() - getEasting();
    const double dN = other->getNorthing() - getNorthing();
    if (std::fabs(dE) <= 0.0001 && std::fabs(dN) <= 0.0001) return 0.0;
    double azimuth = std::atan2(dE, dN) * (180.0 / kPi);
    if (azimuth < 0.0) azimuth += 360.0;
    // atan2 of a tiny negative easting can round to exactly 360 after the
    // addition; the result stays within [0, 360).
    if (azimuth >= 360.0) azimuth -= 360.0;
    return azimuth;
}
