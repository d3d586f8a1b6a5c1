#include "app/points/DlgAutomapAttr.h"

#include <algorithm>
#include <set>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/mapview/MapColours.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "compute/FeatureControl.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 29151;
constexpr UINT IDS_PICK_SYMBOL = 29155;
constexpr UINT IDS_PICK_MARKER_COLOUR = 29156;
constexpr UINT IDS_PICK_LINE_COLOUR = 29157;
constexpr int kMaxText = 256;
// The largest marker size the list holds.
constexpr double kLargestSize = 9.99;
constexpr int kTitleStrip = 15;
constexpr int kPickerTop = 25;
constexpr int kSymbolSpacing = 40;
constexpr int kColourSpacing = 30;
constexpr int kSample = 16;
// Pure white would vanish on the dialog; its swatch is drawn near white.
constexpr COLORREF kNearWhite = RGB(255, 255, 240);

int sx(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}
int sy(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

COLORREF Swatch(int index)
{
    const COLORREF c = MapColour(index);
    return c == RGB(255, 255, 255) ? kNearWhite : c;
}

// A sample image of side pixels: a symbol in black, or a framed swatch.
kv::draw::OwnedImage Sample(int side, int symbol, int colour)
{
    kv::draw::OwnedImage image(side, side, 0xFFFFFFFFu);
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    if (symbol >= 0) {
        DrawMapMarkerSymbol(dc, side / 2, side / 2, AutomapObjectKV::SymbolName(symbol), side * 3 / 4,
                            RGB(0, 0, 0));
    } else {
        dc.FillSolidRect(0, 0, side, side, RGB(0, 0, 0));
        dc.FillSolidRect(1, 1, side - 2, side - 2, Swatch(colour));
    }
    canvas->flush();
    return image;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgAutomapAttr, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgAutomapAttr, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CDlgAutomapAttr::IDC_AA_SYMBOL, OnSymbol)
ON_BN_CLICKED(CDlgAutomapAttr::IDC_AA_MARKER_COLOUR, OnMarkerColour)
ON_BN_CLICKED(CDlgAutomapAttr::IDC_AA_LINE_COLOUR, OnLineColour)
ON_BN_CLICKED(CDlgAutomapAttr::IDC_AA_LINEWORK, OnLinework)
ON_BN_CLICKED(CDlgAutomapAttr::IDC_AA_SURFACE, OnSurface)
ON_NOTIFY(NM_CLICK, CDlgAutomapAttr::IDC_AA_PICKER, OnPickerClick)
ON_EN_KILLFOCUS(CDlgAutomapAttr::IDC_AA_SIZE, OnSizeKillFocus)
ON_EN_KILLFOCUS(CDlgAutomapAttr::IDC_AA_DESC, OnFieldKillFocus)
ON_CBN_KILLFOCUS(CDlgAutomapAttr::IDC_AA_LAYER, OnFieldKillFocus)
END_MESSAGE_MAP()

CDlgAutomapAttr::CDlgAutomapAttr(CWnd* parent) : CXGDialog(IDD, parent) {}

CDlgAutomapAttr::~CDlgAutomapAttr() = default;

int CDlgAutomapAttr::EditEntry(AutomapObjectKV* entry)
{
    m_entry = entry;
    if (!m_entry || !m_entry->getFeature())
        return 0;
    return DoModal() == IDOK ? 1 : 0;
}

void CDlgAutomapAttr::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AA_SYMBOL, m_btnSymbol);
    DDX_Control(pDX, IDC_AA_MARKER_COLOUR, m_btnMarkerColour);
    DDX_Control(pDX, IDC_AA_LINE_COLOUR, m_btnLineColour);
    DDX_Control(pDX, IDC_AA_SIZE, m_editSize);
    DDX_Control(pDX, IDC_AA_DESC, m_editDescription);
    DDX_Control(pDX, IDC_AA_LAYER, m_comboLayer);
    kv::entry::DDX_Entry(pDX, IDC_AA_SIZE, m_strSize);
    DDX_Text(pDX, IDC_AA_DESC, m_strDescription);
    DDX_Text(pDX, IDC_AA_LAYER, m_strLayer);
    DDX_Check(pDX, IDC_AA_LINEWORK, m_bLinework);
    DDX_Check(pDX, IDC_AA_SURFACE, m_bSurface);
}

void CDlgAutomapAttr::MakeImages()
{
    const int symbolSide = sx(kSymbolSpacing) - sx(8);
    const int colourSide = sx(kColourSpacing) - sx(6);
    m_symbols = CGridImageList(symbolSide, symbolSide);
    for (int i = 0; i < AutomapObjectKV::kSymbolCount; ++i)
        m_symbols.Add(Sample(symbolSide, i, 0).view());
    m_swatches = CGridImageList(colourSide, colourSide);
    for (int i = 0; i < kColourCount; ++i)
        m_swatches.Add(Sample(colourSide, -1, i).view());
}

BOOL CDlgAutomapAttr::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)) + (m_entry ? m_entry->getName() : CString()));
    SetButtonLayout(1);
    SetHelpFile(L"automap_library.htm");
    SetGrid(&m_picker);
    CXGDialog::OnInitDialog();
    for (CBtn* b : {&m_btnSymbol, &m_btnMarkerColour, &m_btnLineColour}) {
        CString caption;
        b->GetWindowText(caption);
        b->Initialize(this, b->GetDlgCtrlID(), 0, caption, 0, 0, 1);
    }
    m_editSize.SetLimitText(kMaxText);
    m_editDescription.SetLimitText(kMaxText);
    MakeImages();
    m_picker.SetEditable(FALSE);
    m_picker.SetFixedRowCount(0);
    m_picker.SetFixedColumnCount(0);
    m_picker.SetGridLines(GVL_NONE);
    m_picker.SetSingleRowSelection(FALSE);
    Refresh();
    PlaceControls();
    return TRUE;
}

void CDlgAutomapAttr::ShowAttributeControls(bool show)
{
    const int attributes[] = {IDC_AA_SYMBOL,     IDC_AA_MARKER_COLOUR, IDC_AA_LINE_COLOUR, IDC_AA_SIZE,
                              IDC_AA_DESC,       IDC_AA_LAYER,         IDC_AA_LINEWORK,    IDC_AA_SURFACE,
                              IDC_AA_SIZE_LABEL, IDC_AA_DESC_LABEL,    IDC_AA_LAYER_LABEL};
    for (int id : attributes)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_AA_PICKER, IDC_AA_PICKER_TITLE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_HIDE : SW_SHOW);
    UpdateButtons();
    Invalidate();
}

void CDlgAutomapAttr::Refresh()
{
    HidePicker();
    const FeatureControl* f = m_entry ? m_entry->getFeature() : nullptr;
    if (!f)
        return;
    m_strSize.Format(L"%.2f", static_cast<double>(f->b.markerSize));
    m_strDescription = f->description;
    m_bLinework = f->c.lineFlag == L'y' || f->c.lineFlag == L'Y' ? 1 : 0;
    m_bSurface = f->slot4;
    // Every layer of the library, each once.
    m_comboLayer.ResetContent();
    std::set<std::wstring> layers;
    AutomapCollectionKV& library = TheLXDoc().Automap();
    for (int i = 0; i < library.GetCount(); ++i) {
        const FeatureControl* other = library.GetAt(i) ? library.GetAt(i)->getFeature() : nullptr;
        if (other && layers.insert(other->c.layer.str()).second)
            m_comboLayer.AddString(other->c.layer);
    }
    m_strLayer = f->c.layer;
    UpdateData(FALSE);
    Invalidate();
}

void CDlgAutomapAttr::HidePicker()
{
    m_pickerMode = PickNone;
    ShowAttributeControls(true);
}

void CDlgAutomapAttr::ShowPicker(int mode, UINT title)
{
    m_pickerMode = mode;
    if (CWnd* strip = GetDlgItem(IDC_AA_PICKER_TITLE))
        strip->SetWindowText(CString(CLoadStr(title)));
    FillPicker();
    ShowAttributeControls(false);
}

void CDlgAutomapAttr::FillPicker()
{
    const bool symbols = m_pickerMode == PickSymbol;
    const int count = symbols ? AutomapObjectKV::kSymbolCount : kColourCount;
    const int spacing = symbols ? sx(kSymbolSpacing) : sx(kColourSpacing);
    m_picker.SetImageList(symbols ? &m_symbols : &m_swatches);
    m_picker.SetRowCount(0);
    m_picker.SetColumnCount(kPickerColumns);
    m_picker.SetRowCount((count + kPickerColumns - 1) / kPickerColumns);
    m_picker.SetDefCellHeight(spacing);
    for (int c = 0; c < kPickerColumns; ++c)
        m_picker.SetColumnWidth(c, spacing);
    for (int i = 0; i < count; ++i) {
        m_picker.SetItemImage(i / kPickerColumns, i % kPickerColumns, i);
        m_picker.SetItemFormat(i / kPickerColumns, i % kPickerColumns, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    m_picker.ResetSelectedRange();
    m_picker.Refresh();
}

int CDlgAutomapAttr::PickerIndex(int row, int col) const
{
    const int count = m_pickerMode == PickSymbol ? AutomapObjectKV::kSymbolCount : kColourCount;
    if (m_pickerMode == PickNone || row < 0 || col < 0 || col >= kPickerColumns)
        return -1;
    const int index = row * kPickerColumns + col;
    return index < count ? index : -1;
}

void CDlgAutomapAttr::OnSymbol() { ShowPicker(PickSymbol, IDS_PICK_SYMBOL); }

void CDlgAutomapAttr::OnMarkerColour() { ShowPicker(PickMarkerColour, IDS_PICK_MARKER_COLOUR); }

void CDlgAutomapAttr::OnLineColour() { ShowPicker(PickLineColour, IDS_PICK_LINE_COLOUR); }

void CDlgAutomapAttr::OnPickerClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    const int index = view ? PickerIndex(view->iRow, view->iColumn) : -1;
    if (index < 0 || !m_entry)
        return;
    switch (m_pickerMode) {
    case PickSymbol: m_entry->ChangeMarkerSymbol(index); break;
    case PickMarkerColour: m_entry->ChangeMarkerColour(index); break;
    case PickLineColour: m_entry->ChangeLineColour(index); break;
    default: return;
    }
    Refresh();
}

void CDlgAutomapAttr::OnLinework()
{
    UpdateData(TRUE);
    if (!m_entry || !m_entry->getFeature())
        return;
    m_entry->getFeature()->c.lineFlag = m_bLinework ? L'Y' : L'N';
    m_entry->ChangeLineFlag(m_bLinework != 0);
    Refresh();
}

void CDlgAutomapAttr::OnSurface()
{
    UpdateData(TRUE);
    if (!m_entry || !m_entry->getFeature())
        return;
    m_entry->getFeature()->slot4 = m_bSurface ? 1 : 0;
    m_entry->ChangeSurfaceFlag(m_bSurface != 0);
    // Points of this code now enter or leave the surfaces built from the
    // points, which are built again before they are next used.
    SurfaceKV::PointsChanged();
    Refresh();
}

void CDlgAutomapAttr::OnFieldKillFocus() { UpdateData(TRUE); }

bool CDlgAutomapAttr::ReadSize(double* size)
{
    // Read whole and within (0, 9.99]: "1,5" or "12" is told in its field,
    // never dropped in silence while the old size stays.
    CWnd* field = GetDlgItem(IDC_AA_SIZE);
    if (!field || !field->IsWindowVisible() || !field->IsWindowEnabled())
        return true;
    kv::entry::NumberRules rules;
    rules.required = true;
    rules.positive = true;
    rules.form.exponent = false;
    CString title;
    if (CWnd* label = GetDlgItem(IDC_AA_SIZE_LABEL))
        label->GetWindowText(title);
    title.Remove(L':');
    if (!kv::entry::ReadNumber(field, title, size, rules))
        return false;
    if (*size > kLargestSize) {
        kv::entry::RefuseOutOfRange(field, title, L"0.01", L"9.99");
        return false;
    }
    return true;
}

void CDlgAutomapAttr::OnSizeKillFocus()
{
    UpdateData(TRUE);
    double size = 0.0;
    ReadSize(&size);
}

void CDlgAutomapAttr::OnOK()
{
    UpdateData(TRUE);
    double size = 0.0;
    const bool sized = m_entry && m_entry->getFeature() && GetDlgItem(IDC_AA_SIZE) &&
                       GetDlgItem(IDC_AA_SIZE)->IsWindowVisible();
    if (sized && !ReadSize(&size))
        return;
    if (m_entry) {
        // The fields OK takes are one change: the list is written once.
        AutomapCollectionKV* list = m_entry->GetOwner();
        if (list)
            list->BeginChange();
        m_entry->ChangeDescription(m_strDescription);
        if (sized)
            m_entry->ChangeLineWeight(size);
        m_entry->ChangeLayer(m_strLayer);
        if (list)
            list->EndChange();
    }
    Refresh();
    CXGDialog::OnOK();
}

CRect CDlgAutomapAttr::SampleRect(int buttonId)
{
    CRect r;
    if (CWnd* b = GetDlgItem(buttonId)) {
        b->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    const int side = sx(kSample);
    const int left = r.right + sx(8);
    const int top = r.top + (r.Height() - side) / 2;
    return CRect(left, top, left + side, top + side);
}

void CDlgAutomapAttr::PlaceControls()
{
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    if (CWnd* strip = GetDlgItem(IDC_AA_PICKER_TITLE))
        strip->MoveWindow(area.left, area.top, area.Width(), sy(kTitleStrip));
    const int top = area.top + sy(kPickerTop);
    m_picker.MoveWindow(area.left, top, area.Width(), std::max(0, static_cast<int>(area.bottom) - top));
    m_bLayoutDirty = 0;
}

void CDlgAutomapAttr::OnPaint()
{
    if (m_bLayoutDirty && m_picker.GetSafeHwnd())
        PlaceControls();
    CXGDialog::OnPaint();
    const FeatureControl* f = m_entry ? m_entry->getFeature() : nullptr;
    if (!f || m_pickerMode != PickNone)
        return;
    CClientDC dc(this);
    const int side = sx(kSample);
    const CRect symbol = SampleRect(IDC_AA_SYMBOL);
    dc.FillSolidRect(&symbol, RGB(255, 255, 255));
    DrawMapMarkerSymbol(dc, symbol.CenterPoint().x, symbol.CenterPoint().y,
                        AutomapObjectKV::SymbolName(f->b.markerSymbol), side * 3 / 4, RGB(0, 0, 0));
    const std::pair<int, int> swatches[] = {{IDC_AA_MARKER_COLOUR, f->b.markerColour},
                                            {IDC_AA_LINE_COLOUR, f->c.lineColour}};
    for (const auto& [id, colour] : swatches) {
        const CRect r = SampleRect(id);
        dc.FillSolidRect(&r, RGB(0, 0, 0));
        dc.FillSolidRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2,
                         Swatch(colour >= 0 && colour < kColourCount ? colour : 0));
    }
}

BOOL CDlgAutomapAttr::DestroyWindow()
{
    for (CBtn* b : {&m_btnSymbol, &m_btnMarkerColour, &m_btnLineColour})
        b->Clear();
    return CXGDialog::DestroyWindow();
}
