/*
 * Small helpers for receiver drivers: one reduces the result of StopOutputs to 1 or 0, one ends a
 * text command with CR LF before the base driver sends it, and one cuts a text field out of a
 * frame, stopping at its first zero byte or the frame's end.
 */
#include "app/gnss/drivers/G2SharedBodies.h"

#include <cstring>

#include "app/gnss/G2Base.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/gnss/drivers/G2Heltra.h"

int G2PowerOffByStopOutputs(G2Base& driver) { return driver.StopOutputs() == 1 ? 1 : 0; }

int G2Heltra::SendCommand(G2Base& driver, const char* text, int unused, int timeoutSeconds, int tries, int pauseMs)
{
    (void)unused;
    if (!text)
        return 2;
    char line[kCommandSize];
    const size_t n = std::strlen(text);
    // Room for CR LF and the zero byte; a cut command must never be sent.
    if (n + 3 > sizeof line)
        return 2;
    std::memcpy(line, text, n);
    line[n] = '\r';
    line[n + 1] = '\n';
    line[n + 2] = 0;
    // The length counts CR LF but not the zero byte, so "ABC" goes out as 5 bytes.
    return driver.SendCommand(line, static_cast<int>(n + 2), timeoutSeconds, tries, pauseMs);
}

std::string G2Altus::GetFixedString(const unsigned char* frame, int frameLength, int position, int length)
{
    if (!frame || position < 0 || length <= 0 || position >= frameLength)
        return {};
    const int available = frameLength - position;
    const int n = length < available ? length : available;
    const auto* start = reinterpret_cast<const char*>(frame + position);
    const void* zero = std::memchr(start, 0, static_cast<size_t>(n));
    return std::string(start, zero ? static_cast<const char*>(zero) - start : n);
}
