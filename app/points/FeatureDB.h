// The feature attribute definitions of a project (a ".fea" file): features,
// each with typed attributes whose values a point keeps in the feature's own
// table in the project folder.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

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
    CString name;
    CString fieldName;
    int kind = kText;
    // 0 optional, 1 required, 2 fixed at its default.
    int mode = 0;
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
    std::vector<structATTR> attributes;
};

class CFeatureDB {
public:
    // Characters of a definition line read at once.
    static constexpr int kMaxLine = 519;

    CFeatureDB();
    CFeatureDB(const CFeatureDB&) = delete;
    CFeatureDB& operator=(const CFeatureDB&) = delete;
    virtual ~CFeatureDB();

    // Reads the definition file: 1 when it was opened and read (also without
    // features), 0 when it cannot be opened.
    int LoadDefinitions(const CString& path);
    int Load(const CString& path) { return LoadDefinitions(path); }
    void Clear();
    int IsLoaded() const { return m_loaded; }

    int GetFeatureCount() const { return static_cast<int>(m_features.size()); }
    // A copy of the feature; an index outside the list gives an empty one.
    structFEAT GetFeature(int index) const;

    // The table field name for an attribute name: upper case, blanks as
    // '_', a leading digit and punctuation dropped, at most 10 characters.
    static CString MakeFieldName(const CString& name);
    // Field width of a numeric attribute's column (characters).
    static int NumericWidth(const structNUMERIC& numeric);

    // Writes the project's points (layer "CgPoints", on the point table) and
    // figures (layer "Figures", with its own table) as PointZ and PolyLineZ
    // shapefiles beside the project files, and tells the user where: 1 when
    // both layers were written.
    int ExportShapefiles();
    // The same into folder for the project name, without a message.
    static int WriteShapefiles(const CString& folder, const CString& projectName, class CSvPnts* store,
                               class CFigures* figures);

private:
    void AddAttributeLine(structFEAT& feature, const std::vector<CString>& columns);

    std::vector<structFEAT> m_features;
    int m_loaded = 0;
};
