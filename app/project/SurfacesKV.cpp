#include "app/project/SurfacesKV.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/SourceDataKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "core/files.h"
#include "app/roads/RoadHolder.h"
#include "app/roads/SurfaceXmlLogic.h"
#include "app/staking/StkManager.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "model/Definition.h"
#include "model/EnumTypes.h"
#include "model/LXPnts.h"
#include "model/XmlAttr.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT IDS_SURFACE_BUILD_TITLE = 28117;
constexpr UINT IDS_SURFACE_NAMES_NOT_KEPT = 44963;
constexpr UINT IDS_SURFACES_RENAMED = 29800, IDS_SURFACE_RENAMED = 29801;
constexpr UINT IDS_SURFACE_ADDING_POINTS = 28118;
constexpr UINT IDS_SURFACE_ADDING_BREAKLINES = 28221;
constexpr UINT IDS_SURFACE_DRAWING = 41520;
// Points and faces between two looks at the progress window while the
// display is made.
constexpr long kFacesPerLook = 16384;
constexpr UINT IDS_SURFACE_HUD = 28121;
constexpr UINT IDS_SURFACE_MATCHING = 15565;
constexpr UINT IDS_SURFACE_PRESERVE_TITLE = 15566;
constexpr UINT IDS_SURFACE_PRESERVE_ASK = 15567;
constexpr UINT IDS_SURFACE_ADDING_EDGE = 15568;
constexpr UINT IDS_SURFACE_STATS_FIRST = 15115;
constexpr UINT IDS_SURFACE_MODEL_NETWORK = 15133, IDS_SURFACE_MODEL_GRID = 15134;
constexpr UINT IDS_SURFACE_LEFT_OUT_ONE = 29802, IDS_SURFACE_LEFT_OUT = 29803, IDS_SURFACE_STATS_LEFT_OUT = 29804;
constexpr UINT IDS_SURFACE_MERGED = 29813, IDS_SURFACE_MERGED_POINT = 29814, IDS_SURFACE_MERGED_MORE = 29815,
               IDS_SURFACE_STATS_MERGED = 29816;
// The merged points a notice names; the rest are counted.
constexpr std::size_t kMergedNamed = 20;

// The library's count argument of break lines, passed as it expects it.
constexpr int kBreakListCount = 1000;
// More missing LandXML edges than this are only added when the user agrees.
constexpr int kAskAboveEdges = 1000;
constexpr double kUnset = -99999999.0;
// Guards for walks over linked lists that a damaged list could make endless.
constexpr int kMaxFigures = 1 << 20;
constexpr int kMaxNodes = 1 << 16;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

void RedrawMap()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void writeState(FStream& out, bool has, int state)
{
    if (has && state > 0 && state < EnumStateType::m_kNumValues)
        xmlattr::word<EnumStateType>(out, L"state", state);
}

void deleteSegment(Object* element)
{
    if (element && element->getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
        element->setNDCkey(0);
    }
}

// 1 while the user has not cancelled; a missing window never cancels.
bool Going(CProgressWnd& progress) { return progress.PeekAndPump() != FALSE; }

// Leaves the drawing model's break-line mode however the walk ends.
struct BreakLineMode {
    explicit BreakLineMode(NDCModel& m) : model(m)
    {
        model.SetBreakLineMode(1);
        model.SetBreakLineStart(1);
    }
    ~BreakLineMode() { model.SetBreakLineMode(0); }
    NDCModel& model;
};

bool HasElevation(const Pnt& p) { return p.elevation != kUnset && p.easting != kUnset && p.northing != kUnset; }

// Hands one figure to the library as break lines through the drawing
// model, which sends every inked vertex to the open break-line set.
// Segments with an end that has no elevation are left out: a break line at
// a made-up elevation would bend the surface.
void FigureBreakLines(NDCModel& model, const FigInfo* figure)
{
    int left = kMaxNodes;
    for (const SegmentPnt* node = figure->first; node && node->next && left > 0; node = node->next, --left) {
        const SegmentPnt* next = node->next;
        if (node->type != SegmentPnt::kLine && node->type != SegmentPnt::kSpline)
            continue;
        if (next->type == SegmentPnt::kLine || (next->type == SegmentPnt::kSpline && next->next)) {
            if (HasElevation(node->pnt) && HasElevation(next->pnt))
                model.InkLine(node->pnt.easting, node->pnt.northing, node->pnt.elevation, next->pnt.easting,
                              next->pnt.northing, next->pnt.elevation, 0);
        } else if (next->type == SegmentPnt::kArc1 || next->type == SegmentPnt::kArc2 ||
                   next->type == SegmentPnt::kArc3Point) {
            if (next->next) {
                if (HasElevation(node->pnt) && HasElevation(next->pnt) && HasElevation(next->next->pnt)) {
                    if (next->type == SegmentPnt::kArc3Point)
                        model.InsertFigureCurve(node);
                    else
                        model.InsertFigureArc(node);
                }
            } else if (HasElevation(node->pnt) && HasElevation(next->pnt)) {
                model.InkLine(node->pnt.easting, node->pnt.northing, node->pnt.elevation, next->pnt.easting,
                              next->pnt.northing, next->pnt.elevation, 0);
            }
            // On from the curve's middle point: its end starts the next piece.
            node = next;
        }
    }
}

// The surface is its file's visible faces: the library is told where they
// are, so that nothing is made of the points outside them (a courtyard, a
// notch, an invisible face). A definition without faces is its points'
// triangulation. Four-cornered faces are two triangles; a face naming a
// point the definition lacks, or one without an elevation, carries nothing.
void HandFaces(Definition& definition, LXPnts& points, const char* name)
{
    bool anyFace = false;
    std::vector<double> corners;
    FacesCollection& lists = definition.Faces();
    for (POSITION pos = lists.GetStartPosition(); pos;) {
        CString key;
        Faces* faces = nullptr;
        lists.GetNextAssoc(pos, key, faces);
        if (!faces)
            continue;
        anyFace = anyFace || !faces->Flist().IsEmpty();
        if (!faces->FListStart())
            continue;
        int ids[4] = {0, 0, 0, -1};
        while (faces->GetNextFList(&ids[0], &ids[1], &ids[2], &ids[3])) {
            double at[4][3] = {};
            const int n = ids[3] >= 0 ? 4 : 3;
            bool whole = true;
            for (int k = 0; k < n && whole; ++k) {
                double northing = 0, easting = 0, elevation = kUnset;
                whole = points.LookupP(ids[k], northing, easting, elevation) && elevation != kUnset;
                at[k][0] = easting;
                at[k][1] = northing;
                at[k][2] = elevation;
            }
            ids[3] = -1;
            if (!whole)
                continue;
            for (int k : {0, 1, 2})
                corners.insert(corners.end(), at[k], at[k] + 3);
            if (n == 4)
                for (int k : {0, 2, 3})
                    corners.insert(corners.end(), at[k], at[k] + 3);
        }
    }
    if (anyFace)
        dmSetSurfaceFaces(name, corners);
}

// The file's boundaries, each as its plan corners (easting first, as the
// library takes them).
void HandBoundaries(const std::vector<SurfaceKV::Boundary>& boundaries, const char* name)
{
    for (const SurfaceKV::Boundary& b : boundaries) {
        if (b.kind < 0)
            continue;
        const std::size_t step = b.threeD ? 3 : 2;
        std::vector<double> plan;
        for (std::size_t i = 0; i + step <= b.numbers.size(); i += step)
            plan.insert(plan.end(), {b.numbers[i + 1], b.numbers[i]});
        dmAddSurfaceBoundary(name, b.kind, plan);
    }
}

// The boundaries as the file had them.
void WriteBoundaries(FStream& out, const std::vector<SurfaceKV::Boundary>& boundaries)
{
    out.write(L"<Boundaries>");
    for (const SurfaceKV::Boundary& b : boundaries) {
        xmlattr::startTag(out, L"Boundary");
        xmlattr::text(out, L"bndType", b.type);
        xmlattr::text(out, L"edgeTrim", b.edgeTrim ? CString(L"true") : CString(L"false"));
        if (!b.desc.IsEmpty())
            xmlattr::text(out, L"desc", b.desc);
        if (!b.name.IsEmpty())
            xmlattr::text(out, L"name", b.name);
        out.write(L">");
        const wchar_t* list = b.threeD ? L"PntList3D" : L"PntList2D";
        xmlattr::startTag(out, list);
        out.write(L">");
        CString numbers;
        for (std::size_t i = 0; i < b.numbers.size(); ++i) {
            CString one;
            one.Format(i ? L" %.8f" : L"%.8f", b.numbers[i]);
            numbers += one;
        }
        out.write(numbers.GetString());
        xmlattr::endTag(out, list);
        xmlattr::endTag(out, L"Boundary");
    }
    out.write(L"</Boundaries>");
}

// The source data the file gave a surface, kept in the job's source-data
// map under the surface's name; null when it gave none.
SourceDataKV* FileSourceData(const SurfaceKV& surface)
{
    Object* held = nullptr;
    return TheLXDoc().Figures().Lookup(surface.getName(), held) ? dynamic_cast<SourceDataKV*>(held) : nullptr;
}

// The text of a string resource with one value put in.
template <typename T>
CString Formatted(UINT id, T value)
{
    CString text;
    text.Format(CString(CLoadStr(id)).GetString(), value);
    return text;
}

// An elevation as the job shows distances.
CString Height(double z)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr)
        utility->FormatDistance(out, z, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", z);
    return out;
}

CString FromLibraryName(const std::string& name) { return CString(kv::ansi_to_wstring(name).c_str()); }

// The one object clicks of the surface grid go on to.
Object* g_drillTarget = nullptr;

// Counts the changes of the project's points; a surface built at another
// count is older than its points.
unsigned long long g_pointsRevision = 1;

// A digest of everything of the figures that a surface's break lines come
// from. Figures change in many ways (drawn, continued, closed, smoothed,
// cut, deleted, their points renamed or removed); comparing what they are
// now catches every one of them.
unsigned long long FiguresFingerprint()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CFigures* figures = doc ? doc->GetFigures() : nullptr;
    if (!figures)
        return 0;
    // FNV-1a, 64 bits.
    unsigned long long h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    int figuresLeft = kMaxFigures;
    for (const FigInfo* figure = figures->GetFirstFigure(); figure && figuresLeft > 0;
         figure = figure->next, --figuresLeft) {
        const int head[2] = {figure->num, figure->fc && figure->fc->slot4 != 0 ? 1 : 0};
        mix(head, sizeof head);
        int nodesLeft = kMaxNodes;
        for (const SegmentPnt* node = figure->first; node && nodesLeft > 0; node = node->next, --nodesLeft) {
            const double at[3] = {node->pnt.easting, node->pnt.northing, node->pnt.elevation};
            const int type = node->type;
            mix(at, sizeof at);
            mix(&type, sizeof type);
        }
        const int end = -1;
        mix(&end, sizeof end);
    }
    return h;
}

// Every surface that exists, in or out of the project's sets: whichever
// of them the library is asked about is found here. Never destroyed: the
// job, a static, deletes its surfaces at exit after statics made later.
std::vector<SurfaceKV*>& LiveSurfaces()
{
    static auto* live = new std::vector<SurfaceKV*>;
    return *live;
}

// The library's key of a name: without dots and blanks.
std::string LibraryKey(const char* name)
{
    std::string key;
    for (const char* p = name; p && *p; ++p)
        if (*p != '.' && *p != ' ')
            key += *p;
    return key;
}

// The library asks before it reads a surface: a surface of the project's
// points by that name whose sources changed is built again first, so no
// elevation, contour, volume, statistics or surface file comes from an
// older network.
void BeforeLibraryRead(const char* name)
{
    // The build reads the library itself.
    thread_local bool busy = false;
    if (busy)
        return;
    const std::string wanted = LibraryKey(name);
    SurfaceKV* stale = nullptr;
    for (SurfaceKV* surface : LiveSurfaces())
        if (surface->IsStale() && LibraryKey(surface->getNameChar()) == wanted) {
            stale = surface;
            break;
        }
    if (!stale)
        return;
    busy = true;
    stale->MakeCurrent(AfxGetMainWnd(), 0);
    busy = false;
}

}  // namespace

// ---------------------------------------------------------------- SurfaceKV

SurfaceKV::SurfaceKV(Object* parent) : Surface(parent)
{
    static const bool watching = (dmSetBeforeRead(BeforeLibraryRead), true);
    (void)watching;
    LiveSurfaces().push_back(this);
}

void SurfaceKV::PointsChanged() { ++g_pointsRevision; }

namespace {

// The names given to surfaces whose file's name another surface of the job
// had, kept in the project's "<project>.surfnames" (UTF-8, a line each: the
// surface's identity, a tab, the name given; a tab, line end or "%" written
// as %XX) as each is given, so that at every start, whatever order the
// files are read in, each surface takes the name it had.
CString KeptNamesPath()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CProjectFiles* files = doc ? doc->GetProjectFiles() : nullptr;
    return files ? files->MakeProjectFilePath(L".surfnames") : CString();
}

std::string EscapeName(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        if (ch == '%' || ch == '\t' || ch == '\r' || ch == '\n') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(ch));
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string UnescapeName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() && std::sscanf(text.c_str() + i + 1, "%2X", &value) == 1) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<CString, CString> KeptNames(const CString& path)
{
    std::map<CString, CString> names;
    if (path.IsEmpty())
        return names;
    std::ifstream in(kv::resolve_path(path.GetString()), std::ios::binary);
    std::string line;
    // A project's few surfaces; a file much longer is not ours.
    for (int n = 0; n < 10000 && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0)
            names[CString::FromUtf8(UnescapeName(line.substr(0, tab)))] =
                CString::FromUtf8(UnescapeName(line.substr(tab + 1)));
    }
    return names;
}

void KeepName(const CString& identity, const CString& name)
{
    const CString path = KeptNamesPath();
    if (path.IsEmpty() || identity.IsEmpty())
        return;
    std::map<CString, CString> names = KeptNames(path);
    names[identity] = name;
    std::string text;
    for (const auto& [who, given] : names)
        text += EscapeName(who.ToUtf8()) + "\t" + EscapeName(given.ToUtf8()) + "\n";
    if (!kv::replace_file_contents(kv::resolve_path(path.GetString()), text))
        TellSurveyor(CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)),
                     CString(CLoadStr(IDS_SURFACE_NAMES_NOT_KEPT)) + L" " + path);
}

}  // namespace

CString SurfaceKV::FileIdentity(const CString& path, const CString& name)
{
    // By the file's own name: the project's folder may move.
    CString file = path;
    const int slash = std::max(file.ReverseFind(L'/'), file.ReverseFind(L'\\'));
    if (slash >= 0)
        file = file.Mid(slash + 1);
    return L"File\t" + file + L"\t" + name;
}

CString SurfaceKV::NameWithOwnKey(const CString& wanted, const SurfaceKV* self, const CString& identity)
{
    auto key = [](const CString& name) {
        CString out;
        for (int i = 0; i < name.GetLength(); ++i)
            if (name[i] != L'.' && name[i] != L' ')
                out += name[i];
        return out;
    };
    auto taken = [&](const CString& name) {
        const CString k = key(name);
        for (SurfaceKV* other : LiveSurfaces())
            if (other != self && key(other->getName()) == k)
                return true;
        return false;
    };
    // The name it was given before, while no other surface has taken it.
    if (!identity.IsEmpty()) {
        const std::map<CString, CString> kept = KeptNames(KeptNamesPath());
        const auto it = kept.find(identity);
        if (it != kept.end() && !it->second.IsEmpty() && !taken(it->second))
            return it->second;
    }
    if (!taken(wanted))
        return wanted;
    for (int n = 2;; ++n) {
        CString candidate;
        candidate.Format(L"%s (%d)", wanted.GetString(), n);
        if (!taken(candidate)) {
            KeepName(identity, candidate);
            return candidate;
        }
    }
}

SurfaceKV::Sources SurfaceKV::CurrentSources() { return {g_pointsRevision, FiguresFingerprint()}; }

int SurfaceKV::IsStale() const
{
    if (getSourceType() != kSurfaceFromPoints || !getSurfaceLoaded())
        return 0;
    return m_built == CurrentSources() ? 0 : 1;
}

int SurfaceKV::MakeCurrent(CWnd* parent, int draw)
{
    if (IsStale()) {
        if (!BuildFromPoints(parent)) {
            DropBuild();
            return 0;
        }
        // What was drawn is older now.
        if (draw) {
            if (!BuildDisplay(parent)) {
                DropBuild();
                return 0;
            }
            TellLeftOut();
            TellMerged();
        }
        return 1;
    }
    if (draw && getSurfaceLoaded() && !(m_drawn == m_built) && !BuildDisplay(parent)) {
        DropBuild();
        return 0;
    }
    return 1;
}

void SurfaceKV::RefreshStale()
{
    // A build may create or delete surfaces: the list is taken first.
    std::vector<SurfaceKV*> built;
    for (SurfaceKV* surface : LiveSurfaces())
        if (surface->getSourceType() == kSurfaceFromPoints && surface->getSurfaceLoaded())
            built.push_back(surface);
    for (SurfaceKV* surface : built)
        if (std::find(LiveSurfaces().begin(), LiveSurfaces().end(), surface) != LiveSurfaces().end())
            surface->MakeCurrent(AfxGetMainWnd(), 1);
}

void SurfaceKV::DropBuild()
{
    if (getSourceType() != kSurfaceFromFile)
        dmClearSurface(getNameChar());
    setSurfaceLoaded(false);
    if (DeleteDisplay())
        RedrawMap();
}

SurfaceKV::~SurfaceKV()
{
    std::erase(LiveSurfaces(), this);
    SurfacesCollectionKV::ForgetDrillTarget(this);
    RoadHolder::ForgetSurfaceEverywhere(this);
    delete m_sourceData;
    m_sourceData = nullptr;
}

void SurfaceKV::setSourceData(Object* data)
{
    if (data == m_sourceData)
        return;
    delete m_sourceData;
    m_sourceData = data;
}

void SurfaceKV::toXml(FStream& out)
{
    // The library's own surfaces and the one built from the job's points
    // are made again from their sources; only LandXML surfaces are written.
    if (getSourceType() == kSurfaceFromFile || getSourceType() == kSurfaceFromPoints)
        return;
    xmlattr::startTag(out, L"Surface");
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_OID())
        xmlattr::text(out, L"OID", getOID());
    writeState(out, hasValue_State(), getState());
    out.write(L">");
    // What the surface was made from goes back whole: its boundaries and
    // its break lines, each chain as the file named its points.
    SourceDataKV* read = FileSourceData(*this);
    const bool breakLines = read && !read->BreakLines().IsEmpty();
    if (breakLines || !m_boundaries.empty()) {
        out.write(L"<SourceData>");
        if (!m_boundaries.empty())
            WriteBoundaries(out, m_boundaries);
        if (breakLines)
            read->BreakLines().toXml(out);
        out.write(L"</SourceData>");
    } else if (m_sourceData) {
        m_sourceData->toXml(out);
    }
    if (Definition* definition = getDefinition())
        definition->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Surface");
}

void SurfaceKV::getHUDInfo(CString& info) { info = Formatted(IDS_SURFACE_HUD, getName().GetString()); }

void SurfaceKV::CreateNDCSegment(const wchar_t* name)
{
    Object::CreateNDCSegment(name);
    resetEdgesVisible();
    resetFacesVisible();
    resetLinesVisible();
    resetMarkersVisible();
}

int SurfaceKV::RefreshTin(int force, CWnd* parent)
{
    const int shown = linesVisible() + edgesVisible() + facesVisible();
    const int kind = getSourceType();
    const bool knownKind = kind == kSurfaceFromLandXML || kind == kSurfaceFromFile || kind == kSurfaceFromPoints;
    if (shown > 0 && (!getSurfaceLoaded() || force == 1) && knownKind) {
        int built = 1;
        if (kind == kSurfaceFromLandXML) {
            CKestrovaApp* app = App();
            built = BuildFromDefinition(parent, app ? app->GetSurfacePreserveTIN() : 1);
        } else if (kind == kSurfaceFromPoints) {
            built = BuildFromPoints(parent);
        }
        if (!built) {
            DropBuild();
            return 0;
        }
        setSurfaceLoaded(true);
        TellLeftOut();
        TellMerged();
    }
    if (shown == 0 && getSurfaceLoaded() && knownKind) {
        // A surface file's surface cannot be made again, so the library
        // keeps it.
        if (kind != kSurfaceFromFile)
            dmClearSurface(getNameChar());
        setSurfaceLoaded(false);
    }
    if (!BuildDisplay(parent)) {
        DropBuild();
        return 0;
    }
    UpdateVisibility();
    RedrawMap();
    return 1;
}

int SurfaceKV::DeleteDisplay()
{
    int changed = 0;
    if (getTINKey() != 0) {
        DPDeleteByKey(static_cast<nvgraphics::Key>(getTINKey()));
        setTINKey(0);
        changed = 1;
    }
    if (getContourKey() != 0) {
        DPDeleteByKey(static_cast<nvgraphics::Key>(getContourKey()));
        setContourKey(0);
        changed = 1;
    }
    return changed;
}

int SurfaceKV::BuildDisplay(CWnd* parent)
{
    int changed = DeleteDisplay();
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    const auto segment = static_cast<nvgraphics::Key>(getNDCkey());
    // A network of many faces takes a while to make into its shell and
    // colour: it shows how far it is, and its Cancel (or the session's end)
    // leaves nothing of it on the map.
    std::unique_ptr<CProgressWnd> progress;
    bool going = true;
    auto look = [&](long done, long of) {
        if (!progress || !going || done % kFacesPerLook != 0)
            return going;
        progress->SetPos(of > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(of) * 100.0) : 0);
        return going = progress->KeepAlive() != FALSE;
    };
    if (getSurfaceLoaded() && segment != nvgraphics::kNoKey) {
        NDCModel& model = CgPointsKV::DrawingModel();
        CKestrovaApp* app = App();
        if ((edgesVisible() || facesVisible()) && dmTinNew(getNameChar()) != 0) {
            int pointCount = 0, faceLength = 0;
            std::vector<double> points;
            std::vector<int> faces;
            dmGetPoints(&pointCount, points, &faceLength, faces);
            // Every face "3 i j k" with its corners among the points; the
            // drawing indexes the points with them.
            bool wellFormed = faceLength % 4 == 0 && faces.size() >= static_cast<std::size_t>(faceLength);
            for (int i = 0; wellFormed && i < faceLength; i += 4)
                wellFormed = faces[i] == 3 && faces[i + 1] >= 0 && faces[i + 1] < pointCount && faces[i + 2] >= 0 &&
                             faces[i + 2] < pointCount && faces[i + 3] >= 0 && faces[i + 3] < pointCount;
            // The bar: the points moved into the model, then the faces
            // coloured, a share each by their count.
            const long work = static_cast<long>(pointCount) + faceLength / 4;
            // A small network is drawn before a window could be seen: one
            // flashed up for it would only swallow the taps that follow.
            if (work >= kFacesPerLook) {
                progress = std::make_unique<CProgressWnd>(
                    parent, CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)).GetString(), FALSE, TRUE);
                progress->SetText(CString(CLoadStr(IDS_SURFACE_DRAWING)).GetString());
                progress->SetRange(0, 100, 1);
                progress->PeekAndPump(FALSE);
            }
            std::vector<nvgraphics::Point3> shell;
            if (wellFormed && pointCount > 0 && faceLength > 0 && points.size() >= 3 * static_cast<std::size_t>(pointCount)) {
                shell.resize(static_cast<std::size_t>(pointCount));
                for (int i = 0; i < pointCount && look(i, work); ++i) {
                    double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
                    model.ShiftToModel(p);
                    shell[static_cast<std::size_t>(i)] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                          static_cast<float>(p[2])};
                }
            }
            std::vector<int> own;
            std::vector<std::array<int, 3>> edges;
            const bool coloured = app ? app->GetSurfaceColours() != 0 : true;
            if (going && !shell.empty() && coloured) {
                int colourCount = 0;
                std::vector<int> colours;
                dmGetFaceColorList(&colourCount, colours);
                const int scheme = app ? app->GetMapColourScheme() : 2;
                const int foreground = app ? app->GetMapForeground() : 0;
                const int background = app ? app->GetMapBackground() : 255;
                const bool edgesOnly = edgesVisible() && !facesVisible();
                // One pass over the faces, each coloured by its band; a face
                // the library gave no colour keeps the segment's.
                const int faceCount = faceLength / 4;
                const int usable = std::min({colourCount, static_cast<int>(colours.size()), faceCount});
                own.assign(static_cast<std::size_t>(faceCount), -1);
                if (edgesOnly)
                    edges.reserve(3 * static_cast<std::size_t>(usable));
                for (int f = 0; f < usable && look(pointCount + f, work); ++f) {
                    int c = colours[static_cast<std::size_t>(f)];
                    if (c < 0)
                        continue;
                    // Colours that would vanish on the background take the
                    // foreground's.
                    if ((scheme == 2 && (c == 7 || c == 255)) || c == background)
                        c = foreground;
                    own[static_cast<std::size_t>(f)] = c;
                    if (edgesOnly) {
                        const int a = faces[4 * f + 1], b = faces[4 * f + 2], d = faces[4 * f + 3];
                        edges.push_back({a, b, c});
                        edges.push_back({b, d, c});
                        edges.push_back({a, d, c});
                    }
                }
            }
            if (going && !shell.empty() && db.OpenSegmentByKey(segment)) {
                faces.resize(static_cast<std::size_t>(faceLength));
                const nvgraphics::Key key = db.InsertShell(shell, faces);
                setTINKey(static_cast<long>(key));
                if (key != nvgraphics::kNoKey && coloured) {
                    db.SetShellFaceColours(key, std::move(own));
                    if (!edges.empty())
                        db.SetShellEdgeColours(key, edges);
                }
                db.CloseSegment();
                changed = 1;
            }
        }
        if (going && linesVisible() && db.OpenSegmentByKey(segment)) {
            const nvgraphics::Key contours = db.OpenSegment("contours");
            setContourKey(static_cast<long>(contours));
            if (contours != nvgraphics::kNoKey) {
                dmSetContourSink([&db](double, const double* p, int count) {
                    if (count < 2 || !p)
                        return;
                    std::vector<nvgraphics::Point3> line(static_cast<std::size_t>(count));
                    for (int i = 0; i < count; ++i)
                        line[static_cast<std::size_t>(i)] = {static_cast<float>(p[3 * i]),
                                                             static_cast<float>(p[3 * i + 1]),
                                                             static_cast<float>(p[3 * i + 2])};
                    db.InsertPolyline(line);
                });
                dmContour(getNameChar(), 0, model.GetOriginX(), model.GetOriginY(), model.GetOriginZ(), 0);
                dmSetContourSink(nullptr);
                db.CloseSegment();
            }
            db.CloseSegment();
            changed = 1;
        }
    }
    if (progress)
        going = progress->KeepAlive() != FALSE && going;
    if (!going) {
        // Stopped: what was drawn before goes with what was begun.
        DeleteDisplay();
        RedrawMap();
        return 0;
    }
    m_drawn = m_built;
    if (changed)
        RedrawMap();
    return 1;
}

int SurfaceKV::BuildFromPoints(CWnd* parent)
{
    // Taken before the points are read: a change during the build leaves
    // the surface stale.
    const Sources from = CurrentSources();
    CProgressWnd progress(parent, CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)).GetString(), FALSE, TRUE);
    const char* name = getNameChar();
    dmClearSurface(name);
    dmAddListStart(name);
    CgPointsKV* group = TheLXDoc().GetActivePoints();
    const int count = group ? static_cast<int>(group->GetPointCollection().GetCount()) : 0;
    if (count > 0) {
        progress.SetText(CString(CLoadStr(IDS_SURFACE_ADDING_POINTS)).GetString());
        progress.SetRange(0, (count + 99) / 100, 1);
    }
    // The group's order of each point the list took, to name the merged.
    std::vector<int> handed;
    if (group) {
        handed.reserve(static_cast<std::size_t>(count));
        int seen = 0;
        for (const auto& [key, point] : group->GetPointCollection()) {
            if (++seen % 100 == 0) {
                progress.StepIt();
                if (!Going(progress)) {
                    dmAddListEnd();
                    return 0;
                }
            }
            if (!point)
                continue;
            const int attribute =
                point->hasValue_DTMAttribute() ? point->getDTMAttribute() : int(EnumDTMAttributeType::null);
            if (attribute == EnumDTMAttributeType::donotinclude)
                continue;
            if (attribute == EnumDTMAttributeType::determinebyfeature || attribute == EnumDTMAttributeType::null) {
                const FeatureControl* feature = point->GetFeature();
                if (feature && feature->slot4 != 0)
                    continue;
            }
            Pnt p;
            point->getPnt(&p);
            // A point without a plan position or an elevation is no ground.
            if (p.Is2d() || p.easting == kUnset || p.northing == kUnset)
                continue;
            if (dmAddListPnt(p.easting, p.northing, p.elevation))
                handed.push_back(seen);
        }
    }
    dmAddListEnd();
    std::vector<dmCoincidentPoint> merged;
    dmGetCoincidentPoints(name, merged);
    std::map<int, CString> names;  // by the group's order
    for (const dmCoincidentPoint& m : merged)
        for (int i : {m.point, m.kept})
            names[handed[static_cast<std::size_t>(i)]];
    if (!names.empty()) {
        int seen = 0;
        for (const auto& [key, point] : group->GetPointCollection())
            if (auto it = names.find(++seen); it != names.end())
                it->second = key;
    }
    TakeMerged(merged, [&](int i) { return names[handed[static_cast<std::size_t>(i)]]; });
    if (count > 0) {
        progress.StepIt();
        if (!Going(progress))
            return 0;
    }

    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CFigures* figures = doc ? doc->GetFigures() : nullptr;
    const int figureCount = figures ? figures->GetFigureCount() : 0;
    if (figureCount > 0) {
        dmAddBrkListStart_multiple(name, kBreakListCount);
        progress.SetText(CString(CLoadStr(IDS_SURFACE_ADDING_BREAKLINES)).GetString());
        progress.SetRange(0, (figureCount + 9) / 10, 1);
        progress.SetPos(0);
        NDCModel& model = CgPointsKV::DrawingModel();
        BreakLineMode breakLines(model);
        int seen = 0;
        for (FigInfo* figure = figures->GetFirstFigure(); figure && seen < kMaxFigures; figure = figure->next) {
            if (++seen % 10 == 0) {
                progress.StepIt();
                if (!Going(progress)) {
                    dmAddBrkListEnd_multiple();
                    return 0;
                }
            }
            if (figure->fc && figure->fc->slot4 != 0)
                continue;
            FigureBreakLines(model, figure);
        }
        dmAddBrkListEnd_multiple();
    }
    m_built = from;
    return 1;
}

int SurfaceKV::BuildFromDefinition(CWnd* parent, int preserveTin)
{
    Definition* definition = getDefinition();
    if (!definition)
        return 0;
    // A background layer's surfaces are not kept in memory: their points
    // are read from the file for the build and dropped again afterwards.
    struct Unload {
        SurfaceKV* surface = nullptr;
        ~Unload()
        {
            if (surface)
                surface->CacheUnload();
        }
    } unload;
    if (!definition->isLoadedCache()) {
        definition->CacheLoad();
        unload.surface = this;
        const CString file = TheLXDoc().GetLandXMLFile();
        if (!file.IsEmpty()) {
            LandXML reader;
            // Read and told before: only the points are fetched again.
            reader.SetQuiet(true);
            reader.Import(file, &TheLXDoc(), nullptr);
        }
        // The reader may have replaced the definition.
        definition = getDefinition();
        if (!definition || !definition->isLoadedCache())
            return 0;
    }

    CProgressWnd progress(parent, CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)).GetString(), FALSE, TRUE);
    progress.SetText(CString(CLoadStr(IDS_SURFACE_ADDING_POINTS)).GetString());
    progress.SetRange(0, 102, 1);
    const char* name = getNameChar();
    dmClearSurface(name);
    dmAddListStart(name);
    LXPnts* pnts = definition->getPnts();
    if (!pnts) {
        dmAddListEnd();
        return 0;
    }
    const int n = static_cast<int>(pnts->getP().GetCount());
    const int every = std::max(1, n / 100);
    std::unique_ptr<CSurfaceXmlLogic> logic;
    if (preserveTin)
        logic = std::make_unique<CSurfaceXmlLogic>();
    int added = 0;
    std::vector<int> handed;  // the id of each point the list took
    handed.reserve(static_cast<std::size_t>(n));
    if (pnts->PListStart()) {
        int id = 0;
        double northing = 0, easting = 0, elevation = kUnset;
        while (added < n && (elevation = kUnset, pnts->GetNextP(id, northing, easting, elevation))) {
            if (added % every == 0) {
                progress.StepIt();
                if (!Going(progress)) {
                    dmAddListEnd();
                    return 0;
                }
            }
            if (dmAddListPnt(easting, northing, elevation))
                handed.push_back(id);
            if (logic)
                logic->AddPoint(id, easting, northing, elevation);
            ++added;
        }
    }
    dmAddListEnd();
    HandFaces(*definition, *pnts, name);
    std::vector<dmCoincidentPoint> merged;
    dmGetCoincidentPoints(name, merged);
    TakeMerged(merged, [&handed](int i) {
        CString id;
        id.Format(L"%d", handed[static_cast<std::size_t>(i)]);
        return id;
    });
    // The boundaries cut the network last, once every edge the file's faces
    // force is in: a vertex where a boundary crosses an edge then takes the
    // elevation of the surface there.
    struct Cut {
        const std::vector<Boundary>& boundaries;
        const char* name;
        ~Cut() { HandBoundaries(boundaries, name); }
    } cut{m_boundaries, name};
    if (!logic)
        return 1;

    progress.Clear();
    progress.SetText(CString(CLoadStr(IDS_SURFACE_MATCHING)).GetString());
    progress.SetRange(0, 4, 1);
    dmCallTri();
    // The arrays hold exactly the points handed over: the library refuses
    // an answer that would not fit them.
    std::vector<double> x(static_cast<std::size_t>(added)), y(x.size()), z(x.size());
    std::vector<unsigned long> ringList, ringEnds(x.size());
    int libraryCount = 0;
    if (!dmGetPointsCurrentSurface(added, &libraryCount, x.data(), y.data(), z.data(), ringList, ringEnds.data()))
        return 1;
    if (!logic->MatchLibraryPoints(libraryCount, x.data(), y.data(), z.data()))
        return 1;
    progress.StepIt();
    if (!Going(progress) || !logic->AddTriangulationEdges(libraryCount, ringList, ringEnds.data(), &progress))
        return 1;
    progress.StepIt();
    if (!Going(progress))
        return 1;
    const int missing = logic->CollectMissingEdges(definition, &progress);
    progress.StepIt();
    if (missing <= 0 || !Going(progress))
        return 1;

    CKestrovaApp* app = App();
    if (missing > kAskAboveEdges && (!app || app->GetWaitCursorCount() == 0)) {
        CPrompt prompt{CString(CLoadStr(IDS_SURFACE_PRESERVE_TITLE))};
        if (prompt.AskYesNo(CString(CLoadStr(IDS_SURFACE_PRESERVE_ASK)), 1) != 1)
            return 1;
    }
    dmAddBrkListStart_multiple(name, kBreakListCount);
    CString text;
    text.Format(CString(CLoadStr(IDS_SURFACE_ADDING_EDGE)).GetString(), 1, missing);
    progress.SetText(text.GetString());
    progress.SetRange(0, missing, 100);
    for (int j = 0; j < missing; ++j) {
        const CLinePtr* edge = logic->GetMissingEdge(j);
        dmAddBrkListPnt_multiple(1, edge->first->x, edge->first->y, edge->first->z, kBreakListCount);
        dmAddBrkListPnt_multiple(0, edge->second->x, edge->second->y, edge->second->z, kBreakListCount);
        if ((j + 1) % 100 == 0) {
            text.Format(CString(CLoadStr(IDS_SURFACE_ADDING_EDGE)).GetString(), j + 1, missing);
            progress.SetText(text.GetString());
            progress.StepIt();
            if (!Going(progress))
                break;
        }
    }
    text.Format(CString(CLoadStr(IDS_SURFACE_ADDING_EDGE)).GetString(), missing, missing);
    progress.SetText(text.GetString());
    dmAddBrkListEnd_multiple();
    return 1;
}

int SurfaceKV::PointsLeftOut()
{
    if (!getSurfaceLoaded())
        return 0;
    return std::max(0, dmGetPointsBelowMinZ(getNameChar()));
}

void SurfaceKV::TellLeftOut()
{
    const int count = PointsLeftOut();
    if (count == m_toldLeftOut)
        return;
    m_toldLeftOut = count;
    if (count == 0 || !AfxGetMainWnd())
        return;
    const CString lowest = Height(dmGetMinZ());
    CString text;
    if (count == 1)
        text.Format(CString(CLoadStr(IDS_SURFACE_LEFT_OUT_ONE)).GetString(), getName().GetString(), lowest.GetString());
    else
        text.Format(CString(CLoadStr(IDS_SURFACE_LEFT_OUT)).GetString(), count, getName().GetString(),
                    lowest.GetString());
    CPrompt prompt{CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)), 4};
    prompt.ShowMessage(text);
}

void SurfaceKV::TakeMerged(const std::vector<dmCoincidentPoint>& merged, const std::function<CString(int)>& nameOf)
{
    m_merged.clear();
    m_merged.reserve(merged.size());
    for (const dmCoincidentPoint& m : merged)
        m_merged.push_back({nameOf(m.point), nameOf(m.kept), m.elevation, m.keptElevation});
}

void SurfaceKV::TellMerged()
{
    if (m_merged == m_toldMerged)
        return;
    m_toldMerged = m_merged;
    if (m_merged.empty() || !AfxGetMainWnd())
        return;
    CString text = Formatted(IDS_SURFACE_MERGED, getName().GetString());
    for (std::size_t i = 0; i < m_merged.size() && i < kMergedNamed; ++i) {
        const MergedPoint& m = m_merged[i];
        CString line;
        line.Format(CString(CLoadStr(IDS_SURFACE_MERGED_POINT)).GetString(), m.name.GetString(),
                    Height(m.elevation).GetString(), m.keptName.GetString(), Height(m.keptElevation).GetString());
        text += L"\r\n" + line;
    }
    if (m_merged.size() > kMergedNamed)
        text += L"\r\n" + Formatted(IDS_SURFACE_MERGED_MORE, static_cast<int>(m_merged.size() - kMergedNamed));
    CPrompt prompt{CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)), 4};
    prompt.ShowMessage(text);
}

void SurfaceKV::GetStatisticsText(CString& text)
{
    text.Empty();
    if (!getSurfaceLoaded())
        return;
    double d[6] = {};
    unsigned long counts[3] = {};
    float f[6] = {};
    char built[256] = {};
    unsigned int mode = 0;
    if (dmGetStats(getNameChar(), &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &counts[0], &counts[1], &counts[2],
                   &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], built, static_cast<int>(sizeof built), &mode) == 0)
        return;
    built[sizeof built - 1] = '\0';
    CKestrovaApp* app = App();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    auto line = [&text](const CString& one) { text += one + L"\r\n"; };
    auto number = [](double value) {
        CString out;
        out.Format(L"%.3f", value);
        return out;
    };
    UINT id = IDS_SURFACE_STATS_FIRST;
    line(Formatted(id++, getName().GetString()));
    line(Formatted(id++, FromLibraryName(built).GetString()));
    for (double value : d) {
        CString out;
        if (utility)
            utility->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
        else
            out = number(value);
        line(Formatted(id++, out.GetString()));
    }
    for (unsigned long value : counts)
        line(Formatted(id++, static_cast<int>(value)));
    for (int i = 0; i < 6; ++i) {
        CString out;
        if (!utility)
            out = number(f[i]);
        else if (i < 2)
            utility->FormatAngle(out, f[i], 0, 0, 0, -1);
        else if (i < 4)
            utility->FormatArea(out, f[i], 0, 0);
        else
            utility->FormatVolume(out, f[i], 0, 0);
        line(Formatted(id++, out.GetString()));
    }
    // The library's model kind, in words: a bare number told the surveyor
    // nothing.
    line(Formatted(id, CString(CLoadStr(mode == 0 ? IDS_SURFACE_MODEL_NETWORK : IDS_SURFACE_MODEL_GRID)).GetString()));
    if (const int leftOut = PointsLeftOut(); leftOut > 0)
        line(Formatted(IDS_SURFACE_STATS_LEFT_OUT, leftOut));
    std::vector<dmCoincidentPoint> merged;
    if (const int count = dmGetCoincidentPoints(getNameChar(), merged); count > 0)
        line(Formatted(IDS_SURFACE_STATS_MERGED, count));
}

// --------------------------------------------------------------- SurfacesKV

SurfacesKV::SurfacesKV(Object* parent) : Surfaces(parent) {}

SurfacesKV::~SurfacesKV() { SurfacesCollectionKV::ForgetDrillTarget(this); }

void SurfacesKV::toXml(FStream& out)
{
    // A set of surfaces the program makes again from their sources (the
    // job's "User Surfaces") would be an empty Surfaces element, which the
    // schema refuses: it is not written.
    bool anyWritten = false;
    for (POSITION pos = m_surfaces.GetStartPosition(); pos && !anyWritten;) {
        CString name;
        SurfaceKV* surface = nullptr;
        m_surfaces.GetNextAssoc(pos, name, surface);
        anyWritten = surface && surface->getSourceType() != kSurfaceFromFile &&
                     surface->getSourceType() != kSurfaceFromPoints;
    }
    if (!anyWritten)
        return;
    xmlattr::startTag(out, L"Surfaces");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    writeState(out, hasValue_State(), getState());
    out.write(L">");
    m_surfaces.toXml(out);
    surfvolumes().toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Surfaces");
}

void SurfacesKV::CreateNDCSegment(const wchar_t* name)
{
    Object::CreateNDCSegment(name);
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    if (getNDCkey() != 0 && db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
        db.SetSelectability("off");
        db.CloseSegment();
    }
    setEdgesVisible();
    setFacesVisible();
}

int SurfacesKV::LoadSurfaceFile(const CString& path)
{
    std::vector<std::string> names;
    // The library knows a surface by its name less points and blanks: a
    // file's surface whose key another surface of the job has would take
    // that one's place in the library. It is held under a name of its own,
    // and the surveyor is told, as for a LandXML surface.
    std::vector<std::pair<CString, CString>> renamed;
    const auto holdAs = [this, &renamed, &path](const std::string& fileName) {
        const CString name = FromLibraryName(fileName);
        // The set's own surface of that name (or of the name an earlier read
        // gave it), read from a file: the file is read again and replaces it.
        const auto earlier = m_heldAs.find(name);
        const CString held = earlier != m_heldAs.end() ? earlier->second : name;
        SurfaceKV* same = nullptr;
        if (m_surfaces.Lookup(held, same) && same && same->getSourceType() == kSurfaceFromFile)
            return held == name ? std::string() : kv::wstring_to_ansi(held.GetString());
        const CString own = SurfaceKV::NameWithOwnKey(name, nullptr, SurfaceKV::FileIdentity(path, name));
        if (own == name)
            return std::string();
        renamed.emplace_back(name, own);
        m_heldAs[name] = own;
        return kv::wstring_to_ansi(own.GetString());
    };
    if (!dmReadDmb(path.ToUtf8().c_str(), names, holdAs))
        return 0;
    if (!renamed.empty() && AfxGetMainWnd()) {
        CString text = CString(CLoadStr(IDS_SURFACES_RENAMED));
        for (const auto& [was, now] : renamed) {
            CString line;
            line.Format(CString(CLoadStr(IDS_SURFACE_RENAMED)).GetString(), was.GetString(), now.GetString());
            text += L"\r\n" + line;
        }
        CPrompt prompt{CString(CLoadStr(IDS_SURFACE_BUILD_TITLE)), 4};
        prompt.ShowMessage(text);
    }
    m_renamed = renamed;
    for (const std::string& libraryName : names) {
        if (libraryName == "." || libraryName == "DOT")
            continue;
        const CString name = FromLibraryName(libraryName);
        SurfaceKV* surface = nullptr;
        if (m_surfaces.Lookup(name, surface) && surface) {
            // The surface of that name is the one the file just replaced in
            // the library: it is kept (deleting it would clear the library's
            // new surface of the same name) and drawn afresh.
            surface->setSurfaceLoaded(false);
            surface->BuildDisplay();
        } else {
            surface = new SurfaceKV(this);
            surface->setName(name);
            surface->setSourceType(kSurfaceFromFile);
            surface->CreateNDCSegment(name.GetString());
            m_surfaces.SetAt(name, surface);
        }
        surface->setSourceType(kSurfaceFromFile);
        surface->setNDC();
        surface->setVisible();
    }
    return 1;
}

// ----------------------------------------------------- SurfacesCollectionKV

void SurfacesCollectionKV::RemoveSurfacesOfKind(int kind)
{
    RemoveSurfacesIf([kind](const SurfaceKV& surface) { return surface.getSourceType() == kind; });
}

std::vector<SurfaceKV*> SurfacesCollectionKV::AllSurfaces() const
{
    std::vector<SurfaceKV*> all;
    for (Surfaces* set : AllSets())
        if (auto* kvSet = dynamic_cast<SurfacesKV*>(set))
            for (POSITION pos = kvSet->surfaces().GetStartPosition(); pos;) {
                CString name;
                SurfaceKV* surface = nullptr;
                kvSet->surfaces().GetNextAssoc(pos, name, surface);
                if (surface)
                    all.push_back(surface);
            }
    return all;
}

std::vector<Surfaces*> SurfacesCollectionKV::AllSets() const
{
    std::vector<Surfaces*> sets;
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        GetNextAssoc(pos, key, set);
        if (set)
            sets.push_back(set);
    }
    return sets;
}

void SurfacesCollectionKV::RemoveSurfacesReadSince(const std::vector<SurfaceKV*>& before,
                                                   const std::vector<Surfaces*>& setsBefore)
{
    RemoveSurfacesIf([&before](const SurfaceKV& surface) {
        return surface.getSourceType() == kSurfaceFromLandXML &&
               std::find(before.begin(), before.end(), &surface) == before.end();
    });
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        GetNextAssoc(pos, key, set);
        auto* kvSet = dynamic_cast<SurfacesKV*>(set);
        if (!kvSet || !kvSet->surfaces().IsEmpty() ||
            std::find(setsBefore.begin(), setsBefore.end(), set) != setsBefore.end())
            continue;
        RemoveKey(key);
        deleteSegment(kvSet);
        delete kvSet;
        // The map changed under the walk: start it again.
        pos = GetStartPosition();
    }
}

template <class Doomed>
void SurfacesCollectionKV::RemoveSurfacesIf(Doomed isDoomed)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    for (POSITION pos = GetStartPosition(); pos;) {
        CString key;
        Surfaces* set = nullptr;
        GetNextAssoc(pos, key, set);
        auto* kvSet = dynamic_cast<SurfacesKV*>(set);
        if (!kvSet)
            continue;
        SurfaceCollectionKV& surfaces = kvSet->surfaces();
        std::vector<CString> doomed;
        for (POSITION inner = surfaces.GetStartPosition(); inner;) {
            CString name;
            SurfaceKV* surface = nullptr;
            surfaces.GetNextAssoc(inner, name, surface);
            if (surface && isDoomed(*surface))
                doomed.push_back(name);
        }
        // The others keep their place in their own set.
        for (const CString& name : doomed) {
            SurfaceKV* surface = nullptr;
            if (!surfaces.Lookup(name, surface))
                continue;
            surfaces.RemoveKey(name);
            // Staking against a surface that is gone would read freed memory.
            if (app && app->GetActiveSurface() == surface) {
                app->ClearActiveSurface();
                app->GetStkManager()->m_stakeToSurface = 0;
            }
            deleteSegment(surface);
            // The destructor clears the surface's copy in the surface library.
            delete surface;
        }
    }
}

SurfacesKV* SurfacesCollectionKV::LoadSurfaceFile(const CString& path)
{
    const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    const CString key = slash >= 0 ? path.Mid(slash + 1) : path;
    Surfaces* held = nullptr;
    SurfacesKV* set = nullptr;
    bool made = false;
    if (Lookup(key, held) && held) {
        set = dynamic_cast<SurfacesKV*>(held);
        // A plain set of that name cannot hold the file's surfaces.
        if (!set)
            return nullptr;
    } else {
        set = new SurfacesKV(this);
        made = true;
        set->setName(key);
        SetAt(key, set);
        set->CreateNDCSegment(key.GetString());
        set->setCache();
        set->setNDC();
        set->setVisible();
    }
    if (set->LoadSurfaceFile(path))
        return set;
    // Only a set this call made goes: one that was there before may be what
    // the staking surface points into.
    if (made) {
        RemoveKey(key);
        deleteSegment(set);
        delete set;
    }
    return nullptr;
}

int SurfacesCollectionKV::OnGridClick(CGridCtrl* grid, int row, int col)
{
    if (g_drillTarget)
        return g_drillTarget->OnGridClick(grid, row, col);
    if (!grid)
        return 0;
    auto* object = reinterpret_cast<Object*>(grid->GetItemData(row, 0));
    if (!object)
        return 0;
    g_drillTarget = object;
    return 1;
}

Object* SurfacesCollectionKV::GetDrillTarget() { return g_drillTarget; }

void SurfacesCollectionKV::ForgetDrillTarget(const Object* object)
{
    if (object && g_drillTarget == object)
        g_drillTarget = nullptr;
}
