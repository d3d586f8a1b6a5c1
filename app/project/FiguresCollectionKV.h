// The job's collection of linework: written into the job file as the source
// data of one surface named after the active point group, whatever its own
// map holds.
#pragma once

#include "model/ModelCollections.h"

class FiguresCollectionKV : public FiguresCollection {
public:
    FiguresCollectionKV() = default;

    // "Surfaces" > "Surface" (name: the active group's, desc: the linework
    // text) > "SourceData" holding one "Chain" per figure of the project in
    // list order; an empty "SourceData" without a project.
    void toXml(FStream& out) override;
};
