// Everything that keeps a pointer to a road alignment registers here, so
// that deleting an alignment (or closing the job) lets every holder go of it
// before the object is gone.
#pragma once

class AlignmentKV;

class RoadHolder {
public:
    RoadHolder();
    RoadHolder(const RoadHolder&) = delete;
    RoadHolder& operator=(const RoadHolder&) = delete;
    virtual ~RoadHolder();

    // Drop every pointer into alignment; null: into any alignment.
    virtual void ForgetAlignment(const AlignmentKV* alignment) = 0;

    // Tells every live holder; call before deleting an alignment, or with
    // null when the job's alignments all go.
    static void ForgetEverywhere(const AlignmentKV* alignment);
};
