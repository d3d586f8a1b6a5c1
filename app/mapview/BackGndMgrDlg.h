// The background layer manager: the map's background layers (the project's
// own data, DXF files, one LandXML file, pictures placed by world files), the
// list the project settings file remembers them by.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

// One layer record of the manager's tree.
class RecTree {
public:
    virtual ~RecTree() = default;
    int kind = 0;
    CString label;
    // Full path of a file layer (the text "Database" for the project data).
    CString path;
    int visible = 1;
    // The configuration the layer was restored with, kept until its loader
    // takes it apart.
    CString conf;
};

// The plan extents of what the map shows (world coordinates); valid 0 while
// nothing has extents.
struct BackgroundExtents {
    double maxNorth = -3.4028234663852886e+38;
    double minNorth = 3.4028234663852886e+38;
    double minEast = 3.4028234663852886e+38;
    double maxEast = -3.4028234663852886e+38;
    int valid = 0;
};

class CBackGndMgrDlg : public CXGDialog {
public:
    enum LayerKind {
        LayerKindDxfRoot = 0,
        LayerKindImageRoot = 1,
        LayerKindProjectRoot = 2,
        LayerKindLandXmlRoot = 3,
        LayerKindDxfFile = 4,
        LayerKindImage = 5,
        LayerKindDatabase = 6,
        LayerKindLandXmlFile = 7,
        LayerKindDxfLayer = 8,
        LayerKindDatabaseLayer = 9,
        LayerKindLandXmlGroup = 10,
    };
    static constexpr UINT IDD = 2851;
    // The project settings file keeps at most this many layers.
    static constexpr int kMaxLayers = 50;

    CBackGndMgrDlg();
    ~CBackGndMgrDlg() override;

    // Shows the manager modeless (refresh: its layers redrawn first); with
    // addFile the surveyor then picks a file of kind (1 DXF, 2 LandXML, 3
    // images) to add as a layer.
    void ShowManager(int refresh, int addFile, int kind);
    // Removes every background layer.
    void RemoveAllLayers();
    // Adds the layer a project settings entry names: "Database" the project's
    // points, "dxf", "xml" (LandXML), "jpg" or "tif" (picture with world
    // file) by the extension; other names add nothing. A name with an
    // extension and no folder is taken from the project folder.
    void AddLayerFromFile(const CString& file, const CString& conf);
    void RestoreLayer(const CString& file, const CString& conf) { AddLayerFromFile(file, conf); }
    // The file of the n-th file layer (relative to the project folder when
    // it lies there); empty when there is none.
    CString GetLayerFile(int index) const;
    // The configuration of the n-th file layer; empty when none.
    CString GetLayerConf(int index) const;
    // The first LandXML layer's file; empty when none.
    CString GetLandXmlFile() const;
    int GetLayerCount() const;
    // The extents of the visible background layers together with the map
    // view's "orientation" and "target" segments; a single point is not an
    // extent (valid 0).
    void GetExtents(BackgroundExtents& out);
    // Widens the layer extents by the segment's box (model coordinates,
    // the drawing model's origin added back).
    void AddSegmentExtents(int key);

    // The text after the last separator.
    static CString GetFileName(const CString& path);
    // Field n of a configuration as a number; -1 when empty, missing or not
    // a number.
    static int GetConfValue(const CString& conf, int n);

private:
    const RecTree* FileLayer(int index) const;
    static bool IsFileLayer(int kind) { return kind >= LayerKindDxfFile && kind <= LayerKindLandXmlFile; }

    std::vector<std::unique_ptr<RecTree>> m_layers;
    // What the visible layers cover.
    BackgroundExtents m_extents;
};
