// What the total-station driver asks of the windows around it: the manual
// observation dialog, questions, raw-data notes and the hand-over of live
// observations. The driver never touches a window itself; the program's host
// reaches the real windows and a test gives its own.
#pragma once

#include "compute/Shot.h"
#include "core/CString.h"

class CGPSSerial;
class PortSettings;
class T2;

// One live observation as the status thread hands it on: degrees, degrees,
// metres (unset -99999999.0), two further words, the new-sample flag and the
// tick count (milliseconds) of the sample.
struct T2LiveObservation {
    double hz = -99999999.0;
    double zenith = -99999999.0;
    double slope = -99999999.0;
    int word1 = 0;
    int word2 = 0;
    int isNew = 0;
    unsigned long long tick = 0;
};

class T2Host {
public:
    virtual ~T2Host() = default;
    // The manual observation dialog, pre-filled with prefill when given;
    // kind 1 asks for the slope distance too, any other kind angles only.
    // 1 with out (degrees, job units) on OK, 0 when cancelled.
    virtual int EnterManualShot(int kind, const Shot* prefill, Shot* out) = 0;
    // The total-station bar's current measurement mode (0 to 36); -1
    // without a bar.
    virtual int GetMeasurementMode() = 0;
    // The staking bar's observation to the current stake point and the
    // staking tolerance (job units); 1 when the observation is known.
    virtual int GetStakeObservation(Shot* out, double* tolerance) = 0;
    // Yes/no question of numbered texts; 1 for yes.
    virtual int AskYesNo(unsigned title, unsigned question) = 0;
    // The prism search settings dialog; 1 when it ended with OK (the
    // settings then saved).
    virtual int ShowSearchSettings() = 0;
    // Raw-data log: a note, and the prism constant when it changed.
    virtual void WriteRawNote(const CString& text) = 0;
    virtual void WritePrismNote() = 0;
    // Any thread: a tracked point (job units, degrees, metres per second)
    // for the main frame; centre 1 also centres the map on it.
    virtual void PostTrackedPoint(double northing, double easting, double elevation, double speed, double azimuth,
                                  int centre) = 0;
    // Any thread: the read-out bar's display and reduced records and its
    // status text (empty: none); the stake bar's live position.
    virtual void PostLiveObservation(const T2LiveObservation& display, const T2LiveObservation& reduced,
                                     const CString& status) = 0;
    // Any thread: a pulse measurement (job units) for the total-station bar.
    virtual void PostPulseShot(const Shot& shot) = 0;
    // The map's tracked-target arrow goes.
    virtual void ClearTargetArrow() = 0;
    // The level page, modal, right after the driver connected an instrument
    // that reads its tilt; the page registers itself as the driver's level
    // window while it is open. 1 when it was shown.
    virtual int ShowLevelPage(T2& driver) = 0;
    // Why connecting failed (or what it had to go on without), under the
    // driver's title; helpPage names the page of the help the notice offers,
    // null for none.
    virtual void ShowConnectNotice(const CString& text, const wchar_t* helpPage) = 0;
    // A Bluetooth port record that names no device: the surveyor searches
    // from link and picks one, which the record keeps and the settings files
    // remember. 1 when a device was picked.
    virtual int PickBluetoothDevice(CGPSSerial& link, PortSettings& port) = 0;
    // The program's wait cursor: on 1 shows it, 0 takes that back.
    virtual void WaitCursor(int /*on*/) {}
    // A port record of the current profile learned the device it reached
    // while connecting: the profile is kept and the settings written, so
    // the next start opens that device whatever number it has then.
    virtual void KeepProfile(T2& /*driver*/) {}
    // What is in force changed (a target's height, the EDM mode): the
    // profile is kept and the settings written now, so a program killed
    // meanwhile starts again with it.
    virtual void KeepInForce(T2& /*driver*/) {}
    // The driver connected an instrument and read what it says it is
    // (T2::GetInstrumentIdentity): a station setup in force that another
    // instrument measured is the surveyor's to keep or drop.
    virtual void InstrumentConnected(T2& /*driver*/) {}
    // Another instrument answers on the connected link (T2::CheckInstrument):
    // as at a connect, a station setup in force that another instrument
    // measured is the surveyor's to keep or drop. 1 when the surveyor was
    // asked or told, 0 when there was nothing to ask.
    virtual int InstrumentChanged(T2& driver)
    {
        InstrumentConnected(driver);
        return 0;
    }
    // The instrument connected cannot be told from another of its model by
    // what it answered: the surveyor confirms it (question; No at hand)
    // before it measures. 1 it is the one.
    virtual int ConfirmInstrument(T2& /*driver*/, const CString& /*question*/) { return 1; }
};

// The program's host: the real windows of the running application.
T2Host* T2AppHost();
