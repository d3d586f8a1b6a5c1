// A receiver driver family. The factory makes it for the model codes of its
// table rows and then sets the profile set and flow control; the family's
// receiver commands override the G2Base operations.
#pragma once

#include <string>

#include "app/gnss/G2Base.h"

class G2Altus : public G2Base {
public:
    explicit G2Altus(CGPSConfig* profiles) : G2Base(profiles) {}

    // The text of a fixed-length character field of a binary message: length
    // bytes at position of frame (frameLength bytes), ended at the first zero
    // byte. A field reaching past the frame is cut at its end; empty when it
    // starts outside it.
    static std::string GetFixedString(const unsigned char* frame, int frameLength, int position, int length);
};
