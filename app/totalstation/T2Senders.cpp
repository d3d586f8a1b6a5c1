// Commands sent for particular makes: the radio set-up of the robotic label
// model, the level display and polling, the laser plummet brightness, and the
// clear, EDM mode, prism constant, search and lock-poll commands of the
// current model. Each goes through the one send-and-wait path; a command the
// model does not have is skipped.
#include <cstdio>
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2ReplyText.h"
#include "framework/CWnd.h"
#include "framework/winuser.h"
#include "kits/CProgressWnd.h"

using namespace t2reply;

namespace {

const UINT g_t2Message = ::RegisterWindowMessage(L"T2_Message");
constexpr unsigned kReadingLevelText = 15778;
constexpr unsigned kPrismConstantText = 15782;
// The instrument dialog bar's message for a lock state to show.
constexpr UINT kLockMessage = 3;

bool IsTesselRobot(UINT code) { return code == 0x10001 || code == 0x10010 || code == 0x10040 || code == 0x10080; }

std::string Printf(const char* format, int value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int T2::ConfigureRobotRadio()
{
    if (m_row.code != 0x80001 || !m_profile || m_profile->GetRadio().GetEffectiveConnection(m_row.code) != 1)
        return 1;
    const CRadio& radio = m_profile->GetRadio();
    auto send = [this](const std::string& text, int seconds) {
        SendAndWait(text.c_str(), static_cast<int>(text.size()), '\x04', seconds, nullptr, CString(), nullptr, 1,
                    nullptr);
    };
    send("PV,16=1\x04", 3);
    send(Printf("WX,67=%d\x04", radio.GetChannel()), 0);
    send(Printf("WX,51=%d\x04", radio.GetRemoteAddress()), 0);
    send(Printf("WX,52=%d\x04", radio.GetStationAddress()), 0);
    send("PV,16=0\x04", 3);
    return 1;
}

int T2::ConfigureRadioModem()
{
    if (m_row.code != 0x80001 || !m_profile || m_profile->GetRadio().GetEffectiveConnection(m_row.code) != 2)
        return 1;
    const CRadio& radio = m_profile->GetRadio();
    auto send = [this](const std::string& text, int seconds) {
        return SendAndWait(text.c_str(), static_cast<int>(text.size()), '\r', seconds, nullptr, CString(), nullptr,
                           1, nullptr);
    };
    send("ATK8\r", 0);
    send(Printf("ATS51=%d\r", radio.GetStationAddress()), 0);
    send(Printf("ATS52=%d\r", radio.GetRemoteAddress()), 0);
    send("ATS185=4\r", 0);
    send("ATS30=28\r", 0);
    send(Printf("AT$$C%d\r", radio.GetChannel()), 3);
    send("ATH0\r", 10);
    int result = 0;
    if (send("AT$$RATK5\r", 10)) {
        send("AT$$RATS30=28\r", 5);
        result = send(Printf("ATD%d\r", radio.GetStationAddress()), 5);
    }
    // The modem's answers end differently from the instrument's.
    if (m_link)
        m_link->SetTerminators(m_row.terminators);
    return result;
}

int T2::SetLevelMode(int mode)
{
    auto send = [this](const T2Command& c, int seconds) {
        return c.length > 0 ? SendAndWait(c.text.c_str(), c.length, m_row.separator, seconds, nullptr, CString(),
                                          nullptr, 1, nullptr)
                            : 0;
    };
    switch (mode) {
    case 1: {
        if (!m_row.levelRead.Present())
            return 0;
        {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_crossTilt = m_lengthTilt = 0.0;
            m_replies.tiltScale = 1.0;
        }
        send(m_row.levelModeOn, 0);
        m_levelModeOn = 1;
        return 1;
    }
    case 2:
        m_levelModeOn = 0;
        send(m_row.levelModeOff, 0);
        if (m_row.code == 0x100002) {
            std::lock_guard<std::mutex> lock(m_dataMutex);
            m_replies.value02214 = 0;
        }
        return 1;
    case 3: {
        m_levelModeOn = 0;
        if (!m_row.levelPrepare.Present())
            return 1;
        const int answered = send(m_row.levelPrepare, m_row.levelPrepareWait);
        return answered && GetReplyState().levelOk ? 1 : 0;
    }
    default:
        return 1;
    }
}

int T2::PollLevel()
{
    const T2Command read = m_row.levelRead;
    int answered = 0;
    if (read.length > 0)
        answered = SendAndWait(read.text.c_str(), read.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                               nullptr);
    if ((answered || read.length == -1) && m_levelDialog && ::IsWindow(m_levelDialog))
        ::PostMessage(m_levelDialog, g_t2Message, 0, 0);
    return answered;
}

void T2::ReadLevelOnce(CWnd* progress)
{
    if (m_levelModeOn.load())
        return;
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    CString previous;
    if (bar)
        previous = bar->SetText(Text(kReadingLevelText));
    SetLevelMode(1);
    Env().Pause(100);
    const T2Command read = m_row.levelRead;
    if (read.length > 0)
        SendAndWait(read.text.c_str(), read.length, m_row.separator, 0, nullptr, CString(), nullptr, 1, nullptr);
    SetLevelMode(2);
    Env().Pause(100);
    if (bar)
        bar->SetText(previous);
}

int T2::GetLaserPointerIntensity()
{
    std::string query;
    if (IsTesselRobot(m_row.code))
        query = "%R1Q,5041,5041:\r\n";
    else if (m_row.code == 0x10000004)
        query = "get/laser_pl_intensity\r\n";
    else
        return -1;
    m_guideLightLevelReported = -1;
    if (!SendAndWait(query))
        return -1;
    return m_guideLightLevelReported.load();
}

int T2::SetLaserPointerIntensity(int value)
{
    std::string command;
    if (IsTesselRobot(m_row.code) && value >= 0 && value <= 100)
        command = Printf("%%R1Q,5040,5040:%d\r\n", value);
    else if (m_row.code == 0x10000004 && value >= 1 && value <= 4)
        command = Printf("set/laser_pl_intensity/%d\r\n", value);
    else
        return 0;
    if (SendAndWait(command)) {
        m_guideLightLevelReported = value;
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_replies.laserIntensity = value;
    }
    return 0;
}

int T2::SendClear()
{
    const T2Command clear = m_row.afterMeasure;
    if (!clear.Present())
        return 0;
    return SendAndWait(clear.text.c_str(), clear.length, m_row.separator, 0, nullptr, CString(), nullptr, 1, nullptr);
}

int T2::SendEdmModeCommand()
{
    const int index = GetEdmModeIndex();
    if (!IsValidEdmModeIndex(index))
        return 0;
    const T2Command mode = m_row.edmModes[index].command;
    if (mode.length <= 0)
        return 0;
    return SendAndWait(mode.text.c_str(), mode.length, m_row.separator, 0, nullptr, CString(), nullptr, 1, nullptr);
}

int T2::SendPrismConstant(int force, CWnd* progress)
{
    // The model's own set-up command, or the one an older series was given
    // by its identification reply.
    const T2Command command = m_row.edmSetup.Present() ? m_row.edmSetup : m_row.prismConstant;
    if (!command.Present() || !m_profile || m_profile->m_prismOffsetApply != 1)
        return 0;
    if (!(force == 1 || (force == 0 && m_row.edmSetupAtConnectOnly == 0)))
        return 0;
    auto* bar = dynamic_cast<CProgressWnd*>(progress);
    CString previous;
    if (bar)
        previous = bar->SetText(Text(kPrismConstantText));
    const int answered = SendAndWait(command.text.c_str(), command.length, m_row.separator, 0, progress, CString(),
                                     nullptr, 1, nullptr);
    if (m_row.edmSetupDelay > 0.0)
        Env().Pause(static_cast<DWORD>(m_row.edmSetupDelay * 1000.0));
    if (bar)
        bar->SetText(previous);
    return answered;
}

int T2::SendEdmSetup(int connecting, CWnd* progress)
{
    const T2Command setup = m_row.edmSetup;
    if (!setup.Present() || !m_profile || m_profile->m_edmSetupRequested != 1)
        return 0;
    // Some makes take their set-up only while connecting.
    if (connecting != 1 && m_row.edmSetupAtConnectOnly == 1)
        return 0;
    const int answered = SendAndWait(setup.text.c_str(), setup.length, m_row.separator, 0, progress, CString(),
                                     nullptr, setup.length > 0 ? 1 : 0, nullptr);
    if (m_row.edmSetupDelay > 0.0)
        Env().Pause(static_cast<DWORD>(m_row.edmSetupDelay * 1000.0));
    return answered;
}

int T2::SendSearch()
{
    // The model table keeps the instrument's own search (the one that needs
    // no window from the search settings) in the finishing slots.
    const T2Command remote = m_row.secondPortSearchFinish;
    if (remote.length > 0 && m_laserLink && m_laserLink->IsOpen())
        SendAndWaitLaser(remote.text.c_str(), remote.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                         nullptr);
    const T2Command search = m_row.searchFinish;
    if (search.length <= 0)
        return 0;
    return SendAndWait(search.text.c_str(), search.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                       nullptr);
}

int T2::PollLock()
{
    const T2Command poll = m_row.statusQuery;
    if (poll.length == 0)
        return 0;
    int answered = 1;
    if (poll.length > 0)
        answered = SendAndWait(poll.text.c_str(), poll.length, m_row.separator, 0, nullptr, CString(), nullptr, 1,
                               nullptr);
    if (answered && (poll.length < 0 || IsConnected()))
        if (const HWND bar = m_barWindow.load())
            ::PostMessage(bar, kLockMessage, 0, 0);
    return answered;
}
