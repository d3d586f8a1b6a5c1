// A receiver driver family. The factory makes it for the model codes of its
// table rows and then sets the profile set and flow control; the family's
// receiver commands override the G2Base operations.
#pragma once

#include "app/gnss/G2Base.h"

class G2Heltra : public G2Base {
public:
    explicit G2Heltra(CGPSConfig* profiles) : G2Base(profiles) {}

    // The send routine of the drivers whose commands are text lines: the text
    // with CR LF through driver.SendCommand. unused is kept for the callers'
    // argument lists. The status: 0 done, 1 refused, 2 no reply (also for a
    // text too long for the command buffer).
    static int SendCommand(G2Base& driver, const char* text, int unused, int timeoutSeconds, int tries = 1,
                           int pauseMs = 1000);
};
