#include "app/gnss/G2Internet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Data.h"

namespace {

CString Text(const std::string& s)
{
    CString out;
    CSurveyUtility::FromAnsi(s.c_str(), out, 0);
    return out;
}

}  // namespace

int G2Internet::ParseSourcetableRecord(const char* line, G2DataNTRIPMountpoint& out)
{
    if (!line)
        return 0;
    // A quoted ";" inside a field (";" between quotes) must not split it.
    std::string text(line, strnlen(line, 4096));
    for (size_t at; (at = text.find("\";\"")) != std::string::npos;)
        text.replace(at, 3, ",");
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    auto has = [&fields](size_t i) { return i < fields.size(); };
    auto setText = [&](size_t i, CString& field) {
        if (has(i))
            field = Text(fields[i]);
    };
    setText(1, out.mountpoint);
    setText(2, out.identifier);
    setText(3, out.format);
    setText(4, out.formatDetails);
    if (has(5))
        out.carrier = std::atoi(fields[5].c_str());
    setText(6, out.navSystem);
    setText(7, out.network);
    setText(8, out.country);
    if (has(9))
        out.latitude = std::atof(fields[9].c_str());
    if (has(10))
        out.longitude = std::atof(fields[10].c_str());
    out.nmea = has(11) ? std::atoi(fields[11].c_str()) : 1;
    if (has(12))
        out.solution = std::atoi(fields[12].c_str());
    setText(13, out.generator);
    setText(14, out.compression);
    setText(15, out.authentication);
    setText(16, out.fee);
    setText(17, out.bitrate);
    setText(18, out.misc);
    if (out.solution == 1)
        out.nmea = 1;
    return has(1) && has(3) ? 1 : 0;
}

void G2Internet::AddNmeaChecksum(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const size_t n = strnlen(buffer, size);
    if (n == 0 || n + 6 > size)
        return;
    unsigned char sum = 0;
    for (size_t i = 1; i < n; ++i)
        sum ^= static_cast<unsigned char>(buffer[i]);
    std::snprintf(buffer + n, size - n, "*%02X\r\n", sum);
}

void G2Internet::BuildGGA(double latitude, double longitude, double height, int solutionType, double age,
                          const CString& station, char* out)
{
    if (!out)
        return;
    int quality = 1;
    switch (solutionType) {
    case 2:
        quality = 0;
        break;
    case 32:
        quality = 2;
        break;
    case 2048:
        quality = 5;
        break;
    case 32768:
        quality = 4;
        break;
    default:
        break;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    auto part = [](double degrees, const char* format, char positive, char negative, char* into, size_t size) {
        double sign = 1.0, whole = 0.0, minutes = 0.0;
        CSurveyUtility::SplitDms(degrees, 8, &sign, &whole, &minutes, nullptr);
        std::snprintf(into, size, format, whole, minutes, degrees < 0.0 ? negative : positive);
    };
    char lat[64], lon[64], agePart[64];
    part(latitude, "%02.0f%011.8f,%c", 'N', 'S', lat, sizeof lat);
    part(longitude, "%03.0f%011.8f,%c", 'E', 'W', lon, sizeof lon);
    if (age != -1.0 && !station.IsEmpty()) {
        const double id = CSurveyUtility::ParseNumber(station);
        std::snprintf(agePart, sizeof agePart, "%.1f,%04d", age,
                      std::fabs(id) < 1e9 ? static_cast<int>(id) : 0);
    }
    else
        std::snprintf(agePart, sizeof agePart, ",");
    std::snprintf(out, kBufferSize, "$GPGGA,%02d%02d%02d.00,%s,%s,%d,06,2.0,%.3f,M,0.000,M,%s", local.tm_hour,
                  local.tm_min, local.tm_sec, lat, lon, quality, height, agePart);
    AddNmeaChecksum(out, kBufferSize);
}
