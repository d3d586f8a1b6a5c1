// Every receiver make's decoders, text and binary: what the receiver sends,
// cut into frames by the link in the frame mode the driver sets for it, and
// handed to the driver made by the program's own factory.
//
// Input: one byte picking the model (and with it the frame mode), then the
// bytes from the receiver.
#include <cstdint>

#include "FuzzFile.h"
#include "GnssFeed.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/GPSConfig.h"

namespace {

struct Receiver {
    unsigned code;
    int frameMode;
};

// One model of each driver, in every frame mode its driver reads in.
const Receiver kReceivers[] = {
    {0x10001, 2},      {0x10001, 32},      // Altus: text, then its binary frames
    {0x20001, 128},                        // Novatel5
    {0x20002, 16},     {0x20002, 512},     // TBD900: packets, then its module's frames
    {0x30004, 2},                          // Brevik
    {0x40001, 2},                          // Hemisphere
    {0x40002, 4096},                       // Hemisphere2
    {0x80001, 2},                          // Javad
    {0x100001, 2},                         // Davro
    {0x100040, 2},                         // Davro2
    {0x100200, 2},                         // Vexa
    {0x200001, 2},                         // Thales
    {0x800002, 2},                         // Novatel3
    {0x1000001, 2},                        // Velmor
    {0x2000002, 1024},                     // Tarvel
    {0x8000001, 16},                       // Trimble
    {0x20000001, 256},                     // Heltra
    {0x40000008, 0x4000},                  // Ulvard
    {0x80080001, 8192},                    // CHC
    {0x80120001, 1},                       // ComNav
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietHost host;
    static fuzz::QuietEnvironment environment;
    if (size < 1 || size > fuzz::kMaxInput) return 0;
    const Receiver& r = kReceivers[data[0] % (sizeof kReceivers / sizeof kReceivers[0])];
    CGPSConfig profiles;
    profiles.CopyModelRecord(r.code);
    G2BasePtr driver = G2::NewDriver(r.code, &profiles);
    if (!driver) return 0;
    driver->SetHost(&host);
    driver->SetEnvironment(&environment);
    int published = 0;
    driver->SetNewDataHook([&published](const G2Data&) { ++published; });
    fuzz::FeedFrames(*driver, r.frameMode, data + 1, size - 1);
    G2Data out;
    driver->GetData(out);
    return 0;
}
