// Field point record: one position with its identifier, description and note,
// plus the unset value and the closeness tests used across the computations.
#pragma once

#include "core/CString.h"

// A double that holds no value carries this.
inline constexpr double UNSET_VALUE = -99999999.0;

// 1 when x holds a value: above the unset value by more than 0.1 and below
// 99999999.0; else 0.
int defined(double x);
// 1 when |a - b| < tol (strict), else 0.
int dblsAreClose(double a, double b, double tol);
// dblsAreClose with tolerance 0.0001.
int realClose(double a, double b);
// dblsAreClose with tolerance 0.005.
int prettyClose(double a, double b);

class Pnt {
public:
    // Longest texts kept, in characters.
    static constexpr int DESC_MAX = 65;
    static constexpr int NOTE_MAX = 32;
    static constexpr int IDTXT_MAX = 32;

    Pnt();
    // Coordinates in the job's linear unit.
    Pnt(double e, double n, double z);
    Pnt(const Pnt&) = default;
    Pnt& operator=(const Pnt&) = default;
    ~Pnt() = default;

    // Back to the reset state: no key, coordinates unset, texts empty, status 0.
    void InitPnt();

    void SetCoords(double e, double n, double z);
    // 1 when none of the coordinates equals the unset value exactly.
    int IsDefined() const;
    // 1 when only the elevation equals the unset value exactly.
    int Is2d() const;
    // 1 when each coordinate differs from the given one by strictly less than tol.
    int CompareCoords(double e, double n, double z, double tol) const;
    int CompareCoords(const Pnt* other, double tol) const;

    // Each setter stores the text cut to its limit; on a cut it returns 0 and,
    // when msg is given, puts the reason there. SetDesc drops line feeds first.
    int SetDesc(CString text, CString* msg = nullptr);
    int SetNote(CString text, CString* msg = nullptr);
    int SetIdTxt(CString text, CString* msg = nullptr);
    CString GetDesc() const { return desc; }
    CString GetNote() const { return note; }
    CString GetIdTxt() const { return idTxt; }

    // Handle of the stored point this record was read from; 0 = none.
    int key;
    double easting;
    double northing;
    double elevation;
    // Origin: 0 none, 1 main point group (key set), 2 drawing element, 3 other group.
    int status;
    CString desc;
    CString note;
    CString idTxt;
};
