// The driver of the ComNav receivers: OEM-style text commands answered by
// "OK!" lines, a "#VERSIONA" identity line, binary position, DOP,
// reference-station and satellite logs, "$$" commands with an XOR checksum
// for the internal radio, and corrections from the controller's internet
// link handed over in CHC "VD" board frames.
//
// The receive buffer is bounded (the oldest bytes give way); binary logs
// whose CRC fails are dropped.
#pragma once

#include <string>

#include "app/gnss/G2Base.h"

class G2ComNav : public G2Base {
public:
    static constexpr int kBufferSize = 2000;

    explicit G2ComNav(CGPSConfig* profiles);
    ~G2ComNav() override;

    // A text command through the shared text sender; 0 done.
    int Send(const std::string& text, int tries = 1);
    // "*" and the two upper-case hexadecimal digits of the XOR of every
    // character of text (the leading "$$" cancel out).
    static void AppendChecksum(std::string& text);
    // The radio's read and write commands, each followed by a second CR LF
    // written directly; 0 done.
    int ReadRadio();
    int WriteRadio(int modeDigit);
    static std::string RadioWriteText(double frequencyHz, int mode, int protocol, int power);

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override { return 1; }
    int SetElevationMask(int degrees) override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override;
    int RequestSatellites() override { return 1; }
    int StartOutputs() override;
    int Reserved14() override { return 1; }
    int StopOutputs() override;
    int SetDynamics() override { return 1; }
    int SetOutputRate(int rateCode) override { return SetOutputRateCode(rateCode); }
    int GetOutputRate() override { return m_rateCode; }
    int SetOutputRateCode(int rateCode);
    int SetConstellations() override { return SetConstellationMask(m_constellationRequest); }
    // mask: 2 GPS, 4 GLONASS, 16 BeiDou.
    int SetConstellationMask(int mask);
    int IsRinexLogging() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override { return 1; }
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    // Latitude and longitude in degrees, height in metres (ground mark).
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int QueryBasePosition() override { return 1; }
    int GetLinkInfoItems() override { return 101; }
    int ForwardCorrections(const char* bytes, int length) override;
    int ParseMessage(const char* frame, int length, int& status) override;

    const std::string& GetPortName() const { return m_portName; }
    int GetRateCode() const { return m_rateCode; }
    int Buffered() const { return m_fill; }

private:
    int ParseLine(const std::string& line, int& status);

    unsigned char m_buffer[kBufferSize] = {};
    int m_fill = 0;
    std::string m_portName = "com2";
    int m_rateCode = 1;
    int m_constellationRequest = 22;
};
