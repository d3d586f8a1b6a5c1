/*
 * Shows the current observation as pages of three labelled lines, fed by a total station or a GNSS
 * receiver. Sources put texts and colours into a page store guarded by m_pageLock and post an
 * update; its handler formats a waiting total station shot, copies the current page into the shown
 * strings and, if a layout is pending, invalidates the bar so that OnPaint places the controls.
 * Layouts 1 and 2 have three fixed pages and layouts 3 and 4 have four; 2 and 4 are the expanded
 * forms, with extra pages behind the fixed ones. Methods ending in Locked expect the caller to
 * hold the lock, which is not recursive.
 */
#include "app/tsui/ObservationToolbar.h"

#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Host.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/LevelBubbleLogic.h"
#include "app/totalstation/T2.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

// Stands in a shot for a distance that was not measured; it is compared exactly, so it must be
// passed on without any conversion.
constexpr double kUnset = -99999999.0;
constexpr int kRed = 255;
// Windows assigns the number at run time, the same one for the same text, so this cannot be a
// compile-time constant and needs the registered-message entry in the map.
const UINT WM_OBS_TOOLBAR_UPDATE = ::RegisterWindowMessage(L"ObsToolbarUpdate_Message");

// Null when there is no application object or it is of another class, hence the test at the places
// that use it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }

// The text stays empty without an application object, so a layout can still be set up then.
CString AxisLabel(int field)
{
    CString out;
    if (CKestrovaApp* app = App())
        app->GetSurveyUtility()->GetUnitName(out, field, 1, 0, -1);
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CObservationToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CObservationToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_COMMAND(CObservationToolbar::IDC_NEXT_PAGE, OnNextPage)
ON_COMMAND(CObservationToolbar::IDC_LARGER, OnLargerFont)
ON_COMMAND(CObservationToolbar::IDC_SMALLER, OnSmallerFont)
ON_UPDATE_COMMAND_UI(CObservationToolbar::IDC_LARGER, OnUpdateLarger)
ON_UPDATE_COMMAND_UI(CObservationToolbar::IDC_SMALLER, OnUpdateSmaller)
ON_UPDATE_COMMAND_UI(CObservationToolbar::IDC_NEXT_PAGE, OnUpdateAlways)
ON_REGISTERED_MESSAGE(WM_OBS_TOOLBAR_UPDATE, OnObsToolbarUpdate)
END_MESSAGE_MAP()

CObservationToolbar::CObservationToolbar() = default;

CObservationToolbar::~CObservationToolbar() = default;

// Exchanges the shown strings, which are copies of one page, and not the page store. That lets
// UpdateData run without holding m_pageLock.
void CObservationToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LABEL1, m_shownLabel[0]);
    DDX_Text(pDX, IDC_LABEL2, m_shownLabel[1]);
    DDX_Text(pDX, IDC_LABEL3, m_shownLabel[2]);
    DDX_Text(pDX, IDC_VALUE1, m_shownValue[0]);
    DDX_Text(pDX, IDC_VALUE2, m_shownValue[1]);
    DDX_Text(pDX, IDC_VALUE3, m_shownValue[2]);
}

// May be called repeatedly. The controls are attached once, on the first call that finds a window,
// while the page, the font size and the layout request are renewed on each call.
int CObservationToolbar::Prepare()
{
    SetEscapeCmd(IDC_BAR_CLOSE);
    SetInitialized(1);
    if (m_hWnd && !m_controlsReady) {
        // The entries hold references, so the loop attaches the member controls themselves and not
        // copies.
        struct {
            CStaticEx& control;
            int id;
        } statics[] = {{m_value3, IDC_VALUE3}, {m_value2, IDC_VALUE2}, {m_value1, IDC_VALUE1},
                       {m_label3, IDC_LABEL3}, {m_label2, IDC_LABEL2}, {m_label1, IDC_LABEL1}};
        for (auto& s : statics) {
            // A control that is attached already or missing from the template is passed over,
            // since subclassing needs a free object and an existing window.
            if (!s.control.m_hWnd && GetDlgItem(s.id))
                s.control.SubclassDlgItem(s.id, this);
            if (s.control.m_hWnd)
                s.control.SetBold(1);
        }
        struct {
            CBtn& button;
            int id;
        } buttons[] = {{m_btnNext, IDC_NEXT_PAGE}, {m_btnLarger, IDC_LARGER}, {m_btnSmaller, IDC_SMALLER}};
        for (auto& b : buttons) {
            if (!b.button.m_hWnd && GetDlgItem(b.id))
                b.button.SubclassDlgItem(b.id, this);
            if (b.button.m_hWnd) {
                b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
                // The font exists only if ApplyScaling ran earlier on a high-resolution screen. It
                // is sent nowhere else, so ApplyScaling has to come before the first Prepare.
                if (m_buttonFont.GetSafeHandle())
                    b.button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_buttonFont.GetSafeHandle()), TRUE);
            }
        }
        // Shows the strings held so far; only after this does m_controlsReady let ShowPage and
        // OnPaint touch the controls.
        UpdateData(FALSE);
        m_controlsReady = 1;
    }
    ShowPage(m_currentPage);
    if (CKestrovaApp* app = App())
        m_fontSize = app->m_observationFontSize;
    // A step of 0 keeps the stored size, brought into the allowed range if need be, and applies it
    // to the controls and the bar height.
    ChangeFontSize(0);
    SetLayoutPending(1);
    return 1;
}

int CObservationToolbar::GetLayout() const
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    return m_layout;
}

int CObservationToolbar::GetPageCount() const
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    return m_pageCount;
}

// Returns a copy taken under the lock, or an empty text for a page or line out of range. The limit
// is the storage and not the page count, so a page beyond GetPageCount can still give text of an
// earlier layout.
CString CObservationToolbar::GetPageLabel(int page, int line) const
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    return page >= 0 && page < kMaxPages && line >= 0 && line < 3 ? m_labels[page][line] : CString();
}

CString CObservationToolbar::GetPageValue(int page, int line) const
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    return page >= 0 && page < kMaxPages && line >= 0 && line < 3 ? m_values[page][line] : CString();
}

int CObservationToolbar::GetPageColour(int page, int line) const
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    return page >= 0 && page < kMaxPages && line >= 0 && line < 3 ? m_colours[page][line] : 0;
}

// The caller holds m_pageLock. Pages outside the current count are dropped silently, so
// m_pageCount has to be set before the labels are filled.
void CObservationToolbar::SetPageLabelsLocked(int page, const CString& a, const CString& b, const CString& c)
{
    if (page < 0 || page >= m_pageCount)
        return;
    // The label column is as wide as the labels: new ones lay the bar out
    // again.
    if (m_labels[page][0] != a || m_labels[page][1] != b || m_labels[page][2] != c)
        SetLayoutPending(1);
    m_labels[page][0] = a;
    m_labels[page][1] = b;
    m_labels[page][2] = c;
}

// The caller holds m_pageLock. Colours are COLORREF values, 0 for black and 255 for red. No layout
// is asked for here; ShowPage does that when a value turns out too wide.
void CObservationToolbar::SetPageValuesLocked(int page, const CString& a, const CString& b, const CString& c,
                                               int ca, int cb, int cc)
{
    if (page < 0 || page >= m_pageCount)
        return;
    m_values[page][0] = a;
    m_values[page][1] = b;
    m_values[page][2] = c;
    m_colours[page][0] = ca;
    m_colours[page][1] = cb;
    m_colours[page][2] = cc;
}

void CObservationToolbar::SetLayout(int layout, int extraPages)
{
    std::lock_guard<std::mutex> lock(m_pageLock);
    SetLayoutLocked(layout, extraPages);
}

// The caller holds m_pageLock. Setting the layout already in force changes nothing, extraPages
// included, which lets each new observation ask for its layout without disturbing the page on
// view.
void CObservationToolbar::SetLayoutLocked(int layout, int extraPages)
{
    if (layout == m_layout || layout < 1 || layout > 4)
        return;
    const int fixed = layout <= 2 ? 3 : 4;
    // Only eight pages are stored: more extra pages than fit are dropped
    // rather than written past the storage.
    m_pageCount = std::clamp(fixed + std::max(extraPages, 0), fixed, static_cast<int>(kMaxPages));
    m_layout = layout;
    // The new layout may have fewer pages than the old one, and the page on view must stay a valid
    // index.
    if (m_currentPage >= m_pageCount)
        m_currentPage = 0;
    if (layout <= 2) {
        SetPageLabelsLocked(0, Text(24188), Text(24189), Text(24190));
        SetPageLabelsLocked(1, Text(24188), Text(24191), Text(24192));
        SetPageLabelsLocked(2, AxisLabel(0), AxisLabel(1), AxisLabel(2));
    } else {
        SetPageLabelsLocked(0, Text(24193), Text(24194), Text(24195));
        SetPageLabelsLocked(1, AxisLabel(0), AxisLabel(1), AxisLabel(2));
        SetPageLabelsLocked(2, Text(24196), Text(24197), Text(24198));
        SetPageLabelsLocked(3, Text(24199), Text(24200), Text(24201));
    }
    // Blanks the first extra page so that text from an earlier use does not show before
    // SetExtraPage fills it. With no extra pages this index equals the page count and both calls
    // do nothing.
    if (layout == 2 || layout == 4) {
        SetPageLabelsLocked(fixed, CString(), CString(), CString());
        SetPageValuesLocked(fixed, CString(), CString(), CString(), 0, 0, 0);
    }
}

// Switches between the plain and the expanded form of the present layout, 1 with 2 and 3 with 4.
// Expanding brings the bar up and goes to the first extra page; collapsing gives the bar its
// former visibility and returns to the first page.
void CObservationToolbar::SetExpanded(int on, int extraPages)
{
    m_expanded = on;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (on) {
        if (frame) {
            // Read before the bar is shown; afterwards it would always say "shown" and collapsing
            // could not hide the bar again.
            m_savedBarState = frame->IsObservationToolbarShown();
            frame->ShowObservationToolbar(1);
        }
        // Taken only after the frame has been called: a call coming back into the bar while the
        // lock is held would block on it.
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (m_layout == 1) {
            SetLayoutLocked(2, extraPages);
            // Page 3 is the first extra page of layout 2. Without extra pages the count is 3 and
            // the minimum gives 2, the last fixed page.
            m_currentPage = std::min(3, m_pageCount - 1);
        } else if (m_layout == 3) {
            SetLayoutLocked(4, extraPages);
            m_currentPage = std::min(4, m_pageCount - 1);
        }
    } else {
        if (frame)
            frame->ShowObservationToolbar(m_savedBarState);
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (m_layout == 2)
            SetLayoutLocked(1, 0);
        else if (m_layout == 4)
            SetLayoutLocked(3, 0);
        m_currentPage = 0;
    }
    PostUpdate();
}

// index counts from the first extra page, so 0 is page 3 in layout 2 and page 4 in layout 4. In a
// plain layout the call does nothing. With refresh other than 1 several pages can be filled first
// and shown by a single update.
void CObservationToolbar::SetExtraPage(int index, const CString labels[3], const CString values[3],
                                       const int colours[3], int refresh)
{
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (m_layout != 2 && m_layout != 4)
            return;
        const int page = (m_layout == 2 ? 3 : 4) + index;
        SetPageLabelsLocked(page, labels[0], labels[1], labels[2]);
        SetPageValuesLocked(page, values[0], values[1], values[2], colours[0], colours[1], colours[2]);
    }
    if (refresh == 1)
        PostUpdate();
}

void CObservationToolbar::ShowExtraPage(int index)
{
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (m_layout != 2 && m_layout != 4)
            return;
        const int page = (m_layout == 2 ? 3 : 4) + index;
        // A negative index has to be caught by itself: -1 in layout 2 would give page 2, which
        // exists but is a fixed one.
        if (index < 0 || page >= m_pageCount)
            return;
        m_currentPage = page;
    }
    // Outside the block above, because ShowPage takes the same lock and would wait for itself.
    ShowPage(m_currentPage);
}

// Only stores the shot and posts an update, so it does not wait for the display. A second shot
// arriving before the first is formatted replaces it, as there is room for one.
void CObservationToolbar::ShowTotalStationObservation(Shot display, Shot reduced, const wchar_t* message)
{
    {
        // The latest observation waits for the user-interface thread, which
        // formats it: the survey utility and the map are its alone.
        std::lock_guard<std::mutex> lock(m_pageLock);
        // An expanded bar keeps its layout and with it the extra pages; a plain one goes over to
        // the total station pages.
        if (!m_expanded)
            SetLayoutLocked(1, 0);
        m_pendingDisplay = display;
        m_pendingReduced = reduced;
        // The text is copied, since the caller's pointer need not last until the update is
        // handled. The flag beside it keeps an empty message apart from none.
        m_pendingMessage = message ? CString(message) : CString();
        m_hasPendingMessage = message ? 1 : 0;
        m_hasPending = 1;
    }
    PostUpdate();
}

// Called from TakePending with the shot it took out. The angles shown are those of display, while
// distances and coordinates are worked out from reduced. Both are copies, so changing the target
// height here does not reach the caller.
void CObservationToolbar::FillTotalStationPages(Shot display, Shot reduced, const wchar_t* message)
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    CSurveyUtility* su = app->GetSurveyUtility();
    T2* t2 = app->GetT2();
    CString hz, zenith, slope, horizontal, vertical, coord[3];
    su->FormatAngle(hz, display.hz, 0, 0, 0, -1);
    su->FormatAngle(zenith, display.zenith, 0, 0, 0, -1);
    int colour = 0;
    // An instrument out of level (or with no usable tilt) speaks before its
    // angles: they are not to be trusted.
    CString levelMessage;
    // Asked only when the caller brought no message, so a given message wins over the level
    // warning.
    if (!message && t2 && t2->IsLevelCheckActive()) {
        CLevelBubbleLogic level;
        if (!level.Update(&levelMessage))
            message = levelMessage.GetString();
    }
    // The message takes the first line of all three pages in red. The zenith is cleared, and the
    // distances and the other coordinates are still empty at this point.
    if (message) {
        hz = message;
        coord[0] = message;
        zenith.Empty();
        colour = kRed;
    } else if (reduced.slopeDist != kUnset) {
        const CSurveyUtility::DistanceOptions plain;
        su->FormatDistance(slope, reduced.slopeDist, plain);
        // The zenith angle is measured from the vertical, so sine gives the horizontal part and
        // cosine the height difference: 100 at 60 degrees gives 86.603 and 50, and at 90 degrees
        // the height difference is 0.
        const double z = reduced.zenith * 3.14159265358979323846 / 180.0;
        su->FormatDistance(horizontal, reduced.slopeDist * std::sin(z), plain);
        su->FormatDistance(vertical, reduced.slopeDist * std::cos(z), plain);
        // Coordinates need an oriented station; without one, or when the computation fails, their
        // page stays blank.
        if (t2 && t2->IsStationOriented()) {
            // The height of the current target type at the time of display replaces the one that
            // came with the shot.
            reduced.targetHt = su->ConvertLength(t2->GetTargetHeight(t2->GetTargetType()), 1, 0);
            Pnt point;
            point.InitPnt();
            if (t2->ComputeShotCoordinates(reduced.hz, reduced.zenith, reduced.slopeDist, reduced.targetHt, &point, 0,
                                           nullptr)) {
                // The utility is loaded with the point first, since FormatCoordField is given only
                // a field number.
                su->SetCoordValuesFromPnt(point);
                for (int i = 0; i < 3; ++i)
                    su->FormatCoordField(coord[i], i, 0, 0, -1);
            }
        }
    }
    // Taken after the formatting, so other threads wait only while the finished texts are stored.
    std::lock_guard<std::mutex> lock(m_pageLock);
    SetPageValuesLocked(0, hz, zenith, slope, colour, 0, 0);
    SetPageValuesLocked(1, hz, horizontal, vertical, colour, 0, 0);
    SetPageValuesLocked(2, coord[0], coord[1], coord[2], colour, 0, 0);
}

// Formats at once on the calling thread, unlike the total station path, so it belongs on the
// user-interface thread with the survey utility.
void CObservationToolbar::ShowGnssPosition(const G2Data& snapshot)
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CString values[4][3];
    // The first two lines of each page start with a standing text, which remains where no value
    // replaces it; the third line starts empty.
    for (auto& page : values) {
        page[0] = Text(24202);
        page[1] = Text(24203);
    }
    const G2DataPosition& fix = snapshot.position;
    const G2DataPosGeod& g = fix.position;
    // Without a survey utility, or with solution type 2, nothing is formatted and the standing
    // texts are what the pages show.
    if (su && fix.solutionType != 2) {
        const CSurveyUtility::DistanceOptions fromMetres{0, 1, 0, -1};
        su->FormatAngle(values[0][0], g.latitude, 0, 0, UNIT_LATITUDE, -1);
        su->FormatAngle(values[0][1], g.longitude, 0, 0, UNIT_LONGITUDE, -1);
        su->FormatDistance(values[0][2], g.height, fromMetres);

        G2* g2 = app->GetG2();
        double north = 0.0, east = 0.0, elevation = 0.0;
        // A missing receiver object is given the result 4, so it is shown in the same way as a
        // conversion that returns 4.
        const int result = g2 ? g2->GetGPSPosition()->GeodeticToGrid(g.latitude, g.longitude, g.height, &north,
                                                                      &east, &elevation)
                              : 4;
        if (result == 4) {
            values[1][0] = Text(24202);
            values[1][1] = Text(24205);
            values[1][2] = Text(24206);
        } else {
            // Into the job's unit and through the site localisation.
            G2Host::System().ToJobGrid(north, east, elevation);
            // The coordinates are put into the utility after ToJobGrid has changed them in place,
            // and are then read out field by field.
            su->SetCoordValues(north, east, elevation);
            for (int i = 0; i < 3; ++i)
                su->FormatCoordField(values[1][i], i, 0, 0, -1);
        }

        // What the receiver did not send is shown as nothing.
        if (fix.precisionReported != 0) {
            su->FormatDistance(values[2][0], g.HorizontalDeviation(), fromMetres);
            su->FormatDistance(values[2][1], g.sdHeight, fromMetres);
        }
        // A value of 0 or less leaves the line empty.
        if (snapshot.satellites.pdop > 0.0)
            values[2][2].Format(L"%.2f", snapshot.satellites.pdop);

        CString speed;
        // The speed is formatted as the length covered in one second, with "/s" added behind the
        // unit.
        su->FormatDistance(speed, fix.speed, fromMetres);
        values[3][0] = speed + L"/s";
        // The course as the job shows directions; -99 (or less) is a
        // receiver's "no course", which as a direction would read 261.
        if (std::isfinite(fix.course) && fix.course > -99.0)
            su->FormatAngle(values[3][1], su->ToDisplayDirection(fix.course), 1, 0, UNIT_DEG_DECIMAL, 0);
        else
            values[3][1].Empty();
        // The epoch's time of day; a date that is no date prints -1 fields.
        int hour = -1, minute = -1, second = -1;
        if (std::isfinite(fix.time) && fix.time >= 0.0 && fix.time < 2958466.0) {
            // The fraction of the day becomes seconds: 0.75 gives 64800, which is 18:00:00.
            // Rounding can reach 86400 just before midnight, as 0.999999 does, and the remainder
            // turns that into 00:00:00 instead of 24:00:00.
            const long long seconds = std::llround((fix.time - std::floor(fix.time)) * 86400.0) % 86400;
            hour = static_cast<int>(seconds / 3600);
            minute = static_cast<int>(seconds / 60 % 60);
            second = static_cast<int>(seconds % 60);
        }
        values[3][2].Format(L"%02d:%02d:%02d (UTC)\n", hour, minute, second);
    }
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (!m_expanded)
            SetLayoutLocked(3, 0);
        // Fixed pages only: an expanded bar keeps its staking pages.
        const int fixedPages = m_layout == 3 || m_layout == 4 ? 4 : 0;
        // In an expanded total station layout fixedPages is 0 and nothing is written, so a
        // position does not overwrite the shot on view.
        for (int page = 0; page < fixedPages; ++page)
            SetPageValuesLocked(page, values[page][0], values[page][1], values[page][2], 0, 0, 0);
    }
    PostUpdate();
}

// Takes the waiting shot out under the lock and formats it after release, because
// FillTotalStationPages locks for itself. If several updates were posted, the first takes the shot
// and the later ones find the flag cleared.
void CObservationToolbar::TakePending()
{
    Shot display, reduced;
    CString message;
    int hasMessage = 0;
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (!m_hasPending)
            return;
        m_hasPending = 0;
        display = m_pendingDisplay;
        reduced = m_pendingReduced;
        message = m_pendingMessage;
        hasMessage = m_hasPendingMessage;
    }
    FillTotalStationPages(display, reduced, hasMessage ? message.GetString() : nullptr);
}

// Posting returns without waiting for the handler, so it can be done from another thread. Without
// a window nothing is sent, and a stored shot waits for a later update.
void CObservationToolbar::PostUpdate()
{
    if (HWND wnd = GetSafeHwnd())
        ::PostMessage(wnd, WM_OBS_TOOLBAR_UPDATE, 0, 0);
}

LRESULT CObservationToolbar::OnObsToolbarUpdate(WPARAM, LPARAM)
{
    // Comes before ShowPage, which would otherwise copy the page as it was before the new shot.
    TakePending();
    ShowPage(m_currentPage);
    // The controls are placed in OnPaint, so a pending layout needs a repaint to take effect.
    if (GetLayoutPending() && m_hWnd)
        Invalidate(FALSE);
    return 0;
}

// Copies one page from the store to the controls. It does not change m_currentPage, which the
// caller sets, and a page outside the count leaves the display as it is.
void CObservationToolbar::ShowPage(int page)
{
    int colours[3] = {};
    {
        std::lock_guard<std::mutex> lock(m_pageLock);
        if (page < 0 || page >= m_pageCount)
            return;
        for (int i = 0; i < 3; ++i) {
            m_shownLabel[i] = m_labels[page][i];
            m_shownValue[i] = m_values[page][i];
            colours[i] = m_colours[page][i];
        }
    }
    CStaticEx* values[3] = {&m_value1, &m_value2, &m_value3};
    // The colours were copied under the lock along with the texts, so a line does not get the
    // colour of another update.
    for (int i = 0; i < 3; ++i)
        if (values[i]->m_hWnd)
            values[i]->SetTextColor(static_cast<COLORREF>(colours[i]));
    if (m_hWnd && m_controlsReady)
        UpdateData(FALSE);
    // A value wider than any the layout made room for lays the bar out
    // again: the label column may have taken room the values then left.
    if (m_hWnd && m_controlsReady && m_value1.m_hWnd)
        for (const CString& value : m_shownValue)
            if (!value.IsEmpty() && m_value1.GetTextExtent(value).cx > m_laidOutValue) {
                // With 80 pixels as the widest value at the last layout, one of 95 asks for a new
                // layout and one of 70 does not. A single such value is enough, so the search
                // ends.
                SetLayoutPending(1);
                Invalidate(FALSE);
                break;
            }
}

void CObservationToolbar::OnNextPage()
{
    const int count = GetPageCount();
    if (count <= 0)
        return;
    // After the last page comes the first: with three pages the order is 0, 1, 2, 0.
    m_currentPage = m_currentPage + 1 >= count ? 0 : m_currentPage + 1;
    ShowPage(m_currentPage);
}

// Takes 1, -1 or, to apply the present size, 0. The size is held within its limits and saved only
// when it differs from the application's.
void CObservationToolbar::ChangeFontSize(int step)
{
    m_fontSize = std::clamp(m_fontSize + step, static_cast<int>(kMinFont), static_cast<int>(kMaxFont));
    CKestrovaApp* app = App();
    if (app && app->m_observationFontSize != m_fontSize) {
        app->m_observationFontSize = m_fontSize;
        app->SaveSettings();
    }
    for (CStaticEx* s : {&m_value3, &m_value2, &m_value1, &m_label3, &m_label2, &m_label1})
        if (s->m_hWnd)
            s->SetFontHeight(AppScaleY(m_fontSize));
    // Follows the font change, because it measures the text with the font the value control has
    // now.
    FitHeightToText();
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CObservationToolbar::FitHeightToText()
{
    if (!m_hWnd || !m_value1.m_hWnd)
        return;
    // Remembered before the height is first changed, so that a smaller font brings the bar back to
    // this height but not below it.
    if (m_templateHeight == 0)
        m_templateHeight = m_sizeDefault.cy;
    // The line height of the values' font as the screen draws it.
    const int line = std::max(static_cast<int>(m_value1.GetTextExtent(L"0Xgy").cy), AppScaleY(m_fontSize));
    // Room for three lines and a margin. Unscaled, a template height of 40 with lines of 20 gives
    // 65; with lines of 10 the sum is 35 and the 40 stays.
    const int wanted = std::max(m_templateHeight, 3 * line + AppScaleY(5));
    if (m_sizeDefault.cy == wanted)
        return;
    m_sizeDefault.cy = wanted;
    // The frame lays out its bars again to give this one the new height; the return above spares
    // it that when nothing changed.
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
}

void CObservationToolbar::OnLargerFont() { ChangeFontSize(1); }

void CObservationToolbar::OnSmallerFont() { ChangeFontSize(-1); }

// Greyed at the largest size; ChangeFontSize holds the limit too, so a command sent in another way
// cannot pass it.
void CObservationToolbar::OnUpdateLarger(CCmdUI* pCmdUI) { pCmdUI->Enable(m_fontSize < kMaxFont); }

void CObservationToolbar::OnUpdateSmaller(CCmdUI* pCmdUI) { pCmdUI->Enable(m_fontSize > kMinFont); }

void CObservationToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// Makes the font once and only on a high-resolution screen; Prepare hands it to the buttons.
// CreatePointFont counts in tenths of a point, so the 80 is 8 points before scaling.
void CObservationToolbar::ApplyScaling()
{
    // The dialog's own font would leave the buttons' captions tiny on a
    // high-resolution screen.
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    if (app && dpi && app->IsHD() == 1 && !m_buttonFont.GetSafeHandle())
        m_buttonFont.CreatePointFont(dpi->ScaleY2(80), L"Tahoma");
}

void CObservationToolbar::OnPaint()
{
    // Created even when there is nothing to place: it validates the window, and without it Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    // A request made before the controls are ready is not lost, as the pending mark stays set
    // until a paint has placed them.
    if (!GetLayoutPending() || !m_hWnd || !m_controlsReady)
        return;
    CRect r;
    GetClientRect(&r);
    // Beyond this width the bar's contents do not stretch any further.
    if (r.Width() > AppScaleX(400))
        r.right = r.left + AppScaleX(400);
    const int width = r.Width();
    const int B = AppScaleX(35);
    const int H = B / 2;
    // The label column is as wide as the widest label of any page needs
    // ("On grade (surface)" whole, source and all), as far as the values
    // leave room; where they do not, at most the third of the bar it used
    // to take, so that a long value ("Waiting for the receiver") reads whole.
    int widest = 0, widestValue = 0;
    {
        // Other threads can change the texts, so the lock covers the measuring of all pages.
        // Measuring every page and not only the one on view keeps the columns still while paging.
        std::lock_guard<std::mutex> lock(m_pageLock);
        for (int page = 0; page < m_pageCount; ++page) {
            for (const CString& label : m_labels[page])
                if (!label.IsEmpty())
                    widest = std::max(widest, static_cast<int>(m_label1.GetTextExtent(label).cx));
            for (const CString& value : m_values[page])
                if (!value.IsEmpty())
                    widestValue = std::max(widestValue, static_cast<int>(m_value1.GetTextExtent(value).cx));
        }
    }
    // ShowPage compares later values with this to decide whether the bar must be laid out again.
    m_laidOutValue = widestValue;
    const int third = static_cast<int>(0.32 * width);
    // What the label and value columns share once the button column and the four gaps are taken
    // off.
    const int room = width - AppScaleX(4) - B;
    // Unscaled, a width of 300 gives a room of 261 and a third of 96. With a label of 150 and a
    // value of 120 the label wants 154 but may have 261 - 120 - 4 = 137, which leaves 124 for the
    // value. With no labels at all the third is used.
    const int L = widest > 0 ? std::min(widest + AppScaleX(4), std::max(third, room - widestValue - AppScaleX(4)))
                             : third;
    const int V = width - AppScaleX(4) - L - B;
    const int P = (r.bottom - r.top) / 3;
    // The last line as tall as the others: a shorter one cut the bottom of
    // its letters off.
    const int Q = r.bottom - r.top - 2 * P - AppScaleY(1);
    const int s1 = AppScaleX(1), t1 = AppScaleY(1);
    const UINT flags = SWP_NOZORDER;
    if (m_btnLarger.m_hWnd)
        m_btnLarger.SetWindowPos(nullptr, r.left + s1, r.top + t1, H, H, flags);
    // Gets what the larger button and the gap leave of the button column, so that the pair is
    // exactly as wide as the button below it.
    if (m_btnSmaller.m_hWnd)
        m_btnSmaller.SetWindowPos(nullptr, r.left + s1 + H + s1, r.top + t1, B - s1 - H, H, flags);
    if (m_btnNext.m_hWnd)
        m_btnNext.SetWindowPos(nullptr, r.left + s1, r.top + t1 + H + t1, B,
                               std::max(0, r.bottom - r.top - AppScaleY(3) - H), flags);
    const int lx = r.left + s1 + B + s1;
    const int vx = lx + L + s1;
    CStaticEx* labels[3] = {&m_label1, &m_label2, &m_label3};
    CStaticEx* values[3] = {&m_value1, &m_value2, &m_value3};
    const int ys[3] = {r.top + t1, r.top + t1 + P, r.top + t1 + 2 * P};
    // On a very low bar the last height could turn negative, so it is held at 0, as the value
    // width is below.
    const int hs[3] = {P, P, std::max(0, Q)};
    for (int i = 0; i < 3; ++i) {
        if (labels[i]->m_hWnd)
            labels[i]->SetWindowPos(nullptr, lx, ys[i], L, hs[i], flags);
        if (values[i]->m_hWnd)
            values[i]->SetWindowPos(nullptr, vx, ys[i], std::max(0, V), hs[i], flags);
    }
    // Cleared last, once the controls are in place; later paints then return early until a new
    // layout is asked for.
    SetLayoutPending(0);
}

// Goes through the frame, the same way SetExpanded shows the bar and restores its visibility.
void CObservationToolbar::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowObservationToolbar(0);
}
