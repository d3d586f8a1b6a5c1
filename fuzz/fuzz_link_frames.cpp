// The instrument link's frame detection: the bytes a device sends cut into
// frames by each frame mode, as the link's reader thread cuts them.
//
// Input: one byte picking the frame mode, four bytes of end-of-frame bytes
// (to the first zero), then the bytes from the device.
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzFile.h"
#include "app/totalstation/GPSSerial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<int> modes = CGPSSerial::FrameModes();
    if (size < 5 || size > fuzz::kMaxInput) return 0;
    auto link = std::make_unique<CGPSSerial>();
    link->SetFrameMode(modes[data[0] % modes.size()], 0);
    char terminators[5] = {static_cast<char>(data[1]), static_cast<char>(data[2]), static_cast<char>(data[3]),
                           static_cast<char>(data[4]), 0};
    link->SetTerminators(terminators);
    // Exactly the room the detector is promised, so a write past it shows.
    std::vector<char> frame(CGPSSerial::kFrameSize + 1);
    int length = 0;
    for (std::size_t i = 5; i < size; ++i) {
        if (link->DetectFrame(static_cast<char>(data[i]), frame.data(), &length) || length >= CGPSSerial::kFrameSize)
            length = 0;
        if (length < 0 || length > CGPSSerial::kFrameSize) __builtin_trap();
    }
    return 0;
}
