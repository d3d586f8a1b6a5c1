// A point and figure template (".tpl"): points and linework taken from one
// job, written as text, read back, placed on a job point with a rotation and
// created as new points and figures of the job.
#pragma once

#include <vector>

#include "core/CString.h"
#include "nvgraphics/GraphicsAttributes.h"

class CgPoint;
class FigInfo;
class Pnt;

// One item of a template: a point (kind 0) or a figure (kind 1).
struct TemplateSelect {
    int kind = 0;
    // Point items: the point as selected or as read, and where it is placed
    // (the same job point for a template being saved).
    CgPoint* source = nullptr;
    CgPoint* placed = nullptr;
    FigInfo* figure = nullptr;
    // Point items: the key of the point's marker in the map.
    nvgraphics::Key markerKey = 0;
    // Point items: 1 for the point that is placed on the target point.
    int reference = 0;
};

class CTemplateFile {
public:
    // ownsItems 1: the items' points and figures belong to the template (an
    // opened template); 0: they are the job's own (a template being saved).
    explicit CTemplateFile(int ownsItems);
    CTemplateFile(const CTemplateFile&) = delete;
    CTemplateFile& operator=(const CTemplateFile&) = delete;
    virtual ~CTemplateFile();

    void Clear();
    // Adds the items unless that very point or figure is already there.
    void AddPoint(CgPoint* source, CgPoint* placed, int reference);
    void AddFigure(FigInfo* figure);
    int HasPoint(const CgPoint* point) const;
    int HasFigure(const FigInfo* figure) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<TemplateSelect>& GetItems() const { return m_items; }

    // 1 when written; 0 when the file cannot be created or a point name,
    // code or node name cannot be written so that it reads back the same
    // (GetRefusedName then names it).
    int Write(const CString& path);
    CString GetRefusedName() const { return m_refused; }
    // 1 when the file was opened and read (whatever it held), 0 when it
    // cannot be opened.
    int Read(const CString& path);

    // Field index of a comma-separated line, braces around it removed; 0
    // for an empty line, a missing field or an empty one.
    static int GetField(const CString& line, int index, CString& out);
    static int GetFieldNumber(const CString& line, int index, double& out);

    // Source coordinates of the reference point (job units); 0 without one.
    int GetReferenceCoords(double& northing, double& easting, double& elevation) const;
    // The point item of that marker becomes the only reference point.
    void SetReferenceByMarker(nvgraphics::Key key);
    // Placed point of the first point item whose source has that name.
    CgPoint* FindPlacedPoint(const CString& name) const;
    // Among non-reference items, the one whose source is named as the
    // record's identifier fills the record from its placed point: 1, else 0.
    int GetPlacedPnt(Pnt& pnt) const;

    // Moves the placed points so that the reference point lies on target and
    // the template is turned clockwise by rotation (degrees) about it;
    // elevations are shifted by the target's height over the reference
    // point, never rotated.
    void Place(CgPoint* target, double rotation);
    // Stores the placed points (all but the reference point) under the next
    // point identifiers and builds the figures, nodes at the reference point
    // tied to target. The number of points stored.
    int CreateInJob(CgPoint* target);
    // Markers at the placed points and the figures dashed, in the sketch.
    void DrawMarkers(nvgraphics::Key sketch);

private:
    static void FreeItem(TemplateSelect& item, int owns);
    // A name or code that cannot stand in a field of the file.
    static bool Unwritable(const CString& text);
    bool IsReference(const CString& name) const;

    std::vector<TemplateSelect> m_items;
    int m_ownsItems = 0;
    CString m_refused;
};
