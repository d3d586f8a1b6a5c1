// The ASCII coordinate import.
#include "app/points/DlgImportXYZ.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "app/core/FileTexts.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutSpec.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/RawRecord.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "compute/fcode.h"
#include "compute/number_text.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "framework/DDX.h"
#include "kits/CProgressWnd.h"
#include "os/registry.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kTitle = 21401;
constexpr UINT kOkCaption = 21409;
constexpr UINT kLayouts[] = {21402, 21403, 21404, 21405};
constexpr UINT kDelimiters[] = {21406, 21407};
// The angle formats in the export's order: decimal degrees, packed degrees.
constexpr UINT kAngleFormats[] = {16061, 29450};
constexpr UINT kStoredCount = 22006;
constexpr UINT kLinesSkipped = 21935;
constexpr UINT kEndedEarly = 21936;
constexpr UINT kSkipQuestion = 25110;
constexpr UINT kSkipTitle = 25111;
constexpr UINT kWhyTooLong = 25112;
constexpr UINT kWhyFewFields = 25113;
constexpr UINT kWhyNotANumber = 25114;
constexpr UINT kWhyNoName = 25115;
constexpr UINT kWhyNoPlace = 25116;
constexpr UINT kWhyNameUsed = 25117;
constexpr UINT kWhyNotStored = 25118;
constexpr UINT kImportingFile = 30300;
constexpr UINT kWhyNotConverted = 25124;
constexpr UINT kWhyNotAnAngle = 37161;
constexpr UINT kStopped = 37143;
constexpr UINT kNotText = 37144;
constexpr UINT kSkipAllCaption = 37145;
constexpr UINT kHeldInLog = 37146, kHeldInLogOne = 37664;
constexpr UINT kNotInTable = 37151, kNotInTableOne = 37663;
constexpr UINT kInLogOfThem = 37581, kInLogOfThemOne = 37672;
constexpr UINT kUtf16 = 37582;
constexpr UINT kUtf32 = 37640;
constexpr UINT kWhyNameTooWide = 37641;
constexpr UINT kWhyNotStorable = 37642;
constexpr UINT kStoredOne = 37643;
constexpr UINT kLineSkipped = 37644;
constexpr UINT kTextsCut = 37645;
constexpr UINT kTextCut = 37646;
constexpr UINT kFolderNotOpened = 37629;
constexpr UINT kNotOnTheCard = 37622, kNotOnTheCardOne = 37666;
constexpr UINT kWhyDecimalComma = 29410;
constexpr UINT kWhyNotNumber = 29411;
constexpr UINT kWhyTooLarge = 29412;
constexpr UINT kWhyNameRefused = 29413;
constexpr UINT kWordNorthing = 29420, kWordEasting = 29421, kWordElevation = 29422, kWordLatitude = 29423,
               kWordLongitude = 29424, kWordHeight = 29425, kWordDeviation = 29426;
// The word for the field at each layout position that holds a number (the
// three deviations share the last).
constexpr UINT kFieldWords[10] = {0, 0, 0, kWordElevation, 0, 0, kWordLatitude, kWordLongitude, kWordHeight,
                                  kWordDeviation};
constexpr UINT kSkippedLines = 29430, kSkippedLine = 29431, kAndMore = 29432;
// Line numbers named in the closing message; the rest are counted.
constexpr int kLinesNamed = 20;
constexpr UINT kHeaderQuestion = 29440;
constexpr UINT kHeaderUsed = 29441;
constexpr UINT kAxesQuestion = 31440;
constexpr UINT kTwinQuestion = 38150, kTwinRead = 38151, kTwinLeftOut = 38152, kTwinAsNote = 38153,
               kTwinStopped = 38154;
constexpr UINT kChooserTitle = 20428;
const int kRoles[] = {1, 2, 3, 8, 4, 5, 6, 7};

struct Field {
    CString text;
    int start;  // where it starts in the line
    bool quoted = false;
};

// Splits a line. At commas every comma ends a field: an empty one is a
// blank, so that it keeps its place, and a comma that ends the line starts
// none; a field in double quotes is read without them (a doubled quote is
// one), so it may hold commas. At blanks, runs of them count as one.
std::vector<Field> Fields(const CString& line, wchar_t delimiter)
{
    std::vector<Field> fields;
    const int n = line.GetLength();
    if (delimiter != L',') {
        for (int i = 0; i < n;) {
            while (i < n && line[i] == delimiter)
                ++i;
            const int start = i;
            while (i < n && line[i] != delimiter)
                ++i;
            if (i > start)
                fields.push_back({line.Mid(start, i - start), start});
        }
        return fields;
    }
    for (int i = 0;;) {
        Field field{CString(), i};
        int k = i;
        while (k < n && line[k] == L' ')
            ++k;
        if (k < n && line[k] == L'"') {
            field.quoted = true;
            for (++k; k < n; ++k) {
                if (line[k] == L'"') {
                    if (k + 1 < n && line[k + 1] == L'"') {
                        field.text += L'"';
                        ++k;
                        continue;
                    }
                    ++k;
                    break;
                }
                field.text += line[k];
            }
            for (; k < n && line[k] != L','; ++k)
                field.text += line[k];
            i = k;
        } else {
            const int comma = line.Find(L',', i);
            i = comma < 0 ? n : comma;
            field.text = line.Mid(field.start, i - field.start);
        }
        if (field.text.IsEmpty())
            field.text = L" ";
        fields.push_back(field);
        if (i + 1 >= n)
            break;
        ++i;
    }
    return fields;
}

// The surveyor's last layout, delimiter and angle format, kept for the next
// import: most files of a job come from one source.
constexpr const wchar_t* kChoicesKey = L"SOFTWARE\\Norvane Software, Inc.\\Kestrova\\ASCII Import";
constexpr const wchar_t* kChoiceNames[] = {L"Layout", L"Delimiter", L"Angles"};
constexpr DWORD kChoiceLimits[] = {4, 2, 2};

// The remembered choice of index i; -1 when none is kept or it is out of
// its range.
int RememberedChoice(int i)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kChoicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD value = 0, type = 0, size = sizeof value;
    const bool read = RegQueryValueEx(key, kChoiceNames[i], nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD && size == sizeof value;
    RegCloseKey(key);
    return read && value < kChoiceLimits[i] ? static_cast<int>(value) : -1;
}

void RememberChoices(const int values[3])
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kChoicesKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    for (int i = 0; i < 3; ++i) {
        const DWORD value = static_cast<DWORD>(values[i]);
        RegSetValueEx(key, kChoiceNames[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    RegCloseKey(key);
}

// The export's column titles, blanks left out and compared without case:
// the blank-delimited export writes them so.
CString TitleKey(CString text)
{
    text.Remove(L' ');
    text.Remove(L'\t');
    text.MakeUpper();
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgImportXYZ, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgImportXYZ, CXGDialog)
ON_BN_CLICKED(CDlgImportXYZ::IDC_IX_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDlgImportXYZ::CDlgImportXYZ(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CDlgImportXYZ::~CDlgImportXYZ() = default;

CString CDlgImportXYZ::KeepEmptyFields(const CString& line)
{
    if (line.Find(L",,") < 0)
        return line;
    CString out = line;
    for (int i = out.GetLength() - 1; i >= 1; --i)
        if (out[i] == L',' && out[i - 1] == L',')
            out.Insert(i, L' ');
    return out;
}

int CDlgImportXYZ::IsNumber(const CString& field)
{
    double value = 0.0;
    return kv::number::Read(field.str(), &value) == kv::number::Refusal::Ok ? 1 : 0;
}

bool CDlgImportXYZ::MeantAsNumber(const CString& field)
{
    // A surveyor's number starts so; a description rarely does, and one
    // that does is refused with a word rather than stored as the text of a
    // number whose elevation became 0.
    for (const wchar_t c : field.str()) {
        if (c == L' ' || c == L'\t')
            continue;
        return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.' || c == L',';
    }
    return false;
}

void CDlgImportXYZ::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IX_ROLE, m_role);
    DDX_Control(pDX, IDC_IX_DELIMITER, m_delimiterCombo);
    DDX_Control(pDX, IDC_IX_FORMAT, m_format);
    DDX_Control(pDX, IDC_IX_ANGLES, m_anglesCombo);
    DDX_Control(pDX, IDC_IX_FILE, m_file);
    DDX_Text(pDX, IDC_IX_FILE, m_strPath);
    DDX_Check(pDX, IDC_IX_OVERWRITE, m_nOverwrite);
    DDX_Check(pDX, IDC_IX_RAW, m_nRawRecord);
}

BOOL CDlgImportXYZ::OnInitDialog()
{
    SetOkButton(CString(CLoadStr(kOkCaption)));
    CXGDialog::OnInitDialog();
    SetTitle(CString(CLoadStr(kTitle)));
    SetHelpFile(L"ascii_coordinate_file_import.htm");
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    for (int role : kRoles)
        m_role.AddItem(app ? app->GetPointRoleText(role) : CString(), static_cast<UINT>(role));
    m_role.SelectData(6);
    for (int i = 0; i < 2; ++i)
        m_delimiterCombo.AddItem(CString(CLoadStr(kDelimiters[i])), static_cast<UINT>(i));
    for (int i = 0; i < 4; ++i)
        m_format.AddItem(CString(CLoadStr(kLayouts[i])), static_cast<UINT>(i));
    // The last import's choices; the first one starts on what the ASCII
    // export writes.
    const int layout = RememberedChoice(0);
    const int delimiter = RememberedChoice(1);
    const int angles = RememberedChoice(2);
    if (layout >= 0)
        m_nFormat = layout;
    if (delimiter >= 0)
        m_delimiter = delimiter == 1 ? L' ' : L',';
    m_delimiterCombo.SelectData(m_delimiter == L' ' ? 1 : 0);
    m_format.SelectData(static_cast<UINT>(m_nFormat));
    if (angles >= 0) {
        m_nAngles = angles;
    } else if (CSettingsXML* settings = app ? app->GetSettingsXML() : nullptr) {
        if (CAsciiOutSpec* spec = settings->GetAsciiOutputSpec())
            m_nAngles = spec->GetAngularFormat() == 1 ? 1 : 0;
    }
    for (int i = 0; i < 2; ++i)
        m_anglesCombo.AddItem(CString(CLoadStr(kAngleFormats[i])), static_cast<UINT>(i));
    m_anglesCombo.SelectData(static_cast<UINT>(m_nAngles));
    m_nOverwrite = 0;
    m_nRawRecord = 1;
    m_file.SetReadOnly(TRUE);
    m_file.EnableWindow(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_strPath.IsEmpty() ? FALSE : TRUE);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgImportXYZ::OnBrowse()
{
    if (!UpdateData(TRUE))
        return;
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(kChooserTitle)));
    browse.SetFlags(34);
    browse.SetFilter(L"*.*,*.txt,*.asc,*.csv,*.xyz", L"All Files(*.*)|*.*| Text Files(*.txt)|*.txt| Text "
                                                     L"Files(*.asc)|*.asc| Text Files(*.csv)|*.csv| Text "
                                                     L"Files(*.xyz)|*.xyz||");
    browse.SetFolder(m_strFolder);
    if (browse.DoModal() != 1)
        return;
    m_strFolder = browse.GetFolder();
    m_strPath = browse.GetPathName();
    UpdateData(FALSE);
    const int end = m_strPath.GetLength();
    m_file.SetSel(end, end);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(TRUE);
}

void CDlgImportXYZ::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_format.GetSelData() >= 0)
        m_nFormat = m_format.GetSelData();
    m_delimiter = m_delimiterCombo.GetSelData() == 1 ? L' ' : L',';
    if (m_role.GetSelData() >= 0)
        m_nRole = m_role.GetSelData();
    if (m_anglesCombo.GetSelData() >= 0)
        m_nAngles = m_anglesCombo.GetSelData();
    const int choices[3] = {m_nFormat, m_delimiter == L' ' ? 1 : 0, m_nAngles};
    RememberChoices(choices);
    const int stored = ImportFile();
    CString text;
    text.Format(CLoadStr::ForCount(kStoredCount, kStoredOne, stored), stored);
    if (m_nCut > 0) {
        CString cut;
        cut.Format(CLoadStr::ForCount(kTextsCut, kTextCut, m_nCut), m_nCut, CCgPointDB::kDescWidth);
        text += L"\r\n" + cut;
    }
    if (m_nSkipped > 0) {
        CString skipped;
        skipped.Format(CLoadStr::ForCount(kLinesSkipped, kLineSkipped, m_nSkipped), m_nSkipped);
        text += L"\r\n" + skipped + L"\r\n" + SkippedLinesText(m_skippedLines);
    }
    if (m_bHeaderUsed)
        text += L"\r\n" + CString(CLoadStr(kHeaderUsed));
    if (!m_strTwinColumns.IsEmpty())
        text += L"\r\n" + m_strTwinColumns;
    // A failure says itself where the import stopped.
    if (!m_strFailure.IsEmpty())
        text += L"\r\n" + m_strFailure;
    else if (m_bEndedEarly)
        text += L"\r\n" + CString(CLoadStr(kEndedEarly));
    CPrompt prompt(GetAppTitle());
    prompt.ShowMessage(text);
    CXGDialog::OnOK();
}

CString CDlgImportXYZ::SkippedLinesText(const std::vector<int>& lines)
{
    if (lines.empty())
        return CString();
    // Enough to find them in the file; a file of thousands of bad lines is
    // counted, not listed.
    CString numbers;
    const int named = std::min<int>(kLinesNamed, static_cast<int>(lines.size()));
    for (int i = 0; i < named; ++i)
        numbers.AppendFormat(i == 0 ? L"%d" : L", %d", lines[static_cast<size_t>(i)]);
    if (named < static_cast<int>(lines.size())) {
        CString more;
        more.Format(CLoadStr(kAndMore), numbers.GetString(), static_cast<int>(lines.size()) - named);
        numbers = more;
    }
    CString text;
    text.Format(CLoadStr(lines.size() == 1 ? kSkippedLine : kSkippedLines), numbers.GetString());
    return text;
}

int CDlgImportXYZ::AskSkipLine(int lineNumber, const CString& reason)
{
    CString text;
    text.Format(CLoadStr(kSkipQuestion), lineNumber, reason.GetString());
    CPrompt prompt{CString(CLoadStr(kSkipTitle))};
    if (prompt.AskYesNo(text, 1, CString(CLoadStr(kSkipAllCaption))) != 1)
        return 0;
    m_bSkipAll = prompt.GetCheck();
    return 1;
}

namespace {

// The columns' titles as the export writes them, joined for a message.
CString ColumnTitles(const std::vector<int>& roles)
{
    CString out;
    for (const int role : roles) {
        if (!out.IsEmpty())
            out += L", ";
        out += role >= 0 ? CAsciiOutEngine::GetFieldName(role + 1) : CString(L"-");
    }
    return out;
}

}  // namespace

int CDlgImportXYZ::AskHeader(const std::vector<int>& columns, const std::string& bytes, kv::TextKind kind, int order)
{
    // What the layout would read in each of the header's columns.
    std::vector<int> layout;
    const int limit = m_nFormat == 0 || m_nFormat == 1 ? 12 : 5;
    for (int c = 0; c < static_cast<int>(columns.size()) && c < limit; ++c)
        layout.push_back(c == 1 || c == 2 ? ((c == 1) == (order == 1) ? 1 : 2) : c);
    CString header(kv::decode_text(bytes, kind));
    header.Trim();
    CString text;
    text.Format(CLoadStr(kHeaderQuestion), header.GetString(), ColumnTitles(layout).GetString());
    CPrompt prompt{CString(CLoadStr(kSkipTitle))};
    return prompt.AskYesNo(text, 1) == 1 ? 1 : 0;
}

bool CDlgImportXYZ::ReadFileLine(FILE* file, std::string& line, size_t max, bool& overlong, long& bytes)
{
    line.clear();
    overlong = false;
    bytes = 0;
    int ch = 0;
    bool any = false;
    // The import alone reads the stream: no lock for every character. A
    // line ends at LF, at CR LF and at a CR alone (the old Mac files), in
    // any mix.
    while ((ch = getc_unlocked(file)) != EOF) {
        any = true;
        ++bytes;
        if (ch == '\n')
            break;
        if (ch == '\r') {
            const int next = getc_unlocked(file);
            if (next == '\n')
                ++bytes;
            else if (next != EOF)
                ungetc(next, file);
            break;
        }
        if (line.size() < max)
            line.push_back(static_cast<char>(ch));
        else
            overlong = true;
    }
    return any;
}

namespace {

bool Blank(const CString& field)
{
    for (const wchar_t c : field.str())
        if (c != L' ' && c != L'\t')
            return false;
    return true;
}

}  // namespace

CString CDlgImportXYZ::Reason(UINT why, const CString& text)
{
    CString reason;
    reason.Format(CLoadStr(why), text.GetString());
    return reason;
}

CDlgImportXYZ::LineResult CDlgImportXYZ::ParseLine(const std::string& bytes, int format, wchar_t delimiter, int order,
                                                   Pnt& pnt, double geo[6], UINT* why, int angles, kv::TextKind kind,
                                                   bool* cut, CString* whyText, const std::vector<int>* columns)
{
    static_assert(Pnt::IDTXT_MAX >= CCgPointDB::kNameWidth, "a point record holds every name the table holds");
    const bool twelve = format == 0 || format == 1;
    const int limit = twelve ? 12 : 5;
    CString line(kv::decode_text(bytes, kind));
    if (cut)
        *cut = false;
    if (Blank(line))
        return LineResult::Blank;
    pnt = Pnt();
    std::fill(geo, geo + 6, UNSET_VALUE);
    bool badAngle = false;
    bool nameTooWide = false;
    // A text the point record cannot hold whole is cut, and said so.
    bool textCut = false;
    // The first field that does not read as the number it stands for: the
    // line is refused for it, never stored with part of it or with 0.
    UINT badNumber = 0;
    CString badField;
    // Every field keeps its place: an empty one between two commas is a
    // blank, which reads as missing, never as 0.
    const std::vector<Field> fields = Fields(line, delimiter);
    // A header that named the columns puts each where its layout position
    // is; a column it gave no use leaves nothing, and the description is
    // its own column, not the rest of the line (a note too, then).
    const int positions = columns ? (twelve ? 12 : 6) : limit;
    std::vector<Field> placed;
    if (columns) {
        placed.assign(static_cast<size_t>(positions), Field{CString(L" "), -1});
        for (size_t c = 0; c < fields.size() && c < columns->size(); ++c) {
            int role = (*columns)[c];
            if (role == 1 || role == 2)
                role = (role == 1) == (order == 1) ? 1 : 2;
            if (role >= 0 && role < positions)
                placed[static_cast<size_t>(role)] = Field{fields[c].text, -1};
        }
    }
    const std::vector<Field>& byPosition = columns ? placed : fields;
    auto readNumber = [&](const CString& token, int position, double& out, kv::number::Form form = {}) {
        double value = 0.0;
        kv::number::Refusal refusal = kv::number::Read(token.str(), &value, form);
        // A value the point record cannot hold (from 99999999 up it reads
        // there as no value at all) is too large, not missing.
        if (refusal == kv::number::Refusal::Ok && !defined(value))
            refusal = kv::number::Refusal::OutOfRange;
        if (refusal == kv::number::Refusal::Ok) {
            out = value;
            return true;
        }
        if (badNumber == 0) {
            const UINT word = position == 1 || position == 2 ? ((position == 1) == (order == 1) ? kWordNorthing
                                                                                              : kWordEasting)
                                                             : kFieldWords[std::min(position, 9)];
            badNumber = refusal == kv::number::Refusal::DecimalComma ? kWhyDecimalComma
                        : refusal == kv::number::Refusal::OutOfRange ? kWhyTooLarge
                                                                     : kWhyNotNumber;
            badField.Format(CLoadStr(badNumber), CString(CLoadStr(word)).GetString(),
                            CString(token).Trim().GetString());
        }
        return false;
    };
    int taken = 0;
    for (const Field& field : byPosition) {
        if (taken >= positions)
            break;
        const CString& token = field.text;
        int position = taken++;
        const bool blank = Blank(token);
        // The elevation's place holds text in lines without an elevation:
        // that is the description, but what is written as a number is one.
        if (position == 3 && !blank && !MeantAsNumber(token))
            position = 4;
        switch (position) {
        case 0: {
            CString name = CString(token).Trim();
            if (name.GetLength() > CCgPointDB::kNameWidth)
                nameTooWide = true;
            else
                pnt.SetIdTxt(name);
            break;
        }
        case 1:
        case 2: {
            const bool north = (position == 1) == (order == 1);
            if (!blank)
                readNumber(token, position, north ? pnt.northing : pnt.easting);
            break;
        }
        case 3:
            if (!blank && CString(token).Trim() != L".")
                readNumber(token, position, pnt.elevation);
            break;
        case 4:
            if (twelve || field.start < 0) {
                textCut = !pnt.SetDesc(CString(token).Trim()) || textCut;
            } else {
                CString rest = line.Mid(field.start);
                rest.Trim(L" \t");
                // A delimiter that ends the line ends an empty field, which
                // adds nothing to the description.
                while (!rest.IsEmpty() && rest[rest.GetLength() - 1] == delimiter && delimiter != L' ') {
                    rest = rest.Left(rest.GetLength() - 1);
                    rest.TrimRight(L" \t");
                }
                // Quoted fields are read without their quotes, as the
                // export writes a text that holds the delimiter.
                const auto at = static_cast<size_t>(&field - fields.data());
                const bool quoted = std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(at), fields.end(),
                                                [](const Field& f) { return f.quoted; });
                if (quoted) {
                    rest.Empty();
                    for (size_t f = at; f < fields.size(); ++f) {
                        if (f > at)
                            rest += delimiter;
                        rest += fields[f].quoted ? fields[f].text : CString(fields[f].text).Trim(L" \t");
                    }
                    rest.Trim(L" \t");
                }
                // The code and the note the export joins with a colon, each
                // whole; the text after the first colon is the note.
                const int colon = rest.Find(L':');
                if (colon >= 0) {
                    CString code = rest.Left(colon);
                    CString note = rest.Mid(colon + 1);
                    code.Trim(L" \t");
                    note.Trim(L" \t");
                    textCut = !pnt.SetDesc(code) || textCut;
                    textCut = !pnt.SetNote(note) || textCut;
                } else {
                    textCut = !pnt.SetDesc(rest) || textCut;
                }
                taken = limit;  // the rest of the line is used up
            }
            break;
        case 5:
            textCut = !pnt.SetNote(CString(token).Trim()) || textCut;
            break;
        case 6:
        case 7:
            // Other text in the geodetic columns is passed over, as it
            // always was; a number is read whole or refuses its line.
            if (blank || !MeantAsNumber(token))
                break;
            if (angles == 1) {
                // A packed angle read as decimal degrees lands miles away:
                // minutes or seconds of 60 or more say it is no packed angle.
                kv::number::Form packed;
                packed.exponent = false;
                double ignored = 0.0;
                if (readNumber(token, position, ignored, packed)) {
                    CString digits = CString(token).Trim();
                    if (digits[0] == L'+')
                        digits = digits.Mid(1);
                    badAngle = !CRawRecord::ReadPackedDms(digits, &geo[position - 6]) || badAngle;
                }
            } else {
                readNumber(token, position, geo[position - 6]);
            }
            break;
        default:
            if (position >= 8 && position <= 11 && !blank && MeantAsNumber(token))
                readNumber(token, position, geo[position - 6]);
            break;
        }
    }
    const bool hasGeodetic = defined(geo[0]) && defined(geo[1]) && defined(geo[2]);
    // A point needs its place: a northing and an easting, or a geodetic
    // position to be placed by.
    const bool hasPlace = defined(pnt.northing) && defined(pnt.easting);
    const int present = columns ? static_cast<int>(fields.size()) : taken;
    const CString refused = kv::filetext::PointNameRefused(pnt.GetIdTxt());
    UINT reason = 0;
    CString text;
    if (present < 3)
        reason = kWhyFewFields;
    else if (badNumber != 0)
        reason = badNumber;
    else if (nameTooWide)
        reason = kWhyNameTooWide, text.Format(L"%d", CCgPointDB::kNameWidth);
    else if (pnt.GetIdTxt().IsEmpty())
        reason = kWhyNoName;
    else if (!refused.IsEmpty())
        reason = kWhyNameRefused;
    else if (badAngle)
        reason = kWhyNotAnAngle;
    else if (!hasPlace && !hasGeodetic)
        reason = kWhyNoPlace;
    if (reason == 0) {
        if (cut)
            *cut = textCut;
        return LineResult::Point;
    }
    if (why)
        *why = reason;
    if (whyText) {
        if (reason == badNumber)
            *whyText = badField;
        else if (reason == kWhyNameRefused)
            whyText->Format(CLoadStr(kWhyNameRefused), pnt.GetIdTxt().GetString(),
                            kv::filetext::ListCharacters(refused).GetString());
        else
            *whyText = Reason(reason, text);
    }
    return LineResult::Bad;
}

CDlgImportXYZ::Target CDlgImportXYZ::ProjectTarget()
{
    Target target;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    target.store = doc ? doc->GetPointStore() : nullptr;
    target.raw = app ? app->GetRawFile() : nullptr;
    target.utility = app ? app->GetSurveyUtility() : nullptr;
    target.setup = app ? app->GetSetupManager() : nullptr;
    return target;
}

int CDlgImportXYZ::ImportFile() { return ImportFile(ProjectTarget()); }

kv::TextKind CDlgImportXYZ::KindOfText(const std::string& head, bool whole)
{
    const kv::TextKind kind = kv::text_kind(head, whole);
    if (kind != kv::TextKind::utf8 && kind != kv::TextKind::utf8_marked && kind != kv::TextKind::ansi)
        return kind;
    return LooksLikeText(head) ? kind : kv::TextKind::binary;
}

bool CDlgImportXYZ::IsHeaderLine(const std::string& bytes, wchar_t delimiter, kv::TextKind kind)
{
    std::vector<int> columns;
    return HeaderColumns(bytes, delimiter, kind, columns);
}

namespace {

// The names other programs give the columns (blanks left out, upper case)
// and what each holds, as HeaderColumns numbers them.
const struct {
    const wchar_t* title;
    int role;
} kCommonTitles[] = {
    {L"PT", 0},          {L"PTID", 0},     {L"PNT", 0},   {L"ID", 0},        {L"NAME", 0},      {L"POINTID", 0},
    {L"POINTNAME", 0},   {L"PTNO", 0},     {L"N", 1},     {L"NORTH", 1},     {L"E", 2},         {L"EAST", 2},
    {L"Z", 3},           {L"H", 3},        {L"ELEV", 3},  {L"DESC", 4},      {L"CODE", 4},      {L"X", CDlgImportXYZ::kAxisX},
    {L"Y", CDlgImportXYZ::kAxisY},
};

}  // namespace

bool CDlgImportXYZ::HeaderColumns(const std::string& bytes, wchar_t delimiter, kv::TextKind kind,
                                  std::vector<int>& columns)
{
    columns.clear();
    const CString line(kv::decode_text(bytes, kind));
    std::vector<CString> titles(CRawRecord::kTypeCount);
    for (int type = 1; type < CRawRecord::kTypeCount; ++type)
        titles[static_cast<size_t>(type)] = TitleKey(CAsciiOutEngine::GetFieldName(type));
    int named = 0;
    bool planNamed = false, axesNamed = false;
    for (const Field& field : Fields(line, delimiter)) {
        const CString key = TitleKey(field.text);
        if (key.IsEmpty()) {
            columns.push_back(-1);  // a blank column's empty title
            continue;
        }
        int role = -1;
        const auto found = std::find(titles.begin() + 1, titles.end(), key);
        if (found != titles.end()) {
            // The export's first twelve columns are the import's twelve
            // places in the same order; the others it has no use for.
            const int type = static_cast<int>(found - titles.begin());
            role = type <= 12 ? type - 1 : -1;
        } else {
            const auto common = std::find_if(std::begin(kCommonTitles), std::end(kCommonTitles),
                                             [&key](const auto& t) { return key == t.title; });
            if (common == std::end(kCommonTitles))
                return false;
            role = common->role;
        }
        planNamed = planNamed || role == 1 || role == 2;
        axesNamed = axesNamed || role == kAxisX || role == kAxisY;
        columns.push_back(role);
        ++named;
    }
    // Northing and easting beside an X or a Y say nothing certain of
    // either: no header.
    return named >= 2 && !(planNamed && axesNamed);
}

bool CDlgImportXYZ::HeaderNamesAxes(const std::vector<int>& columns)
{
    return std::find(columns.begin(), columns.end(), kAxisX) != columns.end() ||
           std::find(columns.begin(), columns.end(), kAxisY) != columns.end();
}

void CDlgImportXYZ::ResolveAxes(std::vector<int>& columns, bool yIsEasting)
{
    for (int& role : columns)
        if (role == kAxisX || role == kAxisY)
            role = (role == kAxisY) == yIsEasting ? 2 : 1;
}

int CDlgImportXYZ::AskAxes(const std::vector<int>& columns, const std::string& bytes, kv::TextKind kind)
{
    // Y before X is how geodetic grids write them (easting first).
    const auto y = std::find(columns.begin(), columns.end(), kAxisY);
    const auto x = std::find(columns.begin(), columns.end(), kAxisX);
    const int likely = y != columns.end() && (x == columns.end() || y < x) ? 1 : 0;
    CString header(kv::decode_text(bytes, kind));
    header.Trim();
    CString text;
    text.Format(CLoadStr(kAxesQuestion), header.GetString());
    CPrompt prompt{CString(CLoadStr(kSkipTitle))};
    return prompt.AskYesNo(text, likely) == 1 ? 1 : 0;
}

bool CDlgImportXYZ::ResolveTwinColumns(std::vector<int>& columns, const std::string& bytes, kv::TextKind kind)
{
    const CString line(kv::decode_text(bytes, kind));
    const std::vector<Field> fields = Fields(line, m_delimiter);
    auto title = [&](size_t c) { return c < fields.size() ? CString(fields[c].text).Trim() : CString(); };
    auto kindOf = [](int role) {
        CString word = CAsciiOutEngine::GetFieldName(role + 1);
        word.MakeLower();
        return word;
    };
    auto told = [this](const CString& line) {
        if (!m_strTwinColumns.IsEmpty())
            m_strTwinColumns += L"\r\n";
        m_strTwinColumns += line;
    };
    for (size_t first = 0; first < columns.size(); ++first) {
        for (size_t second = first + 1; second < columns.size() && columns[first] >= 0; ++second) {
            const int role = columns[first];
            if (columns[second] != role)
                continue;
            const int a = static_cast<int>(first) + 1, b = static_cast<int>(second) + 1;
            CString text;
            // A code and a description side by side: both are kept.
            if (role == 4 && std::find(columns.begin(), columns.end(), 5) == columns.end()) {
                columns[second] = 5;
                text.Format(CLoadStr(kTwinAsNote), title(second).GetString(), b, title(first).GetString(), a);
                told(text);
                continue;
            }
            text.Format(CLoadStr(kTwinQuestion), kindOf(role).GetString(), title(first).GetString(), a,
                        title(second).GetString(), b);
            CString readFirst, readSecond;
            readFirst.Format(CLoadStr(kTwinRead), title(first).GetString());
            readSecond.Format(CLoadStr(kTwinRead), title(second).GetString());
            CPrompt prompt{CString(CLoadStr(kSkipTitle))};
            prompt.SetOkButton(readFirst);
            prompt.SetExtraButton(readSecond);
            const int answer = prompt.AskThreeWay(text, 1);
            if (answer != 1 && answer != IDC_XG_EXTRA) {
                m_strFailure.Format(CLoadStr(kTwinStopped), kindOf(role).GetString());
                return false;
            }
            const size_t dropped = answer == 1 ? second : first;
            const size_t kept = answer == 1 ? first : second;
            columns[dropped] = -1;
            text.Format(CLoadStr(kTwinLeftOut), title(dropped).GetString(), static_cast<int>(dropped) + 1,
                        title(kept).GetString(), static_cast<int>(kept) + 1, kindOf(role).GetString());
            told(text);
        }
    }
    return true;
}

bool CDlgImportXYZ::HeaderAgrees(const std::vector<int>& columns, int format, int order)
{
    const int limit = format == 0 || format == 1 ? 12 : 5;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        int role = columns[static_cast<size_t>(c)];
        if (role < 0)
            continue;
        if (role == 1 || role == 2)
            role = (role == 1) == (order == 1) ? 1 : 2;
        if (c >= limit || role != c)
            return false;
    }
    return true;
}

bool CDlgImportXYZ::LooksLikeText(const std::string& head)
{
    size_t control = 0;
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        // Tabs, line ends, form feeds and the old end-of-file mark are a
        // text file's own.
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A)
            ++control;
    }
    return control * 100 <= head.size();
}

int CDlgImportXYZ::ImportFile(const Target& target)
{
    m_nSkipped = 0;
    m_nCut = 0;
    m_bEndedEarly = 0;
    m_bSkipAll = 0;
    m_bHeaderUsed = 0;
    m_strTwinColumns.Empty();
    m_skippedLines.clear();
    m_strFailure.Empty();
    CSvPnts* store = target.store;
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CTDSRaw* raw = target.raw;
    CSurveyUtility* utility = target.utility;
    CCgPointDBKV* table = group ? group->GetTable() : nullptr;
    if (!store || !group || !table)
        return 0;
    FILE* file = m_strPath.IsEmpty() ? nullptr : _wfopen(m_strPath, L"rb");
    if (!file)
        return 0;
    // The lines are read from a buffer of their own: the stream's default
    // one costs a system call every 4 KB.
    std::vector<char> buffer(size_t{1} << 16);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    kv::TextKind kind = kv::TextKind::utf8;
    {
        // A file that is not text would ask about every line it seems to
        // hold; it is refused before anything is stored. Most UTF-8 files
        // carry no mark: the text's own bytes tell it from the ANSI code
        // page.
        std::string head(static_cast<size_t>(std::clamp<long>(length, 0, 1 << 16)), '\0');
        head.resize(std::fread(head.data(), 1, head.size(), file));
        std::fseek(file, 0, SEEK_SET);
        kind = KindOfText(head, static_cast<long>(head.size()) >= length);
        if (kind == kv::TextKind::binary || kv::is_utf16(kind) || kv::is_utf32(kind)) {
            std::fclose(file);
            const UINT told = kv::is_utf16(kind) ? kUtf16 : kv::is_utf32(kind) ? kUtf32 : kNotText;
            m_strFailure.Format(CLoadStr(told), m_strPath.GetString());
            return 0;
        }
        // The mark is no part of the first point's name.
        if (kind == kv::TextKind::utf8_marked)
            std::fseek(file, 3, SEEK_SET);
    }
    // Without a mark each line is read as its own bytes tell (UTF-8 when
    // they are, else the ANSI code page): a file edited in two programs
    // loses no line's characters.
    if (kind != kv::TextKind::utf8_marked)
        kind = kv::TextKind::utf8;

    // A bulk run: the table holds its new records and the log spares the
    // storage a sync per record until the run ends.
    group->SetAutoFlush(0);
    const int rawWasOpen = raw && raw->IsOpen();
    // Which of the run's points reached the log is told by the records it
    // wrote: the run's records are written in the order they are given.
    const long long issuedBefore = raw ? raw->GetIssuedRecordCount() : 0;
    const long long writtenBefore = raw ? raw->GetWrittenRecordCount() : 0;
    const long long pendingBefore = raw ? raw->GetHeldBackCount() : 0;
    std::vector<long long> pointRecordEnds;
    // With time stamps on, the log dates the import once, not every point.
    const int timeStamp = raw ? raw->GetTimeStamp() : 0;
    if (raw) {
        if (!rawWasOpen)
            raw->Open(1);
        raw->SetAutoFlush(0);
        raw->WriteNote(L"Import Coordinate File: " + m_strPath);
        if (timeStamp) {
            raw->WriteJobHeader(0);
            raw->SetTimeStamp(0);
        }
    }
    // The window says what it is doing from its first paint on.
    CProgressWnd progress;
    CString importing;
    importing.Format(CLoadStr(kImportingFile), m_strPath.Mid(m_strPath.ReverseFind(L'/') + 1).GetString());
    progress.SetText(importing);
    progress.SetRange(0, length > 0 ? static_cast<int>(std::min<long>(length, 0x7FFFFFFF)) : 1, 1);
    progress.Create(nullptr, GetAppTitle(), FALSE, TRUE);

    const int order = utility ? utility->GetCoordinateOrder() : 1;
    std::string bytes;
    bool overlong = false;
    long got = 0;
    // The file's own line numbers, so the surveyor finds the line asked
    // about.
    int lineNumber = 0;
    // A header line that names the columns says where each is: where the
    // layout reads them it is passed over unasked; elsewhere the surveyor
    // is asked whether to read them as it names them, since a northing
    // read as an easting lands thousands of kilometres away.
    std::vector<int> header, columns;
    bool stopped = false;
    auto takeHeader = [&]() {
        if (!HeaderColumns(bytes, m_delimiter, kind, header))
            return false;
        // X and Y are the job's own axes where the job names its axes so
        // (X the easting); otherwise the surveyor says which grid's they
        // are: geodetic grids (Swiss, Czech) make Y the easting.
        if (HeaderNamesAxes(header))
            ResolveAxes(header, order == 3 ? false : AskAxes(header, bytes, kind) == 1);
        // Read as named, a second column of one kind would overwrite the
        // first's value unseen.
        if (!ResolveTwinColumns(header, bytes, kind)) {
            stopped = true;
            return true;
        }
        if (!HeaderAgrees(header, m_nFormat, order) && AskHeader(header, bytes, kind, order)) {
            columns = header;
            m_bHeaderUsed = 1;
        }
        return true;
    };
    if (m_nFormat == 0 || m_nFormat == 2) {
        if (ReadFileLine(file, bytes, kMaxLine, overlong, got)) {
            ++lineNumber;
            if (!overlong)
                takeHeader();
        }
    }
    // In the layouts without a name line, a first line of column titles is
    // the header line the export writes.
    bool firstContent = m_nFormat == 1 || m_nFormat == 3;

    m_geodeticState = 0;
    int stored = 0;
    // Points on the storage of the project's folder, as the last look after
    // both files were synced found it: what the closing message may count
    // when the folder is gone by the end (a card pulled meanwhile takes
    // with it whatever was written since).
    int confirmed = 0;
    long charsRead = 0, sinceUpdate = 0;
    CString lastStored;
    // A write that failed: the line it stopped at and why.
    int stoppedAt = 0;
    CString stopReason;
    bool logFailed = false;
    bool folderGone = false;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto folderHolds = [&]() {
        if (!app || app->ProjectFolderHolds())
            return true;
        folderGone = true;
        CString folder = app->GetProjectPath();
        if (folder.Right(1) == L"/")
            folder = folder.Left(folder.GetLength() - 1);
        stopReason.Format(CLoadStr(kFolderNotOpened), folder.GetString());
        return false;
    };
    auto skip = [&](int number, const CString& reason) {
        if (!m_bSkipAll && !AskSkipLine(number, reason)) {
            m_bEndedEarly = 1;
            return false;
        }
        ++m_nSkipped;
        m_skippedLines.push_back(number);
        return true;
    };
    // Every twentieth of the file the window moves, the surveyor may
    // cancel, and the table takes what it holds, so that a full disk
    // stops the run while it can still tell what was stored.
    auto checkpoint = [&]() {
        if (length <= 0 || sinceUpdate <= length / 20)
            return true;
        sinceUpdate = 0;
        progress.SetPos(static_cast<int>(std::min<long>(charsRead, 0x7FFFFFFF)));
        progress.PeekAndPump();
        // The log first: the table never holds a point of the run whose
        // record the log lacks. Both on the storage, then the folder looked
        // at: what they hold so far is in it.
        if (raw && !raw->Commit()) {
            logFailed = true;
            stoppedAt = lineNumber;
            stopReason = raw->WriteFailureText();
            folderHolds();
            return false;
        }
        if (!group->WriteHeldPoints() || !group->GetTable()->DBFlush()) {
            stoppedAt = lineNumber;
            stopReason = group->WriteFailureText();
            folderHolds();
            return false;
        }
        if (!folderHolds()) {
            stoppedAt = lineNumber;
            return false;
        }
        confirmed = stored;
        if (progress.Cancelled()) {
            m_bEndedEarly = 1;
            return false;
        }
        return true;
    };
    while (!stopped && ReadFileLine(file, bytes, kMaxLine, overlong, got)) {
        ++lineNumber;
        charsRead += got;
        sinceUpdate += got;
        if (overlong) {
            if (!skip(lineNumber, Reason(kWhyTooLong)) || !checkpoint())
                break;
            continue;
        }
        Pnt pnt;
        double geo[6];
        UINT why = 0;
        bool cut = false;
        CString whyText;
        const LineResult parsed = ParseLine(bytes, m_nFormat, m_delimiter, order, pnt, geo, &why, m_nAngles, kind,
                                            &cut, &whyText, columns.empty() ? nullptr : &columns);
        if (parsed == LineResult::Blank)
            continue;
        const bool first = firstContent;
        firstContent = false;
        if (first && takeHeader()) {
            if (stopped)
                break;
            continue;
        }
        if (parsed == LineResult::Bad) {
            if (!skip(lineNumber, whyText) || !checkpoint())
                break;
            continue;
        }
        // A character the table's code page lacks is asked about here, as
        // the line it came from, rather than refused by the table.
        const CString unstorable = CCgPointDBKV::UnstorableText(pnt);
        if (!unstorable.IsEmpty()) {
            if (!skip(lineNumber, Reason(kWhyNotStorable, unstorable)) || !checkpoint())
                break;
            continue;
        }
        const bool hasGeodetic = defined(geo[0]) && defined(geo[1]) && defined(geo[2]);
        bool placed = defined(pnt.northing) && defined(pnt.easting);
        // A geodetic line is placed by the project's coordinate system; one
        // that cannot be converted is reported, never stored unplaced.
        if (!placed && hasGeodetic && (m_nFormat == 0 || m_nFormat == 1)) {
            if (!PlaceGeodetic(pnt, geo)) {
                if (!skip(lineNumber, Reason(kWhyNotConverted)) || !checkpoint())
                    break;
                continue;
            }
            placed = true;
        }
        if (placed && !defined(pnt.elevation))
            pnt.elevation = 0.0;
        const long cutBefore = table->GetCutTextCount();
        // The point's records go to the log as the store writes the point,
        // ahead of the table. A geodetic point's record is the GNSS one:
        // its epoch as read, then the grid position it was stored at.
        // Without the raw records asked for, the point still gets its store
        // record: the log holds every point the table holds.
        const CSvPnts::LogAs log(store, [&](const Pnt& stored) {
            if (!raw)
                return;
            if (hasGeodetic && m_nRawRecord == 1) {
                auto asRead = [](double v) { return defined(v) ? v : 0.0; };
                raw->WriteEpoch(TimeOfDay(), geo[0], geo[1], geo[2], asRead(geo[3]), asRead(geo[4]), asRead(geo[5]),
                                0.0, 0.0, 1);
                raw->WriteGnssStore(stored);
            } else {
                raw->WriteStorePoint(stored);
            }
            pointRecordEnds.push_back(raw->GetIssuedRecordCount() - issuedBefore);
        });
        const size_t loggedBefore = pointRecordEnds.size();
        if (!store->StorePoint(&pnt, m_nOverwrite, 1, m_nRole, crds_dtmDeterminebyfeature(), 0, 0, 0, 0, 0)) {
            // Its records were taken back: it is not one of the run's points.
            pointRecordEnds.resize(loggedBefore);
            // The store refuses an existing name without saying so, and a
            // duplicate is not a garbled line.
            const bool taken = m_nOverwrite != 1 && store->FindPoint(pnt.GetIdTxt()) != nullptr;
            // A table that cannot be written takes no further point.
            if (!taken && group->GetTable()->DBLastError() == e4write) {
                stoppedAt = lineNumber;
                stopReason = group->WriteFailureText();
                break;
            }
            if (!skip(lineNumber, Reason(taken ? kWhyNameUsed : kWhyNotStored, pnt.GetIdTxt())) || !checkpoint())
                break;
            continue;
        }
        CgPointKV* point = hasGeodetic ? store->FindPoint(pnt.GetIdTxt()) : nullptr;
        if (point) {
            auto metres = [utility](double v) {
                return defined(v) && utility ? utility->ConvertLength(v, utility->GetLengthUnit(0), 1) : v;
            };
            point->SetGeodetic(geo[0], geo[1], metres(geo[2]), metres(geo[3]), metres(geo[4]), metres(geo[5]));
        }
        ++stored;
        // The table holds what it can: the point and its record carry the
        // cut text, and the surveyor learns how many were cut.
        if (cut || table->GetCutTextCount() != cutBefore)
            ++m_nCut;
        lastStored = pnt.GetIdTxt();
        // A log that cannot be written has told the surveyor so itself; the
        // point is in the table, its record held back by the log.
        if (raw && raw->GetHeldBackCount() > 0) {
            logFailed = true;
            stoppedAt = lineNumber;
            stopReason = raw->WriteFailureText();
            break;
        }
        if (!checkpoint())
            break;
    }
    // The next point measured follows the last one imported: the first
    // unused name after it, once the whole file is in.
    if (target.setup)
        target.setup->SetNextPointId(lastStored.IsEmpty() ? CString() : store->GetUnusedName(lastStored));
    std::fclose(file);
    if (raw) {
        if (!raw->SetAutoFlush(1) && !logFailed && stoppedAt == 0) {
            logFailed = true;
            stoppedAt = lineNumber;
            stopReason = raw->WriteFailureText();
        }
        raw->SetTimeStamp(timeStamp);
        if (!rawWasOpen)
            raw->Close();
    }
    // What the table could not take is not counted as stored: the run's
    // own points, the last it held (points an earlier run left held back
    // were counted by that run).
    long notWritten = 0;
    if (!group->SetAutoFlush(1, 0)) {
        notWritten = std::min<long>(group->GetHeldCount(), stored);
        if (stoppedAt == 0) {
            stoppedAt = lineNumber;
            stopReason = group->WriteFailureText();
        }
    }
    // Both files are on the storage now: the folder holds them all, or the
    // message counts only what its last look found there.
    if (!folderGone && folderHolds()) {
        confirmed = stored - static_cast<int>(notWritten);
    } else if (stoppedAt == 0) {
        stoppedAt = lineNumber;
    }
    if (folderGone) {
        m_bEndedEarly = 1;
        m_strFailure.Format(CLoadStr(kStopped), stoppedAt, stopReason.GetString());
        if (stored > confirmed) {
            CString left;
            left.Format(CLoadStr::ForCount(kNotOnTheCard, kNotOnTheCardOne, stored - confirmed), stored - confirmed);
            m_strFailure += L"\r\n" + left;
        }
        group->NoteHeldTold();
        return confirmed;
    }
    if (stoppedAt > 0) {
        m_bEndedEarly = 1;
        m_strFailure.Format(CLoadStr(kStopped), stoppedAt, stopReason.GetString());
        if (notWritten > 0) {
            // The table holds the run's first points; the log holds its
            // first ones too, as many as its written records reach.
            long long logged = 0;
            if (raw) {
                // Records held back before the run reach the file first.
                const long long written = raw->GetWrittenRecordCount() - writtenBefore - pendingBefore;
                for (const long long end : pointRecordEnds)
                    logged += end <= written ? 1 : 0;
            }
            const long long inTable = stored - notWritten;
            const int inLog = static_cast<int>(std::clamp<long long>(logged - inTable, 0, notWritten));
            CString left;
            left.Format(inLog == notWritten ? CLoadStr::ForCount(kHeldInLog, kHeldInLogOne, notWritten)
                                             : CLoadStr::ForCount(kNotInTable, kNotInTableOne, notWritten),
                        static_cast<int>(notWritten));
            m_strFailure += L"\r\n" + left;
            if (inLog > 0 && inLog < notWritten) {
                CString back;
                back.Format(CLoadStr::ForCount(kInLogOfThem, kInLogOfThemOne, inLog), inLog);
                m_strFailure += L"\r\n" + back;
            }
            // Told here: the table's own message at the project's close
            // does not count them again as stored.
            group->NoteHeldTold();
        }
    }
    return std::max(0, stored - static_cast<int>(notWritten));
}

double CDlgImportXYZ::TimeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 10000.0 + local.tm_min * 100.0 + local.tm_sec;
}

bool CDlgImportXYZ::PlaceGeodetic(Pnt& pnt, const double geo[6])
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    G2* gnss = app ? app->GetG2() : nullptr;
    CGPSPosition* service = gnss ? gnss->GetGPSPosition() : nullptr;
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    if (!service || !utility)
        return false;
    // The project's system is loaded once for the file (the choice is
    // offered then when none is usable), not once for every line.
    if (m_geodeticState == 0)
        m_geodeticState =
            service->SetDictionaryFolder(GetAppTitle()) == 1 && service->InitCoordSys(1, 0) == 1 ? 1 : -1;
    if (m_geodeticState < 0)
        return false;
    const int unit = utility->GetLengthUnit(0);
    double north = 0.0, east = 0.0, elevation = 0.0;
    const double height = utility->ConvertLength(geo[2], unit, 1);
    if (service->GeodeticToGrid(geo[0], geo[1], height, &north, &east, &elevation) == 4)
        return false;
    pnt.northing = utility->ConvertLength(north, 1, unit);
    pnt.easting = utility->ConvertLength(east, 1, unit);
    pnt.elevation = utility->ConvertLength(elevation, 1, unit);
    return true;
}
