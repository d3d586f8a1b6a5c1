// The instrument bar's buttons by layout and their places.
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"

#include <utility>
#include <vector>
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

// CreateButtons compares the driver's model code with this value and also requires type 2 or 256;
// either test alone does not bring up the onboard button.
constexpr UINT kOnboardModel = 0x20000001;

// Null when there is no application object or it is of another class; CreateButtons then works
// with type 0, which rules out the onboard button.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// One button of a layout: command, image, size, check box, tooltip (a
// message number, or a quoted text), caption and whether the image stands
// above the caption.
struct ButtonSpec {
    // Index into m_buttons, used without a range check, so it must be a ButtonSlot below BtnCount.
    int slot;
    UINT command;
    int image;
    int size;
    int toggle;
    // Looked up only when tipText is null.
    UINT tip;
    const wchar_t* tipText;
    // Used only when captionText is null; with 0 here as well, CreateButtons sets no caption.
    UINT caption;
    const wchar_t* captionText;
    bool vertical;
};

// Shrinks the rows above the measure button alike when the bar is too short
// to leave that button a row of its own (rowHeight), so that every button
// shows whole; on a bar tall enough the rows keep their heights and the
// measure button takes the rest. Heights in pixels; top is the first row's
// y, gap the space after each row.
template <typename Rows>
void FitRows(Rows& rows, int top, int barHeight, int gap, int rowHeight)
{
    // y ends up where the measure button would start; nominal sums the heights without gaps and
    // counts the measure button as one more row, so that it shrinks at the same rate as the
    // others.
    int y = top, nominal = rowHeight;
    for (const auto& row : rows) {
        y += row.second + gap;
        nominal += row.second;
    }
    // With top 2, gap 1, rowHeight 32 and rows of 32, 32, 64 and 32, y is 166. A bar of 200 leaves
    // 33 for the measure button and nothing changes; a bar of 180 leaves 13 and the rows shrink.
    if (barHeight - gap - y >= rowHeight)
        return;
    // The gaps keep their size, one after each row and one below the measure button. When they
    // alone use up the bar, the rows stay as they are and OnPaint's place cuts negative heights to
    // 0.
    const int room = barHeight - top - gap * (static_cast<int>(rows.size()) + 1);
    if (room <= 0)
        return;
    // Continuing with the bar of 180: room is 173 and nominal 192, so 32 becomes 28 and 64 becomes
    // 57. The fractions cut off go to the measure button, which gets 32. The product is taken in
    // 64 bits before dividing, to keep precision without overflow.
    for (auto& row : rows)
        row.second = static_cast<int>(static_cast<long long>(row.second) * room / nominal);
}

}  // namespace

// Leaves every slot null, which is how OnPaint tells which layout exists. The window is destroyed
// while its CBtn still lives, then the object is freed.
void CT2DialogBar::DestroyButtons()
{
    for (std::unique_ptr<CBtn>& button : m_buttons) {
        if (button && button->m_hWnd)
            button->DestroyWindow();
        button.reset();
    }
}

// Only makes the buttons, as 1 by 1 windows; their places come from the next OnPaint. The old
// buttons go even when the bar has no window to hold new ones.
void CT2DialogBar::CreateButtons()
{
    DestroyButtons();
    if (!m_hWnd)
        return;
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    const int kind = GetLayoutKind();
    std::vector<ButtonSpec> specs;
    // A total station layout without a driver falls through to the last branch, since the choices
    // below all ask the driver.
    if (kind == LayoutTotalStation && m_driver) {
        specs.push_back({BtnMenu, IDC_T2_INSTRUMENT_MENU, 2960, 24, 0, 28314, nullptr, 0, nullptr, true});
        // Without a search command, or with height presets, no search row.
        if (m_driver->HasSearch() && !m_driver->UsesHeightPresets())
            specs.push_back({BtnSearch, IDC_T2_SEARCH, 2970, 32, 0, 28317, nullptr, 0, nullptr, true});
        // One slot and one command in three looks; height presets take precedence over a tracking
        // command.
        if (m_driver->UsesHeightPresets())
            specs.push_back({BtnTracking, IDC_T2_TRACKING, 3386, 24, 1, 15766, nullptr, 0, nullptr, false});
        else if (m_driver->HasTrackingCommand())
            specs.push_back({BtnTracking, IDC_T2_TRACKING, 0, 24, 1, 28313, nullptr, 0, L"Trk", false});
        else
            specs.push_back({BtnTracking, IDC_T2_TRACKING, 422, 24, 1, 28313, nullptr, 0, nullptr, false});
        specs.push_back({BtnTarget, IDC_T2_TARGET, 0, 32, 1, 28312, nullptr, 0, nullptr, false});
        specs.push_back({BtnMode, IDC_T2_MODE, 0, 32, 0, 28311, nullptr, 0, nullptr, false});
        specs.push_back({BtnMeasure, IDC_T2_MEASURE, 665, 32, 1, 28309, nullptr, 22803, nullptr, true});
        // Made together with the mode button although both share one row; OnPaint shows the one
        // that fits the current mode.
        specs.push_back({BtnStoreStake, IDC_T2_STORE_STAKE, 0, 32, 0, 24601, nullptr, 24610, nullptr, false});
        if ((type == 2 || type == 256) && m_driver->GetModelCode() == kOnboardModel)
            specs.push_back({BtnOnboard, IDC_T2_ONBOARD, 3283, 32, 0, 15579, nullptr, 0, nullptr, true});
    } else if (kind == LayoutGnss) {
        specs.push_back({BtnGnssPan, IDC_T2_GNSS_PAN, 422, 24, 1, 28308, nullptr, 0, nullptr, true});
        specs.push_back({BtnGnssTask, IDC_T2_GNSS_TASK, 2960, 24, 0, 28314, nullptr, 0, nullptr, true});
        specs.push_back({BtnGnssDisplay, IDC_T2_GNSS_DISPLAY, 0, 32, 0, 28305, nullptr, 28306, nullptr, false});
        specs.push_back({BtnGnssSkyPlot, IDC_T2_GNSS_SKYPLOT, 421, 24, 0, 28303, nullptr, 28304, nullptr, false});
        specs.push_back({BtnGnssMode, IDC_T2_GNSS_MODE, 0, 32, 0, 28311, nullptr, 0, nullptr, false});
        specs.push_back({BtnGnssMeasure, IDC_T2_GNSS_MEASURE, 665, 32, 1, 28309, nullptr, 0, nullptr, true});
    } else {
        // Serves every remaining case, LayoutNone included.
        specs.push_back({BtnSelect, IDC_T2_SELECT_INSTRUMENT, 3051, 32, 0, 0, L"Select Instrument", 0,
                         L"Select Instrument", true});
        specs.push_back({BtnReconnect, IDC_T2_RECONNECT, 2998, 32, 0, 0, L"Reconnect", 0, L"Reconnect", true});
    }
    for (const ButtonSpec& s : specs) {
        auto button = std::make_unique<CBtn>();
        CRect r(0, 0, 1, 1);
        const CString tip = s.tipText ? CString(s.tipText) : CString(CLoadStr(s.tip));
        // A button that could not be made leaves its slot null, and place and hide skip null
        // slots.
        if (!button->AddButton(this, s.command, 0, r, s.image, tip, s.toggle, s.size, 0))
            continue;
        if (s.captionText)
            button->SetWindowText(s.captionText);
        else if (s.caption)
            button->SetWindowText(CString(CLoadStr(s.caption)));
        button->SetAlign(s.vertical ? CCeButtonST::ST_ALIGN_VERT : CCeButtonST::ST_ALIGN_HORIZ_RIGHT, FALSE);
        m_buttons[s.slot] = std::move(button);
    }
    // Without this flag OnPaint returns before placing anything, so it must be set before the
    // repaint is asked for.
    SetLayoutPending(1);
    Invalidate(FALSE);
}

void CT2DialogBar::OnPaint()
{
    // Constructed even when nothing is to be placed: it validates the update region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Returning here leaves a pending layout pending, so a bar that is not yet initialized or has
    // no width is laid out by a later paint.
    if (!GetLayoutPending() || !GetInitialized() || client.Width() <= 0)
        return;
    const int W = client.Width(), H = client.Height();
    const int h = AppScaleY(32);
    const int sx1 = AppScaleX(1), sx2 = AppScaleX(2), sy1 = AppScaleY(1), sy2 = AppScaleY(2);
    const UINT flags = SWP_NOZORDER;
    auto place = [&](int slot, int x, int y, int w, int height, UINT extra = 0) {
        if (CBtn* b = m_buttons[slot].get())
            b->SetWindowPos(nullptr, x, y, w, height < 0 ? 0 : height, flags | extra);
    };
    auto hide = [&](int slot) {
        if (CBtn* b = m_buttons[slot].get())
            b->ShowWindow(SW_HIDE);
    };
    // The branch follows the buttons that exist, not m_layoutKind.
    if (m_buttons[BtnMeasure]) {
        bool landscape = false;
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
            CRect screen;
            main->GetWindowRect(&screen);
            landscape = screen.Height() < screen.Width();
        }
        const int top = landscape ? sy1 : sy2;
        int hh = h;
        // With h at 32, a bar of 159 counts as short (31 < 32) and one of 160 does not.
        const bool shortBar = H / 5 < h;
        // Only a bar with a search row uses the reduced height: 32 becomes 19, and the target row,
        // twice that, 38 instead of 64.
        if (m_buttons[BtnSearch])
            hh = shortBar ? static_cast<int>(0.6 * h) : h;
        enum Row { Search, TrackingMenu, Target, ModeOrStake, Onboard };
        std::vector<std::pair<Row, int>> rows;
        if (m_buttons[BtnSearch])
            rows.push_back({Search, hh});
        rows.push_back({TrackingMenu, h});
        rows.push_back({Target, m_driver && m_driver->UsesHeightPresets() ? hh : 2 * hh});
        rows.push_back({ModeOrStake, h});
        if (m_buttons[BtnOnboard])
            rows.push_back({Onboard, shortBar ? static_cast<int>(0.6 * hh) : hh});
        FitRows(rows, top, H, sy1, h);
        int y = top;
        for (const auto& [row, height] : rows) {
            switch (row) {
            case Search:
                place(BtnSearch, sx1, y, W - sx2, height);
                break;
            case TrackingMenu:
                // The right-hand button takes the odd pixel: with W 81 and margins of 1 and 2,
                // tracking covers 1 to 39 and the menu 40 to 80.
                place(BtnTracking, sx1, y, W / 2 - sx2, height);
                place(BtnMenu, W / 2, y, W - W / 2 - sx1, height);
                break;
            case Target:
                place(BtnTarget, sx1, y, W - sx2, height);
                break;
            case ModeOrStake:
                // Each button may have been hidden by an earlier pass in another mode, hence
                // SWP_SHOWWINDOW on the one placed. A mode change swaps them only once a layout is
                // pending again.
                if (m_currentMode == 17) {
                    place(BtnStoreStake, sx1, y, W - sx2, height, SWP_SHOWWINDOW);
                    hide(BtnMode);
                } else {
                    place(BtnMode, sx1, y, W - sx2, height, SWP_SHOWWINDOW);
                    hide(BtnStoreStake);
                }
                break;
            case Onboard:
                place(BtnOnboard, sx1, y, W - sx2, height);
                break;
            }
            y += height + sy1;
        }
        // Takes whatever height the rows left, down to the bottom margin.
        place(BtnMeasure, sx1, y, W - sx2, H - sy1 - y);
    } else if (m_buttons[BtnGnssMeasure]) {
        enum Row { PanTask, Display, SkyPlot, Mode };
        std::vector<std::pair<Row, int>> rows = {{PanTask, h}, {Display, h}, {SkyPlot, h}};
        if (m_currentMode != 17)
            rows.push_back({Mode, h});
        FitRows(rows, sy1, H, sy1, h);
        int y = sy1;
        for (const auto& [row, height] : rows) {
            switch (row) {
            case PanTask:
                place(BtnGnssPan, sx1, y, W / 2 - sx1, height);
                place(BtnGnssTask, sx1 + W / 2, y, W - W / 2 - sx2, height);
                break;
            case Display:
                place(BtnGnssDisplay, sx1, y, W - sx2, height);
                break;
            case SkyPlot:
                place(BtnGnssSkyPlot, sx1, y, W - sx2, height);
                break;
            case Mode:
                place(BtnGnssMode, sx1, y, W - sx2, height);
                break;
            }
            y += sy1 + height;
        }
        place(BtnGnssMeasure, sx1, y, W - sx2, H - sy1 - y);
    } else if (m_buttons[BtnSelect] || m_buttons[BtnReconnect]) {
        // With H 100 and a margin of 1, the upper button gets 50 and the lower one, starting at
        // 52, the remaining 47.
        const int half = H / 2;
        place(BtnSelect, sx1, sy1, W - sx2, half);
        const int y = sy1 + half + sy1;
        place(BtnReconnect, sx1, y, W - sx2, H - sy1 - y);
    }
    // Later paints skip the placing until the flag is set again.
    SetLayoutPending(0);
}
