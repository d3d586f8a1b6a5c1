// One total-station observation: circle readings, slope distance and target height.
#pragma once

class Shot {
public:
    Shot();
    Shot(const Shot&) = default;
    Shot& operator=(const Shot&) = default;
    ~Shot() = default;

    // Readings unset, target height 0.
    void InitShot();

    double hz;         // horizontal circle reading, degrees
    double zenith;     // zenith angle, degrees (above 180 on face 2)
    double slopeDist;  // slope distance, job's linear unit
    double targetHt;   // target height, job's linear unit
};
