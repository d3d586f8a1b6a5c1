// The raw-data log of the open project: one record per line of everything
// that set up the instrument, observed, stored, adjusted or deleted a point,
// in the order it happened; written line by line and read back to rebuild
// the project. Plain (".raw") or enciphered (".rae", Blowfish in ECB mode).
#pragma once

#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/gnss/G2Data.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"

class CBlowfish;
class CGridCtrl;
class CgPoint;
class COrientate;
class CRawToolbar;
class CScanParameters;
class CSvPnts;
class CtrlPnt;
class TscStat;

class CTDSRaw {
public:
    // Characters of one record line.
    static constexpr int kMaxLine = 1023;
    // Processing modes.
    enum {
        kReplay = 1,
        kStoreKeep = 2,
        kStoreOverwrite = 3,
        kGnssRecompute = 4,
        kEditor = 5,
        kCutSheet = 6,
        kQVR33 = 7
    };
    // Cut-sheet report kinds.
    enum { kPointReport = 1, kLineReport = 2, kCombinedReport = 3, kSlopeReport = 12, kDeltaReport = 16 };

    CTDSRaw();
    virtual ~CTDSRaw();
    CTDSRaw(const CTDSRaw&) = delete;
    CTDSRaw& operator=(const CTDSRaw&) = delete;

    // "EP+Record": a measured point is stored with its observation.
    int GetEPRecord() const { return m_epRecord; }
    void SetEPRecord(int on) { m_epRecord = on ? 1 : 0; }
    // "TimeStamp": a job record with the date and time precedes every point
    // record.
    int GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(int on) { m_timeStamp = on ? 1 : 0; }

    // Closes and forgets the file; the reader state and the last heights,
    // rover antenna and prism note are cleared, so the next ones are always
    // written. The enciphered flag, the time stamps and the cipher stay.
    void Reset();
    // Reset, plain form, time stamps off: the defaults.
    void Init();

    // The log's file (full path); empty: the project has none and every
    // writer writes nothing.
    void SetFileName(const CString& path);
    CString GetFileName() const { return m_path; }
    void SetEnciphered(int on) { m_enciphered = on ? 1 : 0; }
    int GetEnciphered() const { return m_enciphered; }

    // mode 1 appends, any other rewrites. 1 when open. The first open of a
    // file in a run mends a tail a crash left torn: a plain log gets the
    // line end its last line lacks, an enciphered one loses its cut block.
    int Open(int mode);
    int IsOpen() const { return m_file != nullptr; }
    // 0 when no file was open. Whatever a bulk run wrote is on the storage
    // when it returns.
    int Close();
    // On: every record is on the storage before its writer returns. Off (a
    // bulk run, the file kept open): the records gather in memory and are
    // handed to the system a block of whole records at a time, and the run
    // reaches the storage when this is switched on again or the file is
    // closed. A bulk run says a record is stored only after one of those.
    // 1 unless switching on found the run's records could not be put on
    // the storage.
    int SetAutoFlush(int on);
    int GetAutoFlush() const { return m_autoFlush; }
    // A run of many records (the points of a file taken into the job): the
    // log is kept open and its records gather, to reach the storage at a
    // Commit (the point table's barrier makes one before its held records
    // go to its file) and when the run ends, where the log is left as it
    // was found.
    class BulkRun {
    public:
        explicit BulkRun(CTDSRaw* raw);
        ~BulkRun();
        BulkRun(const BulkRun&) = delete;
        BulkRun& operator=(const BulkRun&) = delete;

    private:
        CTDSRaw* m_raw = nullptr;
        int m_wasOpen = 0;
        int m_autoFlush = 1;
    };
    // While a new project is made: a record its log cannot take is held
    // back without a word, as the making then fails whole and says why
    // itself (the log's "kept in memory" would promise a project that is
    // not made).
    class UntoldFailures {
    public:
        explicit UntoldFailures(CTDSRaw* raw);
        ~UntoldFailures();
        UntoldFailures(const UntoldFailures&) = delete;
        UntoldFailures& operator=(const UntoldFailures&) = delete;

    private:
        CTDSRaw* m_raw = nullptr;
        int m_told = 1;
    };
    // Appends one record (opening and closing the file around it when it is
    // closed); a text longer than a record line is cut. 1 when the record
    // is in the log (in a bulk run: gathered for it). A record that cannot be written is held back and
    // written, before any later one, as soon as the log can be written; the
    // surveyor is told once until a write succeeds again. Without a file
    // (no project) the record is dropped.
    int WriteLine(const CString& text);
    // During a bulk run: the records gathered so far handed to the system
    // (no sync), before whatever must not run ahead of them. 1, or 0 when
    // they could not be written: they are held back and the surveyor told.
    int WriteGathered();
    // Everything given to the log so far on the storage of the folder the
    // project was opened from: what a bulk run gathered, then the records
    // held back, the file synced, and the project's folder checked after
    // (a card taken out takes what was written since with it). 1 when so;
    // else what could not be written waits, held back, and the surveyor was
    // told once. A bulk run stays a bulk run.
    int Commit();
    // Records held back because the log could not be written.
    int GetHeldBackCount() const { return static_cast<int>(m_heldBack.size()); }
    // Forgets the held-back records (the program ends and has told that
    // they are lost); their number.
    int DropHeldBack();
    // Records that reached the file since the log was made: a bulk run
    // compares it before and after to tell which of its records the file
    // holds.
    long long GetWrittenRecordCount() const { return m_writtenRecords; }
    // Records given to the log to write, written or not; in their order.
    long long GetIssuedRecordCount() const { return m_issuedRecords; }
    // 1 from a failed write until a write succeeds again.
    int GetWriteFailed() const { return m_writeFailed; }
    // The log's file and the system's reason of the last failed write, for
    // a message.
    CString WriteFailureText() const;
    // The raw editor saves its lines: the log is copied to the first free
    // "<name>_bakN.<ext>" beside it, then replaced whole by the lines (the
    // grid's first column, or without a grid the editor's lines), enciphered
    // again in that form. 1 done; 0 when the copy or the new log could not
    // be written, the log then as it was.
    int MakeBackup(const CGridCtrl* grid);
    // The backup name of a log: "_bak<n>" before the last "." of its name.
    static CString BackupName(const CString& path, int n);
    // Back to the first line of the open file: 1, or 0 when none is open.
    int Rewind();
    // The next line, without its line end: 1, or 0 at the end or on a bad
    // block. position: the offset at which the line starts (bytes).
    int ReadLine(CString& out, long* position);

    // Field position of a record (0 the record code); with check 1 the key
    // must match and out is the value after it. 1 found.
    static int GetField(const CString& line, int position, const CString& key, CString& out, int check);
    // A line cut into its fields once, for reading several of them.
    struct RecordFields {
        int kind = 0;  // 0 blank line, 1 note, 2 record
        CString note;  // a note's text after "--"
        // The first count pieces are the record's; those after them are
        // kept from longer lines read before, so that their storage is
        // reused.
        std::vector<CString> pieces;
        size_t count = 0;
        // Where the pieces lie in the line (scratch of SplitFields).
        std::vector<std::pair<int, int>> spans;
    };
    static void SplitFields(const CString& line, RecordFields& fields);
    static int GetField(const RecordFields& fields, int position, const CString& key, CString& out, int check);
    static int GetFieldDouble(const CString& line, int position, const CString& key, double& out, int check);
    static int GetFieldInt(const CString& line, int position, const CString& key, int& out, int check);

    // An angle in decimal degrees as a record writes it in the project's
    // angle unit; precision -1 the default: 1 decimal of a second, 5 of a
    // gon, 6 of a radian, and as many more as ParseAngle needs to give the
    // same angle back (within 1e-10 radian for packed degrees, whose
    // seconds stop at 5 decimals).
    CString FormatAngle(double degrees, int precision) const;
    // The inverse of FormatAngle: decimal degrees.
    double ParseAngle(double value) const;
    // "YYYY-MM-DDThh:mm:ss" of a date "MM-DD-YYYY" and a time.
    static CString FormatIsoTime(const CString& date, const CString& time);
    // Empties the description when it is the default one (text 22087).
    static void ClearDefaultDescription(Pnt& pnt);

    // The clock the date and time fields are taken from: fills the local
    // time, false when there is none. Empty: the system's.
    using Clock = std::function<bool(std::tm&)>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // "MO": direction reference, length unit code, angle unit code, scale
    // factor (ratio), curvature and refraction flag.
    void WriteModeRecord(int direction, int lengthUnit, int angleUnit, double scale, int correction);
    // "JB" with the project name and the current date and time; with the
    // flag 1 a note naming the program first.
    void WriteJobHeader(int withProductNote);
    // "SP": the point's name, northing, easting, elevation (job units,
    // exact) and description, after the point's note when it has one.
    void WriteStorePoint(const Pnt& pnt);
    // The note line "--point_note,PN<name>,NT<note>" that gives the next
    // record storing that name its note: other readers of the log take it
    // as a note. Written when the point has a note, or with evenEmpty when
    // a note it had is cleared; once in front of one store.
    void WritePointNote(const Pnt& pnt, bool evenEmpty);
    static constexpr const wchar_t* kPointNotePrefix = L"--point_note,PN";
    // "SP" of a job point's field record.
    void WriteStoreCgPoint(CgPoint* point);
    // "AP", as SP, for a point whose coordinates were adjusted.
    void WriteAdjustedPoint(Pnt pnt);
    void WriteDeletePoint(const CString& name);
    // "LS" when a height changed by more than 0.0001 (job units) or force.
    void WriteHeights(double instrumentHeight, double targetHeight, int force);
    // "OC" with the setup time note, "BK" and "BR" of a station setup
    // (backsightOnly: "BK" alone); backsight may be null. Azimuth in
    // degrees, the observation's lengths in job units. A connected total
    // station that says what it is is named after them in the note
    // "--setup_instrument,", and the current setup takes it as the
    // instrument that measured it.
    void WriteSetup(const Pnt* occupied, const Pnt* backsight, double azimuth, const Shot& observation,
                    int backsightOnly);
    // "LS" (forced) and the setup of the station-setup manager's current
    // orientation; nothing without a station.
    void WriteCurrentSetup();
    // A note line ("--" and the text).
    void WriteNote(const CString& text);
    void WriteNoteText(const CString& text) { WriteNote(text); }

    // Observations (lengths in job units, angles in degrees).
    // "SS" of a stored side shot, after "LS" when a height changed.
    void WriteSideShot(const Pnt& occupied, Pnt foresight, const Shot& observation);
    // "TR"; heights 1: "LS" first when a height changed.
    void WriteTraverseShot(const Pnt& occupied, Pnt foresight, const Shot& observation, int heights);
    // "RS"; an observation without a distance gives the angle alone.
    void WriteResectionObs(const CString& name, const Shot& observation);
    // "OB": the observation's horizontal value is an azimuth.
    void WriteAzimuthObs(const Pnt& from, Pnt to, const Shot& observation);
    // "RB", "RF": readings of multiple sets; backsight may be null.
    void WriteRoundBacksight(const Pnt& occupied, const Pnt* backsight, const Shot& observation);
    void WriteRoundForesight(const Pnt& occupied, const Pnt& foresight, const Shot& observation);
    // "RE": elevation in job units.
    void WriteRemoteElevation(const Pnt& occupied, const Shot& observation, double elevation);
    // The "OF" records of an offset measurement.
    void WriteOffsetObs(const Shot& observation);
    void WriteVertAngleOffset(double degrees);
    void WriteRightAngleOffset(double degrees);

    // Staking.
    // "SK"; stored may be null.
    void WriteStakeShot(const Pnt& occupied, const Pnt* stored, const Shot& observation);
    // The records of the status record's measurement mode.
    void WriteMeasureModeRecords(const TscStat& status);
    // "CF": station, side and offset all given (long form) or none of them.
    // stationSide: the station's place where an overlapping equation gives
    // it twice (StationSide.h), written after its number.
    void WriteCutFill(const Pnt& design, const Pnt& staked, const double* station, const int* side,
                      const double* offset, int stationSide = 0);
    void WriteDesignPoint(Pnt design);
    void WriteStakeDeltas(const Pnt& design, const Pnt& staked);
    void WriteSlopeStakeLeft(const TscStat& status);
    void WriteSlopeStakeRight(const TscStat& status);
    void WriteOffsetElevation(const TscStat& status);

    // GNSS (heights and lengths in job units unless said otherwise).
    // The quality notes, antenna, epoch, baseline, covariance, offset and
    // the stored ("GS") or staked ("GK") point. time: hhmmss.ssss. The
    // offset: azimuth and zenith in degrees, slope distance, instrument and
    // target height.
    struct GnssOffset {
        double azimuth = 0.0;
        double zenith = 0.0;
        double slopeDist = 0.0;
        double instrumentHeight = 0.0;
        double targetHeight = 0.0;
    };
    void WriteGnssPoint(Pnt point, double trueHeight, double measuredHeight, double time,
                        const G2DataStatistics& stats, const GnssOffset& offset, int stake, int overrode);
    // "AH", "BP" and, with a point, "GS" of a reference receiver set-up.
    void WriteGnssBase(const Pnt* point, double trueHeight, double measuredHeight, double latitude,
                       double longitude, double height);
    // The antenna note and "AH"; a rover's only when its height or antenna
    // changed.
    void WriteAntenna(double trueHeight, double measuredHeight, int rover);
    // "EP": latitude and longitude in degrees, the rest as written.
    void WriteEpoch(double time, double latitude, double longitude, double height, double sdNorth, double sdEast,
                    double sdVertical, double dh, double dv, int solutionCode);
    void WriteBaseline(const Pnt& point, double dx, double dy, double dz, double sdNorth, double sdEast,
                       double sdVertical, int solutionCode);
    void WriteCovariance(double xx, double xy, double xz, double yy, double yz, double zz, int satellites);
    void WriteGnssOffset(const Pnt& point, double azimuth, double zenith, double slopeDist, double instrumentHeight,
                         double targetHeight);
    void WriteGnssStake(Pnt point);
    void WriteGnssStore(Pnt point);
    // "BP"; point may be null.
    void WriteBasePoint(const Pnt* point, double latitude, double longitude, double height);
    // "CS": the coordinate system's group and key.
    void WriteCoordSystem(const CString& group, const CString& name);
    // "HA": the horizontal adjustment of the status record.
    void WriteHorizontalAdjustment(const TscStat* status);
    // "VA": the vertical adjustment of the status record and the geoid.
    void WriteVerticalAdjustment(const TscStat* status, const CString& geoid);
    // "CT" and "RP" of a localisation pair.
    void WriteControlPoint(const CtrlPnt& pair);
    void WriteReferencePoint(const CtrlPnt& pair);

    // "SC" and its notes, only for a complete scan.
    void WriteScan(const CScanParameters& scan);
    // A note of the prism constant in use, when it or its application
    // changed since the last one.
    void WritePrismNote();

    // "EP" records carry the north and east precisions (1) or their larger
    // value (0).
    int GetEpochPrecision() const { return m_epochPrecision; }
    void SetEpochPrecision(int on) { m_epochPrecision = on ? 1 : 0; }
    // The station setup WriteCurrentSetup and WriteScan write: the one set,
    // or after Reset the station-setup manager's current one.
    void SetCurrentSetup(COrientate* setup) { m_currentSetup = setup; }
    COrientate* GetCurrentSetup() const;

    // Makes path the log's file and reads it through in ProcessFile's mode.
    // 1 when the file opened (it is created when missing); else 0 and the
    // log has no file.
    int OpenAndProcess(const CString& path, int mode);
    // Reads the whole log, line by line, and lets each line act again: mode
    // 1 restores the state the log records without storing points, 2 stores
    // the logged points keeping those that exist, 3 stores them overwriting,
    // 4 converts the GNSS positions again under the current coordinate
    // system and appends an "AP" record per stored GNSS point, 5 fills the
    // raw-data editor, 6 writes the cut sheet of reportKind to output, 7
    // the QVR33 file output. A log with an "AP" record is read twice in
    // modes 2 and 3. A record that cannot be read acts on what it holds and
    // the reading goes on; the run's closing notice names those lines. 1
    // when the log was read; 0 when it cannot be opened, or when the output
    // of mode 6 or 7 cannot be made (the log is read all the same), or for
    // another mode.
    int ProcessFile(int mode, const CString& output, int reportKind);
    // Reads the log through to restore the state it records, storing no
    // point, as before a LandXML export. false when it cannot be opened.
    int Reprocess();
    // The job's survey block (setups and scans, made from the log) brought
    // up to the log before a LandXML export, reading the log again only
    // when that can change it: a log read whole since the project opened
    // that holds no scan gives an empty block at once, and a log with
    // scans unchanged since the last reading keeps its block. 1, or what
    // Reprocess answers.
    int RefreshSurvey();
    // Lets one record line act on the project through the status record;
    // status null checks the line only (the project is left alone but for
    // the current orientation and heights). 1 when every field the record's
    // handling read was there, keyed and numeric where it must be.
    int InterpretLine(const CString& line, TscStat* status);
    // The stored points a record line names, for the editor's map: the
    // backsight line is the last "BK" line above it (or empty). 1 when every
    // point it looked up is stored and every field it read was keyed.
    int GetRecordPoints(const CString& line, const CString& backsightLine, Pnt& backsight, Shot& backsightAzimuth,
                        Pnt& station, Pnt& point, Pnt& foresight);
    // After a reading: the next point name the setup manager offers.
    void SetNextPointName(const CString& name);
    // Stores a point a record read back names, while a storing mode runs:
    // a stored control point is kept from plain and side-shot records, a
    // stored side shot from plain ones, and every stored point in mode 2.
    // The incoming point's note is the one the log's point note in front of
    // the record gives, else the stored point's. The record is used up:
    // its name is trimmed and its key and note are the store's.
    void StoreRawPoint(Pnt& point, int sideShot, int control, int role);
    // A point note line read: held for the next record that stores its
    // point.
    void InterpretPointNote(const CString& line);
    // The stored point of that name takes the geodetic position (degrees,
    // the rest in job units).
    void ApplyGeodetic(const Pnt& point, const G2DataPosGeod& position);
    // The cut sheet of mode 6: status null writes the report's header line,
    // else the line of the stake the status record's staking part holds,
    // when the report covers its kind. Nothing without an output file.
    void WriteCutSheet(const TscStat* status);
    // The unit label of the delta report's header: "Metres", "ft-in",
    // "usft-in" or "?".
    static CString CutSheetUnitLabel(int lengthUnitGroup);
    // A number field of a record or a report: "%.*f" of the value in the
    // "C" locale; empty for the unset value (or anything at or below it,
    // or not finite), so no line carries -99999999 as if it were measured;
    // a value that rounds to zero is written without a sign.
    static CString FormatNumber(double value, int decimals);
    // A number field whose value a reading puts back in force (a scale
    // factor, a height, a localisation's parameters, an angle): at least
    // minDecimals decimals, and as many more as it takes for the text to
    // read back as the same double (never an exponent); empty when not
    // finite, unsigned when it rounds to zero.
    static CString FormatExact(double value, int minDecimals);
    // FormatExact for a record's number field: empty for the unset value.
    static CString ExactNumber(double value, int minDecimals);
    // Whether a record writes the value as an empty field.
    static bool IsUnsetNumber(double value);
    // Writes the QVR33 record of one raw line to the export file that
    // ProcessFile holds open in mode 7 (the header and job records before the
    // first line of a run); a line without every field its record needs
    // writes nothing. A point goes out once, at its first record, with the
    // values the project holds for it now. A record naming a point wider
    // than the format's 16-column name field is left out (it would shift
    // every field after it) and the name kept for GetQvr33LeftOut; so is one
    // whose description is wider than its 16 columns (a reader takes the
    // columns only), its point named for GetQvr33DescriptionsLeftOut. 1.
    int ConvertLineToQvr33(const CString& line);
    // The names the last QVR33 run left out, each once, in log order: the
    // first kQvr33Named of them; GetQvr33LeftOutCount counts them all.
    static constexpr int kQvr33Named = 20;
    const std::vector<CString>& GetQvr33LeftOut() const { return m_qvr.leftOut.first; }
    int GetQvr33LeftOutCount() const { return m_qvr.leftOut.Count(); }
    // The points whose records the last run left out for their
    // descriptions, each once with its description ("name \"text\""): the
    // first kQvr33Named of them, and the count of all.
    const std::vector<CString>& GetQvr33DescriptionsLeftOut() const { return m_qvr.descriptionsLeftOut.first; }
    int GetQvr33DescriptionsLeftOutCount() const { return m_qvr.descriptionsLeftOut.Count(); }
    // The project's name when the last run's job record could hold only its
    // first 16 characters; empty when it held it whole.
    const CString& GetQvr33JobNameCut() const { return m_qvr.jobNameCut; }

    // What the last reading left behind.
    CString GetLastPointName() const { return m_lastPointName; }
    const Pnt& GetOccupiedPoint() const { return m_occupied; }
    const Pnt& GetBacksightPoint() const { return m_backsight; }
    double GetLastInstrumentHeight() const { return m_lastHI; }
    double GetLastTargetHeight() const { return m_lastHR; }
    double GetLastRoverAntennaHeight() const { return m_lastRoverRA; }
    CString GetLastRoverAntenna() const { return m_lastRoverAntenna; }
    double GetLastPrismConstant() const { return m_lastPrismConstant; }
    int GetLastPrismOffsetApply() const { return m_lastPrismApply; }
    const Pnt& GetGnssPoint() const { return m_gnssPoint; }
    const G2DataPosGeod& GetLastGeodetic() const { return m_lastGeodetic; }
    // Record lines the last reading could not read whole, and their line
    // numbers (from 1) in the last pass, at most kMaxBadLines of them.
    int GetSkippedLines() const { return m_skipped; }
    const std::vector<long>& GetBadLines() const { return m_badLines; }
    static constexpr int kMaxBadLines = 20;
    // Passes the last reading ran (1 or 2).
    int GetPassCount() const { return m_passes; }
    // Whether a reading in this mode offers Cancel: only where stopping
    // half-way leaves nothing half done.
    static bool CanCancel(int mode);
    // The line the surveyor stopped the last reading at; 0 when it read the
    // whole log.
    long GetStoppedAtLine() const { return m_stoppedAtLine; }
    // Points the log stores (the last point or delete record of each name
    // leaves it stored) that the point store lacks, as the last reading in
    // modes 1 to 3 found them: what a program that died before its point
    // table was written leaves behind.
    int GetMissingPointCount() const { return static_cast<int>(m_missingPoints.size()); }
    const std::vector<CString>& GetMissingPoints() const { return m_missingPoints; }
    // Stores the missing points from the log, as re-processing keeping the
    // stored points would, and leaves every other point as it is. The
    // number of them that are stored now; GetMissingPointCount then counts
    // those that still are not.
    int RestoreMissingPoints();
    // The other way round: points the point store holds that no record of
    // the log names as stored, as the last whole reading in modes 1 to 3
    // found them: points stored by a part of the program that writes no
    // record for them. A point whose last record in the log deletes it is
    // not one of them: it is a delete the table did not follow yet.
    int GetUnloggedPointCount() const { return static_cast<int>(m_unloggedPoints.size()); }
    const std::vector<CString>& GetUnloggedPoints() const { return m_unloggedPoints; }
    // Points the point store holds whose name's last record in the log is
    // a delete, as the last whole reading in modes 1 to 3 found them: a
    // program stopped in the middle of a delete (the log's records reach
    // the storage before the table loses the points).
    int GetUndeletedPointCount() const { return static_cast<int>(m_undeletedPoints.size()); }
    const std::vector<CString>& GetUndeletedPoints() const { return m_undeletedPoints; }
    // Deletes them from the point store, as the delete that was cut short
    // would have (their figures and files go too), and writes the table.
    // The number deleted; 0 when the table could not be written (the
    // surveyor was told by the table).
    int CompleteLoggedDeletes();
    // Appends a store record of each of them to the log, after a note that
    // says where they came from, so that the log holds every point of the
    // table again. The number written (all of them, or 0 when the log could
    // not take them: the surveyor was told by the log).
    int RecordUnloggedPoints();
    // A storing reading changes a name no point may bear (longer than a
    // point name may be) to one it may: what it did with each, one a line
    // ("<name in the log>" stored as "<name>", or not stored when that
    // name stands for another point of the log or the store); empty when
    // it changed none. Kept from the last storing reading.
    const CString& GetNameChanges() const { return m_nameChanges; }
    // The note written when the surveyor refuses the station setup in force
    // (another instrument answers, or the setup is offered again and the
    // answer is No): every reading of the log after it has no setup until
    // the next setup records. Readers that know nothing of it read a note.
    static constexpr const wchar_t* kSetupRefusedNote = L"setup_refused";
    // The note before the records RecordUnloggedPoints appends.
    static constexpr const wchar_t* kRecoveredNote = L"Recovered from the point table";
    // The log changed in a way the point store has not followed yet: the
    // raw-data editor saved it, or a reading that stores every point
    // (modes 2 and 3) began and has not ended whole. A marker file beside
    // the log ("<log>.pending", on the storage before the log changes)
    // says so until such a reading ends whole with the table written, so
    // that a program killed in between is found out at the next open.
    int IsStorePending() const;
    static CString PendingMarkerPath(const CString& logPath) { return logPath + L".pending"; }
    // The last reading's closing notice, empty when none was shown.
    CString GetLastNotice() const { return m_lastNotice; }
    // The point store points go to; null: the open project's.
    void SetPointStore(CSvPnts* store) { m_store = store; }
    // The editor that a reading in mode 5 hands every line to.
    void SetRawEditor(CRawToolbar* editor) { m_editor = editor; }

    // Blowfish key of the enciphered form.
    static constexpr const char* kCipherKey = "Pumpkins";

private:
    CSvPnts* PointStore() const;
    // The first record handling whose code and reading mode match.
    int Dispatch(const CString& code, const CString& line, TscStat& st, bool check);
    // Record handlers of InterpretLine: st is the status record, check 1
    // when the line is only checked.
    int InterpretUnits(const CString& line, bool check);
    int InterpretPointRecord(const CString& code, const CString& line, bool check);
    int InterpretDeletePoint(const CString& line, bool check);
    int InterpretBacksight(const CString& code, const CString& line);
    int InterpretHeights(const CString& line, bool check);
    int InterpretShot(const CString& code, const CString& line, TscStat& st, bool check);
    int InterpretAzimuthObs(const CString& line, bool check);
    int InterpretStake(const CString& code, const CString& line, TscStat& st);
    // Outside the cut sheet a stake record only names the point it stored.
    int InterpretStakedPointName(const CString& code, const CString& line);
    int InterpretEpoch(const CString& code, const CString& line, TscStat& st);
    int InterpretGnssOffset(const CString& line);
    int InterpretGnssRecompute(const CString& line);
    int InterpretCoordSystem(const CString& line, bool check);
    int InterpretLocalisation(const CString& code, const CString& line, TscStat& st, bool check);
    // The job's survey block while Reprocess rebuilds it: the survey's
    // name, a setup per occupied station, its orientation, its scans and
    // the notes that time and describe them.
    int RebuildSurveyName(const CString& line);
    void RebuildSetup();
    void RebuildOrientation(const CString& line);
    int RebuildScan(const CString& line);
    int RebuildFromNote(const CString& line);
    // "--setup_instrument,": the current setup's measuring instrument;
    // "--setup_refused": no setup in force.
    void InterpretSetupInstrument(const CString& line);
    // Reduces an observation from the current orientation with the driver's
    // instrument height; 0 (out untouched) while the orientation is not
    // ready.
    int ComputeFromOrientation(const Shot& observation, Pnt& out) const;
    // While a reading keeps count of the points the log stores: the name's
    // last point record (stored 1) or delete record (0).
    void NoteLoggedPoint(const CString& name, bool stored);
    // Storing, what a point record of the (trimmed) name left: whether the
    // store holds the name after it, and the key of the point that holds it
    // when the caller knows it (0: looked up by the name).
    void NoteStoreOutcome(const CString& name, bool held, long key = 0);
    // The names the log stores that the point store lacks, after a reading.
    void CollectMissingPoints();
    // While a reading keeps count: the stored point of that (trimmed) name,
    // if any, is stored as the log says (stored) or not.
    void MarkLogged(const CString& name, bool stored);
    // The same for the point of that key in the store.
    void MarkLoggedKey(long key, bool stored);
    // The store's points no record of the reading marked as stored.
    void CollectUnloggedPoints();
    // A point record's name as the store may take it: the name itself when
    // it fits; a longer one cut to a point name's length, unless that
    // name stands for another point, and the change noted. false: not to
    // be stored.
    bool TakeLongName(const CString& logged, CString& name);
    // Before a point a record names is stored: its name as the log gives
    // it (logged) is taken for the point (pnt) by TakeLongName when it is
    // too long. false: the point is not to be stored.
    bool NameForStore(const CString& logged, Pnt& pnt);
    // Adds a line to the name changes told, up to a bound.
    void NoteNameChange(const CString& line);
    // A restoring run stores and deletes only the points named here.
    bool Restoring(const CString& name) const;
    // Appends a record at the end of the log being read and goes on reading
    // where it was.
    void AppendWhileReading(const CString& record, bool note);
    // The stored point of that name as a field point; an empty one when it
    // is not stored.
    Pnt StoredPoint(const CString& name) const;
    // One pass over the open log; false when the surveyor stopped it.
    bool ReadPass(int mode, TscStat* status, long size, unsigned message);
    CString ProjectName() const;
    // "MM-DD-YYYY" and "hh:mm:ss" of one reading of the clock; -1 for what
    // it cannot give.
    void Now(CString& date, CString& time) const;
    // The bytes of one record in the log's form.
    std::string EncodeRecord(const CString& record) const;
    // The record text of one enciphered block (its n bytes after the
    // length).
    CString DecodeBlock(const unsigned char* cipher, size_t n) const;
    // The marker of IsStorePending made (on the storage) or removed; 1 done.
    int MarkStorePending(bool pending);
    // Adds the record's bytes to the bulk run's block.
    void GatherRecord(const CString& text);
    CBlowfish& Cipher() const;
    // Appends the bytes at the end of the open file; 1 when they are all
    // there (on the storage with sync 1). A failed write is undone.
    int AppendBytes(const std::string& bytes, int sync);
    // Writes the held-back records in order; 1 when none is left.
    int WriteHeldBack();
    void HoldBack(const CString& record);
    void ReportWriteFailure();
    // Leaves held-back records of another file in it, or drops them, telling
    // so when tell is 1 and there is someone to tell.
    void SettleHeldBack(int tell);
    // 1 while the log's file may be written: it lies outside the open
    // project's folder, or that folder is still the one the project was
    // opened from (CKestrovaApp::ProjectFolderHolds). Else the failure is
    // noted for WriteFailureText.
    int FolderHolds();
    int MendTail();
    // "SS" or "TR", after "LS" when heights is 1 and a height changed.
    void WriteShot(const wchar_t* code, const Pnt& occupied, Pnt foresight, const Shot& observation, int heights);
    // The instrument height the driver holds, in job units.
    double DriverInstrumentHeight() const;
    // What the connected total station says it is; empty when none is
    // connected or it said nothing.
    CString DriverInstrumentIdentity() const;

    FILE* m_file = nullptr;
    // Where the next ReadLine starts, counted by ReadLine itself: asking the
    // stream costs a system call per line. -1 when unknown (after anything
    // else moved or wrote the stream).
    long m_readPosition = -1;
    CString m_path;
    // Reader flags, all 0 outside a reading.
    int m_storing = 0;
    int m_overwrite = 0;
    int m_recompute = 0;
    int m_editorMode = 0;
    int m_cutSheet = 0;
    int m_qvrMode = 0;
    int m_secondPassRequest = 0;
    int m_secondPass = 0;
    int m_warningWritten = 0;
    int m_surveyRebuild = 0;
    // What RefreshSurvey knows of the log: that it was read whole (path),
    // whether a scan record was read from it or written to it since, and
    // its size when the survey block was last made from it (-1: never).
    CString m_scansKnownPath;
    bool m_scansLogged = false;
    long m_surveyLogSize = -1;
    int m_reportKind = 1;
    int m_passes = 0;
    long m_stoppedAtLine = 0;
    std::vector<long> m_badLines;
    // What the reading keeps count of (modes 1 to 3): the points the log
    // stores, by name.
    int m_tracking = 0;
    std::unordered_map<std::wstring, bool> m_logged;
    std::vector<CString> m_missingPoints;
    // Point keys the reading found stored by the log (by the point's key in
    // the store: a bit each, for millions of points); and what it found.
    std::vector<bool> m_loggedKeys;
    // The keys whose name's last record the reading found was a delete.
    std::vector<bool> m_deletedKeys;
    std::vector<CString> m_unloggedPoints;
    std::vector<CString> m_undeletedPoints;
    // Names longer than a point name's, by the name of the log: the name
    // they were stored under (empty: not stored); and the names so taken,
    // by the long name that took them. The changes told.
    std::unordered_map<std::wstring, std::wstring> m_longNames;
    std::unordered_map<std::wstring, std::wstring> m_cutNames;
    CString m_nameChanges;
    int m_nameChangeCount = 0;
    // The store call in hand stores a long name's point under its new name.
    bool m_longNameInHand = false;
    // Names of the log refused because a long name took them, told once.
    std::unordered_set<std::wstring> m_refusedNames;
    // Not empty while RestoreMissingPoints runs.
    std::unordered_set<std::wstring> m_restoreOnly;
    CString m_lastNotice;
    int m_enciphered = 0;
    // Made on first use, also by the const encoder.
    mutable std::unique_ptr<CBlowfish> m_cipher;
    Pnt m_occupied;
    Pnt m_backsight;
    double m_lastHI = UNSET_VALUE;
    double m_lastHR = UNSET_VALUE;
    int m_timeStamp = 0;
    int m_epRecord = 1;
    CString m_lastPointName;
    // The last point note written (the record count after it), and the
    // one read that waits for its point's record.
    struct PointNote {
        long long issued = -1;
        CString name;
        CString text;
        bool held = false;
    };
    PointNote m_pointNote;
    PointNote m_readNote;
    // The keys of the points a reading stored, a bit each.
    std::vector<bool> m_storedThisReading;
    int m_autoFlush = 1;
    // Written since the file was last synced to the storage.
    int m_unsynced = 0;
    int m_skipped = 0;
    double m_lastRoverRA = UNSET_VALUE;
    double m_lastPrismConstant = UNSET_VALUE;
    CString m_lastRoverAntenna;
    int m_lastPrismApply = 1;
    Pnt m_gnssPoint;
    G2DataPosGeod m_lastGeodetic;
    int m_epochPrecision = 1;
    COrientate* m_currentSetup = nullptr;
    Clock m_clock;
    // Records that could not be written, oldest first, and the file they
    // belong to.
    std::deque<CString> m_heldBack;
    long long m_writtenRecords = 0;
    long long m_issuedRecords = 0;
    CString m_heldBackPath;
    int m_writeFailed = 0;
    // 0 while UntoldFailures holds: a failed write is not told.
    int m_tellFailures = 1;
    // errno of the last failed write.
    int m_writeError = 0;
    // A bulk run's records not yet handed to the file, as bytes of the log,
    // and where each record ends in them.
    std::string m_gathered;
    std::vector<size_t> m_gatheredEnds;
    // The file whose tail this run has mended.
    CString m_mendedPath;
    CSvPnts* m_store = nullptr;
    CRawToolbar* m_editor = nullptr;

    // The QVR33 export run: its file, whether its header is out, and what
    // earlier lines of the log leave for later records.
    FILE* m_output = nullptr;
    int m_outputHeader = 0;
    struct Qvr33Carry {
        double instrumentHeight = UNSET_VALUE;
        double targetHeight = UNSET_VALUE;
        int precisionClass = 0;
        int solutionMode = 0;
        double east = 0.0;  // job units
        // Points already out: the project's by key, by name when no
        // project is open.
        std::vector<bool> writtenKeys;
        std::unordered_set<std::wstring> written;
        // Texts to tell after the run, each once: all of them counted, the
        // first few kept in the order met for the message. A million texts
        // are counted by their 64-bit hashes, not held (that two texts of a
        // million share one is a chance well under one in ten million).
        struct Told {
            std::unordered_set<size_t> seen;
            std::vector<CString> first;
            void Add(std::wstring_view text)
            {
                if (seen.insert(std::hash<std::wstring_view>{}(text)).second &&
                    first.size() < static_cast<size_t>(kQvr33Named))
                    first.push_back(CString(std::wstring(text)));
            }
            int Count() const { return static_cast<int>(seen.size()); }
        };
        Told leftOut;              // names too wide
        Told descriptionsLeftOut;  // points whose descriptions are too wide
        CString jobNameCut;        // the project's name, when its record holds part of it
        // Kept from line to line: the project's points (null: none open),
        // the line's fields, a name looked up, a description, a text told
        // and a record.
        CSvPnts* store = nullptr;
        RecordFields fields;
        CString name, desc;
        std::wstring told;
        std::string bytes;
    } m_qvr;
};
