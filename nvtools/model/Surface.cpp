#include "model/Surface.h"

#include "model/Definition.h"
#include "nvsurface/nvsurface.h"

Surface::Surface(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(9);
}

Surface::~Surface() {
    dmClearSurface(getNameSafe().ToAnsi().c_str());
    delete m_definition;
    m_definition = nullptr;
    m_features.reset();
}

CString Surface::getNameSafe() {
    CString safe;
    const CString& name = m_name.value;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name.GetAt(i);
        if (c != L'.' && c != L' ') safe += c;
    }
    m_nameSafe = safe;
    return safe;
}
