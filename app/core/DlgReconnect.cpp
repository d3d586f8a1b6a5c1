/*
 * Shows a prompt that offers to reconnect, to select another instrument or to carry on with OK,
 * and remembers which one closed it. The texts and the tick are filled from the application's
 * current instrument type, profile and settings when the dialog opens. The three buttons all go
 * through Leave, which stores the result, saves the tick and closes as OK. Cancelling saves the
 * tick as well but leaves the result at 0.
 */
#include "app/core/DlgReconnect.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/totalstation/T2.h"
#include "framework/DDX.h"
#include "ui/CBtn.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_RECONNECT = 15892;
constexpr UINT IDS_RECONNECT_OK = 15893;
constexpr UINT IDS_RECONNECT_SELECT = 15894;
constexpr int kImageOk = 2997;
constexpr int kImageReconnect = 2998;
constexpr int kImageSelect = 3051;
constexpr int kImageSide = 32;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }


}  // namespace

IMPLEMENT_DYNAMIC(CDlgReconnect, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgReconnect, CXGDialog)
ON_BN_CLICKED(IDC_RECONNECT_BUTTON, OnReconnect)
ON_BN_CLICKED(IDC_RECONNECT_SELECT, OnSelect)
ON_BN_CLICKED(IDC_RECONNECT_AUTO, OnAutoReconnect)
END_MESSAGE_MAP()

CDlgReconnect::CDlgReconnect(CWnd* pParent)
    : CXGDialog(OrientedTemplate(IDD_RECONNECT, IDD_RECONNECT_WIDE), pParent), m_pReconnectButton(new CBtn()), m_pSelectButton(new CBtn())
{
}

CDlgReconnect::~CDlgReconnect()
{
    // The header only forward-declares CBtn, so the dialog holds its buttons by pointer and frees
    // them here, where the type is complete.
    delete m_pReconnectButton;
    delete m_pSelectButton;
}

CString CDlgReconnect::InstrumentName(UINT type)
{
    switch (type) {
    case 2:
        return L"Total Station";
    case 3:
        return L"Total Station Demo";
    case 4:
        return L"GNSS Rover";
    case 16:
        return L"GNSS Reference";
    case 32:
        return L"GNSS Demo";
    case 256:
        return L"Ranvex";
    default:
        return L"???";
    }
}

// Without an application the type is 0, which enters neither branch below, so app is never used
// while null. Type 2 with a profile called Site gives the prompt followed by " <Total Station>
// Site".
CString CDlgReconnect::PromptText()
{
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    CString text = CLoadStr(IDS_RECONNECT);
    text += L" <";
    text += InstrumentName(type);
    text += L">";
    CString profile;
    bool named = false;
    if (type == 2 || type == 256) {
        if (T2* t2 = app->GetT2()) {
            profile = t2->GetProfileName();
            // A profile not yet named (none loaded) goes by its model.
            if (profile.IsEmpty() && t2->GetModelCode() != T2::kNoModel)
                profile = t2->GetModelName();
        }
        named = true;
    } else if (type == 4 || type == 16) {
        if (G2* g2 = app->GetG2())
            profile = g2->GetProfileName();
        named = true;
    }
    if (named) {
        text += L" ";
        text += profile;
    }
    return text;
}

BOOL CDlgReconnect::OnInitDialog()
{
    CKestrovaApp* app = App();
    SetTitle(CLoadStr(IDS_RECONNECT));
    SetButtonLayout(5);
    // Has to be set before UpdateData(FALSE) below copies it into the check box.
    m_autoReconnect = app ? app->m_autoReconnect : 0;
    SetOkButton(CLoadStr(IDS_RECONNECT_OK), kImageOk);
    CXGDialog::OnInitDialog();

    if (m_pReconnectButton->SubclassDlgItem(IDC_RECONNECT_BUTTON, this)) {
        m_pReconnectButton->Initialize(this, IDC_RECONNECT_BUTTON, kImageReconnect, CString(CLoadStr(IDS_RECONNECT)),
                                       0, kImageSide, 1);
        m_pReconnectButton->EnableLargeFont(TRUE);
        m_pReconnectButton->SetWindowText(CLoadStr(IDS_RECONNECT));
    }
    if (m_pSelectButton->SubclassDlgItem(IDC_RECONNECT_SELECT, this)) {
        m_pSelectButton->Initialize(this, IDC_RECONNECT_SELECT, kImageSelect, CString(CLoadStr(IDS_RECONNECT_SELECT)),
                                    0, kImageSide, 1);
        m_pSelectButton->EnableLargeFont(TRUE);
        m_pSelectButton->SetWindowText(CLoadStr(IDS_RECONNECT_SELECT));
    }
    // Replaces the short caption with the full prompt, which names the instrument.
    if (m_pReconnectButton->GetSafeHwnd())
        m_pReconnectButton->SetWindowText(PromptText());
    UpdateData(FALSE);
    return TRUE;
}

void CDlgReconnect::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_RECONNECT_AUTO, m_autoReconnect);
}

// Only the dialog's copy changes here; the application gets the value in KeepAutoReconnect on the
// way out.
void CDlgReconnect::OnAutoReconnect() { UpdateData(TRUE); }

void CDlgReconnect::KeepAutoReconnect()
{
    // UpdateData needs the dialog's window; without one the member keeps the value it has.
    if (m_hWnd)
        UpdateData(TRUE);
    CKestrovaApp* app = App();
    // An unchanged tick causes no write of the settings.
    if (!app || app->m_autoReconnect == m_autoReconnect)
        return;
    // Written at once, as the instrument dialog does: the tick is the
    // surveyor's setting, not something that lives until the program ends.
    app->m_autoReconnect = m_autoReconnect;
    app->SaveSettings();
}

void CDlgReconnect::Leave(int result)
{
    m_result = result;
    KeepAutoReconnect();
    // The base version is named on purpose: this class's OnOK calls Leave, so calling it here
    // would recurse without end.
    CXGDialog::OnOK();
}

void CDlgReconnect::OnCancel()
{
    KeepAutoReconnect();
    CXGDialog::OnCancel();
}

void CDlgReconnect::OnReconnect() { Leave(IDC_RECONNECT_BUTTON); }

void CDlgReconnect::OnSelect() { Leave(IDC_RECONNECT_SELECT); }

void CDlgReconnect::OnOK() { Leave(IDC_RECONNECT_OK); }
