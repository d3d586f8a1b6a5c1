// The job document of the program: the one job the open project fills, with
// its point groups, the active group that the point store binds, the linework
// figures and the surface groups.
#pragma once

#include <vector>

#include "app/project/AutomapCollectionKV.h"
#include "app/project/FiguresCollectionKV.h"
#include "core/CString.h"
#include "model/LXDoc.h"
#include "model/ModelCollections.h"

class AlignmentKV;
class AlignmentsCollectionKV;
class CgPointKV;
class CgPointsKV;
class CgPointsCollectionKV;
class Surfaces;

class LXDocKV : public LXDoc {
public:
    LXDocKV();
    LXDocKV(const LXDocKV&) = delete;
    LXDocKV& operator=(const LXDocKV&) = delete;
    ~LXDocKV() override;

    // Gives the job its collections and its Application element when it has
    // none; flag 0 at start-up and when a project opens.
    void PrepareModel(int flag);
    // Forgets the 3D segments of the job's elements.
    void DeleteModel();
    // Deletes the program's collections (at exit).
    void DeleteCollections();
    // Deletes and recreates every collection: an empty job. The active point
    // group belongs to the point store and is only forgotten here.
    void ResetCollections();

    // Writes the job as a LandXML 1.2 file: units, project, application and
    // the active group's points. A non-empty path shows no file dialog; the
    // option values are kept for the callers' sake. 1 when the file was
    // written whole (an old file is replaced only then), else 0.
    int ExportLandXML(const CString& path, int option1, int option2, int option3, int option4, int option5,
                      int option6);

    // The point of that name: the active group first, then every group;
    // null when none.
    CgPointKV* FindPoint(const CString& name) const;

    // The active point group (owned by the point store, not by the job).
    void SetActivePoints(CgPointsKV* points);
    CgPointsKV* GetActivePoints() const { return m_activePoints; }
    // The current group of the point-group list.
    void SetCurrentPoints(CgPointsKV* points) { m_currentPoints = points; }
    CgPointsKV* GetCurrentPoints() const { return m_currentPoints; }
    // Further point groups of the job (read from files), owned by the job
    // and keyed by name: a group of the same name is replaced.
    void AddPointGroup(CgPointsKV* points);
    CgPointsCollectionKV& PointGroups() { return *m_pointGroups; }

    // The parent of the project's linework figures.
    FiguresCollectionKV& Figures() { return *m_figures; }
    // The alignment groups, keyed by name, owned by the job.
    AlignmentsCollectionKV& AlignmentGroups() { return *m_alignmentGroups; }
    // The alignment of that name in any group; null when none.
    AlignmentKV* FindAlignment(const CString& name) const;
    // The surface groups, keyed by name, owned by the job.
    OwnedStringMap<Surfaces>& SurfaceGroups() { return *m_surfaceGroups; }
    // The automap list read with the project's feature-code file.
    AutomapCollectionKV& Automap() { return m_automap; }

private:
    void MakeCollections();
    void FreeCollections();

    CgPointsKV* m_activePoints = nullptr;
    CgPointsKV* m_currentPoints = nullptr;
    CgPointsCollectionKV* m_pointGroups = nullptr;
    FiguresCollectionKV* m_figures = nullptr;
    OwnedStringMap<Surfaces>* m_surfaceGroups = nullptr;
    AutomapCollectionKV m_automap;
    AlignmentsCollectionKV* m_alignmentGroups = nullptr;
    int m_modelPrepared = 0;
};

// The program's one job document.
LXDocKV& TheLXDoc();
