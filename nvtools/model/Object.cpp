#include "model/Object.h"

#include "core/codepage.h"
#include "model/FStream.h"
#include "nvgraphics/GraphicsDatabase.h"

static_assert(sizeof(XML_Char) == sizeof(char), "the reader hands UTF-8 attribute lists");

Object::Object(Object* parent) {
    setType(kLandXMLElemNone);
    setParent(parent);
}

Object::Object(const Object& other) = default;

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        m_reserved = other.m_reserved;
        m_current = other.m_current;
        m_parent = other.m_parent;
        m_loadFlags = other.m_loadFlags;
        m_dirty = other.m_dirty;
        m_type = other.m_type;
        m_ndcKey = other.m_ndcKey;
    }
    return *this;
}

Object::~Object() = default;

void Object::toXml(FStream&) {}

int Object::IsValid() { return 1; }

int Object::OnGridClick(CGridCtrl*, int, int) { return 0; }

void Object::InputCallback(int, void*, LONG, DWORD) {}

void Object::getHUDInfo(CString& info) {
    if (m_parent) m_parent->getHUDInfo(info);
}

void Object::CreateNDCSegment(const wchar_t*) {
    if (!m_parent || m_parent->getNDCkey() == 0) return;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    // A parent whose segment is gone must not lead to a segment made inside
    // whatever else happens to be open.
    if (!db.OpenSegmentByKey(static_cast<nvgraphics::Key>(m_parent->getNDCkey()))) return;
    nvgraphics::Key key = db.OpenSegment("");
    if (key == nvgraphics::kNoKey) {
        db.CloseSegment();
        return;
    }
    setNDCkey(key);
    db.SetUserData(0, reinterpret_cast<std::intptr_t>(this));
    db.CloseSegment();
    db.CloseSegment();
    setFacesVisible();
    setTextVisible();
    setLinesVisible();
    setMarkersVisible();
}

void Object::CacheLoad() { m_loadFlags |= kLoadNDC | kLoadCache; }

void Object::CacheUnload() { m_loadFlags ^= kIsLoadedCache; }

void Object::setVisible() {
    m_loadFlags |= kIsVisible;
    UpdateVisibility();
}

void Object::resetVisible() {
    m_loadFlags ^= kIsVisible;
    UpdateVisibility();
}

void Object::UpdateVisibility() {
    if (m_ndcKey == 0) return;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    if (!db.OpenSegmentByKey(static_cast<nvgraphics::Key>(m_ndcKey))) return;
    if (isVisible()) {
        db.UnSetVisibility();
        if (!facesVisible()) db.SetVisibility("faces=off");
        if (!linesVisible()) db.SetVisibility("lines=off");
        if (!edgesVisible()) db.SetVisibility("edges=off");
        if (!textVisible()) db.SetVisibility("text=off");
        if (!markersVisible()) db.SetVisibility("markers=off");
    } else {
        db.SetVisibility("off");
    }
    db.CloseSegment();
}

namespace {

// Every element's attributes are looked up name by name: an ASCII name is
// compared in place, without a wide copy per look-up; others take the
// general comparison.
bool AttrNameMatches(const XML_Char* utf8, const wchar_t* name) {
    const XML_Char* a = utf8;
    const wchar_t* b = name;
    for (; *a && *b; ++a, ++b) {
        const unsigned char c = static_cast<unsigned char>(*a);
        if (c >= 0x80 || static_cast<unsigned>(*b) >= 0x80) return CString::FromUtf8(utf8).CompareNoCase(name) == 0;
        const int x = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        const int y = (*b >= L'A' && *b <= L'Z') ? *b + 32 : *b;
        if (x != y) return false;
    }
    if (*a || *b) {
        // Lengths differ; only non-ASCII text could still fold to a match.
        for (const XML_Char* r = a; *r; ++r)
            if (static_cast<unsigned char>(*r) >= 0x80) return CString::FromUtf8(utf8).CompareNoCase(name) == 0;
        for (const wchar_t* r = b; *r; ++r)
            if (static_cast<unsigned>(*r) >= 0x80) return CString::FromUtf8(utf8).CompareNoCase(name) == 0;
        return false;
    }
    return true;
}

}  // namespace

int Object::xmlGetAttr(CString& value, const wchar_t* name, const XML_Char** atts) {
    if (!name || !atts) return 0;
    // A name without a value can only come from a malformed list: it ends
    // the list rather than leading past its end.
    for (const XML_Char** p = atts; p[0] && p[1]; p += 2) {
        if (AttrNameMatches(p[0], name)) {
            value = CString::FromUtf8(p[1]);
            return 1;
        }
    }
    return 0;
}
