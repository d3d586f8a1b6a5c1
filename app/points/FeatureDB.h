// The feature attribute definitions of a project (a ".fea" file): features,
// each with typed attributes whose values a point keeps in the feature's own
// xBase table in the project folder, one row per point keyed by "NAME"; and
// the shapefile export of the points, the figures and the point features.
#pragma once

#include <string>

#include <memory>
#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"

class CComboEx;
class Code4;
class FigInfo;
class SegmentPnt;
struct DATA4;
struct FIELD4;
struct FIELD4INFO;

struct structNUMERIC {
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;
    double defaultValue = 0.0;
    double value = 0.0;
};

struct structTEXT {
    int maxLength = 0;  // characters
    CString defaultValue;
    CString value;
};

struct structMENU {
    CString text;
    int isDefault = 0;
    int selected = 0;
};

struct structBOOL {
    int defaultValue = 0;
    int value = 0;
};

struct structATTR {
    enum Kind { kNumeric = 0, kText = 1, kMenu = 2, kLogical = 3 };
    enum Mode { kOptional = 0, kRequired = 1, kFixed = 2 };
    CString name;
    CString fieldName;
    int kind = kText;
    int mode = kOptional;
    structNUMERIC numeric;
    structTEXT text;
    std::vector<structMENU> menu;
    structBOOL logical;
};

struct structFEAT {
    // Shapefile shape types.
    enum Shape { kPoint = 11, kLine = 13, kArea = 15 };
    CString name;
    // Names the feature's table.
    CString label;
    int shapeType = kPoint;
    // Shared by every copy of the feature, so values entered through a copy
    // are the feature's; null for a layer that has no attribute list.
    std::shared_ptr<std::vector<structATTR>> attributes;
    // The feature's table while an operation has it open.
    DATA4* table = nullptr;

    int AttributeCount() const { return attributes ? static_cast<int>(attributes->size()) : 0; }
};

class CProgressWnd;
class CSvPnts;

class CFeatureDB {
public:
    // Characters of a definition line read at once.
    static constexpr int kMaxLine = 519;
    // Bytes of a text handed to the engine, its closing zero included.
    static constexpr int kTextBuffer = 1000;
    // Degrees between two vertices of an exported arc.
    static constexpr double kArcStep = 6.0;
    // Marks of the current feature besides a feature index.
    enum { kNoFeature = -1, kCancelled = -2 };

    CFeatureDB();
    CFeatureDB(const CFeatureDB&) = delete;
    CFeatureDB& operator=(const CFeatureDB&) = delete;
    virtual ~CFeatureDB();

    // Reads the definition file: 1 when it was opened and read (also without
    // features), 0 when it cannot be opened. Lines it has to pass over are
    // kept for ReportSkippedLines.
    int LoadDefinitions(const CString& path);
    void Clear();
    int IsLoaded() const { return m_loaded; }
    // Line numbers (from 1) of the definition file that were passed over: a
    // marker out of sequence, an attribute line of no known kind, a line
    // outside a feature.
    const std::vector<int>& GetSkippedLines() const { return m_skippedLines; }
    // Names the lines passed over in one message; nothing when there were
    // none.
    void ReportSkippedLines() const;

    int GetFeatureCount() const { return static_cast<int>(m_features.size()); }
    // A copy of the feature, sharing its attributes; an index outside the
    // list gives one without name, label and attributes.
    structFEAT GetFeature(int index) const;

    // The attribute dialog's feature list: the no-feature entry and every
    // feature; selects the feature the match text names (1), else the
    // current or the previous feature (0).
    int FillFeatureCombo(CComboEx* combo);
    // The feature chosen for the edited point: an index, kNoFeature or
    // kCancelled; the attribute dialog sets it.
    int GetCurrentFeature() const { return m_current; }
    void SetCurrentFeature(int index) { m_current = index; }
    // The feature whose table holds the edited point's row; kNoFeature.
    int GetPreviousFeature() const { return m_previous; }

    // The point edit dialog's steps: forget the last point; run the
    // attribute dialog for a point (mode 1 an existing point, whose row is
    // looked up; 0 a new one, whose description chooses the feature); make
    // the tables agree with the choice once the point is stored.
    void ResetPointState();
    void EditPointAttributes(int mode, const CString& pointId, const CString& matchText);
    void StorePointAttributes(const CString& pointId);

    // Table operations on a feature record; the caller keeps the record (its
    // table handle) until it is closed. 1 on success.
    int OpenTable(structFEAT& feature);
    int CreateTable(structFEAT& feature);
    void CloseTable(structFEAT& feature);
    // The point's row into the current record buffer; 0 when a field is
    // missing or of another type.
    int FillRow(structFEAT& feature, const CString& pointId);
    int AppendRow(structFEAT& feature, const CString& pointId);
    // Rewrites the row found for the point; a row that cannot be filled
    // whole is discarded, so no half row reaches the file.
    int UpdateRow(structFEAT& feature, const CString& pointId);
    int DeleteRow(structFEAT& feature);
    // The current record into the feature's values.
    int ReadRow(structFEAT& feature);
    // Looks the point's row up in every feature's table: the feature becomes
    // the previous feature, the row's values the held values.
    bool FindPoint(const CString& pointId);

    // Writes the project's points ("CgPoints") as the PointZ shapefile
    // pointFile (".shp", ".shx", ".dbf" and the system's ".prj"), its figures
    // ("Figures") as "<name>_PolyLine" and each point feature as
    // "<name>_<label>" beside it, and names the layers written and not
    // written in one message. Every table written is the export's own; a
    // name that would reach one of the project's tables is refused.
    // A progress window with Cancel follows every record; a cancelled export
    // (or one the end of the session stopped) leaves no half-written layer.
    void ExportShapefiles(const CString& pointFile);
    // The points' layer alone: a row and a PointZ shape per point of the
    // store, in the point table's record order, in one pass, written as
    // base ".dbf", ".shp", ".shx" (and ".prj" with the system's wkt). Each
    // file appears only whole; the answer is why it was not written (empty
    // when it was). *count gets the rows written.
    CString WritePointLayer(const CString& base, CSvPnts* store, const std::string& wkt, CProgressWnd* progress,
                            long* count = nullptr);
    // Why an export under that main file's name is refused (one of its
    // tables would be one of the project's own); empty when it may be
    // used.
    CString RefusedShapefileName(const CString& pointFile);
    // Chords of the arc whose middle node this is, at step degrees each; 0
    // for a node that is no arc or lacks a neighbour. Leaves the arc in the
    // arc state.
    int CountArcChords(const SegmentPnt* node, double step);
    // Easting, northing and elevation (job units) of the arc's interior
    // vertex j (from 0); untouched unless j < chords - 1.
    void GetArcVertex(const SegmentPnt* node, int j, double step, double* easting, double* northing,
                      double* elevation);

    // The line through a figure as exports write it: every node at its
    // place, an arc's middle node (its centre or its point on the arc)
    // replaced by the arc's interior vertices at kArcStep; nodes without
    // plan coordinates are left out.
    std::vector<Pnt> FigureVertices(const FigInfo* figure);

    // The table field name for an attribute name: upper case, blanks as
    // '_', a leading digit and punctuation dropped, at most 10 characters.
    static CString MakeFieldName(const CString& name);
    // Field width of a numeric attribute's column (characters).
    static int NumericWidth(const structNUMERIC& numeric);

private:
    // Takes one definition line; false when it had to be passed over.
    bool AddAttributeLine(structFEAT& feature, const std::vector<CString>& columns);
    // The text as the engine takes it (one byte per character) in the text
    // buffer; null when it does not fit.
    const char* NarrowText(const CString& text);
    static CString WidenText(const char* bytes, int length);
    CString TablePath(const structFEAT& feature) const;
    DATA4* CreateExportTable(const CString& path, const FIELD4INFO* fields);
    // The attribute's field in the table when it has the type the
    // attribute's kind needs; null otherwise.
    FIELD4* AttributeField(DATA4* data, const structATTR& attr);
    // The table's row of the remembered record, checked to be the point's
    // row (tables are packed on every open): 1 when current.
    int GoToRememberedRow(structFEAT& feature);
    void ReportNotSaved(const CString& pointId) const;

    Code4* m_code = nullptr;
    std::vector<structFEAT> m_features;
    int m_loaded = 0;
    int m_previous = kNoFeature;
    int m_current = kNoFeature;
    long m_rowNumber = 0;
    // The identifier the found row holds.
    CString m_rowName;
    CString m_pointId;
    CString m_match;
    char m_text[kTextBuffer] = {};
    std::vector<int> m_skippedLines;

    // The arc of the last CountArcChords: direction (1 clockwise, -1
    // counter-clockwise, 0 none), azimuths and sweep in degrees.
    int m_arcDirection = 0;
    double m_arcStartAzimuth = 0.0;
    double m_arcEndAzimuth = 0.0;
    double m_arcSweep = 0.0;
    Pnt m_arcCentre;
    Pnt m_arcStart;
    Pnt m_arcEnd;
};
