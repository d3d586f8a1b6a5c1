// The program's job document: the one object that owns every collection of
// design and survey data of the open job (point groups, alignments, grade
// models, surfaces, parcels, plan features, figures, coordinate geometry, the
// staking list, the automap list and the PelXML survey), written to and read
// from the job's LandXML file.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/project/AutomapCollectionKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/FiguresCollectionKV.h"
#include "app/project/SurfacesKV.h"

#include <memory>
#include "core/CString.h"
#include "model/LXDoc.h"
#include "model/ModelCollections.h"

class AlignmentKV;
class AlignmentsCollectionKV;
class Application;
class CgPointKV;
class CgPointsKV;
class CgPointsCollectionKV;
class CoordGeomCollectionKV;
class CPelPointCollection;
class CPelSurvey;
class DXFCollectionKV;
class GradeModelCollectionKV;
class NDCModel;
class ParcelsCollectionKV;
class PlanFeaturesCollectionKV;
class StakingListKV;

class LXDocKV : public LXDoc {
public:
    // Element type 49, flags 5; every collection created empty.
    LXDocKV();
    LXDocKV(const LXDocKV&) = delete;
    LXDocKV& operator=(const LXDocKV&) = delete;
    ~LXDocKV() override;

    // Recreates every collection empty (the automap list is only emptied);
    // the active point group stays.
    void lowInit() override;
    // Deletes every collection (at exit).
    void DeleteInternals() override;
    // Removes the document's scene and recreates the collections.
    void CacheUnload() override;
    // Empties the job's design data on project close and when the LandXML
    // layer is removed: units, project, application, alignments, point
    // groups, PelXML points, grade models, parcels, coordinate geometry,
    // figures, roadways and the surfaces read from LandXML. The automap
    // list, staking list, plan features, PelXML survey and the other
    // surfaces survive, and so does the active point group (the point
    // store's, which the project's close forgets on its own).
    void ResetCollections();
    // The top of the job: its Application element when it has none, the
    // loaded flags. rebuild 0 at start-up and project opening, 1 after
    // ResetCollections.
    void BuildScene(int rebuild);
    // Deletes the document's own graphics model (at exit, after
    // DeleteInternals).
    void ReleaseGraphicsModel();
    // The model the job draws with: the map view's when it draws into the
    // program's graphics database, else the document's own (made on first
    // use).
    NDCModel* GraphicsModel();

    // ---- The job file.

    // Writes the whole document: root, the sections the include flags ask
    // for, the survey and the PelXML block when a setup holds scans.
    void toXml(FStream& out) override;
    // The PelXML block: PelorinLandXML with the survey inside.
    virtual void writePelXML(FStream& out);
    // Writes the job to path; an empty path means the job's LandXML file,
    // asked for when the job has none. The flags: alignments, active point
    // group, figures, all point groups, grade models, parcels. 1 written
    // whole (the old file replaced only then); 0 cancelled or not written
    // (told to the user).
    int ExportLandXML(const CString& path, int alignments, int activePoints, int figures, int allPoints,
                      int gradeModels, int parcels);
    // As ExportLandXML with a given path and no question; 1 written whole.
    int WriteFile(const CString& path);
    // Stamps the Application element as this program's.
    void SetApplicationInfo();
    // Gives the document a Units element for the current length unit when
    // it has none.
    void EnsureUnits();
    // The same for a given length-unit group (1 metres, 2 feet, 4 US survey
    // feet); other groups add nothing.
    void EnsureUnitsForGroup(int group);
    // What the job's file said of itself that the job keeps only to write
    // it back: its coordinate system (the CoordinateSystem element's
    // attributes, UTF-8, in file order) and its unit set (the Metric or
    // Imperial element's, with that element's name). A job written to its
    // file, or to another, keeps them; removing the file's layer drops them.
    using XmlAttributes = std::vector<std::pair<std::string, std::string>>;
    void SetFileCoordinateSystem(const XmlAttributes& atts)
    {
        m_fileCoordinateSystem = atts;
        m_fileCoordinateSystemContent.clear();
        m_hasFileCoordinateSystem = true;
    }
    // Its children (UTF-8 XML as the file has them), written back as read.
    void SetFileCoordinateSystemContent(const std::string& xml) { m_fileCoordinateSystemContent = xml; }
    const std::string& FileCoordinateSystemContent() const { return m_fileCoordinateSystemContent; }
    bool HasFileCoordinateSystem() const { return m_hasFileCoordinateSystem; }
    const XmlAttributes& FileCoordinateSystem() const { return m_fileCoordinateSystem; }
    void SetFileUnits(const std::string& element, const XmlAttributes& atts) { m_fileUnitsElement = element; m_fileUnits = atts; }
    void ForgetFileHeader();

    // The job's LandXML file (its background layer); empty when none.
    const CString& GetLandXMLFile() const { return m_landXMLFile; }
    void SetLandXMLFile(const CString& path) { m_landXMLFile = path; }

    // ---- A file's read taken back.

    // What the job held before a file is read into it: every element of its
    // collections (and of their groups) and what it kept of its own file's
    // header.
    struct ReadMark {
        std::set<const void*> held;
        std::vector<SurfaceKV*> surfaces;
        std::vector<Surfaces*> surfaceSets;
        XmlAttributes coordinateSystem;
        std::string coordinateSystemContent;
        bool hasCoordinateSystem = false;
        std::string unitsElement;
        XmlAttributes units;
        int pelPoints = 0;
    };
    ReadMark MarkBeforeRead() const;
    // Removes and deletes whatever a read brought into the job since the
    // mark (alignments, surfaces and their sets, point groups, parcels,
    // plan features, grade models, coordinate geometry, roadways, surface
    // source data, PelXML points, unit elements), each with its segment,
    // and gives the job back the file header it had: nothing of a file the
    // surveyor turned down stays. What was there before stays, also in a
    // group the file added to.
    void RemoveReadSince(const ReadMark& mark);

    // ---- Include flags of the writer.
    void setIncUnits(int on) { m_writeSection[0] = on; }
    void setIncProject(int on) { m_writeSection[2] = on; }
    void setIncApplication(int on) { m_writeSection[3] = on; }
    void setIncAlignments(int on) { m_writeSection[4] = on; }
    void setIncCgPoints(int on) { m_writeSection[5] = on; }
    void setIncActiveCgPoints(int on) { m_writeSection[6] = on; }
    void setIncGradeModels(int on) { m_writeSection[7] = on; }
    void setIncParcels(int on) { m_writeSection[9] = on; }
    void setIncPlanFeatures(int on) { m_writeSection[10] = on; }
    void setIncSurfaces(int on) { m_writeSection[13] = on; }
    void setIncFigures(int on) { m_writeSection[15] = on; }
    int incUnits() const { return m_writeSection[0]; }
    int incProject() const { return m_writeSection[2]; }
    int incApplication() const { return m_writeSection[3]; }
    int incAlignments() const { return m_writeSection[4]; }
    int incCgPoints() const { return m_writeSection[5]; }
    int incActiveCgPoints() const { return m_writeSection[6]; }
    int incGradeModels() const { return m_writeSection[7]; }
    int incParcels() const { return m_writeSection[9]; }
    int incPlanFeatures() const { return m_writeSection[10]; }
    int incSurfaces() const { return m_writeSection[13]; }
    int incFigures() const { return m_writeSection[15]; }

    // ---- Look-ups.

    // The point of that name: the active group first, then every group in
    // map order; null when none.
    CgPointKV* FindPoint(const CString& name) const;
    // The first alignment of that name in any group; null when none.
    AlignmentKV* FindAlignment(const CString& name) const;

    // ---- The survey.

    // Deletes the PelXML survey and installs a new, empty one.
    CPelSurvey* NewPelSurvey();
    CPelSurvey& pelSurvey() { return *m_pelSurvey; }
    CPelPointCollection& pelPoints() { return *m_pelPoints; }

    // ---- Collections.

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
    CgPointsCollectionKV& cgPoints() { return *m_pointGroups; }

    // The parent of the project's linework figures.
    FiguresCollectionKV& Figures() { return *m_figures; }
    // The alignment groups, keyed by name.
    AlignmentsCollectionKV& AlignmentGroups() { return *m_alignmentGroups; }
    AlignmentsCollectionKV& alignments() { return *m_alignmentGroups; }
    GradeModelCollectionKV& gradeModels() { return *m_gradeModels; }
    // The surface sets, keyed by name.
    SurfacesCollectionKV& SurfaceGroups() { return *m_surfaceGroups; }
    SurfacesCollectionKV& surfaces() { return *m_surfaceGroups; }
    ParcelsCollectionKV& parcels() { return *m_parcels; }
    PlanFeaturesCollectionKV& planFeatures() { return *m_planFeatures; }
    CoordGeomCollectionKV& coordGeoms() { return *m_coordGeom; }
    StakingListKV& stakingList() { return *m_stakingList; }
    // The DXF background layers (made on first use; not in the job file).
    DXFCollectionKV& DXFLayers();
    // The automap list read with the project's feature-code file.
    AutomapCollectionKV& Automap() { return m_automap; }
    // The job's Application element; null before BuildScene.
    Application* GetApplicationElement() const { return m_applicationElement; }
    // The Application element, made (unstamped) when the job has none: what
    // a file's Application element is read into.
    Application* ApplicationElement();

private:
    void CreateCollections();
    void DeleteCollectionsOnly();
    // Below "lxdoc" at start-up and project opening: the surface library
    // emptied, "User Surfaces" and its "Point Database" surface made when
    // missing; the point-database surface becomes the current surface.
    void BuildUserSurfaces();

    std::unique_ptr<NDCModel> m_model;

    CString m_landXMLFile;
    XmlAttributes m_fileCoordinateSystem;
    bool m_hasFileCoordinateSystem = false;
    std::string m_fileCoordinateSystemContent;
    std::string m_fileUnitsElement;
    XmlAttributes m_fileUnits;
    std::unique_ptr<DXFCollectionKV> m_dxfLayers;
    StakingListKV* m_stakingList = nullptr;
    AutomapCollectionKV m_automap;
    Application* m_applicationElement = nullptr;
    SurfacesKV* m_userSurfaces = nullptr;
    SurfaceKV* m_pointDatabaseSurface = nullptr;
    FiguresCollectionKV* m_figures = nullptr;
    AlignmentsCollectionKV* m_alignmentGroups = nullptr;
    GradeModelCollectionKV* m_gradeModels = nullptr;
    SurfacesCollectionKV* m_surfaceGroups = nullptr;
    CoordGeomCollectionKV* m_coordGeom = nullptr;
    PlanFeaturesCollectionKV* m_planFeatures = nullptr;
    ParcelsCollectionKV* m_parcels = nullptr;
    CgPointsKV* m_activePoints = nullptr;
    CgPointsKV* m_currentPoints = nullptr;
    CgPointsCollectionKV* m_pointGroups = nullptr;
    CPelPointCollection* m_pelPoints = nullptr;
    CPelSurvey* m_pelSurvey = nullptr;
};

// The program's one job document.
LXDocKV& TheLXDoc();
