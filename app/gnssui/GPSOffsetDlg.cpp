#include "app/gnssui/GPSOffsetDlg.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnssui/GnssUiSupport.h"
#include "framework/DDX.h"

IMPLEMENT_DYNAMIC(CGPSOffsetDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSOffsetDlg, CXGDialog)
ON_EN_KILLFOCUS(CGPSOffsetDlg::IDC_DIRECTION, OnKillFocusDirection)
ON_EN_KILLFOCUS(CGPSOffsetDlg::IDC_HORZ, OnKillFocusHorzDist)
ON_EN_KILLFOCUS(CGPSOffsetDlg::IDC_VERT, OnKillFocusVertDist)
END_MESSAGE_MAP()

namespace {
constexpr int kFields[3] = {CGPSOffsetDlg::IDC_DIRECTION, CGPSOffsetDlg::IDC_HORZ, CGPSOffsetDlg::IDC_VERT};

CSurveyUtility* Utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}
}  // namespace

CGPSOffsetDlg::CGPSOffsetDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

void CGPSOffsetDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, kFields[i], m_edits[i]);
        kv::entry::DDX_Entry(pDX, kFields[i], m_texts[i]);
    }
}

BOOL CGPSOffsetDlg::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(41700));
    SetHelpFile(L"gps_measurement.htm");
    SetOkButton(gnssui::CLoadText(41701));
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edits) {
        e.Init(256, this);
        e.LimitText(256);
    }
    ShowValues();
    return TRUE;
}

void CGPSOffsetDlg::ShowValues()
{
    if (CSurveyUtility* su = Utility()) {
        // Held as typed, in the job's direction reference.
        su->FormatAngle(m_texts[0], m_direction, 1, UNIT_DEG_DECIMAL, 0, -1);
        su->FormatDistance(m_texts[1], m_horizontal, CSurveyUtility::DistanceOptions());
        su->FormatDistance(m_texts[2], m_vertical, CSurveyUtility::DistanceOptions());
    } else {
        m_texts[0].Format(L"%.4f", m_direction);
        m_texts[1].Format(L"%.3f", m_horizontal);
        m_texts[2].Format(L"%.3f", m_vertical);
    }
    for (int i = 0; i < 3; ++i)
        m_shown[i] = m_texts[i];
    UpdateData(FALSE);
}

int CGPSOffsetDlg::Typed(int i)
{
    UpdateData(TRUE);
    return m_texts[i] != m_shown[i] ? 1 : 0;
}

bool CGPSOffsetDlg::ReadField(int i)
{
    CSurveyUtility* su = Utility();
    if (!su || !m_edits[i].m_hWnd)
        return true;
    // The offset point is never placed by a value the surveyor did not give:
    // what does not read stays in its field, refused.
    const CString title = GetTitle();
    if (i == 0)
        return kv::entry::ReadDirection(*su, &m_edits[0], title, &m_direction);
    return kv::entry::ReadDistance(*su, &m_edits[i], title, i == 1 ? &m_horizontal : &m_vertical);
}

void CGPSOffsetDlg::OnKillFocusDirection()
{
    if (!Typed(0))
        return;
    ReadField(0);
    ShowValues();
}

void CGPSOffsetDlg::OnKillFocusHorzDist()
{
    if (!Typed(1))
        return;
    ReadField(1);
    ShowValues();
}

void CGPSOffsetDlg::OnKillFocusVertDist()
{
    if (!Typed(2))
        return;
    ReadField(2);
    ShowValues();
}

void CGPSOffsetDlg::OnOK()
{
    // The entry still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    const bool read = kv::entry::ReadPendingEntries(this, kFields, [this](int id) {
        const int i = id == IDC_DIRECTION ? 0 : id == IDC_HORZ ? 1 : 2;
        if (Typed(i) && !ReadField(i))
            return false;
        ShowValues();
        return true;
    });
    if (read)
        CXGDialog::OnOK();
}
