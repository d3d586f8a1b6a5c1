// The DXF background reader: a drawing read into a collection of layers of
// its own, every entity drawn with its exact coordinates kept, then the
// layers unloaded again.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "QuietScreen.h"
#include "app/mapview/NDCDxf.h"
#include "app/project/DXFCollectionKV.h"
#include "core/CString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietScreen();
    static const fuzz::ScratchFile file(".dxf");
    if (size > fuzz::kMaxInput || !file.write(data, size)) return 0;
    DXFCollectionKV layers;
    layers.Reader().ReadFile(CString::FromUtf8(file.path()));
    layers.CacheUnload();
    return 0;
}
