// The DXF export.
#include "app/points/DlgExportDXF.h"

#include <cstdio>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/FeatureDB.h"
#include "app/points/PointTableWalk.h"
#include "app/points/TemporaryExport.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT kTitle = 21295;
constexpr UINT kOkCaption = 15025;
constexpr UINT kNotWritten = 21297;

// The group code and value pairs of a DXF file.
class DxfOut {
public:
    explicit DxfOut(FILE* file) : m_file(file) {}
    void Pair(int code, const CString& value)
    {
        const std::string bytes = kv::wstring_to_ansi(value.GetString());
        std::fprintf(m_file, "%3d\r\n%s\r\n", code, bytes.c_str());
    }
    void Pair(int code, double value) { std::fprintf(m_file, "%3d\r\n%.6f\r\n", code, value); }
    void Pair(int code, int value) { std::fprintf(m_file, "%3d\r\n%d\r\n", code, value); }
    void Point(const CString& layer, double x, double y, double z)
    {
        Pair(0, CString(L"POINT"));
        Pair(8, layer);
        Pair(10, x);
        Pair(20, y);
        Pair(30, z);
    }
    void Text(const CString& layer, double x, double y, double z, double height, const CString& text)
    {
        Pair(0, CString(L"TEXT"));
        Pair(8, layer);
        Pair(10, x);
        Pair(20, y);
        Pair(30, z);
        Pair(40, height);
        Pair(1, text);
    }

private:
    FILE* m_file;
};

double Z(double elevation) { return defined(elevation) ? elevation : 0.0; }

// A layer name as the drawing may hold it: no blanks, never empty.
CString LayerName(const CString& name, const wchar_t* fallback)
{
    CString layer = name;
    layer.Trim();
    layer.Replace(L" ", L"_");
    return layer.IsEmpty() ? CString(fallback) : layer;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgExportDXF, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgExportDXF, CXGDialog)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_POINTS, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_ID, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_ELEV, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_NOTE, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_DESC, OnOptionChanged)
END_MESSAGE_MAP()

CDlgExportDXF::CDlgExportDXF(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CDlgExportDXF::~CDlgExportDXF() = default;

void CDlgExportDXF::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    const int edits[] = {IDC_DX_ID_LAYER, IDC_DX_DESC_LAYER, IDC_DX_NOTE_LAYER, IDC_DX_ELEV_LAYER,
                         IDC_DX_TEXT_HEIGHT};
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, edits[i], m_edits[i]);
    DDX_Check(pDX, IDC_DX_POINTS, m_points);
    DDX_Check(pDX, IDC_DX_LINES, m_lines);
    DDX_Check(pDX, IDC_DX_CONTOURS, m_contours);
    DDX_Check(pDX, IDC_DX_ID, m_id);
    DDX_Check(pDX, IDC_DX_DESC, m_desc);
    DDX_Check(pDX, IDC_DX_NOTE, m_note);
    DDX_Check(pDX, IDC_DX_ELEV, m_elev);
    DDX_Text(pDX, IDC_DX_ID_LAYER, m_idLayer);
    DDX_Text(pDX, IDC_DX_DESC_LAYER, m_descLayer);
    DDX_Text(pDX, IDC_DX_NOTE_LAYER, m_noteLayer);
    DDX_Text(pDX, IDC_DX_ELEV_LAYER, m_elevLayer);
    DDX_Text(pDX, IDC_DX_TEXT_HEIGHT, m_textHeight);
}

BOOL CDlgExportDXF::OnInitDialog()
{
    SetOkButton(CString(CLoadStr(kOkCaption)));
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(kTitle)));
    SetHelpFile(L"dxf_export.htm");
    for (CEditEx& edit : m_edits)
        edit.SetLimitText(kMaxText);
    if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp())) {
        DXFExportSettings o;
        app->GetDXFExportSettings(o);
        m_points = o.points;
        m_lines = o.lines;
        m_contours = o.contours;
        m_id = o.id;
        m_idLayer = o.idLayer;
        m_desc = o.desc;
        m_descLayer = o.descLayer;
        m_note = o.note;
        m_noteLayer = o.noteLayer;
        m_elev = o.elev;
        m_elevLayer = o.elevLayer;
        m_textHeight.Format(L"%f", o.textHeight);
    }
    UpdateControls();
    return TRUE;
}

void CDlgExportDXF::UpdateControls()
{
    const BOOL points = m_points ? TRUE : FALSE;
    const struct {
        int check, edit, on;
    } labels[] = {{IDC_DX_ID, IDC_DX_ID_LAYER, m_id},
                  {IDC_DX_DESC, IDC_DX_DESC_LAYER, m_desc},
                  {IDC_DX_NOTE, IDC_DX_NOTE_LAYER, m_note},
                  {IDC_DX_ELEV, IDC_DX_ELEV_LAYER, m_elev}};
    bool anyLabel = false;
    for (const auto& l : labels) {
        if (CWnd* check = GetDlgItem(l.check))
            check->EnableWindow(points);
        if (CWnd* edit = GetDlgItem(l.edit))
            edit->EnableWindow(points && l.on ? TRUE : FALSE);
        anyLabel = anyLabel || l.on;
    }
    for (int id : {IDC_DX_TEXT_HEIGHT, IDC_DX_TEXT_HEIGHT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(points && anyLabel ? TRUE : FALSE);
    UpdateData(FALSE);
}

void CDlgExportDXF::OnOptionChanged()
{
    if (!UpdateData(TRUE))
        return;
    UpdateControls();
}

void CDlgExportDXF::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CFileBrowse browse;
    browse.SetTitle(GetAppTitle());
    browse.SetFlags(20);
    browse.SetFilter(L"*.dxf", L" AutoCAD Dxf (*.dxf)|*.dxf||");
    browse.SetFolder(m_strFolder);
    if (browse.DoModal() != 1)
        return;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    const int written = WriteDxf(browse.GetPathName(), m_lines, m_points, m_id, m_idLayer, m_elev, m_elevLayer, m_desc,
                                 m_descLayer, m_note, m_noteLayer, m_textHeight, m_contours,
                                 doc ? doc->GetPointStore() : nullptr, app ? app->GetFigures() : nullptr);
    if (written) {
        browse.ShowPathMessage();
    } else {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(CString(CLoadStr(kNotWritten)));
    }
    if (app) {
        DXFExportSettings o;
        o.points = m_points;
        o.lines = m_lines;
        o.contours = m_contours;
        o.id = m_id;
        o.idLayer = m_idLayer;
        o.desc = m_desc;
        o.descLayer = m_descLayer;
        o.note = m_note;
        o.noteLayer = m_noteLayer;
        o.elev = m_elev;
        o.elevLayer = m_elevLayer;
        o.textHeight = CSurveyUtility::ParseNumber(m_textHeight);
        app->SetDXFExportSettings(o);
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}

int CDlgExportDXF::WriteDxf(const CString& path, int lines, int points, int id, const CString& idLayer, int elev,
                            const CString& elevLayer, int desc, const CString& descLayer, int note,
                            const CString& noteLayer, const CString& textHeight, int /*contours*/, CSvPnts* store,
                            CFigures* figures)
{
    const CString temporary = path + L".tmp";
    FILE* file = _wfopen(temporary, L"wb");
    if (!file)
        return 0;
    // A height that is not a number gives labels of the default height.
    double height = CSurveyUtility::ParseNumber(textHeight);
    if (!(height > 0.0) || !defined(height))
        height = 0.2;
    DxfOut out(file);
    out.Pair(0, CString(L"SECTION"));
    out.Pair(2, CString(L"ENTITIES"));
    if (points) {
        ForEachTablePoint(store, false, [&](CgPointKV* point) {
            Pnt pnt;
            point->getPnt(&pnt);
            if (!defined(pnt.easting) || !defined(pnt.northing))
                return;
            const double x = pnt.easting, y = pnt.northing, z = Z(pnt.elevation);
            out.Point(L"POINTS", x, y, z);
            // Labels stack upwards from the point, one and a half text
            // heights apart.
            double dy = 0.0;
            auto label = [&](int on, const CString& layer, const wchar_t* fallback, const CString& text) {
                if (!on || text.IsEmpty())
                    return;
                out.Text(LayerName(layer, fallback), x + height, y + dy, z, height, text);
                dy += 1.5 * height;
            };
            label(id, idLayer, L"PNT_ID", pnt.GetIdTxt());
            label(desc, descLayer, L"PNT_DESC", pnt.GetDesc());
            label(note, noteLayer, L"PNT_NOTE", pnt.GetNote());
            CString elevation;
            if (defined(pnt.elevation))
                elevation.Format(L"%.3f", pnt.elevation);
            label(elev, elevLayer, L"PNT_ELEV", elevation);
        });
    }
    if (lines && figures) {
        CFeatureDB arcs;
        for (const FigInfo* figure = figures->GetFirstFigure(); figure; figure = figure->next) {
            const std::vector<Pnt> vertices = arcs.FigureVertices(figure);
            if (vertices.size() < 2)
                continue;
            CString layer = figure->fc && !figure->fc->code.IsEmpty() ? figure->fc->code : CString(L"LINES");
            out.Pair(0, CString(L"POLYLINE"));
            out.Pair(8, LayerName(layer, L"LINES"));
            out.Pair(66, 1);
            out.Pair(70, figure->closed ? 9 : 8);
            for (const Pnt& vertex : vertices) {
                out.Pair(0, CString(L"VERTEX"));
                out.Pair(8, LayerName(layer, L"LINES"));
                out.Pair(10, vertex.easting);
                out.Pair(20, vertex.northing);
                out.Pair(30, Z(vertex.elevation));
                out.Pair(70, 32);
            }
            out.Pair(0, CString(L"SEQEND"));
            out.Pair(8, LayerName(layer, L"LINES"));
        }
    }
    out.Pair(0, CString(L"ENDSEC"));
    out.Pair(0, CString(L"EOF"));
    return FinishTemporaryExport(file, temporary, path);
}
