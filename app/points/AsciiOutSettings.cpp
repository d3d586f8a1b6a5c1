// The settings store's ASCII output sections, made when first asked for.
#include <mutex>

#include "app/core/SettingsXML.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"

CAsciiOutFormatCollection* CSettingsXML::GetAsciiOutputFormats()
{
    // The mutex has to be recursive: GetAsciiOutputSpec calls this method while it already holds
    // the same lock.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Slot& slot = m_slots[kAsciiFormats];
    if (slot.owner)
        return dynamic_cast<CAsciiOutFormatCollection*>(slot.owner);
    auto* formats = new CAsciiOutFormatCollection(this);
    // Kept XML is read once, on the first request; later calls return the object stored in the
    // slot.
    if (slot.kept)
        formats->LoadXml(slot.kept, m_loadedVersion);
    SetSection(kAsciiFormats, formats, true);
    return formats;
}

CAsciiOutSpec* CSettingsXML::GetAsciiOutputSpec()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Slot& slot = m_slots[kAsciiSpec];
    if (slot.owner)
        return dynamic_cast<CAsciiOutSpec*>(slot.owner);
    // The formats first: the chosen format is checked against them.
    auto* spec = new CAsciiOutSpec(GetAsciiOutputFormats());
    if (slot.kept)
        spec->LoadXml(slot.kept, m_loadedVersion);
    SetSection(kAsciiSpec, spec, true);
    return spec;
}

void CSettingsXML::SetAsciiOutputSpec(const CAsciiOutSpec& spec)
{
    if (CAsciiOutSpec* own = GetAsciiOutputSpec()) {
        *own = spec;
        // The assignment copies the values but not the collection pointer, so the stored spec is
        // tied to this store's own formats here, whichever collection the caller's spec used.
        own->SetFormats(GetAsciiOutputFormats());
    }
}
