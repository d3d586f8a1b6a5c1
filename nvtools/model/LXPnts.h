// The point list of a surface definition (LandXML "Pnts"): its points keyed
// by their point number, with a look-up by number and a walk over them that
// feeds them to the surface library.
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

    // The point filed under id: 1 with its northing and easting (and its
    // elevation when it has one; job units), 0 and nothing written when
    // there is none.
    int LookupP(int id, double& northing, double& easting, double& elevation) const;
    // Starts a walk over the points in the map's order; 1 when there is at
    // least one.
    int PListStart();
    // The next point of the walk: 1 with its own id and coordinates (the
    // elevation only when it has one); 0 at the end, before PListStart, or
    // for an entry without a point.
    int GetNextP(int& id, double& northing, double& easting, double& elevation);

private:
    std::unique_ptr<PCollection> m_points;
    POSITION m_cursor = nullptr;
};
