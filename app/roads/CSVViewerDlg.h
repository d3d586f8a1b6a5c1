// The CSV viewer: a separated text file (a cut sheet) shown read-only as a
// table, its leading lines as header rows, numbers optionally re-printed
// with a fixed number of decimals.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "kits/CGridCtrl.h"

class CCSVViewerDlg : public CXGDialog {
    DECLARE_DYNAMIC(CCSVViewerDlg)
public:
    enum { IDD = 2627 };
    enum : int { IDC_CSV_GRID = 1150 };
    // Files larger than this are not shown (bytes).
    static constexpr long long kMaxFileBytes = 64ll << 20;
    // Columns beyond this many are not shown.
    static constexpr int kMaxColumns = 1024;

    explicit CCSVViewerDlg(CWnd* parent = nullptr);
    ~CCSVViewerDlg() override;

    // path: the file; separator: the field separator; fixedRows: leading
    // lines shown as header rows; decimals: 0 or more re-prints numeric cells
    // with that many decimals, -1 leaves them as read. Before the run.
    void SetFile(const CString& path, wchar_t separator, int fixedRows, int decimals);
    CString GetPath() const { return m_strPath; }
    CString GetFileName() const { return m_strFileName; }
    int GetLineCount() const { return m_nLines; }
    int GetColumnCount() const { return m_nColumns; }
    CGridCtrl& GetGrid() { return m_grid; }

    // Field k (from 0) of a line: an empty field reads as one blank; a blank
    // line gives an empty text for every k. Quotes have no meaning. false
    // (field emptied) when the line has no field k.
    static BOOL GetField(const CString& line, wchar_t separator, int k, CString& field);
    // The fields of a line, as GetField takes them; none for a blank line.
    static std::vector<CString> SplitFields(const CString& line, wchar_t separator);
    // How many fields GetField finds in the line (0 for a blank line).
    static int CountFields(const CString& line, wchar_t separator);
    // The text re-printed with decimals when it is empty or starts like a
    // number ("0123456789+-."); other texts, and any text with decimals -1,
    // stay as they are.
    static CString FormatNumber(const CString& text, int decimals);
    // The lines of a file's bytes (Windows-1252): split at line feeds, the
    // carriage return of a CRLF line end dropped; a last line without its
    // line end counts.
    static std::vector<CString> SplitLines(std::string_view bytes);

    // Reads the file and counts its lines and columns; 0 when it cannot be
    // opened (or is larger than kMaxFileBytes).
    int MeasureFile();
    // Fills the grid with the lines measured.
    void FillTable();

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CGridCtrl m_grid;
    CString m_strPath;
    CString m_strFileName;
    wchar_t m_separator = L',';
    int m_nFixedRows = 0;
    int m_nDecimals = -1;
    int m_nLines = 0;
    int m_nColumns = 0;
    std::vector<CString> m_lines;
};
