// The project's linework figures: chains of nodes on stored points, kept in
// memory as a list of figure headers and persisted node by node in the
// project's figure table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "nvgraphics/GraphicsAttributes.h"
#include "ui/FigureDB.h"

class CgPoint;
class CSvPnts;
class FStream;
class FeatureControl;

// A copy of text with character appended.
CString AppendChar(CString text, wchar_t character);

class CFigures : public Object {
public:
    static constexpr int kMaxFigureNumber = 32766;
    // Posted to the topo tool bar when a figure is started or split off.
    static constexpr int kCmdFigureStarted = 2343;

    CFigures();
    CFigures(const CFigures&) = delete;
    CFigures& operator=(const CFigures&) = delete;
    // Frees the figures and closes the table.
    ~CFigures() override;

    // Binds the figures to the project the point store belongs to: empties
    // the list, then opens the project's figure table (the point table's name
    // with "_figures.dbf") and loads it, or creates it when there is none.
    // A table that cannot be opened or created is reported. 1 when a table
    // is open.
    int Open(CSvPnts* pointStore);
    // Rebuilds the list from the open table.
    void LoadFigures();
    // Frees every node and header; the table is not touched.
    void DeleteAll();
    void SetAutoFlush(int flag);

    // A new empty header, not yet in the list.
    static FigInfo* NewFigInfo();
    // A new node holding a copy of the point, linked after previous when
    // given. Nothing is written.
    static SegmentPnt* NewNode(FigInfo* figure, const Pnt* point, int type, SegmentPnt* previous);
    // Puts the figure at the head of the list (drawn when draw is not 0);
    // the caller writes its nodes.
    FigInfo* InsertFigure(FigInfo* figure, int draw);
    // Adds the point to the figure (a new figure without one) as a node of
    // the line command's type (2332 line, 2333 spline, 2334 arc through a
    // point, 2336 arc about a centre); the figure holding the point, the
    // figure unchanged when the point is refused, null for command 0 or when
    // no figure number is left for a new figure (the surveyor is told).
    FigInfo* AddPoint(const Pnt* point, int command, FeatureControl* code, FigInfo* figure, int reserved,
                      int longArc);

    // Writes every node's record (and flushes with auto-flush on): 1, or 0
    // when a record could not be written.
    int WriteFigure(FigInfo* figure);
    int WriteNode(SegmentPnt* node);

    // Lowest free figure number not below start; 0 when none is left.
    int GetNextFigureNumber(int start) const;
    int GetNextSequence(const FeatureControl* code) const;
    FigInfo* GetFirstFigure() const { return m_figures; }
    FigInfo* FindFigure(int number) const;
    int GetFigureCount() const;
    SegmentPnt* GetLastNode(const FigInfo* figure) const;
    int CountNodes(const FigInfo* figure) const;
    // The type of the node after node, -1 when none.
    static int GetNextNodeType(const SegmentPnt* node);
    // 1 when a node of the figure is a spline node.
    static int HasSplineNodes(const FigInfo* figure);
    // 1 when the first and last node carry the same identifier.
    static int IsClosedByIds(const FigInfo* figure);
    // "%s:%d" with the code and sequence number; for the no-code entry its
    // description, followed by the name when that differs. Empty for null
    // or a figure without code.
    static void GetFigureLabel(CString& label, const FigInfo* figure);
    static CString GetFigureLabel(const FigInfo* figure);

    // The figure of that number becomes the active one; 0 for none.
    void SetActiveFigure(int number);
    FigInfo* GetActiveFigure() const { return m_active; }
    // The figure becomes the active one and the topo bar's figure.
    void MakeActive(FigInfo* figure);
    // A node picked on the map: selected, and the line command bar opens on it.
    void OnNodePicked(SegmentPnt* node);
    SegmentPnt* GetSelectedNode() const { return m_selected; }
    // The figure list, every figure (showAll 1) or the open ones: 1 and the
    // chosen figure, else 0.
    int SelectFigureFromList(FigInfo** figure, int showAll);

    // Segment geometry (job units; the station calculator is left set up for
    // the segment asked about).
    // 1 after setting the calculator up for the segment that starts at node;
    // 0 for no segment, an incomplete arc, or an arc that defines no circle
    // (coincident points, zero radius, three points in a line).
    static int InitSegmentCalc(const SegmentPnt* node);
    static SegmentPnt* GetSegmentEndNode(const SegmentPnt* node);
    static SegmentPnt* GetNextSegmentStart(const SegmentPnt* node);
    // Length of the segment; horizontalOnly 0 adds the height difference.
    // An incomplete arc, or an arc without a circle, measures as the straight
    // line to its end.
    static double GetSegmentLength(const SegmentPnt* node, int horizontalOnly);
    static double GetFigureLength(const FigInfo* figure, int horizontalOnly);
    static int PointAtStationOffset(const SegmentPnt* node, double station, double offset, Pnt* out);
    static int StationOffsetToFigure(const SegmentPnt* node, Pnt point, double* station, double* offset, Pnt* foot);
    static int PointAtFigureStation(const FigInfo* figure, double station, double offset, Pnt* out);
    // The point at a distance (metres) from the first node and an offset, only when the distance lies on the figure.
    static int PointAtDistanceOffset(const FigInfo* figure, double distance, double offset, Pnt* out);
    static int GetArcCentre(const SegmentPnt* node, Pnt* out);
    static int GetArcRadius(const SegmentPnt* node, double* radius);
    // sense 0 clockwise, 1 counter-clockwise: 1 when that sweep from start
    // to end about centre exceeds 180 degrees.
    static int CheckArcDirection(const Pnt* start, const Pnt* centre, const Pnt* end, int sense);
    // 1 when the arc about centre from start to end (the long way with
    // longArc 1) turns counter-clockwise.
    static int IsArcCounterClockwise(const Pnt* start, const Pnt* centre, const Pnt* end, int longArc);
    // Area (square job units) and perimeter of a closed figure: 1, or 0.
    static int GetFigureArea(const FigInfo* figure, double* area, double* perimeter);
    // Azimuth of travel at the node (degrees), or -99999999.0.
    static double GetDirectionAtNode(const SegmentPnt* node);
    static void GetSegmentReport(CString& report, const SegmentPnt* node);
    // Whether the segment that ends at node is a span of a smooth curve: a
    // spline node, or the node after the last one of a run (the curve runs
    // through it).
    static bool EndsSplineSpan(const SegmentPnt* node);
    // The points of that span strictly between its two nodes, as the
    // exchange files write a smooth curve where they have no curve of
    // their own: density above 1 is a number of intervals, else the step
    // length (job units).
    static std::vector<Pnt> SplineSpanVertices(const SegmentPnt* node, double density);

    // Drawing. Without a target the figure goes into its code's style
    // segment and its keys are recorded on its nodes; with one a copy is
    // drawn there. arrows 1: the last segment carries a direction arrow.
    void DrawFigure(FigInfo* figure, nvgraphics::Key target, int arrows);
    // A copy of the figure in the target segment, no keys recorded.
    static void DrawFigureCopy(FigInfo* figure, nvgraphics::Key target, int arrows);
    void DrawAll();
    // Shows (hide 0) or hides (hide 1) the nodes of the figures and redraws
    // the figure; nothing without a figure.
    void SetNodeVisible(FigInfo* figure, int hide);
    static void DrawSegment(SegmentPnt* node, nvgraphics::Key target, int arrows);
    void ShowActiveFigure(SegmentPnt* node);
    static void DrawFigureHighlight(SegmentPnt* node);
    SegmentPnt* FindNodeByKey(nvgraphics::Key key) const;

    // Editing.
    void SetFigureOpen(FigInfo* figure, int open);
    void CloseFigure(FigInfo* figure);
    SegmentPnt* ReverseFigure(FigInfo* figure, SegmentPnt* selected);
    FigInfo* SplitFigure(SegmentPnt* node);
    void DeleteSegment(SegmentPnt* node);
    void ConfirmDeleteSegment(SegmentPnt* node);
    // withTable 1: a figure of the list, its records deleted; 0: a figure in
    // no list, only freed.
    void DeleteFigure(FigInfo* figure, int withTable);
    int ConfirmDeleteFigure(FigInfo* figure);
    void RemoveNode(SegmentPnt* node, int withTable);
    int SetFigureSmooth(FigInfo* figure, int smooth);
    void SmoothFigure(FigInfo* figure);
    void UnsmoothFigure(FigInfo* figure);
    // The first node of oldId in every figure, a closed figure's closing
    // node too, takes newId and the point's coordinates.
    void RenamePoint(const CString& oldId, const CString& newId, CgPoint* point);
    void RemovePoint(CString id);

    // The figure as a LandXML "Chain" element.
    void WriteChain(FStream& stream, const FigInfo* figure) const;
    // The figure's geometry as a LandXML "PlanFeature": a "CoordGeom" of
    // lines, arcs as "Curve" elements and smooth curves as irregular lines
    // densified at splineDensity (as SplineSpanVertices), named as its
    // chain. Nothing for a figure without a segment.
    void WritePlanFeature(FStream& stream, const FigInfo* figure, double splineDensity) const;
    static bool HasPlanGeometry(const FigInfo* figure);
    // The chain's name, description, code and DTM attribute code (11
    // feature, 12 ground).
    static void ChainTexts(const FigInfo* figure, CString& name, CString& desc, CString& code, int& dtm);
    // The text a chain names the node's point by.
    CString NodeReference(const SegmentPnt* node) const;

    FigureDB& GetFigureDB() { return m_db; }
    int IsTableOpen() const { return m_tableOpen; }

    // Frees the nodes and the header of a figure that is in no list.
    static void FreeFigure(FigInfo* figure);

private:
    void EndFigure(FigInfo* figure);
    // Clears every holder of a node about to be freed.
    void ForgetNode(const SegmentPnt* node);
    void PostFigureStarted();
    nvgraphics::Key StyleSegment(const FigInfo* figure);
    static void DrawSegmentsInto(FigInfo* figure, int arrows, bool record);

    SegmentPnt* m_selected = nullptr;
    CSvPnts* m_pointStore = nullptr;
    int m_inserted = 0;
    FigInfo* m_figures = nullptr;
    FigInfo* m_active = nullptr;
    FigureDB m_db;
    int m_autoFlush = 1;
    int m_tableOpen = 0;
    // Style segment of each feature code's figures, by code text.
    std::map<std::wstring, nvgraphics::Key> m_styleSegments;
};
