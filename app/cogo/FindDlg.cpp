// The find dialog.
#include "app/cogo/FindDlg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/cogo_angles.h"
#include "compute/parse_ids.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CSvPnts_KVBase.h"
#include "ui/CLoadStr.h"

namespace {

// Each string here is loaded through CLoadStr by its number, so a changed number shows a different
// text without any compile error.
constexpr UINT IDS_TITLE = 28983;
constexpr UINT IDS_OK = 28984;
constexpr UINT IDS_CLEAR = 28985;
constexpr UINT IDS_FOUND = 28986, IDS_FOUND_ONE = 37655;
constexpr UINT IDS_RADIUS_SMALL = 15508;
constexpr UINT IDS_NO_REFERENCE = 15509;
constexpr UINT IDS_TIPS[3] = {15031, 15032, 15033};
// Keypad entry.
constexpr UINT kEntryMode = 256;
// The survey role of a point to stake out.
constexpr int kRoleToStake = 2;
// Slack for the distance test, applied to both the radius check and the comparison. The box search
// in SearchGrid widens its reach by the same value, so the two must change together.
constexpr double kTolerance = 0.001;

// The first id of each page array must stay the page's first text: ShowPage measures the offset
// between pages from it, and SpreadToWidth measures the layout width from this one. A control left
// out of these arrays is neither moved nor shown and hidden with its page.
const int kPageIds[] = {CFindDlg::IDC_FIND_FIRST_IDS, CFindDlg::IDC_FIND_LIST, 2813,
                        CFindDlg::IDC_FIND_BY_DISTANCE, CFindDlg::IDC_FIND_BY_LIST, CFindDlg::IDC_FIND_REFERENCE,
                        CFindDlg::IDC_FIND_RADIUS, 3238, 3239};
const int kPageCoords[] = {CFindDlg::IDC_FIND_FIRST_COORDS, 2809, 905, CFindDlg::IDC_FIND_LABEL1,
                           CFindDlg::IDC_FIND_LABEL2, CFindDlg::IDC_FIND_LABELZ, CFindDlg::IDC_FIND_MIN1,
                           CFindDlg::IDC_FIND_MAX1, CFindDlg::IDC_FIND_MIN2, CFindDlg::IDC_FIND_MAX2,
                           CFindDlg::IDC_FIND_MINZ, CFindDlg::IDC_FIND_MAXZ};
const int kPageCode[] = {CFindDlg::IDC_FIND_FIRST_CODE, 2812, CFindDlg::IDC_FIND_CODE, CFindDlg::IDC_FIND_MATCH_CASE,
                         CFindDlg::IDC_FIND_WHOLE};
// The order here is the order of the texts array in DoDataExchange. Moving one entry without its
// partner would load a field into the wrong member, for instance a minimum into a maximum.
const int kFieldIds[10] = {CFindDlg::IDC_FIND_LIST, CFindDlg::IDC_FIND_CODE,      CFindDlg::IDC_FIND_MIN1,
                           CFindDlg::IDC_FIND_MAX1, CFindDlg::IDC_FIND_MIN2,      CFindDlg::IDC_FIND_MAX2,
                           CFindDlg::IDC_FIND_MINZ, CFindDlg::IDC_FIND_MAXZ,      CFindDlg::IDC_FIND_REFERENCE,
                           CFindDlg::IDC_FIND_RADIUS};

// Null when the running application is of another type, so callers check before use.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

// Walks from the application to the document, its point store and the store's points. A null at
// any step ends in null, which the searches treat as nothing to search.
CgPointsKV* ActiveGroup()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    return store ? store->GetPoints() : nullptr;
}

// Scales a design height for the screen; without an application or its scaler the value passes
// through unchanged.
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

// Turns a typed bound or radius into a number. Empty text gives UNSET_VALUE rather than 0, which
// is how a blank field stays out of the search. Without the survey utility, wcstod reads the
// leading number, so 12.5 followed by letters gives 12.5, and text with no leading number gives 0.
double Evaluate(const CString& text)
{
    if (text.IsEmpty())
        return UNSET_VALUE;
    CSurveyUtility* util = Utility();
    return util ? util->EvalDistanceInput(text, 0, 0, 0, nullptr, 1, 1) : std::wcstod(text, nullptr);
}

// A bound pair applies only with both sides given; bounds are inclusive.
bool OutsideBounds(double value, double low, double high)
{
    // With a low of 100 and a blank high, each value passes. With 100 and 200, the value 200 still
    // passes and 200.01 is outside.
    if (!defined(low) || !defined(high))
        return false;
    return value < low || value > high;
}

}  // namespace

// Despite the name this holds for equal values too: a may exceed b by anything under the
// tolerance. With 0.001, 10.0005 counts as less than 10, and 10.002 does not.
int DoubleDiffLess(double a, double b, double tolerance) { return a - b < tolerance ? 1 : 0; }

// The mirror of DoubleDiffLess: a may fall short of b by anything under the tolerance, so equal
// values pass both tests.
int DoubleDiffGreater(double a, double b, double tolerance) { return a - b > -tolerance ? 1 : 0; }

IMPLEMENT_DYNAMIC(CFindDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CFindDlg, CXGDialog)
ON_WM_PAINT()
ON_COMMAND_RANGE(CFindDlg::IDC_FIND_PAGE_IDS, CFindDlg::IDC_FIND_PAGE_CODE, OnPage)
ON_BN_CLICKED(CFindDlg::IDC_FIND_BY_LIST, OnByList)
ON_BN_CLICKED(CFindDlg::IDC_FIND_BY_DISTANCE, OnByDistance)
END_MESSAGE_MAP()

CFindDlg::CFindDlg(UINT nIDTemplate, CWnd* parent) : CXGDialog(nIDTemplate, parent) {}

CFindDlg::~CFindDlg() = default;

// Call this before the dialog is confirmed. OnOK searches a grid only with a grid pointer and a
// stake list only with an order above zero; otherwise it counts nothing found. The grid is used
// but not owned here, so it has to outlive the search.
void CFindDlg::SetSearchTarget(int target, CGridCtrl* grid, int nextStakeOrder)
{
    m_nTarget = target;
    m_pGrid = grid;
    m_nNextStakeOrder = nextStakeOrder;
}

void CFindDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The three page button ids must be consecutive, in page order: the same sum is used to
    // initialize the buttons, and OnPage subtracts it again to get the page index.
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, IDC_FIND_PAGE_IDS + i, m_btnPage[i]);
    for (int i = 0; i < 10; ++i)
        DDX_Control(pDX, kFieldIds[i], m_fields[i]);
    // Pairs with kFieldIds index by index.
    CString* texts[10] = {&m_strList, &m_strCode, &m_strMin1, &m_strMax1, &m_strMin2,
                          &m_strMax2, &m_strMinZ, &m_strMaxZ, &m_strReference, &m_strRadius};
    for (int i = 0; i < 10; ++i)
        DDX_Text(pDX, kFieldIds[i], *texts[i]);
    DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_FIND_WHOLE, m_bWholeText);
}

BOOL CFindDlg::OnInitDialog()
{
    SetTitle(CLoadStr(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(CLoadStr(IDS_OK));
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_btnPage[i].Initialize(this, IDC_FIND_PAGE_IDS + i, 0, CString(CLoadStr(IDS_TIPS[i])), 1, 0, 1);
    }
    for (CEditEx& field : m_fields)
        field.Init(kEntryMode, this);
    // The criteria live in members, so they survive from one showing of this object to the next.
    // After a successful search the user is asked whether to start afresh. This has to come before
    // UpdateData(FALSE) below, which writes the members into the fields.
    if (m_bFound) {
        CPrompt ask(GetAppTitle(), 4);
        if (ask.AskYesNo(CLoadStr(IDS_CLEAR), 1) == 1) {
            m_bMatchCase = m_bWholeText = 0;
            for (CString* text : {&m_strList, &m_strCode, &m_strMin1, &m_strMax1, &m_strMin2, &m_strMax2, &m_strMinZ,
                                  &m_strMaxZ, &m_strReference, &m_strRadius})
                text->Empty();
        }
    }
    if (CSurveyUtility* util = Utility()) {
        const int labels[3] = {IDC_FIND_LABEL1, IDC_FIND_LABEL2, IDC_FIND_LABELZ};
        for (int i = 0; i < 3; ++i) {
            CString name;
            util->GetUnitName(name, i, 0, 1, -1);
            SetDlgItemText(labels[i], name);
        }
    }
    // Each opening starts with the list criterion, whatever was chosen last time, while the page
    // shown last is kept.
    m_bByList = 1;
    m_bByDistance = 0;
    CheckDlgButton(IDC_FIND_BY_LIST, BST_CHECKED);
    CheckDlgButton(IDC_FIND_BY_DISTANCE, BST_UNCHECKED);
    // The new window's controls stand at their template positions again, so ShowPage must place
    // and widen them once more.
    m_bPagesPlaced = 0;
    UpdateData(FALSE);
    ShowPage();
    return TRUE;
}

// Shifts a control by dx and dy and widens it by dw, keeping its height. A missing control is
// skipped, so callers can pass GetDlgItem results unchecked.
void CFindDlg::MoveControlBy(CWnd* control, int dx, int dy, int dw)
{
    if (!control || !control->m_hWnd)
        return;
    CRect r;
    control->GetWindowRect(&r);
    // MoveWindow takes the parent's coordinates, but GetWindowRect gives screen ones; without this
    // conversion the control would jump by the dialog's position on the screen.
    if (CWnd* parent = control->GetParent())
        parent->ScreenToClient(&r);
    control->MoveWindow(r.left + dx, r.top + dy, r.Width() + dw, r.Height());
    control->Invalidate();
}

// Widens the controls to the real client width. ShowPage calls it once per window, after the other
// pages have been moved onto the first; a second call would add to widths already changed.
void CFindDlg::SpreadToWidth()
{
    CWnd* anchor = GetDlgItem(IDC_FIND_FIRST_IDS);
    if (!anchor)
        return;
    CRect client, at;
    GetClientRect(&client);
    anchor->GetWindowRect(&at);
    ScreenToClient(&at);
    // The page's first text spans the layout from margin to margin.
    const int designRight = at.right + at.left;
    // For a first text from 4 to 236 the design width is 240; a client 320 wide then leaves 80 to
    // share out. When nothing is left over, the layout stays as it is.
    const int extra = client.Width() - designRight;
    if (extra <= 0)
        return;
    // The two columns share the extra width: with 81, the left one grows by 40, and the right one
    // moves by 40 and grows by 41, so the odd pixel is not lost.
    const int half = extra / 2;
    for (int id : {2809, int{IDC_FIND_MIN1}, int{IDC_FIND_MIN2}, int{IDC_FIND_MINZ}})
        MoveControlBy(GetDlgItem(id), 0, 0, half);
    for (int id : {905, int{IDC_FIND_MAX1}, int{IDC_FIND_MAX2}, int{IDC_FIND_MAXZ}})
        MoveControlBy(GetDlgItem(id), half, 0, extra - half);
    const int margin = sx(4);
    for (const int* page : {kPageIds, kPageCode, kPageCoords}) {
        // The pages are told apart by array address, because the size of an array is lost once it
        // is held as a pointer.
        const size_t count = page == kPageIds ? std::size(kPageIds)
                             : page == kPageCode ? std::size(kPageCode)
                                                 : std::size(kPageCoords);
        for (size_t k = 0; k < count; ++k) {
            const int id = page[k];
            if (page == kPageCoords && id != IDC_FIND_FIRST_COORDS)
                continue;  // the columns above
            CWnd* w = GetDlgItem(id);
            if (!w || !w->m_hWnd)
                continue;
            CRect r;
            w->GetWindowRect(&r);
            ScreenToClient(&r);
            // Only controls that reach the right edge of the first text, give or take the margin,
            // are stretched; shorter ones keep their width. The edge was measured before the loop,
            // so widening the first text itself does not shift the test.
            if (r.right >= at.right - margin)
                MoveControlBy(w, 0, 0, extra);
        }
    }
}

// Brings the window in line with m_nPage and the list or distance choice. It can be called
// repeatedly: buttons, visibility and enabling are redone each time, but the pages are moved only
// once.
void CFindDlg::ShowPage()
{
    if (!m_hWnd)
        return;
    // The page buttons lie across the top of the area below the header.
    CRect client;
    GetClientRect(&client);
    LayoutFrame(client);
    const int third = client.Width() / 3;
    for (int i = 0; i < 3; ++i) {
        if (m_btnPage[i].m_hWnd) {
            m_btnPage[i].MoveWindow(client.left + i * third, client.top, third, sy(20));
            m_btnPage[i].SetCheck(i == m_nPage ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // The second and third pages lie where the first one is, once.
    if (!m_bPagesPlaced) {
        // Set before the moves, because the offsets are relative to where the controls stand and
        // must not be applied twice.
        m_bPagesPlaced = 1;
        CWnd* anchor = GetDlgItem(IDC_FIND_FIRST_IDS);
        CRect at;
        if (anchor) {
            anchor->GetWindowRect(&at);
            ScreenToClient(&at);
        }
        const struct {
            const int* ids;
            size_t count;
        } moved[] = {{kPageCoords, std::size(kPageCoords)}, {kPageCode, std::size(kPageCode)}};
        for (const auto& page : moved) {
            CWnd* first = GetDlgItem(page.ids[0]);
            if (!anchor || !first)
                continue;
            // The offset is taken from the page's first control before that control moves, then
            // applied to the whole page, so the spacing within the page is kept.
            CRect from;
            first->GetWindowRect(&from);
            ScreenToClient(&from);
            for (size_t k = 0; k < page.count; ++k)
                MoveControlBy(GetDlgItem(page.ids[k]), at.left - from.left, at.top - from.top);
        }
        SpreadToWidth();
    }
    auto show = [&](const int* ids, size_t count, bool on) {
        for (size_t k = 0; k < count; ++k)
            if (CWnd* w = GetDlgItem(ids[k]))
                w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(kPageIds, std::size(kPageIds), m_nPage == PageIds);
    show(kPageCoords, std::size(kPageCoords), m_nPage == PageCoords);
    show(kPageCode, std::size(kPageCode), m_nPage == PageCode);
    // The criterion not chosen is greyed but keeps its text, so switching back brings it back
    // unchanged.
    if (m_nPage == PageIds) {
        if (CWnd* w = GetDlgItem(IDC_FIND_LIST))
            w->EnableWindow(m_bByList ? TRUE : FALSE);
        for (int id : {IDC_FIND_REFERENCE, IDC_FIND_RADIUS})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(m_bByDistance ? TRUE : FALSE);
    }
    Invalidate();
}

void CFindDlg::OnPaint()
{
    CXGDialog::OnPaint();
}

void CFindDlg::OnPage(UINT id)
{
    // Takes the typed text into the members before the page is hidden.
    UpdateData(TRUE);
    m_nPage = static_cast<int>(id) - IDC_FIND_PAGE_IDS;
    ShowPage();
}

void CFindDlg::OnByList()
{
    m_bByList = 1;
    m_bByDistance = 0;
    ShowPage();
}

void CFindDlg::OnByDistance()
{
    m_bByList = 0;
    m_bByDistance = 1;
    ShowPage();
}

// Must run before either search. It fills the parser's shared list, which MatchPoint and
// ListFindsByIndex then query without passing it along, and it turns the coordinate texts into
// bounds in northing, easting and elevation.
void CFindDlg::PrepareSearch()
{
    // Commas become spaces so that both separate names. The parser is given the member itself, and
    // OnOK checks afterwards whether the text has changed.
    m_strList.Replace(L",", L" ");
    parse_listStr(0, m_strList);
    const double min1 = Evaluate(m_strMin1), max1 = Evaluate(m_strMax1), min2 = Evaluate(m_strMin2),
                 max2 = Evaluate(m_strMax2), minZ = Evaluate(m_strMinZ), maxZ = Evaluate(m_strMaxZ);
    // Cleared first, so that a blank field cannot leave a bound from the previous search in force.
    m_minN = m_maxN = m_minE = m_maxE = UNSET_VALUE;
    m_minZ = minZ;
    m_maxZ = maxZ;
    // Which of northing and easting the first field shows is the job's
    // coordinate order.
    if (CSurveyUtility* util = Utility()) {
        util->SetCoordField1(min1, nullptr, &m_minN, &m_minE);
        util->SetCoordField2(min2, nullptr, &m_minN, &m_minE);
        util->SetCoordField1(max1, nullptr, &m_maxN, &m_maxE);
        util->SetCoordField2(max2, nullptr, &m_maxN, &m_maxE);
        util->SetCoordField3(minZ, nullptr, nullptr, nullptr, &m_minZ);
        util->SetCoordField3(maxZ, nullptr, nullptr, nullptr, &m_maxZ);
    } else {
        // Without the utility the job's order is unknown here, and the first field is taken as
        // northing.
        m_minN = min1;
        m_maxN = max1;
        m_minE = min2;
        m_maxE = max2;
    }
}

// Tells whether pnt lies within radius of ref, the edge included. An undefined radius just gives
// no match, while one below the tolerance also fills error, which makes the searches stop.
int CFindDlg::IsWithinDistance(const Pnt* ref, const Pnt* pnt, double radius, int* errorFlag, CString& error) const
{
    if (!ref || !pnt || !defined(radius))
        return 0;
    if (DoubleDiffLess(radius, 0.0, kTolerance)) {
        if (errorFlag)
            *errorFlag = 1;
        error = CLoadStr(IDS_RADIUS_SMALL);
        return 0;
    }
    Pnt a = *ref, b = *pnt;
    const double d = dist(&a, &b, 1);
    // With a radius of 10, a point at 10.0005 is in and one at 10.002 is out. The reference point
    // itself, at distance 0, is in as well.
    return DoubleDiffGreater(d, 0.0, kTolerance) && DoubleDiffLess(std::fabs(d), radius, kTolerance) ? 1 : 0;
}

// Tests one point against every criterion filled in, on whichever page it was typed; all of them
// must hold. With nothing filled in, each point matches. A non-empty error means the search itself
// cannot go on, so callers check it apart from the result.
int CFindDlg::MatchPoint(CgPoint* point, CString& error)
{
    if (!point)
        return 0;
    int result = 1;
    // The list counts only while its option is chosen, as the distance does below, so greyed text
    // left in a field does not narrow the search.
    if (!m_strList.IsEmpty() && m_bByList)
        result = parse_nameIsInList(point->getName()) ? 1 : 0;
    if (!m_strReference.IsEmpty() && !m_strRadius.IsEmpty() && m_bByDistance) {
        CgPointKV* reference = CSvPnts::FindDocPoint(m_strReference);
        if (!reference) {
            error = CLoadStr(IDS_NO_REFERENCE);
            result = 0;
        } else {
            const double radius = Evaluate(m_strRadius);
            Pnt from, to;
            reference->getPnt(&from);
            point->getPnt(&to);
            int failed = 0;
            if (!IsWithinDistance(&from, &to, radius, &failed, error))
                result = 0;
        }
    }
    if (OutsideBounds(point->getNorthing(), m_minN, m_maxN) || OutsideBounds(point->getEasting(), m_minE, m_maxE) ||
        OutsideBounds(point->getElevation(), m_minZ, m_maxZ))
        result = 0;
    if (!m_strCode.IsEmpty()) {
        CString code = point->getCode();
        // Whole text asks for equality; otherwise the code need only contain the text. Without
        // match case, "mh" finds "SMH1", since both copies are raised to capitals first; m_strCode
        // keeps what was typed.
        if (m_bWholeText) {
            const bool equal = m_bMatchCase ? code == m_strCode : code.CompareNoCase(m_strCode) == 0;
            if (!equal)
                return 0;
        } else {
            CString text = m_strCode;
            if (!m_bMatchCase) {
                code.MakeUpper();
                text.MakeUpper();
            }
            if (code.Find(text) < 0)
                return 0;
        }
    }
    return result;
}

namespace {

// Tables this large are walked under a progress window.
constexpr long kWalkWithProgress = 100000;

// Text the table's name order (right-aligned bytes) puts in the order the
// list's ranges are tested in: plain characters only.
bool Plain(const wchar_t* text)
{
    // A null text counts as plain, like an empty one. The unsigned cast makes a negative
    // character, possible where wchar_t is signed, a large value that fails the test.
    for (; text && *text; ++text)
        if (static_cast<unsigned>(*text) >= 0x80u)
            return false;
    return true;
}

}  // namespace

// These are the same conditions under which MatchPoint applies the distance. If they drifted
// apart, the box search could skip points that MatchPoint would accept.
bool CFindDlg::DistanceFindsByPlace() const
{
    return m_bByDistance && !m_strReference.IsEmpty() && !m_strRadius.IsEmpty();
}

// Relies on the list parsed by PrepareSearch. A false answer does not reject the list: SearchGrid
// then walks the whole table and MatchPoint tests the names.
bool CFindDlg::ListFindsByIndex(const CCgPointDBKV& table) const
{
    if (!m_bByList || m_strList.IsEmpty())
        return false;
    // A range is a run of the name index only when the list's names are
    // ordered as the index orders them.
    CSvPnts_KVBase* store = KVGetApp() ? KVGetApp()->GetPointsBase() : nullptr;
    const int width = store ? store->GetPntNames().GetMaxNameLen() : 32;
    for (int i = 0; i < parse_listCount(); ++i) {
        const wchar_t *first = nullptr, *second = nullptr;
        parse_listItem(i, &first, &second);
        // A single name is looked up exactly, so neither the name width nor the characters matter
        // for it; only a true range depends on the index order.
        const bool single = CString(first) == CString(second);
        if (!single && (width != table.NameWidth() || !Plain(first) || !Plain(second)))
            return false;
    }
    return true;
}

// Selects the matching rows of the grid and returns how many. It works in three steps: collect
// record numbers by the cheapest route the criteria allow, make sure the grid has read its rows,
// then turn records into rows. The routes differ only in which records they offer; MatchPoint
// decides on each.
int CFindDlg::SearchGrid(CString& error)
{
    CgPointsKV* group = ActiveGroup();
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    if (!m_pGrid || !table)
        return 0;
    // The selection becomes the matching rows alone: the range the surveyor
    // dragged goes too.
    m_pGrid->ResetSelectedRange();
    std::vector<long> records;
    // The point of the table's current record, tested.
    auto take = [&](long record) {
        CgPoint* point = group->FindPoint(table->ReadName());
        if (point && MatchPoint(point, error))
            records.push_back(record);
        // False tells the walk to stop, since an error such as a missing reference would come up
        // again at the next point.
        return error.IsEmpty();
    };
    if (ListFindsByIndex(*table)) {
        // The names and ranges listed, through the name index: a name is
        // found as the table finds it, exactly.
        for (int i = 0; i < parse_listCount() && error.IsEmpty(); ++i) {
            const wchar_t *first = nullptr, *second = nullptr;
            parse_listItem(i, &first, &second);
            table->RecInNameRange(first, second, take);
        }
        // Entries may overlap: a range from 1 to 5 and the single name 3 both deliver point 3,
        // which must be counted once.
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
    } else if (DistanceFindsByPlace()) {
        // A distance from a point: the points about it, through the group's
        // index by place, each then tested on every criterion as the walk
        // tests it. The box reaches as far as a grid distance can be that
        // the scale factor makes the radius.
        const CgPointKV* reference = CSvPnts::FindDocPoint(m_strReference);
        const double radius = Evaluate(m_strRadius);
        CKVBaseApp* app = KVGetApp();
        const double scale = app ? app->Util_GetScale(0) : 1.0;
        if (!reference) {
            error = CLoadStr(IDS_NO_REFERENCE);
        } else if (defined(radius) && DoubleDiffLess(radius, 0.0, kTolerance)) {
            error = CLoadStr(IDS_RADIUS_SMALL);
        } else if (defined(radius) && defined(reference->getEasting()) && defined(reference->getNorthing())) {
            // For a radius of 10 and a scale of 1 the reach is about 10.00201, slightly more than
            // MatchPoint can accept. The box may offer too many points, since MatchPoint drops the
            // extra ones, but must not miss any.
            const double reach = (radius + kTolerance) * scale * (1 + 1e-6) + kTolerance;
            const double e = reference->getEasting(), n = reference->getNorthing();
            group->VisitPointsInBox(e - reach, n - reach, e + reach, n + reach, [&](CgPointKV* point) {
                // The box yields points, not records, so the table is moved to the point's record
                // to learn its number.
                if (MatchPoint(point, error) && table->RecFind(point->getNameRef()))
                    records.push_back(table->GetData().recNo());
                return error.IsEmpty();
            });
            std::sort(records.begin(), records.end());
        }
    } else {
        // Coordinates, a code or a distance: every record once, in the
        // table's order, under a progress window when there are many.
        const long count = table->GetData().isValid() ? table->GetData().recCount() : 0;
        std::unique_ptr<CProgressWnd> progress;
        if (count >= kWalkWithProgress) {
            CKestrovaApp* app = App();
            progress = std::make_unique<CProgressWnd>(app ? app->m_pMainWnd : nullptr, CString(CLoadStr(IDS_TITLE)),
                                                      FALSE, TRUE);
            progress->SetRange(0, 100, 1);
            progress->PeekAndPump(FALSE);
        }
        // Record numbers start at 1, so count itself is included.
        for (long record = 1; record <= count && error.IsEmpty(); ++record) {
            if (!table->RecGoto(record))
                break;
            if (!table->GetData().deleted())
                take(record);
            // The window is served only every 1024 records, to keep its cost small beside the
            // search. At record 51200 of 200000 it shows 25.
            if (progress && record % 1024 == 0) {
                progress->SetPos(static_cast<int>(record * 100 / count));
                if (!progress->KeepAlive()) {
                    // Cancelling drops what was found so far, so the code below clears the
                    // selection and returns 0 instead of presenting a partial result as complete.
                    records.clear();
                    break;
                }
            }
        }
    }
    if (!error.IsEmpty())
        return 0;
    // A list still filling has no row yet for what it has not read: the
    // rest is read in first (what was found is known already, from the
    // table and its index), under a progress window when that takes long.
    if (!records.empty() && table->RelateBuilding()) {
        std::unique_ptr<CProgressWnd> filling;
        if (table->GetData().isValid() && table->GetData().recCount() >= kWalkWithProgress) {
            CKestrovaApp* app = App();
            filling = std::make_unique<CProgressWnd>(app ? app->m_pMainWnd : nullptr, CString(CLoadStr(IDS_TITLE)),
                                                     FALSE, TRUE);
            filling->SetRange(0, 100, 1);
            filling->PeekAndPump(FALSE);
        }
        // At least 1, so the percentage below cannot divide by zero.
        const long count = std::max(1L, table->GetData().recCount());
        while (group->FillGrid(m_pGrid)) {
            if (filling) {
                filling->SetPos(static_cast<int>(std::min(100L, table->RelateRowCount() * 100 / count)));
                // Cancelled here, the search returns before any row is selected.
                if (!filling->KeepAlive())
                    return 0;
            }
        }
    }
    std::vector<long> rows = table->RelateRowsOf(records);
    // A record without a row in the list comes back as -1 and must go before the rows are used as
    // indexes.
    rows.erase(std::remove(rows.begin(), rows.end(), -1L), rows.end());
    std::sort(rows.begin(), rows.end());
    // Whole rows, every column from the first on: the browser's commands
    // then act on them as on rows the surveyor selected.
    std::vector<int> selected;
    selected.reserve(rows.size());
    for (long row : rows)
        if (row < m_pGrid->GetRowCount())
            selected.push_back(static_cast<int>(row));
    m_pGrid->SelectRows(selected, 1);
    // The rows were sorted, so the first is the topmost match, and the grid scrolls there.
    if (!selected.empty())
        m_pGrid->EnsureVisible(selected.front(), 0);
    return static_cast<int>(selected.size());
}

// Adds matching points to the stake list and returns how many. Points that already have a stake
// order are passed over, so repeating a search does not number them again. With the next order at
// 5, three matches get 5, 6 and 7, and the member is left at 8 for a further search.
int CFindDlg::SearchStakeList(CString& error)
{
    CgPointsKV* group = ActiveGroup();
    if (!group || m_nNextStakeOrder <= 0)
        return 0;
    int count = 0;
    // The rewritten records are flushed once, at the end.
    group->SetAutoFlush(0);
    for (const auto& [name, point] : group->GetPointCollection()) {
        if (!point || point->GetStakeOrder() != 0)
            continue;
        if (!MatchPoint(point, error)) {
            // No match with an error ends the loop, and one without just moves on. Points already
            // updated keep their new role and order.
            if (!error.IsEmpty())
                break;
            continue;
        }
        point->setRole(kRoleToStake);
        point->SetStakeOrder(m_nNextStakeOrder);
        group->UpdatePoint(point);
        ++m_nNextStakeOrder;
        ++count;
    }
    // The loop leaves by break rather than return so that this line is reached on an error too;
    // otherwise automatic flushing would stay off for the group.
    group->SetAutoFlush(1);
    return count;
}

// Reads the fields, prepares the criteria, runs the search for the target and reports the count.
// The dialog closes only when something was found; after an error or an empty result it stays open
// with the criteria in place for another try.
void CFindDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const CString listBefore = m_strList;
    PrepareSearch();
    // The parser may have rewritten the list, so the field is brought up to what was really
    // searched.
    if (m_strList != listBefore)
        SetDlgItemText(IDC_FIND_LIST, m_strList);
    CString error;
    int count = 0;
    if (m_nTarget == TargetGrid && m_pGrid)
        count = SearchGrid(error);
    else if (m_nTarget == TargetStakeList && m_nNextStakeOrder > 0)
        count = SearchStakeList(error);
    // Done before the error check, because a failed grid search may already have reset the
    // selected range.
    if (m_pGrid)
        m_pGrid->Invalidate();
    if (!error.IsEmpty()) {
        CPrompt prompt(GetAppTitle(), 4);
        prompt.ShowMessage(error);
        return;
    }
    CString text;
    text.Format(CLoadStr::ForCount(IDS_FOUND, IDS_FOUND_ONE, count), count);
    CPrompt notice(GetAppTitle(), 4);
    notice.ShowNotice(text);
    if (count < 1)
        return;
    // Makes the next OnInitDialog offer to clear the criteria.
    m_bFound = 1;
    CXGDialog::OnOK();
}

BOOL CFindDlg::DestroyWindow()
{
    // The buttons are cleared while their windows still exist, before the base class destroys
    // them.
    for (CBtn& b : m_btnPage)
        b.Clear();
    return CXGDialog::DestroyWindow();
}

// Reads the list straight from its field, without UpdateData, so the members keep the last
// criteria taken in. If the list is empty, the next opening does not ask about clearing, even when
// other criteria are still filled in.
void CFindDlg::OnCancel()
{
    CString list = m_strList;
    if (m_hWnd && GetDlgItem(IDC_FIND_LIST))
        GetDlgItemText(IDC_FIND_LIST, list);
    if (list.IsEmpty())
        m_bFound = 0;
    CXGDialog::OnCancel();
}
