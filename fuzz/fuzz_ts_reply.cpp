// The total-station driver's reply parser for its remote-procedure-call
// requests: what the instrument sends after a request, cut into lines and
// taken into the driver's angles, distance, scan state and download block.
//
// Input: one byte picking the request, then the bytes the instrument sends;
// every line of them reaches the parser as the receive thread hands it over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The calls whose replies carry results, and one that carries none.
    static const long kCalls[] = {2107, 2108, 2113, 5139, 23313, 23314, 23816, 23817, 9028};
    if (size < 1 || size > fuzz::kMaxInput) return 0;
    const long call = kCalls[data[0] % (sizeof kCalls / sizeof kCalls[0])];
    auto driver = std::make_unique<T2>();
    CScanParameters record;
    driver->GetScanDriver()->SetParameters(&record);
    // The transaction number the request uses is the call's own.
    driver->SetLastCommand("%R1Q," + std::to_string(call) + "," + std::to_string(call) + ":");
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && bytes[end] != '\n') ++end;
        std::vector<char> line(bytes + start, bytes + end);
        line.push_back('\0');
        driver->ParseTesselReply(line.data());
        start = end + 1;
    }
    driver->GetDownloadBlockCount();
    driver->GetBlockBuffer();
    driver->GetScanDriver()->SetParameters(nullptr);
    return 0;
}
