#include "model/Spiral.h"

#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"

Spiral::Spiral(Object* parent) {
    lowInit();
    setParent(parent);
    setNDCkey(0);
    m_calcMethod = 369;
}

Spiral::Spiral(const Spiral* other) {
    lowInit();
    Copy(other);
}

Spiral::~Spiral() {
    delete m_pi;
    m_pi = nullptr;
    m_features.reset();
}

void Spiral::lowInit() {
    m_length = {};
    m_radiusEnd = {};
    m_radiusStart = {};
    m_rot = {};
    m_spiType = {};
    m_chord = {};
    m_constant = {};
    m_desc = {};
    m_dirEnd = {};
    m_dirStart = {};
    m_name = {};
    m_theta = {};
    m_totalY = {};
    m_totalX = {};
    m_staStart = {};
    m_state = {};
    m_tanLong = {};
    m_tanShort = {};
    m_OID = {};
    m_features = std::make_unique<FeatureCollection>();
    m_radiusStartInfinite = true;
    m_radiusEndInfinite = false;
    m_calcMethod = 369;
    setType(17);
}

void Spiral::lowCopy(const Spiral& other) {
    m_calcMethod = other.m_calcMethod;
    m_radiusStartInfinite = other.m_radiusStartInfinite;
    m_radiusEndInfinite = other.m_radiusEndInfinite;
    if (other.hasValue_Chord()) setChord(other.getChord());
    if (other.hasValue_Constant()) setConstant(other.getConstant());
    if (other.hasValue_Desc()) setDesc(other.getDesc());
    if (other.hasValue_DirEnd()) setDirEnd(other.getDirEnd());
    if (other.hasValue_DirStart()) setDirStart(other.getDirStart());
    if (other.hasValue_Length()) setLength(other.getLength());
    if (other.hasValue_Name()) setName(other.getName());
    if (other.hasValue_OID()) setOID(other.getOID());
    if (other.hasValue_RadiusEnd()) setRadiusEnd(other.getRadiusEnd());
    if (other.hasValue_RadiusStart()) setRadiusStart(other.getRadiusStart());
    if (other.hasValue_Rot()) setRot(other.getRot());
    if (other.hasValue_SpiType()) setSpiType(other.getSpiType());
    if (other.hasValue_StaStart()) setStaStart(other.getStaStart());
    if (other.hasValue_State()) setState(other.getState());
    if (other.hasValue_TanLong()) setTanLong(other.getTanLong());
    if (other.hasValue_TanShort()) setTanShort(other.getTanShort());
    if (other.hasValue_Theta()) setTheta(other.getTheta());
    if (other.hasValue_TotalX()) setTotalX(other.getTotalX());
    if (other.hasValue_TotalY()) setTotalY(other.getTotalY());
}

namespace {
// A copy of a defining point standing where the source point resolves to.
template <class P>
P* copyPointAt(const P* source) {
    if (!source) return nullptr;
    P* copy = new P(source);
    copy->setNorthing(source->getNorthing());
    copy->setEasting(source->getEasting());
    return copy;
}
}  // namespace

void Spiral::Copy(const Spiral* other) {
    if (!other || other == this) return;
    // The points and features held so far would otherwise be lost.
    delete getStart();
    setStart(nullptr);
    delete getEnd();
    setEnd(nullptr);
    delete m_pi;
    m_pi = nullptr;
    lowInit();
    lowCopy(*other);
    setParent(other->getParent());
    setNDCkey(0);
    setStart(copyPointAt(other->getStart()));
    setEnd(copyPointAt(other->getEnd()));
    m_pi = copyPointAt(other->getPI());
}

void Spiral::setRadiusStartInfinite(bool infinite) {
    m_radiusStartInfinite = infinite;
    m_radiusStart.has = true;
}

void Spiral::setRadiusEndInfinite(bool infinite) {
    m_radiusEndInfinite = infinite;
    m_radiusEnd.has = true;
}

void Spiral::toXml(FStream& out) {
    xmlattr::startTag(out, L"Spiral");
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_radiusEnd.has) {
        if (m_radiusEndInfinite)
            xmlattr::text(out, L"radiusEnd", L"INF");
        else
            xmlattr::real(out, L"radiusEnd", m_radiusEnd.value);
    }
    if (m_radiusStart.has) {
        if (m_radiusStartInfinite)
            xmlattr::text(out, L"radiusStart", L"INF");
        else
            xmlattr::real(out, L"radiusStart", m_radiusStart.value);
    }
    if (m_rot.has) xmlattr::word<EnumClockwise>(out, L"rot", m_rot.value);
    if (m_spiType.has) xmlattr::word<EnumSpiralType>(out, L"spiType", m_spiType.value);
    if (m_chord.has) xmlattr::real(out, L"chord", m_chord.value);
    if (m_constant.has) xmlattr::real(out, L"constant", m_constant.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_dirEnd.has) xmlattr::real(out, L"dirEnd", m_dirEnd.value);
    if (m_dirStart.has) xmlattr::real(out, L"dirStart", m_dirStart.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_theta.has) xmlattr::real(out, L"theta", m_theta.value);
    if (m_totalY.has) xmlattr::real(out, L"totalY", m_totalY.value);
    if (m_totalX.has) xmlattr::real(out, L"totalX", m_totalX.value);
    if (m_staStart.has) xmlattr::real(out, L"staStart", m_staStart.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    if (m_tanLong.has) xmlattr::real(out, L"tanLong", m_tanLong.value);
    if (m_tanShort.has) xmlattr::real(out, L"tanShort", m_tanShort.value);
    if (m_OID.has) xmlattr::text(out, L"oID", m_OID.value);
    out.write(L">");
    if (Start* start = getStart()) start->toXml(out);
    if (m_pi) m_pi->toXml(out);
    if (End* end = getEnd()) end->toXml(out);
    m_features->toXml(out);
    xmlattr::endTag(out, L"Spiral");
}
