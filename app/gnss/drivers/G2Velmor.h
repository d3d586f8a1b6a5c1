// The GREIS receivers that reach corrections through their own NTRIP,
// mobile-IP and PPP services, some with an integrated radio and GSM module.
// The factory makes it for the model codes of its table rows.
#pragma once

#include <mutex>
#include <string>

#include "app/gnss/drivers/G2Greis.h"

class G2Velmor : public G2Greis {
public:
    explicit G2Velmor(CGPSConfig* profiles) : G2Greis(profiles, Dialect::Velmor) {}

    using G2Greis::SendElevationMask;
    // The Velmor names of the shared angle and date readers.
    using G2Greis::MakeDateTime;
    using G2Greis::ParseGreisAngle;

    // on 1: the terminal echoes to the correction port and back; flowControl
    // 1 turns the port's handshake off meanwhile and back to the profile's
    // after. The sum of the statuses of the switch-on (0 all accepted).
    int SetPortPassThrough(int on, int flowControl);
    // position 0 radio, 1 GSM: the integrated module's RF switch, written
    // and saved only when it differs. 1 when the module answered.
    int SetRadioSwitch(int position);

    int SetRoverMode(int format) override;
    // task 1 rover, 2 reference station, 3 read and 4 write the radio's
    // settings; the link, port and radio from the active profile.
    int StartCorrections(int task, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int StartBaseAt(double latitude, double longitude, double height, int id) override;

    // The receiver port letter corrections use ("a" to "d"); empty until
    // corrections start.
    void SetCorrectionPort(const std::string& letter);
    std::string CorrectionPort() const;

protected:
    int ModemSourcetable() override;
    int ModemToCaster(const char* mountpoint, int nmea) override;

private:
    void StartRadio(int task, int& failures);
    // 0 done; 1 failed and the operation ended.
    int StartGsm(int task, int& failures, bool& skipMode);
    // A raw text to the module behind the pass-through, without LF CR.
    int SendRaw(const char* text, int timeoutSeconds);

    mutable std::mutex m_portMutex;
    std::string m_correctionPort;
};
