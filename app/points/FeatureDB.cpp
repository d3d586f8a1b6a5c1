#include "app/points/FeatureDB.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/wcrt.h"

namespace {

// Column k of a line: only a column followed by a comma is read; the text
// after the last comma (the line end) never is.
std::vector<CString> split_columns(const CString& line)
{
    std::vector<CString> columns;
    int start = 0;
    for (int comma = line.Find(L','); comma >= 0; comma = line.Find(L',', start)) {
        columns.push_back(line.Mid(start, comma - start));
        start = comma + 1;
    }
    return columns;
}

CString column(const std::vector<CString>& columns, size_t k)
{
    return k < columns.size() ? columns[k] : CString();
}

int int_column(const std::vector<CString>& columns, size_t k)
{
    return static_cast<int>(std::wcstol(column(columns, k), nullptr, 10));
}

double dbl_column(const std::vector<CString>& columns, size_t k)
{
    const CString text = column(columns, k);
    return text.IsEmpty() ? 0.0 : std::wcstod(text, nullptr);
}

bool read_line(FILE* file, std::string& line, int max)
{
    line.clear();
    int ch = 0;
    while (static_cast<int>(line.size()) < max && (ch = std::fgetc(file)) != EOF) {
        if (ch == '\n')
            return true;
        line.push_back(static_cast<char>(ch));
    }
    return !(line.empty() && ch == EOF);
}

// Lines one definition file may give; more is no definition file.
constexpr int kMaxLines = 200000;
// Menu items of one attribute.
constexpr int kMaxMenuItems = 1000;

}  // namespace

CFeatureDB::CFeatureDB() = default;

CFeatureDB::~CFeatureDB() { Clear(); }

void CFeatureDB::Clear()
{
    m_features.clear();
    m_loaded = 0;
}

structFEAT CFeatureDB::GetFeature(int index) const
{
    if (index < 0 || index >= GetFeatureCount())
        return structFEAT();
    return m_features[static_cast<size_t>(index)];
}

CString CFeatureDB::MakeFieldName(const CString& name)
{
    if (name.IsEmpty())
        return CString();
    CString field = name;
    field.MakeUpper();
    field.Replace(L' ', L'_');
    if (field[0] >= L'0' && field[0] <= L'9')
        field.Delete(0, 1);
    static const wchar_t kDropped[] = L"`~.,;:!@#$%^&*()-+={}[]<>\\ ";
    CString out;
    for (int i = 0; i < field.GetLength(); ++i) {
        if (!std::wcschr(kDropped, field[i]))
            out += field[i];
    }
    return out.Left(10);
}

int CFeatureDB::NumericWidth(const structNUMERIC& numeric)
{
    CString low;
    CString high;
    low.Format(L"%.*lf", numeric.decimals, numeric.minimum);
    high.Format(L"%.*lf", numeric.decimals, numeric.maximum);
    return std::max(low.GetLength(), high.GetLength()) + 1;
}

void CFeatureDB::AddAttributeLine(structFEAT& feature, const std::vector<CString>& columns)
{
    const int kind = int_column(columns, 0);
    structATTR attr;
    switch (kind) {
    case 1:
        attr.kind = structATTR::kText;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        attr.text.maxLength = std::max(0, int_column(columns, 2));
        feature.attributes.push_back(attr);
        return;
    case 2:
        attr.kind = structATTR::kNumeric;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        attr.numeric.decimals = std::clamp(int_column(columns, 2), 0, 15);
        attr.numeric.maximum = dbl_column(columns, 3);
        attr.numeric.minimum = dbl_column(columns, 4);
        attr.numeric.defaultValue = dbl_column(columns, 5);
        feature.attributes.push_back(attr);
        return;
    case 3: {
        attr.kind = structATTR::kMenu;
        attr.name = column(columns, 1);
        attr.fieldName = MakeFieldName(attr.name);
        const int count = std::clamp(int_column(columns, 2), 0, kMaxMenuItems);
        const int defaultItem = int_column(columns, 3);
        size_t subColumn = 3 * static_cast<size_t>(count) + 4;
        for (int i = 0; i < count; ++i) {
            const CString text = column(columns, 4 + 3 * static_cast<size_t>(i));
            const int subCount = std::min(int_column(columns, 5 + 3 * static_cast<size_t>(i)), kMaxMenuItems);
            if (subCount == 0) {
                attr.menu.push_back({text, defaultItem == i + 1 ? 1 : 0, 0});
            } else {
                for (int j = 0; j < subCount; ++j) {
                    const CString sub = column(columns, subColumn++);
                    attr.menu.push_back({text + L" - " + sub, j == 0 && defaultItem == i + 1 ? 1 : 0, 0});
                }
            }
        }
        feature.attributes.push_back(attr);
        return;
    }
    case 500:
        attr.kind = structATTR::kLogical;
        attr.name = column(columns, 1);
        attr.fieldName = column(columns, 2);
        attr.mode = int_column(columns, 3);
        attr.logical.defaultValue = column(columns, 4) == L"TRUE" ? 1 : 0;
        feature.attributes.push_back(attr);
        return;
    case 100:
    case 200:
    case 300: {
        // A modifier before any attribute has nothing to change.
        if (feature.attributes.empty())
            return;
        structATTR& last = feature.attributes.back();
        last.fieldName = column(columns, 1);
        last.mode = int_column(columns, 2);
        if (kind == 100 && last.kind == structATTR::kText && columns.size() > 3)
            last.text.defaultValue = column(columns, 3);
        return;
    }
    default:
        return;
    }
}

int CFeatureDB::LoadDefinitions(const CString& path)
{
    Clear();
    FILE* file = path.IsEmpty() ? nullptr : _wfopen(path, L"rb");
    if (!file)
        return 0;
    bool expectFeature = false;
    bool sectionOpen = false;
    std::string raw;
    for (int lines = 0; lines < kMaxLines && read_line(file, raw, kMaxLine); ++lines) {
        CString line = CString::FromAnsi(raw);
        line.TrimRight(L"\r");
        if (!line.IsEmpty() && line[0] == L'$')
            sectionOpen = false;
        if (line.GetLength() >= 2 && line[0] == L'$' && line[1] == L'F') {
            const long number = std::wcstol(line.Mid(2), nullptr, 10);
            if (number == static_cast<long>(m_features.size()) + 1)
                expectFeature = true;
            continue;
        }
        const std::vector<CString> columns = split_columns(line);
        if (expectFeature) {
            structFEAT feature;
            feature.name = column(columns, 0);
            const int shape = int_column(columns, 2);
            feature.shapeType = shape == 2 ? structFEAT::kLine : (shape == 3 ? structFEAT::kArea : structFEAT::kPoint);
            feature.label = column(columns, 6).IsEmpty() ? feature.name : column(columns, 6);
            m_features.push_back(feature);
            expectFeature = false;
            sectionOpen = true;
            continue;
        }
        if (sectionOpen && !m_features.empty())
            AddAttributeLine(m_features.back(), columns);
    }
    std::fclose(file);
    m_loaded = 1;
    return m_loaded;
}
