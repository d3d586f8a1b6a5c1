// The driver of receivers that are only listened to: no command is ever
// sent; positions, precision and satellites come from the NMEA 0183
// sentences the receiver emits (GGA, VTG, RMC, ZDA, GST, GSA, GSV of any
// talker, and the baseline sentence "$PASHR,VEC"). Corrections reach such a
// receiver only through the controller's internet link. Also the driver of
// the demo replay.
//
// A sentence whose "*hh" checksum fails (NMEA 0183, 4.10) is dropped with one
// trace line; a sentence without a checksum is taken only when every field it
// needs is present and well formed.
#pragma once

#include <atomic>

#include "app/gnss/G2Base.h"

class G2NMEA : public G2Base {
public:
    explicit G2NMEA(CGPSConfig* profiles);
    ~G2NMEA() override;

    int Identify() override;
    int Initialize() override;
    int PowerOff(int switchOff) override;
    int SetAntenna() override { return 1; }
    int SetDynamics() override { return 1; }
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int SupportsCorrections() override;
    // The caster's stream is written to the receiver untouched.
    int ForwardsCorrectionsAsReceived() const override { return 1; }
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int GetLinkInfoItems() override { return 36; }
    int ParseMessage(const char* frame, int length, int& status) override;

    // Frames dropped for a failed checksum or a malformed field since the
    // driver was made.
    int RejectedFrames() const { return m_rejected.load(); }
    int ReplySeen() const { return m_replySeen.load(); }

    // The solution-type code and the factor that turns a DOP into metres of
    // a GGA quality indicator.
    static void QualityToSolution(int quality, UINT& solutionType, double& dopFactor);

private:
    // The fields of one sentence, without copies.
    class Fields;
    // Steps of ParseMessage; each 1 when it took the sentence, -1 when the
    // sentence is one it decodes but malformed (rejected), 0 not its kind.
    int TakeGGA(const Fields& f, int fields);
    int TakeVTG(const Fields& f);
    int TakeRMC(const Fields& f, int fields);
    int TakeZDA(const Fields& f);
    int TakeGST(const Fields& f, int fields);
    int TakeVEC(const Fields& f, int fields);
    void Reject(const char* frame, int length, const char* why);

    std::atomic<int> m_replySeen{0};
    CString m_date;  // "ddmmyy" of the last RMC or ZDA; monitor thread only
    int m_gstSeen = 0;
    std::atomic<int> m_rejected{0};
};
