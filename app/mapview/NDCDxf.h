// Reads an ASCII DXF drawing into the job's background layers: one layer
// object per DXF layer, and the layer's points, lines, polylines, arcs and
// texts drawn into its segment with their exact coordinates kept, so that
// the surveyor can pick them into the job.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "nvgraphics/GraphicsDatabase.h"

class AutomapCollectionKV;
class CEdFcfDoc;
class CFigures;
class CgPointsKV;
class CProgressWnd;
class DXFCollectionKV;
class DXFObjectKV;
class NDCModel;
class SurfacesCollectionKV;

class NDCDxf {
public:
    // Files larger than this are refused (bytes).
    static constexpr long long kMaxFileBytes = 256LL << 20;
    // Vertices of one polyline taken at most; the rest are dropped.
    static constexpr int kMaxVertices = 1 << 20;

    // layers: the collection the layers go into (owns this reader).
    explicit NDCDxf(DXFCollectionKV* layers);

    // Reads the file: every layer of the layer table (and every other layer
    // an entity names) through DXFCollectionKV::AddLayer, the entities into
    // their layer's segment, then each layer's colour and visibility. 1 when
    // read (a file cut short keeps what it held); 0 with the reason in
    // GetLastError for a file that cannot be opened, is binary, too large
    // or damaged (what was read before the damage stays), and 0 with no
    // reason when the surveyor stopped the read with the Cancel of its
    // progress window (nothing of the file stays).
    int ReadFile(const CString& path);
    // ReadFile into the given drawing model (the job's when null); errors,
    // when given, receives the reason of a failed read.
    int Read(NDCModel* model, const CString& path, CString* errors);
    const CString& GetLastError() const { return m_error; }
    // What the last ReadFile drew, and the entities it passed over.
    int GetEntityCount() const { return m_entities; }
    int GetSkippedCount() const { return m_skipped; }
    bool WasCancelled() const { return m_cancelled; }

    // A text's first kind of control code replaced ("%%d" degree, "%%c"
    // diameter, "%%p" plus-minus; over- and underline codes removed).
    static CString ReplaceControlCodes(const CString& text);
    // Layers a drawing may bring (the table fails beyond).
    static constexpr int kMaxLayers = 499;

    // ---- Writing the job as an ASCII DXF drawing.

    // What Write takes from the job; the plain Write fills it from the
    // application (the active point group, the figures, the feature-code
    // list, the automap list, the surfaces, the drawing model's origin and
    // the spline setting). Null parts are left out.
    struct Sources {
        CgPointsKV* points = nullptr;
        CFigures* figures = nullptr;
        CEdFcfDoc* codes = nullptr;
        AutomapCollectionKV* automap = nullptr;
        SurfacesCollectionKV* surfaces = nullptr;
        double origin[3] = {0, 0, 0};  // the drawing model's origin (job units)
        int splineResolution = 10;
    };
    struct Options {
        int points = 0, lines = 0, contours = 0;
        int id = 0, elevation = 0, description = 0, note = 0;
        CString idLayer = L"PNT_ID", elevationLayer = L"PNT_ELEV", descriptionLayer = L"PNT_DESC",
                noteLayer = L"PNT_NOTE";
        // Written as typed when it is a positive number; otherwise the
        // number it starts with, else 0.2 (job units).
        CString textHeight = L"0.2";
    };

    // Writes the job to path (through a temporary file in the same folder,
    // renamed into place once complete): points with their label texts,
    // figures as 3D polylines, the shown surfaces' contours. Null or empty
    // layer names and a null height text keep the defaults. 1 written; 0 when the file could not
    // be created or written (a file already there is left as it was).
    int Write(const CString& path, int lines, int points, int id, const CString* idLayer, int elevation,
              const CString* elevationLayer, int description, const CString* descriptionLayer, int note,
              const CString* noteLayer, const CString* textHeight, int contours);
    int Write(const CString& path, const Options& options, const Sources& sources);
    // One VERTEX of the open file: the layer and line colour of the point's
    // description taken as a code, the point's coordinates (job units) and
    // the vertex flags.
    void WriteVertex(const Pnt& point, int flags);
    // The code's layer; "DEFAULT" for an empty or unknown code or one
    // without a layer.
    CString LayerOfCode(const CString& code) const;
    // The code's point and line colours (colour indices); 0 for an unknown
    // code; an empty code gives the no-code entry's.
    int PointColourOfCode(const CString& code) const;
    int LineColourOfCode(const CString& code) const;
    // Points the last Write left out for want of a plan position.
    int GetSkippedPoints() const { return m_skippedPoints; }
    // The last Write was stopped by its Cancel or the end of the session:
    // nothing was kept.
    bool WriteStopped() const { return m_writeStopped; }

private:
    void Put(std::string_view bytes);
    void PutText(const CString& text);
    void PutReal(double value, int decimals = 6);
    void PutInt(int value);
    void WriteLayer(const CString& name);
    void WritePoints(const Options& options, CgPointsKV& points);
    void WriteFigures(CFigures& figures, int splineResolution);
    void WriteContours(SurfacesCollectionKV& surfaces, const double* origin);
    // The progress window's steps: messages are handled so that the window
    // paints. false once its Cancel (or the end of the session) stopped the
    // writing.
    bool Pump();

    struct Pair {
        int code = 0;
        std::string value;
        int line = 0;  // of the group code, from 1
    };
    struct LayerEntry {
        CString name;
        int colour = 7;
        int flags = 0;
    };

    // Splits the text into group pairs; false (with the error) when a group
    // code does not read.
    bool Tokenise(const std::string& text);
    void ReadLayerTable(std::size_t& at);
    void ReadEntities(std::size_t& at, bool draw);
    // The entity's pairs from at (its 0 pair) to the next 0 pair.
    std::vector<const Pair*> Entity(std::size_t& at) const;
    DXFObjectKV* Layer(const CString& name);
    // A name or text of the drawing in its own encoding.
    CString Text(const std::string& bytes) const;
    void Draw(const std::string& kind, const std::vector<const Pair*>& pairs, std::size_t& at);
    // Into the open segment, job coordinates: the arc counter-clockwise
    // from start to end (degrees from the x axis); none for a sweep below
    // 0.1 degree or a radius below 0.0001.
    nvgraphics::Key DrawArc(double cx, double cy, double z, double radius, double start, double end);
    // The arc of a polyline segment a-b (x, y, z) with its bulge.
    nvgraphics::Key DrawBulge(const double* a, const double* b, double bulge);
    // A vertex list (x, y, z each, job coordinates) with a bulge per vertex:
    // straight runs as polylines, bulged segments as arcs. Items drawn.
    int DrawVertices(std::vector<double>& points, const std::vector<double>& bulges);
    // Removes the layers this read made (after a failed read).
    void RemoveLayersOfThisRead();
    // Shows the read's progress (percent) and keeps its window alive; false
    // once the surveyor stopped the read.
    bool KeepReading(int percent);
    // The model the running read draws into.
    NDCModel& Model() const;
    NDCModel* m_model = nullptr;

    DXFCollectionKV* m_layers;
    CString m_path;
    CString m_error;
    std::vector<Pair> m_pairs;
    std::vector<LayerEntry> m_table;
    std::set<std::wstring> m_made;  // layers this read made
    bool m_utf8 = false;
    bool m_sawEof = false;
    bool m_tableFull = false;
    int m_entities = 0;
    int m_skipped = 0;
    // While writing.
    std::FILE* m_file = nullptr;
    CEdFcfDoc* m_codes = nullptr;
    bool m_writeFailed = false;
    bool m_writeStopped = false;
    int m_skippedPoints = 0;
    CProgressWnd* m_progress = nullptr;
    // While reading: its progress window, the file's size in bytes, and
    // whether the surveyor stopped it.
    CProgressWnd* m_reading = nullptr;
    std::size_t m_fileBytes = 0;
    bool m_cancelled = false;
};
