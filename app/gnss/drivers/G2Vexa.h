// The driver of a model whose receiver needs nothing of the program: every
// receiver operation keeps the G2Base default.
#pragma once

#include "app/gnss/G2Base.h"

class G2Vexa : public G2Base {
public:
    explicit G2Vexa(CGPSConfig* profiles) : G2Base(profiles) {}
};
