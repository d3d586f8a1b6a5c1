// The driver of the Brevik receivers: lower-case "#sic,," command lines (a
// verb, a dotted key and for "set" a value) answered by upper-case "@SIC,,"
// lines, NMEA sentences for position, time and satellites, "$PTNL" BPQ for
// the reference position and "$GPXXX" for the receiver's identity. The
// receiver's own UHF radio and GSM modem take the same command form.
//
// An NMEA line whose "*hh" checksum fails is dropped with one trace line.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/gnss/G2Base.h"

class G2Brevik : public G2Base {
public:
    // Milliseconds the receiver needs after a data-link or system-mode change.
    static constexpr ULONGLONG kModeChangeMs = 5000;

    explicit G2Brevik(CGPSConfig* profiles);
    ~G2Brevik() override;

    // One command line (CR LF added); timeoutSeconds -1: 5 s, 0: written, no
    // reply awaited. The status of G2Base::SendCommand (0 done); 2 for an
    // empty text.
    int SendCommand(const std::string& text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000);
    // Waits until kModeChangeMs have passed since the last mode change, then
    // takes now as the last mode change.
    void PauseAfterModeChange();

    int Identify() override;
    int Initialize() override;
    int PowerOff(int /*switchOff*/) override { return 1; }
    int SetAntenna() override { return 1; }
    int SetElevationMask(int degrees) override
    {
        m_elevationMask = degrees;
        return 1;
    }
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude, longitude (degrees), height of the ground mark (metres).
    int StartBaseAt(double latitude, double longitude, double height);
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override { return GetLinkInfoItems(*this); }
    // The link-status rows of the Brevik and Ashtech receivers.
    static int GetLinkInfoItems(G2Base& driver);
    int ParseMessage(const char* frame, int length, int& status) override;

    // The network parameter command of the receiver's modem; an empty
    // mountpoint leaves its field empty.
    std::string NetworkParameters(const char* mountpoint) const;

    int SystemMode() const { return m_systemMode.load(); }
    int RadioType() const { return m_radioType.load(); }
    int RejectedFrames() const { return m_rejected.load(); }

private:
    int Send3(const std::string& text) { return SendCommand(text, 3, 3, 1000); }
    int ParseReply(const CString& s, const std::string& pending, int& status);
    void ParseSentence(const CString& s);
    int RadioStep(int linkKind);

    CString m_date;  // "ddmmyy" of the last ZDA; monitor thread only
    std::mutex m_modeMutex;
    ULONGLONG m_lastModeChange = 0;
    std::atomic<int> m_systemMode{0};
    std::atomic<int> m_radioType{0};
    std::atomic<int> m_networkRequest{0};
    std::atomic<int> m_numberedChannels{0};  // the radio labels channels by number only
    std::atomic<int> m_rejected{0};
};
