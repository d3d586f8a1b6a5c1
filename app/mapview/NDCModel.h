// The drawing model of the job: the one object through which the program puts
// geometry into the map. The graphics layer keeps floats, so the model draws
// relative to an origin fixed by the first point it places.
#pragma once

#include "compute/Pnt.h"
#include "core/CString.h"
#include "nvgraphics/GraphicsDatabase.h"

class NDCModel {
public:
    // The program's one model, drawing into the map view's graphics
    // database; null while there is no map view.
    static NDCModel* Get();

    explicit NDCModel(nvgraphics::GraphicsDatabase* database);
    NDCModel(const NDCModel&) = delete;
    NDCModel& operator=(const NDCModel&) = delete;

    // Forgets the origin (the next placed point fixes it again).
    void Reset();
    nvgraphics::GraphicsDatabase* GetDatabase() const { return m_db; }
    void SetDatabase(nvgraphics::GraphicsDatabase* database) { m_db = database; }

    // Job coordinates (job units) less the origin; the first call with no
    // origin set fixes it.
    double OffsetX(double easting);
    double OffsetY(double northing);
    double OffsetZ(double elevation);
    int IsOriginSet() const { return m_originSet; }

    // Image markers of a marker class (0..13) under "workarea/markers/<class>/
    // <bitmap>": a marker at point. The graphics layer draws no text yet, so
    // the label is not shown. The key of the marker's segment; 0 when it
    // cannot be placed (no plan position).
    nvgraphics::Key InsertImageMarker(const Pnt& point, int bitmapId, int markerClass, int unused,
                                      const CString& label, int labelShown);
    // Removes every image marker of the class.
    void ClearMarkers(int markerClass);
    // A construction line between two points under "workarea/
    // constructionlines" (id 0 there, a numbered child otherwise).
    nvgraphics::Key InsertConstructionLine(const Pnt& from, const Pnt& to, int id);
    // Removes every construction line.
    void ClearConstructionLines();
    // Deletes the sketch of that name under "workarea/sketch" ("*": all).
    void DeleteSketch(const CString& name);

private:
    // Opens "workarea/<path>" under the scene, creating what is missing;
    // 0 when the scene does not exist.
    nvgraphics::Key OpenWorkarea(const std::string& path);
    void CloseWorkarea();
    nvgraphics::Point3 ModelPoint(const Pnt& p);

    nvgraphics::GraphicsDatabase* m_db;
    int m_originSet = 0;
    double m_originX = 0.0, m_originY = 0.0, m_originZ = 0.0;
    std::size_t m_depth = 0;
};
