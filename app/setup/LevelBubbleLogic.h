// The electronic level: turns the instrument's two tilts into the circular
// and vial bubble positions, the tilt texts and the level verdict against the
// profile's tolerance. It never talks to the instrument itself.
#pragma once

#include "app/totalstation/T2.h"
#include "core/CString.h"

class CLevelBubbleLogic {
public:
    CLevelBubbleLogic();
    virtual ~CLevelBubbleLogic() = default;

    // limit: degrees at which the circular bubble reaches its edge;
    // vialRatio: factor of the vial range; bubbleRadius, vialStep: pixels;
    // secondsMode 1: seconds to the half, else to three decimals.
    void SetDisplay(double limit, double vialRatio, int bubbleRadius, int vialStep, int secondsMode);
    void SetFlip(int flag) { m_flip = flag; }
    int IsLengthOut() const { return m_lengthOut; }
    int IsCrossOut() const { return m_crossOut; }

    // Copies the driver's current tilt reading.
    void ReadTilt();
    // Takes reading as if the driver had reported it.
    void SetReading(const CTiltReading& reading);
    int HasValidReading() const;
    // A valid reading inside the compensator's range.
    int IsUsable() const;

    // The circular bubble's offsets a, b and the length and cross vials'
    // offsets c, d in pixels; 0 without a valid reading.
    int ComputeBubbles(int* a, int* b, int* c, int* d) const;
    // toleranceMinutes: minutes of arc. 1 when both tilts lie inside.
    int CheckTolerance(double toleranceMinutes);
    // value: degrees, as -0°30'00.0".
    CString FormatTilt(double value) const;
    void GetTiltTexts(CString* lengthText, CString* crossText) const;
    // Reads the tilt and judges it; 1 level (or no level function), else 0
    // and why in message (may be null).
    int Update(CString* message);

private:
    // Seconds of arc per vial division of the current profile.
    static int LevelSecDiv();

    CTiltReading m_reading;
    int m_flip = 0;
    double m_limit = 0.15;
    double m_vialRatio = 1.0 / 15.0;
    int m_bubbleRadius = 45;
    int m_vialStep = 5;
    int m_secondsMode = 1;
    int m_lengthOut = 0;
    int m_crossOut = 0;
    int m_read = 0;
};
