// The job's automap list and its entries.
#include "app/project/AutomapCollectionKV.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/points/EdFcfDoc.h"
#include "compute/FeatureControl.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_WRITE_TITLE = 27445;
constexpr UINT IDS_WRITE_FAILED = 27446;
// The topographic bar's refresh of its code.
constexpr UINT kTopoRefreshCode = 2268;
constexpr int kWhiteIndex = 7;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

AutomapObjectKV::AutomapObjectKV(AutomapCollectionKV* owner, FeatureControl* feature, const CString& line)
    : m_owner(owner), m_feature(feature)
{
    SetRow(line);
}

void AutomapObjectKV::SetRow(const CString& row)
{
    m_line = row;
    while (!m_line.IsEmpty() && (m_line[m_line.GetLength() - 1] == L'\n' || m_line[m_line.GetLength() - 1] == L'\r'))
        m_line.Truncate(m_line.GetLength() - 1);
    for (int fields = CountFields(); fields < kFieldCount; ++fields)
        m_line += L',';
}

int AutomapObjectKV::CountFields() const
{
    int commas = 0;
    for (int i = 0; i < m_line.GetLength(); ++i)
        commas += m_line[i] == L',' ? 1 : 0;
    return commas + 1;
}

void AutomapObjectKV::SetFieldInt(int k, int value) { SetField(k, Number(value)); }

void AutomapObjectKV::SetFieldFloat(int k, double value)
{
    CString text;
    text.Format(L"%f", value);
    SetField(k, text);
}

CString AutomapObjectKV::getName() const { return m_feature ? m_feature->code : GetField(kCode); }

CString AutomapObjectKV::GetField(int k) const
{
    int start = 0;
    for (int i = 0; i < k; ++i) {
        const int comma = m_line.Find(L',', start);
        if (comma < 0)
            return CString();
        start = comma + 1;
    }
    const int end = m_line.Find(L',', start);
    return end < 0 ? m_line.Mid(start) : m_line.Mid(start, end - start);
}

void AutomapObjectKV::SetField(int k, const CString& value)
{
    if (k < 0 || k >= kFieldCount)
        return;
    // The separator is the comma: a value cannot hold one.
    CString clean = value;
    clean.Replace(L",", L" ");
    int start = 0;
    for (int i = 0; i < k; ++i) {
        const int comma = m_line.Find(L',', start);
        if (comma < 0) {
            m_line += L',';
            start = m_line.GetLength();
        } else {
            start = comma + 1;
        }
    }
    const int end = m_line.Find(L',', start);
    m_line = m_line.Left(start) + clean + (end < 0 ? CString() : m_line.Mid(end));
}

void AutomapObjectKV::CopyFromFeatureCode()
{
    if (!m_feature)
        return;
    const FeatureControl& f = *m_feature;
    const bool joined = f.c.lineFlag == L'y' || f.c.lineFlag == L'Y';
    SetField(kCode, f.code);
    SetField(kDescription, f.description);
    SetField(kConnect, joined ? L"1" : L"0");
    SetField(kLineLayer, f.c.layer);
    SetField(kLineColour, Number(f.c.lineColour));
    // LINES 1 draws straight lines; anything else a smooth curve.
    SetField(kLines, joined ? CString(f.c.spline ? L"0" : L"1") : CString());
    // A symbol the list gives outside the table is drawn as the fallback and
    // kept in the row as given.
    const CString given = GetField(kMarkerSymbol);
    const int givenSymbol = given.IsEmpty() ? 0 : std::wcstol(given.GetString(), nullptr, 10);
    if (!(f.b.markerSymbol == kFallbackSymbol && !given.IsEmpty() && (givenSymbol < 0 || givenSymbol >= kSymbolCount)))
        SetField(kMarkerSymbol, Number(f.b.markerSymbol));
    SetFieldFloat(kMarkerSize, static_cast<double>(f.b.markerSize));
    SetField(kMarkerColour, Number(f.b.markerColour));
    SetField(kExcludeSurface, Number(f.slot4));
    SetField(kZoneNumber, Number(f.flag3));
}

void AutomapObjectKV::Changed()
{
    CopyFromFeatureCode();
    CreateStyle();
    if (m_owner && m_owner->GetAutoWrite())
        m_owner->WriteFile();
}

namespace {

// The list is read field by field at every comma, and a double quote starts
// a quoted field: a text holding either would shift the row's columns.
bool FitsARow(const CString& text) { return text.Find(L',') < 0 && text.Find(L'"') < 0; }

}  // namespace

bool AutomapObjectKV::SetDescription(const CString& text)
{
    if (!m_feature || !FitsARow(text))
        return false;
    m_feature->description = text;
    Changed();
    return true;
}

bool AutomapObjectKV::SetLayer(const CString& layer)
{
    if (!m_feature || !FitsARow(layer))
        return false;
    m_feature->c.layer = layer.IsEmpty() ? CString(L"0") : layer;
    Changed();
    return true;
}

bool AutomapObjectKV::SetMarkerSize(double size)
{
    if (!m_feature || !std::isfinite(size) || !(size > 0.0 && size <= 9.99))
        return false;
    m_feature->b.markerSize = static_cast<float>(size);
    Changed();
    return true;
}

void AutomapObjectKV::SetMarkerSymbol(int symbol)
{
    if (!m_feature)
        return;
    m_feature->b.markerSymbol = static_cast<std::int16_t>(symbol >= 0 && symbol < kSymbolCount ? symbol : kFallbackSymbol);
    Changed();
}

bool AutomapObjectKV::SetMarkerColour(int colour)
{
    if (!m_feature || colour < 0 || colour > 255)
        return false;
    m_feature->b.markerColour = static_cast<std::int16_t>(colour);
    Changed();
    return true;
}

bool AutomapObjectKV::SetLineColour(int colour)
{
    if (!m_feature || colour < 0 || colour > 255)
        return false;
    m_feature->c.lineColour = static_cast<std::int16_t>(colour);
    Changed();
    return true;
}

void AutomapObjectKV::SetLinework(bool joined)
{
    if (!m_feature)
        return;
    m_feature->c.lineFlag = joined ? L'Y' : L'N';
    Changed();
}

void AutomapObjectKV::SetExcludeFromSurface(int exclude)
{
    if (!m_feature)
        return;
    m_feature->slot4 = exclude ? 1 : 0;
    Changed();
}

CString AutomapObjectKV::StyleName(const CString& code)
{
    CString name;
    for (int i = 0; i < code.GetLength(); ++i) {
        const wchar_t c = code[i];
        if (c == L'/' || c == L'\\' || c == L'\'' || c == L'=' || c == L'"' || c == L'%' || c == L'?' || c < 0x20) {
            CString escaped;
            escaped.Format(L"%%%02X", static_cast<unsigned>(c) & 0xFFu);
            name += escaped;
        } else {
            name += c;
        }
    }
    // Blanks around a segment name are not part of it.
    if (!name.IsEmpty() && name[0] == L' ')
        name = L"%20" + name.Mid(1);
    if (!name.IsEmpty() && name[name.GetLength() - 1] == L' ')
        name = name.Left(name.GetLength() - 1) + L"%20";
    return name;
}

const char* AutomapObjectKV::SymbolName(int symbol)
{
    static const char* const kSymbols[kSymbolCount] = {
        "*",  "X",   "+",   ".",   "()",  "(*)", "(.)", "(+)", "(x)", "(())", "[]",  "[*]", "[.]", "[x]",
        "<>", "<*>", "<.>", "<+>", "/\\", "/*\\", "/.\\", "|>",  "|*>", "<|",  "<*|", "\\/",  "\\*/"};
    return kSymbols[symbol >= 0 && symbol < kSymbolCount ? symbol : kFallbackSymbol];
}

void AutomapObjectKV::CreateStyle()
{
    if (!m_feature || m_feature->code.IsEmpty())
        return;
    CKestrovaApp* app = App();
    const int foreground = app ? app->m_mapForeground : 0;
    const int background = app ? app->m_mapBackground : 255;
    const int scheme = app ? app->GetMapColourScheme() : 2;
    // A colour that would vanish into the map's background is drawn in the
    // foreground colour.
    auto visible = [&](int colour) {
        if (colour == background)
            colour = foreground;
        if (scheme == 2 && colour == kWhiteIndex)
            colour = foreground;
        return colour;
    };
    auto& g = nvgraphics::GraphicsDatabase::Default();
    const CString path = L"?style library/featurecodes/" + StyleName(m_feature->code);
    const auto key = g.OpenSegment(std::wstring_view(path.GetString()));
    if (!key)
        return;
    g.SetTextAlignment("**|");
    g.SetMarkerSymbol(SymbolName(m_feature->b.markerSymbol));
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const double weight = static_cast<double>(m_feature->b.markerSize);
    g.SetLineWeight(dpi ? dpi->ScaleX(weight) : weight);
    g.SetColourByIndex("markers", visible(m_feature->b.markerColour));
    g.SetColourByIndex("edges,lines,faces", visible(m_feature->c.lineColour));
    g.CloseSegment();
    m_feature->slot2 = static_cast<long>(key);
}

void AutomapObjectKV::CacheUnload()
{
    if (!m_feature || m_feature->slot2 == 0)
        return;
    nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(m_feature->slot2));
    m_feature->slot2 = 0;
}

bool AutomapObjectKV::Written() { return m_owner ? m_owner->WriteFile() == 1 : true; }

namespace {

// A change is written once, when it is whole: the setter's own write (the
// list writes on every change) is held back meanwhile, so a list that
// cannot be saved is told once and not box after box.
class WriteOnce {
public:
    explicit WriteOnce(AutomapCollectionKV* list) : m_list(list), m_was(list ? list->GetAutoWrite() : 0)
    {
        if (m_list)
            m_list->SetAutoWrite(0);
    }
    ~WriteOnce()
    {
        if (m_list)
            m_list->SetAutoWrite(m_was);
    }
    WriteOnce(const WriteOnce&) = delete;
    WriteOnce& operator=(const WriteOnce&) = delete;

private:
    AutomapCollectionKV* m_list;
    int m_was;
};

}  // namespace

bool AutomapObjectKV::ChangeLineWeight(double weight)
{
    {
        WriteOnce held(m_owner);
        if (!SetLineWeight(weight))
            return false;
        SetFieldFloat(kMarkerSize, weight);
    }
    return Written();
}

bool AutomapObjectKV::ChangeMarkerSymbol(int symbol)
{
    {
        WriteOnce held(m_owner);
        SetMarkerSymbol(symbol);
        SetFieldInt(kMarkerSymbol, symbol);
    }
    return Written();
}

bool AutomapObjectKV::ChangeMarkerColour(int colour)
{
    {
        WriteOnce held(m_owner);
        if (!SetMarkerColour(colour))
            return false;
        SetFieldInt(kMarkerColour, colour);
    }
    return Written();
}

bool AutomapObjectKV::ChangeLineColour(int colour)
{
    {
        WriteOnce held(m_owner);
        if (!SetLineColour(colour))
            return false;
        SetFieldInt(kLineColour, colour);
    }
    return Written();
}

bool AutomapObjectKV::ChangeDescription(const CString& text)
{
    {
        WriteOnce held(m_owner);
        if (!SetDescription(text))
            return false;
    }
    return Written();
}

bool AutomapObjectKV::ChangeLayer(const CString& layer)
{
    {
        WriteOnce held(m_owner);
        if (!SetLayer(layer))
            return false;
    }
    return Written();
}

void AutomapObjectKV::ChangeLineFlag(bool joined)
{
    SetField(kConnect, joined ? L"1" : L"0");
    Written();
}

void AutomapObjectKV::ChangeSurfaceFlag(bool excluded)
{
    SetField(kExcludeSurface, excluded ? L"1" : L"0");
    Written();
}

AutomapCollectionKV::AutomapCollectionKV() = default;

AutomapCollectionKV::~AutomapCollectionKV() = default;

void AutomapCollectionKV::Clear()
{
    m_objects.clear();
    m_header.Empty();
    m_path.Empty();
}

AutomapObjectKV* AutomapCollectionKV::Add(FeatureControl* feature, const CString& line)
{
    m_objects.push_back(std::make_unique<AutomapObjectKV>(this, feature, line));
    return m_objects.back().get();
}

AutomapObjectKV* AutomapCollectionKV::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_objects[static_cast<size_t>(index)].get() : nullptr;
}

AutomapObjectKV* AutomapCollectionKV::Find(const CString& code) const
{
    for (const auto& object : m_objects)
        if (object->getName().CompareNoCase(code) == 0)
            return object.get();
    return nullptr;
}

AutomapObjectKV* AutomapCollectionKV::FindOrAdd(const CString& code, int* added)
{
    if (code.IsEmpty() || code.Find(L',') >= 0 || code.Find(L'"') >= 0)
        return nullptr;
    CKestrovaApp* app = App();
    AutomapObjectKV* object = Find(code);
    if (!object) {
        CEdFcfDoc* codes = app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
        if (!codes)
            return nullptr;
        FeatureControl* feature = codes->FindCode(code);
        if (!feature)
            feature = codes->AddCode(code);
        if (!feature)
            return nullptr;
        object = Add(feature, feature->code);
        object->CopyFromFeatureCode();
        object->CreateStyle();
        if (added)
            *added = 1;
    }
    if (CTopoToolbar1* bar = app ? app->GetTopoToolbar() : nullptr)
        if (bar->m_hWnd)
            bar->SendMessage(WM_COMMAND, kTopoRefreshCode);
    return object;
}

void AutomapCollectionKV::Remove(AutomapObjectKV* object)
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->get() == object) {
            m_objects.erase(it);
            return;
        }
    }
}

void AutomapCollectionKV::RemoveEntriesOf(const std::vector<FeatureControl*>& features)
{
    std::erase_if(m_objects, [&](const std::unique_ptr<AutomapObjectKV>& object) {
        return std::find(features.begin(), features.end(), object->getFeature()) != features.end();
    });
}

void AutomapCollectionKV::CacheUnload()
{
    for (const auto& object : m_objects)
        object->CacheUnload();
    DeleteAll();
}

int AutomapCollectionKV::WriteFile(const CString& path)
{
    // The list's own file waits for the end of the change under way.
    if (m_changeDepth > 0 && path.IsEmpty()) {
        m_writeWanted = true;
        return 1;
    }
    const CString target = path.IsEmpty() ? m_path : path;
    if (target.IsEmpty())
        return 0;
    const CString temporary = target + L".tmp";
    bool ok = false;
    // Nothing goes into a folder other than the one the project was opened
    // from (a card put back, a folder of the same name made since).
    CKestrovaApp* app = App();
    const bool folderHolds = !app || app->ProjectFolderHolds(target);
    if (FILE* out = folderHolds ? _wfopen(temporary, L"wb") : nullptr) {
        std::string text = m_header.ToAnsi();
        if (text.empty() || text.back() != '\n')
            text += '\n';
        for (const auto& object : m_objects) {
            text += object->GetLine().ToAnsi();
            text += '\n';
        }
        ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        ok = std::fclose(out) == 0 && ok;
        if (ok) {
            // rename replaces the old list in one step: no moment without it.
            ok = std::rename(temporary.ToUtf8().c_str(), target.ToUtf8().c_str()) == 0;
        }
        if (!ok)
            _wremove(temporary);
    }
    if (!ok) {
        TellSurveyor(CLoadStr(IDS_WRITE_TITLE), CLoadStr(IDS_WRITE_FAILED));
        return 0;
    }
    return 1;
}

int AutomapCollectionKV::EndChange()
{
    if (m_changeDepth > 0 && --m_changeDepth > 0)
        return 1;
    if (!m_writeWanted)
        return 1;
    m_writeWanted = false;
    return WriteFile();
}
