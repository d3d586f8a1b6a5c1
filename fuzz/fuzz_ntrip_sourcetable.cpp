// An NTRIP caster's source table as the program reads it: over the
// internet link, in the pieces the socket hands over, and through a modem's
// text passed on by the receiver, every "STR;" record taken apart.
//
// Input: one byte of choices, then the caster's reply. Bit 0: through the
// modem; else over the internet. Bits 1-7: the size of the pieces (0: the
// whole reply at once).
#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "GnssFeed.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2SourcetableReader.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2NMEA.h"

namespace {

// The modem's hand-over of the text it passes on, kept from other callers.
struct ModemAccess : G2NMEA {
    static void Take(G2NMEA& driver, const unsigned char* bytes, int count)
    {
        static constexpr void (G2Base::*take)(const unsigned char*, int) = &ModemAccess::TakeSourcetableText;
        (driver.*take)(bytes, count);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietHost host;
    static fuzz::QuietEnvironment environment;
    if (size < 1 || size > fuzz::kMaxInput) return 0;
    const bool modem = data[0] & 1;
    std::size_t piece = data[0] >> 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    if (piece == 0) piece = length ? length : 1;
    if (modem) {
        CGPSConfig profiles;
        G2NMEA driver(&profiles);
        driver.SetHost(&host);
        driver.SetEnvironment(&environment);
        for (std::size_t at = 0; at < length; at += piece) {
            const std::size_t n = at + piece <= length ? piece : length - at;
            // Exactly the bytes the modem read, so a read past them shows.
            std::vector<unsigned char> chunk(bytes + at, bytes + at + n);
            ModemAccess::Take(driver, chunk.data(), static_cast<int>(chunk.size()));
        }
        driver.GetSourcetable().GetCount();
    } else {
        G2DataNTRIPSourcetable table;
        G2SourcetableReader reader(table);
        for (std::size_t at = 0; at < length; at += piece)
            reader.Take(bytes + at, at + piece <= length ? piece : length - at);
        if (reader.Finish(true) != 1) table.Clear();
        table.GetCount();
    }
    return 0;
}
