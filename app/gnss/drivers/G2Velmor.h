// The GREIS receivers that reach corrections through their own NTRIP,
// mobile-IP and PPP services, some with an integrated radio and GSM module.
// The factory makes it for the model codes of its table rows.
#pragma once

#include "app/gnss/drivers/G2Greis.h"

class G2Velmor : public G2Greis {
public:
    explicit G2Velmor(CGPSConfig* profiles) : G2Greis(profiles, Dialect::Velmor) {}

    using G2Greis::SendElevationMask;
    // The Velmor names of the shared angle and date readers.
    using G2Greis::MakeDateTime;
    using G2Greis::ParseGreisAngle;
};
