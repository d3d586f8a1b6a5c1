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
//
// The sentences of one epoch are published together, once the epoch is
// whole: the satellites used, the dilutions and the deviations that follow
// the position sentence are its own, never the epoch's before. An epoch
// begins with a sentence that carries another time of day than the one being
// gathered (GGA, RMC, GST, ZDA, GNS, GLL), or with a second position
// sentence; it is whole when the next one begins or, sooner, when the
// sentence arrives that ended the epoch before (a receiver repeats its
// cycle), so that an epoch is published as soon as its last sentence is in;
// an epoch that leaves a sentence out goes out when the next begins.
// Before the first cycle is known, sentences are shown as they come and the
// first epoch's notice goes out when the second begins. An epoch gathered
// across a lost link is published without a notice.
//
// Every figure of an epoch is the epoch's own: dilutions, satellites used
// and deviations it did not send are empty, never the epoch's before. An
// epoch without GST is weighted by its own dilution (the driver's estimate,
// not shown), as a receiver that never sends one.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    void ForgetEpoch() override;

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
    // A refused frame that was an epoch's position sentence begins that
    // epoch without a position.
    void BeginRefusedEpoch(const char* frame, int length);
    void Reject(const char* frame, int length, const char* why);
    // The epoch's key of a sentence: its name (with the group's sentence
    // numbers for GSV) and how often that came in this epoch.
    std::string EpochKey(std::string_view kind, const Fields& f);
    // Publishes the epoch being gathered, once; with its notice when it
    // holds a position taken on a link that was not lost meanwhile.
    void PublishEpoch();
    // The epoch is over: published, and its last sentence learned as the
    // one that ends an epoch.
    void EndEpoch();
    // The epoch's position dated by the last date the receiver sent.
    void DatePosition();
    // A new epoch begins with none of its figures yet.
    void EmptyFigures();
    // Deviations the epoch did not send: the estimate from its own
    // dilutions, which weights an average but is not shown.
    void EstimateDeviations();

    // The epoch being gathered; monitor thread only.
    struct Epoch {
        bool started = false;    // a time or a position was seen
        bool gathering = false;  // publishing is held until it is whole
        bool position = false;   // its GGA was taken
        bool published = false;  // its position was published
        double seconds = -1.0;   // its time of day, -1 none yet
        int losses = 0;          // the link's losses when it began
        std::string positionTime;  // its GGA's time field, dated again by a later date
        bool enderSeen = false;    // the sentence that ends an epoch came
        bool afterEnder = false;   // and more came after it: the cycle is longer
        bool deviations = false;   // its GST gave north and east
        bool heightDeviation = false;
        bool usedFromGsa = false;  // a GSA of its own counted the satellites
        int ggaUsed = -1;          // its GGA's count, -1 none
        double dopFactor = 4.0;    // metres per unit of dilution of its fix quality
        std::vector<std::pair<std::string, int>> counts;
        std::string lastKey;
    };
    Epoch m_epoch;
    // The key of the sentence that ends an epoch: learned from the first
    // epoch, from one where more came after it, and again when three epochs
    // in a row went without it; an epoch that leaves out a sentence (a GST
    // now and then) does not teach a shorter cycle.
    std::string m_epochEnder;
    int m_enderMissed = 0;
    // An epoch had sentences after the one that ended those before: the
    // cycle varies, and each epoch is published when the next begins.
    bool m_cycleVaries = false;

    std::atomic<int> m_replySeen{0};
    CString m_date;  // "ddmmyy" of the last RMC or ZDA; monitor thread only
    std::atomic<int> m_rejected{0};
};
