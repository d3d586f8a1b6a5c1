/*
 * Divides one line or centre-point arc of a figure and writes the division points into it. The
 * chosen method and the typed value give one number, DivisionDistances turns it into distances
 * along the segment, and UpdatePreview draws the points and sets the flag that storing depends on.
 * OnPartition computes the distances again, stores the points, builds a second figure that
 * includes them and deletes the first. The segment is held as a pointer into the figure's node
 * list, so it dies with the old figure. Init must come first, as it sets the segment and fills the
 * method list.
 */
#include "app/cogo/LinePartitionToolbar.h"

#include <algorithm>
#include <cmath>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/ComboEx.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/DDX.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

IMPLEMENT_DYNAMIC(CLinePartitionToolbar, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CLinePartitionToolbar, CXGToolbar)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_LP_STORE, OnStoreCmd)
ON_BN_CLICKED(IDC_LP_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_CBN_SELCHANGE(IDC_LP_METHOD, OnMethodSelect)
ON_EN_CHANGE(IDC_LP_VALUE, OnValueChange)
ON_EN_KILLFOCUS(IDC_LP_VALUE, OnValueKillFocus)
ON_UPDATE_COMMAND_UI(IDC_LP_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_LP_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_COUNT = 25830, IDS_INTERVAL = 25831, IDS_ANGLE = 25832;
constexpr UINT IDS_TIP_STORE = 25833, IDS_TIP_CLOSE = 25834, IDS_NOT_STORED = 25835, IDS_NOT_STORED_TITLE = 25836;
constexpr int kPartitionMode = 27;
const wchar_t* const kSketch = L"linepartition";

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The type that describes a segment is held by the node after its start. For these two types that
// node is the arc's centre, and the arc's end is the node after it.
bool IsCentreArc(int type) { return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2; }

}  // namespace

CLinePartitionToolbar::CLinePartitionToolbar() : Object(nullptr) {}

CLinePartitionToolbar::~CLinePartitionToolbar() = default;

void CLinePartitionToolbar::Init(SegmentPnt* line)
{
    m_line = line;
    if (m_hWnd && !m_bSetUp) {
        m_controls.AttachAll<CBtn>(this, {IDC_LP_STORE, IDC_LP_CLOSE});
        m_controls.Attach<CComboEx>(this, IDC_LP_METHOD);
        m_controls.Attach<CEditEx>(this, IDC_LP_VALUE);
        if (auto* store = dynamic_cast<CBtn*>(GetDlgItem(IDC_LP_STORE)))
            store->Initialize(this, IDC_LP_STORE, 559, LoadText(IDS_TIP_STORE), 0, 16, 1);
        if (auto* close = dynamic_cast<CBtn*>(GetDlgItem(IDC_LP_CLOSE)))
            close->Initialize(this, IDC_LP_CLOSE, 593, LoadText(IDS_TIP_CLOSE), 0, 16, 1);
        SetEscapeCmd(IDC_LP_CLOSE);
        CKVBaseApp* app = KVGetApp();
        if (app && app->IsHD() && m_font.GetSafeHandle())
            for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
                c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
        m_bSetUp = 1;
    }
    SetInitialized(1);
    m_bLayoutDue = 1;
    const int next = CFigures::GetNextNodeType(m_line);
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_LP_METHOD)) : nullptr) {
        combo->ResetContent();
        combo->AddItem(LoadText(IDS_COUNT), MethodCount);
        combo->AddItem(LoadText(IDS_INTERVAL), MethodInterval);
        if (next == 1 || next == 2 || next == 3)
            combo->AddItem(LoadText(IDS_ANGLE), MethodAngle);
        // With nothing selected, OnMethodChange reads MethodNone. So a kept method that this
        // segment does not offer, such as the angle, falls back to no method instead of to a wrong
        // one.
        combo->SetCurSel(-1);
        if (combo->HasData(m_nMethod))
            combo->SelectData(m_nMethod);
    }
    OnMethodChange();
    // Splines and arcs through three points are not divided here: the preview and OnPartition
    // accept lines and centre arcs. The bar closes and hands the segment back to the line
    // commands.
    if (next == SegmentPnt::kSpline || next == SegmentPnt::kArc3Point) {
        OnClose();
        return;
    }
    ShowValue();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLinePartitionToolbar::OnMethodChange()
{
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_LP_METHOD)) : nullptr)
        m_nMethod = combo->GetCurSel() < 0 ? MethodNone : combo->GetSelData();
    // A number typed for one method has no sense under another, so each change starts from 2: two
    // parts, two distance units or two degrees.
    m_dValue = 2.0;
    if (auto* e = m_hWnd ? dynamic_cast<CEditEx*>(GetDlgItem(IDC_LP_VALUE)) : nullptr)
        e->Init(m_nMethod == MethodInterval ? 260 : m_nMethod == MethodAngle ? 258 : 256, this);
    ShowValue();
}

void CLinePartitionToolbar::ChooseMethod(int method)
{
    if (auto* combo = m_hWnd ? dynamic_cast<CComboEx*>(GetDlgItem(IDC_LP_METHOD)) : nullptr) {
        if (!combo->HasData(method))
            return;
        combo->SelectData(method);
    } else {
        m_nMethod = method;
    }
    OnMethodChange();
}

void CLinePartitionToolbar::ShowValue()
{
    m_strValue.Empty();
    CSurveyUtility* u = Utility();
    // Zero stands for no usable value and shows as an empty field.
    if (m_dValue != 0.0) {
        if (m_nMethod == MethodInterval && u)
            u->FormatDistance(m_strValue, m_dValue, CSurveyUtility::DistanceOptions{});
        else if (m_nMethod == MethodAngle && u)
            u->FormatAngle(m_strValue, m_dValue, 0, 0, 0, -1);
        else
            m_strValue.Format(L"%.0f", m_dValue);
    }
    // Writing the field raises its change notice at once; m_bPushing makes OnValueChange skip it.
    // Otherwise the rounded text would be read back and replace the exact value.
    if (m_hWnd && GetDlgItem(IDC_LP_VALUE))
        { m_bPushing = 1; UpdateData(FALSE); m_bPushing = 0; }
    UpdatePreview(0);
}

double CLinePartitionToolbar::ReadValue(const CString& text, int messages, CString* error) const
{
    CSurveyUtility* u = Utility();
    switch (m_nMethod) {
    case MethodCount: {
        // A count read whole: "1,5" is no 15 parts and "5x" no 5.
        kv::entry::NumberRules rules;
        rules.form.negative = false;
        rules.required = true;
        rules.positive = true;
        int count = 0;
        CString why;
        if (!kv::entry::ReadWholeText(text, &count, rules, &why)) {
            if (error)
                *error = why;
            return 0.0;
        }
        return count;
    }
    case MethodInterval: return u ? u->EvalDistanceInput(text, 0, 0, messages, error, 1, 1) : 0.0;
    case MethodAngle: return u ? u->EvalDirectionInput(text, 0, 0, messages, error, 1, 1, 1) : 0.0;
    default: return 0.0;
    }
}

void CLinePartitionToolbar::SetValueText(const CString& text, int messages)
{
    m_strValue = text;
    m_dValue = ReadValue(text, messages);
    // Leaving the field rewrites it in its formatted form, while with messages at 0 the text stays
    // as typed. Both ways end in UpdatePreview.
    if (messages)
        ShowValue();
    else
        UpdatePreview(0);
}

std::vector<double> CLinePartitionToolbar::DivisionDistances() const
{
    std::vector<double> out;
    if (!m_line)
        return out;
    const double length = CFigures::GetSegmentLength(m_line, 1);
    constexpr size_t kMaxPoints = 10000;
    // One part is no division, so the count starts at 2. A length of 100 in 4 parts gives a step
    // of 25 and the points 25, 50 and 75; the segment's own ends are not listed.
    if (m_nMethod == MethodCount && m_dValue >= 2.0) {
        const double step = length / m_dValue;
        const auto parts = static_cast<long long>(std::min(m_dValue, static_cast<double>(kMaxPoints)));
        // Each distance is a multiple of step instead of a running sum, so rounding does not build
        // up along the segment.
        for (long long i = 1; i < parts; ++i)
            out.push_back(static_cast<double>(i) * step);
    } else if (m_nMethod == MethodInterval && m_dValue > 0.0 && m_dValue < length) {
        // An interval leaves a remainder at the end: 30 on a length of 100 gives 30, 60 and 90,
        // with 10 left over. The size test bounds the list when the interval is tiny against the
        // length.
        for (double d = m_dValue; d < length && out.size() < kMaxPoints; d += m_dValue)
            out.push_back(d);
    } else if (m_nMethod == MethodAngle && IsCentreArc(CFigures::GetNextNodeType(m_line))) {
        double radius = 0.0;
        if (CFigures::GetArcRadius(m_line, &radius) != 1)
            return out;
        const double circumference = radius * 6.2831853071796;
        // The central angle becomes an arc length. With radius 100 and length 157.08 the sweep is
        // 90 degrees; an angle of 40 then gives a step of 69.81 and points at 69.81 and 139.63.
        const double sweep = length / circumference * 360.0;
        if (m_dValue > 0.0 && m_dValue < sweep) {
            const double step = m_dValue * circumference * (1.0 / 360.0);
            for (double d = step; d < length && out.size() < kMaxPoints; d += step)
                out.push_back(d);
        }
    }
    return out;
}

void CLinePartitionToolbar::UpdatePreview(int clearOnly)
{
    // Cleared before anything else, so the store command is off unless this pass finds points to
    // store.
    m_bPreviewValid = 0;
    NDCModel* model = Model();
    if (model)
        model->DeleteSketch(kSketch);
    CMainFrame* frame = Frame();
    // The preview needs its own map mode; outside it the sketch is merely removed and nothing can
    // be stored.
    if (!clearOnly && m_line && frame && frame->GetUIMode() == kPartitionMode) {
        const nvgraphics::Key sketch = model ? model->ResetSketch(kSketch) : 0;
        if (model && sketch)
            CFigures::DrawSegment(m_line, model->OpenStyledSegment(sketch, 1, 1, 2), 0);
        const int next = CFigures::GetNextNodeType(m_line);
        if (next == SegmentPnt::kLine || IsCentreArc(next)) {
            const std::vector<double> distances = DivisionDistances();
            for (double d : distances) {
                Pnt p;
                p.InitPnt();
                if (model && sketch && CFigures::PointAtStationOffset(m_line, d, 0.0, &p) == 1)
                    model->InsertSketchMarker(sketch, p, 5, L"(*)", 4, 1, 3);
            }
            // Depends on the distances alone, so a missing map model does not forbid storing.
            m_bPreviewValid = distances.empty() ? 0 : 1;
        }
    }
    UpdateMap();
}

int CLinePartitionToolbar::OnPartition()
{
    CKestrovaApp* app = App();
    CFigures* figures = app ? app->GetFigures() : nullptr;
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    if (!m_bPreviewValid || !m_line || !m_line->fig || !figures || !store)
        return 0;
    const int next = CFigures::GetNextNodeType(m_line);
    if (next != SegmentPnt::kLine && !IsCentreArc(next))
        return 0;
    // The close button is off while points are stored and the figure is rebuilt; both ways out
    // below turn it on again.
    if (CWnd* close = m_hWnd ? GetDlgItem(IDC_LP_CLOSE) : nullptr)
        close->EnableWindow(FALSE);
    WaitCursor wait;
    CSuspendRedraw suspend(1);

    // Every division point is stored before the figure changes: one that
    // cannot be stored stops the partition with the figure as it was.
    std::vector<Pnt> points;
    for (double d : DivisionDistances()) {
        Pnt p;
        p.InitPnt();
        if (CFigures::PointAtStationOffset(m_line, d, 0.0, &p) != 1)
            continue;
        p.SetDesc(L"");
        if (StoreNextPoint(&p) != 1) {
            const CString name = p.GetIdTxt();
            // Taken back as the log records them: a reprocess of the log
            // must not bring the points of an abandoned partition back.
            for (const Pnt& stored : points)
                if (CgPointKV* point = store->LookupPoint(stored.GetIdTxt())) {
                    if (CTDSRaw* raw = Raw())
                        raw->WriteDeletePoint(point->getName());
                    store->DeletePoint(point, 0);
                }
            if (CWnd* close = m_hWnd ? GetDlgItem(IDC_LP_CLOSE) : nullptr)
                close->EnableWindow(TRUE);
            CPrompt prompt(LoadText(IDS_NOT_STORED_TITLE), 4);
            prompt.ShowNotice(Format(IDS_NOT_STORED, name.GetString()));
            return 0;
        }
        points.push_back(p);
    }

    FigInfo* old = m_line->fig;
    // New nodes go in front of the node after the segment's start. For an arc that node is the
    // centre, so the arc's end is one node further.
    const SegmentPnt* insertBefore = m_line->next;
    const SegmentPnt* arcEnd = IsCentreArc(next) ? insertBefore->next : nullptr;
    // The turning sense of the arc being divided, so that each piece keeps to
    // it and is marked long or short by its own sweep.
    const int ccw = arcEnd ? CFigures::IsArcCounterClockwise(&m_line->pnt, &insertBefore->pnt, &arcEnd->pnt,
                                                             next == SegmentPnt::kArc2 ? 1 : 0)
                           : 0;
    FigInfo* built = nullptr;
    // AddPoint is given the figure built so far, null for the first node, and returns the figure
    // it worked on. A null result keeps the former pointer, so later nodes still go to the same
    // figure.
    auto add = [&](const Pnt& p, int command, int longArc) {
        FigInfo* result = figures->AddPoint(&p, command, old->fc, built, 0, longArc);
        if (result)
            built = result;
    };
    const Pnt* pieceStart = nullptr;
    for (const SegmentPnt* n = old->first; n; n = n->next) {
        if (n == insertBefore) {
            pieceStart = &m_line->pnt;
            for (const Pnt& p : points) {
                if (arcEnd) {
                    // Each piece of an arc needs its own centre node before its end node. An arc
                    // split at two points is written as centre, first point, centre, second point
                    // and then, from the switch below, centre and the old end.
                    add(insertBefore->pnt, 2336, CFigures::CheckArcDirection(pieceStart, &insertBefore->pnt, &p, ccw));
                    add(p, 2332, 0);
                } else {
                    add(p, 2332, 0);
                }
                // The next piece begins where this one ended. The pointer into points stays valid
                // because the vector no longer grows.
                pieceStart = &p;
            }
        }
        switch (n->type) {
        case SegmentPnt::kLine: add(n->pnt, 2332, 0); break;
        case SegmentPnt::kArc1:
        case SegmentPnt::kArc2: {
            int longArc = n->type == SegmentPnt::kArc2 ? 1 : 0;
            // The old centre node now serves the last piece, so its long-arc mark is worked out
            // anew: a 270 degree arc cut at 200 degrees leaves a piece of 70 degrees, which is
            // short.
            if (n == insertBefore && arcEnd && pieceStart)
                longArc = CFigures::CheckArcDirection(pieceStart, &n->pnt, &arcEnd->pnt, ccw);
            add(n->pnt, 2336, longArc);
            break;
        }
        case SegmentPnt::kArc3Point: add(n->pnt, 2334, 0); break;
        case SegmentPnt::kSpline: add(n->pnt, 2333, 0); break;
        default: add(n->pnt, 2332, 0); break;
        }
    }
    // m_line points into the old figure's nodes, so it is dropped before they are deleted.
    m_line = nullptr;
    figures->DeleteFigure(old, 1);
    figures->DrawAll();
    if (CMainFrame* frame = Frame())
        frame->ShowLinePartitionToolbar(0, nullptr);
    if (CWnd* close = m_hWnd ? GetDlgItem(IDC_LP_CLOSE) : nullptr)
        close->EnableWindow(TRUE);
    return 1;
}

void CLinePartitionToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    if (GetDlgItem(IDC_LP_VALUE))
        DDX_Text(pDX, IDC_LP_VALUE, m_strValue);
}

void CLinePartitionToolbar::OnClose()
{
    // Read before the bar is hidden, so that the line command bar gets the segment whatever hiding
    // does to this one.
    SegmentPnt* line = m_line;
    if (CMainFrame* frame = Frame()) {
        frame->ShowLinePartitionToolbar(0, nullptr);
        frame->ShowLineCmdBar(1, line);
    }
}

void CLinePartitionToolbar::OnStoreCmd() { OnPartition(); }

void CLinePartitionToolbar::OnMethodSelect() { OnMethodChange(); }

void CLinePartitionToolbar::OnValueChange()
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    UpdateData(TRUE);
    m_dValue = ReadValue(m_strValue, 0);
    UpdatePreview(0);
}

void CLinePartitionToolbar::OnValueKillFocus()
{
    // Texts written by the bar itself are not read back.
    if (!m_bSetUp || m_bPushing)
        return;
    UpdateData(TRUE);
    // An interval or angle that does not read stays in its field, refused,
    // and nothing is divided by it.
    CString error, typed = m_strValue;
    // This first read is for the reason alone; its value is dropped, and SetValueText below reads
    // the text again with messages. A blank text is not refused but passed on to it.
    ReadValue(m_strValue, 0, &error);
    if (!error.IsEmpty() && !typed.Trim().IsEmpty()) {
        // Zero, so that the preview and the store command do not go on working with the former
        // number.
        m_dValue = 0.0;
        UpdatePreview(0);
        kv::entry::Refuse(GetDlgItem(IDC_LP_VALUE),
                          CString(CLoadStr(m_nMethod == MethodInterval ? 15594
                                           : m_nMethod == MethodCount  ? IDS_COUNT
                                                                       : 15595)),
                          error);
        return;
    }
    SetValueText(m_strValue, 1);
}

void CLinePartitionToolbar::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bPreviewValid == 1); }
void CLinePartitionToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CLinePartitionToolbar::OnPaint()
{
    CPaintDC dc(this);
    if (m_bSetUp && m_bLayoutDue)
        Layout();
}

void CLinePartitionToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Two rows of caption, field and button. With a client 400 wide and no scaling, the caption is
    // 97 and the list 180 wide, and the buttons start 283 from the left with a width of 116.
    const int width = std::min(client.Width(), ScaleX(400));
    const int left = client.left + ScaleX(1);
    const int row = ScaleY(21), gap = ScaleY(1);
    const int caption = width / 4 - ScaleX(3);
    const int list = static_cast<int>(width * 0.45);
    const int x1 = left + caption + ScaleX(3);
    const int x2 = x1 + list + ScaleX(2);
    const int rest = std::max(client.left + width - x2 - ScaleX(1), ScaleX(20));
    const int y2 = client.top + row + 2 * gap;
    const int h2 = std::max(client.bottom - y2 - gap, row);
    auto place = [this](int id, int x, int y, int w, int h) {
        CWnd* c = GetDlgItem(id);
        if (!c)
            return;
        if (auto* combo = dynamic_cast<CComboEx*>(c)) {
            CRect r(x, y, x + w, y + h);
            combo->MoveWindow(r, TRUE);
        } else {
            c->MoveWindow(x, y, std::max(w, 1), std::max(h, 1), TRUE);
        }
    };
    place(IDC_LP_METHOD_LABEL, left, client.top + gap + ScaleY(3), caption, row - ScaleY(3));
    place(IDC_LP_METHOD, x1, client.top + gap, list, row);
    place(IDC_LP_STORE, x2, client.top + gap, rest, row);
    place(IDC_LP_VALUE_LABEL, left, y2 + ScaleY(3), caption, row - ScaleY(3));
    place(IDC_LP_VALUE, x1, y2, list, h2);
    place(IDC_LP_CLOSE, x2, y2, rest, h2);
    m_bLayoutDue = 0;
}

void CLinePartitionToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
