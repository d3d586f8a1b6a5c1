// Operation bodies that several receiver drivers share: the answer of an
// operation a receiver needs no command for, and power-off by stopping the
// outputs.
#pragma once

class G2Base;

// The body of the operations a driver answers with success without talking to
// the receiver.
struct Str4char {
    static int len() { return 1; }
};

// PowerOff of the drivers whose receivers have no power command: 1 when the
// driver's StopOutputs returned 1, else 0.
int G2PowerOffByStopOutputs(G2Base& driver);
