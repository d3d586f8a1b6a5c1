/*
 * Fills a grade model or grade surface from its XML attributes and brackets the elements nested
 * inside it. The start handlers store the attributes first and then create the 3D segment; the end
 * handlers set the loaded marks. Both classes go through the same two local helpers.
 */
#include "model/GradeModel.h"

#include "model/EnumTypes.h"
#include "model/PointType.h"

namespace {

// Both elements create their 3D segment the same way, before the elements
// read inside them need it.
void CreateSegmentOnce(Object& element, const CString& name) {
    if (element.loadNDC() && !element.isLoadedNDC()) element.CreateNDCSegment(name);
}

void EndElement(Object& element) {
    // The two marks depend on separate load flags, so an element can receive one without the
    // other.
    if (element.loadCache()) element.setCache();
    if (element.loadNDC()) element.setNDC();
}

}  // namespace

GradeModel::GradeModel(Object* parent) : Object(nullptr) {
    setParent(parent);
    setLoadFlag(kLoadNDC | kLoadCache);
}

GradeModel::~GradeModel() = default;

void GradeModel::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        // Zero is a valid state; only a negative result leaves the field as it was.
        if (state >= 0) setState(state);
    }
    // Must follow the attribute reads, since the segment takes the name just stored.
    CreateSegmentOnce(*this, getName());
}

void GradeModel::OnEndElement() { EndElement(*this); }

GradeSurface::GradeSurface(Object* parent) : Object(nullptr) {
    setParent(parent);
    setLoadFlag(kLoadNDC | kLoadCache);
}

// The header only forward-declares Start, and delete needs the complete type.
GradeSurface::~GradeSurface() {
    delete m_start;
    m_start = nullptr;
}

void GradeSurface::setStart(Start* start) {
    // Passing null deletes the held point and leaves none.
    if (start != m_start) delete m_start;
    m_start = start;
}

void GradeSurface::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        if (state >= 0) setState(state);
    }
    if (xmlGetAttr(text, L"alignmentRef", atts)) setAlignmentRef(text);
    if (xmlGetAttr(text, L"stationAlignmentRef", atts)) setStationAlignmentRef(text);
    if (xmlGetAttr(text, L"surfaceType", atts)) {
        const int type = EnumZoneSurfaceType::parseString(text);
        if (type >= 0) setSurfaceType(type);
    }
    if (xmlGetAttr(text, L"surfaceRef", atts)) setSurfaceRef(text);
    CreateSegmentOnce(*this, getName());
}

void GradeSurface::OnEndElement() { EndElement(*this); }
