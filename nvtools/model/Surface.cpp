#include "model/Surface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/LXPnts.h"
#include "model/XmlAttrRead.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"

Surface::Surface(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(9);
}

Surface::~Surface() {
    dmClearSurface(getNameChar());
    delete m_definition;
    m_definition = nullptr;
    m_features.reset();
}

void Surface::CacheUnload() {
    if (m_definition) m_definition->CacheUnload();
}

void Surface::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int state = 0;
    if (xmlread::word<EnumStateType>(atts, L"state", state)) setState(state);
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name.value);
}

void Surface::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) {
        setNDC();
        setVisible();
    }
    if (initDM() != 1 || m_registered) return;
    const CString name = getNameSafe();
    // Held by the library, but not built: the program builds its network
    // from the definition when a display first asks for it.
    dmAddXMLSurface(name);
    handDefinition(name);
    // The segment is marked as one read from the job file.
    if (getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        if (db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
            db.SetUserOptions("landxml=on");
            db.CloseSegment();
        }
    }
    m_registered = 1;
}

void Surface::AddUserSurface() { dmAddUserSurface(getNameSafe()); }

void Surface::handDefinition(const CString& libraryName) {
    if (!m_definition) return;
    // Handed over in two batches, not a library call (a name look-up and a
    // lock) per point and per face.
    if (LXPnts* points = m_definition->getPnts(); points && points->PListStart()) {
        // Each step of the walk moves on, with or without a point.
        const int count = static_cast<int>(points->getP().GetCount());
        std::vector<dmSurfacePoint> batch;
        batch.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            int id = 0;
            double n = 0.0, e = 0.0, z = kAttrUnset;
            // A point without an elevation has no place on a surface.
            if (points->GetNextP(id, n, e, z) && z > kAttrUnset) batch.push_back({id, n, e, z});
        }
        dmAddSurfacePoints(libraryName, batch.data(), static_cast<int>(batch.size()));
    }
    std::vector<int> corners;
    const FacesCollection& groups = m_definition->Faces();
    for (POSITION pos = groups.GetStartPosition(); pos;) {
        CString key;
        Faces* faces = nullptr;
        groups.GetNextAssoc(pos, key, faces);
        if (!faces || !faces->FListStart()) continue;
        int a = 0, b = 0, c = 0, d = -1;
        while (faces->GetNextFList(&a, &b, &c, &d)) {
            corners.insert(corners.end(), {a, b, c});
            // A four-cornered face is handed as its two triangles.
            if (d >= 0) corners.insert(corners.end(), {a, c, d});
            d = -1;
        }
    }
    dmAddSurfaceFaces(libraryName, corners.data(), static_cast<int>(corners.size() / 3));
}

CString Surface::getNameSafe() {
    CString safe;
    const CString& name = m_name.value;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t ch = name[i];
        if (ch != L'.' && ch != L' ') safe += ch;
    }
    m_nameSafe = safe;
    return safe;
}

const char* Surface::getNameChar() {
    const CString safe = getNameSafe();
    const std::string bytes = kv::wstring_to_ansi(std::wstring_view(safe, static_cast<size_t>(safe.GetLength())));
    const size_t n = std::min(bytes.size(), static_cast<size_t>(kNameCharSize - 1));
    std::memcpy(m_nameChar, bytes.data(), n);
    m_nameChar[n] = '\0';
    return m_nameChar;
}
