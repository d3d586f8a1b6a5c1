// The program's point group: its points by name in memory and, once bound,
// one record per point in the project's point table.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "core/CString.h"
#include "model/CgPoints.h"
#include "model/Object.h"

class CGridCtrl;
class CSvPnts_KVBase;
class NDCModel;
struct GV_DISPINFO;

class CgPointsKV : public CgPoints {
public:
    // The group's points by name, owned; names compare exactly.
    using PointMap = std::map<std::wstring, CgPointKV*>;

    // parent: the job document (not owned).
    explicit CgPointsKV(Object* parent);
    CgPointsKV(const CgPointsKV&) = delete;
    CgPointsKV& operator=(const CgPointsKV&) = delete;
    // Deletes the points and the table object (the table file stays).
    ~CgPointsKV() override;

    void SetFigures(CFigures* figures) { setFigures(figures); }

    // Binds the group to the table file: opens it, or creates and opens it
    // when it cannot be opened. 1 open; else 0 after telling the user.
    int OpenDatabase(const CString& path);
    // Reads every record into a point of the group, with a progress window
    // for larger tables. 1, or 0 when the group has no open table.
    int LoadAllPoints();
    int LoadPoints() { return LoadAllPoints(); }

    // Adds the point's record, or rewrites it when the name is stored. The
    // group owns a point it did not hold before once this gives 1; on 0 the
    // caller keeps it.
    int StorePoint(CgPointKV* point);
    // Rewrites the existing record of a stored point: 1, or 0.
    int UpdatePoint(CgPointKV* point);
    // Gives the point the new name in its record: 1, or 0 when the record
    // is not found. The caller renames the map entry.
    int RenamePoint(CgPointKV* point, const CString& name);
    // Deletes the point's record, removes it from the group and deletes it.
    void DeletePoint(CgPointKV* point);
    // Files a point read from a job file under its name, in memory only (a
    // point of that name held before is deleted); the group owns it.
    void AddReadPoint(CgPointKV* point) { if (point) Insert(point); }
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
    // units); of equal distances the first in name order. Null otherwise.
    CgPointKV* FindNearestPoint(double maxDistance, const CgPoint* point, int mode) const;
    // As FindNearestPoint from an unnamed position.
    CgPointKV* FindNearestToCoordinate(double maxDistance, double northing, double easting, double elevation,
                                       int mode) const;
    // The point whose map marker has that key; null when none.
    CgPointKV* FindPointByKey(long markerKey) const;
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
    // The "CgPoints" element: desc and name, every point in name order,
    // the group's features.
    void toXml(FStream& out) override;

    // The style subsegment recorded under a style key (a feature code, the
    // no-code text or "KVC_FadeStake"); 0 when none.
    long StyleKey(const CString& key) const;
    void SetStyleKey(const CString& key, long segment);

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
    // not (other values leave it).
    void AttachGrid(CGridCtrl* grid, int option);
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

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    const PointMap& GetPointCollection() const { return m_points; }

    void SetAutoFlush(int flush);
    int GetAutoFlush() const { return m_autoFlush; }
    int IsTableOpen() const { return m_tableOpen; }
    CCgPointDBKV* GetTable() { return m_table.get(); }

    // Deletes every point and empties the group.
    void CacheUnload() override;

private:
    // Files the point under its name (a point of that name already filed
    // is deleted) and gives it a key.
    void Insert(CgPointKV* point);
    static CString TimeStampNow();

    double m_matchTolerance = 0.0001;
    std::unique_ptr<CCgPointDBKV> m_table;
    CSvPnts_KVBase* m_store = nullptr;
    PointMap m_points;
    std::map<long, CgPointKV*> m_byKey;
    long m_nextKey = 1;
    std::map<std::wstring, long> m_styleMap;
    // The segment ReadAttributes left open.
    bool m_segmentOpen = false;
    // The browser grid's state.
    int m_gridReady = 1;
    long m_recordCount = 0;
    short m_fieldCount = 0;
    short m_sortField = 1;
};
