// The driver of the first-generation Hemisphere receivers: "$J" commands
// answered by the prompt "$>" or by "$>J..." replies, positions from the NMEA
// sentences it switches on, L-band tracking from "$RD1", and SBAS or L-band
// corrections chosen by switching the receiver's firmware application.
//
// A line whose "*hh" checksum fails is dropped with one trace line.
#pragma once

#include <atomic>
#include <string>

#include "app/gnss/G2Base.h"

class G2Hemisphere : public G2Base {
public:
    // Highest elevation mask the receiver takes, degrees.
    static constexpr unsigned kMaxMask = 60;

    explicit G2Hemisphere(CGPSConfig* profiles);
    ~G2Hemisphere() override;

    // One "$J" command line (CR LF added); timeoutSeconds 0: written, no
    // reply awaited. The status of G2Base::SendCommand (0 done); 2 for an
    // empty text.
    int Send(const std::string& text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override { return 1; }
    // Sends the selected tolerance set's mask (degrees; degrees when there is
    // no profile); 1.
    int SetElevationMask(int degrees) override;
    // "$JMASK" with mask (degrees): 0 for a mask above kMaxMask (nothing
    // sent) or a refused command; on success the mask is remembered.
    int SendElevationMask(unsigned mask);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int QueryLBandStatus() override { return QueryLBandStatus(*this); }
    // The L-band status body both Hemisphere drivers share: the driver's own
    // QueryReferenceStation.
    static int QueryLBandStatus(G2Base& driver);
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int ResetWorkMode() override { return 1; }
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override
    {
        (void)format;
        return 1;
    }
    int StartBase() override { return 1; }
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // Application numbers the last "$>JAPP" reply gave (-1 not installed or
    // not read).
    int CurrentApplication() const { return m_currentApp.load(); }
    int WaasApplication() const { return m_appWaas.load(); }
    int LBandApplication() const { return m_appLBand.load(); }
    int OutputsRunning() const { return m_outputsRunning.load(); }
    int RejectedFrames() const { return m_rejected.load(); }

    // Reply and sentence bodies the second generation shares: the identity
    // texts of "$>JI" and "$>JT", the L-band tracking of "$RD1", and the
    // trace line of a dropped frame.
    static void TakeIdentity(const CString& reply, G2Data& w);
    static void TakeEngine(const CString& reply, G2Data& w);
    static void TakeTracking(const CString& sentence, G2Data& w);
    static void TraceDropped(G2Base& driver, const char* frame, int length, const char* why);
    // The line without its trailing CR, LF and blanks: its length.
    static int TrimmedLength(const char* frame, int length);

private:
    // 1 when the line was one of the replies; the data it carried stored.
    int ParseReply(const CString& s, const std::string& pending);
    void ParseSentence(const CString& s);
    // Switches to application number (when it is not current) and selects
    // source with "$JDIFF"; 0 done.
    int SwitchAndSelect(int application, const char* source);

    CString m_date;  // "ddmmyy" of the last RMC or ZDA; monitor thread only
    std::atomic<int> m_currentApp{-1};
    std::atomic<int> m_appLBand{-1};
    std::atomic<int> m_appWaas{-1};
    std::atomic<int> m_appAutodiff{-1};
    std::atomic<int> m_appLocdiff{-1};
    std::atomic<int> m_appRtkbas{-1};
    std::atomic<int> m_outputsRunning{0};
    std::atomic<int> m_rejected{0};
};
