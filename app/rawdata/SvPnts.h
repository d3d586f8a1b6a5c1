// The project's point store: every point that is measured, computed, keyed in
// or read back from the raw-data log reaches the project's point group and
// point table through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/project/CgPointKV.h"
#include "core/CString.h"
#include "model/CCgPointDB.h"
#include "ui/CSvPnts_KVBase.h"

class CGridCtrl;
class CgPointsKV;
class CKestrovaApp;
class Pnt;

class CSvPnts : public CSvPnts_KVBase {
public:
    static constexpr int kRecentCount = 10;
    // The longest name: what the point table's name field holds.
    static constexpr int kMaxNameLength = CCgPointDB::kNameWidth;
    // Pending point-name errors the store raises itself.
    enum { kErrorNameTooLong = 5, kErrorNotNumeric = 17 };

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

    // Point names. 1 when the name may be stored; otherwise 0, and an empty
    // or null name raises nothing while any other raises the pending error
    // (5 longer than 32 characters, 17 not a whole number while names must
    // be numeric).
    int ValidatePointName(const wchar_t* name);
    // The pending error as texts, then cleared: 1 when there was one; 0 with
    // the texts empty.
    int GetErrorText(CString& message, CString& detail, CString& third, int* code = nullptr);
    // start, or the first name after it in increment order that no stored
    // point bears.
    CString GetUnusedName(const CString& start);
    int PointExists(const CString& name) const { return FindPoint(name) ? 1 : 0; }
    int GetPointCount() const;

    // The stored point of that name (owned by the store), null when the name
    // is empty or unknown.
    CgPointKV* FindPoint(const CString& name) const;
    CgPointKV* LookupPoint(const wchar_t* name) const;
    // The point of that name in the job's active point group, without a
    // store object.
    static CgPointKV* FindDocPoint(const CString& name);
    // Fills the field point from the stored point: 1, or 0 (out untouched)
    // when not stored.
    int ReadPoint(Pnt* out, const CString& name) const;
    // The stored point nearest in plan to northing, easting (job units),
    // passing over excludedName, the occupied station while the instrument
    // is connected, points of another role when roleFilter is not 0, and
    // staked points when skipStaked is not 0. Equal distances keep the point
    // met first in table order. Null when none is left.
    CgPointKV* FindNearestPoint(double northing, double easting, const CString& excludedName, int roleFilter,
                                int skipStaked);
    // The points of the table's first and last records.
    CgPointKV* GetFirstPoint();
    CgPointKV* GetLastPoint();
    // The field point becomes the point after (before) the one it names in
    // table order; an empty name gives the first point. 1 when it moved.
    int GetNextPoint(Pnt* pnt);
    int GetPreviousPoint(Pnt* pnt);
    // Removes the name from a name-keyed map of the model.
    template <typename Map>
    static void RemoveMapKey(Map& map, const CString& name)
    {
        map.erase(name.str());
    }

    // Writes the raw records that store a point, given the point as the
    // table is about to hold it.
    using StoreRecord = std::function<void(const Pnt& stored)>;
    // While one lives, the stores of this point store are journalled by its
    // writer instead of by a store-point record: an observation, a stake
    // shot or a GNSS fix is the record that stores its point when the log is
    // read back, and notes that explain a point stay in front of it.
    // NotLogged: the store is the log's own record read back. The innermost
    // one counts.
    class LogAs {
    public:
        LogAs(CSvPnts* store, StoreRecord writer);
        // For the program's point store.
        explicit LogAs(StoreRecord writer);
        ~LogAs();
        LogAs(const LogAs&) = delete;
        LogAs& operator=(const LogAs&) = delete;

    private:
        CSvPnts* m_store;
        StoreRecord m_writer;
        const StoreRecord* m_outer = nullptr;
    };
    static void NotLogged(const Pnt&) {}

    // Stores the field point as a job point (overwrite 1 replaces a stored
    // point of that name, 0 refuses it). role and dtmAttribute 0 keep a
    // stored point's own. The record's key then names the stored point, and
    // its description and note are what the point table holds (cut to the
    // table's widths where they were longer). The raw log takes the point's
    // record (a store-point record unless a LogAs says otherwise) before the
    // table takes the point, so that the log never lacks a point the table
    // holds, whenever the program dies; a store the table then refuses is
    // taken back in the log (a delete record, or the earlier values of the
    // point it was to overwrite). Callers write no store record of their
    // own.
    int StorePoint(Pnt* pnt, int overwrite, int updateSurface, int role, int dtmAttribute, int survKind,
                   int geometry, int zoneNumber, int lineCommand, int addToRecent);
    // The same for a caller that looked the record's name up already: held
    // is what FindPoint gave for it (a rebuild from the raw log looks every
    // record's name up first).
    int StorePoint(Pnt* pnt, CgPointKV* held, int overwrite, int updateSurface, int role, int dtmAttribute,
                   int survKind, int geometry, int zoneNumber, int lineCommand, int addToRecent);
    // Stores a point at a vertex of a drawing unless a stored point lies
    // there already (the surveyor is asked once a run whether such points
    // are used as they are). 1 when the vertex has a stored point.
    int StoreVertexPoint(Pnt* pnt, const wchar_t* note);
    // Renames the point in the table, the figures and the name map, and its
    // voice note and photo: 1, or 0 with nothing changed when the new name
    // is taken or the old one unknown.
    int RenamePoint(const CString& oldName, const CString& newName);
    // Deletes the point from the figures, the table and the group, with its
    // voice note and photo. With confirm 1 deleting the occupied station or
    // the backsight point is asked first. fromLog 1 (the raw log read again)
    // leaves figures and files alone: they were dealt with when the point
    // was deleted, and a point stored again under the name may own them now.
    // 1 when deleted; the pointer is invalid afterwards.
    int DeletePoint(CgPointKV* point, int confirm, int fromLog = 0);
    // Asks before the occupied station or the backsight point is deleted:
    // 1 to go on (any other point, or the surveyor said yes).
    int ConfirmDelete(CgPointKV* point);
    // Carries the named points through the job's localisation, rewrites
    // them and logs each as an adjusted point after one note, behind a
    // progress window, and tells how many changed. Names not stored are
    // passed over. The number changed.
    int LocaliseSelectedPoints(const std::vector<CString>& names);
    // Deletes the point's voice note and photo in the project folder.
    void DeleteAttachments(const CString& name);
    // The undo command: after asking, takes the most recent stored point
    // back and drops its name from the recent list. A point the store had
    // overwritten gets its earlier values again (logged as a store record);
    // a new one is deleted (logged as a delete record).
    void UndoLastPoint();
    // The localisation of the localisation parameters applied to the points
    // of the browser grid's selected rows, each logged as an adjusted point.
    // The number of points transformed.
    int TransformSelectedPoints(CGridCtrl* grid);

    // The program-wide answer to the coincident-vertex question: asked
    // (ask flag cleared) and the answer (use existing).
    static int GetVertexAskFlag() { return s_askVertex; }
    static int GetVertexUseExisting() { return s_useExistingVertex; }
    static void ResetVertexQuestion()
    {
        s_askVertex = 1;
        s_useExistingVertex = 0;
    }

private:
    // The point a table record names (the current record of the group's
    // table), null when the record holds no stored name.
    CgPointKV* PointOfCurrentRecord() const;
    // The log's record of a store about to reach the table, after the
    // point's note (an empty one where noteCleared: the point it replaces
    // had one): the number of records it wrote.
    long long LogStore(const Pnt& pnt, bool noteCleared);
    // Moves a stored point (job units), its adjusted-point record ahead of
    // the table; a table that refuses the move leaves the point, and the
    // log, where they were. true when the table took it.
    bool MoveStoredPoint(CgPointKV* point, double east, double north, double elevation);
    int StepPoint(Pnt* pnt, bool forward);
    void ClearStationOrientation(bool setMeasurementMode);

    CString m_errorDetail;
    CString m_errorName;
    int m_errorCode = 0;
    CgPointsKV* m_points = nullptr;
    // The writer of the innermost LogAs; none: a store-point record.
    const StoreRecord* m_logAs = nullptr;
    // The recent names as a ring: the most recent in slot m_first, older
    // ones after it.
    CString m_recent[kRecentCount];
    int m_first = 0;
    int Slot(int index) const { return (m_first + index) % kRecentCount; }
    // What a recent name's point held before the store overwrote it; none
    // for a point the store created.
    struct Earlier {
        Pnt pnt;
        int role = 0;
        int dtmAttribute = 0;
        int survKind = 0;
    };
    // Held apart so that a store moves a pointer instead of copying a point.
    std::unique_ptr<Earlier> m_earlier[kRecentCount];
    // The one the ring let go of last, taken for the next store's: a bulk
    // run overwrites a point a record, and each would cost a new one and
    // its texts' storage.
    std::unique_ptr<Earlier> m_spareEarlier;
    void PushRecent(const CString& name, std::unique_ptr<Earlier> earlier);

    static int s_askVertex;
    static int s_useExistingVertex;
};
