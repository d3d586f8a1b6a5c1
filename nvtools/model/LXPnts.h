// The point list of a surface definition (LandXML "Pnts"): its points keyed
// by their 16-bit point number.
#pragma once

#include <memory>

#include "model/ModelCollections.h"
#include "model/Object.h"

class LXPnts : public Object {
public:
    // Element type 10; cached, not shown in 3D; an empty point map.
    explicit LXPnts(Object* parent = nullptr);
    LXPnts(const LXPnts&) = delete;
    LXPnts& operator=(const LXPnts&) = delete;
    // Deletes the point map and its points.
    ~LXPnts() override;

    // "<Pnts>", every point in the map's order, "</Pnts>".
    void toXml(FStream& out) override;

    PCollection& getP() { return *m_points; }
    const PCollection& getP() const { return *m_points; }

private:
    std::unique_ptr<PCollection> m_points;
};
