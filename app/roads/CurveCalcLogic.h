// The curve editor's and curve calculator's work, kept apart from the dialog
// so it runs headless: the fifteen ways of defining a circular curve, which
// of its parts each way lets the surveyor give, a working copy solved after
// every entry, and taking the result back into the curve.
#pragma once

#include "compute/Pnt.h"
#include "core/CString.h"

class CurveKV;
class PointType;

class CurveCalcLogic {
public:
    // The value grid's rows.
    enum Row {
        RowRotation = 0,
        RowLength,
        RowRadius,
        RowChord,
        RowChordDir,
        RowDelta,
        RowDegreeArc,
        RowDegreeChord,
        RowTangent,
        RowCentrePoint,
        RowCentreNorthing,
        RowCentreEasting,
        RowStartPoint,
        RowStartStation,
        RowStartNorthing,
        RowStartEasting,
        RowStartDirection,
        RowEndPoint,
        RowEndStation,
        RowEndNorthing,
        RowEndEasting,
        RowEndDirection,
        RowPIStation,
        RowPINorthing,
        RowPIEasting,
        RowCount
    };
    struct Method {
        unsigned text;    // string resource of the combo entry
        unsigned method;  // the calc method bit mask
    };
    static constexpr int kMethodCount = 15;
    static const Method kMethods[kMethodCount];

    CurveCalcLogic() = default;
    CurveCalcLogic(const CurveCalcLogic&) = delete;
    CurveCalcLogic& operator=(const CurveCalcLogic&) = delete;
    ~CurveCalcLogic();

    // Starts on curve (the alignment's, withOwner 1) or, without one, on a
    // new curve of the calculator's own.
    void Open(CurveKV* curve, int withOwner);
    void Close();
    CurveKV* Working() const { return m_work; }
    CurveKV* Curve() const { return m_curve; }

    void SetMethod(unsigned method);
    unsigned GetMethod() const;
    // 1 when the surveyor may type the row's value under the current method.
    int Editable(int row) const;
    // A typed value (job units, decimal degrees; rotation 1 cw, 2 ccw) into
    // the working copy. 0 when the row is not editable. Does not solve.
    int SetValue(int row, double value);
    // The row's value from the working copy; unset when it has none.
    double Value(int row) const;
    // The centre, start or end point's name row: the job point its
    // coordinates were taken from; empty when they were typed (or not
    // taken since the calculator was opened).
    CString PointName(int row) const;
    // A job point into the centre, start or end point's name row: its name
    // and its northing and easting (job units). 0 when the row is not
    // editable. Does not solve.
    int SetPoint(int row, const CString& name, double northing, double easting);
    // The coordinates stay; they are no longer a named point's.
    void ClearPointName(int row);
    // The point the curve ends at, or its centre (job units); unset
    // coordinates while the curve has none.
    Pnt EndPoint() const;
    Pnt CentrePoint() const;
    // 1 when the working copy has a radius other than exactly 0, given or
    // solved before: a curve without one is still being entered, and its
    // failure to solve is not told.
    int HasRadius() const;
    // Solves the working copy; 0 when the given parts make no curve (a
    // radius of exactly 0 is not solved and counts as unsolved).
    int Solve();
    // OK with an owner: refused (0) while the working copy does not solve;
    // otherwise it becomes the curve, with the start-direction change
    // (degrees) and 1 when the elements behind must follow (a turn of 1e-6
    // or more, or an end that moved).
    int Accept(double* directionChange, int* changed);

private:
    // The point a name row or a coordinate row belongs to; null for others.
    PointType* PointOfRow(int row) const;
    // 0 centre, 1 start, 2 end for their name rows; -1 for others.
    static int NameIndex(int row);

    CurveKV* m_curve = nullptr;
    CurveKV* m_work = nullptr;
    CurveKV* m_own = nullptr;
    int m_withOwner = 0;
    CString m_names[3];  // centre, start, end
};
