// The older program settings file's GNSS groups, taken over into the
// profile set, the remembered devices and the correction servers when a
// newer program first starts on an older device.
#include <cstdint>

#include "FuzzFile.h"
#include "app/core/BTDevice.h"
#include "app/gnss/G2CorrectionServer.h"
#include "app/gnss/GPSConfig.h"
#include "core/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file(".ini");
    if (size > fuzz::kMaxInput || !file.write(data, size)) return 0;
    const std::wstring path = kv::utf8_to_wstring(file.path());
    CGPSConfig config;
    CBTDeviceCollection devices;
    G2CorrectionServerList servers;
    config.MigrateIni(path.c_str(), &devices, &servers);
    config.RefreshModelRecord();
    config.GetActiveProfile();
    return 0;
}
