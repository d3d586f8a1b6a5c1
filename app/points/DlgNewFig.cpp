// The new figure dialog.
#include "app/points/DlgNewFig.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/points/EdFcfDoc.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {

constexpr UINT IDS_TITLE = 21506;
constexpr UINT IDS_CODE_TIP = 21507;
constexpr UINT IDS_NO_CODE = 22087;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CFigures* Figures()
{
    CKestrovaApp* app = App();
    return app && app->GetDocument() ? app->GetFigures() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgNewFig, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgNewFig, CXGDialog)
ON_BN_CLICKED(CDlgNewFig::IDC_NF_CODE, OnPickCode)
ON_EN_KILLFOCUS(CDlgNewFig::IDC_NF_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

CDlgNewFig::CDlgNewFig(CWnd* parent) : CXGDialog(IDD, parent) {}

CDlgNewFig::~CDlgNewFig() = default;

void CDlgNewFig::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NF_NAME, m_name);
    DDX_Control(pDX, IDC_NF_CODE, m_btnCode);
    if (!pDX->m_bSaveAndValidate) {
        m_strLabel.Format(L"%s:%d", m_strCode.GetString(), m_nNumber);
        // A figure without a code is drawn with the no-code entry: its name
        // says so on the button.
        if (m_strCode.IsEmpty() || m_strCode == L" ")
            m_strCode = CLoadStr(IDS_NO_CODE);
        m_btnCode.SetWindowText(m_strCode);
    }
    DDX_Text(pDX, IDC_NF_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxName);
    DDX_Text(pDX, IDC_NF_LABEL, m_strLabel);
}

BOOL CDlgNewFig::OnInitDialog()
{
    SetTitle(CLoadStr(IDS_TITLE));
    SetHelpFile(L"New_Figure.htm");
    CXGDialog::OnInitDialog();
    CString caption;
    m_btnCode.GetWindowText(caption);
    m_btnCode.Initialize(this, IDC_NF_CODE, 0, CString(CLoadStr(IDS_CODE_TIP)), 0, 0, 1);
    CFigures* figures = Figures();
    const FigInfo* active = figures ? figures->GetActiveFigure() : nullptr;
    if (active && active->fc) {
        m_strCode = active->fc->code;
        m_nNumber = figures->GetNextSequence(active->fc);
    } else {
        m_strCode.Empty();
        if (CKestrovaApp* app = App())
            app->GetCurrentDescription(m_strCode);
        m_nNumber = 0;
    }
    m_name.SetLimitText(256);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgNewFig::SetCode(const CString& code)
{
    m_strCode = code;
    m_nNumber = 0;
    CKestrovaApp* app = App();
    CEdFcfDoc* codes = app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
    CFigures* figures = Figures();
    if (FeatureControl* record = codes ? codes->GetCodeOrDefault(code) : nullptr)
        m_nNumber = figures ? figures->GetNextSequence(record) : 0;
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDlgNewFig::OnPickCode()
{
    CKestrovaApp* app = App();
    CString code = m_strCode;
    if (app && app->PickAutomapCode(code) == 1)
        SetCode(code);
}

void CDlgNewFig::OnNameKillFocus()
{
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

BOOL CDlgNewFig::DestroyWindow()
{
    m_btnCode.Clear();
    return CXGDialog::DestroyWindow();
}
