// The program's point group: its points by name in memory and, once bound,
// one record per point in the project's point table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/PointPlaces.h"
#include "core/CString.h"
#include "framework/afxtypes.h"
#include "draw/GdiObjects.h"
#include "model/CgPoints.h"
#include "model/FStream.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class CDC;
class CGridCtrl;
class CGridImageList;
class CProgressWnd;
class CSvPnts_KVBase;
class NDCModel;
class NDCView;
struct GV_DISPINFO;

// A group's points by name, owned: deleting the collection deletes its
// points. Iterates in the order names were first filed, so whatever is
// written from it comes out the same every run. A range-for yields
// (name, point) pairs.
class CgPointCollectionKV : public OwnedStringMap<CgPointKV> {
public:
    class const_iterator {
    public:
        using Pair = CMapStringToPtr::CPair;
        const_iterator(const CgPointCollectionKV* map, const Pair* at) : m_map(map) { Load(at); }
        // The name as the collection holds it: no copy a step.
        std::pair<const CString&, CgPointKV*> operator*() const
        {
            return {m_at->key, static_cast<CgPointKV*>(static_cast<Object*>(m_at->value))};
        }
        const_iterator& operator++()
        {
            Load(m_next);
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        // Stands on the entry and knows the next one already, so that the
        // entry it stands on may be removed.
        void Load(const Pair* at)
        {
            m_at = at;
            m_next = at ? m_map->PGetNextAssoc(at) : nullptr;
        }
        const CgPointCollectionKV* m_map;
        const Pair* m_at = nullptr;
        const Pair* m_next = nullptr;
    };

    CgPointCollectionKV() = default;
    // Filing many names in a row: room made once, slots asked for ahead.
    using CMapStringToPtr::PGetFirstAssoc;
    using CMapStringToPtr::PGetNextAssoc;
    using CMapStringToPtr::Prefetch;
    using CMapStringToPtr::Reserve;
    const_iterator begin() const { return const_iterator(this, PGetFirstAssoc()); }
    const_iterator end() const { return const_iterator(this, nullptr); }
    // The point filed under the name; null when none.
    CgPointKV* Find(const CString& name) const
    {
        CgPointKV* point = nullptr;
        return Lookup(name, point) ? point : nullptr;
    }
    // Each point's job-file form, in the collection's order.
    void WriteMapElements(FStream& out) const { toXml(out); }
    // Files point under name in one look-up and hands back the point filed
    // there before (null when none), which the caller now owns.
    CgPointKV* Exchange(const CString& name, CgPointKV* point)
    {
        void*& slot = CMapStringToPtr::operator[](name);
        CgPointKV* held = slot ? static_cast<CgPointKV*>(static_cast<Object*>(slot)) : nullptr;
        slot = static_cast<Object*>(point);
        return held;
    }
};

class CgPointsKV : public CgPoints {
public:
    // The group's points by name, owned; names compare exactly.
    using PointMap = CgPointCollectionKV;

    // parent: the job document (not owned).
    explicit CgPointsKV(Object* parent);
    CgPointsKV(const CgPointsKV&) = delete;
    CgPointsKV& operator=(const CgPointsKV&) = delete;
    // Deletes the points and the table object (the table file stays).
    ~CgPointsKV() override;

    void SetFigures(CFigures* figures) { setFigures(figures); }

    // Binds the group to the table file: opens it, or creates and opens it
    // when it cannot be opened. 1 open; else 0 after telling the user.
    // window (ShowLoadProgress's): its bar follows the reading of the
    // table's index over its first part, and the window stays painted and
    // takes its Cancel meanwhile; the Cancel is acted on by LoadAllPoints.
    int OpenDatabase(const CString& path, CProgressWnd* window = nullptr);
    // Reads every record into a point of the group, with a progress window
    // (window: one the caller put up before the table was opened, else one
    // of its own), whose bar goes on from where it stands. 1; 0 when the
    // group has no open table or the surveyor cancelled the window (the
    // group then holds only part).
    int LoadAllPoints(CProgressWnd* window = nullptr);
    int LoadPoints() { return LoadAllPoints(); }
    // The points' progress window, up at once: a project's open puts it up
    // before it opens the table, whose index takes a large table a while.
    // It says from its first paint how many points the table at this path
    // holds, read from the table's header alone.
    static std::unique_ptr<CProgressWnd> ShowLoadProgress(const CString& table);

    // Adds the point's record, or rewrites it when the name is stored. The
    // group owns a point it did not hold before once this gives 1; on 0 the
    // caller keeps it.
    int StorePoint(CgPointKV* point);
    // The same for a caller that has just looked the name up: held is the
    // point filed under it (null when none), which spares a second look-up.
    int StorePoint(CgPointKV* point, CgPointKV* held);
    // Rewrites the existing record of a stored point: 1, or 0.
    int UpdatePoint(CgPointKV* point);
    // Gives the point the new name in its record: 1, or 0 when the record
    // is not found. The caller renames the map entry.
    int RenamePoint(CgPointKV* point, const CString& name);
    // Deletes the point's record (flushed unless flushing is off for a bulk
    // run), removes it from the group and deletes it.
    void DeletePoint(CgPointKV* point);
    // Files a point read from a job file under its name, in memory only (a
    // point of that name held before is deleted); the group owns it.
    void AddReadPoint(CgPointKV* point) { if (point) Insert(point); }
    // The same for points read in a row, filed in their order; the group
    // owns them all and points is left empty.
    void AddReadPoints(std::vector<std::unique_ptr<CgPointKV>>& points);
    // Moves the map entry of a renamed point.
    void RekeyPoint(const CString& oldName, CgPointKV* point);

    // The point of that name, null when none.
    CgPointKV* FindPoint(const CString& name) const;
    // The point a field record's key names, null when none.
    CgPointKV* FindByKey(long key) const;
    // The first point whose three coordinates each lie within the match
    // tolerance (job units): 1 and the point in out.
    int FindPointAt(double easting, double northing, double elevation, CgPointKV** out) const;
    // The named point nearest to the position (job units; 3D distance with
    // threeD 1, else plan) when it lies within tolerance (a point exactly at
    // the tolerance counts); null otherwise.
    CgPointKV* FindNearestPoint(double tolerance, double northing, double easting, double elevation,
                                int threeD) const;
    // The nearest point of another name than point (ground distance; mode 1
    // adds the elevation difference) when no farther than maxDistance (job
    // units); of equal distances the first in the collection. Null otherwise.
    CgPointKV* FindNearestPoint(double maxDistance, const CgPoint* point, int mode) const;
    // As FindNearestPoint from an unnamed position.
    CgPointKV* FindNearestToCoordinate(double maxDistance, double northing, double easting, double elevation,
                                       int mode) const;
    // Visits the group's points whose plan position lies within the box
    // (job units, edges included), found through the group's index by
    // place, each once until visit gives false.
    void VisitPointsInBox(double minE, double minN, double maxE, double maxN,
                          const std::function<bool(CgPointKV*)>& visit);
    // A point of the group goes: out of the index by place.
    void ForgetPlace(CgPointKV* point) { m_places.Forget(point); }
    // The point whose map marker has that key; null when none.
    CgPointKV* FindPointByKey(long markerKey) const;
    // The same for a key the graphics database holds now (found in a
    // segment of the group): a look-up in an index of the markers, made
    // anew only when a marker was made since.
    CgPointKV* PointOfLiveMarker(long markerKey) const;
    // Looks every point's feature code up again and redraws its marker.
    void RefreshAll();

    // The drawing model the markers go through: the map view's when it
    // draws into the graphics the group segments live in.
    static NDCModel& DrawingModel();
    // Creates the group's segment under its parent's (the job's model
    // segment when the parent has none) and makes it visible,
    // with the point colour, texts off and the map font.
    void CreateSegment(const CString& name);
    // The group's part of a "CgPoints" start tag; then, when shown in 3D,
    // leaves the group's segment open for the points that follow.
    void ReadAttributes(const XML_Char** atts);
    // The end of the "CgPoints" element: closes what ReadAttributes opened.
    void OnEndElement();
    // The "CgPoints" element: desc and name, every point in the collection,
    // the group's features.
    void toXml(FStream& out) override;

    // The style subsegment recorded under a style key (a feature code, the
    // no-code text or "KVC_FadeStake"); 0 when none.
    long StyleKey(const CString& key) const;
    void SetStyleKey(const CString& key, long segment);

    // Writes the names, codes and elevations of the group's points straight
    // onto the map window after the view drew (as the label settings ask).
    // reset 1 sets the label counter shared by the groups to 0 first; mode
    // 1 labels every point, 0 only the station and backsight points. With
    // declutter on, labels are given up once the window holds one counted
    // point per 1000 square pixels (scaled) or more.
    void DrawLabels(int reset, int mode);
    // The same into a device context of size (pixels) that shows the view.
    void DrawLabels(CDC& dc, CSize size, int reset, int mode);
    static int GetLabelCounter();
    // Visits the group's points whose markers the view's window of size
    // (pixels) shows, found through the markers' index by place, until
    // visit gives false; false, having visited none, when the view has no
    // affine map or the group no segment.
    bool VisitPointsInWindow(const NDCView& view, CSize size, const std::function<bool(CgPointKV*)>& visit) const;

    // Lets the surveyor choose one of the group's points from a list sorted
    // by name; mode 1 lists only points with geodetic values, with them.
    // point: in, the point to preselect (or null); out, the chosen one. An
    // empty title gives the list's own. 1 when a point was chosen, else 0
    // with point untouched.
    int PickPoint(CgPoint** point, int mode, CString title);

    // The summary the coordinate browser shows: the number of project
    // points, the smallest and largest coordinates, and the numeric names
    // used and free, from the active group's table.
    CString PointSummary();
    // The used and free lists of the summary for numeric names in ascending
    // order (each a "  n-m," range per line; the free list ends with the
    // open range after the highest).
    static void NumberRanges(const std::vector<long>& numbers, CString& used, CString& free);

    // ---- The coordinate browser's grid over the table's sorted view.

    // One column of the browser: the table field it shows (numbered from 1,
    // NAME 1 .. NOTE 19), whether it is shown, its title, the display
    // coordinate (0..2) it shows or -1, and its width in unscaled pixels
    // (-1: the grid's).
    struct GridColumn {
        int field;
        int visible;
        CString header;
        int coordSlot;
        int width;
    };
    // The 19 columns, visible ones first; built on first use.
    static const std::vector<GridColumn>& GetColumnTable();
    static int VisibleColumnCount();
    // The table field a grid column shows: for a coordinate column the
    // field of that display coordinate in the user's order.
    static int ColumnField(int column);

    // Makes this group the one the grid shows and sets the grid up in
    // virtual mode, sorted by name; option 0 or 1 makes the grid editable or
    // not (other values leave it). A large table fills the grid a slice at
    // a time (FillGrid); the view of an earlier showing is kept and brought
    // up to date with the table's changes.
    void AttachGrid(CGridCtrl* grid, int option);
    // One more slice of the grid's rows read and sorted in: 1 while more
    // remain, 0 once the grid shows the whole table.
    int FillGrid(CGridCtrl* grid);
    // The grid's rows follow the table again (a point stored, edited or
    // deleted): its row count, its cells repainted.
    void FollowTable(CGridCtrl* grid);
    // The grid's cell callback: the text and look of a cell from the record
    // under it. Always 1.
    static BOOL OnGridCell(GV_DISPINFO* info, LPARAM param);
    // A header click: sorts by the column's field, a second click on the
    // same field the other way (flag must be 0).
    void SortByColumn(CGridCtrl* grid, int flag, int column);
    // Deletes the points of the selected rows through the point store, with
    // its confirmations, writing each deletion to the raw-data log.
    void DeleteSelected(CGridCtrl* grid);
    // The project point of the first selected row; null when none.
    CgPointKV* GetSelectedPoint(CGridCtrl* grid);
    // Opens the point editor on the selected point.
    void EditSelected(CGridCtrl* grid);
    int GetSortField() const { return m_sortField; }

    int GetPointCount() const { return m_points.GetCount(); }
    const PointMap& GetPointCollection() const { return m_points; }

    // Off for a bulk run: new records are held and written together. On
    // writes what is held and flushes: 1, or 0 when that failed (the
    // records stay held; WriteFailureText says why), which the surveyor is
    // told at once unless the caller tells it in words of its own (tell 0).
    int SetAutoFlush(int flush, int tell = 1);
    int GetAutoFlush() const { return m_autoFlush; }
    // During a bulk run: hands the records held so far to the file without
    // waiting for the storage, so that a full disk stops the run while it
    // can still say what was stored. 1, or 0 when they could not be
    // written (they stay held, the file as it was).
    int WriteHeldPoints();
    // Points of the group whose records are not in the table file yet.
    long GetHeldCount();
    // Records of the table file marked deleted (each delete and each moved
    // record leaves one until the table is compacted).
    long GetDeletedRecordCount();
    // Rewrites the table file without its deleted records, through the
    // table's own write of a whole new file, synced before it takes the
    // table's name; nothing when none is deleted. 1, or 0 after telling the
    // surveyor (the table then as it was).
    int CompactTable();
    // CompactTable when the deleted records are a quarter of the file or
    // more (and at least kCompactAtLeast): an open that finds a table grown
    // by deletes.
    int CompactTableIfWorthIt();
    static constexpr long kCompactAtLeast = 64;
    // Writes what is pending and closes the table; when that fails the
    // surveyor is told how many points the table lacks. 1, or 0.
    int CloseDatabase();
    // Tells the surveyor that the table could not be written and how many
    // of its points (held) are not in it; Once: unless the same points were
    // told already.
    void TellWriteFailure(long held);
    void TellWriteFailureOnce(long held);
    // Writes what the table holds and flushes it, as a project closes while
    // its window still stands: 1, or 0 after telling the surveyor (what
    // follows does not tell the same points again).
    int WriteAllOrTell();
    // The same without a word: 1, or 0 (WriteFailureText says why).
    int WriteAll();
    // The points held now were told to the surveyor by the caller (a bulk
    // run's closing message): a later failure tells them only with others.
    void NoteHeldTold() { m_toldHeld = GetHeldCount(); }
    // Why the last write of the table failed, for a message: the table's
    // file and the system's reason.
    CString WriteFailureText();
    int IsTableOpen() const { return m_tableOpen; }
    CCgPointDBKV* GetTable() { return m_table.get(); }

    // Deletes every point and empties the group.
    void CacheUnload() override;

private:
    // Files the point under its name (a point of that name already filed
    // is deleted) and gives it a key.
    void Insert(CgPointKV* point);
    // The key index: FileKey files point under key (replacing what was
    // there), EraseKey empties the key's entry, ClearKeys all of them.
    void FileKey(long key, CgPointKV* point);
    void EraseKey(long key);
    void ClearKeys();
    static CString TimeStampNow();
    // The segments the group's markers sit in: its own (as a job file's
    // points are read) and its codes' style subsegments (as points are
    // drawn since).
    std::vector<long> MarkerSegments() const;

    double m_matchTolerance = 0.0001;
    std::unique_ptr<CCgPointDBKV> m_table;
    CSvPnts_KVBase* m_store = nullptr;
    // The points by plan position, made at its first use; before the
    // points, which tell it as they go.
    PointPlaces m_places;
    PointMap m_points;
    // Points by key. The keys the group hands out run from 1 without gaps,
    // so they index a vector (slot key - 1) instead of costing a tree node
    // each; a key a point brought from elsewhere, beyond those handed out so
    // far, goes to the map.
    std::vector<CgPointKV*> m_byOwnKey;
    std::map<long, CgPointKV*> m_byOtherKey;
    long m_nextKey = 1;
    std::map<std::wstring, long> m_styleMap;
    // The points by the key of their map marker, ascending, as they were
    // when a look-up last missed (see PointOfLiveMarker); an entry is
    // trusted only while its point still holds that key.
    mutable std::vector<std::pair<long, CgPointKV*>> m_byMarker;
    // The browser grid's images by point role, made on first use.
    std::unique_ptr<CGridImageList> m_images;
    // The map label font and the heads-up font size and face it was made for.
    std::unique_ptr<CFont> m_labelFont;
    int m_labelFontSize = 0;
    CString m_labelFontFace;
    // The segment ReadAttributes left open.
    bool m_segmentOpen = false;
    // The points the last told write failure left out of the table; -1
    // when none was told.
    long m_toldHeld = -1;
    // The browser grid's state.
    int m_gridReady = 1;
    long m_recordCount = 0;
    short m_fieldCount = 0;
    short m_sortField = 1;
};
