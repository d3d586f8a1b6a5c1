#include "model/Zone.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"

// ---- Zone

Zone::Zone(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }

Zone::~Zone() {
    m_structures.DeleteAll();
    m_materials.DeleteAll();
    m_cutFills.DeleteAll();
    m_widths.DeleteAll();
    m_slopes.DeleteAll();
}

void Zone::toXml(FStream& out) {
    xmlattr::startTag(out, L"Zone");
    if (hasValue_Name()) xmlattr::text(out, L"name", m_name);
    if (hasValue_Desc()) xmlattr::text(out, L"desc", m_desc);
    if (hasValue_State()) xmlattr::word<EnumStateType>(out, L"state", m_state);
    if (hasValue_Category()) xmlattr::word<EnumZoneCategoryType>(out, L"category", m_category);
    if (hasValue_Priority()) xmlattr::integer(out, L"priority", m_priority);
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartWidth()) xmlattr::real(out, L"startWidth", m_startWidth);
    if (hasValue_EndWidth()) xmlattr::real(out, L"endWidth", m_endWidth);
    if (hasValue_StartVertValue()) xmlattr::real(out, L"startVertValue", m_startVertValue);
    if (hasValue_StartVertType()) xmlattr::word<EnumZoneVertType>(out, L"startVertType", m_startVertType);
    if (hasValue_EndVertType()) xmlattr::word<EnumZoneVertType>(out, L"endVertType", m_endVertType);
    if (hasValue_EndVertValue()) xmlattr::real(out, L"endVertValue", m_endVertValue);
    out.write(L">");
    m_widths.toXml(out);
    m_slopes.toXml(out);
    m_cutFills.toXml(out);
    m_materials.toXml(out);
    m_structures.toXml(out);
    xmlattr::endTag(out, L"Zone");
}

void Zone::Copy(const Zone* other) {
    if (!other || other == this) return;
    if (other->hasValue_Category()) setCategory(other->getCategory());
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_EndVertType()) setEndVertType(other->getEndVertType());
    if (other->hasValue_EndVertValue()) setEndVertValue(other->getEndVertValue());
    if (other->hasValue_EndWidth()) setEndWidth(other->getEndWidth());
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_Priority()) setPriority(other->getPriority());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartVertType()) setStartVertType(other->getStartVertType());
    if (other->hasValue_StartVertValue()) setStartVertValue(other->getStartVertValue());
    if (other->hasValue_StartWidth()) setStartWidth(other->getStartWidth());
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_State()) setState(other->getState());
    m_widths.CopyFrom(other->zonewidth());
    m_slopes.CopyFrom(other->zoneslope());
    m_cutFills.CopyFrom(other->zonecutfill());
}

// ---- Copying the zone lists: new members in source order.

void ZoneCollection::CopyFrom(const ZoneCollection& source) {
    if (&source == this) return;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const Zone* member = source.GetNext(pos);
        if (!member) continue;
        Zone* copy = new Zone(getParent());
        copy->Copy(member);
        AddTail(copy);
    }
}

namespace {
template <class RECORD, class LIST>
void appendCopies(LIST& target, const LIST& source) {
    if (&source == &target) return;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const RECORD* member = source.GetNext(pos);
        if (!member) continue;
        RECORD* copy = new RECORD(nullptr);
        copy->Copy(member);
        target.AddTail(copy);
    }
}
}  // namespace

void ZoneWidthCollection::CopyFrom(const ZoneWidthCollection& source) { appendCopies<ZoneWidth>(*this, source); }
void ZoneSlopeCollection::CopyFrom(const ZoneSlopeCollection& source) { appendCopies<ZoneSlope>(*this, source); }
void ZoneCutFillCollection::CopyFrom(const ZoneCutFillCollection& source) {
    appendCopies<ZoneCutFill>(*this, source);
}

// ---- Records

ZoneWidth::ZoneWidth(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneWidth::~ZoneWidth() = default;

void ZoneWidth::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneWidth");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartWidth()) xmlattr::real(out, L"startWidth", m_startWidth);
    if (hasValue_EndWidth()) xmlattr::real(out, L"endWidth", m_endWidth);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneWidth");
}

void ZoneWidth::Copy(const ZoneWidth* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartWidth()) setStartWidth(other->getStartWidth());
    if (other->hasValue_EndWidth()) setEndWidth(other->getEndWidth());
}

ZoneCutFill::ZoneCutFill(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneCutFill::~ZoneCutFill() = default;

void ZoneCutFill::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneCutFill");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_CutSlope()) xmlattr::real(out, L"cutSlope", m_cutSlope);
    if (hasValue_FillSlope()) xmlattr::real(out, L"fillSlope", m_fillSlope);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneCutFill");
}

void ZoneCutFill::Copy(const ZoneCutFill* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_CutSlope()) setCutSlope(other->getCutSlope());
    if (other->hasValue_FillSlope()) setFillSlope(other->getFillSlope());
}

ZoneSlope::ZoneSlope(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneSlope::~ZoneSlope() = default;

void ZoneSlope::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneSlope");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartVertValue()) xmlattr::real(out, L"startVertValue", m_startVertValue);
    if (hasValue_EndVertValue()) xmlattr::real(out, L"endVertValue", m_endVertValue);
    if (hasValue_ParabolicStartStation()) xmlattr::real(out, L"parabolicStartStation", m_parabolicStartStation);
    if (hasValue_ParabolicEndStation()) xmlattr::real(out, L"parabolicEndStation", m_parabolicEndStation);
    if (hasValue_StartVertType()) xmlattr::word<EnumZoneVertType>(out, L"startVertType", m_startVertType);
    if (hasValue_EndVertType()) xmlattr::word<EnumZoneVertType>(out, L"endVertType", m_endVertType);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneSlope");
}

void ZoneSlope::Copy(const ZoneSlope* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartVertValue()) setStartVertValue(other->getStartVertValue());
    if (other->hasValue_StartVertType()) setStartVertType(other->getStartVertType());
    if (other->hasValue_EndVertValue()) setEndVertValue(other->getEndVertValue());
    if (other->hasValue_EndVertType()) setEndVertType(other->getEndVertType());
    if (other->hasValue_ParabolicStartStation()) setParabolicStartStation(other->getParabolicStartStation());
    if (other->hasValue_ParabolicEndStation()) setParabolicEndStation(other->getParabolicEndStation());
}

ZoneHinge::ZoneHinge(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneHinge::~ZoneHinge() = default;

void ZoneHinge::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneHinge");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_HingeType()) xmlattr::word<EnumZoneHingeType>(out, L"hingeType", m_hingeType);
    if (m_zonePriorityRef != 0) xmlattr::integer(out, L"zonePriorityRef", m_zonePriorityRef);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneHinge");
}

ZoneMaterial::ZoneMaterial(Object* parent) : Object(parent) {}
ZoneMaterial::~ZoneMaterial() = default;

// The material has no words of its own; it is written as its number so that
// a zone's materials survive a save.
void ZoneMaterial::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneMaterial");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_Material()) xmlattr::integer(out, L"material", m_material);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneMaterial");
}
