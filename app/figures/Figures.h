// The project's linework figures: chains of nodes on stored points, kept in
// memory as a list of figure headers and persisted node by node in the
// project's figure table.
#pragma once

#include "core/CString.h"
#include "model/Object.h"
#include "nvgraphics/GraphicsAttributes.h"
#include "ui/FigureDB.h"

class CSvPnts;
class FStream;
class FeatureControl;
class Pnt;

class CFigures : public Object {
public:
    static constexpr int kMaxFigureNumber = 32766;

    CFigures();
    CFigures(const CFigures&) = delete;
    CFigures& operator=(const CFigures&) = delete;
    // Frees the figures and closes the table.
    ~CFigures() override;

    // Binds the figures to the project the point store belongs to: empties
    // the list, then opens the project's figure table (the point table's name
    // with "_figures.dbf") and loads it, or creates it when there is none.
    // A table that exists but cannot be opened is reported and left alone.
    // 1 when a table is open.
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
    // Puts the figure at the head of the list; the caller writes its nodes.
    FigInfo* InsertFigure(FigInfo* figure, int draw);
    // Adds the point to the figure (a new figure without one) as a node of
    // the line command's type (2332 line, 2333 spline, 2334 arc through a
    // point, 2336 arc about a centre); the figure holding the point, the
    // figure unchanged when the point is refused, null for command 0.
    FigInfo* AddPoint(const Pnt* point, int command, FeatureControl* code, FigInfo* figure, int reserved,
                      int longArc);

    // Writes every node's record (and flushes with auto-flush on): 1, or 0
    // when a record could not be written.
    int WriteFigure(FigInfo* figure);
    int WriteNode(SegmentPnt* node);

    // The figure number a new figure of AddPoint starts its search from (the
    // station status record's figure number).
    void SetNextFigureStart(int number);
    // Lowest free figure number not below start; 0 when none is left.
    int GetNextFigureNumber(int start) const;
    int GetNextSequence(const FeatureControl* code) const;
    FigInfo* GetFirstFigure() const { return m_figures; }
    FigInfo* FindFigure(int number) const;
    int GetFigureCount() const;
    SegmentPnt* GetLastNode(const FigInfo* figure) const;
    int CountNodes(const FigInfo* figure) const;

    // The figure of that number becomes the active one; 0 for none.
    void SetActiveFigure(int number);
    FigInfo* GetActiveFigure() const { return m_active; }

    // The operations of the topo bar and the menus (FiguresMenu.cpp).
    // "%s:%d" with the figure's code (its name without one) and number;
    // empty for null.
    static CString GetFigureLabel(const FigInfo* figure);
    // The figure as a LandXML "Chain": name (its label), desc (its name, when
    // it has one), code, DTMAttribute (left out of surfaces when its code is
    // excluded from them) and the names of its nodes' points in node order.
    // Nothing for null.
    static void WriteFigureXml(FStream& out, const FigInfo* figure);
    // Draws the figure of node (its nodes marked) in the map's "activefig"
    // sketch; null clears it.
    void ShowActiveFigure(SegmentPnt* node);
    // The figure list: 1 and the chosen figure in chosen when the surveyor
    // chose one, else 0.
    int PickFigure(FigInfo** chosen);
    // The type of the node after node, -1 when none.
    static int GetNextNodeType(const SegmentPnt* node);
    // 1 when a node of the figure is a spline node.
    static int HasSpline(const FigInfo* figure);

    // Arcs about a centre node (start, centre and end in job units).
    // kind 0: the clockwise sweep from start to end, 1: the counter-clockwise
    // sweep; 1 when that sweep exceeds 180 degrees (exactly 180 counts as
    // larger only for kind 1).
    static int CheckArcDirection(const Pnt* start, const Pnt* centre, const Pnt* end, int kind);
    // The point halfway along the arc from start to end about centre, the
    // smaller arc (larger 0) or the larger one (1).
    static Pnt ArcMiddle(const Pnt& start, const Pnt& centre, const Pnt& end, int larger);
    // 1 when that arc runs counter-clockwise, seen on the map north up.
    static int IsArcCounterClockwise(const Pnt* start, const Pnt* centre, const Pnt* end, int larger);
    // Frees the figure's nodes and header; unlink 1 first takes it out of the
    // project's list. The table is not touched.
    void DeleteFigure(FigInfo* figure, int unlink);
    // Draws the figure's segments into the open-able segment key (lines,
    // arcs about a centre, three-point arcs; spline nodes as chords), with a
    // direction arrow on each segment when arrow is 1.
    static void DrawFigure(const FigInfo* figure, nvgraphics::Key key, int arrow);
    // Draws the segment that starts at the node; the node where it ends
    // (the one after an arc's middle node), null at the figure's end.
    static const SegmentPnt* DrawSegment(const SegmentPnt* start, nvgraphics::Key key, int arrow);
    static const SegmentPnt* GetSegmentEndNode(const SegmentPnt* node);
    // Plan length of the segment starting at the node, or of the whole
    // figure (job units); horizontal 1: as a ground distance.
    static double GetSegmentLength(const SegmentPnt* node, int horizontal);
    static double GetFigureLength(const FigInfo* figure, int horizontal);
    // Turns the figure's direction, rewrites its records and redraws it; the
    // node that now starts the segment that started at node (null without).
    SegmentPnt* ReverseFigure(FigInfo* figure, SegmentPnt* node);

    // Takes the stored point out of every figure (its node records deleted);
    // a figure left without nodes is dropped. Flushes the table.
    void RemovePoint(const CString& name);
    // In every figure the first node of oldName takes newName and the
    // point's coordinates; the node's record is rewritten.
    void RenamePoint(const CString& oldName, const CString& newName, const Pnt* point);
    // Redraws the linework in the map view.
    void DrawAll();

    // The point error the figure builder reports: message, detail and a
    // third line, as the point store's GetErrorText fills them.
    CString& ErrorMessage() { return m_errorMessage; }
    CString& ErrorDetail() { return m_errorDetail; }
    CString& ErrorThird() { return m_errorThird; }
    // Shows the pending point error when there is one (and forgets it);
    // gives result back.
    int ShowPendingPointError(int result);

    FigureDB& GetFigureDB() { return m_db; }
    int IsTableOpen() const { return m_tableOpen; }

    // Frees the nodes and the header of a figure that is in no list.
    static void FreeFigure(FigInfo* figure);

private:
    void EndFigure(FigInfo* figure);

    SegmentPnt* m_selected = nullptr;
    CSvPnts* m_pointStore = nullptr;
    int m_inserted = 0;
    FigInfo* m_figures = nullptr;
    FigInfo* m_active = nullptr;
    FigureDB m_db;
    int m_autoFlush = 1;
    int m_tableOpen = 0;
    int m_nextStart = 1;
    CString m_errorMessage;
    CString m_errorDetail;
    CString m_errorThird;
};
