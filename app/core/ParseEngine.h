// The reader behind typed distances, stations, directions and angles: it
// builds every plausible reading of a text as a chain of words (numbers with
// units, stored point names joined by "..", one operator) and evaluates the
// first complete one.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class CgPoint;
class CSurveyUtility;
class ISurveyUtilityHost;

// One token of a reading.
class CParseWord {
public:
    enum Kind : int {
        kNew = 0,        // not yet split or read
        kFailed = 1,     // neither splits nor reads
        kSeparator = 2,  // ".." between point names
        kPlus = 4,
        kMinus = 5,
        kTimes = 6,
        kDivide = 7,
        kPoint = 8,      // a stored point name
        kAngle = 9,      // angle or direction value
        kQuadrant = 10,  // direction from a quadrant digit (bearing mode)
        kDistance = 11,
        kStation = 12,
    };

    CParseWord() = default;
    // point: not owned; value in the engine's output unit.
    CParseWord(const CString& text, int kind, CgPoint* point = nullptr, double value = -99999999.0)
        : m_text(text), m_kind(kind), m_point(point), m_value(value) {}
    CParseWord(const CParseWord&) = default;
    CParseWord& operator=(const CParseWord&) = default;
    virtual ~CParseWord() = default;

    bool operator==(const CParseWord& other) const;

    bool IsValue() const { return m_kind >= kAngle && m_kind <= kStation; }
    bool IsOperator() const { return m_kind >= kPlus && m_kind <= kDivide; }

    CString m_text;
    int m_kind = kNew;
    CgPoint* m_point = nullptr;
    double m_value = -99999999.0;
};

class CParseEngine;

// One reading of the whole text: the words in order, owned.
class CParseChain {
public:
    CParseChain() = default;
    CParseChain(const CParseChain&) = delete;
    CParseChain& operator=(const CParseChain&) = delete;
    virtual ~CParseChain() = default;

    std::unique_ptr<CParseChain> Clone() const;
    // Same number of words, pairwise equal.
    bool operator==(const CParseChain& other) const;

    int GetCount() const { return static_cast<int>(m_words.size()); }
    CParseWord* GetWord(int index) const { return m_words[static_cast<size_t>(index)].get(); }
    void Append(const CParseWord& word);
    // The word at index gives way to words, in their order.
    void Replace(int index, const std::vector<CParseWord>& words);
    // The first word still to be split or read, -1 when none.
    int FindNew() const;
    // Point names are looked for only in chains that hold a separator or a
    // word still containing "..".
    bool HasSeparatorFlag() const;
    // No word left new or failed, and the words form one of the shapes a
    // value can be computed from (at most one operator).
    bool IsComplete() const;
    bool HasAcceptedShape() const;

    // The chain's value in the engine's output unit for evaluation type;
    // false when it has none (a missing point, a result that is not a
    // finite number).
    bool Evaluate(int type, const CParseEngine& engine, double* value) const;

private:
    std::vector<std::unique_ptr<CParseWord>> m_words;
};

// One evaluation of one typed text; made, used and discarded by the entry
// operations of CSurveyUtility.
class CParseEngine {
public:
    // Evaluation types.
    enum Type : int { kTypeDirection = 0, kTypeBearing = 1, kTypeDistance = 2, kTypeStation = 3 };

    // Typed texts longer than this are refused unread.
    static constexpr int kMaxTextLength = 256;
    // Readings beyond this many are refused: only texts with dozens of ".."
    // come near it.
    static constexpr int kMaxChains = 1024;
    // A distance or station of this size or more is refused: the point table
    // and the files written from it hold less (and the model takes it for
    // the unset value).
    static constexpr double kLargestValue = 99999999.0;

    // util: the units object whose current units, direction reference and
    // point store apply; it outlives the engine.
    explicit CParseEngine(const CSurveyUtility& util);
    CParseEngine(const CParseEngine&) = delete;
    CParseEngine& operator=(const CParseEngine&) = delete;
    virtual ~CParseEngine();

    // Units 0: the current length unit. 1 with the value, or 0 with the
    // error text.
    int EvaluateDistance(const CString& text, double* value, CString* error, int inputUnit, int outputUnit,
                         int pointPairs, int operators);
    // Input unit 0: the current angle unit; output unit 0: decimal degrees.
    int EvaluateDirection(const CString& text, double* value, CString* error, int inputUnit, int outputUnit,
                          int bearing, int pointPairs, int operators, int noBearing);
    // With the point store and units already set.
    int Evaluate(int type, const CString& text, double* value, CString* error, int pointPairs, int operators);

    // One angle text in the input unit, delivered in the output unit.
    bool ParseAngleToken(const CString& text, double* value) const;
    // One length text in the input unit, delivered in the output unit.
    bool ParseDistanceToken(const CString& text, double* value) const;

    // Null: the application's point store.
    void SetPointStore(ISurveyUtilityHost* store) { m_store = store; }
    // The stored point of that name, null when none.
    CgPoint* FindPoint(const CString& name) const;
    void SetInputUnit(int unit) { m_inputUnit = unit; }
    void SetOutputUnit(int unit) { m_outputUnit = unit; }
    int GetInputUnit() const { return m_inputUnit; }
    int GetOutputUnit() const { return m_outputUnit; }
    const CSurveyUtility& GetUtility() const { return m_util; }

private:
    std::vector<CParseWord> Readings(int type, const CString& text, bool separatorFlag) const;
    bool ReadBearing(const CString& text, CParseWord* word) const;
    // True for a quadrant bearing's angle (degrees) of 0 to 90.
    bool QuadrantAngle(double degrees) const;
    bool ReadDms(CString text, int* unit, double* value) const;
    std::vector<std::vector<CParseWord>> Splits(const CString& text, int pointPairs, int operators) const;
    // Puts readings in place of the word at index of chain: the first in
    // the chain itself, each further one in an appended copy. False when
    // the readings would be too many.
    bool ApplyAlternatives(size_t chain, int index, const std::vector<std::vector<CParseWord>>& alternatives);
    bool AppendChain(std::unique_ptr<CParseChain> chain);

    const CSurveyUtility& m_util;
    // Why a reading was refused beyond its form, told with the evaluation's
    // error text: each is a slip a surveyor makes, and the word names it.
    enum Told : unsigned {
        kToldStationForm = 1,   // a station not as the job's format writes it
        kToldInches = 2,        // inches of 12 or more, or a thousands mark read as feet
        kToldQuadrant = 4,      // a quadrant bearing beyond 90 degrees
        kToldTooLarge = 8,      // a value the point table and its files cannot hold
    };
    CString ToldText(int type, const CString& text) const;

    std::vector<std::unique_ptr<CParseChain>> m_chains;
    mutable unsigned m_told = 0;
    ISurveyUtilityHost* m_store = nullptr;
    int m_inputUnit = 0;
    int m_outputUnit = 0;
};
