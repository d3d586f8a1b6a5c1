/*
 * Holds the state of one field point and answers how its coordinates compare. The default
 * constructor goes through InitPnt, so a new record and a reset one start alike. defined() tests a
 * number against a range, whereas IsDefined and Is2d look for the exact unset value, so they can
 * disagree about the same number. The text setters share storeLimited, which cuts and reports.
 */
#include "compute/Pnt.h"

#include <cmath>

int defined(double x)
{
    // NaN fails both comparisons and so counts as unset.
    return (x - 0.1 > UNSET_VALUE && x < 99999999.0) ? 1 : 0;
}

int dblsAreClose(double a, double b, double tol)
{
    // With tol 0 even equal values are not close.
    return std::fabs(a - b) < tol ? 1 : 0;
}

int realClose(double a, double b) { return dblsAreClose(a, b, 0.0001); }

int prettyClose(double a, double b) { return dblsAreClose(a, b, 0.005); }

Pnt::Pnt() { InitPnt(); }

Pnt::Pnt(double e, double n, double z)
    : key(0), easting(e), northing(n), elevation(z), status(0)
{
}

void Pnt::InitPnt()
{
    key = 0;
    easting = northing = elevation = UNSET_VALUE;
    status = 0;
    desc.Empty();
    note.Empty();
    idTxt.Empty();
}

void Pnt::SetCoords(double e, double n, double z)
{
    easting = e;
    northing = n;
    elevation = z;
}

int Pnt::IsDefined() const
{
    return (easting != UNSET_VALUE && northing != UNSET_VALUE && elevation != UNSET_VALUE) ? 1 : 0;
}

int Pnt::Is2d() const
{
    return (elevation == UNSET_VALUE && easting != UNSET_VALUE && northing != UNSET_VALUE) ? 1 : 0;
}

int Pnt::CompareCoords(double e, double n, double z, double tol) const
{
    // Two unset elevations differ by 0, so for a positive tol points without height can still
    // match.
    auto within = [tol](double d) { return d < tol && d > -tol; };
    return (within(easting - e) && within(northing - n) && within(elevation - z)) ? 1 : 0;
}

int Pnt::CompareCoords(const Pnt* other, double tol) const
{
    if (!other)
        return 0;
    return CompareCoords(other->easting, other->northing, other->elevation, tol);
}

namespace {

// Cuts text to limit characters; reports the cut through msg.
int storeLimited(CString& target, const CString& text, int limit, CString* msg, const wchar_t* why)
{
    // msg is written only on a cut; after a success it still holds whatever the caller had in it.
    if (text.GetLength() > limit) {
        target = text.Left(limit);
        if (msg)
            *msg = why;
        return 0;
    }
    target = text;
    return 1;
}

} // namespace

int Pnt::SetDesc(CString text, CString* msg)
{
    // Line feeds go before the length is measured, so 65 characters plus one line feed are stored
    // whole and return 1.
    text.Remove(L'\n');
    return storeLimited(desc, text, DESC_MAX, msg, L"Description was truncated");
}

int Pnt::SetNote(CString text, CString* msg)
{
    return storeLimited(note, text, NOTE_MAX, msg, L"Note was truncated");
}

int Pnt::SetIdTxt(CString text, CString* msg)
{
    return storeLimited(idTxt, text, IDTXT_MAX, msg, L"Id was truncated");
}
