// The application's colour table for buttons: faces, texts and backgrounds
// pressed, at rest and with focus.
#pragma once

#include "draw/wingdi.h"

struct structAppColours {
    // The system's button colours; pressed buttons in a light green.
    structAppColours();

    COLORREF crFace1;
    COLORREF crFace2;
    COLORREF crTextIn;
    COLORREF crTextOut;
    COLORREF crTextFocus;
    COLORREF crBkIn;
    COLORREF crBkOut;
    COLORREF crBkFocus;
    COLORREF crShadow;
    COLORREF crHighlight;
};
