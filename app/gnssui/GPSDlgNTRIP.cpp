#include "app/gnssui/GPSDlgNTRIP.h"

#include <cmath>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNCREATE(CGPSDlgNTRIP, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgNTRIP, CXGDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_NOTIFY(NM_DBLCLK, CGPSDlgNTRIP::IDC_GRID, OnGridDblClick)
END_MESSAGE_MAP()

namespace {

enum : UINT {
    kTitle = 15164,
    kOkCaption = 15165,
    kHeaderName = 15167,
    kHeaderNmea = 15177,
    kNmeaNo = 15179,
    kNmeaYes = 15180,
    kSingleBase = 15181,
    kNetwork = 15173,
    kAskSourcetable = 15182,
    kHeaderGenerator = 15270,
    kNameTooLong = 41710,
    kFormatNotTaken = 37102,
    kChooseNmea = 37103,
    kFormatNotTakenShort = 37104,
    kNorth = 25057,
    kSouth = 25058,
    kEast = 25059,
    kWest = 25060,
};

CString Load(UINT id) { return CString(CLoadStr(id)); }

// The profile keeps the mount point in a fixed field; a longer name would
// be cut and name another mount point.
constexpr int kMountpointBytes = static_cast<int>(sizeof(structProfileG2::NTRIPGroup::CasterMountpoint));

CString CarrierText(int carrier)
{
    switch (carrier) {
    case 0:
        return L"DGPS";
    case 1:
        return L"RTK L1";
    case 2:
        return L"RTK L1&L2";
    default:
        return CString();
    }
}

// The mount point's format as its source table gives it ("RTCM 3.2"), with
// its details when the format field is empty.
CString MountFormatText(const G2DataNTRIPMountpoint& m)
{
    CString text = m.format;
    text.Trim();
    if (text.IsEmpty())
        text = m.formatDetails;
    text.Trim();
    return text.IsEmpty() ? CString(L"?") : text;
}

// The source table's one-letter codes in words; other text as received.
void Spell(CString& field, const wchar_t* const (*pairs)[2], int count)
{
    for (int i = 0; i < count; ++i)
        if (field == pairs[i][0]) {
            field = pairs[i][1];
            return;
        }
}

}  // namespace

CGPSDlgNTRIP::CGPSDlgNTRIP() : CXGDialog(IDD, nullptr)
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    m_g2 = app ? app->GetG2() : nullptr;
}

CGPSDlgNTRIP::~CGPSDlgNTRIP() = default;

G2Base* CGPSDlgNTRIP::Driver() const { return m_g2 ? m_g2->GetDriver() : nullptr; }

void CGPSDlgNTRIP::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMAT, m_format);
    DDX_Control(pDX, IDC_NMEA, m_nmea);
}

BOOL CGPSDlgNTRIP::OnInitDialog()
{
    SetTitle(Load(kTitle));
    SetButtonLayout(1);
    SetOkButton(Load(kOkCaption), 594, 628);
    SetCancelButton(GetDefaultText2(), 595, 3153);
    SetHelpFile(L"gps_ntrip.htm");
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    SetCancelButton(GetDefaultText2(), 595, 3153);
    m_step = 0;
    m_chosen = nullptr;
    ShowStep();

    G2Base* driver = Driver();
    if (!driver) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    int flag = 1;
    if (driver->AcceptsCorrectionMode() == 1) {
        CPrompt prompt(GetAppTitle());
        flag = prompt.AskYesNo(Load(kAskSourcetable), 1) == 1 ? 1 : 0;
    }
    driver->SetSourcetableArgument(flag);
    if (driver->RunTask(5, CString()) != 1) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillList();
    return TRUE;
}

void CGPSDlgNTRIP::ShowStep()
{
    const int list = m_step == 0 ? SW_SHOW : SW_HIDE;
    const int confirm = m_step == 0 ? SW_HIDE : SW_SHOW;
    if (m_grid.m_hWnd)
        m_grid.ShowWindow(list);
    for (int id : {IDC_FORMAT, IDC_NMEA, IDC_CONFIRM, IDC_FORMAT_LABEL, IDC_NMEA_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(confirm);
}

CString CGPSDlgNTRIP::PositionText(double degrees, int longitude)
{
    if (degrees == 0.0 || !std::isfinite(degrees))
        return CString();
    double sign = 1.0, whole = 0.0, minutes = 0.0, seconds = 0.0;
    CSurveyUtility::SplitDms(degrees, 0, &sign, &whole, &minutes, &seconds);
    const UINT hemisphere = longitude ? (degrees >= 0.0 ? kEast : kWest) : (degrees >= 0.0 ? kNorth : kSouth);
    CString text;
    text.Format(L"%s %d\u00B0%02d'%02d\"", static_cast<const wchar_t*>(Load(hemisphere)), static_cast<int>(whole),
                static_cast<int>(minutes), static_cast<int>(seconds));
    return text;
}

void CGPSDlgNTRIP::FillList()
{
    G2Base* driver = Driver();
    if (!m_grid.m_hWnd || !driver)
        return;
    G2DataNTRIPSourcetable& table = driver->GetSourcetable();
    const int count = table.GetCount();
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(count + 1);
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.EnableSelection(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);

    // Headers: 15167 .. 15178, then 15270 .. 15275.
    for (int col = 0; col < kColumns; ++col)
        m_grid.SetItemText(0, col, Load(col < 12 ? kHeaderName + col : kHeaderGenerator + (col - 12)));

    static const wchar_t* const kAuthentication[][2] = {{L"N", L"None"}, {L"B", L"Basic"}, {L"D", L"Digest"}};
    static const wchar_t* const kFee[][2] = {{L"Y", L"Yes"}, {L"N", L"No"}};
    const std::string stored(m_g2->GetConfig()->GetActiveProfile().NTRIP.CasterMountpoint);
    int preselect = count > 0 ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        G2DataNTRIPMountpoint* m = table.GetAt(i);
        if (!m)
            continue;
        // The words go into the record, so a second filling shows them too.
        Spell(m->authentication, kAuthentication, 3);
        Spell(m->fee, kFee, 2);
        const int row = i + 1;
        const CString cells[kColumns] = {
            m->mountpoint,
            m->identifier,
            m->format,
            m->formatDetails,
            CarrierText(m->carrier),
            m->navSystem,
            m->network,
            m->country,
            PositionText(m->latitude, 0),
            PositionText(m->longitude, 1),
            m->nmea == 0 ? Load(kNmeaNo) : m->nmea == 1 ? Load(kNmeaYes) : CString(),
            m->solution == 0 ? Load(kSingleBase) : m->solution == 1 ? Load(kNetwork) : CString(),
            m->generator,
            m->compression,
            m->authentication,
            m->fee,
            m->bitrate,
            m->misc,
        };
        for (int col = 0; col < kColumns; ++col)
            m_grid.SetItemText(row, col, cells[col]);
        m_grid.SetItemData(row, 0, static_cast<LPARAM>(i));
        if (!stored.empty() && m->mountpointBytes == stored)
            preselect = row;
    }
    m_grid.AutoSizeColumns();
    // Two mount points of one name are told apart by their format: however
    // long the names and identifiers, the format column starts in sight.
    CRect client;
    GetClientRect(&client);
    const int most = client.Width() / 3;
    for (int col : {0, 1})
        if (most > 0 && m_grid.GetColumnWidth(col) > most)
            m_grid.SetColumnWidth(col, most);
    if (preselect > 0) {
        m_grid.SetSelectedRange(preselect, 0, preselect, kColumns - 1, TRUE);
        m_grid.EnsureVisible(preselect, 0);
    }
    m_grid.Invalidate();
}

void CGPSDlgNTRIP::Confirm()
{
    G2Base* driver = Driver();
    if (!driver)
        return;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() < 1 || range.GetMaxRow() < 1)
        return;
    G2DataNTRIPMountpoint* m =
        driver->GetSourcetable().GetAt(static_cast<int>(m_grid.GetItemData(range.GetMinRow(), 0)));
    if (!m)
        return;
    if (static_cast<int>(m->mountpointBytes.size()) >= kMountpointBytes) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Load(kNameTooLong));
        return;
    }
    m_chosen = m;
    m_step = 1;
    ShowStep();
    CString text;
    text.Format(L"Please confirm the settings for the selected mountpoint (%s).",
                static_cast<const wchar_t*>(m->mountpoint));
    if (m_format.m_hWnd) {
        m_format.ResetContent();
        if (CGPSConfig* config = m_g2->GetConfig())
            config->FillCorrectionFormats(&m_format);
        // The proposal follows the mount point's own format field. A
        // receiver that takes the caster's bytes as they come can use any
        // format: the mount point's own is offered as the table names it.
        // Another receiver gets no proposal of a format it does not list,
        // never the list's only entry, and is told why.
        const bool listed = m->formatCode != 0 && m_format.HasData(m->formatCode);
        if (!listed && driver->ForwardsCorrectionsAsReceived() == 1) {
            m_format.SetCurSel(m_format.AddItem(MountFormatText(*m), static_cast<UINT>(m->formatCode)));
        } else if (m->formatCode != 0 && !listed) {
            m_format.SetCurSel(-1);
            CString reason;
            reason.Format(Load(kFormatNotTakenShort), MountFormatText(*m).GetString());
            text += L"\n" + reason;
        } else {
            m_format.SelectNearestData(m->formatCode, 1);
        }
    }
    if (CWnd* w = GetDlgItem(IDC_CONFIRM))
        w->SetWindowText(text);
    if (m_nmea.m_hWnd) {
        m_nmea.ResetContent();
        m_nmea.AddItem(L"Yes", 1);
        m_nmea.AddItem(L"No", 0);
        m_nmea.SelectNearestData(m->nmea, 1);
    }
    Invalidate();
}

void CGPSDlgNTRIP::OnOK()
{
    if (m_step == 0) {
        Confirm();
        return;
    }
    if (!m_chosen) {
        CXGDialog::OnCancel();
        return;
    }
    // Both choices are the surveyor's confirmation: nothing is applied
    // while either is open.
    const int nmea = m_nmea.m_hWnd ? m_nmea.GetSelData() : -1;
    const int format = m_format.m_hWnd ? m_format.GetSelData() : -1;
    if (nmea == -1 || format == -1 || m_nmea.GetCurSel() < 0 || m_format.GetCurSel() < 0) {
        // Never a press that does nothing: the surveyor reads what is
        // missing.
        CString why;
        if (format == -1 || m_format.GetCurSel() < 0)
            why.Format(Load(kFormatNotTaken), MountFormatText(*m_chosen).GetString());
        else
            why = Load(kChooseNmea);
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(why);
        return;
    }
    Apply(format, nmea);
    CXGDialog::OnOK();
}

int CGPSDlgNTRIP::Apply(int format, int nmea)
{
    G2Base* driver = Driver();
    if (!driver || !m_chosen)
        return 0;
    // The caster's own bytes: the name it listed is the name requested.
    const std::string& name = m_chosen->mountpointBytes;
    if (!m_g2->CheckPositionForUpload(nmea))
        return 0;
    if (format == 0)
        format = m_g2->GetConfig()->GetActiveProfile().Correction.Message;
    driver->SetProfileMountpoint(name.c_str(), format, nmea);
    return driver->RunTask(6, CString());
}

void CGPSDlgNTRIP::OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(pNMHDR);
    if (!view || view->iRow < 1 || m_step != 0)
        return;
    OnOK();
}

void CGPSDlgNTRIP::OnSize(UINT nType, int cx, int cy)
{
    CXGDialog::OnSize(nType, cx, cy);
    m_bLayoutDirty = 1;
}

void CGPSDlgNTRIP::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        if (m_grid.m_hWnd)
            m_grid.SetWindowPos(nullptr, free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 2,
                                SWP_NOZORDER | SWP_NOACTIVATE);
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}
