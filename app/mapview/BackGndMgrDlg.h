// The background layer manager: the map's background layers (the project's
// own data, DXF files, one LandXML file, pictures placed by world files), the
// list the project settings file remembers them by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "framework/commonctrls.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CBtn.h"

class CPelPointCollection;
class DXFObjectKV;
class Object;
class Units;

// One layer record of the manager's tree.
class RecTree {
public:
    virtual ~RecTree() = default;
    int kind = 0;
    // The record's item in the manager's tree (null while the window is
    // not there) and the picture it shows there (0 hidden, 1 shown, 2 partly
    // shown, 3 root).
    HTREEITEM item = nullptr;
    int image = 0;
    CString label;
    // Full path of a file layer (the text "Database" for the project data).
    CString path;
    int visible = 1;
    // The configuration the layer was restored with, kept until its loader
    // takes it apart.
    CString conf;

    // ---- A DXF file (kind 4): its text shown; a DXF layer (kind 8): the
    // job's layer object (not owned).
    int textShown = 1;
    DXFObjectKV* dxfObject = nullptr;
    // A LandXML group (kind 10): the job collection it shows (not owned).
    Object* collection = nullptr;

    // ---- A picture layer.
    // Percentage 0 to 100 (stored with the layer; 100 when added).
    int percent = 100;
    // Picture size, pixels.
    int width = 0, height = 0;
    // Easting and northing of the picture's outer upper-left and lower-right
    // corners, job units, world coordinates.
    Pnt upperLeft, lowerRight;
    // The raster: red, green, blue a pixel, rows from the top.
    std::vector<std::uint8_t> pixels;
    // Names of the raster, the texture and the shell segment ("image%d",
    // "texture%d", "shell%d").
    std::string imageName, textureName, shellName;
};

// The six numbers of a picture's world file (metres): a, d easting and
// northing change per pixel column; b, e per pixel row; c, f the outer
// upper-left corner.
struct WorldFile {
    double a = 0, d = 0, b = 0, e = 0, c = 0, f = 0;
    // The map position (metres) of a pixel position (column, row from the
    // top; whole pixels at their outer corner).
    void Position(double column, double row, double& east, double& north) const
    {
        east = a * column + b * row + c;
        north = d * column + e * row + f;
    }
};

// The box of the visible backgrounds, world coordinates (job units).
struct BackgroundExtents {
    double maxNorth = -3.4028234663852886e+38, minNorth = 3.4028234663852886e+38;
    double minEast = 3.4028234663852886e+38, maxEast = -3.4028234663852886e+38;
    int valid = 0;
};

// True when a and b differ by less than tolerance, strictly: a tolerance of
// 0 never holds, and a difference of exactly the tolerance is unequal.
bool IsEqualTol(const double& a, const double& b, double tolerance);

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
    enum : int { IDC_BG_PROPERTIES = 1151, IDC_BG_REMOVE = 1157, IDC_BG_ADD = 1190, IDC_BG_TREE = 1375 };
    enum : int { kImageHidden = 0, kImageShown = 1, kImagePartly = 2, kImageRoot = 3 };
    // The project settings file keeps at most this many layers.
    static constexpr int kMaxLayers = 50;

    CBackGndMgrDlg();
    ~CBackGndMgrDlg() override;

    // Shows the manager modeless (refresh: its layers redrawn first); with
    // addFile the surveyor then picks a file of kind (1 DXF, 2 LandXML, 3
    // images) to add as a layer.
    int ShowManager(int show, int openAdd, int fileType);
    // The file chooser of the add button and the import menu (file type 1
    // DXF, 2 LandXML, 3 pictures, else all four; filterIndex chooses the
    // first filter of the last); 1 when a loader ran for the chosen file.
    int AddFile(int fileType, int filterIndex);
    // 1 when no layer has exactly this path (letter case counts); else the
    // surveyor is told and 0.
    int CheckNotLoaded(const CString& path);
    // Saves the project settings and hides the manager.
    void CloseManager();
    // The project-data layers follow the job's automap list: a layer for
    // each feature-code layer name that has graphics (letter case ignored).
    void RefreshDatabaseLayers();
    // The stored hidden project-data layers (comma-separated names).
    void RestoreDatabaseLayers(const CString& conf);
    // After the job was exported to a LandXML file of another name: that
    // file becomes the LandXML layer (its points stored) and the project
    // settings remember it.
    void ReplaceLandXmlFile(const CString& path);
    // What a tap on a record's tree picture does; then ApplyVisibility.
    void TapImage(RecTree* record);
    // The roots, the project-data node and its default layer, made once.
    void BuildRootItems();

    CTreeCtrl& GetTree() { return m_tree; }
    RecTree* RecordOf(HTREEITEM item) const;
    // The first record of that kind and label (any label when empty).
    RecTree* FindRecord(int kind, const CString& label = CString()) const;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Removes every background layer, with what it drew on the map: a
    // project that closes takes its backgrounds with it.
    void RemoveAllLayers();
    // Re-creates the layer a project settings entry names: "Database" the
    // project data's hidden layers, "dxf", "xml" (LandXML, its points not
    // stored again), "jpg" or "tif" (picture with world file) by the
    // extension; other names add nothing. A name with an extension and no
    // folder is taken from the project folder. A file that is missing keeps
    // its entry unloaded.
    void RestoreLayer(const CString& file, const CString& conf);
    // The file of the n-th file layer (relative to the project folder when
    // it lies there); empty when there is none.
    CString GetLayerFile(int index) const;
    // The configuration of the n-th file layer; empty when none.
    CString GetLayerConf(int index) const;
    // The first LandXML layer's file; empty when none.
    CString GetLandXmlFile() const;
    int GetLayerCount() const;

    // The text after the last separator.
    static CString GetFileName(const CString& path);

    // ---- DXF files.
    // Reads the drawing into the job's DXF layers and lists its layers
    // (sorted by name) under the file; conf: the stored "text shown,
    // hidden layer, ..." of a restore. A read that fails shows the reader's
    // reason and lists nothing.
    void AddDxfFile(const CString& path, const CString& conf);
    // The file's text flag onto each of its layers.
    void ApplyDxfTextFlag(RecTree* file);
    // Takes a DXF file and its layers out of the list; the layers drop
    // their graphics but stay in the job's DXF collection.
    void RemoveDxfFile(RecTree* file);

    // ---- LandXML files.
    // Reads the file into the job (unless skipRead) and lists it with its
    // groups "Points", "Chains", "Alignments" and "Parcels"; storePoints 1
    // also stores its PelXML points as job points under new identifiers.
    // One LandXML file at a time. A declined unit question takes out what
    // this read added to the alignments and lists nothing.
    void AddLandXmlFile(const CString& path, const CString& conf, int skipRead, int storePoints);
    // 1 when every PelXML point was stored (or storing is off); 0 at the
    // first that could not be, those before it kept.
    int StoreLandXmlPoints(CPelPointCollection* points, int enabled);
    // Clears the faces, edges and lines display flags of every surface.
    void HideSurfaceFaces();
    // 1 to read on: the file names no unit system, or its length unit
    // matches the job's; otherwise 0, told: nothing of the file would be
    // converted.
    int CheckLandXmlUnits(Units& units);
    // Whether a file's metres per length unit matches the job's length unit
    // code (1 metre, 2 and 3 international foot, 4 and 5 US survey foot);
    // any other code never matches.
    static bool LandXmlScaleMatches(double metresPerUnit, int jobUnit);

    // ---- Pictures placed by world files.
    // Adds a picture layer (extension "jpg" or "tif", lower case); conf
    // empty: chosen by the surveyor (refused while a picture is loaded),
    // else the stored configuration of a restore (visible, percent).
    void AddImageFile(const CString& path, const CString& extension, const CString& conf);
    // Reads the world file and the picture into the record and puts the
    // textured quadrilateral into the model; false (with a message) when the
    // world file or the picture cannot be read or the picture is too large.
    bool LoadImageFile(const CString& path, const CString& extension, RecTree* record);
    // Removes a picture layer: its texture, its shell segment and its raster.
    void RemoveImageLayer(RecTree* record);
    // Takes a picture layer's shell segment and texture out of the model.
    void DropPictureGraphics(const RecTree& record);
    int CountImageLayers() const;
    // The world file beside a picture: "jgw" for "jpg", "tfw" for "tif"; for
    // any other extension the path without its last three characters.
    static CString WorldFileName(const CString& picture);
    // The six numbers; false when the file cannot be opened or holds fewer.
    static bool ReadWorldFile(const CString& path, WorldFile& out, bool* opened = nullptr);
    // Shows or hides each layer's graphics as its record says and gathers
    // the extents of what is shown; redraws.
    void ApplyVisibility();
    void GetExtents(BackgroundExtents& out);
    // Merges a graphics segment's box into the extents.
    void AddSegmentExtents(nvgraphics::Key key);
    // The record of a picture root, made on first need.
    RecTree* ImageRoot();
    // The root record of a kind (0 to 3), made on first need.
    RecTree* Root(int kind);
    // The last message a loader gave (also shown to the surveyor).
    const CString& GetLastMessage() const { return m_lastMessage; }
    // Records in insertion order, roots included.
    const std::vector<std::unique_ptr<RecTree>>& Layers() const { return m_layers; }
    // Field n of a configuration as a number; -1 when empty, missing or not
    // a number.
    static int GetConfValue(const CString& conf, int n);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnProperties();
    afx_msg void OnClickTree(NMHDR* header, LRESULT* result);
    afx_msg void OnDblClickTree(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    const RecTree* FileLayer(int index) const;
    // The tree shows the records: items made again in the roots' order,
    // the selection kept.
    void SyncTree();
    void Layout();
    // Takes out every record of the path (file and children), tree items
    // first.
    void RemoveRecordsOf(const CString& path, int fileKind, int childKind);
    void Tell(UINT message);
    // The project-data step of ApplyVisibility.
    void ApplyDatabaseVisibility();
    // The hidden project-data layers as the settings file keeps them.
    CString DatabaseConf(const RecTree& database) const;
    static bool IsFileLayer(int kind) { return kind >= LayerKindDxfFile && kind <= LayerKindLandXmlFile; }

    // A loader's message: remembered and shown in the program's message box.
    void Message(const CString& text);
    // An entry of the project settings whose file is not there now.
    void KeepMissingLayer(int kind, const CString& path, const CString& conf);

    CBtn m_btnProperties, m_btnRemove, m_btnAdd;
    CTreeCtrl m_tree;
    CImageList m_images;
    int m_treeBuilt = 0;
    std::vector<std::unique_ptr<RecTree>> m_layers;
    int m_imageCount = 0;
    BackgroundExtents m_extents;
    CString m_lastMessage;
};
