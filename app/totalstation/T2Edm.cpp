// EDM modes and targets on the instrument: switching the mode, preparing
// the EDM before each distance and selecting the prism of a side.
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"
#include "app/totalstation/T2Text.h"
#include "framework/CWnd.h"
#include "ui/CLoadStr.h"

namespace {

// The target side a measurement mode of the bar measures to: 1 foresight,
// 2 backsight, 0 none; mode 3 follows the side last selected.
int TargetKindForMode(int mode, int targetSide)
{
    // Without a backsight selected before, mode 3 counts as foresight.
    if (mode == 3)
        return targetSide == 2 ? 2 : 1;
    if (mode == 18 || mode == 22)
        return 2;
    if ((mode >= 0 && mode <= 2) || (mode >= 4 && mode <= 17) || (mode >= 19 && mode <= 21) ||
        (mode >= 23 && mode <= 28) || mode == 36)
        return 1;
    return 0;
}

}  // namespace

// Sends the setup, mode and prism when they are due, then the start command, if the model has one,
// on each call. It is last so that the distance is started with the chosen mode and prism.
int T2::PrepareEdm(CWnd* progress)
{
    const int index = GetEdmModeIndex();
    // The mode is sent again when its index differs from the one last applied, or before each
    // distance on models with edmPrepareFlag 1.
    if (m_row.edmPrepareFlag == 1 || m_appliedEdmIndex != index) {
        m_appliedEdmIndex = index;
        if (m_row.edmSetup.Present() && m_profile->m_edmSetupRequested == 1 && m_row.edmSetupAtConnectOnly != 1)
            SendSlot(m_row.edmSetup, progress, 0, 0);
        if (IsValidEdmModeIndex(index) && m_row.edmModes[index].command.length > 0)
            SendSlot(m_row.edmModes[index].command, progress, 0, 0);
        // A mode that measures to no particular side gives 0, and the prism of the side last
        // selected is used.
        const int kind = TargetKindForMode(Host().GetMeasurementMode(), m_targetSide);
        SetPrism(kind ? kind : m_targetSide, 1, progress);
    }
    const CString name = GetEdmModeName(index);
    // The raw note is written once per change of name, not once per distance.
    if (name != m_appliedEdmName) {
        m_appliedEdmName = name;
        Host().WriteRawNote(CString(L"EDM Mode: ") + name);
    }
    if (m_row.startDistance.Present())
        SendSlot(m_row.startDistance, progress, 0, 0);
    return 1;
}

int T2::SetEdmMode(int index, int apply, CWnd* progress)
{
    // A target without a mode of its own keeps the current one.
    if (index == -1)
        return 1;
    // Checked before anything is stored: the profile never holds a mode
    // the model does not have.
    if (!IsValidEdmModeIndex(index) || m_row.edmModes[index].command.length == 0)
        return 0;
    // The pending flag outlives this call. If mode 4 is chosen with apply 0, a later call with 4
    // and apply 1 finds no change but still sends the mode.
    const bool changed = index != m_profile->m_edmModeIndex;
    if (changed)
        m_edmChangePending = 1;
    m_profile->m_edmModeIndex = index;
    // The mode in force is written as it is chosen, before the instrument
    // is told.
    if (changed)
        Host().KeepInForce(*this);
    if (!apply || !m_edmChangePending)
        return 1;
    const T2EdmMode& entry = m_row.edmModes[index];
    const bool reflectorless = IsReflectorlessMode(index) != 0;
    if (IsConnected()) {
        // Lock, tracking and ATR are switched off first, before the instrument is told to measure
        // without a prism.
        if (reflectorless && HasTrackingCommand()) {
            SetLock(0, progress);
            SetTrackingMode(0, 1, progress);
            SetAtrMode(0, progress);
        }
        if (reflectorless && m_row.reflectorlessModeCommand.Present())
            SendSlot(m_row.reflectorlessModeCommand, progress, 15767, 0);
        else if (!reflectorless && m_row.prismModeCommand.Present())
            SendSlot(m_row.prismModeCommand, progress, 15767, 0);
        // Cleared only when connected, so a mode chosen without a connection stays due for a later
        // call.
        m_edmChangePending = 0;
    }
    if (m_row.code == 0x4000008) {
        if (entry.command.text.find("Ef\r\n") != std::string::npos) {
            // A loop mode: the instrument streams its readings from now on.
            SendSlot(entry.command, progress, 0, 0);
            // A length of -1 takes the poll command out of use while readings stream in;
            // ParseSlashReply accepts the "Ef" lines without a pending command. The other branch
            // sets the length back to 1.
            m_row.trackingPoll.length = -1;
            m_locked = 1;
            m_continuousEdm = 1;
        } else {
            SendText(std::string(1, '\x12'), progress, 0, 0);
            SendSlot(entry.command, progress, 0, 0);
            m_row.trackingPoll.length = 1;
            m_locked = 0;
        }
    }
    m_profile->m_edmModeIndex = index;
    // Tracking is started after the mode has been sent, and needs an oriented station.
    if (IsTrackingEdmMode(index) && IsConnected() && IsStationOriented())
        SetTrackingMode(1, 1, progress);
    return 1;
}

int T2::SetPrism(int side, int apply, CWnd* progress)
{
    // Stored before the tests below, so PrepareEdm can fall back on this side even when nothing is
    // sent now.
    m_targetSide = side;
    const int link = GetOnboardLinkType();
    if (!apply || link < 1 || link > 4 || !IsConnected() || !m_targets)
        return 1;
    const CTarget* target =
        m_targets->GetCurrentTarget(side == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight);
    // Prism number 13 is the instrument's own choice: nothing to select.
    if (!target || target->m_define == 13)
        return 1;
    // Define number 9 marks a user-defined prism, which needs its constant sent; other numbers
    // select a type the instrument already knows.
    const bool userDefined = target->m_define == 9;
    const std::string name = target->m_name.ToUtf8();
    const double constant = target->m_prismConstant;
    if (m_row.code == 0x10000004) {
        // This model gets its EDM mode before the prism, with mode 0 standing in for an invalid
        // index.
        const T2Command& edm = m_row.edmModes[IsValidEdmModeIndex(GetEdmModeIndex()) ? GetEdmModeIndex() : 0].command;
        if (edm.length > 0)
            SendSlot(edm, progress, 0, 0);
        if (!userDefined) {
            const std::string type = t2text::Format("set/prism_type/%d\r\n", target->m_define);
            return SendAndWait(type.c_str(), static_cast<int>(type.size()), 0, 0, progress,
                               CString(L"Setting Default Target..."), nullptr, 1, nullptr);
        }
        // Type 0 is selected first and the constant follows; if the selection fails, the constant
        // is not sent.
        const std::string select = "set/prism_type/0\r\n";
        if (!SendAndWait(select.c_str(), static_cast<int>(select.size()), 0, 0, progress,
                         CString(L"Selecting Target..."), nullptr, 1, nullptr))
            return 0;
        const std::string set = t2text::Format("set/prism_cons/%.1f\r\n", constant);
        return SendAndWait(set.c_str(), static_cast<int>(set.size()), 0, 0, progress,
                           CString(L"Setting User-Defined Target..."), nullptr, 1, nullptr);
    }
    if (!userDefined) {
        const std::string set = t2text::Format("%%R1Q,17008,17008:%d\r\n", target->m_define);
        return SendAndWait(set.c_str(), static_cast<int>(set.size()), 0, 0, progress,
                           CString(L"Setting Default Target..."), nullptr, 1, nullptr);
    }
    // The constant is sent in metres, so 34 becomes 0.034. The definition has to succeed first,
    // because the selection after it refers to the prism by the name defined here.
    const std::string define = t2text::Format("%%R1Q,17032,17032:\"%s\",%.3f,%d,\"Norvane\"\r\n", name.c_str(),
                                              constant * 0.001, target->m_type);
    if (!SendAndWait(define.c_str(), static_cast<int>(define.size()), 0, 0, progress,
                     CString(L"Setting User-Defined Target..."), nullptr, 1, nullptr))
        return 0;
    const std::string select = t2text::Format("%%R1Q,17030,17030:%d,\"%s\"\r\n", 9, name.c_str());
    return SendAndWait(select.c_str(), static_cast<int>(select.size()), 0, 0, progress,
                       CString(L"Selecting Target..."), nullptr, 1, nullptr);
}
