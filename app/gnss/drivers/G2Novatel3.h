// The driver of the OEM3-generation receivers (and of receivers that take
// the same commands): lower-case ASCII commands a line, the receiver's port
// prompt ("com1>") as the acknowledgement, and every value polled once a
// second through the periodic-command thread.
//
// A log whose "*hh" checksum fails is dropped with one trace line.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"
#include "core/timeapi.h"

class G2Novatel3 : public G2Base {
public:
    explicit G2Novatel3(CGPSConfig* profiles);
    ~G2Novatel3() override;

    // One command line on driver (CR LF added), one try, 1000 ms between
    // tries; timeoutSeconds -1: 5 s. The status of G2Base::SendCommand.
    // Other drivers of the same command style send through it too.
    static int SendLine(G2Base& driver, const char* text, int timeoutSeconds = -1);
    int SendLine(const char* text, int timeoutSeconds = -1) { return SendLine(*this, text, timeoutSeconds); }
    // A fix time from "ddmmyy" (empty: clock's date, null clock: the
    // system's UTC) and "hhmmss[.ss]" (fraction dropped); -1.0 when the parts
    // make no real date or time.
    static double MakeFixTime(const CString& date, const CString& time, const SYSTEMTIME* clock = nullptr);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    int PowerOffReceiver(int powerOff);
    int SetAntenna() override { return 1; }
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    int SetDynamicsMode(int mode, int apply);
    int ResetReceiver() override;
    int ResetWorkMode() override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override { return 1; }
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    std::string ControllerPort() const;
    std::string CorrectionPort() const;
    int RejectedFrames() const { return m_rejected.load(); }

private:
    int Send(const std::string& text) { return SendLine(text.c_str()); }
    void ChooseCorrectionPort();
    int ParseLog(const CString& s, int& status);

    int m_lastRtcmCount = 0;
    mutable std::mutex m_textMutex;
    std::string m_controllerPort;
    std::string m_correctionPort;
    std::atomic<int> m_outputsRunning{0};
    std::atomic<int> m_rejected{0};
};
