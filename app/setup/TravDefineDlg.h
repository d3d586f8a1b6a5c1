// The traverse definition of the station-setup manager: the traverse run so
// far as a list of records rebuilt from the raw-data log, the traverse part
// of the setup status record, and how the traverse closes.
#pragma once

#include <memory>
#include <vector>

#include "compute/Pnt.h"
#include "compute/Shot.h"

class COrientate;
class TscStat;

// Kinds of a traverse record.
enum TravRecType {
    kTravBacksight = 0,   // backsight point of the first setup
    kTravStart = 1,       // first station
    kTravStation = 2,     // station reached by a traverse shot
    kTravLast = 3,        // last station (direction check) or closing observation
    kTravClose4 = 4,      // closing observation, closing mode 4
    kTravClose5 = 5,      // closing observation, closing mode 5
};

// One point of the traverse and the observation that reached it.
struct structTravRec {
    Pnt pnt;
    Shot shot;  // unset readings when the record has none
    int type = kTravBacksight;
};

class CTravDefineDlg {
public:
    // Kinds as the raw-data re-processing names them.
    enum { kBacksight = kTravBacksight, kStation = kTravStart, kForesight = kTravStation };

    CTravDefineDlg() = default;
    virtual ~CTravDefineDlg();
    CTravDefineDlg(const CTravDefineDlg&) = delete;
    CTravDefineDlg& operator=(const CTravDefineDlg&) = delete;

    // Binds the definition to the status record (null: the application's)
    // and starts its traverse part afresh: no traverse counted, station,
    // backsight, previous station and previous foresight emptied; the first
    // call also empties the closing points, which later re-processings keep.
    void ResetTraverse(TscStat* status);
    // Empties the records; when the orientation is ready (station and
    // heights set, backsight observed) the traverse starts at its station:
    // the backsight point (kind 0, when there is one) and the station
    // (kind 1) are the first records, length and legs 0, and one more
    // traverse is counted.
    void StartTraverse(COrientate* orientation);
    // Appends a record with a copy of the point; observation null gives one
    // with unset readings.
    void AddRecord(const Pnt& point, const Shot* observation, int kind);
    void AddTraverseStation(const Pnt& point, const Shot* observation, int kind)
    {
        AddRecord(point, observation, kind);
    }
    // Deletes every record.
    void ClearRecords() { m_records.clear(); }
    // Deletes the last record, when there is one.
    void RemoveLastRecord();

    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    structTravRec* GetRecord(int index) const;
    int GetStationCount() const { return GetRecordCount(); }
    const structTravRec* GetStation(int index) const { return GetRecord(index); }
    TscStat* GetStatus() const { return m_status; }

private:
    TscStat* m_status = nullptr;
    int m_endPointsSet = 0;
    std::vector<std::unique_ptr<structTravRec>> m_records;
};
