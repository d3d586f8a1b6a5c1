// The triangulation of a surface: its points, its named face lists and the
// summary values (plan and surface area, highest and lowest elevation) held
// with it.
#pragma once

#include <memory>

#include <expat.h>

#include "core/collections.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class LXPnts;

// One face: the ids of its corner points in the definition's point list (3
// for a triangle, 4 for a quadrilateral).
class F : public CUIntArray {
public:
    F() = default;
    ~F() override;

    // A face flagged invisible (LandXML i="1") is part of the file's
    // triangulation but no part of the surface: nothing lies on it.
    bool isInvisible() const { return m_invisible; }
    void setInvisible(bool invisible) { m_invisible = invisible; }

    // The file's neighbour of each side (LandXML n: 3 or 4 face numbers in
    // the list, counted from 1, 0 for no neighbour), kept to be written
    // back; count 0 when the file gave none.
    void setNeighbours(const unsigned* faces, int count) {
        m_neighbourCount = static_cast<unsigned char>(count < 0 ? 0 : count > 4 ? 4 : count);
        for (int k = 0; k < m_neighbourCount; ++k) m_neighbours[k] = faces[k];
    }
    int neighbourCount() const { return m_neighbourCount; }
    unsigned neighbour(int side) const { return side >= 0 && side < m_neighbourCount ? m_neighbours[side] : 0; }
    // The sides that lay on break lines (LandXML b: one bit a side, 0 to
    // 15); -1 when the file gave none.
    void setBreaklineSides(int sides) { m_breaklineSides = static_cast<signed char>(sides < 0 || sides > 15 ? -1 : sides); }
    int breaklineSides() const { return m_breaklineSides; }

private:
    unsigned m_neighbours[4] = {};
    unsigned char m_neighbourCount = 0;
    signed char m_breaklineSides = -1;
    bool m_invisible = false;
};

// A named list of faces.
class Faces : public Object {
public:
    // No parent; cached only.
    Faces();
    // Owns its faces, so it is never copied.
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;
    // Deletes its faces.
    ~Faces() override;

    // "<Faces" with name, desc and state when set, ">", each face of three
    // or four ids as "<F>" (with i="1" when invisible and the n and b the
    // file gave it), "</Faces>"; nothing
    // for a list without such a face, which the schema would refuse. A job
    // written to a file keeps its surfaces' triangles.
    void toXml(FStream& out) override;

    virtual const FCollection& Flist() const { return m_faces; }
    virtual FCollection& Flist() { return m_faces; }

    KV_ATTR_TEXT(Name, m_name)
    KV_ATTR_TEXT(Desc, m_desc)
    KV_ATTR_CODE(State, m_state)  // EnumStateType

    // Puts the walk on the first face; 1 when there is one, 0 for an empty
    // list.
    int FListStart();
    // Delivers the next face of the walk that has at least three ids: its
    // first three ids in a, b and c and, for a face of four or more, the
    // fourth in d (d is untouched for a triangle, and may be null). Faces of
    // fewer ids (and null entries) are passed over, so one bad face does not
    // hide the rest of the surface, and so are invisible faces, which are no
    // part of it. 0 at the end of the list or before FListStart.
    int GetNextFList(int* a, int* b, int* c, int* d);

private:
    POSITION m_cursor = nullptr;
    CString m_name;
    CString m_desc;
    int m_state = 0;
    FCollection m_faces;
};

class Definition : public Object {
public:
    // No element type of its own; neither cached nor put into the 3D view
    // until the owner says so. No points, empty face and feature lists.
    explicit Definition(Object* parent);
    // Owns its points, faces and features, so it is never copied.
    Definition(const Definition&) = delete;
    Definition& operator=(const Definition&) = delete;
    // Deletes its points, faces and features.
    ~Definition() override;

    // "<Definition" with surfType, area2DSurf, area3DSurf, elevMax and elevMin
    // when set, ">", the points and their faces (no faces without points:
    // they name points by id), the features, "</Definition>".
    void toXml(FStream& out) override;
    // When the data is loaded, drops the points (the faces stay) and marks
    // the data not loaded; otherwise nothing.
    void CacheUnload() override;

    virtual const FacesCollection& Faces() const { return *m_faces; }
    virtual FacesCollection& Faces() { return *m_faces; }
    virtual const FeatureCollection& Feature() const { return *m_features; }
    virtual FeatureCollection& Feature() { return *m_features; }

    virtual LXPnts* getPnts() const { return m_points; }
    // Takes ownership of points. The list held before is not deleted: a
    // caller replacing it takes it with getPnts first and deletes it.
    virtual void setPnts(LXPnts* points) { m_points = points; }

    KV_ATTR_FLAGGED(SurfType, int, m_surfType)  // EnumSurfTypeEnum
    // Areas in square job units, elevations in job units.
    KV_ATTR_FLAGGED(Area2DSurf, double, m_area2DSurf)
    KV_ATTR_FLAGGED(Area3DSurf, double, m_area3DSurf)
    KV_ATTR_FLAGGED(ElevMax, double, m_elevMax)
    KV_ATTR_FLAGGED(ElevMin, double, m_elevMin)

    // Reads area2DSurf, area3DSurf, elevMax, elevMin and surfType (names
    // without regard to case; a value that does not read is skipped). When the
    // definition is to be put into the 3D view and has no segment yet,
    // creates one named "definition".
    void OnStartElement(const XML_Char** atts);
    // Marks the data loaded when it was to be cached and the segment made
    // when it was to be put into the 3D view.
    void OnEndElement();

private:
    Flagged<int> m_surfType;
    Flagged<double> m_area2DSurf;
    Flagged<double> m_area3DSurf;
    Flagged<double> m_elevMax;
    Flagged<double> m_elevMin;
    LXPnts* m_points = nullptr;
    std::unique_ptr<FacesCollection> m_faces;
    std::unique_ptr<FeatureCollection> m_features;
};
