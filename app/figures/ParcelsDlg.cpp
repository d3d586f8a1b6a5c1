/*
 * Lists parcel collections and their parcels in a two-column grid and stores the corners of the
 * chosen one. FillList rebuilds the whole grid from the collections, and each row carries its
 * object's pointer, which ClickCell reads back to decide what was tapped. Two separate states are
 * kept: the chosen parcel, which enables the buttons and is what OnOK stores, and the marked
 * parcel, whose box is ticked. A click changes this state first and then refills the list where
 * rows or boxes must change. The collections and parcels are referenced, not owned.
 */
#include "app/figures/ParcelsDlg.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/project/ParcelsKV.h"
#include "kits/GridImageStrip.h"
#include "draw/Png.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr UINT IDS_TITLE = 23658, IDS_STORE_TITLE = 23662, IDS_STORE_ASK = 23663, IDS_CLOSE = 26296;
constexpr int kImages = 430, kLegacyImages = 3173;
constexpr int kStoreImage = 605, kStoreImageDisabled = 3115;
constexpr int kStakeImage = 637, kStakeImageDisabled = 3103;
constexpr int kImageCount = 41;
// Element types of a parcel collection and of a parcel.
constexpr int kElemParcels = 47, kElemParcel = 48;

// The first list fill that finds exactly one collection opens it.
int g_expandLoneCollection = 0;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Returns the design value unchanged when there is no application object or scaler.
int scale_x(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int scale_y(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

}  // namespace

IMPLEMENT_DYNAMIC(CParcelsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CParcelsDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_XG_EXTRA, OnStake)
ON_NOTIFY(NM_CLICK, CParcelsDlg::IDC_PARCEL_GRID, OnGridClick)
END_MESSAGE_MAP()

CParcelsDlg::CParcelsDlg(CWnd* parent) : CXGDialog(IDD_PARCELS, parent) {}

CParcelsDlg::~CParcelsDlg() = default;

void CParcelsDlg::LoadImages()
{
    const int size = scale_x(16);
    m_images = CGridImageList(size, size);
    CKestrovaApp* app = app_object();
    kv::draw::PngPicture strip;
    const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyImages : kImages;
    // If the picture can't be loaded, the image list stays empty and the dialog still opens.
    if (kv::nvui::LoadResourceImage(id, strip))
        AddImageStrip(m_images, strip.pixels(), kImageCount);
}

BOOL CParcelsDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(3);
    SetOkButton(L"Store", kStoreImage, kStoreImageDisabled);
    SetExtraButton(L"Stake", kStakeImage, kStakeImageDisabled);
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetHelpFile(L"Parcels_(XML).htm");
    // The title, buttons and grid are handed over before the base initialisation runs; the images
    // and rows follow it, because FillList does nothing until the grid has a window.
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    LoadImages();
    // Armed once per window creation. After the first fill that uses it, a lone collection the
    // user collapses stays collapsed.
    g_expandLoneCollection = 1;
    UpdateButtons();
    FillList();
    return TRUE;
}

int CParcelsDlg::ShowModeless(int show)
{
    // Read before the base call, which may create the window and so change the answer.
    const int wasCreated = IsModelessCreated();
    const int result = CXGDialog::ShowModeless(show);
    // A first showing has just been filled by its initialisation.
    if (wasCreated && m_hWnd) {
        UpdateButtons();
        FillList();
        m_bLayoutDirty = 1;
        Invalidate();
    }
    return result;
}

void CParcelsDlg::FillList()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetRowCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetImageList(&m_images);
    m_grid.SetColumnWidth(0, scale_x(24));
    // The marked parcel is kept only while the job still holds it.
    bool markedListed = false;
    // Serves as both the index of the next row and the number of rows so far. An expanded
    // collection with three parcels followed by a collapsed one gives rows 0 to 4, and row ends at
    // 5.
    int row = 0;
    if (m_collections) {
        const int collections = static_cast<int>(m_collections->GetCount());
        for (POSITION pos = m_collections->GetStartPosition(); pos;) {
            CString name;
            ParcelsKV* set = nullptr;
            m_collections->GetNextAssoc(pos, name, set);
            if (!set)
                continue;
            if (collections == 1 && g_expandLoneCollection) {
                set->setExpanded(1);
                g_expandLoneCollection = 0;
            }
            m_grid.SetRowCount(row + 1);
            m_grid.SetItemText(row, 1, name);
            m_grid.SetItemImage(row, 0, set->isVisible() ? kImageTickedBox : kImageEmptyBox);
            m_grid.SetItemImage(row, 1, set->isExpanded() ? kImageExpanded : kImageCollapsed);
            // The pointer is converted to Object* before it is stored because ClickCell reads it
            // back as Object*. Storing the derived pointer directly could give a different address
            // if Object is not the first base.
            m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(set)));
            m_grid.SetItemData(row, 1, reinterpret_cast<LPARAM>(static_cast<Object*>(set)));
            ++row;
            ParcelCollectionKV& parcels = set->parcels();
            for (POSITION p = parcels.GetStartPosition(); p;) {
                CString parcelName;
                ParcelKV* parcel = nullptr;
                parcels.GetNextAssoc(p, parcelName, parcel);
                if (!parcel)
                    continue;
                // The marked pointer is only compared with listed parcels, never followed, so it
                // may name a parcel that no longer exists.
                if (parcel == m_marked)
                    markedListed = true;
                if (!set->isExpanded()) {
                    // Hidden rows keep the one-mark rule all the same.
                    if (parcel != m_marked && parcel->isSelected())
                        parcel->resetSelected();
                    continue;
                }
                // A job with a single parcel needs no tap: it becomes the chosen one as soon as
                // its row is shown. While its collection is collapsed, the loop has moved on
                // before this point.
                if (collections == 1 && parcels.GetCount() == 1)
                    m_chosen = parcel;
                m_grid.SetRowCount(row + 1);
                m_grid.SetItemText(row, 1, parcel->getName());
                m_grid.SetItemImage(row, 1, kImageParcel);
                if (parcel == m_marked) {
                    parcel->setSelected();
                    m_grid.SetItemImage(row, 0, kImageTickedBox);
                } else {
                    // Only m_marked decides the ticks. If Q was marked and P is now, this fill
                    // sets P's flag and resets Q's, so no two boxes are ticked.
                    if (parcel->isSelected())
                        parcel->resetSelected();
                    m_grid.SetItemImage(row, 0, kImageEmptyBox);
                }
                m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(static_cast<Object*>(parcel)));
                m_grid.SetItemData(row, 1, reinterpret_cast<LPARAM>(static_cast<Object*>(parcel)));
                ++row;
            }
        }
    }
    // A mark whose parcel was not met in any collection is dropped, also when there are no
    // collections at all.
    if (!markedListed)
        m_marked = nullptr;
    m_grid.SetRowHeights(scale_y(18));
    m_grid.SetRowColors(RGB(255, 255, 255), RGB(245, 245, 255));
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
    // Store and Stake follow the parcel the list leaves chosen, the lone
    // parcel of the job included.
    UpdateButtons();
}

void CParcelsDlg::UpdateButtons()
{
    const BOOL enable = m_chosen ? TRUE : FALSE;
    // A button that doesn't exist or has no window yet is passed over, so this can be called early
    // in the initialisation.
    if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd)
        ok->EnableWindow(enable);
    if (CBtn* stake = GetExtraButton(); stake && stake->m_hWnd)
        stake->EnableWindow(enable);
}

void CParcelsDlg::ClickCell(int row, int col)
{
    // Every click starts by dropping the choice. Only a tap on a parcel's name, or a refill that
    // shows a lone parcel, sets it again.
    m_chosen = nullptr;
    if (row < 0 || !m_grid.m_hWnd || row >= m_grid.GetRowCount())
        return;
    auto* element = reinterpret_cast<Object*>(m_grid.GetItemData(row, 0));
    if (!element)
        return;
    // The type has to be tested before the casts below, since a row may hold either a collection
    // or a parcel and static_cast checks nothing.
    const bool collection = static_cast<int>(element->getType()) == kElemParcels;
    const bool parcelRow = static_cast<int>(element->getType()) == kElemParcel;
    if (col == 1) {
        if (collection) {
            auto* set = static_cast<ParcelsKV*>(element);
            set->setExpanded(!set->isExpanded());
            FillList();
        } else if (parcelRow) {
            m_chosen = static_cast<ParcelKV*>(element);
        }
        UpdateButtons();
    } else if (col == 0) {
        if (parcelRow) {
            auto* parcel = static_cast<ParcelKV*>(element);
            // Tapping a ticked box unticks it. Only m_marked changes here; the parcels' own flags
            // are brought into line by FillList.
            m_marked = parcel->isSelected() ? nullptr : parcel;
        } else if (collection) {
            if (element->isVisible())
                element->resetVisible();
            else
                element->setVisible();
        }
        // The refill redraws the boxes and also calls UpdateButtons, so this branch doesn't need
        // to.
        FillList();
    }
}

void CParcelsDlg::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (item)
        ClickCell(item->iRow, item->iColumn);
}

void CParcelsDlg::OnOK()
{
    // The base OnOK is not called, so the dialog stays open and another parcel can be stored.
    if (!m_chosen)
        return;
    CPrompt prompt{CString(CLoadStr(IDS_STORE_TITLE))};
    // Only an answer of 1 asks for points alone; other answers pass 0 and the store still takes
    // place.
    const int pointsOnly = prompt.AskYesNo(CString(CLoadStr(IDS_STORE_ASK)), 1) == 1 ? 1 : 0;
    ParcelKV::StoreVertices(m_chosen->getCoordGeom(), pointsOnly);
}

// Staking a parcel is not a command of this dialog yet.
void CParcelsDlg::OnStake() {}

void CParcelsDlg::OnCancel()
{
    // A modeless dialog is only hidden. Its window survives, so the next ShowModeless finds it
    // created and refills the list.
    if (IsModal())
        CXGDialog::OnCancel();
    else
        HideModeless();
}

void CParcelsDlg::Layout()
{
    if (!m_hWnd || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // The lower bound of 1 keeps the size positive in a tiny window. A 200 by 100 area gives a
    // grid of 198 by 96.
    m_grid.MoveWindow(r.left + 1, r.top + 1, std::max(r.Width() - 2, 1), std::max(r.Height() - 4, 1), TRUE);
    m_grid.ExpandLastColumn();
    // Left set by the early return above, so the layout is tried again at a later paint.
    m_bLayoutDirty = 0;
}

void CParcelsDlg::OnPaint()
{
    // The controls are moved before the base class paints, so it draws with the new positions.
    if (m_bLayoutDirty)
        Layout();
    CXGDialog::OnPaint();
}
