// The total-station driver's reply parser for its remote-procedure-call
// requests: what the instrument sends after a request, cut into lines and
// taken into the driver's angles, distance, scan state and download block.
//
// Input: one byte picking the request, then the bytes the instrument sends,
// handed over in the pieces a serial read returns.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "app/setup/ScanDriver.h"
#include "app/setup/ScanParameters.h"
#include "app/totalstation/T2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The calls whose replies carry results, and one that carries none.
    static const long kCalls[] = {2107, 2108, 2113, 5139, 23313, 23314, 23816, 23817, 9028};
    if (size < 1 || size > fuzz::kMaxInput) return 0;
    const long call = kCalls[data[0] % (sizeof kCalls / sizeof kCalls[0])];
    // The transaction number the requests use is the call's own.
    const long transaction = call;
    auto driver = std::make_unique<T2>();
    CScanParameters record;
    driver->GetScanDriver()->SetParameters(&record);
    std::string pending;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    // Pieces of up to 128 bytes, as one read of the link returns.
    while (left > 0) {
        const std::size_t piece = left < 128 ? left : 128;
        if (driver->TakeScanReplyBytes(bytes, piece, pending, call, transaction)) pending.clear();
        bytes += piece;
        left -= piece;
    }
    driver->GetLastReturnCode();
    driver->GetDownloadBlockCount();
    driver->GetBlockBuffer();
    driver->GetScanDriver()->SetParameters(nullptr);
    return 0;
}
