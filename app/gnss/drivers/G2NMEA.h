// The driver of receivers that stream plain NMEA sentences, and of the demo
// replay. Such a stream needs no identification and no set-up: the link is
// the receiver. Model-specific commands override the G2Base operations.
#pragma once

#include "app/gnss/G2Base.h"

class G2NMEA : public G2Base {
public:
    explicit G2NMEA(CGPSConfig* profiles) : G2Base(profiles) {}
    int Identify() override { return 1; }
    int Initialize() override { return 1; }
};
