// The GREIS receivers whose correction modem is reached through the
// receiver's own network client ("/par/net/tcpcl"). The factory makes it for
// the model codes of its table rows.
#pragma once

#include <mutex>
#include <string>

#include "app/gnss/drivers/G2Greis.h"

class G2Javad : public G2Greis {
public:
    explicit G2Javad(CGPSConfig* profiles) : G2Greis(profiles, Dialect::Javad) {}

    using G2Greis::SendElevationMask;
    // on 1: the terminal echoes to receiver port letter ("a" to "d") and
    // back; the sum of the statuses (0 all accepted). Off: always 0.
    int SetPortPassThrough(int on, const char* port);
    // on 1: the internal modem in UHF mode and ready, else off; the sum of
    // the statuses of the state waits (0 done).
    int SetInternalModemMode(int on);

    int ResetWorkMode() override;
    // task 1 rover, 2 reference station, 3 read and 4 write the radio's
    // settings; the link, port and radio from the active profile.
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBaseAt(double latitude, double longitude, double height, int id) override;

    // Paths of the correction port ("dev/ser/b"; input "dev/tcpcl/a" over the
    // internal GSM modem); empty until corrections start. Up to 49
    // characters; longer texts are cut.
    void SetCorrectionPaths(const std::string& output, const std::string& input);
    std::string OutputPath() const;
    std::string InputPath() const;

protected:
    int ModemSourcetable() override;
    int ModemToCaster(const char* mountpoint, int nmea) override;

private:
    void StartRadio(int task, int portNumber, const std::string& letter, int& failures);
    void InternalUhf(int task, int& failures);
    void StartGsm(int& failures);

    mutable std::mutex m_pathMutex;
    std::string m_outputPath;
    std::string m_inputPath;
};
