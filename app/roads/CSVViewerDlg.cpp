/*
 * Reads a separated text file whole, splits it into lines and fields, and shows them in a
 * read-only grid. SetFile has to come first, because OnInitDialog runs MeasureFile, which keeps
 * the lines in m_lines and sets the row and column counts, and then FillTable, which writes the
 * cells and sizes the columns. Both passes split lines through SplitFields, so the counted columns
 * and the filled cells follow the same quoting and blank rules. The parsing helpers are static and
 * touch no dialog state. OnPaint places the grid when the layout is marked dirty.
 */
#include "app/roads/CSVViewerDlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/mainframe/Prompt.h"
#include "app/roads/RoadDialogAids.h"
#include "core/codepage.h"
#include "core/files.h"
#include "framework/CDC.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_VIEWER_TITLE = 20829;
constexpr UINT IDS_OPEN_TITLE = 20826, IDS_OPEN_FAILED = 20827;
constexpr UINT IDS_CLOSE = 26296;
constexpr int kNoticeImage = 594, kNoticeImageDisabled = 628;
// Widest number of decimals re-printed.
constexpr int kMaxDecimals = 15;

bool is_line_end(wchar_t c) { return c == L'\n' || c == L'\r'; }

}  // namespace

IMPLEMENT_DYNAMIC(CCSVViewerDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCSVViewerDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCSVViewerDlg::CCSVViewerDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CCSVViewerDlg::~CCSVViewerDlg() = default;

// Only stores the settings and the title; the file is not opened until MeasureFile. A negative
// fixedRows becomes 0, while a negative decimals is kept because FormatNumber takes it as "leave
// the text alone".
void CCSVViewerDlg::SetFile(const CString& path, wchar_t separator, int fixedRows, int decimals)
{
    m_strPath = path;
    m_separator = separator;
    m_nFixedRows = std::max(fixedRows, 0);
    m_nDecimals = decimals;
    // The name after the last folder separator of either kind.
    const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    // ReverseFind gives -1 when a separator is absent, so the larger index wins: "C:\jobs/cut.csv"
    // yields "cut.csv", and a bare name is kept whole.
    m_strFileName = cut >= 0 ? path.Mid(cut + 1) : path;
    CString title;
    // The string resource is the format here, so it has to hold exactly one %s for the file name.
    title.Format(CString(CLoadStr(IDS_VIEWER_TITLE)), m_strFileName.GetString());
    SetTitle(title);
}

// With a comma, "a,,b" gives "a", " " and "b", while "a,b," gives only "a" and "b". With a blank
// as separator, "a  b" gives "a" and "b", since the empty piece between the blanks is skipped.
std::vector<CString> CCSVViewerDlg::SplitFields(const CString& line, wchar_t separator)
{
    std::vector<CString> fields;
    const std::wstring_view text(line.GetString(), static_cast<std::size_t>(line.GetLength()));
    if (text.empty() || is_line_end(text.front()))
        return fields;
    // Every separator ends a field; an empty field, a leading one included,
    // reads as a single blank. What follows the last separator is a field
    // only when it is not empty; with a blank as separator, runs of blanks
    // part two fields.
    std::wstring_view rest = text;
    while (!rest.empty() && is_line_end(rest.back()))
        rest.remove_suffix(1);
    std::size_t start = 0;
    while (start <= rest.size()) {
        // A quoted field runs to its closing quote, a doubled quote inside
        // it standing for one: the separator in it is text.
        if (start < rest.size() && rest[start] == L'"') {
            std::wstring quoted;
            std::size_t at = start + 1;
            for (; at < rest.size(); ++at) {
                if (rest[at] != L'"') {
                    quoted += rest[at];
                } else if (at + 1 < rest.size() && rest[at + 1] == L'"') {
                    quoted += L'"';
                    ++at;
                } else {
                    break;
                }
            }
            // The search starts at the closing quote, so a separator inside the quotes is not
            // found and text between the closing quote and the next separator is dropped. A quote
            // left open runs to the end of the line and makes the last field. For example, "a
            // ""b"", c",d gives a "b", c and then d.
            const std::size_t next = rest.find(separator, at);
            fields.emplace_back(quoted.empty() ? L" " : quoted.c_str());
            if (next == std::wstring_view::npos)
                break;
            start = next + 1;
            continue;
        }
        const std::size_t at = rest.find(separator, start);
        const std::size_t end = at == std::wstring_view::npos ? rest.size() : at;
        const std::wstring_view piece = rest.substr(start, end - start);
        if (at == std::wstring_view::npos) {
            if (!piece.empty())
                fields.emplace_back(std::wstring(piece).c_str());
            break;
        }
        if (!piece.empty())
            fields.emplace_back(std::wstring(piece).c_str());
        else if (separator != L' ')
            fields.emplace_back(L" ");
        start = at + 1;
    }
    return fields;
}

// The blank line test stands before the range tests, so such a line returns TRUE even for a
// negative k. For "a,b", k = 1 gives "b" and k = 2 returns FALSE.
BOOL CCSVViewerDlg::GetField(const CString& line, wchar_t separator, int k, CString& field)
{
    field.Empty();
    if (line.IsEmpty() || is_line_end(line[0]))
        return TRUE;
    if (k < 0)
        return FALSE;
    const std::vector<CString> fields = SplitFields(line, separator);
    if (static_cast<std::size_t>(k) >= fields.size())
        return FALSE;
    field = fields[static_cast<std::size_t>(k)];
    return TRUE;
}

int CCSVViewerDlg::CountFields(const CString& line, wchar_t separator)
{
    return static_cast<int>(SplitFields(line, separator).size());
}

// With decimals 3, "12.5" becomes "12.500" and "12 ft" becomes "12.000", since the text after the
// number is lost; "ft 12" stays as it is. An empty text prints as zero. Values that read as
// infinite also print as zero.
CString CCSVViewerDlg::FormatNumber(const CString& text, int decimals)
{
    if (decimals < 0)
        return text;
    if (!text.IsEmpty() && !std::wcschr(L"01234567890+-.", text[0]))
        return text;
    const std::string bytes = text.ToAnsi();
    double value = 0.0;
    // As "%lf" reads: a number at the start, 0 when none reads.
    if (std::sscanf(bytes.c_str(), "%lf", &value) != 1 || !std::isfinite(value))
        value = 0.0;
    // Large enough for any finite double in fixed form: 309 digits before the point, a sign, the
    // point and kMaxDecimals more come to 326 characters.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::min(decimals, kMaxDecimals));
    if (ec != std::errc())
        return text;
    return CString::FromUtf8(std::string(buffer, end));
}

std::vector<CString> CCSVViewerDlg::SplitLines(std::string_view bytes)
{
    // A sheet edited in the office may come back as UTF-8, with or without
    // its mark: the file is read as its bytes tell.
    const std::wstring text = kv::decode_text(bytes, kv::text_kind(bytes));
    std::vector<CString> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line feed at the very end opens no further line: "a\n" gives one line, "a\n\n" gives
        // "a" and an empty one. Just one carriage return is dropped per line.
        std::size_t end = text.find(L'\n', start);
        const std::size_t next = end == std::wstring::npos ? text.size() : end + 1;
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        lines.emplace_back(std::wstring(line));
        start = next;
    }
    return lines;
}

int CCSVViewerDlg::MeasureFile()
{
    // Cleared before anything can fail, so a failed read leaves zero counts and not those of an
    // earlier file.
    m_lines.clear();
    m_nLines = 0;
    m_nColumns = 0;
    const std::string path = kv::resolve_path(m_strPath.GetString());
    std::error_code ec;
    // Tested separately because on some platforms a stream can be opened on a directory.
    if (path.empty() || std::filesystem::is_directory(path, ec))
        return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxFileBytes))
        return 0;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was really read, in case the file got shorter after its size was taken. An empty
    // file still returns 1, with no lines.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    m_lines = SplitLines(bytes);
    m_nLines = static_cast<int>(m_lines.size());
    for (const CString& line : m_lines)
        m_nColumns = std::max(m_nColumns, CountFields(line, m_separator));
    m_nColumns = std::min(m_nColumns, kMaxColumns);
    return 1;
}

// Needs the lines and counts of a MeasureFile call, and does nothing until the grid has a window.
// Rows with fewer fields than the widest leave their remaining cells unset.
void CCSVViewerDlg::FillTable()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(m_nLines);
    m_grid.SetColumnCount(m_nColumns);
    // A file shorter than the requested header has all its lines as header rows, never more than
    // exist.
    m_grid.SetFixedRowCount(std::min(m_nFixedRows, m_nLines));
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(FALSE);
    m_grid.EnableSelection(FALSE);
    std::vector<int> widths(static_cast<std::size_t>(m_nColumns), 0);
    // Measured as the grid draws them, in its own device context.
    CClientDC dc(&m_grid);
    for (int row = 0; row < m_nLines; ++row) {
        const std::vector<CString> fields = SplitFields(m_lines[static_cast<std::size_t>(row)], m_separator);
        const int count = std::min(static_cast<int>(fields.size()), m_nColumns);
        for (int col = 0; col < count; ++col) {
            const CString text = FormatNumber(fields[static_cast<std::size_t>(col)], m_nDecimals);
            m_grid.SetItemText(row, col, text);
            // Tracks the widest printed text per column, measured after FormatNumber because added
            // decimals widen it. The scaled margin is added once, when the widths are set.
            int& w = widths[static_cast<std::size_t>(col)];
            w = std::max(w, static_cast<int>(dc.GetTextExtent(text).cx));
        }
    }
    for (int col = 0; col < m_nColumns; ++col)
        m_grid.SetColumnWidth(col, widths[static_cast<std::size_t>(col)] + roads::sx(12));
    m_grid.Refresh();
}

BOOL CCSVViewerDlg::OnInitDialog()
{
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(IDS_CLOSE)));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    if (!MeasureFile()) {
        CPrompt prompt{CString(CLoadStr(IDS_OPEN_TITLE))};
        prompt.ShowNotice(CString(CLoadStr(IDS_OPEN_FAILED)) + m_strFileName + L"'", CString(), nullptr, kNoticeImage,
                          kNoticeImageDisabled);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillTable();
    // The grid has its cells by now, so the text is released, while the counts stay for
    // GetLineCount and GetColumnCount. Another FillTable would index m_lines by those counts and
    // so needs MeasureFile first.
    m_lines.clear();
    m_lines.shrink_to_fit();
    return TRUE;
}

void CCSVViewerDlg::OnPaint()
{
    if (m_bLayoutDirty && m_hWnd && m_grid.m_hWnd) {
        CRect r;
        GetClientRect(&r);
        LayoutFrame(r);
        // The size is held to at least one pixel each way, since a very small client area would
        // otherwise give a negative width or height.
        m_grid.MoveWindow(r.left + 2, r.top + 1, std::max(r.Width() - 4, 1), std::max(r.Height() - 2, 1), TRUE);
        m_bLayoutDirty = 0;
    }
    CXGDialog::OnPaint();
}
