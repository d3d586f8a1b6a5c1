// The project's point store: every point that is measured, computed, keyed in
// or read back from the raw-data log reaches the project's point group and
// point table through it.
#pragma once

#include "core/CString.h"
#include "ui/CSvPnts_KVBase.h"

class CgPointKV;
class CgPointsKV;
class Pnt;

class CSvPnts : public CSvPnts_KVBase {
public:
    static constexpr int kRecentCount = 10;
    static constexpr int kMaxNameLength = 32;

    CSvPnts();
    CSvPnts(const CSvPnts&) = delete;
    CSvPnts& operator=(const CSvPnts&) = delete;
    // Releases the point group.
    ~CSvPnts() override;

    // Takes ownership of the group, releasing the one held before.
    void SetPoints(CgPointsKV* points);
    CgPointsKV* GetPoints() const { return m_points; }
    // Forgets the points' 3D segments, deletes the group and holds none.
    void ReleasePoints();
    void ClearRecentNames();
    void ClearRecentList() { ClearRecentNames(); }
    // The recent names, most recent first (index 0 to 9); empty when none.
    CString GetRecentName(int index) const;
    // A non-empty name goes to the front; the tenth is dropped.
    void PushRecentName(const CString& name);

    CgPoint* IdLookup(long key) override;
    // The stored point of that name (owned by the store), null when the name
    // is empty or unknown.
    CgPointKV* FindPoint(const CString& name) const;
    int PointExists(const CString& name) const { return FindPoint(name) ? 1 : 0; }
    int GetPointCount() const;
    // start, or the first name after it in increment order that no stored
    // point bears.
    CString GetUnusedName(const CString& start);
    // Fills the field point from the stored point: 1, or 0 when not stored.
    int ReadPoint(Pnt* out, const CString& name) const;

    // Stores the field point as a job point (overwrite 1 replaces a stored
    // point of that name, 0 refuses it). role and dtmAttribute 0 keep a
    // stored point's own. The record's key then names the stored point.
    int StorePoint(Pnt* pnt, int overwrite, int updateSurface, int role, int dtmAttribute, int survKind,
                   int geometry, int zoneNumber, int lineCommand, int addToRecent);
    // Deletes the point from the table and the group, and its voice note and
    // photo; confirm is accepted for the callers' sake (nothing is asked
    // without a station setup to protect). 1 when deleted.
    int DeletePoint(CgPointKV* point, int confirm);
    // Deletes the point's voice note and photo in the project folder.
    void DeleteAttachments(const CString& name);

private:
    CgPointsKV* m_points = nullptr;
    CString m_recent[kRecentCount];
};
