// The kind of station that everything placed along an alignment is given in.
//
// LandXML places every element start, PVI, profile curve, cross-section,
// zone and station equation of an alignment at an internal station: the
// alignment's start station plus the distance along it, as if the alignment
// had no station equation. The surveyor reads and types equated stations,
// the numbers on the ground, which jump at every equation; across the
// program a station held in a plain double is such an equated station
// (Alignment::StationToDistance and DistanceToStation take and give them).
// An internal station is carried in this type instead, so that one of the
// two kinds is never taken for the other: they meet only through the
// alignment's conversions (Alignment::InternalToDistance, StationToInternal
// and their reverses).
#pragma once

struct StaInternal {
    // Job units.
    double value = 0.0;

    constexpr StaInternal() = default;
    constexpr explicit StaInternal(double v) : value(v) {}

    friend constexpr bool operator==(StaInternal a, StaInternal b) { return a.value == b.value; }
    friend constexpr bool operator<(StaInternal a, StaInternal b) { return a.value < b.value; }
    friend constexpr bool operator<=(StaInternal a, StaInternal b) { return a.value <= b.value; }
    friend constexpr bool operator>(StaInternal a, StaInternal b) { return a.value > b.value; }
    friend constexpr bool operator>=(StaInternal a, StaInternal b) { return a.value >= b.value; }
    // Moving along the alignment by a distance keeps the kind.
    friend constexpr StaInternal operator+(StaInternal a, double distance) { return StaInternal(a.value + distance); }
    friend constexpr StaInternal operator-(StaInternal a, double distance) { return StaInternal(a.value - distance); }
    // Two internal stations are a distance apart.
    friend constexpr double operator-(StaInternal a, StaInternal b) { return a.value - b.value; }
};
