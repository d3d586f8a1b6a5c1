#include "app/cogo/BaselineToolbar.h"

#include <algorithm>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mapview/NDCModel.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/stacalc.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(CBaselineToolbar, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CBaselineToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_BL_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_COMMAND(IDC_BL_STORE, OnStoreCmd)
ON_UPDATE_COMMAND_UI(IDC_BL_STORE, OnUpdateStorePoint)
ON_UPDATE_COMMAND_UI(IDC_BL_CLOSE, OnUpdateAlways)
ON_BN_CLICKED(IDC_BL_LEFT, OnSide)
ON_BN_CLICKED(IDC_BL_RIGHT, OnSide)
ON_EN_SETFOCUS(IDC_BL_FIRST, OnFirstFocus)
ON_EN_SETFOCUS(IDC_BL_SECOND, OnSecondFocus)
ON_EN_SETFOCUS(IDC_BL_STATION, OnValueFocus)
ON_EN_SETFOCUS(IDC_BL_OFFSET, OnValueFocus)
ON_EN_KILLFOCUS(IDC_BL_FIRST, OnFirstPointChanged)
ON_EN_KILLFOCUS(IDC_BL_SECOND, OnSecondPointChanged)
ON_EN_KILLFOCUS(IDC_BL_STATION, OnStationChanged)
ON_EN_KILLFOCUS(IDC_BL_OFFSET, OnOffsetChanged)
END_MESSAGE_MAP()

namespace {
constexpr UINT IDS_STORE_TITLE = 15019, IDS_NOTE = 15020;
constexpr UINT IDS_HUD_FIRST = 22509, IDS_HUD_SECOND = 22510;
}  // namespace

CBaselineToolbar::CBaselineToolbar() : Object(nullptr)
{
    m_first.InitPnt();
    m_second.InitPnt();
}

CBaselineToolbar::~CBaselineToolbar() = default;

void CBaselineToolbar::Activate()
{
    if (m_hWnd && !m_bControlsMade) {
        m_controls.AttachAll<CBtn>(this, {IDC_BL_STORE, IDC_BL_CLOSE});
        m_controls.AttachAll<CEditEx>(this, {IDC_BL_FIRST, IDC_BL_SECOND, IDC_BL_STATION, IDC_BL_OFFSET});
        if (auto* store = dynamic_cast<CBtn*>(GetDlgItem(IDC_BL_STORE))) {
            store->Initialize(this, IDC_BL_STORE, 0, CString(L"Store Point"), 0, 32, 1);
            SetFocusCmd(store, IDC_BL_STORE);
        }
        if (auto* close = dynamic_cast<CBtn*>(GetDlgItem(IDC_BL_CLOSE)))
            close->Initialize(this, IDC_BL_CLOSE, 0, CString(L"Close Baseline Tool"), 0, 32, 1);
        CheckDlgButton(IDC_BL_LEFT, BST_CHECKED);
        CheckDlgButton(IDC_BL_RIGHT, BST_UNCHECKED);
        CKVBaseApp* app = KVGetApp();
        if (app && app->IsHD() && m_font.GetSafeHandle())
            for (int id : {IDC_BL_STORE, IDC_BL_CLOSE, IDC_BL_FIRST, IDC_BL_SECOND, IDC_BL_STATION, IDC_BL_OFFSET,
                           IDC_BL_FIRST_LABEL, IDC_BL_SECOND_LABEL, IDC_BL_STATION_LABEL, IDC_BL_OFFSET_LABEL,
                           IDC_BL_LEFT, IDC_BL_RIGHT})
                if (CWnd* w = GetDlgItem(id))
                    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
        m_bControlsMade = 1;
        SetInitialized(1);
    }
    SetEscapeCmd(IDC_BL_CLOSE);
    m_strStation = Distance(m_dStation);
    m_strOffset = Distance(m_dOffset);
    if (m_hWnd)
        UpdateData(FALSE);
    DrawBaseline(0);
    m_bLayoutDue = 1;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBaselineToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_BL_STATION, &m_strStation},
                  {IDC_BL_OFFSET, &m_strOffset},
                  {IDC_BL_FIRST, &m_strFirst},
                  {IDC_BL_SECOND, &m_strSecond}};
    // A field holding a refused entry keeps it while the bar writes its
    // fields anew: the surveyor is correcting it.
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            kv::entry::DDX_Entry(pDX, f.id, *f.text);
}

int CBaselineToolbar::ReadPoint(int k, int message)
{
    return kv::cogo::ReadPointById(k == 1 ? m_strFirst : m_strSecond, k == 1 ? &m_first : &m_second, message);
}

void CBaselineToolbar::SetPointText(int k, const CString& text)
{
    CString& id = k == 1 ? m_strFirst : m_strSecond;
    id = text;
    if (!id.IsEmpty() && ReadPoint(k, 1) != 1) {
        (k == 1 ? m_first : m_second).InitPnt();
        id.Empty();
        if (m_hWnd)
            UpdateData(FALSE);
    }
    DrawBaseline(0);
}

void CBaselineToolbar::SetStationText(const CString& text)
{
    CSurveyUtility* u = Utility();
    m_dStation = u ? u->EvalDistanceInput(text, 0, 0, 1, nullptr, 1, 1) : 0.0;
    m_strStation = Distance(m_dStation);
    if (m_hWnd)
        UpdateData(FALSE);
    DrawBaseline(0);
}

void CBaselineToolbar::SetOffsetText(const CString& text)
{
    CSurveyUtility* u = Utility();
    m_dOffset = u ? u->EvalDistanceInput(text, 0, 0, 1, nullptr, 1, 1) : 0.0;
    m_strOffset = Distance(m_dOffset);
    if (m_hWnd)
        UpdateData(FALSE);
    DrawBaseline(0);
}

void CBaselineToolbar::SetSide(int right)
{
    m_bRight = right ? 1 : 0;
    if (m_hWnd && GetDlgItem(IDC_BL_LEFT)) {
        CheckDlgButton(IDC_BL_LEFT, m_bRight ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(IDC_BL_RIGHT, m_bRight ? BST_CHECKED : BST_UNCHECKED);
    }
    pickbars::EndMapPick();
    DrawBaseline(0);
}

int CBaselineToolbar::IsStoreEnabled()
{
    return ReadPoint(1, 0) == 1 && ReadPoint(2, 0) == 1 && m_strFirst != m_strSecond ? 1 : 0;
}

int CBaselineToolbar::ComputePoint(Pnt* out, Pnt* foot)
{
    if (!out || !IsStoreEnabled())
        return 0;
    if (!stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &m_first, nullptr, nullptr, nullptr, &m_second))
        return 0;
    const int ok = stacalc_xy(m_dStation, m_dOffset * SideFactor(), out);
    if (foot)
        stacalc_xy(m_dStation, 0.0, foot);
    return ok ? 1 : 0;
}

void CBaselineToolbar::DrawBaseline(int clearOnly)
{
    NDCModel* model = Model();
    if (!model)
        return;
    model->ClearConstructionLines(0);
    model->ClearConstructionLines(1);
    for (int c : {0, 1, 2})
        model->ClearMarkers(c);
    if (!clearOnly) {
        const bool first = ReadPoint(1, 0) == 1;
        const bool second = ReadPoint(2, 0) == 1;
        if (first)
            model->InsertImageMarker(m_first, Bitmap(2742, 3186), 0, 1, CString(), 1);
        if (second)
            model->InsertImageMarker(m_second, Bitmap(2743, 3187), 1, 1, CString(), 1);
        if (first && second)
            model->InsertConstructionLine(m_first, m_second, 1, 1, 0);
        Pnt p, f;
        p.InitPnt();
        f.InitPnt();
        if (defined(m_dStation) && defined(m_dOffset) && ComputePoint(&p, &f) == 1) {
            model->InsertImageMarker(p, Bitmap(521, 3175), 2, 1, CString(), 1);
            model->InsertConstructionLine(p, f, 5, 1, 1);
        }
    }
    UpdateMap();
}

int CBaselineToolbar::OnStorePoint()
{
    // The entry still being typed (Store tapped or Enter pressed in the
    // field) is read as leaving the field reads it; one refused and still
    // there stops here.
    if (m_bControlsMade &&
        !kv::entry::ReadPendingEntries(this, {IDC_BL_FIRST, IDC_BL_SECOND, IDC_BL_STATION, IDC_BL_OFFSET},
                                       [this](int id) { return ReadField(id); }))
        return 0;
    pickbars::EndMapPick();
    Pnt p;
    p.InitPnt();
    if (ComputePoint(&p, nullptr) != 1)
        return 0;
    CDlgEditPnts edit(nullptr);
    {
        // The line and station it was placed by go in front of its record.
        const CSvPnts::LogAs log([this](const Pnt& stored) {
            if (CTDSRaw* raw = Raw()) {
                raw->WriteNote(Format(IDS_NOTE, m_first.GetIdTxt(), m_second.GetIdTxt(), m_dStation,
                                      m_dOffset * SideFactor()));
                raw->WriteStorePoint(stored);
            }
        });
        if (edit.EditPoint(&p, EDITPNT_ROLE_MEASURED, nullptr, nullptr, LoadText(IDS_STORE_TITLE)) != 1)
            return 0;
    }
    if (m_hWnd)
        if (auto* station = dynamic_cast<CEdit*>(GetDlgItem(IDC_BL_STATION))) {
            station->SetFocus();
            station->SetSel(0, -1);
        }
    return 1;
}

void CBaselineToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != 2382 || !data || (m_nPickTarget != 1 && m_nPickTarget != 2))
        return;
    auto* element = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!element)
        return;
    const int k = m_nPickTarget;
    (k == 1 ? m_strFirst : m_strSecond) = element->getName();
    if (m_hWnd)
        UpdateData(FALSE);
    pickbars::EndMapPick();
    SetPointText(k, k == 1 ? m_strFirst : m_strSecond);
    if (m_hWnd)
        if (CWnd* field = GetDlgItem(k == 1 ? IDC_BL_FIRST : IDC_BL_SECOND))
            if (CWnd* next = GetNextDlgTabItem(field, FALSE))
                next->SetFocus();
}

void CBaselineToolbar::ArmPick(int target)
{
    if (!m_bControlsMade)
        return;
    m_nPickTarget = target;
    Hud(LoadText(target == 1 ? IDS_HUD_FIRST : IDS_HUD_SECOND));
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetPickMode(2, this);
}

void CBaselineToolbar::OnFirstFocus() { ArmPick(1); }
void CBaselineToolbar::OnSecondFocus() { ArmPick(2); }

void CBaselineToolbar::OnValueFocus()
{
    if (!m_bControlsMade)
        return;
    pickbars::EndMapPick();
    if (auto* edit = dynamic_cast<CEdit*>(GetFocus()))
        edit->SetSel(0, -1);
}

bool CBaselineToolbar::ReadField(int id)
{
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    CSurveyUtility* u = Utility();
    if (!field || !u)
        return true;
    UpdateData(TRUE);
    CString text;
    field->GetWindowText(text);
    text.Trim();
    // What does not read, or a name the project does not hold, is refused in
    // its field: no point is stored from it.
    if (id == IDC_BL_FIRST || id == IDC_BL_SECOND) {
        const int k = id == IDC_BL_FIRST ? 1 : 2;
        if (!text.IsEmpty() && kv::cogo::ReadPointById(text, k == 1 ? &m_first : &m_second, 0) != 1) {
            (k == 1 ? m_first : m_second).InitPnt();
            kv::entry::RefuseMissingPoint(field, text);
            DrawBaseline(0);
            return false;
        }
        SetPointText(k, text);
        return true;
    }
    const bool station = id == IDC_BL_STATION;
    if (text == Distance(station ? m_dStation : m_dOffset))
        return true;
    if (!text.IsEmpty()) {
        CString error;
        u->EvalDistanceInput(text, 0, 0, 0, &error, 1, 1);
        if (!error.IsEmpty()) {
            kv::entry::Refuse(field, LoadText(15594), error);
            return false;
        }
    }
    station ? SetStationText(text) : SetOffsetText(text);
    return true;
}

void CBaselineToolbar::OnFirstPointChanged()
{
    if (m_bControlsMade)
        ReadField(IDC_BL_FIRST);
}

void CBaselineToolbar::OnSecondPointChanged()
{
    if (m_bControlsMade)
        ReadField(IDC_BL_SECOND);
}

void CBaselineToolbar::OnStationChanged()
{
    if (m_bControlsMade)
        ReadField(IDC_BL_STATION);
}

void CBaselineToolbar::OnOffsetChanged()
{
    if (m_bControlsMade)
        ReadField(IDC_BL_OFFSET);
}

void CBaselineToolbar::OnSide() { SetSide(IsDlgButtonChecked(IDC_BL_RIGHT) ? 1 : 0); }

void CBaselineToolbar::OnStoreCmd() { OnStorePoint(); }

void CBaselineToolbar::OnUpdateStorePoint(CCmdUI* pCmdUI) { pCmdUI->Enable(IsStoreEnabled()); }
void CBaselineToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CBaselineToolbar::OnPaint()
{
    CPaintDC dc(this);
    if (m_bControlsMade && m_bLayoutDue)
        Layout();
}

void CBaselineToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int w = std::min(client.Width(), ScaleX(400));
    const int rowH = client.Height() / 2 - 3;
    const bool landscape = IsLandscape();
    const int widths[] = {w * 14 / 100, w * 10 / 100, w * (landscape ? 15 : 20) / 100, w * 24 / 100,
                          w * (landscape ? 15 : 19) / 100};
    const int columns[5][2] = {{IDC_BL_FIRST_LABEL, IDC_BL_SECOND_LABEL},
                               {IDC_BL_FIRST, IDC_BL_SECOND},
                               {IDC_BL_STATION_LABEL, IDC_BL_OFFSET_LABEL},
                               {IDC_BL_STATION, IDC_BL_OFFSET},
                               {IDC_BL_LEFT, IDC_BL_RIGHT}};
    int x = client.left + 1;
    for (int c = 0; c < 5; ++c) {
        const bool label = c == 0 || c == 2;
        for (int r = 0; r < 2; ++r) {
            const int y = client.top + 1 + r * (rowH + 2);
            if (CWnd* ctl = GetDlgItem(columns[c][r]))
                ctl->MoveWindow(x, y + (label ? 3 : 0), std::max(widths[c] - (label ? 3 : 0), 1),
                                std::max(rowH - (label ? 3 : 0), 1), TRUE);
        }
        x += widths[c] + 2;
    }
    const int bw = std::max(client.right - 1 - x, 1);
    if (CWnd* store = GetDlgItem(IDC_BL_STORE))
        store->MoveWindow(x, client.top + 1, bw, rowH, TRUE);
    if (CWnd* close = GetDlgItem(IDC_BL_CLOSE))
        close->MoveWindow(x, client.top + 3 + rowH, bw, rowH, TRUE);
    for (int id : {IDC_BL_STATION, IDC_BL_OFFSET})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(388, this);
    for (int id : {IDC_BL_FIRST, IDC_BL_SECOND})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(256, this);
    m_bLayoutDue = 0;
}

void CBaselineToolbar::OnClose()
{
    pickbars::EndMapPick();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowBaselineToolbar(0);
    DrawBaseline(1);
}

void CBaselineToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
