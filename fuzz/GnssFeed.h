// Frames from a receiver handed to a driver's decoders the way its link's
// reader thread hands them over: the bytes cut by the link's frame
// detection in the driver's frame mode, each whole frame to the driver.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/gnss/G2Base.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"

namespace fuzz {

// Every driver starts its monitor thread when made and joins it when
// deleted, so each input makes a thread. Under the address sanitizer a
// thread costs in proportion to its stack (its shadow is cleared at exit),
// and with the process's 8 MB default that was most of an input's time.
// The monitor thread only waits on events.
inline const bool kSmallThreadStacks = [] {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool ok = pthread_attr_setstacksize(&attributes, 512 * 1024) == 0 &&
                    pthread_setattr_default_np(&attributes) == 0;
    pthread_attr_destroy(&attributes);
    return ok;
}();

// The program around the driver, quiet: no dialog, no bar, no settings
// written, no pause taken.
class QuietHost : public G2BaseHost {
public:
    void BeginWait() override {}
    int RunWait(const CString&, const CString&) override { return 0; }
    void UpdateWaitText(const CString&) override {}
    void SetWaitError(const CString&) override {}
    void SetWaitWarning(const CString&) override {}
    void EndWait(const CString&) override {}
    void SaveSettings() override {}
    void WriteRawNote(const CString&) override {}
    void NotifyBar() override {}
    CString ProgramFolder() override { return L"/nonexistent"; }
    UINT InstrumentType() override { return 4; }
    int SkipModemSetting() override { return 0; }
    int ModemPortFlag() override { return 1; }
    void Beep(UINT) override {}
};

class QuietEnvironment : public CLinkEnvironment {
public:
    void Pause(DWORD) override {}
    int TraceSetting() override { return 0; }
    HWND MainWindow() override { return nullptr; }
    void UpdateWaitText(const CString&) override {}
};

// The frame hand-over is the monitor thread's, kept from other callers.
struct FrameAccess : G2Base {
    static void Feed(G2Base& driver, const char* frame, int length)
    {
        static constexpr void (G2Base::*handle)(const char*, int) = &FrameAccess::HandleFrame;
        (driver.*handle)(frame, length);
    }
};

// Cuts bytes into frames in frameMode and hands every frame to the driver.
inline void FeedFrames(G2Base& driver, int frameMode, const std::uint8_t* data, std::size_t size)
{
    CGPSSerial link;
    link.SetFrameMode(frameMode, 0);
    // Exactly the room the link promises, so a read past a frame shows.
    std::vector<char> frame(CGPSSerial::kFrameSize + 1);
    int length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!link.DetectFrame(static_cast<char>(data[i]), frame.data(), &length))
            continue;
        if (length > 0 && length <= CGPSSerial::kFrameSize) {
            // As the link's reader hands it over: the frame and a zero
            // after it, and not a byte more; made at its size at once, as a
            // copy grown by the zero would allocate twice for every frame.
            std::vector<char> whole(static_cast<std::size_t>(length) + 1, '\0');
            std::copy(frame.begin(), frame.begin() + length, whole.begin());
            FrameAccess::Feed(driver, whole.data(), length);
        }
        length = 0;
    }
}

}  // namespace fuzz
