// The driver of the receivers of brand 0x8000000: the data-collector packet
// protocol alone (DataCollectorPacket.h) with the 10-byte output-message
// record, general-output position reports, memory figures, raw-data logging
// with its log-file directory, occupation events, rover corrections on a
// receiver port (optionally through a radio) and reference-station output.
//
// Every received packet is checked (length, sum, ETX) before it is read; a
// bad one is dropped and the command waiting for it times out.
#pragma once

#include <atomic>

#include "app/gnss/G2Base.h"
#include "app/gnss/drivers/DataCollectorPacket.h"

class G2Trimble : public G2Base {
public:
    explicit G2Trimble(CGPSConfig* profiles);
    ~G2Trimble() override;

    // The packet (header flag: the application-file header first; subType
    // not 255 with no data: the default output-message record for it) into
    // out (room for size bytes); its length, 0 when it does not fit.
    int BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count, bool withHeader,
                    int subType) const;
    // Builds and sends with 3 tries 1000 ms apart; waitSeconds -1 the
    // default. 0 accepted, 1 refused (also for 256 bytes or more), 2 no reply.
    int SendPacket(int type, const unsigned char* data, int count, bool withHeader, int subType, int waitSeconds = -1);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override { return PowerOffReceiver(switchOff); }
    int PowerOffReceiver(int switchOff);
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int SendElevationMask(int degrees);
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return SetDynamicsMode(1, 1); }
    // Always 0, as the receiver family's callers expect.
    int SetDynamicsMode(int mode, int apply);
    int QueryMemory() override;
    int ListLogFiles() override;
    int GetCurrentLogFile(CString& name) override;
    int StartLogging(const char* fileName, int rateCode, int format) override;
    int StopLogging() override;
    int SendOccupationEvent(int kind, const char* pointId, const char* description) override;
    int DeleteLogFiles() override { return DeleteLogFile("*"); }
    // "*" every listed file; else a name of exactly 12 characters.
    int DeleteLogFile(const char* name);
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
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

    int GetOutputPort() const { return m_outputPort; }
    int GetCurrentElevationMask() const { return m_currentMask; }
    // Baud code of the serial-port record for a rate (bits per second).
    static int BaudCode(int baud);

private:
    int SendSettings(const unsigned char* records, int count) { return SendPacket(100, records, count, true, 255); }
    void ParseDirectoryPage(const unsigned char* p, int length);

    std::atomic<int> m_outputPort{0};  // set by the parser, read by the senders
    int m_currentMask = 0;  // degrees
    bool m_directoryOpen = false;  // a listing's later pages are to come
    dcp::GsofReport m_report;
};
