/*
 * Computes cut and fill between a surface and either a second surface or a fixed elevation, over
 * the whole or inside a boundary, and shows the result as a text report. RefreshSurfaceLists fills
 * the first list and ends in UpdateControls, which rebuilds the second list, the enabled states
 * and the drawn boundary from the current choices. The boundary points come from the surface tool
 * bar through ClearBoundary and AddBoundaryVertex and stay here while the dialog is hidden. OnOK
 * hands names, elevation and points to the surface library and leaves the dialog open; OnCancel
 * hides it and returns to the surface manager.
 */
#include "app/roads/SurfaceVolumeDlg.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/roads/RoadDialogAids.h"
#include "app/roads/SurfaceMgrDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/SurfacesKV.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "nvsurface/nvsurface.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::FormatLength;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 26645, IDS_COMPUTE = 26646, IDS_TOO_FEW = 26647;
constexpr UINT IDS_REPORT_SURFACE = 26648, IDS_REPORT_COMPARED = 26649, IDS_REPORT_ELEVATION = 26650;
constexpr UINT IDS_REPORT_CUT = 26651, IDS_REPORT_FILL = 26652, IDS_REPORT_NET = 26653, IDS_REPORT_DEPTH = 26654,
               IDS_REPORT_AREA = 26655;
constexpr UINT IDS_FAILED_BECAUSE = 29805, IDS_WHY_NOT_BUILT = 29806, IDS_WHY_NO_TRIANGLES = 29807,
               IDS_WHY_NO_OVERLAP = 29808, IDS_WHY_OUTSIDE_BOUNDARY = 29809, IDS_WHY_ELEVATION = 29810,
               IDS_WHY_BOUNDARY = 29811, IDS_WHY_ALL_BELOW = 29812;
constexpr const wchar_t* kHelp = L"Volume_Calculation.htm";

// Null when the list has no window, nothing is selected or the entry is not a SurfaceKV. The item
// data is a Surface pointer, so it has to be cast back to that type before the dynamic_cast.
SurfaceKV* SelectedSurface(CComboBox& list)
{
    const int index = list.m_hWnd ? list.GetCurSel() : -1;
    if (index < 0)
        return nullptr;
    return dynamic_cast<SurfaceKV*>(reinterpret_cast<Surface*>(list.GetItemData(index)));
}

// The text with this id has to be a format that takes exactly one string.
CString Part(UINT id, const CString& value)
{
    CString out;
    out.Format(CString(CLoadStr(id)).GetString(), value.GetString());
    return out;
}

// Why the library computed no volume, in words, with the surface it is
// about named as the surveyor knows it.
CString FailureText(SurfaceKV* first, SurfaceKV* second, bool boundary)
{
    // The library reports the surface by its narrow name, which is matched here, while the message
    // uses getName. Without a match the name stays empty and named stays null, which then counts
    // as no points left out.
    const std::string failed = dmVolFailedName();
    CString name;
    SurfaceKV* named = nullptr;
    for (SurfaceKV* s : {first, second})
        if (s && failed == s->getNameChar()) {
            name = s->getName();
            named = s;
        }
    auto with = [&name](UINT id) {
        CString out;
        out.Format(CString(CLoadStr(id)).GetString(), name.GetString());
        return out;
    };
    switch (dmGetVolumeFailure()) {
    case dmVolNoSurface:
        return with(IDS_WHY_NOT_BUILT);
    case dmVolNoNetwork:
        // Points that have an elevation yet lie below the lowest elevation
        // taken are the likelier cause: the surveyor is sent to the setting.
        if (const int leftOut = named ? named->PointsLeftOut() : 0; leftOut > 0) {
            // The arguments go in as name, count and lowest elevation, so the text has to take a
            // string, an integer and a string in that order.
            CString lowest = FormatLength(dmGetMinZ(), 0), out;
            out.Format(CString(CLoadStr(IDS_WHY_ALL_BELOW)).GetString(), name.GetString(), leftOut,
                       lowest.GetString());
            return out;
        }
        return with(IDS_WHY_NO_TRIANGLES);
    case dmVolNoOverlap:
        return CString(CLoadStr(boundary ? IDS_WHY_OUTSIDE_BOUNDARY : IDS_WHY_NO_OVERLAP));
    case dmVolBadElevation:
        return CString(CLoadStr(IDS_WHY_ELEVATION));
    // Failure codes without a case of their own share the boundary text.
    default:
        return CString(CLoadStr(IDS_WHY_BOUNDARY));
    }
}

void TellFailure(SurfaceKV* first, SurfaceKV* second, bool boundary)
{
    CString text;
    // The first surface is used without a test, so the caller must have one; the second may be
    // null, as it is in a comparison with an elevation.
    text.Format(CString(CLoadStr(IDS_FAILED_BECAUSE)).GetString(), first->getName().GetString(),
                FailureText(first, second, boundary).GetString());
    CPrompt prompt{CString(CLoadStr(IDS_TITLE)), 4};
    prompt.ShowMessage(text);
}

// The map drawn again over what the construction lines at these places
// (model units) span.
void RedrawMapAround(const std::vector<nvgraphics::Point3>& places)
{
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplayAround(places, true);
}

}  // namespace

IMPLEMENT_DYNAMIC(CSurfaceVolumeDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSurfaceVolumeDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CSurfaceVolumeDlg::IDC_SV_TO_SURFACE, UpdateControls)
ON_BN_CLICKED(CSurfaceVolumeDlg::IDC_SV_TO_ELEVATION, UpdateControls)
ON_CBN_SELCHANGE(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST, UpdateControls)
ON_BN_CLICKED(CSurfaceVolumeDlg::IDC_SV_USE_BOUNDARY, OnUseBoundary)
ON_EN_KILLFOCUS(CSurfaceVolumeDlg::IDC_SV_ELEVATION, OnElevationKillFocus)
ON_BN_CLICKED(CSurfaceVolumeDlg::IDC_SV_DEFINE_AREA, OnDefineArea)
END_MESSAGE_MAP()

CSurfaceVolumeDlg::CSurfaceVolumeDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CSurfaceVolumeDlg::~CSurfaceVolumeDlg() = default;

void CSurfaceVolumeDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The elevation takes part only once its box is subclassed, which OnInitDialog does after the
    // base class has run.
    if (m_elevationBox.m_hWnd)
        DDX_Text(pDX, IDC_SV_ELEVATION, m_elevationText);
    if (GetDlgItem(IDC_SV_USE_BOUNDARY))
        DDX_Check(pDX, IDC_SV_USE_BOUNDARY, m_useBoundary);
}

BOOL CSurfaceVolumeDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(kHelp);
    SetButtonLayout(1);
    SetOkButton(CString(CLoadStr(IDS_COMPUTE)));
    SetCancelButton(GetDefaultText2());
    CXGDialog::OnInitDialog();
    m_compare.SubclassDlgItem(IDC_SV_COMPARE_LIST, this);
    m_surfaces.SubclassDlgItem(IDC_SV_SURFACE_LIST, this);
    if (m_btnDefine.SubclassDlgItem(IDC_SV_DEFINE_AREA, this)) {
        m_btnDefine.Initialize(this, IDC_SV_DEFINE_AREA, 0, CString(), 0, 0, 1);
        m_btnDefine.SetWindowText(L"Define Volume Area");
    }
    if (m_elevationBox.SubclassDlgItem(IDC_SV_ELEVATION, this))
        m_elevationBox.Init(256, this);
    // The dialog starts on the comparison with an elevation, the one that needs no second surface.
    // The lists are still empty here; RefreshSurfaceLists fills them.
    roads::CheckRadio(*this, IDC_SV_TO_SURFACE, IDC_SV_TO_ELEVATION, IDC_SV_TO_ELEVATION);
    m_bLayoutDirty = 1;
    return TRUE;
}

void CSurfaceVolumeDlg::RefreshSurfaceLists()
{
    CSurfaceMgrDlg::FillSurfaceCombo(&m_surfaces);
    const int count = m_surfaces.m_hWnd ? m_surfaces.GetCount() : 0;
    if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd)
        ok->EnableWindow(count > 0);
    // A comparison between surfaces needs two of them. With one or none the choice is put back to
    // the elevation before its button is disabled, so it cannot stay checked while out of reach.
    if (CWnd* toSurface = GetDlgItem(IDC_SV_TO_SURFACE)) {
        if (count > 1) {
            toSurface->EnableWindow(TRUE);
        } else {
            roads::CheckRadio(*this, IDC_SV_TO_SURFACE, IDC_SV_TO_ELEVATION, IDC_SV_TO_ELEVATION);
            toSurface->EnableWindow(FALSE);
        }
    }
    UpdateControls();
}

void CSurfaceVolumeDlg::UpdateControls()
{
    // The list is filled anew each time because the first surface is deleted from it below. With
    // A, B and C built and A chosen, it holds B and C; when B is chosen next, A has to come back.
    CSurfaceMgrDlg::FillSurfaceCombo(&m_compare);
    // A surface is never compared with itself.
    if (SurfaceKV* first = SelectedSurface(m_surfaces)) {
        for (int i = 0; m_compare.m_hWnd && i < m_compare.GetCount(); ++i) {
            if (reinterpret_cast<Surface*>(m_compare.GetItemData(i)) == static_cast<Surface*>(first)) {
                // Noted before the deletion, since afterwards index i belongs to the next entry or
                // to none.
                const bool wasSelected = m_compare.GetCurSel() == i;
                m_compare.DeleteString(i);
                if (wasSelected)
                    m_compare.SetCurSel(-1);
                break;
            }
        }
        // When the selected entry was the one removed, or none was selected, the first remaining
        // one is taken, so a second surface is chosen whenever there is one.
        if (m_compare.m_hWnd && m_compare.GetCurSel() < 0 && m_compare.GetCount() > 0)
            m_compare.SetCurSel(0);
    }
    // The text is made again from m_elevation, so the UpdateData(FALSE) below replaces whatever
    // was typed but not accepted.
    m_elevationText = FormatLength(m_elevation, 0);
    const bool toSurface = IsDlgButtonChecked(IDC_SV_TO_SURFACE) == BST_CHECKED;
    if (m_compare.m_hWnd)
        m_compare.EnableWindow(toSurface);
    if (m_elevationBox.m_hWnd)
        m_elevationBox.EnableWindow(!toSurface);
    if (m_btnDefine.m_hWnd)
        m_btnDefine.EnableWindow(m_useBoundary ? TRUE : FALSE);
    // The argument tells whether to hide: an unticked box takes the lines off the map but leaves
    // the points in m_boundary for later.
    DrawBoundary(m_useBoundary ? 0 : 1);
    if (m_hWnd)
        UpdateData(FALSE);
}

void CSurfaceVolumeDlg::OnUseBoundary()
{
    // The tick has to reach m_useBoundary first, because UpdateControls goes by the member and
    // then writes it back to the control.
    UpdateData(TRUE);
    UpdateControls();
}

void CSurfaceVolumeDlg::OnElevationKillFocus()
{
    UpdateData(TRUE);
    double value = 0.0;
    // A refused entry keeps the elevation before it.
    if (roads::ReadLength(m_elevationText, 0, &value) && value != UNSET_VALUE)
        m_elevation = value;
    // Also run after a refusal, which puts the elevation still in force back into the box.
    UpdateControls();
}

void CSurfaceVolumeDlg::SelectActiveFromList()
{
    // With nothing selected this passes null to the application.
    if (CKestrovaApp* app = app_object())
        app->SetActiveSurface(SelectedSurface(m_surfaces));
}

void CSurfaceVolumeDlg::OnDefineArea()
{
    // The active surface is set before the map enters the surface mode. The dialog is only hidden,
    // so that the tool bar can fill its boundary and show it again.
    SelectActiveFromList();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ToggleSurfaceMode(1);
    HideModeless();
}

void CSurfaceVolumeDlg::ClearBoundary()
{
    m_boundary.clear();
    // The cursor goes back with the points, so a reading that was under way does not carry on in
    // the next boundary.
    m_cursor = 0;
}

void CSurfaceVolumeDlg::AddBoundaryVertex(const Pnt& vertex) { m_boundary.push_back(std::make_unique<Pnt>(vertex)); }

// Reads the boundary one point per call: a nonzero argument starts from the first, 0 goes on, and
// null marks the end. The point stays owned by m_boundary and is valid until ClearBoundary.
const Pnt* CSurfaceVolumeDlg::GetBoundaryVertex(int fromStart)
{
    if (fromStart)
        m_cursor = 0;
    if (m_cursor >= m_boundary.size())
        return nullptr;
    return m_boundary[m_cursor++].get();
}

void CSurfaceVolumeDlg::DrawBoundary(int hide)
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    // The map changes only where the lines were and are now.
    std::vector<nvgraphics::Point3> places = model->ConstructionPlaces();
    // All construction lines go, also when hiding, so repeated calls do not pile up lines.
    model->ClearConstructionLines(0);
    if (!hide && m_boundary.size() > 1) {
        for (std::size_t i = 0; i + 1 < m_boundary.size(); ++i)
            model->InsertConstructionLine(*m_boundary[i], *m_boundary[i + 1], 1, 1, kBoundaryLines);
        // The points do not repeat the first at the end, so the last side is added here. Three
        // points give two lines from the loop and this closing one.
        model->InsertConstructionLine(*m_boundary.back(), *m_boundary.front(), 1, 8, kClosingLine);
    }
    // Old and new places are redrawn together: the old ones to wipe lines that have gone, the new
    // ones to show those just added.
    const std::vector<nvgraphics::Point3> now = model->ConstructionPlaces();
    places.insert(places.end(), now.begin(), now.end());
    RedrawMapAround(places);
}

void CSurfaceVolumeDlg::OnOK()
{
    UpdateData(TRUE);
    SurfaceKV* first = SelectedSurface(m_surfaces);
    if (!first)
        return;
    const bool toSurface = IsDlgButtonChecked(IDC_SV_TO_SURFACE) == BST_CHECKED;
    SurfaceKV* second = toSurface ? SelectedSurface(m_compare) : nullptr;
    // The names go whole to the library, however long.
    const std::string name1 = first->getNameChar();
    // An empty second name goes with the comparison to m_elevation. The elevation is passed in
    // either case.
    const std::string name2 = second ? second->getNameChar() : "";
    double results[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    if (m_useBoundary) {
        // Fewer than three points enclose no area, so the library is not called.
        if (m_boundary.size() < 3) {
            CPrompt prompt{GetAppTitle(), 4};
            prompt.ShowMessage(CString(CLoadStr(IDS_TOO_FEW)));
            return;
        }
        // The library takes the area in steps: start with names and elevation, empty its vertex
        // list, add the vertices one by one, and have the results from dmVolAreaEnd. The list has
        // to be emptied before the first vertex, or points of an earlier run could remain in it.
        dmVolAreaStart(name1.c_str(), name2.c_str(), m_elevation);
        dmVolAreaResetVertexList();
        for (const Pnt* v = GetBoundaryVertex(1); v; v = GetBoundaryVertex(0))
            dmVolAreaAddVertex(v->northing, v->easting, v->elevation);
        if (!dmVolAreaEnd(&results[0], &results[1], &results[2], &results[3], &results[4])) {
            TellFailure(first, second, true);
            return;
        }
    } else if (!dmVolSurface(name1.c_str(), name2.c_str(), m_elevation, &results[0], &results[1], &results[2],
                             &results[3], &results[4])) {
        TellFailure(first, second, false);
        return;
    }
    CSurveyUtility* u = roads::utility();
    // The survey utility formats the number by its own rules; without it the plain value is shown
    // with three decimals, so 12.5 reads 12.500.
    auto volume = [u](double v) {
        CString out;
        if (u)
            u->FormatVolume(out, v, 0, 0);
        else
            out.Format(L"%.3f", v);
        return out;
    };
    auto area = [u](double v) {
        CString out;
        if (u)
            u->FormatArea(out, v, 0, 0);
        else
            out.Format(L"%.3f", v);
        return out;
    };
    CString report = Part(IDS_REPORT_SURFACE, first->getName());
    report += second ? Part(IDS_REPORT_COMPARED, second->getName())
                     : Part(IDS_REPORT_ELEVATION, FormatLength(m_elevation, 0));
    // The places in results are fixed by the order of the library's outputs: cut, fill, net,
    // depth, area. The depth is a length and the area has its own format, so they do not go
    // through volume().
    report += Part(IDS_REPORT_CUT, volume(results[0]));
    report += Part(IDS_REPORT_FILL, volume(results[1]));
    report += Part(IDS_REPORT_NET, volume(results[2]));
    report += Part(IDS_REPORT_DEPTH, FormatLength(results[3], 0));
    report += Part(IDS_REPORT_AREA, area(results[4]));
    // Reached only after a successful computation, so a failed one leaves the last report and the
    // history as they were.
    m_report = report;
    const CString title = CString(CLoadStr(IDS_TITLE));
    if (CKestrovaApp* app = app_object())
        app->AppendCogoHistory(title + L"\r\n" + report);
    CTextDlg viewer(this);
    viewer.SetHelpFile(kHelp);
    viewer.ShowText(title, report, 0);
}

void CSurfaceVolumeDlg::OnCancel()
{
    // The dialog is hidden, not ended, and the boundary points are kept: only their lines leave
    // the map below. The next RefreshSurfaceLists draws them again if the box is ticked.
    HideModeless();
    SelectActiveFromList();
    CKestrovaApp* app = app_object();
    if (CSurfaceMgrDlg* manager = app ? app->GetSurfaceMgrDlg() : nullptr)
        manager->ShowModeless(1);
    if (NDCModel* model = NDCModel::Get()) {
        // The places are taken before the lines are cleared, since afterwards the model no longer
        // has them to tell what to redraw.
        const std::vector<nvgraphics::Point3> places = model->ConstructionPlaces();
        model->ClearConstructionLines(0);
        RedrawMapAround(places);
    }
}

void CSurfaceVolumeDlg::Layout()
{
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // Cleared before the controls move, so the paint asked for by Invalidate at the end does not
    // run the layout again.
    m_bLayoutDirty = 0;
    // On a screen wider than high the form is taller than the room above
    // the bottom buttons: each comparison then takes one row, its choice
    // beside its button, so the boundary's button stays in sight.
    CWnd* define = GetDlgItem(IDC_SV_DEFINE_AREA);
    CWnd* surface = GetDlgItem(IDC_SV_SURFACE_LIST);
    if (!define || !surface)
        return;
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
    // screen ones, hence the conversion.
    auto rectOf = [this](int id) {
        CRect rc;
        if (CWnd* w = GetDlgItem(id)) {
            w->GetWindowRect(&rc);
            ScreenToClient(&rc);
        }
        return rc;
    };
    // When the boundary's button already ends within the frame, the form keeps its own
    // arrangement.
    if (rectOf(IDC_SV_DEFINE_AREA).bottom <= r.bottom)
        return;
    // The rows take the dialog's width, with the margin the form keeps on
    // its left on the right as well.
    CRect list = rectOf(IDC_SV_SURFACE_LIST);
    list.right = std::max(list.right, r.right - (list.left - r.left));
    surface->MoveWindow(list.left, list.top, list.Width(), list.Height(), TRUE);
    const int gap = sy(6);
    // The button gets eleven twentieths of the width. With a list from 20 to 780 and a gap of 6,
    // split is 20 + 760 * 11 / 20 = 438: the button runs from 20 to 432 and the field from 438 to
    // 780.
    const int split = list.left + list.Width() * 11 / 20;
    int y = list.bottom + gap;
    for (const auto& [button, field] : {std::pair{IDC_SV_TO_ELEVATION, IDC_SV_ELEVATION},
                                        std::pair{IDC_SV_TO_SURFACE, IDC_SV_COMPARE_LIST}}) {
        const CRect b = rectOf(button), f = rectOf(field);
        // The taller of the two sets the row, and the other is centred in it: a button of 20
        // beside a field of 30 starts 5 lower.
        const int rowHeight = std::max(b.Height(), f.Height());
        if (CWnd* w = GetDlgItem(button))
            w->MoveWindow(list.left, y + (rowHeight - b.Height()) / 2, split - list.left - gap, b.Height(), TRUE);
        if (CWnd* w = GetDlgItem(field))
            w->MoveWindow(split, y + (rowHeight - f.Height()) / 2, list.right - split, f.Height(), TRUE);
        y += rowHeight + gap;
    }
    const CRect box = rectOf(IDC_SV_USE_BOUNDARY), area = rectOf(IDC_SV_DEFINE_AREA);
    if (CWnd* w = GetDlgItem(IDC_SV_USE_BOUNDARY))
        w->MoveWindow(list.left, y, box.Width(), box.Height(), TRUE);
    y += box.Height() + gap;
    // The top is held back so that the button ends at least one pixel above the frame's bottom.
    // With a bottom of 300, a height of 40 and y at 270, it is placed at 259.
    define->MoveWindow(area.left, std::min(y, r.bottom - area.Height() - 1), list.right - area.left, area.Height(),
                       TRUE);
    Invalidate();
}

void CSurfaceVolumeDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
