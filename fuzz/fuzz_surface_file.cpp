// The surface-file reader (".dmb"), and what is read used as the program
// uses it: elevations, contours and a volume.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "nvsurface/nvsurface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file(".dmb");
    if (size > fuzz::kMaxInput || !file.write(data, size)) return 0;
    dmLoadDm("");
    std::vector<std::string> names;
    if (dmReadDmb(file.path().c_str(), names)) {
        dmSetContourSink([](double, const double*, int) {});
        for (const std::string& name : names) {
            double z = 0;
            dmGetZ(name.c_str(), 0.5, 0.5, &z);
            dmContour(name.c_str(), 0, 0, 0, 0, 0);
            double r[5];
            dmVolSurface(name.c_str(), "", 0.0, &r[0], &r[1], &r[2], &r[3], &r[4]);
        }
    }
    dmLoadDm("");
    return 0;
}
