// The traverse definition of the station-setup manager: the stations of the
// traverse run so far, in the order they were occupied, and the traverse
// part of the setup status record they were started from.
#pragma once

#include <vector>

#include "compute/Pnt.h"
#include "compute/Shot.h"

class COrientate;
class TscStat;

class CTravDefineDlg {
public:
    // Kinds of a traverse station.
    enum { kBacksight = 0, kStation = 1, kForesight = 2 };
    struct Station {
        Pnt point;
        Shot observation;  // unset values when the station has none
        int kind = kStation;
    };

    CTravDefineDlg() = default;
    virtual ~CTravDefineDlg() = default;

    // Binds the definition to the status record (null: the application's)
    // and starts its traverse part afresh: no traverse counted, station,
    // backsight, previous station and previous foresight emptied; the first
    // call also empties the closing points.
    void ResetTraverse(TscStat* status);
    // Appends a station; observation null gives one with unset values.
    void AddTraverseStation(const Pnt& point, const Shot* observation, int kind);
    // Empties the stations; when the orientation is ready (station and
    // heights set, backsight observed) the traverse part starts at its
    // station: the backsight point (kind 0, when there is one) and the
    // station (kind 1) are the first stations, length and legs 0, and one
    // more traverse is counted.
    void StartTraverse(COrientate* orientation);

    int GetStationCount() const { return static_cast<int>(m_stations.size()); }
    const Station* GetStation(int index) const;
    TscStat* GetStatus() const { return m_status; }

private:
    TscStat* m_status = nullptr;
    int m_resetOnce = 0;
    std::vector<Station> m_stations;
};
