// The driver of the receivers whose GNSS board speaks the data-collector
// packet protocol (DataCollectorPacket.h) with the 8-byte output-message
// record. The models come in four families that reach the board
// differently: through the internal modem's packet 11 (modem-packet), beside
// a controller answering "$" frames (modem-frame), beside a radio and GSM
// module with "$$" frames of its own on the same port (module), or plainly.
//
// Every received packet and module frame is checked (length, sum or check
// byte) before it is read; a bad packet is dropped, a bad module frame fails
// the module command waiting for it.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/gnss/G2Base.h"
#include "app/gnss/drivers/DataCollectorPacket.h"

class G2TBD900 : public G2Base {
public:
    enum class Family { ModemPacket, ModemFrame, Module, Plain, Other };
    // The module's identity and settings as the driver keeps them.
    static constexpr int kModuleRecordSize = 32;
    // One module frame: 6 header bytes, up to 255 data bytes, check, CR LF.
    static constexpr int kModuleFrameSize = 264;

    explicit G2TBD900(CGPSConfig* profiles);
    ~G2TBD900() override;

    static Family FamilyOf(unsigned modelCode);
    Family GetFamily() const { return FamilyOf(static_cast<unsigned>(m_modelCode)); }

    // As G2Trimble::BuildPacket, with the 8-byte output-message record.
    int BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count, bool withHeader,
                    int subType) const;
    // 0 accepted, 1 refused (also for 256 bytes or more), 2 no reply; the
    // modem-packet family sends the packet inside internal-modem packet 11.
    int SendPacket(int type, const unsigned char* data, int count, bool withHeader, int subType, int waitSeconds = -1);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override;
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude and longitude in degrees, height in metres (ground mark).
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int QueryBasePosition() override { return QueryBasePositionInto(nullptr, nullptr, nullptr); }
    // Degrees, degrees, metres; each place may be null.
    int QueryBasePositionInto(double* latitude, double* longitude, double* height);
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // --- The module link (frame mode 512) ---
    // Writes the check byte and CR LF after the first length bytes of frame
    // (room for length + 3); the frame's length, 0 below 6 bytes.
    static int FinishModuleFrame(unsigned char* frame, int length);
    // The index-th (0 to 3) number of a dotted address as its low byte; 0
    // for an address that is not four numbers with three dots.
    static unsigned char GetAddressOctet(const char* address, int index);
    int QueryModule(unsigned char* record);
    int WriteModuleConfig(const unsigned char* record);
    int SetModuleGprsSession(int on);
    int QueryModuleConnection();
    int WriteModuleConnection();
    int QueryModuleAccount();
    int WriteModuleAccount();
    int SelectModuleMountpoint(const char* name);
    int RequestModuleSourcetable();
    int ParseModuleFrame(const unsigned char* frame, int length, int& status);

    int GetOutputPort() const { return m_outputPort; }
    int GetSecondPort() const { return m_secondPort; }
    int GetStopCount() const { return m_stopCount; }
    int GetCurrentElevationMask() const { return m_currentMask; }
    const unsigned char* GetModuleRecord() const { return m_module; }
    // Link and format bytes of the modem-packet family's rover packet 8.
    static unsigned char RoverLinkByte(int port, int linkKind);
    static unsigned char FormatByte(int format);

private:
    int SendSettings(const unsigned char* records, int count, int waitSeconds = -1)
    {
        return SendPacket(100, records, count, true, 255, waitSeconds);
    }
    int SendModule(const unsigned char* frame, int length, int waitSeconds = -1);
    int ModemPacket(int code, std::initializer_list<unsigned char> data);
    void WorkModeCheck(bool switchMode);
    void BuildReferenceRecord(unsigned char* r, double latitude, double longitude, double height, int id) const;
    int InternetModeStep();
    int FinishCorrections(int failures);
    int Internet1024Caster(const char* mountpoint, int uploadPosition);

    std::atomic<int> m_outputPort{0};  // set by the parser, read by the senders
    int m_secondPort = 1;
    int m_stopCount = 0;
    int m_currentMask = 0;  // degrees
    unsigned char m_module[kModuleRecordSize] = {};
    unsigned char m_command[kModuleFrameSize] = {};
    dcp::GsofReport m_report;
};
