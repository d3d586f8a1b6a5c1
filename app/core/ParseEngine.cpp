// Readings of typed distances, stations, directions and angles. Every text
// is treated as hostile: its length is capped, the number of readings is
// capped, and every step either shortens a word or settles it, so the
// expansion always ends.
#include "app/core/ParseEngine.h"

#include <cmath>

#include "app/core/SurveyUtility.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kUnset = -99999999.0;
// No accepted shape has more words than this.
constexpr int kMaxWords = 7;
// The message of a direction or angle field that does not read.
constexpr UINT kNotADirection = 37160;

void RemoveAll(CString& text, const wchar_t* part) { text.Replace(part, L""); }

int CountOf(const CString& text, wchar_t ch) {
    int count = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == ch)
            ++count;
    return count;
}

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// The number a text starts with (after blanks); false when it does not start
// with one, so that letters alone never read as 0.
bool LeadingNumber(const CString& text, double* value) {
    int i = 0;
    const int length = text.GetLength();
    while (i < length && text[i] == L' ')
        ++i;
    if (i < length && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    if (i < length && text[i] == L'.')
        ++i;
    if (i >= length || !IsDigit(text[i]))
        return false;
    *value = CSurveyUtility::ParseNumber(text);
    return true;
}

// The blank-separated words of text, at most limit + 1 of them (enough to
// tell that there are too many).
std::vector<CString> Words(const CString& text, size_t limit) {
    std::vector<CString> words;
    int start = 0;
    for (CString word = text.Tokenize(L" ", start); start >= 0 && !word.IsEmpty();
         word = text.Tokenize(L" ", start)) {
        words.push_back(word);
        if (words.size() > limit)
            break;
    }
    return words;
}

double Apply(int op, double a, double b) {
    switch (op) {
    case CParseWord::kPlus:
        return a + b;
    case CParseWord::kMinus:
        return a - b;
    case CParseWord::kTimes:
        return a * b;
    case CParseWord::kDivide:
        return a / b;
    default:
        return std::nan("");
    }
}

bool HasCoordinates(const CgPoint* p) {
    return p && p->getNorthing() != kUnset && p->getEasting() != kUnset && std::isfinite(p->getNorthing()) &&
           std::isfinite(p->getEasting());
}

}  // namespace

// --- CParseWord ---

bool CParseWord::operator==(const CParseWord& other) const {
    // Unset values compare equal to each other; a NaN never reaches a word.
    return m_text == other.m_text && m_kind == other.m_kind && m_point == other.m_point && m_value == other.m_value;
}

// --- CParseChain ---

std::unique_ptr<CParseChain> CParseChain::Clone() const {
    auto copy = std::make_unique<CParseChain>();
    for (const auto& word : m_words)
        copy->Append(*word);
    return copy;
}

bool CParseChain::operator==(const CParseChain& other) const {
    if (m_words.size() != other.m_words.size())
        return false;
    for (size_t i = 0; i < m_words.size(); ++i)
        if (!(*m_words[i] == *other.m_words[i]))
            return false;
    return true;
}

void CParseChain::Append(const CParseWord& word) { m_words.push_back(std::make_unique<CParseWord>(word)); }

void CParseChain::Replace(int index, const std::vector<CParseWord>& words) {
    if (index < 0 || index >= GetCount())
        return;
    m_words.erase(m_words.begin() + index);
    auto at = m_words.begin() + index;
    for (const CParseWord& word : words)
        at = m_words.insert(at, std::make_unique<CParseWord>(word)) + 1;
}

int CParseChain::FindNew() const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetWord(i)->m_kind == CParseWord::kNew)
            return i;
    return -1;
}

bool CParseChain::HasSeparatorFlag() const {
    for (const auto& word : m_words) {
        if (word->m_kind == CParseWord::kSeparator)
            return true;
        if (word->m_kind == CParseWord::kNew && word->m_text.Find(L"..") >= 0)
            return true;
    }
    return false;
}

bool CParseChain::IsComplete() const {
    for (const auto& word : m_words)
        if (word->m_kind == CParseWord::kNew || word->m_kind == CParseWord::kFailed)
            return false;
    return true;
}

namespace {

// V value, O operator, P point, S separator.
CString ShapeOf(const std::vector<std::unique_ptr<CParseWord>>& words) {
    CString shape;
    for (const auto& word : words) {
        if (word->IsValue())
            shape += L'V';
        else if (word->IsOperator())
            shape += L'O';
        else if (word->m_kind == CParseWord::kPoint)
            shape += L'P';
        else if (word->m_kind == CParseWord::kSeparator)
            shape += L'S';
        else
            shape += L'?';
    }
    return shape;
}

const wchar_t* const kShapes[] = {L"VOV", L"PSP", L"VOPSP", L"PSPOV", L"PSPSP", L"PSPSPOV", L"VOPSPSP", L"PSPOPSP"};

}  // namespace

bool CParseChain::HasAcceptedShape() const {
    if (m_words.size() == 1)
        return true;
    const CString shape = ShapeOf(m_words);
    for (const wchar_t* accepted : kShapes)
        if (shape == accepted)
            return true;
    return false;
}

bool CParseChain::Evaluate(int type, const CParseEngine& engine, double* value) const {
    const CSurveyUtility& util = engine.GetUtility();
    const int out = engine.GetOutputUnit();
    const bool angular = type == CParseEngine::kTypeDirection || type == CParseEngine::kTypeBearing;

    // Values recalled from points are brought to the unit the caller asked
    // for, so that they mix with typed numbers: distances are held in the
    // project's length unit, directions in degrees.
    auto pair = [&](const CParseWord* a, const CParseWord* b, double* v) {
        if (!HasCoordinates(a->m_point) || !HasCoordinates(b->m_point))
            return false;
        if (angular)
            *v = util.ConvertAngle(util.ToDisplayDirection(a->m_point->Direction(b->m_point)), UNIT_DEG_DECIMAL, out);
        else
            *v = util.ConvertLength(a->m_point->Distance(b->m_point, 0), util.GetLengthUnit(0), out);
        return true;
    };
    auto triple = [&](const CParseWord* a, const CParseWord* b, const CParseWord* c, double* v) {
        if (!HasCoordinates(a->m_point) || !HasCoordinates(b->m_point) || !HasCoordinates(c->m_point))
            return false;
        if (angular) {
            double a1 = util.ToDisplayDirection(b->m_point->Direction(a->m_point));
            const double a2 = util.ToDisplayDirection(b->m_point->Direction(c->m_point));
            if (a1 > a2)
                a1 -= 360.0;
            *v = util.ConvertAngle(a2 - a1, UNIT_DEG_DECIMAL, out);
        } else {
            const double d = a->m_point->Distance(b->m_point, 0) + b->m_point->Distance(c->m_point, 0);
            *v = util.ConvertLength(d, util.GetLengthUnit(0), out);
        }
        return true;
    };

    const CString shape = ShapeOf(m_words);
    const CParseWord* w[kMaxWords] = {};
    for (int i = 0; i < GetCount() && i < kMaxWords; ++i)
        w[i] = GetWord(i);
    double result = 0.0;
    double left = 0.0;
    double right = 0.0;
    bool ok = false;
    if (shape == L"V") {
        result = w[0]->m_value;
        ok = true;
    } else if (shape == L"VOV") {
        result = Apply(w[1]->m_kind, w[0]->m_value, w[2]->m_value);
        ok = true;
    } else if (shape == L"PSP") {
        ok = pair(w[0], w[2], &result);
    } else if (shape == L"VOPSP") {
        ok = pair(w[2], w[4], &right);
        result = Apply(w[1]->m_kind, w[0]->m_value, right);
    } else if (shape == L"PSPOV") {
        ok = pair(w[0], w[2], &left);
        result = Apply(w[3]->m_kind, left, w[4]->m_value);
    } else if (shape == L"PSPSP") {
        ok = triple(w[0], w[2], w[4], &result);
    } else if (shape == L"PSPSPOV") {
        ok = triple(w[0], w[2], w[4], &left);
        result = Apply(w[5]->m_kind, left, w[6]->m_value);
    } else if (shape == L"VOPSPSP") {
        ok = triple(w[2], w[4], w[6], &right);
        result = Apply(w[1]->m_kind, w[0]->m_value, right);
    } else if (shape == L"PSPOPSP") {
        ok = pair(w[0], w[2], &left) && pair(w[4], w[6], &right);
        result = Apply(w[3]->m_kind, left, right);
    }
    // A division by zero or an overflow is no value, not an infinite one.
    if (!ok || !std::isfinite(result) || result == kUnset)
        return false;
    *value = result;
    return true;
}

// --- CParseEngine ---

CParseEngine::CParseEngine(const CSurveyUtility& util) : m_util(util) {}

CParseEngine::~CParseEngine() = default;

CgPoint* CParseEngine::FindPoint(const CString& name) const {
    if (name.IsEmpty())
        return nullptr;
    if (m_store)
        return m_store->FindPoint(name);
    return KVGetApp()->LxDoc_ResolvePntRefBase(name);
}

int CParseEngine::EvaluateDistance(const CString& text, double* value, CString* error, int inputUnit, int outputUnit,
                                   int pointPairs, int operators) {
    SetPointStore(m_util.GetHost());
    m_inputUnit = inputUnit != 0 ? inputUnit : m_util.GetLengthUnit(0);
    m_outputUnit = outputUnit != 0 ? outputUnit : m_util.GetLengthUnit(0);
    return Evaluate(operators ? kTypeDistance : kTypeStation, text, value, error, pointPairs, operators);
}

int CParseEngine::EvaluateDirection(const CString& text, double* value, CString* error, int inputUnit,
                                    int outputUnit, int bearing, int pointPairs, int operators, int noBearing) {
    SetPointStore(m_util.GetHost());
    m_inputUnit = inputUnit != 0 ? inputUnit : m_util.GetAngleUnit(0);
    m_outputUnit = outputUnit != 0 ? outputUnit : UNIT_DEG_DECIMAL;
    const int type = (bearing == 1 && noBearing != 1) ? kTypeBearing : kTypeDirection;
    return Evaluate(type, text, value, error, pointPairs, operators);
}

bool CParseEngine::AppendChain(std::unique_ptr<CParseChain> chain) {
    // A chain longer than any accepted shape can never give a value.
    if (chain->GetCount() > kMaxWords)
        return true;
    for (const auto& existing : m_chains)
        if (*existing == *chain)
            return true;
    if (static_cast<int>(m_chains.size()) >= kMaxChains)
        return false;
    m_chains.push_back(std::move(chain));
    return true;
}

bool CParseEngine::ApplyAlternatives(size_t chain, int index, const std::vector<std::vector<CParseWord>>& alternatives) {
    const std::unique_ptr<CParseChain> before = m_chains[chain]->Clone();
    m_chains[chain]->Replace(index, alternatives[0]);
    for (size_t k = 1; k < alternatives.size(); ++k) {
        std::unique_ptr<CParseChain> copy = before->Clone();
        copy->Replace(index, alternatives[k]);
        if (!AppendChain(std::move(copy)))
            return false;
    }
    return true;
}

int CParseEngine::Evaluate(int type, const CString& text, double* value, CString* error, int pointPairs,
                           int operators) {
    m_chains.clear();
    bool refused = text.GetLength() > kMaxTextLength;
    if (!refused) {
        auto first = std::make_unique<CParseChain>();
        first->Append(CParseWord(text, CParseWord::kNew));
        m_chains.push_back(std::move(first));

        // The whole text is read first, before any splitting.
        const std::vector<CParseWord> readings = Readings(type, text, m_chains[0]->HasSeparatorFlag());
        if (!readings.empty()) {
            std::vector<std::vector<CParseWord>> alternatives;
            for (const CParseWord& reading : readings)
                alternatives.push_back({reading});
            refused = !ApplyAlternatives(0, 0, alternatives);
        }

        // Chains before the cursor hold no new word and never gain one:
        // new chains are appended.
        size_t cursor = 0;
        while (!refused && cursor < m_chains.size()) {
            const int index = m_chains[cursor]->FindNew();
            if (index < 0) {
                ++cursor;
                continue;
            }
            const CString wordText = m_chains[cursor]->GetWord(index)->m_text;
            std::vector<std::vector<CParseWord>> alternatives = Splits(wordText, pointPairs, operators);
            if (alternatives.empty()) {
                const std::vector<CParseWord> found = Readings(type, wordText, m_chains[cursor]->HasSeparatorFlag());
                if (found.empty()) {
                    m_chains[cursor]->GetWord(index)->m_kind = CParseWord::kFailed;
                    continue;
                }
                for (const CParseWord& reading : found)
                    alternatives.push_back({reading});
            }
            refused = !ApplyAlternatives(cursor, index, alternatives);
            if (m_chains[cursor]->GetCount() > kMaxWords)
                m_chains.erase(m_chains.begin() + static_cast<std::ptrdiff_t>(cursor));
        }

        // Only the first complete reading counts: a later one never stands in
        // for it when it has no value.
        if (!refused) {
            for (const auto& chain : m_chains) {
                if (!chain->IsComplete() || !chain->HasAcceptedShape())
                    continue;
                double result = 0.0;
                if (chain->Evaluate(type, *this, &result)) {
                    m_chains.clear();
                    if (value)
                        *value = result;
                    return 1;
                }
                break;
            }
        }
    }
    m_chains.clear();

    CString message;
    if (type == kTypeBearing) {
        // The resource text is a format with one text argument; it is filled
        // by hand so that a stray conversion in a translation cannot read
        // arguments that are not there.
        const CString format = CLoadStr(15591);
        const int at = format.Find(L"%s");
        if (at >= 0)
            message = format.Left(at) + text + format.Mid(at + 2);
        else
            message = format + text;
    } else {
        // A direction field is told what a direction looks like, not what a
        // distance does.
        message = CLoadStr(type == kTypeStation ? 15592 : type == kTypeDirection ? kNotADirection : 15593);
        message += text;
    }
    if (error)
        *error = message;
    return 0;
}

std::vector<std::vector<CParseWord>> CParseEngine::Splits(const CString& text, int pointPairs, int operators) const {
    std::vector<std::vector<CParseWord>> alternatives;
    const int length = text.GetLength();
    if (pointPairs) {
        for (int p = text.Find(L".."); p >= 0; p = text.Find(L"..", p + 1)) {
            if (p > 0 && p < length - 2)
                alternatives.push_back({CParseWord(text.Left(p), CParseWord::kNew),
                                        CParseWord(L"..", CParseWord::kSeparator),
                                        CParseWord(text.Mid(p + 2), CParseWord::kNew)});
        }
    }
    if (operators) {
        // Two hyphens after the first character: a point name like A-1-2,
        // never a subtraction.
        const int hyphen = text.Find(L'-', 1);
        const bool names = hyphen >= 0 && text.Find(L'-', hyphen + 1) >= 0;
        if (!names) {
            static const struct {
                wchar_t ch;
                int kind;
            } ops[] = {{L'+', CParseWord::kPlus}, {L'-', CParseWord::kMinus}, {L'*', CParseWord::kTimes},
                       {L'/', CParseWord::kDivide}};
            for (const auto& op : ops) {
                const int at = text.Find(op.ch);
                if (at <= 0)
                    continue;
                if (at < length - 1)
                    alternatives.push_back({CParseWord(text.Left(at), CParseWord::kNew),
                                            CParseWord(CString(op.ch), op.kind),
                                            CParseWord(text.Mid(at + 1), CParseWord::kNew)});
                break;
            }
        }
    }
    return alternatives;
}

std::vector<CParseWord> CParseEngine::Readings(int type, const CString& text, bool separatorFlag) const {
    std::vector<CParseWord> readings;
    double v = 0.0;
    switch (type) {
    case kTypeDirection:
        if (ParseAngleToken(text, &v))
            readings.emplace_back(text, CParseWord::kAngle, nullptr, v);
        break;
    case kTypeBearing: {
        CParseWord word;
        if (ReadBearing(text, &word))
            readings.push_back(word);
        break;
    }
    case kTypeDistance:
    case kTypeStation: {
        if (text.IsEmpty() || CountOf(text, L'.') > 1)
            break;
        CString t = text;
        t.MakeLower();
        t.Trim();
        if (type == kTypeDistance) {
            if (!t.IsEmpty() && t[0] == L'+')
                t.Remove(L'+');
        } else {
            const int plus = t.Find(L'+');
            if (plus >= 0) {
                const int dot = t.Find(L'.');
                if (t.Find(L'+', plus + 1) >= 0 || plus == t.GetLength() - 1 || (dot >= 0 && dot < plus))
                    break;
                t.Remove(L'+');
            }
        }
        if (ParseDistanceToken(t, &v))
            readings.emplace_back(text, type == kTypeDistance ? CParseWord::kDistance : CParseWord::kStation,
                                  nullptr, v);
        break;
    }
    default:
        break;
    }
    if (separatorFlag) {
        if (CgPoint* point = FindPoint(text))
            readings.emplace_back(text, CParseWord::kPoint, point);
    }
    return readings;
}

bool CParseEngine::ReadBearing(const CString& text, CParseWord* word) const {
    CString t = text;
    t.Trim();
    if (t.IsEmpty() || CountOf(t, L'.') > 1 || (t.GetLength() == 2 && t.Find(L'.') >= 0) || t[0] == L'-')
        return false;
    double v = 0.0;
    bool plain = true;
    for (int i = 0; i < t.GetLength(); ++i)
        if (!IsDigit(t[i]) && t[i] != L'.')
            plain = false;
    if (!plain) {
        if (!ParseAngleToken(t, &v))
            return false;
        *word = CParseWord(text, CParseWord::kAngle, nullptr, v);
        return true;
    }
    if (!ParseAngleToken(t.Mid(1), &v))
        return false;
    // The quadrant turns in degrees, whatever unit the caller wants back.
    const double b = m_util.ConvertAngle(v, m_outputUnit, UNIT_DEG_DECIMAL);
    double azimuth = 0.0;
    switch (t[0]) {
    case L'1':
        azimuth = b;
        break;
    case L'2':
        azimuth = 180.0 - b;
        break;
    case L'3':
        azimuth = b + 180.0;
        break;
    case L'4':
        azimuth = 360.0 - b;
        break;
    default:
        return false;
    }
    *word = CParseWord(text, CParseWord::kQuadrant, nullptr,
                       m_util.ConvertAngle(azimuth, UNIT_DEG_DECIMAL, m_outputUnit));
    return true;
}

bool CParseEngine::ParseAngleToken(const CString& text, double* value) const {
    if (text.IsEmpty() || text.GetLength() > kMaxTextLength || CountOf(text, L'.') > 1)
        return false;
    CString t = text;
    t.MakeLower();
    t.Trim();
    int unit = m_inputUnit;

    if (t.GetLength() == 1) {
        const wchar_t* const letters = L"nesw";
        for (int i = 0; i < 4; ++i) {
            if (t[0] == letters[i]) {
                *value = m_util.ConvertAngle(90.0 * i, UNIT_DEG_DECIMAL, m_outputUnit);
                return true;
            }
        }
    }

    double sign = 1.0;
    if (m_inputUnit == UNIT_LATITUDE || m_inputUnit == UNIT_LONGITUDE) {
        if ((m_inputUnit == UNIT_LATITUDE && t.Find(L's') >= 0) || (m_inputUnit == UNIT_LONGITUDE && t.Find(L'w') >= 0))
            sign = -1.0;
        t.Remove(L'n');
        t.Remove(L's');
        t.Remove(L'e');
        t.Remove(L'w');
        unit = UNIT_DMS;
    }

    int quadrant = 0;
    {
        const int n = t.Find(L'n');
        const int s = t.Find(L's');
        const int e = t.Find(L'e');
        const int w = t.Find(L'w');
        const int c = (n >= 0 && (s < 0 || n < s)) ? n : s;
        const int d = (e >= 0 && (w < 0 || e < w)) ? e : w;
        if (c >= 0 && d >= 0 && c < d) {
            const bool north = t[c] == L'n';
            const bool east = t[d] == L'e';
            quadrant = north ? (east ? 1 : 4) : (east ? 2 : 3);
            t.Delete(d);
            t.Delete(c);
        }
    }

    double v = 0.0;
    if (t.Find(L'g') >= 0) {
        if (!LeadingNumber(t, &v))
            return false;
        unit = UNIT_GON;
    } else if (t.Find(L'r') >= 0) {
        if (!LeadingNumber(t, &v))
            return false;
        unit = UNIT_RADIAN;
    } else if (t.Find(L"_\u00B0") >= 0) {
        if (!LeadingNumber(t, &v))
            return false;
        unit = UNIT_DEG_DECIMAL;
    } else if (unit == UNIT_DEG_DECIMAL || unit == UNIT_DEG_MIN || unit == UNIT_DMS || t.Find(L'd') >= 0) {
        if (!ReadDms(t, &unit, &v))
            return false;
    } else if (!LeadingNumber(t, &v)) {
        return false;
    }
    if (v == kUnset || !std::isfinite(v))
        return false;
    v *= sign;

    if (quadrant != 0) {
        double degrees = m_util.ConvertAngle(v, unit, UNIT_DEG_DECIMAL);
        if (quadrant == 2)
            degrees = 180.0 - degrees;
        else if (quadrant == 3)
            degrees = degrees + 180.0;
        else if (quadrant == 4)
            degrees = 360.0 - degrees;
        v = m_util.ConvertAngle(degrees, UNIT_DEG_DECIMAL, unit);
    }
    if (unit != m_outputUnit)
        v = m_util.ConvertAngle(v, unit, m_outputUnit);
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool CParseEngine::ReadDms(CString t, int* unit, double* value) const {
    if (t.Find(L"dms") >= 0) {
        *unit = UNIT_DMS;
        RemoveAll(t, L"dms");
    } else if (t.Find(L"dm") >= 0) {
        *unit = UNIT_DEG_MIN;
        RemoveAll(t, L"dm");
    } else if (t.Find(L'd') >= 0) {
        *unit = UNIT_DEG_DECIMAL;
        t.Remove(L'd');
    }
    t.Trim();
    for (int i = 0; i < t.GetLength(); ++i) {
        const wchar_t ch = t[i];
        if ((i == 0 && ch == L'+') || ch == L'\u00B0' || ch == L'^' || ch == L'\'' || ch == L'"' ||
            (i > 0 && ch == L'-'))
            t.SetAt(i, L' ');
        else if (ch != L' ' && ch != L'-' && ch != L'.' && !IsDigit(ch))
            return false;
    }
    if (!t.IsEmpty() && t[0] == L'.')
        t.Insert(0, L'0');
    t.Trim();

    std::vector<CString> words = Words(t, 3);
    if (words.size() == 1 && words[0].Find(L'.') >= 0 && (*unit == UNIT_DEG_MIN || *unit == UNIT_DMS)) {
        // Packed DDD.MMmmm or DDD.MMSSss: the digits after the point are
        // regrouped into minutes (and seconds).
        CString packed = words[0] + L"0000";
        const int p = packed.Find(L'.');
        packed.SetAt(p, L' ');
        if (*unit == UNIT_DEG_MIN) {
            packed.Insert(p + 3, L'.');
        } else {
            packed.Insert(p + 5, L'.');
            packed.Insert(p + 3, L' ');
        }
        words = Words(packed, 3);
    }
    if (words.empty() || words.size() > 3)
        return false;
    double parts[3] = {0.0, 0.0, 0.0};
    for (size_t i = 0; i < words.size(); ++i)
        parts[i] = CSurveyUtility::ParseNumber(words[i]);
    const double rest = parts[1] / 60.0 + parts[2] / 3600.0;
    const bool negative = parts[0] < 0.0 || (parts[0] == 0.0 && t[0] == L'-');
    *value = negative ? parts[0] - rest : parts[0] + rest;
    return true;
}

bool CParseEngine::ParseDistanceToken(const CString& text, double* value) const {
    if (text.GetLength() > kMaxTextLength || (text.Find(L'.') >= 0 && text.Find(L'/') >= 0))
        return false;
    CString t = text;
    double sign = 1.0;
    if (!t.IsEmpty() && t[0] == L'-') {
        t.Remove(L'-');
        sign = -1.0;
    }

    int unit = m_inputUnit;
    static const struct {
        const wchar_t* suffix;
        int unit;
    } suffixes[] = {{L"mm", UNIT_MILLIMETRE}, {L"cm", UNIT_CENTIMETRE}, {L"m", UNIT_METRE}, {L"ftus", UNIT_US_FOOT},
                    {L"usft", UNIT_US_FOOT},  {L"ft", UNIT_FOOT},        {L"in", UNIT_INCH}};
    bool found = false;
    for (const auto& s : suffixes) {
        if (t.Find(s.suffix) >= 0) {
            RemoveAll(t, s.suffix);
            unit = s.unit;
            found = true;
            break;
        }
    }
    if (!found) {
        if (t.Find(L'"') >= 0 && t.Find(L'\'') < 0) {
            unit = UNIT_INCH;
            t.Remove(L'"');
        } else if (t.Find(L'\'') >= 0 || t.Find(L' ') >= 0) {
            unit = (m_inputUnit >= UNIT_FOOT_INCH && m_inputUnit <= UNIT_US_FOOT_INCH) ? m_inputUnit : UNIT_FOOT;
        }
    }

    for (int i = 0; i < t.GetLength(); ++i) {
        const wchar_t ch = t[i];
        if ((i == 0 && ch == L'+') || ch == L'\'' || ch == L'"' || ch == L'/')
            t.SetAt(i, L' ');
        else if (ch != L' ' && ch != L'.' && !IsDigit(ch))
            return false;
    }

    double v = 0.0;
    if (unit >= UNIT_FOOT && unit <= UNIT_US_FOOT_INCH) {
        const std::vector<CString> words = Words(t, 4);
        double w[4] = {0.0, 0.0, 0.0, 0.0};
        for (size_t i = 0; i < words.size() && i < 4; ++i)
            w[i] = CSurveyUtility::ParseNumber(words[i]);
        switch (words.size()) {
        case 1:
            v = w[0];
            break;
        case 2:
            v = w[0] + w[1] / 12.0;
            break;
        case 3:
            v = w[0] + (w[1] / w[2]) / 12.0;
            break;
        case 4:
            v = w[0] + (w[1] + w[2] / w[3]) / 12.0;
            break;
        default:
            return false;
        }
    } else if (unit == UNIT_INCH) {
        const std::vector<CString> words = Words(t, 3);
        double w[3] = {0.0, 0.0, 0.0};
        for (size_t i = 0; i < words.size() && i < 3; ++i)
            w[i] = CSurveyUtility::ParseNumber(words[i]);
        switch (words.size()) {
        case 1:
            v = w[0];
            break;
        case 2:
            v = w[0] / w[1];
            break;
        case 3:
            v = w[0] + w[1] / w[2];
            break;
        default:
            return false;
        }
    } else {
        v = CSurveyUtility::ParseNumber(t);
    }
    // A fraction over zero gives no number, not an infinite length.
    if (v == kUnset || !std::isfinite(v))
        return false;
    v *= sign;
    if (unit != m_outputUnit)
        v = m_util.ConvertLength(v, unit, m_outputUnit);
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}
