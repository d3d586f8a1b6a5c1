/*
 * Runs the dialog that picks an instrument type and profile and opens or closes the link to it.
 * The choice itself lives in the application (GetInstType) and in the T2 and G2 objects, so the
 * handlers write there first and then call RefreshForType to rebuild the controls from that state.
 * Total station, manual and laser types go through T2, while rover, reference and demo go through
 * G2. OK ends in ToggleConnection, which connects or disconnects according to IsConnected, and
 * Cancel ends in SaveAndClose. A change of type or profile drops a live link before the new choice
 * is applied.
 */
#include "app/totalstation/InstProfDlg.h"
#include "app/staking/StkManager.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

// These values are compared with GetInstType and handed to SetInstType, so they have to agree with
// the numbers the application stores.
constexpr UINT kTypeNone = 1, kTypeTotalStation = 2, kTypeManual = 3, kTypeRover = 4, kTypeReference = 16,
               kTypeDemo = 32, kTypeNoInstrument = 64, kTypeLaser = 256;
constexpr UINT kManualModel = 1;
constexpr UINT IDS_TITLE = 28680;
constexpr UINT IDS_CONNECT = 28682;
constexpr UINT IDS_DISCONNECT = 28683;
constexpr UINT IDS_EMPTY_NAME = 28684;
constexpr UINT IDS_LAST_PROFILE = 28685;
constexpr UINT IDS_ASK_DELETE = 28686;
constexpr UINT IDS_NEW_TITLE = 28687;
constexpr UINT IDS_NEW_ASK = 28688;
constexpr UINT IDS_NEW_INITIAL = 28689;
constexpr UINT IDS_NAME_TAKEN = 15337;
constexpr UINT IDS_OK = 24601;
constexpr UINT kKeypadMode = 256;
constexpr int kMaxName = 100;

// Gives null when there is no application object or it is of another class, which is why the
// callers test the result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// RefreshForType unchecks all of these before it checks the button of the current type. A type
// button left out of the list would stay checked beside the new one.
const int kTypeButtons[] = {CInstProfDlg::IDC_TYPE_TS,      CInstProfDlg::IDC_TYPE_MANUAL,
                            CInstProfDlg::IDC_TYPE_LASER,   CInstProfDlg::IDC_TYPE_ROVER,
                            CInstProfDlg::IDC_TYPE_REFERENCE, CInstProfDlg::IDC_TYPE_DEMO,
                            CInstProfDlg::IDC_TYPE_NONE};

}  // namespace

IMPLEMENT_DYNAMIC(CInstProfDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CInstProfDlg, CXGDialog)
ON_BN_CLICKED(CInstProfDlg::IDC_NEW, OnNewProfile)
ON_BN_CLICKED(CInstProfDlg::IDC_DELETE, OnDeleteProfile)
ON_BN_CLICKED(CInstProfDlg::IDC_CONFIGURE, OnEditProfile)
ON_BN_CLICKED(CInstProfDlg::IDC_ADD, OnAddProfile)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_TS, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_MANUAL, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_LASER, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_ROVER, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_REFERENCE, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_DEMO, OnTypeChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_TYPE_NONE, OnTypeChanged)
ON_CBN_SELCHANGE(CInstProfDlg::IDC_PROFILES, OnProfileChanged)
ON_BN_CLICKED(CInstProfDlg::IDC_AUTO_RECONNECT, OnAutoReconnect)
END_MESSAGE_MAP()

CInstProfDlg::CInstProfDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD_PORTRAIT, IDD_LANDSCAPE), parent) {}

CInstProfDlg::~CInstProfDlg() = default;

void CInstProfDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEW, m_btnNew);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_CONFIGURE, m_btnConfigure);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Control(pDX, IDC_PROFILES, m_profiles);
    DDX_CBIndex(pDX, IDC_PROFILES, m_listIndex);
    DDX_Text(pDX, IDC_NAME, m_profileName);
    DDX_Check(pDX, IDC_AUTO_RECONNECT, m_autoReconnect);
}

// Works from the application's current type and touches no control, so it can run on a dialog
// object that has no window. Any value of on other than 1 takes the disconnect path, which closes
// both instruments whatever the type is.
int CInstProfDlg::ConnectSelected(int on)
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    T2* t2 = app->GetT2();
    G2* g2 = app->GetG2();
    if (on != 1) {
        if (t2)
            t2->Disconnect(0);
        if (g2)
            g2->Disconnect(0);
        return 0;
    }
    // The map shows the station and the target arrow only for the
    // instrument being connected, never those of the one before.
    if (NDCView* view = app->GetNDCView())
        view->OnInstrumentConnected();
    const UINT type = app->GetInstType();
    int result = 0;
    switch (type) {
    case kTypeNone:
    // With no instrument there is nothing to open, so this counts as success and lets
    // ToggleConnection close the dialog.
    case kTypeNoInstrument: result = 1; break;
    case kTypeTotalStation:
    case kTypeLaser: result = t2 ? t2->Connect(nullptr) : 0; break;
    case kTypeManual:
        // The manual model keeps the profile's ports.
        if (t2 && t2->SelectModel(kManualModel, 1))
            result = t2->Connect(nullptr);
        break;
    case kTypeRover:
    case kTypeReference:
    case kTypeDemo: result = g2 ? g2->Connect() : 0; break;
    default: result = 0; break;
    }
    // Runs after a failed attempt too, so the bars match the current type either way.
    RefreshInstrumentUi();
    // Any other result of Connect is folded into 0, because callers compare with 1.
    return result == 1 ? 1 : 0;
}

void CInstProfDlg::RefreshInstrumentUi()
{
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (!frame)
        return;
    const UINT type = app->GetInstType();
    // The bar hears of the change only for types that have an instrument behind them, while the
    // command menu is rebuilt for every type. With type 64 (no instrument), for example, only
    // SetCmdMenu runs.
    if (type == kTypeTotalStation || type == kTypeManual || type == kTypeLaser || IsGnss(type))
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            bar->OnInstrumentChanged();
    frame->SetCmdMenu();
}

// Looks only at the instrument of the current type, so a link left open by another type would not
// show here. OnTypeChanged therefore disconnects before it switches.
int CInstProfDlg::IsConnected()
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    T2* t2 = app->GetT2();
    switch (app->GetInstType()) {
    case kTypeTotalStation:
    case kTypeLaser: return t2 && t2->IsConnected() ? 1 : 0;
    // A manual instrument is reported as not connected even after a successful Connect, so OK
    // keeps offering to connect. The call also reloads the current target indexes from the
    // profile, a side effect that happens on each UpdateConnectButton as well.
    case kTypeManual:
        if (t2 && t2->GetTargets() && t2->GetProfile())
            t2->GetTargets()->LoadCurrentIndexes(*t2->GetProfile());
        return 0;
    case kTypeRover:
    case kTypeReference:
    case kTypeDemo: return app->GetG2() && app->GetG2()->IsReceiverActive() ? 1 : 0;
    default: return 0;
    }
}

// Writes nothing without an open raw file or for a type with no instrument. A manual instrument
// uses fixed texts, giving "Instrument Selected: Type=Total Station,Profile=None,Model=Demo".
void CInstProfDlg::LogSelection()
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (!raw)
        return;
    const UINT type = app->GetInstType();
    T2* t2 = app->GetT2();
    CString kind, profile, model;
    if ((type == kTypeTotalStation || type == kTypeLaser) && t2) {
        kind = type == kTypeLaser ? L"Ranvex" : L"Total Station";
        profile = t2->GetProfileName();
        model = t2->GetModelName(t2->GetModelCode());
    } else if (type == kTypeManual) {
        kind = L"Total Station";
        profile = L"None";
        model = L"Demo";
    } else if (IsGnss(type) && app->GetG2()) {
        CGPSConfig* config = app->GetG2()->GetConfig();
        kind = L"GNSS";
        profile = config->GetActiveProfile().Description;
        model = config->GetModel().name;
    } else {
        return;
    }
    CString note;
    note.Format(L"Instrument Selected: Type=%s,Profile=%s,Model=%s", kind.GetString(), profile.GetString(),
                model.GetString());
    raw->WriteNote(note);
}

BOOL CInstProfDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(1);
    SetOkButton(CString(CLoadStr(IDS_CONNECT)), 2998, 3127);
    SetHelpFile(L"Select_Instrument.htm");
    CKestrovaApp* app = App();
    // Has to be set before the base OnInitDialog, whose data exchange copies the member into the
    // check box.
    m_autoReconnect = app ? app->m_autoReconnect : 0;
    CXGDialog::OnInitDialog();
    // The buttons are set up after the base call because DoDataExchange has attached the members
    // to their controls by then.
    m_btnNew.Initialize(this, IDC_NEW, 0, CString(), 0, 0, 1);
    m_btnDelete.Initialize(this, IDC_DELETE, 0, CString(), 0, 0, 1);
    m_btnConfigure.Initialize(this, IDC_CONFIGURE, 0, CString(), 0, 0, 1);
    m_btnAdd.Initialize(this, IDC_ADD, 0, CString(), 0, 0, 1);
    m_btnAdd.ShowWindow(SW_HIDE);
    m_editName.ShowWindow(SW_HIDE);
    m_editName.SetMode(kKeypadMode);
    m_profiles.ShowWindow(SW_SHOW);
    m_profiles.LimitText(kMaxName);
    // The laser meter is chosen elsewhere; its button only shows the type.
    if (CWnd* laser = GetDlgItem(IDC_TYPE_LASER))
        laser->ShowWindow(SW_HIDE);
    m_gnssTypesOn = 1;
    // Ready 0 lets the list fill and the profile be selected without dropping a link that was open
    // before the dialog appeared.
    RefreshForType(0);
    if (CBtn* ok = GetOkButton())
        ok->SetFocus();
    // FALSE tells the framework that the focus has been set here, so it does not move it to the
    // first control.
    return FALSE;
}

// Rebuilds the type buttons, profile list and enabled states from the application's type. With
// ready 1 the refill of a total station or laser list passes through OnProfileChanged and drops a
// live connection, so pass 0 where the link must survive.
void CInstProfDlg::RefreshForType(int ready)
{
    m_ready = ready;
    for (int id : kTypeButtons)
        CheckDlgButton(id, BST_UNCHECKED);
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    T2* t2 = app ? app->GetT2() : nullptr;
    // The first flag says whether the type has profiles at all, the second whether they may be
    // added and removed. The demo type clears only the second, so its profiles can still be picked
    // and configured.
    bool allowed = true, newDelete = true;
    switch (type) {
    case kTypeTotalStation:
    case kTypeLaser:
        CheckDlgButton(type == kTypeLaser ? IDC_TYPE_LASER : IDC_TYPE_TS, BST_CHECKED);
        if (t2)
            t2->FillProfileList(&m_profiles, type);
        // Filling a combo box from code sends no selection message, so the handler is called
        // directly to make the shown profile the active one.
        OnProfileChanged();
        break;
    case kTypeManual:
        CheckDlgButton(IDC_TYPE_MANUAL, BST_CHECKED);
        m_profiles.ResetContent();
        allowed = false;
        break;
    // No type chosen yet leaves every button unchecked, and UpdateConnectButton then disables OK.
    // Type 64 is a deliberate choice of no instrument: its button is checked and OK stays enabled.
    case kTypeNone:
        m_profiles.ResetContent();
        allowed = false;
        break;
    case kTypeRover:
    case kTypeReference:
    case kTypeDemo:
        CheckDlgButton(type == kTypeRover ? IDC_TYPE_ROVER : type == kTypeReference ? IDC_TYPE_REFERENCE : IDC_TYPE_DEMO,
                       BST_CHECKED);
        if (G2* g2 = app->GetG2())
            g2->GetConfig()->FillProfileCombo(&m_profiles, static_cast<int>(type));
        newDelete = type != kTypeDemo;
        break;
    case kTypeNoInstrument:
        CheckDlgButton(IDC_TYPE_NONE, BST_CHECKED);
        m_profiles.ResetContent();
        allowed = false;
        break;
    default: break;
    }
    // Counted after the fill, so the buttons follow the new list. An administrator with an empty
    // total station list gets New enabled but Delete and Configure disabled.
    const int count = m_profiles.GetCount();
    const bool admin = app && app->IsAdminMode(0);
    m_btnNew.EnableWindow(admin && allowed && newDelete);
    m_btnDelete.EnableWindow(admin && allowed && newDelete && count > 0);
    m_btnConfigure.EnableWindow(allowed && count > 0);
    m_profiles.EnableWindow(allowed && count > 0);
    UpdateConnectButton();
    if (!m_gnssTypesOn)
        for (int id : {IDC_TYPE_ROVER, IDC_TYPE_REFERENCE, IDC_TYPE_DEMO})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(FALSE);
    // Whatever was passed in, selections the user makes from here on do disconnect.
    m_ready = 1;
}

void CInstProfDlg::UpdateConnectButton()
{
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    bool enabled = true;
    // Total station and laser need at least one profile in the list, because connecting uses the
    // selected one. This relies on the list having been filled for the current type first.
    if (type == kTypeTotalStation || type == kTypeLaser)
        enabled = m_profiles.GetCount() > 0;
    else if (type == kTypeNone)
        enabled = false;
    if (IsConnected())
        SetOkButton(CString(CLoadStr(IDS_DISCONNECT)), 2997, 3127);
    else
        SetOkButton(CString(CLoadStr(IDS_CONNECT)), 2998, 3127);
    UpdateButtons();
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(enabled);
}

void CInstProfDlg::DisconnectAll()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    if (T2* t2 = app->GetT2(); t2 && t2->IsConnected())
        t2->Disconnect(0);
    if (G2* g2 = app->GetG2(); g2 && g2->IsReceiverActive())
        g2->Disconnect(0);
}

void CInstProfDlg::OnTypeChanged()
{
    // Must come before SetInstType: afterwards IsConnected asks about the new type and the old
    // link would stay open unnoticed.
    DisconnectAll();
    // The fallback when no entry below matches, which is also how the button for no instrument is
    // handled, since it is not in the table.
    UINT type = kTypeNoInstrument;
    const struct {
        int id;
        UINT type;
    } order[] = {{IDC_TYPE_TS, kTypeTotalStation},
                 {IDC_TYPE_MANUAL, kTypeManual},
                 {IDC_TYPE_ROVER, kTypeRover},
                 {IDC_TYPE_REFERENCE, kTypeReference},
                 {IDC_TYPE_DEMO, kTypeDemo}};
    for (const auto& o : order) {
        CWnd* w = GetDlgItem(o.id);
        // A button counts only if it is checked, visible and enabled, and the first match wins.
        if (w && IsDlgButtonChecked(o.id) && w->IsWindowVisible() && w->IsWindowEnabled()) {
            type = o.type;
            break;
        }
    }
    if (CKestrovaApp* app = App())
        app->SetInstType(type);
    // The list still holds the profiles of the former type, so it is refilled once the new type is
    // stored.
    RefreshForType(1);
}

void CInstProfDlg::OnProfileChanged()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    T2* t2 = app->GetT2();
    // The first fill while the dialog opens leaves a connection alone.
    if (t2 && t2->IsConnected() && m_ready)
        t2->Disconnect(0);
    if (G2* g2 = app->GetG2(); g2 && g2->IsReceiverActive() && m_ready)
        g2->Disconnect(0);
    const int sel = m_profiles.GetCurSel();
    const UINT type = app->GetInstType();
    if (sel >= 0) {
        // The item data carries the profile's index in its owner's collection, which need not
        // equal the row number. Code that fills the list has to keep storing it.
        const int index = static_cast<int>(m_profiles.GetItemData(sel));
        if ((type == kTypeTotalStation || type == kTypeLaser) && t2)
            t2->SelectProfile(index);
        else if (IsGnss(type) && app->GetG2())
            app->GetG2()->GetConfig()->SelectProfile(index);
    }
    UpdateConnectButton();
}

void CInstProfDlg::OnNewProfile()
{
    for (;;) {
        // The prompt is built anew on each pass, so after a refused name the user starts again
        // from the initial text. Leaving the prompt is the way out of the loop.
        CPrompt ask(CString(CLoadStr(IDS_NEW_TITLE)), 4);
        ask.SetOkButton(CString(CLoadStr(IDS_OK)));
        if (ask.AskText(CString(CLoadStr(IDS_NEW_ASK)), CString(CLoadStr(IDS_NEW_INITIAL)), kMaxName) != 1)
            return;
        const CString name = ask.GetInputText();
        // A name that begins an existing one would be found in its place.
        if (!name.IsEmpty() && m_profiles.FindString(-1, name) >= 0) {
            CPrompt tell(GetTitle(), 4);
            tell.ShowMessage(CString(CLoadStr(IDS_NAME_TAKEN)));
            continue;
        }
        m_profileName = name;
        OnAddProfile();
        return;
    }
}

void CInstProfDlg::OnAddProfile()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    const UINT type = app->GetInstType();
    // Takes the name from the member without reading the edit box again, so OnNewProfile must
    // store it before calling.
    if (m_profileName.IsEmpty()) {
        CPrompt tell(GetTitle(), 4);
        tell.ShowMessage(CString(CLoadStr(IDS_EMPTY_NAME)));
    } else if ((type == kTypeTotalStation || type == kTypeLaser) && app->GetT2()) {
        app->GetT2()->AddProfile(m_profileName, type == kTypeLaser ? 1 : 0);
    } else if (IsGnss(type) && app->GetG2()) {
        app->GetG2()->GetConfig()->AddProfile(m_profileName, static_cast<int>(type));
    }
    m_btnAdd.ShowWindow(SW_HIDE);
    m_editName.ShowWindow(SW_HIDE);
    m_profiles.ShowWindow(SW_SHOW);
    // Refills the list for an empty name as well. Ready 1 means that a connected total station is
    // disconnected here, even when nothing was added.
    RefreshForType(1);
}

void CInstProfDlg::OnDeleteProfile()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    // Keeps at least one profile per list. An empty list passes this test but stops at the
    // selection check below.
    if (m_profiles.GetCount() == 1) {
        CPrompt tell(GetTitle(), 4);
        tell.ShowMessage(CString(CLoadStr(IDS_LAST_PROFILE)));
        return;
    }
    const int sel = m_profiles.GetCurSel();
    if (sel < 0)
        return;
    CPrompt ask(GetTitle(), 4);
    if (ask.AskYesNo(CString(CLoadStr(IDS_ASK_DELETE)), 1) != 1)
        return;
    // Read before the refill, which replaces the items and their data.
    const int index = static_cast<int>(m_profiles.GetItemData(sel));
    const UINT type = app->GetInstType();
    if ((type == kTypeTotalStation || type == kTypeLaser) && app->GetT2())
        app->GetT2()->DeleteProfile(index);
    else if ((type == kTypeRover || type == kTypeReference) && app->GetG2())
        app->GetG2()->GetConfig()->RemoveProfile(index);
    RefreshForType(1);
}

void CInstProfDlg::OnEditProfile()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    const UINT type = app->GetInstType();
    if ((type == kTypeTotalStation || type == kTypeLaser) && app->GetT2()) {
        app->GetT2()->ShowConfigurationMenu();
    } else if (IsGnss(type) && app->GetG2()) {
        // The receiver is disconnected before its configuration menu opens; a total station keeps
        // its link while its own menu is shown.
        app->GetG2()->Disconnect(0);
        app->GetG2()->GetConfig()->ShowConfigurationMenu();
    }
    // If the menu left the instrument connected, there is nothing more to choose, so the dialog
    // saves and closes as it does on Cancel.
    if (IsConnected())
        SaveAndClose();
    else
        RefreshForType(0);
}

// Brings the check box into the member only; the application receives it in ToggleConnection or
// SaveAndClose.
void CInstProfDlg::OnAutoReconnect() { UpdateData(TRUE); }

void CInstProfDlg::TellBar()
{
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->DrawOrientation(nullptr);
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr; bar && bar->GetSafeHwnd())
        bar->PostMessage(WM_MOVE, 0, 0);
}

void CInstProfDlg::ToggleConnection()
{
    UpdateData(TRUE);
    CKestrovaApp* app = App();
    if (!app)
        return;
    app->m_autoReconnect = m_autoReconnect;
    if (IsConnected()) {
        ConnectSelected(0);
        RefreshForType(1);
        TellBar();
        return;
    }
    // Saved before the attempt, so the chosen type, profile and reconnect setting are kept even if
    // connecting fails.
    app->SaveSettings();
    const int connected = ConnectSelected(1);
    TellBar();
    if (connected == 1) {
        LogSelection();
        // Calls the base class by name, since this class's OnOK would enter ToggleConnection
        // again.
        CXGDialog::OnOK();
    } else {
        // A failed attempt leaves the dialog open with the button text and state brought up to
        // date for another try.
        UpdateConnectButton();
    }
}

void CInstProfDlg::OnOK() { ToggleConnection(); }

void CInstProfDlg::SaveAndClose()
{
    // The controls can only be read while the window exists; without one the member values are
    // saved as they are.
    if (m_hWnd)
        UpdateData(TRUE);
    CKestrovaApp* app = App();
    if (app) {
        app->m_autoReconnect = m_autoReconnect;
        app->SaveSettings();
    }
    RefreshInstrumentUi();
    LogSelection();
    // The base version ends the dialog. The override would call SaveAndClose again without end.
    CXGDialog::OnCancel();
}

void CInstProfDlg::OnCancel() { SaveAndClose(); }
