// A receiver driver on a clock the test moves, talking to the scripted fake
// instrument over a pseudo-terminal, with a program around it that records
// what the driver tells it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/GPSConfig.h"
#include "app/totalstation/GPSSerial.h"

namespace kvtest {

// The program around the driver: the wait dialog is a wait for EndWait.
class FakeDriverHost : public G2BaseHost {
public:
    void BeginWait() override
    {
        std::lock_guard<std::mutex> lock(m);
        ended = false;
        endError.Empty();
    }
    int RunWait(const CString& t, const CString& x) override
    {
        std::unique_lock<std::mutex> lock(m);
        title = t;
        text = x;
        if (!cv.wait_for(lock, std::chrono::milliseconds(kGenerousMs), [&] { return ended; }))
            return -1;
        return errors.empty() && endError.IsEmpty() ? 1 : 0;
    }
    void UpdateWaitText(const CString& t) override
    {
        std::lock_guard<std::mutex> lock(m);
        texts.push_back(t);
    }
    void SetWaitError(const CString& t) override
    {
        std::lock_guard<std::mutex> lock(m);
        errors.push_back(t);
    }
    void SetWaitWarning(const CString& t) override
    {
        std::lock_guard<std::mutex> lock(m);
        warnings.push_back(t);
    }
    void EndWait(const CString& error) override
    {
        std::lock_guard<std::mutex> lock(m);
        endError = error;
        ended = true;
        cv.notify_all();
    }
    void SaveSettings() override
    {
        std::lock_guard<std::mutex> lock(m);
        ++saves;
    }
    void WriteRawNote(const CString& t) override
    {
        std::lock_guard<std::mutex> lock(m);
        notes.push_back(t);
    }
    void NotifyBar() override
    {
        std::lock_guard<std::mutex> lock(m);
        ++barMessages;
        cv.notify_all();
    }
    CString ProgramFolder() override { return folder; }
    UINT InstrumentType() override { return instrumentType; }
    int SkipModemSetting() override { return skipModem; }
    int ModemPortFlag() override { return modemPortFlag; }
    void Beep(UINT type) override
    {
        std::lock_guard<std::mutex> lock(m);
        beeps.push_back(type);
    }

    int BarMessages()
    {
        std::lock_guard<std::mutex> lock(m);
        return barMessages;
    }
    bool WaitBarMessages(int n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(kGenerousMs), [&] { return barMessages >= n; });
    }

    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    CString title, text, endError;
    std::vector<CString> texts, errors, warnings, notes;
    std::vector<UINT> beeps;
    int saves = 0;
    int barMessages = 0;
    CString folder;
    UINT instrumentType = 4;
    int skipModem = 0;
    int modemPortFlag = 1;
};

// The test's clock, with every pause the driver makes recorded (pauses cost
// no time).
class RecordingEnvironment : public FakeLinkEnvironment {
public:
    void Pause(DWORD ms) override
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        pauses.push_back(ms);
    }
    std::vector<DWORD> Pauses()
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        return pauses;
    }

private:
    std::mutex m_pauseMutex;
    std::vector<DWORD> pauses;
};

// A driver whose receiver answers "OK" (good) or "BAD" (bad) lines.
class LineDriver : public G2Base {
public:
    using G2Base::G2Base;
    ~LineDriver() override { Shutdown(); }
    int ParseMessage(const char* frame, int length, int& status) override
    {
        const std::string f(frame, static_cast<size_t>(length));
        if (f.rfind("OK", 0) == 0) {
            status = 0;
            return 1;
        }
        if (f.rfind("BAD", 0) == 0) {
            status = 1;
            return 1;
        }
        return 0;
    }
    using G2Base::HandleFrame;
};

// A driver, its program, its clock and a fake receiver on "COM1:".
template <class Driver = LineDriver>
struct DriverFixture {
    DriverFixture() : driver(&profiles)
    {
        driver.SetConfig(&profiles);
        driver.SetHost(&host);
        driver.SetEnvironment(&env);
    }
    ~DriverFixture() { driver.Shutdown(); }

    // Opens the link on the fake receiver.
    bool Open()
    {
        driver.GetPort().SetInactivityCheck(0);
        return device.Ready() && driver.GetPort().Open(1, 9600, 8, 1, 0, 0, 0) == 1;
    }
    // Waits until the driver waits on the clock for `ms` from now, then moves
    // the clock past it: the exchange times out.
    bool TimeOut(ULONGLONG start, ULONGLONG ms)
    {
        if (!env.WaitForWaiter(start + ms))
            return false;
        env.Advance(ms);
        return true;
    }

    FakeInstrument device;
    RecordingEnvironment env;
    FakeDriverHost host;
    CGPSConfig profiles;
    Driver driver;
};

}  // namespace kvtest
