/*
 * Keeps a job's attributes and owns its list of features through a raw pointer, so copying,
 * assigning and deleting are written out here. Copies are made feature by feature in copyFeatures,
 * and toXml writes only the attributes whose flags are raised.
 */
#include "model/Project.h"

#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/LXFeature.h"
#include "model/XmlAttr.h"

Project::Project() : Object(nullptr), m_features(new FeatureCollection) {}

Project::Project(const Project& other)
    : Object(other),
      m_features(new FeatureCollection),
      m_name(other.m_name),
      m_desc(other.m_desc),
      m_state(other.m_state),
      m_dir(other.m_dir) {
    copyFeatures(other);
}

Project& Project::operator=(const Project& other) {
    // Self-assignment must stop here: DeleteAll below would empty the very list that copyFeatures
    // then reads.
    if (this == &other) return *this;
    Object::operator=(other);
    m_name = other.m_name;
    m_desc = other.m_desc;
    m_state = other.m_state;
    m_dir = other.m_dir;
    m_features->DeleteAll();
    copyFeatures(other);
    return *this;
}

Project::~Project() { delete m_features; }

void Project::copyFeatures(const Project& other) {
    for (POSITION pos = other.m_features->GetHeadPosition(); pos;) {
        const LXFeature* f = other.m_features->GetNext(pos);
        if (!f) continue;
        auto* copy = new LXFeature(*f);
        // The copy must belong to this project, not to the source's.
        copy->setParent(this);
        m_features->AddTail(copy);
    }
}

void Project::toXml(FStream& out) {
    xmlattr::startTag(out, L"Project");
    if (hasValue_Name()) xmlattr::text(out, L"name", getName());
    if (hasValue_Desc()) xmlattr::text(out, L"desc", getDesc());
    if (hasValue_State()) xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    if (m_features) m_features->toXml(out);
    xmlattr::endTag(out, L"Project");
}
