// A receiver driver family. The factory makes it for the model codes of its
// table rows and then sets the profile set and flow control; the family's
// receiver commands override the G2Base operations.
#pragma once

#include "app/gnss/G2Base.h"

class G2TBD900 : public G2Base {
public:
    explicit G2TBD900(CGPSConfig* profiles) : G2Base(profiles) {}
};
