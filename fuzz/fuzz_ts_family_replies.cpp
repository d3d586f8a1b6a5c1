// The total-station driver's reply parsers of every make other than Tessel:
// what an instrument sends while a command is pending, cut into lines and
// handed to the parser of the selected model as the receive thread does.
//
// Input: one byte picking the model, one byte n, n bytes of the pending
// command, then the bytes the instrument sends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "app/totalstation/T2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One model of each reply family.
    static const unsigned kModels[] = {0x10002,  0x10004,  0x10000004, 0x40002,   0x40001,  0x4000001,
                                       0x40004,  0x200001, 0x80001,    0x80002,   0x20001,  0x20002,
                                       0x2000001, 0x400001, 0x800001,  0x20000002, 0x1000002, 0x1000003,
                                       0x100001, 0x8000001};
    if (size < 2 || size > fuzz::kMaxInput) return 0;
    auto driver = std::make_unique<T2>();
    if (!driver->SelectModel(kModels[data[0] % (sizeof kModels / sizeof kModels[0])], 0)) return 0;
    const std::size_t n = data[1];
    if (2 + n > size) return 0;
    driver->SetLastCommand(std::string(reinterpret_cast<const char*>(data + 2), n));
    const char* bytes = reinterpret_cast<const char*>(data + 2 + n);
    const std::size_t length = size - 2 - n;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && bytes[end] != '\n') ++end;
        // The receive thread's frame buffer: one byte more than the frame.
        std::vector<char> line(bytes + start, bytes + end);
        line.push_back('\0');
        driver->DispatchReply(line.data(), static_cast<int>(line.size() - 1), 0);
        start = end + 1;
    }
    return 0;
}
