// A receiver driver family. The factory makes it for the model codes of its
// table rows and then sets the profile set and flow control; the family's
// receiver commands override the G2Base operations.
#pragma once

#include "app/gnss/G2Base.h"

class G2CHC : public G2Base {
public:
    explicit G2CHC(CGPSConfig* profiles) : G2Base(profiles) {}
};
