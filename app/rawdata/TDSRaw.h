// The raw-data log of the open project: one record per line of everything
// that set up the instrument, observed, stored, adjusted or deleted a point,
// in the order it happened; written line by line and read back to rebuild
// the project. Plain (".raw") or enciphered (".rae", Blowfish in ECB mode).
#pragma once

#include <cstdio>
#include <memory>

#include "compute/Pnt.h"
#include "core/CString.h"

class CBlowfish;
class CRawToolbar;
class CScanParameters;
class CSvPnts;
class TscStat;

class CTDSRaw {
public:
    // Characters of one record line.
    static constexpr int kMaxLine = 1023;
    // Processing modes.
    enum { kReplay = 1, kStoreKeep = 2, kStoreOverwrite = 3, kEditor = 5, kQVR33 = 7 };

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

    // No file, reader state cleared; the enciphered flag and the settings
    // stay.
    void Reset();
    // Reset, plain form, time stamps off: the defaults.
    void Init();

    // The log's file (full path); empty: the project has none and every
    // writer writes nothing.
    void SetFileName(const CString& path) { m_path = path; }
    CString GetFileName() const { return m_path; }
    void SetEnciphered(int on) { m_enciphered = on ? 1 : 0; }
    int GetEnciphered() const { return m_enciphered; }

    // mode 1 appends, any other rewrites. 1 when open.
    int Open(int mode);
    int IsOpen() const { return m_file != nullptr; }
    // 0 when no file was open.
    int Close();
    void SetAutoFlush(int on);
    // Appends one record (opening and closing the file around it when it is
    // closed); a text longer than a record line is cut.
    void WriteLine(const CString& text);
    // Back to the first line of the open file: 1, or 0 when none is open.
    int Rewind();
    // The next line, without its line end: 1, or 0 at the end or on a bad
    // block. position: the offset at which the line starts (bytes).
    int ReadLine(CString& out, long* position);

    // Field position of a record (0 the record code); with check 1 the key
    // must match and out is the value after it. 1 found.
    static int GetField(const CString& line, int position, const CString& key, CString& out, int check);
    static int GetFieldDouble(const CString& line, int position, const CString& key, double& out, int check);
    static int GetFieldInt(const CString& line, int position, const CString& key, int& out, int check);

    // An angle in decimal degrees as a record writes it in the project's
    // angle unit; precision -1 the default (1 decimal of a second).
    CString FormatAngle(double degrees, int precision) const;
    // The inverse of FormatAngle: decimal degrees.
    double ParseAngle(double value) const;

    // "MO": direction reference, length unit code, angle unit code, scale
    // factor (ratio), curvature and refraction flag.
    void WriteModeRecord(int direction, int lengthUnit, int angleUnit, double scale, int correction);
    // "JB" with the project name and the current date and time; with the
    // flag 1 a note naming the program first.
    void WriteJobHeader(int withProductNote);
    // "SP": the point's name, northing, easting, elevation (job units) and
    // description.
    void WriteStorePoint(const Pnt& pnt);
    // "AP", as SP, for a point whose coordinates were adjusted.
    void WriteAdjustedPoint(Pnt pnt);
    void WriteDeletePoint(const CString& name);
    // "LS" when a height changed by more than 0.0001 (job units) or force.
    void WriteHeights(double instrumentHeight, double targetHeight, int force);
    // A note line ("--" and the text).
    void WriteNote(const CString& text);
    void WriteNoteText(const CString& text) { WriteNote(text); }
    // "SC" and its notes, only for a complete scan.
    void WriteScan(const CScanParameters& scan);
    // "CS": the coordinate system's group and key.
    void WriteCoordSystem(const CString& group, const CString& name);
    // "VA": the vertical adjustment of the status record and the geoid.
    void WriteVerticalAdjustment(const TscStat* status, const CString& geoid);

    // Makes path the log's file and reads it through: mode 1 restores the
    // state the log records without storing points, 2 stores the logged
    // points keeping those that exist, 3 stores them overwriting. 1 when the
    // file opened (it is created when missing); else 0 and no file.
    int OpenAndProcess(const CString& path, int mode);
    // Reads the whole log in mode 1, 2 or 3 into the project, in mode 5 into
    // the raw-data editor, or in mode 7 into the QVR33 file output: 1 when it
    // was read; 0 when it cannot be opened (nor the output created) or for
    // another mode.
    int ProcessFile(int mode, const CString& output, int reportKind);
    // Reads the open log again from its start into the project.
    int Reprocess();
    // Writes the QVR33 record of one raw line to the export file that
    // ProcessFile holds open in mode 7 (the header and job records before the
    // first line of a run); a line without every field its record needs
    // writes nothing. 1.
    int ConvertLineToQvr33(const CString& line);

    // What the last reading left behind.
    CString GetLastPointName() const { return m_lastPointName; }
    const Pnt& GetOccupiedPoint() const { return m_occupied; }
    const Pnt& GetBacksightPoint() const { return m_backsight; }
    double GetLastInstrumentHeight() const { return m_lastHI; }
    double GetLastTargetHeight() const { return m_lastHR; }
    // Record lines the last reading could not take and passed over.
    int GetSkippedLines() const { return m_skipped; }
    // The point store points go to; null: the open project's.
    void SetPointStore(CSvPnts* store) { m_store = store; }
    // The editor that a reading in mode 5 hands every line to.
    void SetRawEditor(CRawToolbar* editor) { m_editor = editor; }

    // Blowfish key of the enciphered form.
    static constexpr const char* kCipherKey = "Pumpkins";

private:
    int InterpretLine(const CString& line);
    CSvPnts* PointStore() const;
    CString ProjectName() const;
    static CString DateText();
    static CString TimeText();

    FILE* m_file = nullptr;
    CString m_path;
    int m_storing = 0;
    int m_overwrite = 0;
    int m_enciphered = 0;
    std::unique_ptr<CBlowfish> m_cipher;
    Pnt m_occupied;
    Pnt m_backsight;
    double m_lastHI = UNSET_VALUE;
    double m_lastHR = UNSET_VALUE;
    int m_timeStamp = 0;
    int m_epRecord = 1;
    CString m_lastPointName;
    int m_autoFlush = 1;
    int m_skipped = 0;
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
    } m_qvr;
};
