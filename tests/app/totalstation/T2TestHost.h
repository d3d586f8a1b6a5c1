// A host for the driver in tests: answers its questions as told and records
// what it was handed instead of telling windows.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2Host.h"

namespace kvtest {

class T2TestHost : public T2Host {
public:
    int EnterManualShot(int kind, const Shot* prefill, Shot* out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        manualKind = kind;
        manualPrefilled = prefill != nullptr;
        if (prefill)
            lastPrefill = *prefill;
        if (!manualOk)
            return 0;
        *out = manualShot;
        return 1;
    }
    int GetMeasurementMode() override { return measurementMode; }
    int GetStakeObservation(Shot* out, double* tolerance) override
    {
        if (!haveStake)
            return 0;
        *out = stake;
        *tolerance = stakeTolerance;
        return 1;
    }
    int AskYesNo(unsigned title, unsigned question) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        questions.push_back(title * 100000u + question);
        return answerYes ? 1 : 0;
    }
    int ShowSearchSettings() override
    {
        ++searchSettingsShown;
        return 0;
    }
    void WriteRawNote(const CString& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back(text.ToUtf8());
    }
    void WritePrismNote() override { ++prismNotes; }
    void PostTrackedPoint(double northing, double easting, double, double speed, double azimuth, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        tracked.push_back({northing, easting, speed, azimuth});
    }
    void PostLiveObservation(const T2LiveObservation& display, const T2LiveObservation& reduced,
                             const CString& status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        liveDisplay.push_back(display);
        liveReduced.push_back(reduced);
        liveStatus = status.ToUtf8();
    }
    void PostPulseShot(const Shot& shot) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        pulses.push_back(shot);
    }
    void ClearTargetArrow() override { ++arrowsCleared; }
    int ShowLevelPage(T2&) override
    {
        ++levelPagesShown;
        return 1;
    }
    void ShowConnectNotice(const CString& text, const wchar_t* helpPage) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        connectNotices.push_back({text.ToUtf8(), helpPage ? CString(helpPage).ToUtf8() : std::string()});
    }
    // Picks the device at pickAddress; none when it is empty.
    int PickBluetoothDevice(CGPSSerial&, PortSettings& port) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++bluetoothPicks;
        if (pickAddress.empty())
            return 0;
        port.SetBluetooth(L"Picked", L"Picked", CString::FromUtf8(pickAddress), CString(), CString(), nullptr);
        return 1;
    }

    // The wait cursor's calls in order: 1 shown, 0 taken back.
    void WaitCursor(int on) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        waitCursor.push_back(on);
    }
    void KeepProfile(T2&) override { ++profilesKept; }
    // What was in force when the driver had it written (a rod height of the
    // current foresight target, the profile's EDM mode).
    void KeepInForce(T2& driver) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        keptInForce.push_back({driver.GetTargetHeight(1), driver.GetEdmModeIndex()});
    }
    // The surveyor's answer to the question of which instrument this is.
    // whileConfirming (once) is what happens while the question is up; it
    // may change the answer to the next one.
    int ConfirmInstrument(T2&, const CString& question) override
    {
        int answer = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            confirmQuestions.push_back(question.ToUtf8());
            answer = confirmYes;
        }
        if (auto meanwhile = std::exchange(whileConfirming, {}))
            meanwhile();
        return answer;
    }
    // What each connected instrument said it is.
    void InstrumentConnected(T2& driver) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        connected.push_back(driver.GetInstrumentIdentity().ToUtf8());
    }
    // What each instrument that answered in another's place said it is; the
    // surveyor is asked about a setup when askAboutSetup is 1.
    int InstrumentChanged(T2& driver) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        changed.push_back(driver.GetInstrumentIdentity().ToUtf8());
        return askAboutSetup;
    }

    struct Notice {
        std::string text, helpPage;
    };
    struct Tracked {
        double northing, easting, speed, azimuth;
    };
    std::mutex mutex;
    int manualOk = 1;
    Shot manualShot;
    bool manualPrefilled = false;
    int manualKind = 0;
    Shot lastPrefill;
    int measurementMode = 0;
    bool haveStake = false;
    Shot stake;
    double stakeTolerance = 0.0;
    int answerYes = 0;
    std::vector<unsigned> questions;
    int searchSettingsShown = 0;
    int levelPagesShown = 0;
    std::vector<std::string> notes;
    int prismNotes = 0;
    std::vector<Tracked> tracked;
    std::vector<T2LiveObservation> liveDisplay, liveReduced;
    std::string liveStatus;
    std::vector<Shot> pulses;
    int arrowsCleared = 0;
    std::vector<Notice> connectNotices;
    std::string pickAddress;
    int bluetoothPicks = 0;
    std::vector<int> waitCursor;
    int profilesKept = 0;
    std::vector<std::string> connected;
    std::vector<std::string> changed;
    int askAboutSetup = 0;
    struct InForce {
        double rodHeight;
        int edmMode;
    };
    std::vector<InForce> keptInForce;
    int confirmYes = 0;
    std::vector<std::string> confirmQuestions;
    std::function<void()> whileConfirming;
};

}  // namespace kvtest
