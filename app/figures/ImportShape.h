// The shapefile importer: reads a shapefile's main file (".shp") and its
// attribute table (".dbf") field by field and turns the shapes into job
// points, polyline and polygon vertices joined into linework figures.
// Follows the ESRI Shapefile Technical Description (July 1998).
#pragma once

#include <cstdio>
#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"

class CKestrovaDoc;
class CProgressWnd;
class FeatureControl;
class FigInfo;

// One column of the attribute table.
class CShapeDBFRecordInfo {
public:
    virtual ~CShapeDBFRecordInfo() = default;
    CString fieldName;
    CString fieldType;
    int fieldLength = 0;  // bytes
};

class CImportShape {
public:
    CImportShape();
    virtual ~CImportShape();

    // 1 when the shapes were read (also after a cancel in the progress
    // window) with the summary in message; 0 with the reason in error.
    int Import(const CString& path, CString* message, CString* error, CProgressWnd* progress);

    // The name messages use for a shape type; "NULL SHAPE" for unknown ones.
    static CString ShapeTypeName(int type);
    // 1 for the eight types that are imported.
    static int IsImportedType(int type);
    // 1 for every type the format defines.
    static int IsKnownType(int type);

    int GetShapeType() const { return m_shapeType; }
    const double* GetBounds() const { return m_bounds; }
    int GetTableRecordCount() const { return m_tableRecords; }

    // Largest count of vertices or parts a record may claim before it is
    // refused as damaged.
    static constexpr int kMaxCount = 10000000;

protected:
    // The column the surveyor picks: its index, -1 for none, -2 when the
    // column dialog was cancelled. Tests override it.
    virtual int ChooseColumn(const std::vector<CShapeDBFRecordInfo*>& columns);
    // The layer's ".prj" names another coordinate system than the
    // project's (text says which): 1 to import its coordinates as they
    // are, 0 to import nothing.
    virtual int ConfirmOtherSystem(const CString& text);

private:
    void Reset();
    // 1 when that many bytes are left in the main file: a count no file
    // could hold is refused before anything is made for it.
    int Fits(long long bytes) const;
    int ReadHeader(FILE* file);
    // The content length of the next record (16-bit words); 0 at the end
    // or when the surveyor cancelled.
    int ReadRecordHeader(FILE* file, int* contentWords, CProgressWnd* progress);
    int ReadShapeRecord(FILE* file, const CString& text, FeatureControl* code, int* recordType);
    int ReadPoint(FILE* file, int type, const CString& text);
    int ReadPoly(FILE* file, int type, const CString& text, FeatureControl* code, bool polygon);
    int ReadMultiPoint(FILE* file, int type, const CString& text);
    int StoreShapePoint(double x, double y, double z, const CString& text, FeatureControl* code, FigInfo** figure);
    // Reads the table's header and column descriptors; 0 when that fails.
    int ReadTableHeader(FILE* file, std::vector<CShapeDBFRecordInfo*>& columns);
    // The chosen column's value of the next record; 0 at the end.
    int ReadTableRecord(FILE* file, const std::vector<CShapeDBFRecordInfo*>& columns, int chosen, CString& value);
    // Adds the codes made for the shapes' texts to the project's automap list.
    static void AppendCodes(CKestrovaDoc* doc, const std::vector<FeatureControl*>& codes);

    int m_shapeType = 0;
    int m_fileCode = 0;
    int m_version = 0;
    double m_bounds[8];
    long m_mainRead = 0;
    long m_fileSize = 0;
    long m_lastProgress = 0;
    long m_tableRead = 0;
    int m_tableRecords = 0;
    int m_points = 0;
    // Points stored with their text cut to what the point table holds.
    int m_cut = 0;
    int m_cancelled = 0;
    CString m_nextName;
    // The record being read (from 1), and those left out for coordinates
    // that are not finite numbers.
    int m_record = 0;
    std::vector<int> m_notFinite;
    // Whether the shape of the record being read was left out.
    bool m_leftOut = false;
    // Returns true (and notes the record) when a coordinate is no finite
    // number: the shape is left out whole.
    bool LeaveOutUnlessFinite(const std::vector<double>& xy, const std::vector<double>& z);
    // What the surveyor is asked when the layer's ".prj" names another
    // system than the project's, or the project has none; empty when it
    // names the project's or the layer has no ".prj".
    static CString OtherSystemText(const CString& shapePath);
};

// The attribute column chooser of the shapefile import.
class CImportShapeDlg : public CXGDialog {
    DECLARE_DYNAMIC(CImportShapeDlg)
public:
    enum { IDD = 3333 };
    enum : int { IDC_IS_TEXT = 821, IDC_IS_COLUMN = 2779 };

    explicit CImportShapeDlg(CWnd* pParent = nullptr);
    ~CImportShapeDlg() override;

    void Init(const std::vector<CShapeDBFRecordInfo*>* columns, const CString& shapeTypeName);
    // The chosen column's index, -1 for none.
    int GetSelectedField() const { return m_nSelected - 1; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    const std::vector<CShapeDBFRecordInfo*>* m_pColumns = nullptr;
    int m_nSelected = 0;
    CString m_strTypeName;
    CComboEx m_combo;
};
