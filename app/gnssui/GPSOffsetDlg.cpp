#include "app/gnssui/GPSOffsetDlg.h"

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
    const int ids[3] = {IDC_DIRECTION, IDC_HORZ, IDC_VERT};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, ids[i], m_edits[i]);
        DDX_Text(pDX, ids[i], m_texts[i]);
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

void CGPSOffsetDlg::OnKillFocusDirection()
{
    if (!Typed(0))
        return;
    if (CSurveyUtility* su = Utility())
        m_direction = su->EvalDirectionInput(m_texts[0], 0, 0, 1, nullptr, 1, 1, 0);
    ShowValues();
}

void CGPSOffsetDlg::OnKillFocusHorzDist()
{
    if (!Typed(1))
        return;
    if (CSurveyUtility* su = Utility())
        m_horizontal = su->EvalDistanceInput(m_texts[1], 0, 0, 1, nullptr, 1, 1);
    ShowValues();
}

void CGPSOffsetDlg::OnKillFocusVertDist()
{
    if (!Typed(2))
        return;
    if (CSurveyUtility* su = Utility())
        m_vertical = su->EvalDistanceInput(m_texts[2], 0, 0, 1, nullptr, 1, 1);
    ShowValues();
}
