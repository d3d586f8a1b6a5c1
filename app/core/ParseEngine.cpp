// Readings of typed distances, stations, directions and angles. Every text
// is treated as hostile: its length is capped, the number of readings is
// capped, and every step either shortens a word or settles it, so the
// expansion always ends.
#include "app/core/ParseEngine.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "app/core/SurveyUtility.h"
#include "compute/number_text.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kUnset = -99999999.0;
// No accepted shape has more words than this.
constexpr int kMaxWords = 7;
// The message of a direction or angle field that does not read.
constexpr UINT kNotADirection = 37160;
// What a refusal beyond the text's form is told besides: a station not as
// the job writes it (with the job's own example), inches of 12 or more, a
// quadrant bearing beyond 90 degrees, a value too large to hold.
constexpr UINT kStationForm = 29230, kInchesBelow12 = 29231, kQuadrantTo90 = 29232, kTooLarge = 29233;
// What a text with a comma is told besides.
constexpr UINT kUseAPoint = 29200;

int CountOf(const CString& text, wchar_t ch) {
    int count = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == ch)
            ++count;
    return count;
}

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// The whole text as one plain number ([sign] digits [. digits], no exponent:
// an "e" in an angle is a compass letter); false for anything else, so that
// nothing is dropped to make the rest read ("4x5" is not 4, "45,5" not 45).
bool PlainNumber(const CString& text, double* value, bool sign = true) {
    kv::number::Form form;
    form.exponent = false;
    form.negative = sign;
    const std::wstring_view view(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (!sign && view.find(L'+') != std::wstring_view::npos)
        return false;
    return kv::number::Read(view, value, form) == kv::number::Refusal::Ok;
}

// The text without its unit suffix when it ends with it (blanks before the
// suffix allowed); false when it does not end with it.
bool TakeSuffix(CString& text, const wchar_t* suffix) {
    CString t = text;
    t.TrimRight();
    const int n = static_cast<int>(wcslen(suffix));
    if (t.GetLength() < n || t.Right(n) != suffix)
        return false;
    text = t.Left(t.GetLength() - n);
    text.TrimRight();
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

// A typed value with its unit written (5ft, 6", 100g), or in feet and
// inches (6 3).
bool CarriesUnit(const CParseWord& word) {
    CString text = word.m_text;
    text.Trim();
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t ch = text[i];
        if (iswalpha(ch) || ch == L'\'' || ch == L'"' || ch == L'\u00B0' || ch == L' ')
            return true;
    }
    return false;
}

// The digits a station text has between its plus and its point: those the
// station format writes (1+000.00: three, 1+00.00: two); a format without a
// plus takes either grouping, each of which reads one way.
bool StationDigitsFit(int format, int digits) {
    if (format == 0)
        return digits == 2;
    if (format == 1)
        return digits == 3;
    return digits == 2 || digits == 3;
}

// A resource text with one text argument, filled by hand so that a stray
// conversion in a translation cannot read arguments that are not there; a
// text without its place takes the argument after it.
CString FillText(UINT id, const CString& argument) {
    const CString format = CLoadStr(id);
    const int at = format.Find(L"%s");
    return at >= 0 ? format.Left(at) + argument + format.Mid(at + 2) : format + argument;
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
        // A length over a length is a ratio and a length times a length an
        // area: "1/2ft" is no half foot, nor 1.64 m.
        ok = !(w[1]->m_kind == CParseWord::kDivide && CarriesUnit(*w[2])) &&
             !(w[1]->m_kind == CParseWord::kTimes && CarriesUnit(*w[0]) && CarriesUnit(*w[2]));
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
    m_told = 0;
    bool refused = text.GetLength() > kMaxTextLength;
    if (!refused) {
        auto first = std::make_unique<CParseChain>();
        first->Append(CParseWord(text, CParseWord::kNew));
        m_chains.push_back(std::move(first));

        // The whole text is read first, before any splitting.
        const std::vector<CParseWord> readings = Readings(type, text, m_chains[0]->HasSeparatorFlag());
        // Feet and inches with inches of 12 or more are a slip in that form:
        // "10/13" in a feet job is no ten divided by thirteen.
        if (readings.empty() && (m_told & kToldInches))
            refused = true;
        if (!refused && !readings.empty()) {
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
                const bool length = type == kTypeDistance || type == kTypeStation;
                const bool evaluated = chain->Evaluate(type, *this, &result);
                if (evaluated && length && std::fabs(result) >= kLargestValue) {
                    m_told |= kToldTooLarge;
                } else if (evaluated) {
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
        message = FillText(15591, text);
    } else {
        // A direction field is told what a direction looks like, not what a
        // distance does.
        message = CLoadStr(type == kTypeStation ? 15592 : type == kTypeDirection ? kNotADirection : 15593);
        message += text;
    }
    // A decimal comma is asked for as a point, whatever else the text holds.
    if (text.Find(L',') >= 0)
        message += CString(L"\n") + CString(CLoadStr(kUseAPoint));
    message += ToldText(type, text);
    if (error)
        *error = message;
    return 0;
}

CString CParseEngine::ToldText(int type, const CString& text) const {
    auto fill = [](UINT id, const CString& argument) { return CString(L"\n") + FillText(id, argument); };
    CString told;
    // A station field always shows the form the job writes.
    if ((m_told & kToldStationForm) || type == kTypeStation) {
        CString example;
        CSurveyUtility::DistanceOptions station;
        station.mode = 1;
        m_util.FormatDistance(example, 1234.5, station);
        told += fill(kStationForm, example);
    }
    if (m_told & kToldInches)
        told += fill(kInchesBelow12, text);
    if (m_told & kToldQuadrant)
        told += fill(kQuadrantTo90, text);
    if (m_told & kToldTooLarge)
        told += fill(kTooLarge, text);
    return told;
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
        // A distance's sign is read by the distance reader: one, in front.
        if (type == kTypeStation) {
            const int sign = !t.IsEmpty() && (t[0] == L'+' || t[0] == L'-') ? 1 : 0;
            const int plus = t.Find(L'+', sign);
            if (plus >= 0) {
                const int dot = t.Find(L'.');
                if (plus == sign || t.Find(L'+', plus + 1) >= 0 || plus == t.GetLength() - 1 ||
                    (dot >= 0 && dot < plus))
                    break;
                // The plus stands where the job's station format writes it:
                // "1+5" is no station 15 (nor 1+005), "1+2345" no 12345.
                int digits = 0;
                while (plus + 1 + digits < t.GetLength() && IsDigit(t[plus + 1 + digits]))
                    ++digits;
                if (!StationDigitsFit(m_util.GetStationFormat(), digits)) {
                    m_told |= kToldStationForm;
                    break;
                }
                t.Delete(plus);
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
    if (!QuadrantAngle(b))
        return false;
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

bool CParseEngine::QuadrantAngle(double degrees) const {
    // A bearing turns from north or south by at most a right angle: N95E is
    // a slip, not 95 degrees east of north.
    if (degrees >= 0.0 && degrees <= 90.0)
        return true;
    m_told |= kToldQuadrant;
    return false;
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
        // One hemisphere letter, before the number or after it: a letter
        // between digits is no hemisphere, and nothing is dropped around it.
        // A latitude's letter is N or S, a longitude's E or W: the other
        // axis's letter is a slip, and a sign beside a letter says the
        // hemisphere twice.
        const wchar_t* letters = m_inputUnit == UNIT_LATITUDE ? L"ns" : L"ew";
        wchar_t hemisphere = 0;
        if (!t.IsEmpty() && wcschr(letters, t[0])) {
            hemisphere = t[0];
            t.Delete(0);
        } else if (!t.IsEmpty() && wcschr(letters, t[t.GetLength() - 1])) {
            hemisphere = t[t.GetLength() - 1];
            t.Delete(t.GetLength() - 1);
        }
        t.Trim();
        if (hemisphere && !t.IsEmpty() && (t[0] == L'-' || t[0] == L'+'))
            return false;
        if ((m_inputUnit == UNIT_LATITUDE && hemisphere == L's') || (m_inputUnit == UNIT_LONGITUDE && hemisphere == L'w'))
            sign = -1.0;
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
        // Quadrant letters stand around the angle (N45E, s 50g w); letters
        // elsewhere are left in place to be refused.
        if (c == 0 && d == t.GetLength() - 1 && c < d) {
            const bool north = t[c] == L'n';
            const bool east = t[d] == L'e';
            quadrant = north ? (east ? 1 : 4) : (east ? 2 : 3);
            t.Delete(d);
            t.Delete(c);
            t.Trim();
        }
    }

    // A unit letter ends the text and follows the whole number ("1r2" is not
    // 1 radian).
    double v = 0.0;
    // The program writes gon and radians as "100.0000gon" and "1.5708rad".
    if (t.Find(L'g') >= 0) {
        if (!(TakeSuffix(t, L"gon") || TakeSuffix(t, L"g")) || !PlainNumber(t, &v))
            return false;
        unit = UNIT_GON;
    } else if (t.Find(L'r') >= 0) {
        if (!(TakeSuffix(t, L"rad") || TakeSuffix(t, L"r")) || !PlainNumber(t, &v))
            return false;
        unit = UNIT_RADIAN;
    } else if (t.Find(L"_\u00B0") >= 0) {
        if (!TakeSuffix(t, L"_\u00B0") || !PlainNumber(t, &v))
            return false;
        unit = UNIT_DEG_DECIMAL;
    } else if (unit == UNIT_DEG_DECIMAL || unit == UNIT_DEG_MIN || unit == UNIT_DMS || t.Find(L'd') >= 0) {
        if (!ReadDms(t, &unit, &v))
            return false;
    } else if (!PlainNumber(t, &v)) {
        return false;
    }
    if (v == kUnset || !std::isfinite(v))
        return false;
    v *= sign;
    if (m_inputUnit == UNIT_LATITUDE && std::fabs(v) > 90.0)
        return false;

    if (quadrant != 0) {
        double degrees = m_util.ConvertAngle(v, unit, UNIT_DEG_DECIMAL);
        if (!QuadrantAngle(degrees))
            return false;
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
    // The form's suffix ends the text; a "d" anywhere else is refused below.
    if (TakeSuffix(t, L"dms"))
        *unit = UNIT_DMS;
    else if (TakeSuffix(t, L"dm"))
        *unit = UNIT_DEG_MIN;
    else if (TakeSuffix(t, L"d"))
        *unit = UNIT_DEG_DECIMAL;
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
    for (size_t i = 0; i < words.size(); ++i) {
        // Only the last part carries a fraction ("45.5 30" is no angle), and
        // minutes and seconds count below 60: "45.6020" or "45 30 75" is a
        // slip of the finger, never 46°00'20" or 45°31'15".
        if (i + 1 < words.size() && words[i].Find(L'.') >= 0)
            return false;
        if (!PlainNumber(words[i], &parts[i], i == 0))
            return false;
        if (i > 0 && parts[i] >= 60.0)
            return false;
    }
    const double rest = parts[1] / 60.0 + parts[2] / 3600.0;
    const bool negative = parts[0] < 0.0 || (parts[0] == 0.0 && t[0] == L'-');
    *value = negative ? parts[0] - rest : parts[0] + rest;
    return true;
}

namespace {

// A text of numbers and the marks between them (blanks, the feet mark, the
// fraction bar, the inch mark), as a surveyor writes feet and inches.
enum class Mark { None, Blank, Foot, Slash, Inch, Bad };

Mark MarkOf(const CString& run) {
    int blanks = 0, feet = 0, slashes = 0, inches = 0;
    for (int i = 0; i < run.GetLength(); ++i) {
        switch (run[i]) {
        case L' ':
            ++blanks;
            break;
        case L'\'':
            ++feet;
            break;
        case L'/':
            ++slashes;
            break;
        default:
            ++inches;
            break;
        }
    }
    if (run.IsEmpty())
        return Mark::None;
    if (feet + slashes + inches == 0)
        return Mark::Blank;
    if (feet == 1 && slashes + inches == 0)
        return Mark::Foot;
    // "10 / 4" is a division, not ten feet four inches.
    if (slashes == 1 && feet + inches + blanks == 0)
        return Mark::Slash;
    if (inches == 1 && feet + slashes == 0)
        return Mark::Inch;
    return Mark::Bad;
}

struct Pieces {
    std::vector<double> numbers;
    std::vector<int> wholeDigits;  // digits before the point of numbers[i]
    std::vector<Mark> marks;       // marks[i] follows numbers[i]
};

// False for a character other than a digit, a point or a mark, a mark
// before the first number, a mark run that mixes marks, a number that does
// not read whole, or more than `limit` numbers.
bool SplitPieces(const CString& text, size_t limit, Pieces* out) {
    int i = 0;
    const int length = text.GetLength();
    auto isMark = [](wchar_t ch) { return ch == L' ' || ch == L'\'' || ch == L'/' || ch == L'"'; };
    while (i < length) {
        const int start = i;
        while (i < length && (IsDigit(text[i]) || text[i] == L'.'))
            ++i;
        if (i == start)
            return false;
        double v = 0.0;
        if (!PlainNumber(text.Mid(start, i - start), &v, false))
            return false;
        const int markStart = i;
        while (i < length && isMark(text[i]))
            ++i;
        if (i < length && !IsDigit(text[i]) && text[i] != L'.')
            return false;
        const Mark mark = MarkOf(text.Mid(markStart, i - markStart));
        if (mark == Mark::Bad)
            return false;
        const int point = text.Mid(start, markStart - start).Find(L'.');
        out->numbers.push_back(v);
        out->wholeDigits.push_back(point >= 0 ? point : markStart - start);
        out->marks.push_back(mark);
        if (out->numbers.size() > limit)
            return false;
    }
    return !out->numbers.empty();
}

// Feet, feet and inches, feet and an inch fraction, feet, inches and an
// inch fraction (5, 5'6, 10/4, 5 3/4, 5'6 1/2"); the fraction bar only
// between the last two numbers, so that no fraction is split wrongly. The
// inches count below 12 and are written with at most two digits before
// their point: "5'13" is a slip, and "1'234.5" or "742 512.345" a number
// with a thousands mark, never feet. *inchesOff tells such a refusal.
bool FeetAndInches(const CString& text, double* value, bool* inchesOff) {
    Pieces p;
    if (!SplitPieces(text, 4, &p))
        return false;
    const size_t n = p.numbers.size();
    const Mark last = p.marks[n - 1];
    const bool firstMark = n < 2 || p.marks[0] == Mark::Blank || p.marks[0] == Mark::Foot;
    const double* w = p.numbers.data();
    auto inches = [&](double in, size_t whole) {
        if (in < 12.0 && (whole >= n || p.wholeDigits[whole] <= 2))
            return true;
        *inchesOff = true;
        return false;
    };
    switch (n) {
    case 1:
        if (last != Mark::None && last != Mark::Foot)
            return false;
        *value = w[0];
        return true;
    case 2:
        // 10/4 is ten feet four inches, as the feet-and-inch keypad writes it.
        if (!(firstMark || p.marks[0] == Mark::Slash) || (last != Mark::None && last != Mark::Inch))
            return false;
        if (!inches(w[1], 1))
            return false;
        *value = w[0] + w[1] / 12.0;
        return true;
    case 3:
        if (!firstMark || p.marks[1] != Mark::Slash || (last != Mark::None && last != Mark::Inch) || w[2] == 0.0)
            return false;
        if (!inches(w[1] / w[2], n))
            return false;
        *value = w[0] + (w[1] / w[2]) / 12.0;
        return true;
    case 4:
        // The fraction is of an inch: below one.
        if (!firstMark || p.marks[1] != Mark::Blank || p.marks[2] != Mark::Slash ||
            (last != Mark::None && last != Mark::Inch) || w[3] == 0.0 || w[2] >= w[3])
            return false;
        if (!inches(w[1] + w[2] / w[3], 1))
            return false;
        *value = w[0] + (w[1] + w[2] / w[3]) / 12.0;
        return true;
    default:
        return false;
    }
}

// Inches, an inch fraction, or inches and a fraction (6, 3/4, 6 3/4).
bool Inches(const CString& text, double* value) {
    Pieces p;
    if (!SplitPieces(text, 3, &p))
        return false;
    const size_t n = p.numbers.size();
    const double* w = p.numbers.data();
    if (p.marks[n - 1] != Mark::None)
        return false;
    switch (n) {
    case 1:
        *value = w[0];
        return true;
    case 2:
        if (p.marks[0] != Mark::Slash || w[1] == 0.0)
            return false;
        *value = w[0] / w[1];
        return true;
    case 3:
        if (p.marks[0] != Mark::Blank || p.marks[1] != Mark::Slash || w[2] == 0.0)
            return false;
        *value = w[0] + w[1] / w[2];
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CParseEngine::ParseDistanceToken(const CString& text, double* value) const {
    if (text.GetLength() > kMaxTextLength || (text.Find(L'.') >= 0 && text.Find(L'/') >= 0))
        return false;
    CString t = text;
    t.MakeLower();
    t.Trim();
    // One sign, in front; any other is an operator or a slip ("-5-3" is not
    // -53), never dropped.
    double sign = 1.0;
    if (!t.IsEmpty() && (t[0] == L'-' || t[0] == L'+')) {
        sign = t[0] == L'-' ? -1.0 : 1.0;
        t.Delete(0);
        t.TrimLeft();
    }
    // 5'-6" is five feet six inches, as it is written, not 5' minus 6".
    const int foot = t.Find(L'\'');
    if (foot >= 0) {
        int dash = foot + 1;
        while (dash < t.GetLength() && t[dash] == L' ')
            ++dash;
        if (dash < t.GetLength() && t[dash] == L'-')
            t.SetAt(dash, L' ');
    }

    // A unit ends the text: digits on both sides of one ("5m5", "10ft6",
    // "2m50") are refused below, never joined.
    int unit = m_inputUnit;
    static const struct {
        const wchar_t* suffix;
        int unit;
    } suffixes[] = {{L"mm", UNIT_MILLIMETRE}, {L"cm", UNIT_CENTIMETRE}, {L"m", UNIT_METRE}, {L"ftus", UNIT_US_FOOT},
                    {L"usft", UNIT_US_FOOT},  {L"ft", UNIT_FOOT},        {L"in", UNIT_INCH}};
    bool suffixed = false;
    for (const auto& s : suffixes) {
        if (TakeSuffix(t, s.suffix)) {
            unit = s.unit;
            suffixed = true;
            break;
        }
    }
    if (!suffixed) {
        if (t.Find(L'"') >= 0 && t.Find(L'\'') < 0) {
            if (t.Find(L'"') != t.GetLength() - 1)
                return false;
            unit = UNIT_INCH;
            t.Delete(t.GetLength() - 1);
            t.TrimRight();
        } else if (t.Find(L'\'') >= 0 || t.Find(L' ') >= 0) {
            unit = (m_inputUnit >= UNIT_FOOT_INCH && m_inputUnit <= UNIT_US_FOOT_INCH) ? m_inputUnit : UNIT_FOOT;
        }
    }

    double v = 0.0;
    if (unit == UNIT_INCH) {
        if (!Inches(t, &v))
            return false;
    } else if (unit >= UNIT_FOOT && unit <= UNIT_US_FOOT_INCH && !suffixed) {
        bool inchesOff = false;
        if (!FeetAndInches(t, &v, &inchesOff)) {
            if (inchesOff)
                m_told |= kToldInches;
            return false;
        }
    } else if (!PlainNumber(t, &v, false)) {
        // A number with a unit, or in the input unit, is one number: "10/4"
        // in metres is no distance (ten divided by four is read as such),
        // "1/2ft" no half foot, a lone sign or unit nothing at all.
        return false;
    }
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
