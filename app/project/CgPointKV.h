// The program's job point: a stored point of the project with the key by
// which field records refer to it, its job-file form, its heads-up text and
// its marker in the map styled by its feature code.
#pragma once

#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"

class CSetupManager;
class FStream;
class NDCModel;
class Pnt;

class CgPointKV : public CgPoint {
public:
    explicit CgPointKV(Object* parent = nullptr);
    // A copy has no marker of its own until it is drawn.
    CgPointKV(const CgPointKV& other);
    CgPointKV& operator=(const CgPointKV& other);
    // Deletes the point's marker from the map when it has one.
    ~CgPointKV() override;

    // The "CgPoint" element with the program's attributes.
    void toXml(FStream& out) override;
    // Name, coordinates in the user's order, code, role, surface role and
    // note, replacing info.
    void getHUDInfo(CString& info) override;
    // Reads the coordinates, then marks the point cached and, when it is
    // shown in 3D, puts its marker into the segment the reader has open.
    void OnEndElement(const wchar_t* text) override;
    // What OnEndElement does once the coordinates are set, for a reader that
    // set them itself. model: the drawing model for the marker; looked up
    // here when null and needed, and handed back so that the reader looks it
    // up once for all the points of a group.
    void FinishRead(NDCModel*& model);
    // (Re)builds the point's marker in its group's segment, in the style of
    // its feature code.
    void DrawCoord() override;

    // Fills the record from the point: name, code (or description), note,
    // coordinates (job units); key and status by where the point belongs:
    // the active group's points carry their key and status 1.
    void getPnt(Pnt* pnt) override;
    void getPnt(Pnt& pnt) override { getPnt(&pnt); }
    // A new record filled by getPnt; the caller deletes it.
    Pnt* NewPnt();

    // Takes the source's attributes, coordinates and (when it has them)
    // geodetic values.
    void CopyFrom(const CgPoint* source);
    // Moves target (this point when null) to this point plus the distance
    // (job units, times the job's scale factor) along the azimuth (decimal
    // degrees); the elevation stays.
    void SetFromAzimuthDistance(double distance, double azimuth, CgPoint* target = nullptr);
    // As above in three dimensions from a slope distance (job units), an
    // azimuth and a zenith angle (decimal degrees), without scale factor.
    void SetFromAzimuthZenithDistance(double slope, double azimuth, double zenith, CgPoint* target = nullptr);
    // 1 when the point's labels may be drawn: for the active group the
    // visibility of its code, else whether the group's holder is visible.
    int IsShown() const;
    // Inserts the point's marker into the segment that is open and keeps its
    // key.
    void CreatePointItem();
    // Where the point's marker stands on the map (model units); false when
    // it has none.
    bool MarkerPlace(nvgraphics::Point3& place) const;
    // The point's picture in the point lists' image strip; -1 for none.
    int GetPointImage(CSetupManager* setup) const;

    // The key field records use to name this point; 0 while the point is not
    // in a point group.
    long GetKey() const { return m_key; }
    void SetKey(long key) { m_key = key; }
    // Where the group's index by place filed the point (PointPlaces); -1
    // when it is not filed. A copy is not filed.
    int GetPlaceSlot() const { return m_placeSlot; }
    void SetPlaceSlot(int slot) { m_placeSlot = slot; }

    // Element type of a point taken from a DXF background.
    static constexpr int kTypeDxfPoint = 61;

private:
    // The marker at the point's position (unset elevation at 0) into the
    // open segment; 0 without a map.
    long InsertMarker();
    long InsertMarker(NDCModel& model);
    void DeleteMarker();
    // Sets target (this point when null; a program point takes this point's
    // attributes first) to this point's position plus the differences.
    void MoveBy(double dN, double dE, double dZ, CgPoint* target);

    long m_key = 0;
    int m_placeSlot = -1;
};
