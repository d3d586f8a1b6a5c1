// The program's surfaces: a surface with its source kind, built into the
// surface library on demand and drawn as faces, edges and contours; the
// named set of surfaces that a LandXML Surfaces element or a surface file
// gives; and the job's collection of sets.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "model/ModelCollections.h"
#include "model/Surface.h"
#include "model/Surfaces.h"
#include "nvsurface/nvsurface.h"

class CGridCtrl;
class CWnd;
class SurfaceKV;

// Where a surface's triangles come from.
enum SurfaceSourceKind {
    kSurfaceFromLandXML = 0,  // a LandXML Definition
    kSurfaceFromFile = 1,     // a surface file
    kSurfaceFromPoints = 2,   // the project's points and figures
};

// A set's surfaces, keyed by name.
class SurfaceCollectionKV : public OwnedStringMap<SurfaceKV> {};

class SurfaceKV : public Surface {
public:
    // Display flags of the surface (the Object flag word).
    static constexpr int kEdgesShown = 0x200;
    static constexpr int kFacesShown = 0x1000;
    static constexpr int kContoursShown = 0x2000;  // the lines flag

    explicit SurfaceKV(Object* parent);
    // Deletes the source data it owns; forgets it as a grid's target.
    ~SurfaceKV() override;

    // Nothing for surfaces of a surface file or of the project's points;
    // otherwise "Surface" with name, desc, OID and state when set, the
    // source data, the definition and the features.
    void toXml(FStream& out) override;
    // The text of string 28121 with the surface's name.
    void getHUDInfo(CString& info) override;
    // The surface's 3D segment, showing nothing until a display is turned
    // on.
    void CreateNDCSegment(const wchar_t* name) override;

    // Builds the library's network when a display asks for it (or always
    // with force 1), clears it when none does, then draws. 1 done, 0 when
    // a build failed or was cancelled (nothing redrawn).
    int RefreshTin(int force, CWnd* parent);
    // Replaces the shell and the contours from the library, under a
    // progress window over parent: 1, or 0 when its Cancel (or the
    // session's end) stopped it, nothing of it then on the map.
    int BuildDisplay(CWnd* parent = nullptr);
    // Fills the library from the LandXML definition; preserveTin forces the
    // definition's own triangle edges. 1 done.
    int BuildFromDefinition(CWnd* parent, int preserveTin);
    // Fills the library from the active point group and the figures. 1 done.
    int BuildFromPoints(CWnd* parent);
    // The statistics, one line per value; empty when not built or when the
    // library has none.
    void GetStatisticsText(CString& text);

    // ---- A surface of the project's points follows its points and figures.

    // The project's points changed (stored, edited, renamed, deleted,
    // imported, read or dropped): every surface built from them is older
    // than its points from now on. The point group calls it on every change.
    static void PointsChanged();
    // 1 while a built surface of the project's points was built from other
    // points or figures than the project holds now.
    int IsStale() const;
    // Builds a stale surface again; draw 1 also draws what is not drawn yet.
    // 1 when it is current; 0 when the build failed or was cancelled: the
    // library then no longer holds it, and it shows as not built.
    int MakeCurrent(CWnd* parent, int draw);
    // Every surface of the project's points whose points or figures changed
    // is built and drawn again (run when the program is idle).
    static void RefreshStale();

    // A boundary the surface's file gives in its source data: an outer one
    // keeps the surface inside it, a void keeps it out, an island in a void
    // is ground again. Kept as read, to be honoured and written back.
    struct Boundary {
        int kind = -1;  // dmBoundaryKind; -1 for a type the file names otherwise
        CString type;   // bndType as read
        bool edgeTrim = true;
        CString name, desc;
        bool threeD = false;          // PntList3D: northing, easting, elevation
        std::vector<double> numbers;  // as the list gives them (northing first)
    };
    std::vector<Boundary>& Boundaries() { return m_boundaries; }
    const std::vector<Boundary>& Boundaries() const { return m_boundaries; }

    // The name wanted when no other surface than self has its library key
    // (the name less points and blanks); otherwise the name followed by
    // " (2)", " (3)" and so on, the first whose key none has. With the
    // surface's identity (which file and which surface of it), a name
    // given so is kept in the project, and the surface takes it again at
    // the next read while no other has taken it: the names do not hang on
    // the order the files are read in.
    static CString NameWithOwnKey(const CString& wanted, const SurfaceKV* self, const CString& identity = CString());
    // The identities of a LandXML surface (its name in the file) and of a
    // surface of a surface file (the file's name and the surface's in it).
    static CString LandXmlIdentity(const CString& name) { return L"LandXML\t" + name; }
    static CString FileIdentity(const CString& path, const CString& name);

    // The surface's source data element (owned), null by default.
    Object* getSourceData() const { return m_sourceData; }
    // Takes ownership; one held before is deleted.
    void setSourceData(Object* data);

    // How many points the lowest elevation taken left out of the network
    // last built; 0 when it is not built.
    int PointsLeftOut();

    // A point the last build handed over that the network has no vertex of
    // its own for, standing at another's plan position: the surface there
    // has the kept point's elevation (job units). Names as the surface's
    // source gives them (a project point's name, a LandXML point's id).
    struct MergedPoint {
        CString name, keptName;
        double elevation = 0, keptElevation = 0;
        bool operator==(const MergedPoint&) const = default;
    };
    const std::vector<MergedPoint>& MergedPoints() const { return m_merged; }

private:
    // Tells the surveyor, after a build, how many points the lowest
    // elevation taken left out, once for each new count.
    void TellLeftOut();
    // The library's merged points of the build (by where the list took
    // them), named through nameOf.
    void TakeMerged(const std::vector<dmCoincidentPoint>& merged, const std::function<CString(int)>& nameOf);
    // Tells the surveyor, after a build, which points were merged, once
    // for each new list.
    void TellMerged();
    // Removes the shell and contours from the model; 1 when one went.
    int DeleteDisplay();
    // After a build that failed or was cancelled: nothing half-built stays
    // in the library or on the map.
    void DropBuild();

    // What the network was built from and what is drawn of it: the points'
    // revision and the figures' fingerprint at the time.
    struct Sources {
        unsigned long long points = 0, figures = 0;
        bool operator==(const Sources&) const = default;
    };
    static Sources CurrentSources();

    Object* m_sourceData = nullptr;
    std::vector<Boundary> m_boundaries;
    int m_toldLeftOut = 0;
    std::vector<MergedPoint> m_merged, m_toldMerged;
    Sources m_built, m_drawn;
};

class SurfacesKV : public Surfaces {
public:
    explicit SurfacesKV(Object* parent);
    // Deletes its surfaces; forgets it as a grid's target.
    ~SurfacesKV() override;

    // "Surfaces" with desc, name and state when set, every surface in map
    // order, the volumes, the features.
    void toXml(FStream& out) override;
    // The set's segment: not selectable, edges and faces shown.
    void CreateNDCSegment(const wchar_t* name) override;
    // Reads the names of a surface file's surfaces into the set as surfaces
    // of kind 1 (except "." and "DOT"). 1 when the file could be read (also
    // when it held none), 0 otherwise.
    // A surface whose key another surface of the job has is held under a
    // name of its own and told; Renamed gives the last read's (as in the
    // file, as held).
    int LoadSurfaceFile(const CString& path);
    const std::vector<std::pair<CString, CString>>& Renamed() const { return m_renamed; }

    SurfaceCollectionKV& surfaces() { return m_surfaces; }
    const SurfaceCollectionKV& surfaces() const { return m_surfaces; }

private:
    SurfaceCollectionKV m_surfaces;
    std::vector<std::pair<CString, CString>> m_renamed;
    // The names the set's file surfaces are held under, by their names in
    // the file, where they differ.
    std::map<CString, CString> m_heldAs;
};

// The job's surface sets, keyed by name. Sets made elsewhere as plain
// Surfaces are held too; only SurfacesKV sets hold surfaces.
class SurfacesCollectionKV : public ElementCollection<OwnedStringMap<Surfaces>> {
    template <class Doomed>
    void RemoveSurfacesIf(Doomed doomed);

public:
    SurfacesCollectionKV() : ElementCollection(nullptr) {}

    // Removes and deletes every surface of that source kind from every
    // set (its segment deleted first); the other surfaces stay in their
    // sets.
    void RemoveSurfacesOfKind(int kind);
    // Every surface of every set.
    std::vector<SurfaceKV*> AllSurfaces() const;
    // Removes as above every surface read from LandXML that is not among
    // those given (the ones held before a file was read), and a set that
    // the removal leaves empty and that was not there before either.
    void RemoveSurfacesReadSince(const std::vector<SurfaceKV*>& before,
                                 const std::vector<Surfaces*>& setsBefore);
    // Every set.
    std::vector<Surfaces*> AllSets() const;
    // The set of a surface file (named by the file name without its
    // folder), made when missing and filled from the file; null when the
    // file cannot be read. A set made by this call is then removed again;
    // one that was there before stays.
    SurfacesKV* LoadSurfaceFile(const CString& path);
    // A click in a grid listing the sets: passed on to the object chosen
    // earlier, else that row's object is chosen (1); 0 without one.
    int OnGridClick(CGridCtrl* grid, int row, int col) override;

    // The object clicks are passed on to; null when none.
    static Object* GetDrillTarget();
    // Forgets the target when it is that object (it is being deleted).
    static void ForgetDrillTarget(const Object* object);
};
