// Everything that keeps a pointer to a road alignment registers here, so
// that deleting an alignment (or closing the job) lets every holder go of it
// before the object is gone. An alignment tells its holders itself as it is
// deleted, whoever deletes it (a background layer removed, the job closed, a
// road deleted in the list); a surface does the same for the roads staked
// against it.
#pragma once

class AlignmentKV;
class Surface;

class RoadHolder {
public:
    RoadHolder();
    RoadHolder(const RoadHolder&) = delete;
    RoadHolder& operator=(const RoadHolder&) = delete;
    virtual ~RoadHolder();

    // Drop every pointer into alignment; null: into any alignment.
    virtual void ForgetAlignment(const AlignmentKV* alignment) = 0;
    // Drop every pointer to surface (never null).
    virtual void ForgetSurface(const Surface* /*surface*/) {}

    // Tells every live holder; call before deleting an alignment, or with
    // null when the job's alignments all go.
    static void ForgetEverywhere(const AlignmentKV* alignment);
    // A surface is going: every road of the job staked against it lets go
    // of it (its Surface source off), and every holder is told.
    static void ForgetSurfaceEverywhere(const Surface* surface);
};
