/*
 * Checks the word tables of the model's enumerations in both directions: parseString finds the
 * value of a word, streamOut writes the word of a value and String returns it. Template helpers
 * walk a table from end to end, and the tests name the types and the expected sizes. A value is
 * the index of its word, so putting a word in the middle of a table shifts all values after it.
 * One survey role lies outside its table and has a test of its own.
 */
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/EnumTypes.h"

namespace {

// Takes streamOut as a function pointer, so one helper serves all the enumerations.
std::string Written(void (*streamOut)(std::int32_t, FStream&), std::int32_t value) {
    return CaptureXml([&](FStream& out) { streamOut(value, out); });
}

// Every word of the enumeration reads back as its value and is written as
// itself; words are distinct; values outside the table write nothing.
template <class E>
void CheckRoundTrip(const char* name, int count) {
    // Puts the type's name into failure messages, which would otherwise point at the same template
    // lines for every type.
    SCOPED_TRACE(name);
    // The count includes the word "null" at index 0, so a count of 3 means two real words.
    EXPECT_EQ(E::m_kNumValues, count);
    EXPECT_EQ(E::getCount(), count);
    EXPECT_EQ(std::wstring(E::m_arrValues[0]), L"null");
    std::set<std::wstring> seen;
    for (std::int32_t v = 0; v < E::m_kNumValues; ++v) {
        const CString word = E::m_arrValues[v];
        // insert reports false for a word already seen. With a duplicate, two values would share
        // one word and could not both be read back.
        EXPECT_TRUE(seen.insert(word.str()).second) << word.ToUtf8() << " twice";
        EXPECT_EQ(static_cast<int>(E::parseString(word)), v) << word.ToUtf8();
        EXPECT_EQ(Written(&E::streamOut, v), word.ToUtf8());
    }
    // Tries values just outside both ends and one far below: for a table of 5 these are -1, 5, 6
    // and -1000.
    for (std::int32_t v : {-1, E::m_kNumValues, E::m_kNumValues + 1, -1000}) {
        // This enumeration has 8 words, so 8 is the first value past its table, yet streamOut
        // writes a word for it.
        if (std::is_same_v<E, EnumSurveyRoleType> && v == 8) continue;
        EXPECT_EQ(Written(&E::streamOut, v), "") << v;
    }
    // An unknown word gives -1, which keeps it apart from the word "null" with its value 0.
    // Matching is exact: capitals, a trailing blank, an empty text and an overlong one all fail.
    EXPECT_EQ(static_cast<int>(E::parseString(CString(L""))), -1);
    EXPECT_EQ(static_cast<int>(E::parseString(CString(L"NULL"))), -1);
    EXPECT_EQ(static_cast<int>(E::parseString(CString(L"null "))), -1);
    EXPECT_EQ(static_cast<int>(E::parseString(CString(std::wstring(300, L'a')))), -1);
}

template <class E>
void CheckString() {
    for (std::int32_t v = 0; v < E::m_kNumValues; ++v) EXPECT_STREQ(E::String(v), E::m_arrValues[v]);
    // Outside the table the result is an empty string, not a null pointer, so callers can use it
    // unchecked.
    EXPECT_STREQ(E::String(-1), L"");
    EXPECT_STREQ(E::String(E::m_kNumValues), L"");
}

// #E turns the type's name into the text shown by the trace.
#define ROUND_TRIP(E, n) CheckRoundTrip<E>(#E, n)

TEST(Enumerations, EveryWordOfEveryEnumerationRoundTrips) {
    // The sizes are written out by hand, so adding or removing a word must be matched here.
    ROUND_TRIP(EnumStateType, 5);
    ROUND_TRIP(EnumSurveyRoleType, 8);
    ROUND_TRIP(EnumDTMAttributeType, 15);
    ROUND_TRIP(EnumPointGeometryType, 3);
    ROUND_TRIP(EnumSurvPntType, 4);
    ROUND_TRIP(EnumClockwise, 3);
    ROUND_TRIP(EnumCurveType, 3);
    ROUND_TRIP(EnumSpiralType, 11);
    ROUND_TRIP(EnumSurfTypeEnum, 3);
    ROUND_TRIP(EnumXsVolCalcMethodType, 3);
    ROUND_TRIP(EnumZoneSurfaceType, 3);
    ROUND_TRIP(EnumZoneVertType, 3);
    ROUND_TRIP(EnumZoneHingeType, 4);
    ROUND_TRIP(EnumSideofRoadType, 4);
    ROUND_TRIP(EnumZoneCategoryType, 20);
    ROUND_TRIP(EnumAngularType, 5);
    ROUND_TRIP(EnumImpLinear, 5);
    ROUND_TRIP(EnumImpWidth, 4);
    ROUND_TRIP(EnumImpHeight, 4);
    ROUND_TRIP(EnumImpDiameter, 4);
    ROUND_TRIP(EnumImpArea, 5);
    ROUND_TRIP(EnumImpVolume, 7);
    ROUND_TRIP(EnumImpPressure, 3);
    ROUND_TRIP(EnumImpTemperature, 3);
    ROUND_TRIP(EnumMetLinear, 5);
    ROUND_TRIP(EnumMetWidth, 5);
    ROUND_TRIP(EnumMetHeight, 5);
    ROUND_TRIP(EnumMetDiameter, 5);
    ROUND_TRIP(EnumMetArea, 5);
    ROUND_TRIP(EnumMetVolume, 4);
    ROUND_TRIP(EnumMetPressure, 5);
    ROUND_TRIP(EnumMetTemperature, 3);
}

TEST(Enumerations, StringGivesTheWordOrNothing) {
    CheckString<EnumStateType>();
    CheckString<EnumSurveyRoleType>();
    CheckString<EnumDTMAttributeType>();
    CheckString<EnumPointGeometryType>();
    CheckString<EnumSurvPntType>();
    CheckString<EnumClockwise>();
    CheckString<EnumCurveType>();
    CheckString<EnumSpiralType>();
    CheckString<EnumSurfTypeEnum>();
    CheckString<EnumZoneVertType>();
    CheckString<EnumZoneHingeType>();
    CheckString<EnumSideofRoadType>();
    CheckString<EnumZoneCategoryType>();
}

TEST(Enumerations, WordsAsTheJobFileHasThem) {
    struct Case {
        // parseString does not return the same type in every enumeration, so each row wraps it in
        // a lambda that converts to one common type. Without captures the lambda fits this plain
        // function pointer.
        std::int32_t (*parse)(const CString&);
        const wchar_t* word;
        int value;
    };
    // Fixes some words to literal values, which the table walk cannot do: it compares a table with
    // itself and would accept two words that had changed places. "Existing" and "CW" show that
    // case matters.
    const Case cases[] = {
        {[](const CString& t) -> std::int32_t { return EnumStateType::parseString(t); }, L"existing", 3},
        {[](const CString& t) -> std::int32_t { return EnumStateType::parseString(t); }, L"Existing", -1},
        {[](const CString& t) -> std::int32_t { return EnumStateType::parseString(t); }, L"null", 0},
        {[](const CString& t) -> std::int32_t { return EnumSurveyRoleType::parseString(t); }, L"to stake out", 2},
        {[](const CString& t) -> std::int32_t { return EnumSurveyRoleType::parseString(t); }, L"staked out", 3},
        {[](const CString& t) -> std::int32_t { return EnumClockwise::parseString(t); }, L"CW", -1},
        {[](const CString& t) -> std::int32_t { return EnumImpVolume::parseString(t); }, L"cubicFeet", 4},
        {[](const CString& t) -> std::int32_t { return EnumImpVolume::parseString(t); }, L"acreFeet", 6},
        {[](const CString& t) -> std::int32_t { return EnumDTMAttributeType::parseString(t); }, L"void", 5},
        {[](const CString& t) -> std::int32_t { return EnumZoneCategoryType::parseString(t); }, L"road_curb_gutter",
         6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.parse(CString(c.word)), c.value) << CString(c.word).ToUtf8();

    EXPECT_EQ(Written(&EnumAngularType::streamOut, 4), "decimal dd.mm.ss");
    EXPECT_EQ(Written(&EnumSurveyRoleType::streamOut, 2), "to stake out");
    EXPECT_EQ(Written(&EnumClockwise::streamOut, -1), "");
    EXPECT_EQ(EnumStateType::existing, 3);
    // The word is "void"; the enumerator carries an underscore because void is a C++ keyword.
    EXPECT_EQ(EnumDTMAttributeType::void_, 5);
}

TEST(Enumerations, StakedOutByTheToolsIsWrittenAsStakedOut) {
    EXPECT_EQ(Written(&EnumSurveyRoleType::streamOut, EnumSurveyRoleType::staked_out_by_tools), "staked out");
    // The distinction does not survive a file: both roles are written as "staked out", and reading
    // gives staked_out.
    EXPECT_EQ(EnumSurveyRoleType::parseString(CString(L"staked out")), EnumSurveyRoleType::staked_out);
    // String looks at the table alone, so it has no word for this role although streamOut writes
    // one.
    EXPECT_STREQ(EnumSurveyRoleType::String(8), L"");
}

TEST(Enumerations, ATextWithAnEmbeddedZeroMatchesNoWord) {
    // The length 4 keeps the zero and the x behind it. Without it the text would end at the zero
    // and match "cw".
    CString t(std::wstring(L"cw\0x", 4));
    EXPECT_EQ(EnumClockwise::parseString(t), -1);
}

TEST(Enumerations, NumberOnlyValueTypesHaveANullValue) {
    // For these types just the value of null is checked; a variable set to 0 therefore means null
    // in each of them.
    EXPECT_EQ(EnumImpFlow::null, 0);
    EXPECT_EQ(EnumImpVelocity::null, 0);
    EXPECT_EQ(EnumMetFlow::null, 0);
    EXPECT_EQ(EnumMetVelocity::null, 0);
    EXPECT_EQ(EnumParcelClass::null, 0);
    EXPECT_EQ(EnumParcelStateType::null, 0);
    EXPECT_EQ(EnumRoadTerrainType::null, 0);
    EXPECT_EQ(EnumZoneMaterialType::null, 0);
}

}  // namespace
