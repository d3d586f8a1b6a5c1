/*
 * Fills a cross-section set's name, description and state from its start tag, and at the end tag
 * records what was loaded, for the cache, the 3D view or both.
 */
#include "model/CrossSects.h"

#include "model/EnumTypes.h"

CrossSects::CrossSects(Object* parent) : Object(parent) { setType(44); }

CrossSects::~CrossSects() = default;

void CrossSects::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        if (state >= 0) setState(state);
    }
    // Runs last because the segment takes the name read above.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(getName());
}

void CrossSects::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) {
        setNDC();
        setVisible();
    }
}
