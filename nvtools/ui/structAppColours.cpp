/*
 * Fills the table from the system's button colours as they are at construction; a later change of
 * system colours does not reach an existing table. Only crBkIn is fixed.
 */
#include "ui/structAppColours.h"

structAppColours::structAppColours()
    : crFace1(GetSysColor(COLOR_BTNFACE)),
      crFace2(GetSysColor(COLOR_BTNFACE)),
      crTextIn(GetSysColor(COLOR_BTNTEXT)),
      crTextOut(GetSysColor(COLOR_BTNTEXT)),
      crTextFocus(GetSysColor(COLOR_BTNTEXT)),
      crBkIn(RGB(192, 255, 40)),
      crBkOut(GetSysColor(COLOR_BTNFACE)),
      crBkFocus(GetSysColor(COLOR_BTNFACE)),
      crShadow(GetSysColor(COLOR_BTNSHADOW)),
      crHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)) {}
