// The DXF export.
#include "app/points/DlgExportDXF.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCDxf.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTitle = 21295;
constexpr UINT kOkCaption = 15025;
// Shown when the writer returns 0 and WriteStopped() is false; a stopped run gets kCancelled
// instead.
constexpr UINT kNotWritten = 21297;
constexpr UINT kCancelled = 16302;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgExportDXF, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgExportDXF, CXGDialog)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_POINTS, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_ID, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_ELEV, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_NOTE, OnOptionChanged)
ON_BN_CLICKED(CDlgExportDXF::IDC_DX_DESC, OnOptionChanged)
ON_EN_KILLFOCUS(CDlgExportDXF::IDC_DX_TEXT_HEIGHT, OnKillFocusTextHeight)
END_MESSAGE_MAP()

CDlgExportDXF::CDlgExportDXF(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CDlgExportDXF::~CDlgExportDXF() = default;

void CDlgExportDXF::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The count here, the loop bound and the size of m_edits must stay equal. A sixth text field
    // needs all three changed, or it misses the length limit set in OnInitDialog.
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
    // The height travels as text, so what was typed stays as it is until ReadTextHeight checks it.
    kv::entry::DDX_Entry(pDX, IDC_DX_TEXT_HEIGHT, m_textHeight);
}

BOOL CDlgExportDXF::OnInitDialog()
{
    SetOkButton(CString(CLoadStr(kOkCaption)));
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(kTitle)));
    SetHelpFile(L"dxf_export.htm");
    // DoDataExchange attaches these edits to their controls, so the limit has to follow the first
    // exchange.
    for (CEditEx& edit : m_edits)
        edit.SetLimitText(kMaxText);
    // Without the application object the header's defaults stand: points, lines and contours on,
    // all four labels off. OnOK saves the same fields, so a new option belongs in both places.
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
        // %f gives six decimals: 2.5 shows as 2.500000.
        m_textHeight.Format(L"%f", o.textHeight);
    }
    // Also puts the loaded values on screen, since UpdateControls ends with UpdateData(FALSE).
    UpdateControls();
    return TRUE;
}

// Works from the members, not the check boxes, and finally writes the members back to the
// controls. A caller reacting to user input must run UpdateData(TRUE) first, or what was typed is
// overwritten.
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
        // With points and only the note label on, the note's layer is open and the other three are
        // grey. With points off all four are grey, but the label flags keep their values for when
        // points come back on.
        if (CWnd* edit = GetDlgItem(l.edit))
            edit->EnableWindow(points && l.on ? TRUE : FALSE);
        anyLabel = anyLabel || l.on;
    }
    // One height serves all the labels, so any one of them opens it.
    for (int id : {IDC_DX_TEXT_HEIGHT, IDC_DX_TEXT_HEIGHT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(points && anyLabel ? TRUE : FALSE);
    UpdateData(FALSE);
}

void CDlgExportDXF::OnOptionChanged()
{
    // If the exchange fails the members may be half updated, so the controls are left alone.
    if (!UpdateData(TRUE))
        return;
    UpdateControls();
}

bool CDlgExportDXF::ReadTextHeight(double* height)
{
    // Read whole and above 0: "0,25" is no 0 to be drawn as some other
    // height. A field not in use (no labels) is not read.
    CWnd* field = GetDlgItem(IDC_DX_TEXT_HEIGHT);
    // UpdateControls decides whether the field is enabled. When it is not, *height stays
    // untouched, so callers set it beforehand.
    if (!field || !field->IsWindowEnabled())
        return true;
    kv::entry::NumberRules rules;
    rules.required = true;
    rules.positive = true;
    CString title;
    if (CWnd* label = GetDlgItem(IDC_DX_TEXT_HEIGHT_LABEL))
        label->GetWindowText(title);
    // The label's caption names the field in the refusal, without its colon.
    title.Remove(L':');
    if (!kv::entry::ReadNumber(field, title, height, rules))
        return false;
    // A height no drawing can show (1e-7) or one wider than any site is
    // refused with the range a label's height has.
    if (*height < 0.001 || *height > 1000.0) {
        // Both limits are accepted themselves. The texts repeat the numbers tested above, so
        // change them together.
        kv::entry::RefuseOutOfRange(field, title, L"0.001", L"1000");
        return false;
    }
    return true;
}

void CDlgExportDXF::OnKillFocusTextHeight()
{
    // Called for its refusal message alone; the value is dropped and OnOK checks again.
    double height = 0.0;
    ReadTextHeight(&height);
}

void CDlgExportDXF::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    double textHeight = 0.0;
    if (!ReadTextHeight(&textHeight))
        return;
    CFileBrowse browse;
    browse.SetTitle(GetAppTitle());
    browse.SetFlags(20);
    browse.SetFilter(L"*.dxf", L" AutoCAD Dxf (*.dxf)|*.dxf||");
    browse.SetFolder(m_strFolder);
    // Leaving the file chooser keeps this dialog open, with nothing written or saved.
    if (browse.DoModal() != 1)
        return;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    // The drawing is the map model's: the job's points, figures and shown
    // surfaces, with layers and colours from the feature codes.
    NDCDxf& writer = TheLXDoc().DXFLayers().Reader();
    // Lines come before points and elevation before description, unlike the order on the dialog.
    // The flags are all int, so a swapped pair would still compile.
    const int written = writer.Write(browse.GetPathName(), m_lines, m_points, m_id, &m_idLayer, m_elev, &m_elevLayer,
                                     m_desc, &m_descLayer, m_note, &m_noteLayer, &m_textHeight, m_contours);
    if (written) {
        browse.ShowPathMessage();
    } else {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(CString(CLoadStr(writer.WriteStopped() ? kCancelled : kNotWritten)));
    }
    // Reached after a failed or stopped write too: the options are kept and the dialog closes
    // either way.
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
        // The settings hold the height as a number, so the text is parsed back.
        CSurveyUtility::ParseNumber(m_textHeight, &o.textHeight);
        app->SetDXFExportSettings(o);
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}
