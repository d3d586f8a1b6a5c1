// Geoid model files: NGS ".bin" and NRCan ".byn" grids opened and asked for
// the separation across the globe and at the grid's own edges.
//
// Input: one byte choosing the file's extension, then the file.
#include <cstdint>

#include "FuzzFile.h"
#include "nvmap/nvmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    static const char* const kNames[] = {"model.bin", "model.byn"};
    if (size < 1 || size > fuzz::kMaxInput || !folder.ok()) return 0;
    const char* name = kNames[data[0] & 1];
    folder.clear();
    if (!folder.write(name, data + 1, size - 1)) return 0;
    const unsigned long handle = CSnewGeoidHeight(folder.file(name).c_str());
    if (handle == 0) return 0;
    double separation = 0.0;
    for (double lat = -90.0; lat <= 90.0; lat += 22.5)
        for (double lng = -180.0; lng <= 360.0; lng += 22.5) {
            const double ll[3] = {lng, lat, 0.0};
            CScalcGeoidHeight(handle, &separation, ll);
        }
    // Near the seams and poles, where a cell index is easiest to get wrong.
    for (const double ll0 : {-180.0, -179.999999, 0.0, 179.999999, 180.0, 359.999999})
        for (const double lat : {-90.0, -89.999999, 89.999999, 90.0}) {
            const double ll[3] = {ll0, lat, 0.0};
            CScalcGeoidHeight(handle, &separation, ll);
        }
    CSdeleteGeoidHeight(handle);
    return 0;
}
