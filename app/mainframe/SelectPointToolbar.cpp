/*
 * Runs one point selection at a time on a tool bar, from the request to the answer. Activate must
 * come first: it stores the requester's callback, resets the state, attaches the controls when
 * needed and switches the map colours. Typing, map taps, the point list and a newly stored point
 * all end in a name in m_idText, which Refresh resolves into m_selected and shows as coordinates,
 * code and map mark. Accept and Cancel both go through EndSelection, which undoes the changes to
 * the map, and then HandBack, which answers the requester.
 */
#include "app/mainframe/SelectPointToolbar.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "model/HeaderElements.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"

namespace {

constexpr int IDC_SP_ID = 1619;
constexpr int IDC_SP_ACCEPT = 1;
constexpr int IDC_SP_NEW = 2807;
constexpr int IDC_SP_LIST = 1158;
constexpr int IDC_SP_CANCEL = 52;
constexpr int IDC_SP_CHECK = 1402;
constexpr int IDC_SP_ID_LABEL = 2916;
constexpr int IDC_SP_LABEL0 = 2912;
constexpr int IDC_SP_LABEL1 = 2913;
constexpr int IDC_SP_LABEL2 = 2914;
constexpr int IDC_SP_CODE_LABEL = 2915;
constexpr int IDC_SP_VALUE0 = 2869;
constexpr int IDC_SP_VALUE1 = 2870;
constexpr int IDC_SP_VALUE2 = 2871;
constexpr int IDC_SP_CODE = 2872;
// Statics in member order.
constexpr int kStaticIds[9] = {IDC_SP_ID_LABEL, IDC_SP_LABEL0, IDC_SP_LABEL1, IDC_SP_LABEL2, IDC_SP_CODE_LABEL,
                               IDC_SP_VALUE0,   IDC_SP_VALUE1, IDC_SP_VALUE2, IDC_SP_CODE};

constexpr UINT IDS_SP_ACCEPT = 23797;
constexpr UINT IDS_SP_CANCEL = 23799;
constexpr UINT IDS_SP_LIST = 23802;
constexpr UINT IDS_SP_NEW = 23804;
constexpr UINT IDS_SP_DRAWING_POINT = 23810;
constexpr UINT IDS_SP_FOREIGN_POINT = 23812;
constexpr UINT IDS_NORTH = 15514;
constexpr UINT IDS_EAST = 15515;
constexpr UINT IDS_ELEV = 15516;

constexpr int kImageAccept = 594;
constexpr int kImageAcceptOff = 628;
constexpr int kImageCancel = 595;
constexpr int kImageList = 394;
constexpr int kImageNew = 3055;
constexpr UINT kKeypadEntry = 256;
constexpr unsigned kStoreEntered = EDITPNT_ROLE_ENTERED;
constexpr int kSoundAccept = 6;
constexpr LandXMLElemType kJobPointType = 6;
constexpr LandXMLElemType kDrawingPointType = 61;
constexpr UINT kEditChange = 0x300;
constexpr UINT kEditKillFocus = 0x200;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

using pickbars::SetHud;
void Redraw() { pickbars::RedrawView(); }

// Walks from the application to the document to its point store and gives null as soon as one step
// is absent, so callers test one pointer only.
CSvPnts* PointStore()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

// Gives a resource text exactly one closing colon: "North" becomes "North:", while " Elev: " is
// trimmed to "Elev:" and keeps the colon it has. An empty text stays empty.
CString Label(UINT id)
{
    CString text = CLoadStr(id);
    text.Trim();
    if (!text.IsEmpty() && text[text.GetLength() - 1] != L':')
        text += L':';
    return text;
}

// ShowMarker and EndSelection must use the same key, or the mark would stay in the map after the
// selection ends.
constexpr const wchar_t* kSketch = L"selectpointtoolbar";

}  // namespace

int CSelectPointToolbar::s_buttonsPending = 1;

IMPLEMENT_DYNAMIC(CSelectPointToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSelectPointToolbar, CXGToolbar)
ON_WM_PAINT()
ON_CONTROL(kEditChange, IDC_SP_ID, OnIdChanged)
ON_CONTROL(kEditKillFocus, IDC_SP_ID, OnIdChanged)
ON_COMMAND(IDC_SP_ACCEPT, OnAccept)
ON_COMMAND(IDC_SP_LIST, OnPointList)
ON_COMMAND(IDC_SP_NEW, OnNewPoint)
ON_COMMAND(IDC_SP_CANCEL, OnCancelSelect)
ON_COMMAND(IDC_SP_CHECK, OnCheck)
ON_UPDATE_COMMAND_UI(IDC_SP_LIST, OnUpdateButton)
ON_UPDATE_COMMAND_UI(IDC_SP_NEW, OnUpdateButton)
ON_UPDATE_COMMAND_UI(IDC_SP_CANCEL, OnUpdateButton)
ON_UPDATE_COMMAND_UI(IDC_SP_ACCEPT, OnUpdateAccept)
END_MESSAGE_MAP()

CSelectPointToolbar::CSelectPointToolbar() : Object(nullptr) {}

CSelectPointToolbar::~CSelectPointToolbar() = default;

void CSelectPointToolbar::DoDataExchange(CDataExchange* pDX)
{
    // SetUpControls attaches the statics, so the handle of the first one tells whether the
    // controls are ready. Until then an exchange does nothing.
    if (!m_statics[0].m_hWnd)
        return;
    // The entry is written only when its text differs (Refresh): writing it
    // tells the bar of a change, which would refresh again.
    DDX_Text(pDX, IDC_SP_CODE, m_codeText);
    DDX_Text(pDX, IDC_SP_VALUE0, m_coordText[0]);
    DDX_Text(pDX, IDC_SP_VALUE1, m_coordText[1]);
    DDX_Text(pDX, IDC_SP_VALUE2, m_coordText[2]);
    DDX_Text(pDX, IDC_SP_LABEL0, m_labelText[0]);
    DDX_Text(pDX, IDC_SP_LABEL1, m_labelText[1]);
    DDX_Text(pDX, IDC_SP_LABEL2, m_labelText[2]);
    DDX_Check(pDX, IDC_SP_CHECK, m_acceptAtOnce);
}

CString CSelectPointToolbar::GetCoordText(int field) const
{
    return field >= 0 && field < 3 ? m_coordText[field] : CString();
}

CString CSelectPointToolbar::GetResultText() const { return m_selected ? m_selected->getName() : m_initialText; }

void CSelectPointToolbar::SetUpControls()
{
    if (!m_hWnd)
        return;
    CKVBaseApp* base = KVGetApp();
    // Pictures only where the screen is wide enough for them beside the text.
    const bool landscape = base && base->IsLandscape();
    const struct {
        CBtn& button;
        int id;
        UINT text;
        int image;
    } buttons[] = {{m_btnAccept, IDC_SP_ACCEPT, IDS_SP_ACCEPT, kImageAccept},
                   {m_btnCancel, IDC_SP_CANCEL, IDS_SP_CANCEL, kImageCancel},
                   {m_btnList, IDC_SP_LIST, IDS_SP_LIST, kImageList},
                   {m_btnNew, IDC_SP_NEW, IDS_SP_NEW, kImageNew}};
    // A button that is already attached is initialised again; one that cannot be attached is
    // skipped and the others still get their turn. Outside landscape the image number passed is 0.
    for (const auto& b : buttons) {
        if (!b.button.m_hWnd && !b.button.SubclassDlgItem(b.id, this))
            continue;
        const CString text = CLoadStr(b.text);
        b.button.Initialize(this, b.id, landscape ? b.image : 0, text, 0, 32, 1);
        b.button.SetWindowText(text);
        b.button.EnableLargeFont(TRUE);
    }
    kv::draw::PngPicture disabled;
    // The greyed picture is loaded only in landscape, where the button has a normal picture to go
    // with it. Without a scaler the size falls back to 32 by 32.
    if (landscape && m_btnAccept.m_hWnd && kv::nvui::LoadResourceImage(kImageAcceptOff, disabled)) {
        CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
        m_btnAccept.SetDisabledIcon(disabled.pixels(), dpi ? dpi->ScaleX(32) : 32, dpi ? dpi->ScaleY(32) : 32);
    }
    SetFocusCmd(&m_btnAccept, IDC_SP_ACCEPT);
    SetEscapeCmd(IDC_SP_CANCEL);
    if (m_editId.SubclassDlgItem(IDC_SP_ID, this))
        m_editId.Init(kKeypadEntry, this);
    // m_statics and kStaticIds run in parallel, nine entries each, so a new static needs an entry
    // in both at the same position.
    for (size_t i = 0; i < m_statics.size(); ++i)
        m_statics[i].SubclassDlgItem(kStaticIds[i], this);
    m_check.SubclassDlgItem(IDC_SP_CHECK, this);
    // The buttons are placed by the layout of the first paint.
    pickbars::GiveBarFont(this, {IDC_SP_ACCEPT, IDC_SP_CANCEL, IDC_SP_LIST, IDC_SP_NEW, IDC_SP_ID, IDC_SP_ID_LABEL,
                                 IDC_SP_LABEL0, IDC_SP_LABEL1, IDC_SP_LABEL2, IDC_SP_CODE_LABEL, IDC_SP_VALUE0,
                                 IDC_SP_VALUE1, IDC_SP_VALUE2, IDC_SP_CODE, IDC_SP_CHECK});
    pickbars::ScaleFromTemplate(this, {IDC_SP_ID, IDC_SP_ID_LABEL, IDC_SP_LABEL0, IDC_SP_LABEL1, IDC_SP_LABEL2,
                                       IDC_SP_CODE_LABEL, IDC_SP_VALUE0, IDC_SP_VALUE1, IDC_SP_VALUE2, IDC_SP_CODE,
                                       IDC_SP_CHECK});
}

// The old selection is dropped before Refresh runs, so a point left from an earlier request cannot
// be matched by name and offered again. Refresh then resolves the offered text at once, and a name
// that is found can be accepted without typing.
void CSelectPointToolbar::Activate(const CString& prompt, const CString& text, SelectPointCallback callback,
                                   int storeOffer)
{
    SetHud(prompt);
    m_storeOffer = storeOffer;
    m_prompt = prompt;
    m_initialText = text;
    m_idText = text;
    m_callback = callback;
    m_selected = nullptr;
    // A bar made after the first one of the run (a new frame) still needs
    // its own controls set up.
    if ((s_buttonsPending || !m_editId.m_hWnd) && m_hWnd) {
        SetUpControls();
        s_buttonsPending = 0;
    }
    SetInitialized(1);
    if (CMainFrame* frame = Frame())
        if (CViewControlDlg* control = frame->GetViewControlDlg()) {
            // The present colours must be read before they are switched, because EndSelection puts
            // this value back.
            m_savedColours = control->GetMapColors();
            control->SetMapColors(1);
        }
    Refresh();
    if (m_editId.m_hWnd)
        m_editId.SetFocus();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSelectPointToolbar::Refresh()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    // The job's coordinate order names the fields: X, Y and Z included.
    if (util) {
        for (int field = 0; field < 3; ++field)
            util->GetUnitName(m_labelText[field], field, 1, 1, -1);
    } else {
        m_labelText[0] = Label(IDS_NORTH);
        m_labelText[1] = Label(IDS_EAST);
        m_labelText[2] = Label(IDS_ELEV);
    }

    CgPoint* found = nullptr;
    // The selected point is kept while its name still equals the text, without another search.
    // This matters for a map pick that CheckPickedPoint passed through from outside the job: a
    // search by name alone could miss it or return a different point of that name.
    if (m_selected && !m_idText.IsEmpty() && m_selected->getName() == m_idText)
        found = m_selected;
    else
        found = pickbars::FindJobPoint(m_idText, 0);
    if (found) {
        m_selected = found;
        ShowMarker(found);
        if (util) {
            util->SetCoordValuesFromCgPoint(*found);
            for (int field = 0; field < 3; ++field)
                util->FormatCoordField(m_coordText[field], field, 0, 0, -1);
        }
        m_codeText = found->getCode();
    } else {
        // The last point stays selected and marked: the names typed on the
        // way to another one must not lose it.
        for (CString& text : m_coordText)
            text.Empty();
        m_codeText.Empty();
    }
    if (m_hWnd && m_statics[0].m_hWnd) {
        // SetWindowText makes the edit control send its change notification before the call
        // returns, which lands in OnIdChanged. The flag stops that call from starting a second
        // Refresh inside this one.
        m_refreshing = true;
        CString typed;
        m_editId.GetWindowText(typed);
        if (typed != m_idText)
            m_editId.SetWindowText(m_idText);
        UpdateData(FALSE);
        m_refreshing = false;
    }
}

// Deletes the old mark before drawing the new one, so at most one point is marked; with null the
// deletion alone remains. The view is redrawn in either case.
void CSelectPointToolbar::ShowMarker(CgPoint* point)
{
    NDCModel* model = NDCModel::Get();
    if (model) {
        model->DeleteSketch(kSketch);
        if (point) {
            const nvgraphics::Key sketch = model->ResetSketch(kSketch);
            model->InsertSketchMarkerCg(sketch, point, 1, L"(*)", 4, 1, 2);
        }
    }
    Redraw();
}

// Sorts a pick into three cases. A job point whose parent is the store's point group passes
// without a question, a job point with another parent is foreign, and a drawing point is
// questioned as well. With m_storeOffer other than 1 the question is left out and the pick is
// returned as it is.
CgPoint* CSelectPointToolbar::CheckPickedPoint(CgPoint* picked)
{
    if (!picked)
        return nullptr;
    UINT message = 0;
    CSvPnts* store = PointStore();
    if (picked->getType() == kJobPointType) {
        // Without a store the group is null, so a job point that has a parent counts as foreign.
        const Object* group = store ? static_cast<const Object*>(store->GetPoints()) : nullptr;
        if (picked->getParent() != group)
            message = IDS_SP_FOREIGN_POINT;
    } else if (picked->getType() == kDrawingPointType) {
        message = IDS_SP_DRAWING_POINT;
    }
    if (message == 0 || m_storeOffer != 1)
        return picked;
    CPrompt prompt(m_prompt);
    if (prompt.AskYesNo(CString(CLoadStr(message)), 1) != 1)
        return nullptr;
    // The dialog works on a copy, which goes in with key 0 instead of the key taken from the
    // picked point.
    Pnt pnt;
    picked->getPnt(&pnt);
    pnt.key = 0;
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&pnt, kStoreEntered, nullptr, nullptr, CString()) != 1)
        return nullptr;
    // When the dialog reports no stored point, the store is searched for the name the dialog ended
    // with. The result can still be null, which InputCallback treats as no selection.
    CgPoint* stored = dialog.GetStoredPoint();
    if (!stored && store)
        stored = store->FindPoint(dialog.GetPoint().GetIdTxt());
    return stored;
}

void CSelectPointToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    // The code is tested before data is touched, since the cast below is valid only for picks. The
    // pointer must have been passed as an Object*, because a void* made from another base of the
    // element would give a wrong address here.
    if (code != kMapPickCode)
        return;
    // The map's picks are elements of the job document.
    auto* picked = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    CgPoint* taken = CheckPickedPoint(picked);
    // The pointer is set along with the name so that Refresh recognises the pick instead of
    // searching for it. A refused pick clears both, and its mark has to be removed here because
    // Refresh leaves the old mark standing when nothing is found.
    m_selected = taken;
    m_idText = taken ? taken->getName() : CString();
    if (!taken)
        ShowMarker(nullptr);
    Refresh();
    if (taken && m_acceptAtOnce == 1)
        OnAccept();
}

// Passes on the name only and lets Refresh find and select the point. Null, as after a cancelled
// list, changes nothing, so the earlier selection and text stay.
void CSelectPointToolbar::TakePoint(CgPoint* point)
{
    if (!point)
        return;
    m_idText = point->getName();
    Refresh();
    if (m_acceptAtOnce == 1)
        OnAccept();
}

void CSelectPointToolbar::OnPointList()
{
    CMainFrame* frame = Frame();
    TakePoint(frame ? frame->DBFBrowseSelect() : nullptr);
}

void CSelectPointToolbar::OnNewPoint()
{
    // Starts from a blank point, unlike CheckPickedPoint, which fills the dialog from the pick.
    // Leaving the dialog without storing keeps the present selection.
    Pnt pnt;
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&pnt, kStoreEntered, nullptr, nullptr, CString()) != 1)
        return;
    CgPoint* stored = dialog.GetStoredPoint();
    CSvPnts* store = PointStore();
    if (!stored && store)
        stored = store->FindPoint(dialog.GetPoint().GetIdTxt());
    TakePoint(stored);
}

void CSelectPointToolbar::OnIdChanged()
{
    // Handles both the change and the loss of focus of the entry, so the name is resolved after
    // every keystroke and once more when the entry is left.
    if (!m_editId.m_hWnd || m_refreshing)
        return;
    m_editId.GetWindowText(m_idText);
    Refresh();
}

void CSelectPointToolbar::OnCheck()
{
    // The tick is copied into the member right away. Refresh writes the member back to the box
    // through UpdateData, so a tick not taken over here would vanish at the next Refresh.
    if (m_check.m_hWnd)
        m_acceptAtOnce = m_check.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CSelectPointToolbar::EndSelection()
{
    if (CMainFrame* frame = Frame())
        if (CViewControlDlg* control = frame->GetViewControlDlg())
            control->SetMapColors(m_savedColours);
    if (NDCModel* model = NDCModel::Get())
        model->DeleteSketch(kSketch);
    Redraw();
    SetHud(CString());
}

void CSelectPointToolbar::HandBack(int code)
{
    // With a callback the requester gets the code and the point, and the frame is not called.
    // Without one the frame's tool is called with empty arguments. The cast gives null for a null
    // selection, which is what a cancel hands back.
    if (m_callback) {
        m_callback(code, dynamic_cast<CgPointKV*>(m_selected));
        return;
    }
    if (CMainFrame* frame = Frame())
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
}

void CSelectPointToolbar::OnAccept()
{
    if (!m_selected)
        return;
    // The map is restored before the callback runs, so nothing the callback sets up there is
    // undone by EndSelection afterwards.
    EndSelection();
    if (CKestrovaApp* app = App())
        app->playSound(kSoundAccept);
    HandBack(kMapPickCode);
}

void CSelectPointToolbar::OnCancelSelect()
{
    // Cleared first so that HandBack passes a null point together with the cancel code.
    m_selected = nullptr;
    EndSelection();
    HandBack(2472);
}

void CSelectPointToolbar::KeepFocusInEntry()
{
    // Disabling the focused button would leave the keys nowhere.
    if (m_editId.m_hWnd && ::GetFocus() == nullptr)
        m_editId.SetFocus();
}

void CSelectPointToolbar::OnUpdateAccept(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selected ? TRUE : FALSE);
    KeepFocusInEntry();
}

void CSelectPointToolbar::OnUpdateButton(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    KeepFocusInEntry();
}

void CSelectPointToolbar::OnPaint()
{
    // The paint context is needed even though nothing is drawn with it: it validates the window,
    // and without it paint messages would keep coming. Layout waits until Activate has marked the
    // bar as initialised.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized()) {
        Layout();
        SetLayoutPending(0);
    }
}

void CSelectPointToolbar::Layout()
{
    if (!m_hWnd)
        return;
    const pickbars::BarLayout l(this);
    const int w = l.Width();
    const int buttonH = l.sy(32);
    const int rowY = l.Height() - l.sy(1) - buttonH;
    const int quarter = w / 4 - l.sx(1);
    int x = l.sx(1);
    for (int id : {IDC_SP_ACCEPT, IDC_SP_LIST, IDC_SP_NEW}) {
        l.Place(id, x, rowY, quarter, buttonH);
        x += quarter + l.sx(1);
    }
    // Cancel takes the rest of the row, including what the division by four loses. With w = 242
    // and l.sx(1) = 1, the first three buttons are 59 wide at 1, 61 and 121, and Cancel starts at
    // 181 with a width of 60.
    l.Place(IDC_SP_CANCEL, x, rowY, w - l.sx(1) - x, buttonH);

    const CSize idLabel = l.SizeOf(IDC_SP_ID_LABEL);
    const CSize entry = l.SizeOf(IDC_SP_ID);
    l.Place(IDC_SP_ID_LABEL, l.sx(2), l.sy(2), idLabel.cx, idLabel.cy);
    const int entryX = l.sx(2) + idLabel.cx + l.sx(2);
    l.Place(IDC_SP_ID, entryX, l.sy(2), entry.cx, entry.cy);
    const int labelX = entryX + entry.cx + l.sx(2);
    const int labelW = l.SizeOf(IDC_SP_LABEL0).cx;
    const int valueX = labelX + labelW + l.sx(2);
    const int valueW = l.SizeOf(IDC_SP_VALUE0).cx;
    const int rows[4][2] = {{IDC_SP_LABEL0, IDC_SP_VALUE0},
                            {IDC_SP_LABEL1, IDC_SP_VALUE1},
                            {IDC_SP_LABEL2, IDC_SP_VALUE2},
                            {IDC_SP_CODE_LABEL, IDC_SP_CODE}};
    // The rows are spaced by the height of the entry's label plus a gap. With a label height of 8
    // and l.sy(1) = 1 they start at 1, 10, 19 and 28.
    for (int i = 0; i < 4; ++i) {
        const int y = l.sy(1) + i * (idLabel.cy + l.sy(1));
        l.Place(rows[i][0], labelX, y, labelW, idLabel.cy);
        l.Place(rows[i][1], valueX, y, valueW, idLabel.cy);
    }
    const CSize check = l.SizeOf(IDC_SP_CHECK);
    l.Place(IDC_SP_CHECK, l.sx(5), l.sy(30), check.cx, check.cy);
}
