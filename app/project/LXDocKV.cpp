/*
 * Owns the job's collections, surfaces and background layers, and keeps them in step with their
 * drawing segments as a job is loaded, reset and closed. lowInit gives a full set of empty
 * collections; CacheUnload drops the drawing and then does the same; ResetCollections replaces
 * what came from a file while the project stays open. BuildScene binds the collections to named
 * segments below "lxdoc". The pointers to the active and current groups, the user surfaces and the
 * Application element are borrowed, so they must be cleared or set again whenever their owners go.
 */
#include "app/project/LXDocKV.h"

#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/StakingListKV.h"
#include "app/project/SurfacesKV.h"
#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCModel.h"
#include "app/roads/RoadHolder.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "framework/CWinApp.h"
#include "model/HeaderElements.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "ui/CHiDpi.h"

#include <functional>

namespace {

// These two names serve both as map keys and as segment names, and BuildUserSurfaces uses them to
// find sets already read from a file.
constexpr const wchar_t* kUserSurfacesName = L"User Surfaces";
constexpr const wchar_t* kPointDatabaseName = L"Point Database";

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Deleting null does nothing, so this serves the first creation as well as a replacement. Pointers
// to the old object or to anything it owned are dead afterwards.
template <class T>
void Recreate(T*& member)
{
    delete member;
    member = new T;
    member->setCache();
}

// Setting the pointer to null makes a second call harmless, as when DeleteInternals has already
// run before the destructor.
template <class T>
void Free(T*& member)
{
    delete member;
    member = nullptr;
}

// The element's segment goes before the element does.
void DeleteSegment(Object* element)
{
    if (element && element->getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
        // Cleared so that the same segment cannot be deleted again through this element.
        element->setNDCkey(0);
    }
}

// The segment's key is held by the old object, so it has to be used before Recreate deletes that
// object.
template <class T>
void RecreateWithoutSegment(T*& member)
{
    DeleteSegment(member);
    Recreate(member);
}

// The surface manager's tree points at the job's surfaces: it lets go of
// them whenever they are made anew or some are deleted.
void ForgetManagerSurfaces()
{
    if (CKestrovaApp* app = App())
        if (CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg())
            manager->ClearCachedSurface();
}

}  // namespace

LXDocKV::LXDocKV()
{
    // lowInit does not touch the staking list, so it survives unloading and resetting; only
    // DeleteInternals frees it.
    m_stakingList = new StakingListKV(this);
    setLoadFlag(5);
    lowInit();
}

LXDocKV::~LXDocKV() { LXDocKV::DeleteInternals(); }

// Fills only the pointers that are null, so it can be called at any time. Methods that use a
// collection without a null test call it first, because DeleteCollectionsOnly leaves them all
// null.
void LXDocKV::CreateCollections()
{
    if (!m_figures)
        Recreate(m_figures);
    if (!m_alignmentGroups)
        Recreate(m_alignmentGroups);
    if (!m_gradeModels)
        Recreate(m_gradeModels);
    if (!m_surfaceGroups)
        Recreate(m_surfaceGroups);
    if (!m_coordGeom) {
        m_coordGeom = new CoordGeomCollectionKV(this);
        m_coordGeom->setCache();
    }
    if (!m_planFeatures)
        m_planFeatures = new PlanFeaturesCollectionKV;
    if (!m_parcels)
        Recreate(m_parcels);
    if (!m_pointGroups)
        Recreate(m_pointGroups);
    if (!m_pelPoints)
        m_pelPoints = new CPelPointCollection;
    if (!m_pelSurvey)
        m_pelSurvey = new CPelSurvey;
}

// Replaces every collection, unlike CreateCollections. The constructor runs it too, so the member
// pointers must start out null.
void LXDocKV::lowInit()
{
    LXDoc::lowInit();
    // The Application element went with its collection.
    m_applicationElement = nullptr;
    m_automap.CacheUnload();
    Recreate(m_figures);
    Recreate(m_alignmentGroups);
    Recreate(m_gradeModels);
    // The old surface sets own these.
    m_userSurfaces = nullptr;
    m_pointDatabaseSurface = nullptr;
    Recreate(m_surfaceGroups);
    delete m_coordGeom;
    m_coordGeom = new CoordGeomCollectionKV(this);
    m_coordGeom->setCache();
    delete m_planFeatures;
    m_planFeatures = new PlanFeaturesCollectionKV;
    Recreate(m_parcels);
    // The current group may be one of the groups about to go.
    if (m_currentPoints != m_activePoints)
        m_currentPoints = m_activePoints;
    Recreate(m_pointGroups);
    delete m_pelPoints;
    m_pelPoints = new CPelPointCollection;
    delete m_pelSurvey;
    m_pelSurvey = new CPelSurvey;
}

// Borrowed pointers are cleared before their owners are freed. The active group is forgotten here
// as well, which lowInit and ResetCollections do not do. The collections stay null until
// CreateCollections runs.
void LXDocKV::DeleteCollectionsOnly()
{
    m_applicationElement = nullptr;
    m_userSurfaces = nullptr;
    m_pointDatabaseSurface = nullptr;
    m_activePoints = nullptr;
    m_currentPoints = nullptr;
    Free(m_figures);
    Free(m_alignmentGroups);
    Free(m_gradeModels);
    Free(m_surfaceGroups);
    Free(m_coordGeom);
    Free(m_planFeatures);
    Free(m_parcels);
    Free(m_pointGroups);
    Free(m_pelPoints);
    Free(m_pelSurvey);
}

void LXDocKV::DeleteInternals()
{
    Free(m_stakingList);
    m_automap.CacheUnload();
    m_dxfLayers.reset();
    DeleteCollectionsOnly();
    // The base class goes last, after everything this class keeps beside it.
    LXDoc::DeleteInternals();
}

void LXDocKV::CacheUnload()
{
    // BuildScene puts the collections' segments below this one, so the drawing goes in one step
    // here, before lowInit deletes the collections themselves.
    if (getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        db.FlushContents(static_cast<nvgraphics::Key>(getNDCkey()), "everything");
        db.DeleteByKey(static_cast<nvgraphics::Key>(getNDCkey()));
        setNDCkey(0);
        if (isLoadedNDC())
            resetNDC();
    }
    lowInit();
    // With the cache flag off, the next BuildScene(0) does not unload a second time.
    resetCache();
}

void LXDocKV::ForgetFileHeader()
{
    m_fileCoordinateSystem.clear();
    m_fileCoordinateSystemContent.clear();
    m_hasFileCoordinateSystem = false;
    m_fileUnitsElement.clear();
    m_fileUnits.clear();
}

void LXDocKV::ResetCollections()
{
    ForgetFileHeader();
    // Comes first because the point and surface groups are used below without a null test.
    CreateCollections();
    // Units, project and application, each with its segment.
    DeleteSegment(&units());
    DeleteSegment(&project());
    DeleteSegment(&application());
    DeleteSegment(&roadways());
    m_applicationElement = nullptr;
    // Only the base version: this class's lowInit would also replace the surface groups, and here
    // the surfaces that did not come from LandXML must stay.
    LXDoc::lowInit();
    // The job's roads all go (a background layer removed, a project
    // closed): whatever holds one or their groups lets go first.
    RoadHolder::ForgetEverywhere(nullptr);
    RecreateWithoutSegment(m_alignmentGroups);
    m_pointGroups->UnloadCachedGroups();
    // A current group other than the active one may be about to be deleted; it is set to the
    // active group again further down.
    if (m_currentPoints != m_activePoints)
        m_currentPoints = nullptr;
    RecreateWithoutSegment(m_pointGroups);
    delete m_pelPoints;
    m_pelPoints = new CPelPointCollection;
    RecreateWithoutSegment(m_gradeModels);
    RecreateWithoutSegment(m_parcels);
    DeleteSegment(m_coordGeom);
    delete m_coordGeom;
    m_coordGeom = new CoordGeomCollectionKV(this);
    m_coordGeom->setCache();
    RecreateWithoutSegment(m_figures);
    // The groups object itself is kept, and with it the user surfaces, so m_userSurfaces is not
    // cleared here.
    m_surfaceGroups->RemoveSurfacesOfKind(kSurfaceFromLandXML);
    ForgetManagerSurfaces();
    // The active group is the point store's, not the file's: a LandXML
    // layer removed while the project stays open leaves the project's points
    // in force (its point surface, look-ups and exports go on using them).
    // The project's close forgets them itself.
    m_currentPoints = m_activePoints;
    // The argument 1 keeps the surface and DXF segments and the model's origin, and binds only the
    // collections that were just made anew.
    BuildScene(1);
}

namespace {

using Db = nvgraphics::GraphicsDatabase;

// Opens the named segment below the open one, gives it its look, closes it
// and binds the collection to it with the display flags the collection
// shows; the collection's own visibility then follows those flags.
void BindCollection(Db& db, Object* collection, const char* name, int displayFlags,
                    const std::function<void(Db&)>& look)
{
    const nvgraphics::Key key = db.OpenSegment(name);
    // Without a segment the collection keeps its old key and flags.
    if (key == nvgraphics::kNoKey)
        return;
    // Runs while the segment is open, so what look sets applies to this segment.
    if (look)
        look(db);
    db.CloseSegment();
    if (!collection)
        return;
    constexpr int kDisplay = Object::kEdgesVisible | Object::kFacesVisible | Object::kLinesVisible |
                             Object::kMarkersVisible | Object::kTextVisible;
    collection->setNDCkey(static_cast<long>(key));
    // Swaps just the five display bits and keeps the other flags. A collection that had text on
    // and is bound with kLinesVisible ends with lines only; displayFlags 0 turns all five off.
    collection->setLoadFlag((collection->loadAny() & ~kDisplay) | (displayFlags & kDisplay) | Object::kIsLoadedNDC);
    collection->setVisible();
}

int ForegroundIndex()
{
    CKestrovaApp* app = App();
    return app ? app->GetMapForeground() : 0;
}

}  // namespace

// Prefers the map view's model when it draws into the default database, and otherwise makes one of
// its own on first need. The answer can change as a view comes or goes, so ask again and do not
// keep the pointer.
NDCModel* LXDocKV::GraphicsModel()
{
    Db& db = Db::Default();
    if (NDCModel* view = NDCModel::Get(); view && view->GetDatabase() == &db)
        return view;
    if (!m_model)
        m_model = std::make_unique<NDCModel>(&db);
    return m_model.get();
}

// With rebuild 0 the whole scene is made from nothing; any other value rebinds the collections
// after ResetCollections and leaves surfaces, DXF layers and root settings alone.
void LXDocKV::BuildScene(int rebuild)
{
    CreateCollections();
    if (rebuild == 0 && isLoadedCache())
        CacheUnload();
    // Has to follow the unload above, which clears the pointer to the Application element.
    if (application().IsEmpty()) {
        auto* element = new Application;
        application().AddTail(element);
        m_applicationElement = element;
        SetApplicationInfo();
    } else if (!m_applicationElement) {
        m_applicationElement = application().GetHead();
    }

    NDCModel* model = GraphicsModel();
    if (rebuild == 0) {
        // The job's geometry from before is gone with the collections it
        // belonged to; the origin goes with it, so that a job elsewhere is
        // drawn near its own points.
        model->Flush();
        model->Reset();
    }
    Db& db = *model->GetDatabase();
    const nvgraphics::Key root = model->GetModelKey();
    // Without a drawing root the job still counts as loaded and can be used undrawn. Nothing has
    // been opened at this point, so nothing needs closing.
    if (root == nvgraphics::kNoKey || !db.OpenSegmentByKey(root)) {
        m_figures->setType(62);
        m_figures->setCache();
        if (!isLoadedCache())
            setCache();
        return;
    }
    if (rebuild == 0) {
        db.SetSelectability("geometry=on");
        db.SetVisibility("on");
    }
    const nvgraphics::Key top = db.OpenSegment("lxdoc");
    setNDCkey(static_cast<long>(top));
    if (top != nvgraphics::kNoKey) {
        const int foreground = ForegroundIndex();
        if (rebuild == 0) {
            CKestrovaApp* app = App();
            const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
            db.SetMarkerSize(dpi ? dpi->ScaleY(0.5) : 0.5);
            db.StyleSegment("?style library/mapfont");
            db.SetColourByIndex("text", foreground);
        }
        BindCollection(db, m_pointGroups, "CgPoints Collection",
                       Object::kFacesVisible | Object::kTextVisible | Object::kLinesVisible | Object::kMarkersVisible,
                       [](Db& d) { d.SetMarkerSymbol("+"); });
        // ResetCollections keeps the surface groups and their segment, so they are bound only in a
        // full build.
        if (rebuild == 0) {
            BindCollection(db, m_surfaceGroups, "Surface Collection",
                           Object::kLinesVisible | Object::kEdgesVisible | Object::kFacesVisible, [](Db& d) {
                               d.SetColourByIndex("lines", 1);
                               d.SetColourByIndex("edges", 8);
                               d.SetColourByIndex("faces", 62);
                               d.SetUserOptions("dmtin=on");
                           });
            BuildUserSurfaces();
        }
        BindCollection(db, m_alignmentGroups, "Alignment Collection", Object::kEdgesVisible | Object::kLinesVisible,
                       [foreground](Db& d) {
                           d.SetMarkerSymbol("x");
                           d.SetTextAlignment("<v");
                           d.SetColourByIndex("edges,lines,faces,markers", foreground);
                       });
        BindCollection(db, m_parcels, "Parcel Collections",
                       Object::kLinesVisible | Object::kEdgesVisible | Object::kMarkersVisible,
                       [](Db& d) { d.SetColourByIndex("edges,lines,faces", 68); });
        const auto designLook = [](Db& d) {
            d.SetColourByIndex("lines", 92);
            d.SetColourByIndex("edges", 92);
            d.SetColourByIndex("markers", 3);
        };
        // Flags of 0: grade models and roadways start with all five display kinds off.
        BindCollection(db, m_gradeModels, "GradeModel Collection", 0, designLook);
        BindCollection(db, &roadways(), "Roadway Collection", 0, designLook);
        // The DXF layers are not replaced by a reset, so their segment is still valid then. A full
        // build has deleted it along with "lxdoc".
        if (rebuild == 0)
            BindCollection(db, &DXFLayers(), "DXF layers",
                           Object::kLinesVisible | Object::kEdgesVisible | Object::kMarkersVisible, [](Db& d) {
                               d.SetTextFont("name = tahoma, size = 1oru");
                               d.SetMarkerSymbol("+");
                               d.SetTextAlignment("<v");
                               if (d.OpenSegment("0") != nvgraphics::kNoKey)
                                   d.CloseSegment();
                           });
        m_figures->setType(62);
        m_figures->setCache();
        BindCollection(db, m_figures, "Figure Collections", Object::kLinesVisible, nullptr);
        BindCollection(db, m_coordGeom, "FigureGeometry", Object::kLinesVisible, nullptr);
        db.CloseSegment();
    }
    // Closes the root, which was opened before "lxdoc"; each open needs its own close, also when
    // "lxdoc" could not be opened.
    db.CloseSegment();
    for (Object* collection : std::initializer_list<Object*>{m_pointGroups, m_alignmentGroups, m_parcels,
                                                              m_gradeModels, &roadways(), m_coordGeom})
        collection->setCache();
    // CacheUnload later tests this flag, so it is set only when there is a segment.
    if (top != nvgraphics::kNoKey)
        setNDC();
    if (!isLoadedCache())
        setCache();
}

void LXDocKV::BuildUserSurfaces()
{
    dmClearManager();
    Db& db = Db::Default();
    if (!m_userSurfaces) {
        m_userSurfaces = new SurfacesKV(m_surfaceGroups);
        m_userSurfaces->setName(kUserSurfacesName);
        m_userSurfaces->setCache();
        m_userSurfaces->CreateNDCSegment(kUserSurfacesName);
        m_userSurfaces->setVisible();
        Surfaces* held = nullptr;
        // The program's set enters the map only if the name is free. Otherwise it is deleted
        // again, its segment first, and the set already there is used.
        if (!m_surfaceGroups->Lookup(kUserSurfacesName, held) || !held) {
            m_surfaceGroups->SetAt(kUserSurfacesName, m_userSurfaces);
        } else if (held != m_userSurfaces) {
            // A set of that name read from a file stays the job's; the
            // program's own set is kept in it instead.
            DeleteSegment(m_userSurfaces);
            delete m_userSurfaces;
            m_userSurfaces = dynamic_cast<SurfacesKV*>(held);
        }
    }
    // The cast above gives null if the held set is of another class; the point surface is then not
    // made.
    if (m_userSurfaces && !m_pointDatabaseSurface) {
        auto* surface = new SurfaceKV(m_userSurfaces);
        surface->setName(kPointDatabaseName);
        surface->setCache();
        surface->setSourceType(kSurfaceFromPoints);
        surface->AddUserSurface();
        surface->CreateNDCSegment(kPointDatabaseName);
        if (surface->getNDCkey() != 0 && db.OpenSegmentByKey(static_cast<nvgraphics::Key>(surface->getNDCkey()))) {
            // The point surface starts with its lines, edges, markers and faces hidden.
            db.SetVisibility("lines=off,edges=off,markers=off,faces=off");
            db.CloseSegment();
        }
        surface->setNDC();
        surface->setVisible();
        SurfaceKV* held = nullptr;
        if (!m_userSurfaces->surfaces().Lookup(kPointDatabaseName, held) || !held) {
            m_userSurfaces->surfaces().SetAt(kPointDatabaseName, surface);
            // The map holds the surface and this member only points to it, which is why lowInit
            // clears it without deleting.
            m_pointDatabaseSurface = surface;
        } else {
            DeleteSegment(surface);
            delete surface;
            m_pointDatabaseSurface = held;
        }
    }
    ForgetManagerSurfaces();
    // The program keeps one surface pointer for both the points' surface and
    // the surface staked against; making the point-database surface current
    // here would quietly make every job stake against it, so the surveyor's
    // own choice of staking surface stays the only thing that sets it.
}

void LXDocKV::ReleaseGraphicsModel()
{
    m_model.reset();
    // With the key at 0, a later CacheUnload makes no graphics calls for this document.
    setNDCkey(0);
}

// The pointer is a shortcut to the list's first element and must be cleared whenever the list is
// emptied. An element made here is not filled by SetApplicationInfo, as BuildScene does.
Application* LXDocKV::ApplicationElement()
{
    if (!m_applicationElement) {
        if (application().IsEmpty())
            application().AddTail(new Application);
        m_applicationElement = application().GetHead();
    }
    return m_applicationElement;
}

CPelSurvey* LXDocKV::NewPelSurvey()
{
    // Pointers to the earlier survey are dead after this call.
    delete m_pelSurvey;
    m_pelSurvey = new CPelSurvey;
    return m_pelSurvey;
}

void LXDocKV::SetActivePoints(CgPointsKV* points)
{
    // Another group is other points: a surface built from the group before
    // is older than its points from now on.
    if (points != m_activePoints)
        SurfaceKV::PointsChanged();
    m_activePoints = points;
    // A current group that is already set stays, even if it was the active one until now.
    if (!m_currentPoints)
        m_currentPoints = points;
}

void LXDocKV::AddPointGroup(CgPointsKV* points)
{
    CreateCollections();
    m_pointGroups->AddGroup(points);
}

// The active group is searched first and wins on duplicates: if "101" is in two groups, the active
// group's point is returned. Among the others the map's order decides, so do not rely on which one
// is found.
CgPointKV* LXDocKV::FindPoint(const CString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    if (m_activePoints) {
        if (CgPointKV* p = m_activePoints->FindPoint(name))
            return p;
    }
    if (!m_pointGroups)
        return nullptr;
    for (POSITION pos = m_pointGroups->GetStartPosition(); pos;) {
        CString key;
        CgPointsKV* group = nullptr;
        m_pointGroups->GetNextAssoc(pos, key, group);
        if (CgPointKV* p = group ? group->FindPoint(name) : nullptr)
            return p;
    }
    return nullptr;
}

// Made on first use. DeleteInternals frees it, so a reference must not be kept beyond that; a
// later call makes a new, empty one.
DXFCollectionKV& LXDocKV::DXFLayers()
{
    if (!m_dxfLayers)
        m_dxfLayers = std::make_unique<DXFCollectionKV>();
    return *m_dxfLayers;
}

LXDocKV& TheLXDoc()
{
    // Built on the first call and destroyed at program exit. Nothing the constructor runs may call
    // TheLXDoc(), since entering this initialisation again is undefined.
    static LXDocKV doc;
    return doc;
}
