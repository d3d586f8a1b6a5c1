#include "model/CgPoint.h"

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
    PointType::OnStartElement(atts);
    static const wchar_t* const kNames[] = {L"OID", L"surveyOrder", L"surveyHorizontalOrder",
                                            L"surveyVerticalOrder", L"pntSurv", L"zoneNumber"};
    const xmlread::AttrSet found(atts, kNames);
    CString value;
    if (found.text(0, value)) setOID(value);
    if (found.text(1, value)) setSurveyOrder(value);
    if (found.text(2, value)) setSurveyHorizontalOrder(value);
    if (found.text(3, value)) setSurveyVerticalOrder(value);
    if (found.text(4, value)) {
        const int v = EnumSurvPntType::parseString(value);
        if (v >= 0) setPntSurv(v);
    }
    if (found.text(5, value)) {
        int zone = 0;
        if (_stscanf(value, L"%d", &zone) == 1 && zone > 0) setZoneNumber(static_cast<unsigned int>(zone));
    }
}

void CgPoint::DrawCoord() {}
void CgPoint::getPnt(Pnt*) {}
void CgPoint::getPnt(Pnt&) {}

void CgPoint::setOID(const CString& oid) {
    m_OID = oid;
    m_hasOID = true;
}

void CgPoint::setSurveyOrder(const CString& order) {
    m_surveyOrder = order;
    m_hasSurveyOrder = true;
}

void CgPoint::setPntSurv(int type) {
    m_pntSurv = type;
    m_hasPntSurv = true;
}

void CgPoint::setZoneNumber(unsigned int zone) {
    m_zoneNumber = zone;
    if (zone != 0) m_hasZoneNumber = true;
}

void CgPoint::setSurveyHorizontalOrder(const CString& order) {
    m_surveyHorizontalOrder = order;
    m_hasSurveyHorizontalOrder = true;
}

void CgPoint::setSurveyVerticalOrder(const CString& order) {
    m_surveyVerticalOrder = order;
    m_hasSurveyVerticalOrder = true;
}

void CgPoint::SetGeodetic(double latitude, double longitude, double height, double latStdDev, double lonStdDev,
                          double hgtStdDev) {
    m_latitude = latitude;
    m_longitude = longitude;
    m_height = height;
    m_latStdDev = latStdDev;
    m_lonStdDev = lonStdDev;
    m_hgtStdDev = hgtStdDev;
    m_hasGeodetic = 1;
}

void CgPoint::SetStakeOrder(long order) {
    if (order < 1) {
        m_hasSurveyVerticalOrder = false;
        m_surveyVerticalOrder.Empty();
        return;
    }
    m_hasSurveyVerticalOrder = true;
    m_surveyVerticalOrder.Format(L"%d", static_cast<int>(order > 2147483647L ? 2147483647L : order));
}

long CgPoint::GetStakeOrder() const {
    if (!m_hasSurveyVerticalOrder) return 0;
    // Leading digits only, saturating rather than overflowing on a long text.
    long value = 0;
    const wchar_t* p = m_surveyVerticalOrder;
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
    if (record->key == 0 && linkName == 1) setName(record->GetIdTxt());
    setCode(record->GetDesc());
    setNote(record->GetNote());
    setNorthing(record->northing);
    setEasting(record->easting);
    setElevation(record->elevation);
    if (FeatureControl* feature = KVGetApp()->EdFcfDoc_FindFeatNotDefault(record->GetDesc())) {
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
