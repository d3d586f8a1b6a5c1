// What the raw-log crash test's child program stores and logs, shared by the
// child and the test that checks what survived.
#pragma once

#include <string>

#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"

namespace rawlog_crash {

inline Pnt Station()
{
    Pnt p;
    p.SetIdTxt(L"STN");
    p.SetCoords(1000.0, 5000.0, 100.0);
    return p;
}

// A name and a description long enough that records straddle the blocks and
// pages of the file at many places.
inline Pnt Point(int run, int index)
{
    Pnt p;
    CString name;
    name.Format(L"R%d-%d", run, index);
    p.SetIdTxt(name);
    p.SetCoords(1000.0 + index * 0.125, 5000.0 + run * 10.0 + index, 100.0 + index * 0.01);
    CString desc;
    desc.Format(L"FENCE, NORTH SIDE %d~", index % 7);
    p.SetDesc(desc);
    return p;
}

inline Shot Observation(int index)
{
    Shot s;
    s.hz = 10.0 + index;
    s.zenith = 90.0;
    s.slopeDist = 25.0 + index * 0.5;
    s.targetHt = 1.5 + (index % 3) * 0.1;
    return s;
}

// The store record the child writes for a point, as it reads back.
inline CString StoreRecord(const Pnt& p)
{
    CString text;
    text.Format(L"SP,PN%s,N %.4f,E %.4f,EL%.4f,--%s", static_cast<const wchar_t*>(p.GetIdTxt()), p.northing,
                p.easting, p.elevation, static_cast<const wchar_t*>(p.GetDesc()));
    return text;
}

}  // namespace rawlog_crash
