// The driver of the older Davro receivers: the sentence protocol of the newer
// ones (G2Davro2) with fewer keywords, positions polled with TPV queries, and
// corrections over a radio or the receiver's modem only. A command may wait
// for a receiver message containing an expected text.
//
// A received line whose "*hh" checksum fails is dropped with one trace line.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"

class G2Davro : public G2Base {
public:
    explicit G2Davro(CGPSConfig* profiles);
    ~G2Davro() override;

    // As G2Davro2::SendSentence; expected: the text a MSG reply must contain
    // to complete the command ("" none).
    int SendSentence(const char* command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000,
                     const char* expected = "");

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int SetCutOff(int degrees);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override;
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int SetConstellations() override { return SetConstellationMask(m_selectedConstellations); }
    int SetConstellationMask(int mask);
    int ResetWorkMode() override;
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* first, const char* second) override;
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    int DeleteLogFile(const char* name);
    int AcceptsCorrectionMode() override { return 1; }
    int RequestSourcetable(int details) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override { return 1; }
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    static double PreviousLatency();
    static void SetPreviousLatency(double ms);
    std::string CorrectionsPort() const;
    int RejectedLines() const { return m_rejected.load(); }

private:
    int Send(const std::string& command, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000,
             const char* expected = "")
    {
        return SendSentence(command.c_str(), timeoutSeconds, tries, pauseMs, expected);
    }
    UINT Instrument();

    mutable std::mutex m_textMutex;
    std::string m_expected;
    std::string m_correctionsPort;
    std::string m_format, m_valueB, m_valueC, m_idText;
    int m_newerSeries = 0;
    int m_model100004 = 0;
    std::atomic<int> m_listingContinues{0};
    std::atomic<int> m_filesListed{0};
    std::atomic<int> m_outputsStarted{0};
    std::atomic<int> m_rejected{0};
};
