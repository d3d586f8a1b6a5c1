// A copy of what the active receiver driver published: its position and how
// it moves. Made empty by whoever asks and filled by G2::GetData.
#pragma once

struct G2Data {
    // 1 when the receiver gave a position.
    int valid = 0;
    // Job coordinates (job units).
    double north = 0.0, east = 0.0, elevation = 0.0;
    // Job units a second, and the azimuth of the movement in degrees.
    double speed = 0.0, heading = 0.0;
};
