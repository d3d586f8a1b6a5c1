// Generated NMEA 0183 logs with known truth, and the sentence framing they
// are written in; shared by the receiver tests and the decode benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// The NMEA 0183 checksum of a sentence body (between '$' and '*').
inline unsigned NmeaXor(const std::string& body)
{
    unsigned x = 0;
    for (unsigned char c : body)
        x ^= c;
    return x;
}
// "$" body "*HH" CR LF.
inline std::string Sentence(const std::string& body)
{
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaXor(body));
    return "$" + body + tail;
}
// --- Generated NMEA logs ---

// One epoch of a generated log, and what a decoder must make of it.
struct GeneratedEpoch {
    int hour = 0, minute = 0;
    double second = 0.0;
    int day = 0, month = 0, year = 0;
    double latitude = 0.0, longitude = 0.0;  // degrees, as the text carries them
    double altitude = 0.0, separation = 0.0;  // metres
    int quality = 0, used = 0;
    double hdop = 0.0, pdop = 0.0, vdop = 0.0;
    double sdLatitude = 0.0, sdLongitude = 0.0, sdHeight = 0.0;  // metres
    double speedKnots = 0.0, course = 0.0;
    std::string lines;  // the sentences of the epoch
};

// A walk from a start point, one epoch a second, written from the published
// formats (NMEA 0183 4.10): ZDA, GGA, GSA, GSV, RMC, VTG, GST per epoch.
// Minutes carry 8 decimals; the truth is the text's own value, so decoders
// are compared with it exactly. talker "GP" or "GN".
class NmeaLogGenerator {
public:
    explicit NmeaLogGenerator(std::uint32_t seed = 1, std::string talker = "GP")
        : m_rng(seed), m_talker(std::move(talker))
    {
    }

    GeneratedEpoch Next()
    {
        GeneratedEpoch e;
        const long t = m_startSecond + m_count;
        e.hour = static_cast<int>((t / 3600) % 24);
        e.minute = static_cast<int>((t / 60) % 60);
        e.second = static_cast<double>(t % 60);
        e.day = 15, e.month = 6, e.year = 2024;
        std::uniform_int_distribution<int> step(-5000, 5000);
        m_latMinutes1e8 += step(m_rng);
        m_lonMinutes1e8 += step(m_rng);
        const long long latAbs = m_latMinutes1e8 < 0 ? -m_latMinutes1e8 : m_latMinutes1e8;
        const long long lonAbs = m_lonMinutes1e8 < 0 ? -m_lonMinutes1e8 : m_lonMinutes1e8;
        const int latDeg = static_cast<int>(latAbs / 6000000000LL);
        const long long latMin = latAbs % 6000000000LL;
        const int lonDeg = static_cast<int>(lonAbs / 6000000000LL);
        const long long lonMin = lonAbs % 6000000000LL;
        char lat[32], lon[32];
        std::snprintf(lat, sizeof lat, "%02d%02lld.%08lld", latDeg, latMin / 100000000LL, latMin % 100000000LL);
        std::snprintf(lon, sizeof lon, "%03d%02lld.%08lld", lonDeg, lonMin / 100000000LL, lonMin % 100000000LL);
        e.latitude = (latDeg + (latMin / 1e8) / 60.0) * (m_latMinutes1e8 < 0 ? -1 : 1);
        e.longitude = (lonDeg + (lonMin / 1e8) / 60.0) * (m_lonMinutes1e8 < 0 ? -1 : 1);
        const char ns = m_latMinutes1e8 < 0 ? 'S' : 'N';
        const char ew = m_lonMinutes1e8 < 0 ? 'W' : 'E';
        static const int kQualities[] = {1, 2, 4, 5, 4, 4, 0, 4};
        e.quality = kQualities[m_count % 8];
        e.used = 8 + static_cast<int>(m_count % 9);
        e.hdop = 0.5 + 0.1 * static_cast<double>(m_count % 7);
        e.vdop = 0.8 + 0.1 * static_cast<double>(m_count % 5);
        e.pdop = 1.1 + 0.1 * static_cast<double>(m_count % 6);
        e.altitude = 100.0 + 0.001 * static_cast<double>(m_count % 1000);
        e.separation = 20.0;
        e.sdLatitude = 0.012, e.sdLongitude = 0.011, e.sdHeight = 0.025;
        e.speedKnots = 0.1 * static_cast<double>(m_count % 10);
        e.course = static_cast<double>((m_count * 7) % 360);
        char b[256];
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%05.2f", e.hour, e.minute, e.second);
        std::string s;
        std::snprintf(b, sizeof b, "%sZDA,%s,%02d,%02d,%04d,00,00", m_talker.c_str(), time, e.day, e.month, e.year);
        s += Sentence(b);
        if (e.quality == 0) {
            std::snprintf(b, sizeof b, "%sGGA,%s,,,,,0,00,99.9,,M,,M,,", m_talker.c_str(), time);
        } else {
            std::snprintf(b, sizeof b, "%sGGA,%s,%s,%c,%s,%c,%d,%02d,%.1f,%.3f,M,%.3f,M,%s,%s", m_talker.c_str(),
                          time, lat, ns, lon, ew, e.quality, e.used, e.hdop, e.altitude, e.separation,
                          e.quality >= 2 ? "1.0" : "", e.quality >= 2 ? "0031" : "");
        }
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sGSA,A,3,05,12,20,25,29,31,,,,,,,%.1f,%.1f,%.1f", m_talker.c_str(), e.pdop,
                      e.hdop, e.vdop);
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sGSV,2,1,06,05,45,120,44,12,30,200,40,20,60,080,47,25,05,330,28",
                      m_talker.c_str());
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sGSV,2,2,06,29,15,045,33,31,70,290,45", m_talker.c_str());
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sRMC,%s,%c,%s,%c,%s,%c,%.1f,%.1f,%02d%02d%02d,,,%c", m_talker.c_str(), time,
                      e.quality ? 'A' : 'V', lat, ns, lon, ew, e.speedKnots, e.course, e.day, e.month, e.year % 100,
                      e.quality ? 'D' : 'N');
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sVTG,%.1f,T,,M,%.1f,N,%.3f,K,D", m_talker.c_str(), e.course, e.speedKnots,
                      e.speedKnots * 1.852);
        s += Sentence(b);
        std::snprintf(b, sizeof b, "%sGST,%s,0.5,0.02,0.01,45.0,%.3f,%.3f,%.3f", m_talker.c_str(), time,
                      e.sdLatitude, e.sdLongitude, e.sdHeight);
        s += Sentence(b);
        e.lines = s;
        ++m_count;
        return e;
    }

    // count epochs; the truth of each into epochs (may be null).
    std::string Log(int count, std::vector<GeneratedEpoch>* epochs = nullptr)
    {
        std::string s;
        for (int i = 0; i < count; ++i) {
            GeneratedEpoch e = Next();
            s += e.lines;
            if (epochs)
                epochs->push_back(std::move(e));
        }
        return s;
    }

private:
    std::mt19937 m_rng;
    std::string m_talker;
    long m_count = 0;
    long m_startSecond = 12 * 3600 + 30 * 60;
    // -33.5° and 151.25° in 1e-8 minutes, so no rounding ever enters.
    long long m_latMinutes1e8 = -33LL * 6000000000LL - 3000000000LL;
    long long m_lonMinutes1e8 = 151LL * 6000000000LL + 1500000000LL;
};

}  // namespace kvtest
