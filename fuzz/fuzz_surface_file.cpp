// The surface-file reader (".dmb"), and what is read used as the program
// uses it: elevations, contours and a volume.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "nvsurface/nvsurface.h"

namespace {

// The file's closing hash guards against damage in transfer; a mutated
// input would fail it and never reach the parser behind it. The last eight
// bytes of the input become the hash of the bytes before them, as the
// writer makes it (FNV-1a, 64 bits, little-endian); the check itself is
// the unit tests' to try.
void seal(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 8) return;
    const std::size_t body = bytes.size() - 8;
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < body; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    for (std::size_t i = 0; i < 8; ++i) bytes[body + i] = static_cast<std::uint8_t>(h >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file(".dmb");
    if (size > fuzz::kMaxInput) return 0;
    std::vector<std::uint8_t> sealed(data, data + size);
    seal(sealed);
    if (!file.write(sealed.data(), sealed.size())) return 0;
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
