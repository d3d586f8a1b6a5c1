#include "app/project/SurfacesKV.h"

#include <vector>

#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

void writeState(FStream& out, bool has, int state)
{
    if (has && state > 0 && state < EnumStateType::m_kNumValues)
        xmlattr::word<EnumStateType>(out, L"state", state);
}

void deleteSegment(Object* element)
{
    if (element && element->getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
        element->setNDCkey(0);
    }
}

}  // namespace

SurfaceKV::SurfaceKV(Object* parent) : Surface(parent) {}

SurfaceKV::~SurfaceKV() = default;

void SurfaceKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Surface");
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_OID())
        xmlattr::text(out, L"OID", getOID());
    writeState(out, hasValue_State(), getState());
    out.write(L">");
    if (Definition* definition = getDefinition())
        definition->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Surface");
}

SurfacesKV::SurfacesKV(Object* parent) : Surfaces(parent) {}

SurfacesKV::~SurfacesKV() = default;

void SurfacesKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Surfaces");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    writeState(out, hasValue_State(), getState());
    out.write(L">");
    m_surfaces.toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Surfaces");
}

void SurfacesCollectionKV::RemoveSurfacesOfKind(int kind)
{
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        GetNextAssoc(pos, key, set);
        auto* kvSet = dynamic_cast<SurfacesKV*>(set);
        if (!kvSet)
            continue;
        SurfaceCollectionKV& surfaces = kvSet->surfaces();
        std::vector<CString> doomed;
        for (POSITION inner = surfaces.GetStartPosition(); inner;) {
            CString name;
            SurfaceKV* surface = nullptr;
            surfaces.GetNextAssoc(inner, name, surface);
            if (surface && surface->getSourceType() == kind)
                doomed.push_back(name);
        }
        // The others keep their place in their own set.
        for (const CString& name : doomed) {
            SurfaceKV* surface = nullptr;
            if (!surfaces.Lookup(name, surface))
                continue;
            surfaces.RemoveKey(name);
            deleteSegment(surface);
            // The destructor clears the surface's copy in the surface library.
            delete surface;
        }
    }
}
