#include "model/StationSide.h"

const wchar_t* StationSideSuffix(int side)
{
    switch (side) {
    case kStationBack: return L"B";
    case kStationAhead: return L"A";
    default: return L"";
    }
}

int TakeStationSide(CString& text)
{
    CString t = text;
    t.TrimRight();
    const int n = t.GetLength();
    if (n < 2)
        return kStationOnce;
    const wchar_t last = t[n - 1];
    int side = kStationOnce;
    if (last == L'B' || last == L'b')
        side = kStationBack;
    else if (last == L'A' || last == L'a')
        side = kStationAhead;
    if (side == kStationOnce)
        return kStationOnce;
    // Only a letter after the number is a side: "ab" or "1e5b" is no
    // station with a side, and is left for the number reader to refuse.
    const wchar_t before = t[n - 2];
    if (!(before == L' ' || before == L'.' || (before >= L'0' && before <= L'9')))
        return kStationOnce;
    t = t.Left(n - 1);
    t.TrimRight();
    text = t;
    return side;
}
