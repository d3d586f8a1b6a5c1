// The plain-NMEA receiver driver's sentence decoders: what a receiver sends,
// cut into lines by the link and handed to the driver as its reader thread
// does, every decoded position published.
#include <cstdint>

#include "FuzzFile.h"
#include "GnssFeed.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/GPSConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietHost host;
    static fuzz::QuietEnvironment environment;
    if (size > fuzz::kMaxInput) return 0;
    CGPSConfig profiles;
    profiles.CopyModelRecord(0x400001);
    G2BasePtr driver = G2::NewDriver(0x400001, &profiles);
    if (!driver) __builtin_trap();
    driver->SetHost(&host);
    driver->SetEnvironment(&environment);
    int published = 0;
    driver->SetNewDataHook([&published](const G2Data&) { ++published; });
    fuzz::FeedFrames(*driver, 2, data, size);
    G2Data out;
    driver->GetData(out);
    return 0;
}
