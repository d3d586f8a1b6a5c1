/*
 * Shows the instrument's tilt and lets the user change the level settings while the read-out runs.
 * On opening, a driver with a level command has its tracking mode saved and is put into level
 * mode, and the window becomes the target of the driver's messages. Each message makes the bubble
 * logic read the tilt, renews the texts and invalidates the picture, which the next paint composes
 * in a work buffer and copies to the screen. OK and Cancel run the same closing work, which undoes
 * the opening steps.
 */
#include "app/tsui/T2LevelDlg.h"

#include <cstdlib>

#include "app/core/KestrovaApp.h"
#include "app/setup/LevelBubbleLogic.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// The number is given out at run time, the same for everyone who registers this name in the
// session, so the message map needs ON_REGISTERED_MESSAGE.
const UINT g_t2Message = ::RegisterWindowMessage(L"T2_Message");

// Picture ids, normal set and the set of dense screens with legacy pictures.
constexpr UINT kPictureIds[2][CT2LevelBaseDlg::PictureCount] = {
    {3002, 3003, 3264, 3004, 3265, 3001, 3266},
    {3194, 3191, 3267, 3192, 3268, 3193, 3269},
};

int ScaleX(int v)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(v) : v;
}

int ScaleY(int v)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleY(v) : v;
}

}  // namespace

// ---------------------------------------------------------------- base

IMPLEMENT_DYNAMIC(CT2LevelBaseDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2LevelBaseDlg, CXGDialog)
ON_REGISTERED_MESSAGE(g_t2Message, OnLevelMessage)
ON_BN_CLICKED(CT2LevelBaseDlg::IDC_CHECK_LEVEL, OnCheckClicked)
ON_BN_CLICKED(CT2LevelBaseDlg::IDC_SEND_PREPARE, OnCheckClicked)
END_MESSAGE_MAP()

CT2LevelBaseDlg::CT2LevelBaseDlg(UINT nIDTemplate, CWnd* pParent)
    : CXGDialog(nIDTemplate, pParent), m_pT2(tsui::AppDriver()), m_logic(std::make_unique<CLevelBubbleLogic>())
{
}

CT2LevelBaseDlg::~CT2LevelBaseDlg()
{
    // The driver never keeps a page that is gone as its level target.
    if (m_pT2 && m_hWnd && m_pT2->GetLevelDialog() == m_hWnd)
        m_pT2->SetLevelDialog(nullptr);
}

void CT2LevelBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CHECK_LEVEL, m_checkLevel);
}

// Returns 0 before touching the profile when there is no window or the exchange fails, so unread
// values are not stored.
int CT2LevelBaseDlg::StoreChoices()
{
    if (!m_hWnd || !UpdateData(TRUE))
        return 0;
    if (m_pT2 && m_pT2->GetProfile())
        m_pT2->GetProfile()->SetCheckLevel(m_checkLevel ? 1 : 0);
    return 1;
}

// The profile's value replaces m_checkLevel, then the exchanged members are written to their
// controls. A control edited but not yet read by StoreChoices would lose the edit, which is why
// the handlers store first.
void CT2LevelBaseDlg::RefreshControls()
{
    if (m_pT2 && m_pT2->GetProfile())
        m_checkLevel = m_pT2->GetProfile()->GetCheckLevel();
    UpdateData(FALSE);
}

// Serves both boxes. Reading them at the click matters for the send box: the refresh after the
// next tilt message writes m_sendPrepare back and would otherwise undo a fresh tick.
void CT2LevelBaseDlg::OnCheckClicked()
{
    StoreChoices();
    RefreshControls();
}

LRESULT CT2LevelBaseDlg::OnLevelMessage(WPARAM, LPARAM)
{
    // A disabled page, as under a modal child, skips the reading.
    if (!IsWindowEnabled())
        return 0;
    m_logic->ReadTilt();
    m_logic->GetTiltTexts(&m_strLength, &m_strCross);
    RefreshControls();
    // No erase is asked for, because the paint covers this rectangle entirely and erasing could
    // flicker.
    InvalidateRect(&m_pictureRect, FALSE);
    return 0;
}

// Choices are stored first because m_sendPrepare is read further down. The window is taken off as
// target before the mode commands, and tracking comes back only if this page switched it off, as
// m_savedTracking holds nothing read from the driver otherwise. The m_ended guard keeps a second
// call from repeating the commands.
void CT2LevelBaseDlg::EndLevelMode()
{
    if (m_ended)
        return;
    m_ended = 1;
    StoreChoices();
    if (m_pT2) {
        m_pT2->SetLevelDialog(nullptr);
        if (m_levelStarted) {
            m_pT2->SetLevelMode(2);
            m_pT2->SetTrackingMode(m_savedTracking, 0, nullptr);
        }
        if (m_sendPrepare == 1)
            m_pT2->SetLevelMode(3);
    }
}

void CT2LevelBaseDlg::OnOK()
{
    EndLevelMode();
    tsui::SaveSettings();
    CXGDialog::OnOK();
}

void CT2LevelBaseDlg::OnCancel()
{
    // A cancelling key closes the page too: without its closing work the
    // instrument would stay in level mode with tracking off.
    EndLevelMode();
    CXGDialog::OnCancel();
}

// ---------------------------------------------------------------- page

IMPLEMENT_DYNAMIC(CT2LevelDlg, CT2LevelBaseDlg)

BEGIN_MESSAGE_MAP(CT2LevelDlg, CT2LevelBaseDlg)
ON_WM_PAINT()
ON_CBN_SELCHANGE(CT2LevelDlg::IDC_PLUMMET, OnPlummetIntensityChanged)
ON_CBN_SELCHANGE(CT2LevelDlg::IDC_SENSITIVITY, OnSensitivityChanged)
ON_CBN_SELCHANGE(CT2LevelDlg::IDC_TOLERANCE, OnToleranceChanged)
ON_BN_CLICKED(CT2LevelDlg::IDC_VIEW, OnToggleView)
END_MESSAGE_MAP()

CT2LevelDlg::CT2LevelDlg(CWnd* pParent) : CT2LevelBaseDlg(IDD, pParent) {}

void CT2LevelDlg::DoDataExchange(CDataExchange* pDX)
{
    CT2LevelBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLUMMET, m_comboPlummet);
    DDX_Control(pDX, IDC_SENSITIVITY, m_comboSensitivity);
    DDX_Control(pDX, IDC_TOLERANCE, m_comboTolerance);
    DDX_Text(pDX, IDC_LENGTH, m_strLength);
    DDX_Text(pDX, IDC_CROSS, m_strCross);
    DDX_Check(pDX, IDC_SEND_PREPARE, m_sendPrepare);
}

void CT2LevelDlg::LoadPictures()
{
    CKVBaseApp* app = KVGetApp();
    const int set = app && app->IsHD() && app->IsHD_UseLegacyBitmap() ? 1 : 0;
    // Scaling 1000 and dividing gives the factor to three decimals: at one and a half times, 1500
    // / 1000.0 is 1.5, where ScaleX(1) could give only a whole number.
    const double scale = ScaleX(1000) / 1000.0;
    for (int i = 0; i < PictureCount; ++i) {
        HBITMAP bitmap = app ? app->LoadBitmapNV(kPictureIds[set][i]) : nullptr;
        if (bitmap) {
            m_pictures[i].Create(bitmap, scale);
            ::DeleteObject(bitmap);
        }
    }
    m_work.Create(m_pictures[Background].GetWidth(), m_pictures[Background].GetHeight());
}

BOOL CT2LevelDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25498)));
    SetButtonLayout(5);
    SetOkButton(GetDefaultText4());
    SetHelpFile(L"check_level.htm");
    CT2LevelBaseDlg::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();

    // The bold tilt texts.
    m_textLength.SubclassDlgItem(IDC_LENGTH, this);
    m_textCross.SubclassDlgItem(IDC_CROSS, this);
    m_textLength.SetBold(1);
    m_textCross.SetBold(1);
    m_btnView.SubclassDlgItem(IDC_VIEW, this);
    m_btnView.Initialize(this, IDC_VIEW, 0, CString(CLoadStr(15541)), 0, 32, 1);
    LoadPictures();

    const bool prepare = m_pT2 && m_pT2->HasLevelPrepare();
    GetDlgItem(IDC_SEND_PREPARE)->ShowWindow(prepare ? SW_SHOW : SW_HIDE);
    // Ticked by default where the driver offers it and 0 elsewhere, so that EndLevelMode does not
    // send mode 3 to a model without it.
    m_sendPrepare = prepare ? 1 : 0;

    const bool plummet = m_pT2 && m_pT2->HasLaserPointerIntensity();
    if (plummet) {
        m_comboPlummet.ResetContent();
        m_pT2->FillLaserPointerIntensities(&m_comboPlummet);
        const int current = m_pT2->GetLaserPointerIntensity();
        if (current != -1) {
            // Picks the entry nearest the driver's value. With entries 0, 50, 100 and a value of
            // 60 the distances are 60, 10, 40, so index 1 wins; on a tie the earlier entry stays,
            // and an empty list gives -1, no selection.
            int best = -1, distance = 0;
            for (int i = 0; i < m_comboPlummet.GetCount(); ++i) {
                const int d = std::abs(static_cast<int>(m_comboPlummet.GetItemData(i)) - current);
                if (best < 0 || d < distance) {
                    best = i;
                    distance = d;
                }
            }
            m_comboPlummet.SetCurSel(best);
        }
    }
    m_comboPlummet.ShowWindow(plummet ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_PLUMMET_LABEL)->ShowWindow(plummet ? SW_SHOW : SW_HIDE);

    if (m_pT2 && m_pT2->HasLevelCommand()) {
        // Read before tracking is switched off, or the mode to restore would be lost.
        m_savedTracking = m_pT2->GetTrackingMode();
        m_pT2->SetTrackingMode(0, 0, nullptr);
        m_pT2->SetLevelMode(1);
        m_levelStarted = 1;
    }
    // The driver's level messages come to this window from now on.
    if (m_pT2)
        m_pT2->SetLevelDialog(this);

    CProfileT2* profile = m_pT2 ? m_pT2->GetProfile() : nullptr;
    // The item data holds the plain number, which HasData and SelectData look up and
    // OnSensitivityChanged writes to the profile.
    for (int seconds : {20, 30, 60}) {
        CString text;
        text.Format(L"%d\"", seconds);
        m_comboSensitivity.AddItem(text, static_cast<UINT>(seconds));
    }
    const int secDiv = profile ? profile->GetLevelSecDiv() : 30;
    if (m_comboSensitivity.HasData(secDiv))
        m_comboSensitivity.SelectData(secDiv);
    else
        m_comboSensitivity.SetCurSel(-1);

    CKestrovaApp* app = tsui::App();
    if (!(app && app->GetOnboardMode()))
        m_btnView.ShowWindow(SW_HIDE);

    for (int minutes : {2, 3, 4, 6}) {
        CString text;
        text.Format(L"%d'", minutes);
        m_comboTolerance.AddItem(text, static_cast<UINT>(minutes));
    }
    // The cast cuts decimals, so 2.5 is shown as 2'. A value outside the list, such as 5, leaves
    // the combo without a selection and the profile as it is.
    const int tolerance = static_cast<int>(profile ? profile->GetLevelTolerance() : 6.0);
    if (m_comboTolerance.HasData(tolerance))
        m_comboTolerance.SelectData(tolerance);
    else
        m_comboTolerance.SetCurSel(-1);

    m_logic->SetDisplay(0.15, 1.0 / 15.0, ScaleX(45), ScaleX(5), 1);
    RefreshControls();
    return TRUE;
}

int CT2LevelDlg::StoreChoices() { return CT2LevelBaseDlg::StoreChoices() ? 1 : 0; }

void CT2LevelDlg::RefreshControls()
{
    if (m_btnView.m_hWnd)
        m_btnView.SetWindowText(CString(CLoadStr(m_inverted ? 15542 : 15541)));
    CT2LevelBaseDlg::RefreshControls();
}

void CT2LevelDlg::OnPlummetIntensityChanged()
{
    StoreChoices();
    const int sel = m_comboPlummet.GetCurSel();
    if (m_pT2 && sel >= 0 && m_comboPlummet.GetSelData() != -1)
        m_pT2->SetLaserPointerIntensity(m_comboPlummet.GetSelData());
    RefreshControls();
}

void CT2LevelDlg::OnSensitivityChanged()
{
    StoreChoices();
    if (m_pT2 && m_pT2->GetProfile() && m_comboSensitivity.GetCurSel() >= 0)
        m_pT2->GetProfile()->SetLevelSecDiv(m_comboSensitivity.GetSelData());
    RefreshControls();
    InvalidateRect(&m_pictureRect, FALSE);
}

// Compose takes the tolerance from the profile, so the repaint alone can switch the bubbles
// between their in and out pictures; no new tilt reading is needed.
void CT2LevelDlg::OnToleranceChanged()
{
    StoreChoices();
    if (m_pT2 && m_pT2->GetProfile() && m_comboTolerance.GetCurSel() >= 0)
        m_pT2->GetProfile()->SetLevelTolerance(static_cast<double>(m_comboTolerance.GetSelData()));
    RefreshControls();
    InvalidateRect(&m_pictureRect, FALSE);
}

void CT2LevelDlg::OnToggleView()
{
    StoreChoices();
    m_inverted = m_inverted ? 0 : 1;
    m_logic->SetFlip(m_inverted);
    RefreshControls();
    InvalidateRect(&m_pictureRect, FALSE);
}

// ANDing lets white areas of the picture leave the target as it is while black ones cover it, so
// the bubbles need no mask.
void CT2LevelDlg::Combine(int picture, int x, int y)
{
    CSTScreenBuffer& image = m_pictures[picture];
    CDC* target = m_work.GetDC();
    CDC* source = image.GetDC();
    if (target && source)
        target->BitBlt(x, y, image.GetWidth(), image.GetHeight(), source, 0, 0, SRCAND);
    image.ReleaseDC();
    m_work.ReleaseDC();
}

void CT2LevelDlg::Compose()
{
    CSTScreenBuffer& background = m_pictures[Background];
    if (!m_painted) {
        // The vial outlines on the page's own colour, once per opening: the
        // white of the picture lets the page show through.
        const int w = background.GetWidth(), h = background.GetHeight();
        CSTScreenBuffer page;
        page.Create(w, h, ::GetSysColor(COLOR_BTNFACE));
        CDC* pageDc = page.GetDC();
        CDC* source = background.GetDC();
        if (pageDc && source)
            pageDc->BitBlt(0, 0, w, h, source, 0, 0, SRCAND);
        background.ReleaseDC();
        if (pageDc)
            background.Create(pageDc, CRect(0, 0, w, h));
        page.ReleaseDC();
        m_painted = 1;
    }
    // Each composition starts from the bare vials again; ANDing only darkens, so old bubbles would
    // otherwise stay visible.
    m_work.Create(background.GetWidth(), background.GetHeight());
    if (CDC* work = m_work.GetDC()) {
        if (CDC* source = background.GetDC())
            work->BitBlt(0, 0, background.GetWidth(), background.GetHeight(), source, 0, 0, SRCCOPY);
        background.ReleaseDC();
    }
    m_work.ReleaseDC();
    if (!m_logic->IsUsable())
        return;
    int cx = 0, cy = 0, lx = 0, vy = 0;
    m_logic->ComputeBubbles(&cx, &cy, &lx, &vy);
    const double tolerance = m_pT2 && m_pT2->GetProfile() ? m_pT2->GetProfile()->GetLevelTolerance() : 6.0;
    m_logic->CheckTolerance(tolerance);
    const bool lengthOut = m_logic->IsLengthOut() != 0;
    const bool crossOut = m_logic->IsCrossOut() != 0;
    const int c48 = ScaleX(48), c130x = ScaleX(130), c48y = ScaleY(48), c130y = ScaleY(130);
    // One axis out is enough for the circle: with length out and cross in, CircleOut, LengthOut
    // and CrossIn are drawn. The tube bubbles move along one axis only, by lx across and by vy
    // down.
    Combine(lengthOut || crossOut ? CircleOut : CircleIn, c48 + cx, c48y + cy);
    Combine(lengthOut ? LengthOut : LengthIn, c48 + lx, c130y);
    Combine(crossOut ? CrossOut : CrossIn, c130x, c48y + vy);
}

void CT2LevelDlg::OnPaint()
{
    CPaintDC dc(this);
    // The picture rectangle is set only here, when the layout is marked dirty; the handlers
    // invalidate the place it had at the last layout.
    if (m_bLayoutDirty && m_hWnd) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        m_bLayoutDirty = 0;
        m_pictureRect = CRect(free.left + ScaleX(kPictureOffset), free.top + ScaleY(kPictureOffset),
                              free.left + ScaleX(kPictureOffset) + m_pictures[Background].GetWidth(),
                              free.top + ScaleY(kPictureOffset) + m_pictures[Background].GetHeight());
    }
    Compose();
    m_work.Draw(&dc, m_pictureRect.TopLeft());
}
