// A device link on a clock the test moves, with an owner that takes frames
// when told: the event it gave the link.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "app/totalstation/GPSSerial.h"
#include "core/sync.h"

namespace kvtest {

struct LinkFixture {
    LinkFixture()
    {
        link.SetEnvironment(&env);
        link.SetDataReadyEvent(ready);
    }
    ~LinkFixture()
    {
        link.Close();
        ::CloseHandle(ready);
    }
    // The next frame the link announces; "<no frame>" when none came in
    // timeoutMs.
    std::string Next(int timeoutMs = kGenerousMs)
    {
        if (::WaitForSingleObject(ready, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return "<no frame>";
        char buffer[CGPSSerial::kFrameSize + 1];
        int length = -1;
        if (!link.ReadFrame(buffer, &length))
            return "<closed>";
        EXPECT_EQ(buffer[length], 0) << "a frame is followed by a zero byte";
        return std::string(buffer, static_cast<size_t>(length));
    }
    // True when no frame is announced: only where the link is known to
    // wait (on the test's clock or for the device).
    bool Quiet() { return ::WaitForSingleObject(ready, 0) == WAIT_TIMEOUT; }

    FakeLinkEnvironment env;
    HANDLE ready = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CGPSSerial link;
};

}  // namespace kvtest
