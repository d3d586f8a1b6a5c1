#include "app/points/EdFcfDoc.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "core/codepage.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_CODE = 22087;
constexpr UINT IDS_OPEN_TITLE = 21814;
constexpr UINT IDS_OPEN_FAILED = 21815;
// Lines after the header that one file may give; a file beyond it is not a
// code list a surveyor keeps.
constexpr int kMaxEntries = 100000;

int to_int(const CString& text) { return static_cast<int>(std::wcstol(text, nullptr, 10)); }

// Reads one line without its line end, keeping at most max bytes of it: the
// rest of a longer line is passed over, not taken for a line of its own.
// False at the end of the file.
bool read_line(FILE* file, std::string& line, int max)
{
    line.clear();
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(file)) != EOF) {
        any = true;
        if (ch == '\n')
            return true;
        if (static_cast<int>(line.size()) < max)
            line.push_back(static_cast<char>(ch));
    }
    return any;
}

}  // namespace

CEdFcfDoc::CEdFcfDoc() = default;

CEdFcfDoc::~CEdFcfDoc() { Clear(); }

void CEdFcfDoc::Clear()
{
    // The automap entries point at these records: they go first. Entries
    // of another table (a second document) are not ours to drop.
    if (m_pAutomap)
        m_pAutomap->RemoveEntriesOf(m_entries);
    m_pAutomap = nullptr;
    m_entries.clear();
    m_owned.clear();
    m_noCode.reset();
    m_header.Empty();
}

FeatureControl* CEdFcfDoc::GetEntry(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)] : nullptr;
}

float CEdFcfDoc::DefaultMarkerSize()
{
    CKVBaseApp* app = KVGetApp();
    const double size = app && app->IsDesktop() ? 0.2 : 0.5;
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return static_cast<float>(dpi ? dpi->ScaleX(size) : size);
}

int CEdFcfDoc::Load(const CString& path)
{
    // A project opened anew asks again, whatever its list.
    m_declined.clear();
    CString upper = path;
    upper.MakeUpper();
    if (upper.Find(L".CSV") < 0)
        return 0;
    // The file is opened by the name given: on this system letter case
    // matters, and the path look-up already finds a file whose name differs
    // only in case.
    FILE* file = _wfopen(path, L"rb");
    if (!file) {
        CPrompt prompt(CLoadStr(IDS_OPEN_TITLE), 4);
        prompt.ShowMessage(CLoadStr(IDS_OPEN_FAILED));
        return -1;
    }
    Clear();
    m_pAutomap = &TheLXDoc().Automap();
    m_pAutomap->Clear();
    // The path as given: on this system the upper-cased name may be another
    // file.
    m_pAutomap->SetFilePath(path);

    m_noCode = std::make_unique<FeatureControl>();
    FeatureControl& none = *m_noCode;
    none.description = CLoadStr(IDS_NO_CODE);
    none.b.markerSize = DefaultMarkerSize();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    none.b.markerColour = static_cast<std::int16_t>(app ? app->m_mapForeground : 0);
    none.c.lineFlag = L'N';
    none.flag1 = 1;
    none.slot4 = 0;
    none.flag3 = 0;
    none.slot5 = 1;
    BuildNoCodeStyle(none);
    m_entries.push_back(m_noCode.get());

    m_pAutomap->SetAutoWrite(0);
    ReadEntries(file);
    m_pAutomap->SetAutoWrite(1);
    std::fclose(file);
    return 1;
}

void CEdFcfDoc::BuildNoCodeStyle(FeatureControl& none)
{
    auto& g = nvgraphics::GraphicsDatabase::Default();
    const auto key = g.OpenSegment("?style library/featurecodes/nocode");
    if (!key)
        return;
    char options[160];
    std::snprintf(options, sizeof options, "marker symbol=+,marker size=%.3f,text alignment=**|",
                  static_cast<double>(none.b.markerSize));
    g.SetUserOptions(options);
    std::snprintf(options, sizeof options, "line colour=%d,marker colour=%d,face colour=127", none.b.markerColour,
                  none.b.markerColour);
    g.SetUserOptions(options);
    g.CloseSegment();
    none.slot2 = static_cast<long>(key);
}

CString CEdFcfDoc::GetColumn(const CString& line, int k, int width)
{
    int start = 0;
    for (int commas = 0; commas < k; ++commas) {
        const int comma = line.Find(L',', start);
        if (comma < 0)
            return CString();
        start = comma + 1;
    }
    int end = start;
    while (end < line.GetLength() && line[end] != L',' && line[end] > 10)
        ++end;
    CString field = line.Mid(start, end - start).Left(width);
    field.Trim(L' ');
    if (!field.IsEmpty() && field[0] == L'"') {
        field = field.GetLength() >= 2 ? field.Mid(1, field.GetLength() - 2) : CString();
        field.Trim(L' ');
    }
    if (field == L"(null)")
        field.Empty();
    return field;
}

void CEdFcfDoc::ReadEntries(FILE* file)
{
    std::string raw;
    if (!read_line(file, raw, kMaxLine))
        return;
    // Lists come from the office as UTF-8 as often as in the ANSI code
    // page: each line is read as its bytes tell.
    m_header = CString(kv::decode_text(raw, kv::TextKind::utf8));
    if (m_pAutomap)
        m_pAutomap->SetHeader(m_header + L"\n");

    int n = 0;
    while (n < kMaxEntries && read_line(file, raw, kMaxLine)) {
        ++n;
        CString line(kv::decode_text(raw, kv::TextKind::utf8));
        line.TrimRight(L"\r");
        int commas = 0;
        for (int i = 0; i < line.GetLength(); ++i)
            commas += line[i] == L',' ? 1 : 0;
        auto present = [&](int k) { return commas >= k; };
        auto value = [&](int k, int width, CString& out) {
            if (!present(k))
                return false;
            out = GetColumn(line, k, width);
            return !out.IsEmpty();
        };

        auto entry = std::make_unique<FeatureControl>();
        FeatureControl& fc = *entry;
        fc.numberText.Format(L"%d", n);
        fc.code = GetColumn(line, 0, 64).Left(kMaxCode);
        CString text;
        if (value(1, 50, text))
            fc.description = text;
        const int connect = present(11) ? to_int(GetColumn(line, 11, 99)) : 0;
        fc.c.lineFlag = connect == 1 ? L'y' : L'n';
        fc.c.layer = value(12, 50, text) ? text : CString(L"0");
        fc.c.lineColour = static_cast<std::int16_t>(value(14, 4, text) ? to_int(text) : 0);
        if (connect == 1)
            fc.c.spline = static_cast<std::int16_t>(present(16) && to_int(GetColumn(line, 16, 99)) == 1 ? 0 : 1);
        else
            fc.c.spline = 0;
        fc.b.markerSymbol = static_cast<std::int16_t>(value(20, 4, text) ? to_int(text) : 2);
        fc.b.markerSize = value(21, 4, text) ? static_cast<float>(std::wcstod(text, nullptr)) : DefaultMarkerSize();
        fc.b.markerColour = static_cast<std::int16_t>(value(22, 4, text) ? to_int(text) : 0);
        fc.slot4 = value(23, 4, text) ? to_int(text) : 0;
        fc.flag3 = value(31, 4, text) ? to_int(text) : 0;
        fc.flag1 = 1;
        fc.slot5 = 0;
        m_entries.push_back(entry.get());
        if (m_pAutomap)
            m_pAutomap->Add(entry.get(), line)->CreateStyle();
        m_owned.push_back(std::move(entry));
    }
}

FeatureControl* CEdFcfDoc::FindCode(const CString& code) const
{
    if (m_entries.empty())
        return nullptr;
    if (code.IsEmpty())
        return m_entries.front();
    for (size_t i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i]->code.CompareNoCase(code) == 0)
            return m_entries[i];
    }
    return nullptr;
}

void CEdFcfDoc::DeclineCode(const CString& code)
{
    if (!code.IsEmpty() && !IsDeclined(code))
        m_declined.push_back(code);
}

int CEdFcfDoc::IsDeclined(const CString& code) const
{
    for (const CString& declined : m_declined)
        if (declined.CompareNoCase(code) == 0)
            return 1;
    return 0;
}

FeatureControl* CEdFcfDoc::GetCodeOrDefault(const CString& code) const
{
    FeatureControl* found = FindCode(code);
    return found ? found : (m_entries.empty() ? nullptr : m_entries.front());
}

FeatureControl* CEdFcfDoc::AddCode(const CString& code)
{
    auto entry = std::make_unique<FeatureControl>();
    if (m_noCode)
        *entry = *m_noCode;
    entry->numberText = L"0";
    entry->code = code;
    entry->description = code;
    entry->b.markerSize = 0.5f;
    entry->flag1 = 1;
    entry->c.lineFlag = L'n';
    entry->c.layer = code;
    entry->slot4 = 0;
    entry->slot5 = 0;
    FeatureControl* added = entry.get();
    m_entries.push_back(added);
    m_owned.push_back(std::move(entry));
    return added;
}
