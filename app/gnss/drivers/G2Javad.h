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
    int SetRoverMode(int format) override;
    int StartBaseAt(double latitude, double longitude, double height, int id) override;

    // Paths of the correction port ("dev/ser/b"; input "dev/tcpcl/a" over the
    // internal GSM modem); empty until corrections start. Up to 49
    // characters; longer texts are cut.
    void SetCorrectionPaths(const std::string& output, const std::string& input);
    std::string OutputPath() const;
    std::string InputPath() const;

private:
    mutable std::mutex m_pathMutex;
    std::string m_outputPath;
    std::string m_inputPath;
};
