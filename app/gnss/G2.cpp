#include "app/gnss/G2.h"

#include "framework/CWnd.h"

#include <tinyxml2.h>

#include "app/core/SettingsXML.h"
#include "app/totalstation/GPSSerial.h"
#include "ui/CLoadStr.h"

// The profile set and the server list as sections of the settings store; both
// are handed the file's root.
class G2::ProfileSection : public CSettingsSection {
public:
    ProfileSection(G2& owner, CSettingsXML& store) : m_owner(owner), m_store(store) {}
    int SaveXml(tinyxml2::XMLElement* root) override
    {
        m_owner.m_config.Save(root);
        return 1;
    }
    int LoadXml(tinyxml2::XMLElement* root, double) override
    {
        m_owner.m_config.Load(root, m_store.GetBTDevices());
        return 1;
    }

private:
    G2& m_owner;
    CSettingsXML& m_store;
};

class G2::ServerSection : public CSettingsSection {
public:
    explicit ServerSection(G2& owner) : m_owner(owner) {}
    int SaveXml(tinyxml2::XMLElement* root) override { return m_owner.m_servers.Save(root); }
    int LoadXml(tinyxml2::XMLElement* root, double) override
    {
        m_owner.m_servers.Load(root);
        return 1;
    }

private:
    G2& m_owner;
};

G2::G2()
{
    m_position.SetOwner(this);
    ResetState();
}

G2::~G2()
{
    // The kept dialogs go before the driver they read.
    for (auto* dlg : {&m_referenceKnownDlg, &m_referenceAutoDlg, &m_terminalDlg})
        if (*dlg && (*dlg)->m_hWnd)
            (*dlg)->DestroyWindow();
    m_referenceKnownDlg.reset();
    m_referenceAutoDlg.reset();
    m_terminalDlg.reset();
    // The application disconnects before it deletes the manager; by then
    // its windows may be gone, so they are only touched for a connection
    // that is somehow still open.
    if (m_connected.load() == 1 || m_driver)
        Disconnect(0);
    AttachSettings(nullptr);
}

namespace {
constexpr UINT IDS_COORDSYS_TITLE = 26429;
constexpr UINT kSolutionRtkFloat = 2048;
constexpr UINT kSolutionRtkFixed = 32768;
}  // namespace

int G2::Connect()
{
    // A driver left from an earlier connection is never reused.
    Disconnect(0);
    G2Host& host = Host();
    // The first position is checked and converted with the project's own
    // system, never with whichever one the service held before.
    if (host.SetDictionaryFolder(m_position, CString(CLoadStr(IDS_COORDSYS_TITLE))) == 1) {
        const int init = host.InitCoordSys(m_position);
        if (init != 1)
            return CompleteConnect(init);
    }
    m_connected.store(0);
    m_nDisplayCounter = 0;
    m_csChecked.store(0);
    m_lastExpectedStation.store(-1);
    m_lastReceivedStation.store(-1);
    m_config.RefreshModelRecord();
    const int result = CreateDriver();
    m_connected.store(result == 1 ? 1 : 0);
    if (result == 1)
        m_config.ForgetLoggedTolerances();
    if (m_driver)
        AskAfterConnect();
    return CompleteConnect(result);
}

void G2::AskAfterConnect()
{
    G2Host& host = Host();
    if (m_bPromptRawLogging == 1 && m_config.GetModel().rawLogFormats != 0 && host.AskRawLogging() == 1)
        host.ShowRawLogging();
    const structProfileG2& profile = m_config.GetActiveProfile();
    if (profile.Mode == CGPSConfig::ModeRover) {
        G2Data data;
        bool skipSheet = false;
        // Corrections that already arrive were started outside the program:
        // the reference-station check is armed and the sheet not needed.
        if (m_driver->GetData(data) == 1 &&
            (data.position.solutionType == kSolutionRtkFloat || data.position.solutionType == kSolutionRtkFixed) &&
            m_bSkipModemSetting == 1) {
            m_driver->SetCorrectionState(1);
            skipSheet = true;
        }
        if (profile.Model != 0x400001 && profile.Model != 0x800008 && !skipSheet &&
            m_driver->SupportsCorrections() == 1)
            host.EditProfile(m_config);
    } else if (profile.Mode == CGPSConfig::ModeReference) {
        if (m_bShowGPSRefSetup == 1 && host.ShowReferenceNotice() == 1)
            m_bShowGPSRefSetup = 0;
    }
}

int G2::IsWaitingForDevice() const
{
    if (IsLinkLost() != 1)
        return 0;
    CGPSSerial& port = m_driver->GetPort();
    return port.IsAwaitingDevice() == 1 && port.CanReachDevice() == 0 ? 1 : 0;
}

int G2::CompleteConnect(int result)
{
    Host().NotifyBar();
    if (result == 0)
        Disconnect(0);
    return result;
}

int G2::Disconnect(int powerOff)
{
    G2Host& host = Host();
    host.ShowObservationToolbar(0);
    if (m_connected.load() != 1 && !m_driver)
        return 1;
    host.WaitCursor(1);
    // A driver left without a connection (a failed connect) has no receiver
    // to switch off; it is only deleted.
    if (m_connected.load() == 1 && m_driver && m_driver->IsLinkAlive() == 1)
        m_driver->PowerOff(powerOff);
    m_measuring = 0;
    m_autoRecordActive.store(0);
    m_connected.store(0);
    ReleaseDriver();
    host.NotifyBar();
    host.WaitCursor(0);
    return 1;
}

void G2::ResetState()
{
    m_nDisplayCounter = 0;
    m_follow.store(0);
    m_lastFollowPress = 0;
    m_measureWantsData.store(0);
    m_referenceWantsData.store(0);
    m_measuring = 0;
    m_autoRecordActive.store(0);
    m_csChecked.store(0);
    m_lastTrackTime = 0;
    m_bStaticInit = 1;
    m_lastSolutionType.store(2);
    m_referenceQueryCounter = 0;
    m_bOnPOZTagging = 0;
    m_bPromptRawLogging = 1;
    m_bSkipModemSetting = 1;
    m_bShowGPSRefSetup = 1;
    m_config.Clear();
    m_config.SetDefaults();
}

CString G2::GetProfileName() const { return m_config.GetActiveProfile().Description; }

void G2::AttachSettings(CSettingsXML* store)
{
    if (m_pStore) {
        if (m_pStore->GetSection(CSettingsXML::kGnssProfiles) == m_profileSection.get())
            m_pStore->SetSection(CSettingsXML::kGnssProfiles, nullptr, false);
        if (m_pStore->GetSection(CSettingsXML::kGnssServers) == m_serverSection.get())
            m_pStore->SetSection(CSettingsXML::kGnssServers, nullptr, false);
    }
    m_profileSection.reset();
    m_serverSection.reset();
    m_pStore = store;
    if (!store)
        return;
    m_profileSection = std::make_unique<ProfileSection>(*this, *store);
    m_serverSection = std::make_unique<ServerSection>(*this);
    store->SetSection(CSettingsXML::kGnssProfiles, m_profileSection.get(), false);
    store->SetSection(CSettingsXML::kGnssServers, m_serverSection.get(), false);
}

CString G2::GetSolutionTypeText(UINT type, int form) const
{
    return SolutionTypeText(m_config.GetModel(), type, form);
}

CString G2::SolutionTypeText(const structModelG2& model, UINT type, int form)
{
    // Receiver services: group g, position i of the model's service names.
    static const UINT kServices[3][3] = {{256, 512, 1024}, {4096, 8192, 16384}, {65536, 131072, 262144}};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i)
            if (kServices[g][i] == type)
                return CString(model.serviceGroups[g].names[i]);
    switch (type) {
    case 2:
        return CLoadStr(form ? 26447 : 26449);
    case 4:
        return L"Manual";
    case 8:
        return CLoadStr(form ? 26444 : 26450);
    case 16:
        return CLoadStr(26451);
    case 32:
        return CLoadStr(26457);
    case 64:
        return CLoadStr(26452);
    case 2048:
        return CLoadStr(26458);
    case 32768:
        return CLoadStr(26459);
    default:
        return CLoadStr(26448);
    }
}
