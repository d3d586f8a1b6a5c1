/*
 * Manages the life of the four collections a job document owns. They start out null; lowInit or
 * the first accessor call creates them through ensure, and DeleteInternals frees them and nulls
 * the pointers, so a later access builds an empty collection again.
 */
#include "model/LXDoc.h"


LXDoc::LXDoc() : Object(nullptr) {
    setType(kLandXMLElemLandXML);
    setCache();
    m_version.set(L"1.0");
    // Goes straight into the value, so the flag stays down, unlike the version above.
    m_language.value = L"English";
}

LXDoc::~LXDoc() {
    // Only this class's collections: a subclass has already released its own.
    LXDoc::DeleteInternals();
}

template <class C>
C& LXDoc::ensure(C*& collection) {
    if (!collection) {
        collection = new C;
        collection->setCache();
    }
    return *collection;
}

// Each pointer is nulled after its delete because ensure creates only on null; otherwise it would
// hand back the freed collection.
void LXDoc::lowInit() {
    delete m_units;
    m_units = nullptr;
    ensure(m_units);
    delete m_project;
    m_project = nullptr;
    ensure(m_project);
    delete m_application;
    m_application = nullptr;
    ensure(m_application);
    delete m_roadways;
    m_roadways = nullptr;
    ensure(m_roadways);
}

void LXDoc::DeleteInternals() {
    delete m_units;
    m_units = nullptr;
    delete m_project;
    m_project = nullptr;
    delete m_application;
    m_application = nullptr;
    delete m_roadways;
    m_roadways = nullptr;
}

const UnitsCollection& LXDoc::units() const { return ensure(m_units); }
UnitsCollection& LXDoc::units() { return ensure(m_units); }
const ProjectCollection& LXDoc::project() const { return ensure(m_project); }
ProjectCollection& LXDoc::project() { return ensure(m_project); }
const ApplicationCollection& LXDoc::application() const { return ensure(m_application); }
ApplicationCollection& LXDoc::application() { return ensure(m_application); }
const RoadwaysCollection& LXDoc::roadways() const { return ensure(m_roadways); }
RoadwaysCollection& LXDoc::roadways() { return ensure(m_roadways); }
