#include "app/gnssui/GPSDlgSkyPlot.h"

#include "app/gnss/G2.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/mainframe/Prompt.h"
#include "kits/GridImageStrip.h"
#include "draw/GdiObjects.h"
#include "draw/Png.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceImage.h"
#include "ui/CSTScreenBuffer.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgSkyPlot, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgSkyPlot, CXGDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_XG_EXTRA, OnSystems)
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr int kSystems[5] = {2, 4, 8, 16, 32};

int SystemIndex(int system)
{
    for (int i = 0; i < 5; ++i)
        if (kSystems[i] == system)
            return i;
    return -1;
}

void Notice(UINT text)
{
    CPrompt prompt(gnssui::CLoadText(28818), 4);
    prompt.ShowNotice(gnssui::CLoadText(text));
}

}  // namespace

CGPSDlgSkyPlot::CGPSDlgSkyPlot(CWnd* parent)
    : CXGDialog(IDD, parent),
      m_background(std::make_unique<CSTScreenBuffer>()),
      m_composite(std::make_unique<CSTScreenBuffer>()),
      m_font(std::make_unique<CFont>())
{
}

CGPSDlgSkyPlot::~CGPSDlgSkyPlot() = default;

int CGPSDlgSkyPlot::SelectableSystems() const
{
    G2Base* driver = gnssui::ActiveDriver();
    return driver ? driver->GetSelectableConstellations() : 0;
}

BOOL CGPSDlgSkyPlot::OnInitDialog()
{
    SetGrid(&m_grid);
    SetButtonLayout(3);
    CXGDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 24, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_grid.SetEditable(FALSE);
    ShowPage(m_page);
    Refresh();
    SetTimer(kTimer, 5000, nullptr);
    return TRUE;
}

void CGPSDlgSkyPlot::ShowPage(int page)
{
    m_previousPage = m_page;
    m_page = page;
    CString ok = GetDefaultText1();
    CString help;
    int layout = SelectableSystems() == 0 ? 1 : 3;
    int okImage = 0;
    UINT title = 28814;
    if (page == PageList) {
        title = 28816;
        ok = gnssui::CLoadText(28817);
        help = L"GPS_Satellite_List.htm";
        FillList();
    } else if (page == PageSystems) {
        title = 28818;
        BuildSystemTree();
        layout = 5;
        okImage = 594;
    } else {
        ok = gnssui::CLoadText(28815);
        help = L"GPS_Satellite_Plot.htm";
    }
    if (m_grid.m_hWnd)
        m_grid.ShowWindow(page == PageList ? SW_SHOW : SW_HIDE);
    if (m_tree.m_hWnd)
        m_tree.ShowWindow(page == PageSystems ? SW_SHOW : SW_HIDE);
    SetButtonLayout(layout);
    SetTitle(gnssui::CLoadText(title));
    SetOkButton(ok, okImage);
    SetCancelButton(gnssui::CLoadText(26296));
    SetExtraButton(gnssui::CLoadText(28818), 0);
    SetHelpFile(help);
    UpdateButtons();
    auto show = [](CWnd* w, bool on) {
        if (w && w->m_hWnd)
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(GetOkButton(), true);
    show(GetExtraButton(), layout == 3);
    show(GetCancelButton(), layout != 5);
    m_bLayoutDirty = 1;
    Invalidate(FALSE);
}

void CGPSDlgSkyPlot::Refresh()
{
    G2* g2 = gnssui::Manager();
    G2Base* driver = g2 ? g2->GetDriver() : nullptr;
    if (!driver)
        return;
    driver->RequestSatellites();
    if (g2->GetShownData(m_data) != 1)
        return;
    m_data.satellites.Sort();
    if (m_page == PagePlot)
        InvalidateRect(&m_plotRect, FALSE);
    else if (m_page == PageList)
        FillList();
}

void CGPSDlgSkyPlot::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimer)
        Refresh();
    CXGDialog::OnTimer(nIDEvent);
}

namespace {
constexpr int kStateImages = 430, kLegacyStateImages = 3173;
constexpr int kUnusedImage = 12, kUsedImage = 13;
}  // namespace

void CGPSDlgSkyPlot::BuildListHeader()
{
    if (!m_imagesMade) {
        m_imagesMade = 1;
        CKVBaseApp* app = KVGetApp();
        const int size = gnssui::ScalePx(16);
        m_images = CGridImageList(size, size);
        kv::draw::PngPicture strip;
        const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyStateImages : kStateImages;
        if (kv::nvui::LoadResourceImage(id, strip))
            AddImageStrip(m_images, strip.pixels());
        m_grid.SetImageList(&m_images);
    }
    const std::vector<UINT> signals = gnssui::SignalColumnHeaders(m_data.satellites.signalMask);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetColumnCount(4 + static_cast<int>(signals.size()));
    m_grid.SetFixedColumnCount(1);
    m_grid.SetListMode(FALSE);
    m_grid.EnableSelection(FALSE);
    m_grid.SetEditable(FALSE);
    const UINT headers[4] = {27005, 27014, 27006, 27007};
    for (int c = 0; c < 4; ++c)
        m_grid.SetItemText(0, c, gnssui::CLoadText(headers[c]));
    for (size_t i = 0; i < signals.size(); ++i)
        m_grid.SetItemText(0, 4 + static_cast<int>(i), signals[i] ? gnssui::CLoadText(signals[i]) : CString(L"SNR"));
    if (m_grid.GetColumnCount() > 5) {
        // The picture in the header widens column 0 for the row pictures.
        m_grid.SetItemImage(0, 0, kUsedImage);
        m_grid.AutoSizeColumns();
        m_grid.SetItemImage(0, 0, -1);
    } else if (m_grid.m_hWnd) {
        CRect r;
        m_grid.GetClientRect(&r);
        const int width = r.Width() / m_grid.GetColumnCount();
        for (int c = 0; c < m_grid.GetColumnCount(); ++c)
            m_grid.SetColumnWidth(c, width);
        m_grid.ExpandLastColumn();
    }
    m_headerBuilt = 1;
}

void CGPSDlgSkyPlot::FillList()
{
    if (!m_headerBuilt || m_data.satellites.signalMask != m_signalMask) {
        BuildListHeader();
        m_signalMask = m_data.satellites.signalMask;
    }
    const int count = m_data.satellites.GetCount();
    const bool rowsChanged = m_grid.GetRowCount() != count + 1;
    m_grid.SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const G2DataSatellite* s = m_data.satellites.GetAt(i);
        const std::vector<CString> texts = gnssui::SatelliteRowTexts(*s, m_signalMask);
        for (size_t c = 0; c < texts.size() && static_cast<int>(c) < m_grid.GetColumnCount(); ++c) {
            const int image = c == 0 ? (s->used ? kUsedImage : kUnusedImage) : -1;
            // Only a changed cell is written, so the list does not flicker.
            if (m_grid.GetItemText(i + 1, static_cast<int>(c)) != texts[c] ||
                m_grid.GetItemImage(i + 1, static_cast<int>(c)) != image) {
                m_grid.SetItemText(i + 1, static_cast<int>(c), texts[c]);
                m_grid.SetItemImage(i + 1, static_cast<int>(c), image);
                m_grid.RedrawCell(i + 1, static_cast<int>(c));
            }
        }
    }
    // Wide lists take the widths of what they show, so no value is cut.
    if (rowsChanged && m_grid.GetColumnCount() > 5) {
        m_grid.AutoSizeColumns();
        m_grid.ExpandLastColumn();
    }
}

COptionTreeItemCheckBox* CGPSDlgSkyPlot::GetSystemItem(int system) const
{
    const int i = SystemIndex(system);
    return i < 0 ? nullptr : m_systems[i];
}

void CGPSDlgSkyPlot::BuildSystemTree()
{
    if (!m_tree.m_hWnd)
        return;
    m_tree.DeleteAllItems();
    m_root = nullptr;
    std::fill(std::begin(m_systems), std::end(m_systems), nullptr);
    auto* root = new COptionTreeItem;
    root->SetLabelText(L"System");
    m_root = m_tree.InsertItem(root);
    const int selectable = SelectableSystems();
    for (int i = 0; i < 5; ++i) {
        if (!(selectable & kSystems[i]))
            continue;
        auto* item = new COptionTreeItemCheckBox;
        item->SetLabelText(G2DataHardware::GetConstellationName(kSystems[i]));
        m_tree.InsertItem(item, m_root);
        item->CreateCheckBoxItem();
        item->SetCheck((m_selection & kSystems[i]) ? TRUE : FALSE);
        m_systems[i] = item;
    }
    m_tree.ExpandAllItems();
    m_tree.UpdateTree();
}

void CGPSDlgSkyPlot::OnSystems()
{
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver)
        return;
    int read = 0;
    {
        gnssui::WaitCursor wait;
        read = driver->GetConstellations(m_selection);
    }
    if (read == 1)
        ShowPage(PageSystems);
    else
        Notice(28820);
}

void CGPSDlgSkyPlot::ApplyFilter()
{
    int mask = 0;
    for (int i = 0; i < 5; ++i)
        if (m_systems[i] && m_systems[i]->GetCheck())
            mask |= kSystems[i];
    if (mask == m_selection)
        return;
    G2Base* driver = gnssui::ActiveDriver();
    if (!driver)
        return;
    gnssui::WaitCursor wait;
    if (driver->SetConstellationsMask(mask) == 0)
        Notice(28819);
}

void CGPSDlgSkyPlot::OnOK()
{
    switch (m_page) {
    case PagePlot:
        ShowPage(PageList);
        break;
    case PageList:
        ShowPage(PagePlot);
        break;
    default:
        ApplyFilter();
        ShowPage(m_previousPage);
        break;
    }
}

void CGPSDlgSkyPlot::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        m_plotRect = free;
        if (m_grid.m_hWnd)
            m_grid.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 2);
        if (m_tree.m_hWnd)
            m_tree.MoveWindow(free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3);
    }
    CXGDialog::OnPaint();
    if (m_page == PagePlot && !m_plotRect.IsRectEmpty()) {
        CClientDC dc(this);
        DrawPlot(&dc, m_plotRect);
    }
}

void CGPSDlgSkyPlot::DrawPlot(CDC* dc, const CRect& rect)
{
    if (!m_backgroundDrawn) {
        m_background->Create(rect.Width(), rect.Height());
        m_composite->Create(rect.Width(), rect.Height());
    }
    const int W = m_composite->GetWidth(), H = m_composite->GetHeight();
    const gnssui::SkyPlotLayout layout = gnssui::SkyPlotLayoutFor(W, H);
    const int cx = layout.cx, cy = layout.cy, R = layout.radius;
    G2Base* driver = gnssui::ActiveDriver();
    // The legend names every system drawn, also one the driver does not
    // list among those it supports (a plain NMEA receiver's Galileo).
    int legend = driver ? driver->GetSupportedConstellations() : 0;
    for (const G2DataSatellite& sat : m_data.satellites.entries)
        legend |= sat.system & (2 | 4 | 8 | 16 | 32);
    if (legend != m_legendMask) {
        m_legendMask = legend;
        m_backgroundDrawn = 0;
    }
    // A copy of the dialog's own font, made once.
    if (!m_fontMade) {
        if (HFONT own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
            LOGFONT lf{};
            if (::GetObject(own, sizeof(lf), &lf) && m_font->CreateFontIndirect(&lf))
                m_fontMade = 1;
        }
    }
    CFont* font = m_fontMade ? m_font.get() : nullptr;
    CDC* bg = m_background->GetDC();
    if (!m_backgroundDrawn && bg) {
        bg->FillSolidRect(0, 0, W, H, ::GetSysColor(COLOR_BTNFACE));
        bg->SetBkMode(TRANSPARENT);
        CFont* oldFont = font ? bg->SelectObject(font) : nullptr;
        const int h = bg->GetTextExtent(CString(L"X")).cy;
        const int s = gnssui::SkyPlotSymbolSize(h);
        CPen grey(PS_SOLID, 1, RGB(180, 180, 180));
        CBrush white(RGB(255, 255, 255));
        CPen* oldPen = bg->SelectObject(&grey);
        CBrush* oldBrush = bg->SelectObject(&white);
        bg->Ellipse(cx - R, cy - R, cx + R, cy + R);
        bg->SelectStockObject(HOLLOW_BRUSH);
        for (int r : {static_cast<int>(R * 2 / 3.0), static_cast<int>(R / 3.0)})
            bg->Ellipse(cx - r, cy - r, cx + r, cy + r);
        const POINT ends[4] = {{cx - R, cy}, {cx + R, cy}, {cx, cy - R}, {cx, cy + R}};
        for (const POINT& p : ends) {
            bg->MoveTo(cx, cy);
            bg->LineTo(p.x, p.y);
        }
        bg->SetTextColor(RGB(0, 0, 0));
        CRect t(cx, cy - R, cx, cy - R);
        bg->DrawText(CString(L"N"), &t, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
        t.SetRect(cx, cy + R, cx, cy + R);
        bg->DrawText(CString(L"S"), &t, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        t.SetRect(cx + R + 2, cy, cx + R + 2, cy);
        bg->DrawText(CString(L"E"), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        t.SetRect(cx - R - 2, cy, cx - R - 2, cy);
        bg->DrawText(CString(L"W"), &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        int y = H - h;
        for (int system : gnssui::SkyPlotLegend(m_legendMask)) {
            CPen pen(PS_SOLID, 1, gnssui::SystemColour(system));
            CBrush fill(gnssui::SystemColour(system));
            bg->SelectObject(&pen);
            bg->SelectObject(&fill);
            bg->Ellipse(h - s, y - s, h + s, y + s);
            bg->SelectObject(&grey);
            bg->SelectStockObject(HOLLOW_BRUSH);
            CRect a(h + 2 * s, y, h + 2 * s, y);
            bg->DrawText(G2DataHardware::GetConstellationName(system), &a,
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
            y -= static_cast<int>(1.15 * h);
        }
        bg->SelectObject(oldPen);
        bg->SelectObject(oldBrush);
        if (oldFont)
            bg->SelectObject(oldFont);
    }
    CDC* out = m_composite->GetDC();
    if (bg && out && out->BitBlt(0, 0, W, H, bg, 0, 0, SRCCOPY)) {
        out->SetBkMode(TRANSPARENT);
        CFont* oldFont = font ? out->SelectObject(font) : nullptr;
        const int h = out->GetTextExtent(CString(L"X")).cy;
        const int s = gnssui::SkyPlotSymbolSize(h);
        const int mask = driver ? driver->GetElevationMask() : 0;
        CBrush* oldBrush = nullptr;
        CPen* oldPen = nullptr;
        if (mask != 0) {
            CPen red(PS_DASH, 1, RGB(255, 0, 0));
            oldPen = out->SelectObject(&red);
            oldBrush = static_cast<CBrush*>(out->SelectStockObject(HOLLOW_BRUSH));
            const int r = gnssui::SkyPlotRingRadius(mask, R);
            out->Ellipse(cx - r, cy - r, cx + r, cy + r);
            out->SelectObject(oldPen);
            out->SelectObject(oldBrush);
        }
        for (const G2DataSatellite& sat : m_data.satellites.entries) {
            // Tracked but with no known place: nowhere to draw it.
            if (!sat.HasPosition())
                continue;
            const POINT p = gnssui::SkyPlotPoint(layout, sat.azimuth, sat.elevation);
            const COLORREF colour = gnssui::SystemColour(sat.system);
            CPen pen(PS_SOLID, 1, colour);
            CBrush fill(sat.used ? colour : RGB(255, 255, 255));
            oldPen = out->SelectObject(&pen);
            oldBrush = out->SelectObject(&fill);
            out->Ellipse(p.x - s, p.y - s, p.x + s, p.y + s);
            out->SelectObject(oldPen);
            out->SelectObject(oldBrush);
            CString number;
            number.Format(L"%d", sat.id);
            out->SetTextColor(RGB(0, 0, 0));
            CRect a(p.x + s, p.y - s + 1, p.x + s, p.y - s + 1);
            out->DrawText(number, &a, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
        }
        dc->BitBlt(rect.left, rect.top, W, H, out, 0, 0, SRCCOPY);
        if (oldFont)
            out->SelectObject(oldFont);
    }
    m_background->ReleaseDC();
    m_composite->ReleaseDC();
    m_backgroundDrawn = 1;
}
