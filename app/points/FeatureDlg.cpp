// The attribute entry dialog.
#include "app/points/FeatureDlg.h"

#include <cmath>
#include <cwchar>

#include "app/mainframe/Prompt.h"
#include "compute/number_text.h"
#include "kits/GridImageStrip.h"
#include "draw/Png.h"
#include "framework/DDX.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

// Shows the attributes of one feature in a two-column grid, names left and values right, and
// writes the entered values back on OK. FillGrid reads the feature picked in the combo into
// m_shown and builds the rows from it; OnOK reads the cells back into the same attributes, so grid
// row n must stay attribute n. m_showDefaults decides whether the rows start from defaults or from
// stored values. CFeatureDB learns the outcome through SetCurrentFeature: the combo's selected
// data on OK, kCancelled on Cancel.
constexpr UINT kTextTrue = 21925;
constexpr UINT kTextFalse = 21926;
constexpr UINT kValueRequired = 21927;
constexpr UINT kBelowMinimum = 21928;
constexpr UINT kAboveMaximum = 21929;
constexpr UINT kNoNumber = 21930;
constexpr UINT kTextTooLong = 21931;
constexpr int kImages = 1437;
constexpr int kLegacyImages = 3172;
// Pictures in the strip of the name column's images.
constexpr int kStripImages = 9;

int sy(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

int sx(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

// OnOK reads this text back, so digits beyond decimals are not kept: 2.347 with 2 decimals shows,
// and is stored, as 2.35.
CString Number(double value, int decimals)
{
    CString text;
    text.Format(L"%.*lf", decimals, value);
    return text;
}

// The cell's number: false when the text holds anything but one number
// ("0x1A", "inf" and "1,5" included).
bool ReadNumber(const CString& text, double& value)
{
    return kv::number::Read(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), &value) ==
           kv::number::Refusal::Ok;
}

}  // namespace

IMPLEMENT_DYNAMIC(CFeatureDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CFeatureDlg, CXGDialog)
ON_WM_PAINT()
ON_CBN_SELCHANGE(CFeatureDlg::IDC_FD_FEATURE, OnFeatureSelChange)
ON_NOTIFY(NM_CLICK, CFeatureDlg::IDC_FD_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CFeatureDlg::IDC_FD_GRID, OnGridDblClick)
END_MESSAGE_MAP()

CFeatureDlg::CFeatureDlg(CFeatureDB* features, const CString& title, CWnd* pParent)
    : CXGDialog(IDD, pParent), m_pFeatures(features), m_title(title)
{
}

CFeatureDlg::~CFeatureDlg() = default;

void CFeatureDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // m_combo gets its window here, so it can be filled only once the base OnInitDialog has run
    // the data exchange; m_grid goes to the base through SetGrid instead.
    DDX_Control(pDX, IDC_FD_FEATURE, m_combo);
}

void CFeatureDlg::LoadImages()
{
    CKVBaseApp* app = KVGetApp();
    // The horizontal scale serves both sides, so the pictures stay square.
    const int size = sx(16);
    m_images = CGridImageList(size, size);
    kv::draw::PngPicture strip;
    const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyImages : kImages;
    if (kv::nvui::LoadResourceImage(id, strip))
        AddImageStrip(m_images, strip.pixels(), kStripImages);
}

BOOL CFeatureDlg::OnInitDialog()
{
    SetTitle(m_title);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    if (!m_title.IsEmpty())
        SetWindowText(m_title);
    // A result of 1 makes the first FillGrid show defaults, another one the stored values.
    // FillGrid also reads the combo's selection, so the combo has to be filled before it.
    m_showDefaults = m_pFeatures ? m_pFeatures->FillFeatureCombo(&m_combo) : 1;
    LoadImages();
    m_grid.SetRowCount(0);
    m_grid.SetFixedRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetListMode(FALSE);
    m_grid.SetEditable(TRUE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetImageList(&m_images);
    FillGrid();
    CRect free;
    GetClientRect(&free);
    LayoutFrame(free);
    PlaceGrid(free);
    // The layout has just been done; the first paint repeats it only if the flag is set again.
    m_bLayoutDirty = 0;
    m_showDefaults = 1;
    return TRUE;
}

void CFeatureDlg::PlaceGrid(const CRect& free)
{
    if (!m_grid.m_hWnd)
        return;
    const int top = free.top + sy(27);
    // One pixel stays free at each side, and the height is held at zero when the free area ends
    // above the grid's top.
    m_grid.MoveWindow(free.left + 1, top, free.Width() - 2, std::max(0, static_cast<int>(free.bottom) - top));
    m_grid.ExpandLastColumn();
}

void CFeatureDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    // Dropping the rows first keeps the previous feature's combo and check cells out of the new
    // rows.
    m_grid.SetRowCount(0);
    m_shown = m_pFeatures ? m_pFeatures->GetFeature(m_combo.GetSelData()) : structFEAT();
    const int rows = m_shown.AttributeCount();
    m_grid.SetRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const structATTR& attr = (*m_shown.attributes)[static_cast<size_t>(row)];
        const bool fixed = attr.mode == structATTR::kFixed;
        const bool fromDefault = m_showDefaults == 1;
        // With defaults on, a required number, text or menu starts empty, so OnOK refuses it until
        // something is entered.
        const bool showDefault = attr.mode != structATTR::kRequired;
        m_grid.SetItemText(row, 0, attr.name);
        const int kindImages[] = {kImageNumeric, kImageText, kImageMenu, kImageLogical};
        // The mask keeps the index within the four entries, whose order has to follow the values
        // of the attribute kinds.
        m_grid.SetItemImage(row, 0, fixed ? kImageFixed : kindImages[attr.kind & 3]);
        CString value;
        switch (attr.kind) {
        case structATTR::kNumeric:
            if (!fromDefault)
                value = Number(attr.numeric.value, attr.numeric.decimals);
            else if (showDefault)
                value = Number(attr.numeric.defaultValue, attr.numeric.decimals);
            break;
        case structATTR::kText:
            value = !fromDefault ? attr.text.value : (showDefault ? attr.text.defaultValue : CString());
            break;
        case structATTR::kMenu: {
            std::vector<CString> options;
            CString selected, byDefault;
            for (const structMENU& item : attr.menu) {
                options.push_back(item.text);
                if (item.selected)
                    selected = item.text;
                if (item.isDefault)
                    byDefault = item.text;
            }
            // Stored values without a selected item fall through to the default item, or to an
            // empty cell when the attribute is required.
            if (!fromDefault && !selected.IsEmpty())
                value = selected;
            else if (showDefault)
                value = byDefault;
            if (auto* cell = dynamic_cast<CGridCellCombo*>(m_grid.SetCellType(row, 1, GridCellKind::Combo))) {
                cell->SetOptions(options);
                cell->SetStyle(CBS_DROPDOWNLIST);
            }
            break;
        }
        case structATTR::kLogical:
            // A fixed logical is shown as plain text and gets no check cell, which is why OnOK
            // takes its value from the default. Otherwise the box shows the default even for a
            // required attribute, and only the value 1 counts as true.
            if (fixed) {
                value = CLoadStr(attr.logical.defaultValue == 1 ? kTextTrue : kTextFalse);
            } else if (auto* check = dynamic_cast<CGridCellCheck*>(m_grid.SetCellType(row, 1, GridCellKind::Check))) {
                check->SetCheck((fromDefault ? attr.logical.defaultValue : attr.logical.value) == 1);
            }
            break;
        default:
            break;
        }
        m_grid.SetItemText(row, 1, value);
        // A check cell takes no typed text anyway, and its box stays
        // tappable.
        if (fixed)
            m_grid.SetCellReadOnly(row, 1, TRUE);
    }
    // The last column is stretched after the automatic sizing, which would otherwise undo it.
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

void CFeatureDlg::OnFeatureSelChange()
{
    // Another feature starts from its defaults.
    m_showDefaults = 1;
    FillGrid();
}

// The focus moves to the refused cell after the message, so the surveyor can correct the value at
// once.
void CFeatureDlg::RefuseRow(int row, const structATTR& attr, const CString& message)
{
    CPrompt prompt(attr.name, 4);
    prompt.ShowMessage(message);
    m_grid.SetFocus();
    m_grid.EnsureVisible(row, 1);
    m_grid.SetFocusCell(row, 1);
    m_grid.SetSelectedRange(row, 1, row, 1, TRUE);
}

// Checks and stores row by row and stops at the first refusal. The base OnOK, which closes the
// dialog, is reached only when every row has passed; rows above a refused one have stored their
// values by then.
void CFeatureDlg::OnOK()
{
    const int rows = std::min(m_shown.AttributeCount(), m_grid.GetRowCount());
    for (int row = 0; row < rows; ++row) {
        structATTR& attr = (*m_shown.attributes)[static_cast<size_t>(row)];
        const CString text = m_grid.GetItemText(row, 1);
        CString message;
        switch (attr.kind) {
        case structATTR::kNumeric: {
            const structNUMERIC& n = attr.numeric;
            double value = n.defaultValue;
            // Only a trimmed copy is tested, so a cell of blanks counts as empty. The default
            // taken for an empty optional value skips the range checks below.
            if (CString(text).Trim().IsEmpty()) {
                // An optional value left empty is its default.
                if (attr.mode == structATTR::kRequired)
                    message = CLoadStr(kValueRequired);
            } else if (!ReadNumber(text, value)) {
                message = CLoadStr(kNoNumber);
            } else if (value < n.minimum) {
                // The resource text must take the decimals and then the bound, in the manner of
                // "%.*lf"; the maximum's text takes the same pair.
                message.Format(CLoadStr(kBelowMinimum), n.decimals, n.minimum);
            } else if (value > n.maximum) {
                message.Format(CLoadStr(kAboveMaximum), n.decimals, n.maximum);
            }
            if (message.IsEmpty())
                attr.numeric.value = value;
            break;
        }
        case structATTR::kText:
            // Text is not trimmed: blanks satisfy a required attribute and count towards the
            // length. With a maxLength of 10, 10 characters pass and 11 are refused.
            if (text.IsEmpty() && attr.mode == structATTR::kRequired)
                message = CLoadStr(kValueRequired);
            else if (text.GetLength() > attr.text.maxLength)
                message.Format(CLoadStr(kTextTooLong), attr.text.maxLength);
            else
                attr.text.value = text;
            break;
        case structATTR::kMenu:
            // Every item is set again, so an earlier choice is cleared; an empty cell leaves no
            // item with a text selected.
            for (structMENU& item : attr.menu)
                item.selected = item.text.Compare(text) == 0 ? 1 : 0;
            if (text.IsEmpty() && attr.mode == structATTR::kRequired)
                message = CLoadStr(kValueRequired);
            break;
        case structATTR::kLogical:
            if (attr.mode == structATTR::kFixed) {
                attr.logical.value = attr.logical.defaultValue;
            } else {
                const auto* check = dynamic_cast<const CGridCellCheck*>(m_grid.GetCell(row, 1));
                attr.logical.value = check && check->GetCheck() ? 1 : 0;
            }
            break;
        default:
            break;
        }
        // The message doubles as the verdict: empty means that the row was accepted.
        if (!message.IsEmpty()) {
            RefuseRow(row, attr, message);
            return;
        }
    }
    if (m_pFeatures)
        m_pFeatures->SetCurrentFeature(m_combo.GetSelData());
    CXGDialog::OnOK();
}

void CFeatureDlg::OnCancel()
{
    if (m_pFeatures)
        m_pFeatures->SetCurrentFeature(CFeatureDB::kCancelled);
    CXGDialog::OnCancel();
}

void CFeatureDlg::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    // A click outside the rows can carry a row that does not exist, such as -1.
    if (!view || view->iRow < 0 || view->iRow >= m_grid.GetRowCount())
        return;
    const int row = view->iRow;
    if (view->iColumn == 0) {
        // A row stretched by a long text goes back to the common height,
        // with its neighbours.
        const int standard = m_grid.GetDefCellHeight();
        // A click on row 0 looks at rows -1, 0 and 1; the bounds test skips the one that does not
        // exist.
        for (int r = row - 1; r <= row + 1; ++r) {
            if (r >= 0 && r < m_grid.GetRowCount() && m_grid.GetRowHeight(r) > standard) {
                m_grid.SetRowHeight(r, standard);
                m_grid.Invalidate();
            }
        }
    } else if (view->iColumn == 1) {
        // A click on a value toggles: it opens the editor or, while one is open, sends Escape to
        // the window with the focus.
        if (m_grid.IsEditing()) {
            if (CWnd* editor = CWnd::GetFocus())
                editor->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
            m_grid.EditCell(row, 1, 1);
        }
    }
}

// Only answers the notification; opening and ending an edit is left to OnGridClick.
void CFeatureDlg::OnGridDblClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
}

void CFeatureDlg::OnPaint()
{
    // Needed although nothing is drawn with it: it validates the window, and without it Windows
    // would go on sending WM_PAINT.
    CPaintDC dc(this);
    // Done once, since a later paint must not pull the focus out of a cell being edited.
    if (!m_firstPaintDone) {
        m_firstPaintDone = 1;
        m_combo.SetFocus();
    }
    if (m_bLayoutDirty && m_hWnd) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        PlaceGrid(free);
        m_bLayoutDirty = 0;
    }
}
