// The ASCII coordinate import: reads a text file of points, one a line, and
// stores each as if keyed in, through the point store and the raw-data log.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "core/codepage.h"
#include "ui/CEditEx.h"

class CSetupManager;
class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class Pnt;

class CDlgImportXYZ : public CXGDialog {
    DECLARE_DYNAMIC(CDlgImportXYZ)
public:
    enum { IDD = 3341 };
    enum : int {
        IDC_IX_ROLE = 2779,
        IDC_IX_DELIMITER = 2649,
        IDC_IX_FILE = 2648,
        IDC_IX_FORMAT = 2650,
        IDC_IX_OVERWRITE = 1383,
        IDC_IX_RAW = 1402,
        IDC_IX_BROWSE = 1384,
        IDC_IX_ANGLES = 2651,
    };
    // Characters of a line read at once.
    static constexpr int kMaxLine = 999;

    explicit CDlgImportXYZ(CWnd* pParent = nullptr);
    ~CDlgImportXYZ() override;

    void SetFolder(const CString& folder) { m_strFolder = folder; }
    CString GetFolder() const { return m_strFolder; }

    // Reads m_strPath in layout m_nFormat (0 name line and 12 fields,
    // 1 12 fields, 2 name line and 5 fields with a "code:note" rest, 3 that
    // without a name line); the number of points stored, 0 when the file
    // cannot be opened. An empty field is missing; a line without a name,
    // or without a northing and an easting (nor a geodetic position), is
    // asked about by its line number in the file.
    int ImportFile();
    // Where an import stores: the point store (its point group bound to
    // the point table), the raw-data log (null: none), the job's units
    // (null: coordinate order 1, heights as read) and the setup manager
    // that is handed the next point name (null: none).
    struct Target {
        CSvPnts* store = nullptr;
        CTDSRaw* raw = nullptr;
        CSurveyUtility* utility = nullptr;
        CSetupManager* setup = nullptr;
    };
    // The open project's.
    static Target ProjectTarget();
    // The import into that target: the number of points stored, and so
    // written to the point table (and with the raw-record flag to the log).
    int ImportFile(const Target& target);
    // After ImportFile: lines passed over, and 1 when the import ended
    // before the end of the file.
    int GetSkippedLines() const { return m_nSkipped; }
    // After ImportFile: points stored with a text cut to what the point
    // table holds.
    int GetCutPoints() const { return m_nCut; }
    int GetEndedEarly() const { return m_bEndedEarly; }
    // After ImportFile: the file's numbers of the lines passed over, in
    // order.
    const std::vector<int>& GetSkippedLineNumbers() const { return m_skippedLines; }
    // After ImportFile: 1 when the columns were read as the file's header
    // line named them rather than in the layout's order.
    int GetHeaderUsed() const { return m_bHeaderUsed; }
    // What the last import did with two columns the header named as one
    // kind (one line each), for the closing message.
    const CString& GetTwinColumnsText() const { return m_strTwinColumns; }
    // After ImportFile: what the surveyor is told beyond the count (a file
    // that is not text, a write that failed and what it left out); empty
    // when nothing went wrong.
    CString GetFailureText() const { return m_strFailure; }
    // A file whose first bytes are not text (a NUL byte, or control
    // characters beyond one in a hundred): an import of it is refused at
    // once instead of asking about every line.
    static bool LooksLikeText(const std::string& head);
    // What the first bytes of a file are (kv::text_kind), and binary as
    // well for text that LooksLikeText refuses.
    static kv::TextKind KindOfText(const std::string& head, bool whole = true);
    // A line of two or more of the ASCII export's column titles (blanks
    // and letter case aside): the header line the export writes.
    static bool IsHeaderLine(const std::string& bytes, wchar_t delimiter, kv::TextKind kind = kv::TextKind::utf8);
    // The same, giving for each column of the header what it holds: 0 the
    // name, 1 northing, 2 easting, 3 elevation, 4 description, 5 note, 6
    // latitude, 7 longitude, 8 ellipsoid height, 9 to 11 the deviations
    // (north, east, vertical); -1 a column the import has no use for.
    // Besides the export's titles the common ones of other programs are
    // read (PtID, Name, N, North, E, East, Z, Elev, Code, Desc and the
    // like); a column named X or Y is kAxisX or kAxisY until the axes are
    // settled (ResolveAxes). A header naming northing or easting beside X
    // or Y is none.
    static constexpr int kAxisX = 100, kAxisY = 101;
    static bool HeaderColumns(const std::string& bytes, wchar_t delimiter, kv::TextKind kind,
                              std::vector<int>& columns);
    static bool HeaderNamesAxes(const std::vector<int>& columns);
    // X and Y as the northing and the easting: yIsEasting as geodetic grids
    // name them, else X the easting.
    static void ResolveAxes(std::vector<int>& columns, bool yIsEasting);
    // Whether the header's columns are where the layout reads them (with
    // the job's coordinate order).
    static bool HeaderAgrees(const std::vector<int>& columns, int format, int order);
    // One physical line of the file, its line end removed; longer than max
    // characters: overlong (the rest is read and dropped, so it stays one
    // line). bytes: what was read of the file, line end included. False at
    // the end of the file.
    static bool ReadFileLine(FILE* file, std::string& line, size_t max, bool& overlong, long& bytes);
    enum class LineResult { Blank, Bad, Point };
    // One line in layout format with its delimiter; order 1
    // reads northing before easting; angles is how latitude and longitude
    // are written, as the ASCII export writes them (0 decimal degrees, 1
    // packed DDD.MMSS). A comma-delimited field in double quotes, as the
    // export writes a value holding a comma or a quote, is read without
    // them. Point: pnt holds the name, place (job units; unset when
    // missing), code and note, geo the geodetic values of the twelve-field
    // layouts (latitude and longitude in decimal degrees, ellipsoid height
    // and the three deviations in job units; unset when missing). Bad: the
    // line is to be asked about (no name, a field that is not a number, an
    // angle that is not one, no place), and why gets the string id of the
    // reason told with the question (and *whyText the reason as told). A
    // number field is read whole (kv::number::Read) or refuses its line: a
    // text in the elevation's place is the description only when it is not
    // written as a number (MeantAsNumber). A name wider than the point
    // table's name field refuses its line (cut, it could name another
    // point), as does one holding a character the project's files cannot
    // hold in a point name (kv::filetext::PointNameRefused), as key-in
    // refuses it. kind: the file's, as KindOfText tells it (kv::decode_text
    // reads the line). cut: set when a text of the line was longer than the
    // point record holds and was cut. columns: what each column holds, as a
    // header line named them (HeaderColumns); null: the layout's order.
    static LineResult ParseLine(const std::string& bytes, int format, wchar_t delimiter, int order, Pnt& pnt,
                                double geo[6], UINT* why = nullptr, int angles = 0,
                                kv::TextKind kind = kv::TextKind::utf8, bool* cut = nullptr,
                                CString* whyText = nullptr, const std::vector<int>* columns = nullptr);
    // The closing message's line naming the lines passed over (the first
    // ones of many, and how many more).
    static CString SkippedLinesText(const std::vector<int>& lines);
    // The reason of string id why, formatted with text.
    static CString Reason(UINT why, const CString& text = CString());
    // Puts a blank between two adjacent commas, so an empty field survives
    // the splitting as a single blank.
    static CString KeepEmptyFields(const CString& line);
    // The whole field reads as a number (kv::number::Read).
    static int IsNumber(const CString& field);
    // The field is written as a number is (its first character a digit, a
    // sign, a point or a comma), so that one that does not read is a number
    // mistyped, not a text.
    static bool MeantAsNumber(const CString& field);

    CString m_strPath;
    int m_nFormat = 3;
    wchar_t m_delimiter = L',';
    int m_nOverwrite = 0;
    int m_nRawRecord = 1;
    int m_nRole = 6;
    // Latitudes and longitudes: 0 decimal degrees, 1 packed DDD.MMSS; the
    // dialog starts on the ASCII export's choice.
    int m_nAngles = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    // Tells the line's number and why it cannot be imported; 1 goes on with
    // the next line, 0 ends the import. The surveyor may ask for every
    // further such line to be skipped without a question.
    int AskSkipLine(int lineNumber, const CString& reason);
    // A header line whose columns are not where the layout reads them:
    // asks whether to read them as the header names them (1) or in the
    // layout's order (0).
    int AskHeader(const std::vector<int>& columns, const std::string& bytes, kv::TextKind kind, int order);
    // Whether the header's Y is the easting (1) or its X (0).
    int AskAxes(const std::vector<int>& columns, const std::string& bytes, kv::TextKind kind);
    // Two columns the header names as one kind: a second description is
    // read as the note where no column is the note; otherwise the surveyor
    // chooses the one read, told which column the choice leaves out. What
    // was done goes to the closing message. false: the surveyor stopped.
    bool ResolveTwinColumns(std::vector<int>& columns, const std::string& bytes, kv::TextKind kind);
    // Northing, easting and elevation (job unit) of a geodetic line (latitude
    // and longitude in degrees, ellipsoidal height in the job unit) through
    // the project's coordinate system; false when it cannot be converted.
    bool PlaceGeodetic(Pnt& pnt, const double geo[6]);
    // The time of day as hhmmss.
    static double TimeOfDay();

    CComboEx m_role;
    CComboEx m_delimiterCombo;
    CComboEx m_format;
    CComboEx m_anglesCombo;
    CEditEx m_file;
    CString m_strFolder;
    int m_nSkipped = 0;
    int m_nCut = 0;
    int m_bEndedEarly = 0;
    int m_bSkipAll = 0;
    int m_bHeaderUsed = 0;
    // What ResolveTwinColumns did, for the closing message.
    CString m_strTwinColumns;
    std::vector<int> m_skippedLines;
    CString m_strFailure;
    // The project's coordinate system for geodetic lines: 0 not loaded yet,
    // 1 usable, -1 not.
    int m_geodeticState = 0;
};
