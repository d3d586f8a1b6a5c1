// The GREIS receivers whose correction modem is reached through the
// receiver's own network client ("/par/net/tcpcl"). The factory makes it for
// the model codes of its table rows.
#pragma once

#include "app/gnss/drivers/G2Greis.h"

class G2Javad : public G2Greis {
public:
    explicit G2Javad(CGPSConfig* profiles) : G2Greis(profiles, Dialect::Javad) {}

    using G2Greis::SendElevationMask;
};
