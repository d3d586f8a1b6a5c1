// The job's automap list and its entries.
#include "app/project/AutomapCollectionKV.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/points/EdFcfDoc.h"
#include "compute/FeatureControl.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "nvgraphics/GraphicsDatabase.h"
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
    : m_owner(owner), m_feature(feature), m_line(line)
{
    int commas = 0;
    for (int i = 0; i < m_line.GetLength(); ++i)
        commas += m_line[i] == L',' ? 1 : 0;
    for (; commas < kFieldCount - 1; ++commas)
        m_line += L',';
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
    SetField(kMarkerSymbol, Number(f.b.markerSymbol));
    CString size;
    size.Format(L"%.2f", static_cast<double>(f.b.markerSize));
    SetField(kMarkerSize, size);
    SetField(kMarkerColour, Number(f.b.markerColour));
    SetField(kExcludeSurface, Number(f.slot4));
    SetField(kZoneNumber, Number(f.flag3));
}

void AutomapObjectKV::Changed()
{
    CopyFromFeatureCode();
    BuildStyle();
    if (m_owner && m_owner->GetAutoWrite())
        m_owner->WriteFile();
}

void AutomapObjectKV::SetDescription(const CString& text)
{
    if (!m_feature)
        return;
    m_feature->description = text;
    Changed();
}

void AutomapObjectKV::SetLayer(const CString& layer)
{
    if (!m_feature)
        return;
    m_feature->c.layer = layer.IsEmpty() ? CString(L"0") : layer;
    Changed();
}

bool AutomapObjectKV::SetMarkerSize(double size)
{
    if (!m_feature || !(size > 0.0 && size <= 9.99))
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
    CString name = code;
    name.Replace(L"/", L"-");
    name.Replace(L"'", L"-");
    name.Replace(L"=", L"+");
    name.Replace(L"\"", L"+");
    return name;
}

void AutomapObjectKV::BuildStyle()
{
    if (!m_feature || m_feature->code.IsEmpty())
        return;
    CKestrovaApp* app = App();
    const int foreground = app ? app->m_mapForeground : 0;
    const int background = app ? app->m_mapBackground : 255;
    // A colour that would vanish into the map's background is drawn in the
    // foreground colour.
    auto visible = [&](int colour) {
        return colour == background || (background == 255 && colour == kWhiteIndex) ? foreground : colour;
    };
    const int symbol = m_feature->b.markerSymbol >= 0 && m_feature->b.markerSymbol < kSymbolCount
                           ? m_feature->b.markerSymbol
                           : kFallbackSymbol;
    auto& g = nvgraphics::GraphicsDatabase::Default();
    const CString path = L"?style library/featurecodes/" + StyleName(m_feature->code);
    const auto key = g.OpenSegment(std::wstring_view(path.GetString()));
    if (!key)
        return;
    char options[160];
    std::snprintf(options, sizeof options, "text alignment=**|,marker symbol=%d,marker size=%.3f", symbol,
                  static_cast<double>(m_feature->b.markerSize));
    g.SetUserOptions(options);
    std::snprintf(options, sizeof options, "marker colour=%d,line colour=%d,face colour=%d",
                  visible(m_feature->b.markerColour), visible(m_feature->c.lineColour),
                  visible(m_feature->c.lineColour));
    g.SetUserOptions(options);
    g.CloseSegment();
    m_feature->slot2 = static_cast<long>(key);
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

AutomapObjectKV* AutomapCollectionKV::FindOrAdd(const CString& code)
{
    if (AutomapObjectKV* found = Find(code))
        return found;
    if (code.IsEmpty() || code.Find(L',') >= 0 || code.Find(L'"') >= 0)
        return nullptr;
    CKestrovaApp* app = App();
    CEdFcfDoc* codes = app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
    if (!codes)
        return nullptr;
    FeatureControl* feature = codes->FindCode(code);
    if (!feature)
        feature = codes->AddCode(code);
    if (!feature)
        return nullptr;
    AutomapObjectKV* object = Add(feature, feature->code);
    object->CopyFromFeatureCode();
    object->BuildStyle();
    if (CWnd* frame = app->m_pMainWnd)
        if (frame->m_hWnd)
            frame->PostMessage(WM_COMMAND, kTopoRefreshCode);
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

int AutomapCollectionKV::WriteFile()
{
    if (m_path.IsEmpty())
        return 0;
    const CString temporary = m_path + L".tmp";
    bool ok = false;
    if (FILE* out = _wfopen(temporary, L"wb")) {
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
            _wremove(m_path);
            ok = _wrename(temporary, m_path) == 0;
        }
        if (!ok)
            _wremove(temporary);
    }
    if (!ok) {
        CPrompt prompt(CLoadStr(IDS_WRITE_TITLE), 4);
        prompt.ShowMessage(CLoadStr(IDS_WRITE_FAILED));
        return 0;
    }
    return 1;
}
