// Which of two places an equated station names where an overlapping station
// equation gives the same station twice, and how the side is written.
//
// Past an equation whose ahead station is below its back station the
// stations between the two are read twice on the ground: once behind the
// equation (back) and once past it (ahead). A station that exists once
// carries no side and is written as it always was; one that exists twice is
// written with a letter straight after its number ("3+450.000B",
// "ST3450.000B"), so that a reader taking the number at the front of a field
// still reads the station.
#pragma once

#include "core/CString.h"

enum StationSide : int {
    kStationOnce = 0,
    kStationBack = 1,
    kStationAhead = 2,
};

// "B", "A", or "" for a station that exists once (or any other value).
const wchar_t* StationSideSuffix(int side);
// The side letter at the end of a typed or read station text (upper or
// lower case, after optional blanks) is taken off text and its side
// answered; kStationOnce, text untouched, when it ends in neither letter.
int TakeStationSide(CString& text);
