/*
 * Drives a tool bar that presents one picked parcel and offers commands on it. SetParcel is the
 * entry point: it keeps the parcel pointer, sets the buttons up once a window exists, builds the
 * info text, redraws the boundary in the map's graphics database and requests a layout. The layout
 * itself waits for the next paint, when the client size is read. The button handlers work on the
 * stored parcel or hand control to the main frame, which closes the bar.
 */
#include "app/figures/ParcelTool.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/ParcelsKV.h"
#include "framework/DDX.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CParcelTool, CXGToolbar)

BEGIN_MESSAGE_MAP(CParcelTool, CXGToolbar)
ON_WM_PAINT()
ON_BN_CLICKED(CParcelTool::IDC_PT_STAKE, OnLeave)
ON_BN_CLICKED(CParcelTool::IDC_PT_CLOSE, OnLeave)
ON_BN_CLICKED(CParcelTool::IDC_PT_STORE, OnStore)
ON_BN_CLICKED(CParcelTool::IDC_PT_LIST, OnParcelList)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_TIP_LIST = 23686, IDS_TIP_STAKE = 23687, IDS_TIP_STORE = 23688, IDS_STORE_CAPTION = 23689,
               IDS_TIP_CLOSE = 23690, IDS_DESC = 23691, IDS_OWNER = 23692, IDS_STORE_TITLE = 23693,
               IDS_STORE_ASK = 23694;
constexpr int kImageSize = 32;
// The highlight's colour in the map's colour table.
constexpr int kHighlightColour = 5;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CHiDpi* dpi()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetHiDpi() : nullptr;
}

// Without the application object or its scaler the design value is returned unscaled.
int scale_x(int v) { return dpi() ? dpi()->ScaleX(v) : v; }
int scale_y(int v) { return dpi() ? dpi()->ScaleY(v) : v; }

CString text(UINT id) { return CString(CLoadStr(id)); }

}  // namespace

CParcelTool::CParcelTool() = default;

CParcelTool::~CParcelTool() = default;

void CParcelTool::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    // The exchange is skipped when the template has no such control, so the text stays in
    // m_strInfo only.
    if (GetDlgItem(IDC_PT_INFO))
        DDX_Text(pDX, IDC_PT_INFO, m_strInfo);
}

void CParcelTool::SetUpButtons()
{
    // Each row binds a button member by reference, so the loop initialises the members themselves.
    // A caption of 0 means no text, which leaves Store as the one captioned button.
    struct {
        CBtn& button;
        int id;
        int image;
        UINT tip;
        UINT caption;
    } buttons[] = {{m_btnStake, IDC_PT_STAKE, 637, IDS_TIP_STAKE, 0},
                   {m_btnStore, IDC_PT_STORE, 605, IDS_TIP_STORE, IDS_STORE_CAPTION},
                   {m_btnList, IDC_PT_LIST, 394, IDS_TIP_LIST, 0},
                   {m_btnClose, IDC_PT_CLOSE, 595, IDS_TIP_CLOSE, 0}};
    for (auto& b : buttons) {
        // Subclassing is tried only for a button without a window; if it fails, that button is
        // skipped and Layout later passes over it too.
        if (!b.button.m_hWnd && !b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.Initialize(this, b.id, b.image, text(b.tip), 0, kImageSize, 1);
        b.button.SetWindowText(b.caption ? text(b.caption) : CString());
    }
    SetEscapeCmd(IDC_PT_CLOSE);
    CKestrovaApp* app = app_object();
    CHiDpi* scale = dpi();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CFont* font = frame ? frame->GetBarFont() : nullptr;
    if (app && app->IsHD() && scale && font) {
        // The two text lines stacked from the top at the bar's font.
        int top = scale_y(2);
        for (int id : {IDC_PT_INFO, IDC_PT_INFO2}) {
            CWnd* control = GetDlgItem(id);
            if (!control)
                continue;
            control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
            CRect r;
            control->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates while MoveWindow on a child expects the
            // parent's client coordinates.
            ScreenToClient(&r);
            // The new height is derived from the control's present height, so this block relies on
            // SetUpButtons running once.
            const int height = scale->ScaleY2(r.Height());
            control->MoveWindow(r.left, top, r.Width(), height, TRUE);
            top += height + scale_y(2);
        }
    }
}

void CParcelTool::SetParcel(ParcelKV* parcel)
{
    m_parcel = parcel;
    // Without a window the flag stays set, so a later call with a window still does the setup.
    if (m_bButtonsToSetUp && m_hWnd) {
        SetUpButtons();
        m_bButtonsToSetUp = 0;
    }
    m_strInfo = text(IDS_DESC) + (parcel ? parcel->getDesc() : CString());
    if (parcel && parcel->hasValue_Owner())
        m_strInfo += text(IDS_OWNER) + parcel->getOwner();
    Highlight();
    // UpdateData(FALSE) carries m_strInfo to the control through DoDataExchange, so the text must
    // be complete by now.
    if (m_hWnd && GetDlgItem(IDC_PT_INFO))
        UpdateData(FALSE);
    SetLayoutPending(1);
    SetInitialized(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CParcelTool::Highlight()
{
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = view ? view->GetModel() : nullptr;
    // Nothing has been opened when this returns, so there is nothing to close. Past this point
    // three segments are opened, and each needs its CloseSegment.
    if (!db || !db->OpenSegmentByKey(view->GetModelKey()))
        return;
    db->OpenSegment("workarea");
    const nvgraphics::Key line = db->OpenSegment("stakeline");
    // Emptying the segment first removes the boundary of the previous parcel. With a null parcel
    // nothing is drawn afterwards, so SetParcel(nullptr) clears the highlight.
    db->FlushContents(line, "everything");
    db->SetColourByIndex("geometry", kHighlightColour);
    if (auto* boundary = m_parcel ? dynamic_cast<CoordGeomKV*>(m_parcel->getCoordGeom()) : nullptr)
        boundary->DrawGeometry();
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    view->UpdateDisplay(0);
}

void CParcelTool::StoreCorners()
{
    if (!m_parcel)
        return;
    CPrompt prompt(text(IDS_STORE_TITLE));
    // An answer of 1 stores points only; any other answer passes 0, and the corners are stored
    // either way.
    const int pointsOnly = prompt.AskYesNo(text(IDS_STORE_ASK), 1) == 1 ? 1 : 0;
    ParcelKV::StoreVertices(m_parcel->getCoordGeom(), pointsOnly);
}

void CParcelTool::OnStore() { StoreCorners(); }

void CParcelTool::OnLeave()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowParcelTool(0, nullptr);
}

void CParcelTool::OnParcelList()
{
    // SendMessage returns only after the frame has handled the command, so the bar is closed after
    // that.
    if (CWnd* frame = AfxGetMainWnd())
        frame->SendMessage(WM_COMMAND, kParcelsCommand, 0);
    OnLeave();
}

void CParcelTool::OnPaint()
{
    // Constructing the paint DC validates the window; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized() && m_btnClose.m_hWnd)
        Layout();
}

void CParcelTool::Layout()
{
    CRect client;
    GetClientRect(&client);
    // The row of buttons never grows wider than 400 design pixels, however wide the bar is.
    const int usable = std::min(client.Width(), scale_x(400));
    const int height = client.Height();
    if (usable <= 0 || height <= 0)
        return;
    const int quarter = usable / 4;
    const int w = std::max(quarter - 1, 1);
    const int h = std::max(height / 2 - 1, 1);
    const int y = client.bottom - 1 - h;
    const int left = client.left;
    if (m_btnStake.m_hWnd)
        m_btnStake.MoveWindow(left + 1, y, w, h, TRUE);
    if (m_btnStore.m_hWnd)
        m_btnStore.MoveWindow(left + quarter + 1, y, w, h, TRUE);
    if (m_btnList.m_hWnd)
        m_btnList.MoveWindow(left + 2 * quarter + 1, y, w, h, TRUE);
    // Close is placed from the right edge, so the remainder of the division falls before it. With
    // usable 330, quarter is 82 and w is 81: the buttons start at 1, 83, 165 and 248 from the
    // left.
    if (m_btnClose.m_hWnd)
        m_btnClose.MoveWindow(left + usable - 1 - w, y, w, h, TRUE);
    // Cleared only after a real layout; the early return for an empty client area leaves it
    // pending for a later paint.
    SetLayoutPending(0);
}
