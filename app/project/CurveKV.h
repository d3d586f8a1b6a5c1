// The program's circular-curve element: the model's curve with its drawing as
// an arc through start, middle and end, and its heads-up text.
#pragma once

#include "app/project/DesignReading.h"
#include "model/Curve.h"

class CurveKV : public Curve {
public:
    explicit CurveKV(Object* parent);
    // A copy of other as the model copies a curve.
    explicit CurveKV(const Curve* other);
    CurveKV(const CurveKV&) = delete;
    CurveKV& operator=(const CurveKV&) = delete;
    ~CurveKV() override;

    void getHUDInfo(CString& info) override;
    // The middle of the arc (job units): on the chord's bisector at the
    // arc's own distance from the start. False without start, centre and
    // end, or with a rotation that is neither cw nor ccw (the middle then
    // lies half the chord due north of the start, as the drawing puts it).
    bool MiddlePoint(Pnt& start, Pnt& middle, Pnt& end) const;
    // The arc through start, middle and end into the open segment; nothing
    // when the end lies on the centre, the middle on the start, or the end
    // has no plan position.
    void DrawGeometry();
    // Redraws the arc in its own segment (only with start, centre and end).
    void Redraw();
    // End of reading: cache flag, the curve completed from what its file
    // gives of it (CompleteFromFile), first drawing.
    void OnEndElement();
    // Completes a curve read from a file from any three of its start,
    // centre, end and PI, or two of them and a size, or its start, start
    // direction and two sizes; then checks the sizes and directions the
    // file gives against that geometry, keeping each one it bears out as
    // the file gave it. What it finds is in reading.
    void CompleteFromFile();

    // What reading the curve found.
    ElementReading reading;
    // Which of its points the file gave (bits of Curve::CalcBit, and
    // kGivenPI); the others were worked out from them.
    static constexpr unsigned kGivenPI = 1u << 20;
    unsigned givenPoints = kGivenStart | kGivenCenter | kGivenEnd | kGivenPI;
    // How far (degrees) the rounding of the sizes it was worked out from
    // may turn its end directions, beyond what its points' rounding does.
    double directionSpread = 0.0;
};
