// Log layouts follow the receiver maker's published OEM binary log
// reference (BESTPOS 42, PSRDOP 174, REFSTATION 175, RTKVEC-style baseline
// 686) and the ComNav satellite log 911.
#include "app/gnss/drivers/OemBinaryLog.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/coordsys/GPSPosition.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/GPSConfig.h"

namespace oemlog {

namespace {

double Le64(const unsigned char* p)
{
    const std::uint64_t u = G2Base::GetUInt64(p, 0, 0);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
float Le32f(const unsigned char* p)
{
    const std::uint32_t u = G2Base::GetUInt32(p, 0, 0);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

UINT SolutionOfType(std::uint32_t type, UINT unchanged)
{
    switch (type) {
    case 1:
    case 16:
        return 8;
    case 17:
        return 32;
    case 18:
        return 64;
    case 20:
        return 512;
    case 32:
    case 33:
    case 34:
        return 2048;
    case 48:
    case 49:
    case 50:
        return 32768;
    case 64:
    case 65:
        return 1024;
    default:
        return unchanged;
    }
}

int SystemOfId(int id)
{
    if (id >= 1 && id <= 32)
        return 2;
    if (id >= 38 && id <= 61)
        return 4;
    if (id >= 141 && id <= 177)
        return 16;
    return 1;
}

}  // namespace

bool UsedIds::Add(int id)
{
    if (count >= kMax)
        return false;
    ids[count++] = id;
    return true;
}

int LogLength(const unsigned char* b, int have)
{
    if (have < 3)
        return 0;
    if (b[0] != 0xAA || b[1] != 0x44 || b[2] != 0x12)
        return -1;
    if (have < 10)
        return 0;
    const int h = b[3];
    // The header holds at least the message length and the time.
    if (h < 20)
        return -1;
    return h + G2Base::GetUInt16(b, 8, 0) + 4;
}

bool CrcOk(const unsigned char* log, int length)
{
    if (length < 24)
        return false;
    const int n = length - 4;
    return G2Base::Crc32(log, n) == G2Base::GetUInt32(log, n, 0);
}

int Decode(G2Base& driver, Flavour flavour, const unsigned char* log, int length, UsedIds* used)
{
    if (LogLength(log, length) != length)
        return 0;
    const int h = log[3];
    const int id = G2Base::GetUInt16(log, 4, 0);
    const int size = G2Base::GetUInt16(log, 8, 0);  // the message's bytes from h
    const int week = G2Base::GetUInt16(log, 14, 0);
    const std::uint32_t ms = G2Base::GetUInt32(log, 16, 0);
    const unsigned char* d = log + h;
    G2Data& w = driver.Work();
    switch (id) {
    case 42: {
        if (size < 66)
            return 0;
        w.position.time = G2Base::GpsWeekToDateTime(week, std::floor(ms * 0.001));
        const std::uint32_t status = G2Base::GetUInt32(d, 0, 0);
        const std::uint32_t type = G2Base::GetUInt32(d, 4, 0);
        w.position.solutionType = status == 0 || status == 13 ? SolutionOfType(type, w.position.solutionType) : 2;
        const CGPSConfig* config = driver.GetConfig();
        const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        w.position.position.latitude = Le64(d + 8);
        w.position.position.longitude = Le64(d + 16);
        w.position.position.height = Le64(d + 24) - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = CGPSConfig::HeightL1;
        w.position.position.sdNorth = Le32f(d + 40);
        w.position.position.sdEast = Le32f(d + 44);
        w.position.position.sdHeight = Le32f(d + 48);
        const double age = Le32f(d + 56);
        w.correction.age = age == 0.0 ? -1.0 : age;
        w.satellites.satellitesUsed = d[65];
        if (d[65] < 4)
            w.position.solutionType = 2;
        driver.PublishData(1);
        return 1;
    }
    case 174: {
        if (size < 12)
            return 0;
        double pdop = Le32f(d + 4), hdop = Le32f(d + 8);
        const double v2 = pdop * pdop - hdop * hdop;
        double vdop = v2 > 0.0 ? std::sqrt(v2) : 0.0;
        if (!(pdop <= 9999.0))
            pdop = hdop = vdop = 0.0;
        w.satellites.pdop = pdop;
        w.satellites.hdop = hdop;
        w.satellites.vdop = vdop;
        if (flavour == Flavour::CHC && used && size >= 28) {
            used->Clear();
            const std::uint32_t n = G2Base::GetUInt32(d, 24, 0);
            for (std::uint32_t i = 0; i < n && 28 + 4 * static_cast<int>(i) + 4 <= size; ++i) {
                int sat = static_cast<int>(G2Base::GetUInt32(d, 28 + 4 * static_cast<int>(i), 0));
                if (sat >= 38 && sat <= 61)
                    sat += 27;
                if (!used->Add(sat))
                    break;
            }
        }
        return 1;
    }
    case 175: {
        if (size < 44)
            return 0;
        const std::uint32_t type = G2Base::GetUInt32(d, 32, 0);
        if (type == 0) {
            if (flavour == Flavour::CHC)
                w.correction.Clear();
            else
                w.correction.format.Empty();
            return 1;
        }
        CGPSPosition geodesy;
        double lat = 0, lon = 0, height = 0;
        if (geodesy.CartesianToGeodetic(Le64(d + 4), Le64(d + 12), Le64(d + 20), &lat, &lon, &height)) {
            w.correction.referencePosition.latitude = lat;
            w.correction.referencePosition.longitude = lon;
            w.correction.referencePosition.height = height;
        }
        w.correction.referenceStation = CSurveyUtility::AnsiToString(reinterpret_cast<const char*>(d + 36), 8);
        static const wchar_t* const kFormats[] = {L"Unknown", L"RTCM2", L"RTCA", L"CMR", L"RTCM3"};
        w.correction.format = kFormats[type <= 4 ? type : 0];
        return 1;
    }
    case 686: {
        if (flavour != Flavour::CHC || size < 44)
            return 0;
        for (int i = 0; i < 3; ++i)
            w.position.vector[i] = Le64(d + 8 + 8 * i);
        for (double& c : w.position.covariance)
            c = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double sd = Le32f(d + 32 + 4 * i);
            w.position.covariance[4 * i] = sd * sd;
        }
        return 1;
    }
    case 911: {
        if (flavour != Flavour::ComNav || size < 6)
            return 0;
        G2DataSatelliteList& list = w.satellites;
        list.RemoveAll();
        const int n = d[0];
        const int flags = d[5];
        const int entry = 8 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 4 : 0);
        for (int i = 0; i < n && 6 + (i + 1) * entry <= size; ++i) {
            const unsigned char* e = d + 6 + i * entry;
            G2DataSatellite sat;
            sat.id = e[0];
            sat.azimuth = G2Base::GetUInt16(e, 1, 0);
            sat.elevation = e[3];
            sat.snr[0] = e[5];
            sat.used = e[5] != 0 ? 1 : 0;
            sat.system = SystemOfId(e[0]);
            list.AddSatellite(sat);
        }
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace oemlog
