// The LandXML reader: reads a LandXML file (the job file or any LandXML file
// loaded as a background layer or a surface source) into a job document
// through expat, creating or selecting the model object of each element and
// handing it the tag's attributes and text. Its element-name table gives
// every model element its type code.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <expat.h>

#include "core/CString.h"
#include "model/Object.h"

class Alignments;
class AlignmentKV;
class Center;
class CgPointKV;
class CgPointsKV;
class CircCurve;
class CoordGeom;
class CPelPoint;
class CProgressWnd;
class CrossSectKV;
class CrossSects;
class CrossSectSurfKV;
class CurveKV;
class Definition;
class End;
class F;
class Faces;
class GradeModelKV;
class GradeSurfaceKV;
class LineKV;
class LXDocKV;
class LXP;
class LXPnts;
class NDCModel;
class Metric;
class Imperial;
class ParaCurve;
class ParcelKV;
class ParcelsKV;
class PlanFeatureKV;
class PlanFeaturesKV;
class PntList2D;
class POI;
class ProfAlignKV;
class Profile;
class ProfSurf;
class PVIKV;
class Roadway;
class Roadways;
class SourceDataKV;
class ChainKV;
class SpiralKV;
class Start;
class SurfaceKV;
class SurfacesKV;
class Units;
class UnsymParaCurve;
class Zone;
class ZoneCutFill;
class ZonesKV;
class ZoneSlope;
class ZoneWidth;

class LandXML {
public:
    // Number of names in the element table; also the code of a name not in
    // it.
    static constexpr int kElementCount = 72;
    // Bytes handed to the parser at a time.
    static constexpr int kBlockSize = 8096;
    // Points filed in one run at most.
    static constexpr size_t kPointRun = 256;

    LandXML();
    LandXML(const LandXML&) = delete;
    LandXML& operator=(const LandXML&) = delete;
    ~LandXML();

    // Reads path into target; units (may be null) receives the file's unit
    // set. 1 when the file was read to its end; 0 when it could not be
    // opened or is not well-formed (told to the user; what was read before
    // the fault stays in the document).
    int Import(const CString& path, LXDocKV* target, Units* units);
    // The file loop; 1 read whole, 0 failed.
    int ReadFile(const CString& path);
    // The element's code: its index in the table, names compared without
    // regard to case; kElementCount when not in it.
    int LookupElement(const wchar_t* name) const;
    static int LookupElementName(const char* name);
    // The table's name of a code; null outside it.
    static const wchar_t* ElementName(int code);

    // A unit set read from a Metric (or, imperial, an Imperial) element's
    // attributes, as the reader makes one; the caller owns it.
    static Object* MakeUnitSet(bool imperial, const XML_Char** atts);

    // What the last read did not take into the job, one line each: elements
    // and attributes of roads and surfaces the program does not read (with
    // how often they stood in the file), and grade lines refused whole
    // because they cannot be read. Told after the read unless quiet.
    const std::vector<CString>& NotRead() const { return m_notReadLines; }
    // What the last read took as the road's own geometry gives it where the
    // file gives another value (a curve's length, a spiral's end, a
    // circular vertical curve's length), one line each; told with NotRead.
    const std::vector<CString>& Told() const { return m_told; }
    // A read again of a file already read and told (a surface's points
    // fetched for a build, the job file re-read before it is written):
    // nothing is told.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // The message of the last failure (empty after success).
    const CString& GetLastError() const { return m_error; }
    // The line of the file where the parser stopped; 0 after success.
    int GetErrorLine() const { return m_errorLine; }

private:
    static void XMLCALL StartHandler(void* user, const XML_Char* name, const XML_Char** atts);
    static void XMLCALL EndHandler(void* user, const XML_Char* name);
    static void XMLCALL TextHandler(void* user, const XML_Char* text, int length);

    void OnStart(const XML_Char* name, const XML_Char** atts);
    void OnEnd(const XML_Char* name);
    // A surface's boundary and its point list, which only a surface's
    // source data holds; true when the tag was one of them.
    bool OnBoundaryStart(const XML_Char* name, const XML_Char** atts);
    bool OnBoundaryEnd(const XML_Char* name);
    // LookupElementName, remembering the last tag: a job's tags come in
    // long runs of one name (a point, a face an element).
    int TagCode(const XML_Char* name);
    void Fail(const CString& message);
    void ProgressText(unsigned id);
    // Files the points read so far in the group they were read into. Runs
    // before anything but the next point is read, and at the file's end.
    void FileReadPoints();
    std::wstring Text() const;
    // A road or surface element, or an attribute of one, the reader does
    // not take (named once, counted).
    void NotTaken(const CString& what);
    void AttributeNotTaken(const XML_Char* element, const XML_Char* attribute);
    // Whether a road or surface holds the element being read.
    bool InDesign() const;
    // Names as not taken each attribute of the tag being read that its
    // element kind does not take (the reader's table of what each road and
    // surface element takes; names in any letter case). Nothing outside a
    // road or surface, or for a kind the table does not hold.
    void OtherAttributes(const XML_Char* element, const XML_Char** atts);
    // A grade line just read whole: refused (taken out of its profile and
    // named) when an element of it has no place or a circular curve cannot
    // be a curve; true when it stays.
    bool KeepGradeLine();
    // A grade line kept: each circular curve's length the file gives,
    // against the reach its radius and grades give it.
    void CheckGradeLine();
    // The road just read whole: each plan element that cannot be computed
    // or whose file's values its geometry does not bear out, named with its
    // station. A road with an element that cannot be computed and has no
    // length is refused (taken out and named): no station after it could be
    // placed. True when the road stays.
    bool CheckRoad();
    // Takes the road being read out of its group and deletes it.
    void RemoveRoad();
    // A face's "n" and "b" into the face being read; any other attribute but
    // "i" named as not taken.
    void ReadFaceAttributes(const XML_Char* element, const XML_Char** atts);
    // The coordinate system's children, as the file has them (UTF-8 XML).
    void CaptureStart(const XML_Char* name, const XML_Char** atts);
    void CaptureText();

    LXDocKV* m_doc = nullptr;
    Units* m_unitSink = nullptr;
    int m_code = kElementCount;
    std::string m_lastTag;
    int m_lastTagCode = kElementCount;
    // The codes of the elements open, outermost first.
    std::vector<int> m_open;
    // The element's text since the last start tag, as UTF-8.
    std::string m_text;
    std::FILE* m_file = nullptr;
    long long m_fileSize = 0;
    long long m_step = 0;
    long long m_threshold = 0;
    CProgressWnd* m_progress = nullptr;
    CString m_error;
    int m_errorLine = 0;
    // Surfaces read under another name than the file's (as read, as kept).
    std::vector<std::pair<CString, CString>> m_renamedSurfaces;
    // What was not taken (element or attribute, how often), in the order
    // first met, and the lines told.
    std::vector<std::pair<CString, int>> m_notTaken;
    std::vector<CString> m_refused;
    std::vector<CString> m_notReadLines;
    std::vector<CString> m_told;
    bool m_quiet = false;
    // The file's root's namespace declarations (name, value), which the
    // coordinate system's children may use.
    std::vector<std::pair<std::string, std::string>> m_rootNamespaces;
    // Inside the file's coordinate system: its children are kept as text.
    bool m_inCoordinateSystem = false;
    std::string m_coordinateSystemContent;
    // The grade line being read was made by this read (and is checked at
    // its end) and its key in its profile.
    bool m_profAlignFresh = false;
    CString m_profAlignKey;
    CircCurve* m_circCurve = nullptr;
    int m_pointCounter = 0;

    // The current object of each kind.
    Alignments* m_alignments = nullptr;
    AlignmentKV* m_alignment = nullptr;
    Definition* m_definition = nullptr;
    Faces* m_faces = nullptr;
    F* m_face = nullptr;
    LXPnts* m_pnts = nullptr;
    LXP* m_p = nullptr;
    CgPointsKV* m_cgPoints = nullptr;
    std::unique_ptr<CgPointKV> m_cgPoint;
    // Points read but not yet filed in their group, which takes them in
    // runs (see FileReadPoints).
    std::vector<std::unique_ptr<CgPointKV>> m_readPoints;
    CgPointsKV* m_readPointsGroup = nullptr;
    // The drawing model the open group's markers go through, looked up at
    // its first marker.
    NDCModel* m_pointModel = nullptr;
    SurfacesKV* m_surfaces = nullptr;
    SurfaceKV* m_surface = nullptr;
    SourceDataKV* m_sourceData = nullptr;
    // A boundary of the current surface's source data is being read, and
    // its point list (2 or 3 numbers a point; 0 outside one).
    bool m_inBoundary = false;
    int m_boundaryListNumbers = 0;
    ChainKV* m_chain = nullptr;
    Start* m_start = nullptr;
    End* m_end = nullptr;
    Center* m_center = nullptr;
    POI* m_pi = nullptr;
    SpiralKV* m_spiral = nullptr;
    CurveKV* m_curve = nullptr;
    LineKV* m_line = nullptr;
    CoordGeom* m_coordGeom = nullptr;
    GradeModelKV* m_gradeModel = nullptr;
    GradeSurfaceKV* m_gradeSurface = nullptr;
    ZonesKV* m_zones = nullptr;
    Zone* m_zone = nullptr;
    PntList2D* m_pntList2D = nullptr;
    PlanFeaturesKV* m_planFeatures = nullptr;
    PlanFeatureKV* m_planFeature = nullptr;
    Roadways* m_roadways = nullptr;
    Roadway* m_roadway = nullptr;
    Profile* m_profile = nullptr;
    ProfAlignKV* m_profAlign = nullptr;
    ProfSurf* m_profSurf = nullptr;
    PVIKV* m_pvi = nullptr;
    ParaCurve* m_paraCurve = nullptr;
    UnsymParaCurve* m_unsymParaCurve = nullptr;
    CrossSects* m_crossSects = nullptr;
    CrossSectKV* m_crossSect = nullptr;
    CrossSectSurfKV* m_crossSectSurf = nullptr;
    ParcelsKV* m_parcels = nullptr;
    ParcelKV* m_parcel = nullptr;
    Units* m_units = nullptr;
    std::unique_ptr<CPelPoint> m_pelPoint;
};
