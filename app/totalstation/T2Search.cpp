// Prism search and lock: regaining the lock cheaply, the make's search
// commands built from the profile's search window, the search itself and
// the lock-on afterwards.
#include <string>

#include "app/setup/ProfileT2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "app/totalstation/T2Text.h"
#include "framework/CWnd.h"
#include "core/sync.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using t2text::Format;
using t2text::kDegreesToRadians;
using t2text::OneOf;

int T2::SetLock(int on, CWnd* progress)
{
    m_lockRequested = on ? 1 : 0;
    if (on) {
        SetAtrMode(0, progress);
        if (m_row.lockOn.Present())
            return SendSlot(m_row.lockOn, progress, 15785, m_row.lockOnTimeout);
        return 0;
    }
    if (m_row.lockOff.Present())
        return SendSlot(m_row.lockOff, progress, 15786, 0);
    return 0;
}

int T2::SendSearchFinish()
{
    if (m_laserLink && m_laserLink->IsOpen() && m_row.secondPortSearchFinish.Present())
        SendAndWaitLaser(m_row.secondPortSearchFinish.text.c_str(), m_row.secondPortSearchFinish.length,
                         m_row.separator, 0, nullptr, CString(), nullptr, 1, nullptr);
    return SendSlot(m_row.searchFinish, nullptr, 0, 0);
}

int T2::SearchPrism(int lockFirst, CWnd* progress, int* cancelled, CString* text)
{
    if (cancelled)
        *cancelled = 0;
    if (IsTapeEdmMode(GetEdmModeIndex()))
        return 1;
    const TrackingPause pause(*this, progress);

    const UINT code = m_row.code;
    const int lockedAtStart = m_locked.load() == 1;
    if (lockFirst == 1 && !lockedAtStart) {
        if (code == 0x20001) {
            SendText(std::string("T34083\x03", 7), progress, 0, 0);
            for (int i = 0; i < 3 && m_locked.load() != 1; ++i) {
                Env().Pause(1000);
                PollStatus();
            }
        } else if (OneOf(code, {0x10001, 0x10002, 0x10010, 0x10040, 0x10080, 0x20008, 0x80001, 0x10000002}) &&
                   m_row.lockOn.Present()) {
            SetLock(1, progress);
            Env().Pause(1000);
            PollStatus();
        }
    }
    const CSearchSettings window = m_profile->GetSearchSettings();
    const int mode = window.searchMode;
    if (m_locked.load() == 1 && !(lockedAtStart && (mode == 64 || mode == 128)))
        return 1;

    // What the search comes to: run it, offer the settings, or give up.
    enum class Plan { Run, Ask, None } plan = Plan::None;
    std::string setup, start;
    const int resendBefore = m_row.resendSearch;
    int resend = resendBefore;
    if (t2text::IsRpcRobot(code)) {
        if (lockFirst != 2) {
            SendText("%R1Q,18007,18007:1\r\n", progress, 0, 0);
            if (SendText("%R1Q,9013,9013:\r\n", progress, 0, 0) && m_status.load() == 0)
                return 1;
            m_status = 0;
        }
        const double minimum = m_profile->m_edmDistMin < 0.0 ? 0.0 : m_profile->m_edmDistMin;
        const double maximum = m_profile->m_edmDistMax > 400.0 ? 400.0 : m_profile->m_edmDistMax;
        const std::string prefix =
            m_row.lockOff.text == "%R1Q,9020,9020:0\r\n" ? "%R1Q,9020,9020:1\r\n" : "%R1Q,18007,18007:1\r\n";
        const std::string windowed =
            Format("%s%%R1Q,9047,9047:%.0f,%.0f\r\n%%R1Q,9048,9048:1\r\n", prefix.c_str(), minimum, maximum);
        plan = Plan::Run;
        if (mode == 32) {
            setup = prefix;
            start = Format("%%R1Q,9029,9029:%f,%f,0\r\n", window.rangeHorz * kDegreesToRadians,
                           window.rangeVert * kDegreesToRadians);
        } else if (mode == 64 || mode == 128) {
            setup = windowed;
            start = mode == 64 ? "%R1Q,9051,9051:1,1\r\n" : "%R1Q,9051,9051:-1,1\r\n";
        } else if (mode == 256) {
            setup = windowed + Format("%%R1Q,9043,9043:%f,%f,%f,%f,1\r\n", window.centerHorz * kDegreesToRadians,
                                      window.centerVert * kDegreesToRadians, window.rangeHorz * kDegreesToRadians,
                                      window.rangeVert * kDegreesToRadians);
            start = "%R1Q,9052,9052:\r\n";
        } else {
            plan = Plan::Ask;
        }
        m_pausePolling = 1;
        SetAtrMode(0, progress);
    } else if (code == 0x10002) {
        if (mode == 32) {
            setup = "SET/158/1\r\nQUANDRIX\r\nZQI/EXTEND\r\nSET/40/2\r\n";
            start = Format("POSIT/S/%f/%f\r\n", window.rangeHorz, window.rangeVert);
            plan = Plan::Run;
        } else {
            plan = Plan::Ask;
        }
    } else if (code == 0x20001 || code == 0x20008) {
        CRadio* radio = GetRadio();
        const int kind = radio ? radio->GetEffectiveConnection(code) : 0;
        if (mode == 32) {
            std::string check = Format("ZC4%04.0f%04.0fd%d", window.rangeVert / 2.0, window.rangeHorz / 2.0, 0);
            AppendXorChecksum(check);
            setup = check + (code == 0x20001 ? "T34083\x03" : "T31086\x03");
            start = "C50070\x03";
            if (code == 0x20001)
                m_row.searchFinish.Set("T1C+000+000038\x03");
            resend = 1;
            m_searchStartTick = Env().Now();
            plan = Plan::Run;
        } else if (code == 0x20001 && (mode == 1024 || mode == 4096)) {
            plan = Plan::Run;
            if (kind == 3) {
                setup = "\x02Kt93\x03";
                start = "\x02O81\x03";
                m_row.searchFinish.Set("\x03");
                resend = 1;
            } else if (kind == 7) {
                if (m_row.secondPortSearch.Present())
                    SendAndWait(m_row.secondPortSearch.text.c_str(), m_row.secondPortSearch.length, '\x03', 0,
                                nullptr, CString(), nullptr, 1, nullptr);
                Env().Pause(1000);
                SendText("\x02I1072\x03", nullptr, 0, 0);
                start = "C56064\x03";
                m_row.searchFinish.Set("\x02Kn87\x03T30087\x03");
                resend = 1;
            } else if (m_laserLink && m_laserLink->IsOpen()) {
                if (m_row.secondPortSearch.Present())
                    SendAndWaitLaser(m_row.secondPortSearch.text.c_str(), m_row.secondPortSearch.length, '\x03', 0,
                                     nullptr, CString(), nullptr, 1, nullptr);
                Env().Pause(1000);
                if (mode == 1024) {
                    start = "ZRC000000075\x03";
                    resend = 0;
                } else {
                    SendAndWaitLaser("\x02I1072\x03", 7, '\x03', 0, nullptr, CString(), nullptr, 1, nullptr);
                    start = "C56064\x03";
                    resend = 1;
                }
                m_row.searchFinish.Set("T30087\x03");
            } else {
                if (text)
                    *text = CLoadStr(15764);
                plan = Plan::None;
            }
        } else {
            plan = Plan::Ask;
        }
    } else if (code == 0x40001 || code == 0x40020) {
        int hd = 0, hm = 0, vd = 0, vm = 0;
        double hs = 0.0, vs = 0.0;
        SplitAngleDms(window.rangeHorz, 0, &hd, &hm, &hs);
        SplitAngleDms(window.rangeVert, 0, &vd, &vm, &vs);
        if (mode == 32) {
            m_row.searchSetup.Set(Format("*ST0\r\n*/PA 1,1,%.0f.%02.0f%02.0f,%.0f.%02.0f%02.0f\r\n", double(hd),
                                         double(hm), hs, double(vd), double(vm), vs));
            m_row.searchStart.Set("*SJ000000\r\n");
        } else if (mode == 2048) {
            m_row.searchSetup.Set("*ST0\r\n*/PA 2,1,6.0000,6.0000\r\n");
            m_row.searchStart.Set("*SJ101000\r\n");
        }
        setup = m_row.searchSetup.length > 0 ? m_row.searchSetup.text : std::string();
        start = m_row.searchStart.text;
        plan = start.empty() ? Plan::None : Plan::Run;
        m_pausePolling = 1;
    } else if (code == 0x80001) {
        double centreHz = window.centerHorz, centreV = window.centerVert;
        plan = Plan::Run;
        if (mode == 32) {
            Shot here;
            if (Measure(&here, 2, progress, nullptr)) {
                centreHz = here.hz;
                centreV = here.zenith;
            } else {
                plan = Plan::None;
            }
        } else if (mode != 16) {
            plan = Plan::Ask;
        }
        if (plan == Plan::Run) {
            const double g = t2text::kDegreesToGon;
            setup = Format("PV,4=2\x04PV,15=L%fR%fT%fB%f\x04", (centreHz - window.rangeHorz / 2.0) * g,
                           (centreHz + window.rangeHorz / 2.0) * g, (centreV + window.rangeVert / 2.0) * g,
                           (centreV - window.rangeVert / 2.0) * g);
            start = "PV,13\x04";
        }
        SetAtrMode(0, progress);
    }

    if (plan == Plan::Ask) {
        HideProgress();
        if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
            bar->Hide();
        if (Host().AskYesNo(35500, 35513))
            Host().ShowSearchSettings();
        if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
            bar->Show();
        m_pausePolling = 0;
        return 0;
    }

    if (plan == Plan::Run) {
        if (code != 0x40001 && code != 0x40020) {
            m_row.searchSetup.Set(setup);
            m_row.searchStart.Set(start);
        }
        m_row.resendSearch = resend;
        m_searchRunning = 1;
        if (!setup.empty())
            SendText(setup, progress, 15783, 0);
        const int retries = m_row.retries;
        if (m_row.retries > 1 && m_row.resendSearch == 1)
            m_row.retries = 1;
        int cancel = 0;
        const int ok = SendAndWait(start.c_str(), static_cast<int>(start.size()), m_row.separator,
                                   m_row.searchTimeout, progress, CString(CLoadStr(15784)), &cancel, 1, nullptr);
        m_row.retries = retries;
        m_searchRunning = 0;
        if (cancelled)
            *cancelled = cancel;
        if (ok && m_status.load() == 0) {
            m_pausePolling = 0;
            if (code == 0x10002)
                SetAtrMode(1, progress);
            else
                SetLock(1, progress);
            return 1;
        }
    }

    // A search that failed or never ran: the instrument stops searching.
    if (!SendSearchFinish() && m_response) {
        ::SetEvent(m_response);
        SendSearchFinish();
    }
    m_pausePolling = 0;
    if (t2text::IsRpcRobot(code) && plan == Plan::Run) {
        if (mode == 64)
            TurnBy(-10.0, 0.0, 0, progress, nullptr);
        else if (mode == 128)
            TurnBy(10.0, 0.0, 0, progress, nullptr);
    }
    return 0;
}
