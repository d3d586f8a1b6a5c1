// The program settings store "Settings.xml": every section read by its own
// owner (Bluetooth devices, ASCII output formats and specification, GNSS
// profiles and correction servers), and what was read looked up as the
// dialogs look it up. (Saving is left out: each save waits for the storage.)
#include <cstdint>

#include "FuzzFile.h"
#include "app/core/BTDevice.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    if (size > fuzz::kMaxInput || !folder.ok()) return 0;
    folder.clear();
    if (!folder.write("Settings.xml", data, size)) return 0;
    const CString path = CString::FromUtf8(folder.file("Settings.xml"));
    {
        CSettingsXML store;
        G2 gnss;
        gnss.AttachSettings(&store);
        store.GetBTDevices();
        store.GetAsciiOutputSpec();
        store.Load(path);
        if (CBTDeviceCollection* devices = store.GetBTDevices())
            for (int i = 0; i < devices->GetCount(); ++i)
                devices->Find(devices->GetAt(i)->GetAddress(), devices->GetAt(i)->GetUserName());
        if (CAsciiOutFormatCollection* formats = store.GetAsciiOutputFormats())
            for (int i = 0; i < formats->GetCount(); ++i) formats->GetAt(i)->GetFieldCount();
        gnss.GetProfileName();
        gnss.AttachSettings(nullptr);
    }
    folder.clear();
    return 0;
}
