#include "model/CgPoint.h"

#include <algorithm>
#include <array>
#include <cmath>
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

void CgPoint::OnStartElement(const XML_Char** atts) {
    // One pass over the parser's list finds the point attributes and the
    // stored point's own: a job holds a hundred thousand points.
    constexpr int kOwn = 6;
    static const auto kNames = [] {
        std::array<const wchar_t*, kPointAttributeCount + kOwn> names{};
        std::copy_n(kPointAttributeNames, kPointAttributeCount, names.begin());
        const wchar_t* const own[kOwn] = {L"OID", L"surveyOrder", L"surveyHorizontalOrder",
                                          L"surveyVerticalOrder", L"pntSurv", L"zoneNumber"};
        std::copy_n(own, kOwn, names.begin() + kPointAttributeCount);
        return names;
    }();
    const xmlread::AttrSet<kPointAttributeCount + kOwn> found(atts, kNames);
    const XML_Char* const* values = found.values();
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
    if (!note.IsEmpty() || m_extra.present()) m_extra.edit().note = note;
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
