// The remembered Bluetooth devices in a list.
#include "app/core/BTDeviceListDlg.h"

#include "app/core/BTDevice.h"
#include "app/core/BTDeviceDlg.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "kits/CProgressWnd.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// Shows the device collection in a grid and lets the user add, edit and delete entries. The
// handlers change the caller's collection directly and then call Refresh, which rebuilds the rows,
// the selection and the button states from it. m_nSelected, an index into the collection, ties
// these steps together: a grid click sets it, while editing and deleting read it. OK writes the
// settings file. SetData must come before DoModal, since the dialog has no devices of its own.
constexpr UINT kTitle = 15909;
constexpr UINT kHeaderUserName = 15910;
constexpr UINT kHeaderName = 15911;
constexpr UINT kHeaderPIN = 15912;
constexpr UINT kTipAdd = 15913, kTipEdit = 15914, kTipDelete = 15915;
constexpr UINT kCaptionAdd = 15916, kCaptionEdit = 15917, kCaptionDelete = 15918;
constexpr UINT kTextSearching = 15905;
// Search time of the device link (seconds).
constexpr int kSearchSeconds = 5;
// Height of the button strip under the list (design pixels).
constexpr int kStripHeight = 25;
constexpr int kImageSize = 32;

}  // namespace

IMPLEMENT_DYNAMIC(CBTDeviceListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CBTDeviceListDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CBTDeviceListDlg::IDC_BT_ADD, OnAdd)
ON_BN_CLICKED(CBTDeviceListDlg::IDC_BT_EDIT, OnEdit)
ON_BN_CLICKED(CBTDeviceListDlg::IDC_BT_DELETE, OnDelete)
ON_NOTIFY(NM_CLICK, CBTDeviceListDlg::IDC_BT_LIST, OnGridClick)
END_MESSAGE_MAP()

CBTDeviceListDlg::CBTDeviceListDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CBTDeviceListDlg::~CBTDeviceListDlg() = default;

// Keeps bare pointers, so the collection and the driver must outlive the dialog. Either may be
// null: without a collection the grid shows only its header, and without a driver Add does
// nothing.
void CBTDeviceListDlg::SetData(CBTDeviceCollection* devices, int selected, T2* driver)
{
    m_pDevices = devices;
    m_nSelected = selected;
    m_pT2 = driver;
}

BOOL CBTDeviceListDlg::OnInitDialog()
{
    SetButtonLayout(5);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(kTitle));
    // Attached by hand only if the base class has not done so already, since a window must not be
    // subclassed twice.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_BT_LIST, this);

    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetColumnCount(3);
    // One row more than there are devices, for the header in row 0.
    m_grid.SetRowCount((m_pDevices ? m_pDevices->GetCount() : 0) + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetItemText(0, 0, CLoadStr(kHeaderUserName));
    m_grid.SetItemText(0, 1, CLoadStr(kHeaderName));
    m_grid.SetItemText(0, 2, CLoadStr(kHeaderPIN));
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);

    struct {
        CBtn& button;
        int id;
        UINT tip, caption;
    } buttons[] = {{m_btnAdd, IDC_BT_ADD, kTipAdd, kCaptionAdd},
                   {m_btnEdit, IDC_BT_EDIT, kTipEdit, kCaptionEdit},
                   {m_btnDelete, IDC_BT_DELETE, kTipDelete, kCaptionDelete}};
    for (auto& b : buttons) {
        // A button whose control is missing stays without a window, which is why the later code
        // tests m_hWnd before using it.
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(CLoadStr(b.tip)), 0, kImageSize, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    if (m_bFirstLayout)
        LayoutControls();
    // Comes last because it needs the grid's columns and the attached buttons.
    Refresh();
    return TRUE;
}

void CBTDeviceListDlg::OnPaint()
{
    // A pending layout is carried out before the base class paints, so the controls are already in
    // their new places.
    if (m_bLayoutDirty && m_hWnd && m_bFirstLayout)
        LayoutControls();
    CXGDialog::OnPaint();
}

// Gives the grid the area above a strip at the bottom and divides that strip among the three
// buttons. The strip height is scaled for the display when a scaler exists, else the design value
// is used as it is.
void CBTDeviceListDlg::LayoutControls()
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const int strip = dpi ? dpi->ScaleY(kStripHeight) : kStripHeight;
    CRect rect;
    GetClientRect(&rect);
    LayoutFrame(rect);
    m_bLayoutDirty = 0;
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height() - strip);
    CBtn* buttons[] = {&m_btnAdd, &m_btnEdit, &m_btnDelete};
    const int width = rect.Width() / 3;
    for (int i = 0; i < 3; ++i) {
        const int x = rect.left + i * width;
        // The last button takes what the division leaves over: a width of 320 gives 106, 106 and
        // 108, so no gap stays at the right edge.
        const int w = i < 2 ? width : rect.right - x;
        if (buttons[i]->m_hWnd)
            buttons[i]->MoveWindow(x, rect.bottom - strip, w, strip);
    }
}

// Rebuilds all rows instead of patching one, so it serves after any change to the collection and
// does no harm when nothing changed.
void CBTDeviceListDlg::Refresh()
{
    if (!m_grid.m_hWnd)
        return;
    const int count = m_pDevices ? m_pDevices->GetCount() : 0;
    m_grid.DeleteNonFixedRows();
    m_grid.SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const CBTDevice* device = m_pDevices->GetAt(i);
        if (!device)
            continue;
        m_grid.SetItemText(i + 1, 0, device->GetUserName());
        // The row carries its collection index, which OnGridClick reads back. Device 0 is in row 1
        // because of the header.
        m_grid.SetItemData(i + 1, 0, static_cast<LPARAM>(i));
        m_grid.SetItemText(i + 1, 1, device->GetName());
        m_grid.SetItemText(i + 1, 2, device->GetPIN());
    }
    // The columns were fitted to the headers alone; the names come only now,
    // and a long one would be cut short.
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    // An index outside the list, as with an empty one, clears the selection instead of marking a
    // row that does not exist.
    if (m_nSelected >= 0 && m_nSelected < count) {
        m_grid.SetSelectedRange(m_nSelected + 1, 0, m_nSelected + 1, 2, TRUE);
        m_grid.EnsureVisible(m_nSelected + 1, 0);
    } else {
        m_grid.ResetSelectedRange();
    }
    m_grid.Invalidate();
    UpdateDeviceButtons();
}

// Edit and Delete need a selected row; Add is left alone. The state follows the grid's selection,
// not m_nSelected, so this has to run after the selection is set.
void CBTDeviceListDlg::UpdateDeviceButtons()
{
    const BOOL any = m_grid.m_hWnd && m_grid.GetSelectedCount() > 0 ? TRUE : FALSE;
    if (m_btnEdit.m_hWnd)
        m_btnEdit.EnableWindow(any);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(any);
}

void CBTDeviceListDlg::OnGridClick(NMHDR*, LRESULT* pResult)
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    // A click on the header gives row 0, below the fixed row count of 1, and leaves the remembered
    // index unchanged.
    if (range.IsValid() && range.GetMinRow() >= m_grid.GetFixedRowCount())
        m_nSelected = static_cast<int>(m_grid.GetItemData(range.GetMinRow(), 0));
    UpdateDeviceButtons();
    if (pResult)
        *pResult = 0;
}

void CBTDeviceListDlg::OnAdd()
{
    if (!m_pT2 || !m_pDevices)
        return;
    CGPSSerial* link = m_pT2->GetPort();
    if (!link)
        return;
    CProgressWnd progress(AfxGetMainWnd(), CLoadStr(kTitle));
    progress.SetText(CLoadStr(kTextSearching));
    CBTDevice* device = nullptr;
    const int picked = link->SelectBluetoothDevice(&device, kSearchSeconds, &progress);
    progress.Hide();
    if (picked == 1 && device) {
        // Add appends, so the new device is the last one and its index is the count less one;
        // Refresh then selects it.
        if (m_pDevices->Add(device))
            m_nSelected = m_pDevices->GetCount() - 1;
        else
            delete device;
    }
    Refresh();
}

void CBTDeviceListDlg::OnEdit()
{
    // GetAt gives null for an index outside the list, so an empty list ends here.
    CBTDevice* device = m_pDevices ? m_pDevices->GetAt(m_nSelected) : nullptr;
    if (!device)
        return;
    CBTDeviceDlg dlg(this);
    // Mode 0 together with the device's own pointer lets it keep its present name while names of
    // other devices are refused.
    dlg.SetData(0, device, m_pDevices);
    if (dlg.DoModal() == IDOK) {
        CString userName, pin;
        dlg.GetData(userName, pin);
        // Only the user name and PIN come from the dialog. The other three texts are passed back
        // unchanged because Set stores all five together.
        device->Set(userName, device->GetName(), device->GetAddress(), pin, device->GetParam());
    }
    Refresh();
}

void CBTDeviceListDlg::OnDelete()
{
    if (!m_pDevices)
        return;
    // An index that holds no device is refused by RemoveAt and nothing is deleted.
    m_pDevices->RemoveAt(m_nSelected);
    const int count = m_pDevices->GetCount();
    if (count == 0)
        m_nSelected = 0;
    else if (m_nSelected >= count)
        m_nSelected = count - 1;
    Refresh();
}

void CBTDeviceListDlg::OnOK()
{
    UpdateData(TRUE);
    // The collection already holds every change made here; this step writes it to the settings
    // file.
    if (m_pDevices)
        m_pDevices->SaveFile(CSettingsXML::DefaultPath());
    CXGDialog::OnOK();
}
