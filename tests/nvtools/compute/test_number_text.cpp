/*
 * Feeds tables of texts to the number readers Read and ReadWhole and compares the reason they
 * return and the value they store. The output variable starts at a number that no row expects,
 * which shows both that an accepted text is stored and that a refused one leaves the output alone.
 * A Form narrows what Read accepts by switching off exponents or negative numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compute/number_text.h"

using kv::number::Form;
using kv::number::Refusal;

// Every text a surveyor or a file gives: read whole, or refused with the
// reason, and the value untouched.
TEST(NumberText, ReadWholeOrRefused) {
    struct Case {
        const wchar_t* text;
        Refusal refusal;
        // Compared for Ok rows only; after a refusal the output is checked against its starting
        // value instead.
        double value;
    };
    const Case cases[] = {
        {L"1.0002", Refusal::Ok, 1.0002},
        {L"  -2.5\t", Refusal::Ok, -2.5},
        {L"+51.125", Refusal::Ok, 51.125},
        {L"1e3", Refusal::Ok, 1000.0},
        {L"2.5E-4", Refusal::Ok, 2.5e-4},
        {L"1e+2", Refusal::Ok, 100.0},
        {L".5", Refusal::Ok, 0.5},
        {L"5.", Refusal::Ok, 5.0},
        {L"-0", Refusal::Ok, 0.0},
        {L"5427520.125", Refusal::Ok, 5427520.125},
        {L"1e-400", Refusal::Ok, 0.0},
        {L"1,0002", Refusal::DecimalComma, 0},
        {L"5427520,125", Refusal::DecimalComma, 0},
        {L"-2,5", Refusal::DecimalComma, 0},
        {L"1,", Refusal::DecimalComma, 0},
        {L"", Refusal::Empty, 0},
        {L"   ", Refusal::Empty, 0},
        {L"abc", Refusal::NotANumber, 0},
        {L"5m5", Refusal::NotANumber, 0},
        {L"1m55", Refusal::NotANumber, 0},
        {L"53-2", Refusal::NotANumber, 0},
        {L"-5-3", Refusal::NotANumber, 0},
        {L"--5", Refusal::NotANumber, 0},
        {L"+-1", Refusal::NotANumber, 0},
        {L"-", Refusal::NotANumber, 0},
        {L"+", Refusal::NotANumber, 0},
        {L".", Refusal::NotANumber, 0},
        {L"5427520.125.5", Refusal::NotANumber, 0},
        {L"5 427 500.125", Refusal::NotANumber, 0},
        {L"5x", Refusal::NotANumber, 0},
        {L"1e", Refusal::NotANumber, 0},
        {L"1e3x", Refusal::NotANumber, 0},
        {L"e3", Refusal::NotANumber, 0},
        {L"inf", Refusal::NotANumber, 0},
        {L"nan", Refusal::NotANumber, 0},
        {L"\u0665", Refusal::NotANumber, 0},  // a digit, but not one a file of ours writes
        {L"1e400", Refusal::OutOfRange, 0},
    };
    // Very small and very large numbers are treated differently: 1e-400 is read as 0, but 1e400 is
    // refused as OutOfRange. A comma is reported under its own reason, apart from other unreadable
    // texts.
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(kv::number::Read(c.text, &value), c.refusal) << '"' << c.text << '"';
        if (c.refusal == Refusal::Ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
            // The text -0 must be stored as plain zero. The comparison above cannot tell, since
            // -0.0 and 0.0 compare equal, so the sign bit is tested separately.
            EXPECT_FALSE(std::signbit(value) && value == 0.0) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(value, -7.0) << '"' << c.text << '"';
        }
    }
}

TEST(NumberText, FormLimitsExponentAndSign) {
    double value = 3.0;
    Form plain;
    plain.exponent = false;
    // The default form reads this same text as 1000.
    EXPECT_EQ(kv::number::Read(L"1e3", &value, plain), Refusal::NoExponent);
    EXPECT_EQ(kv::number::Read(L"13", &value, plain), Refusal::Ok);
    EXPECT_EQ(value, 13.0);
    Form positive;
    positive.negative = false;
    // Only the minus sign is barred; a leading plus is still read below.
    EXPECT_EQ(kv::number::Read(L"-3", &value, positive), Refusal::Negative);
    EXPECT_EQ(kv::number::Read(L"+3", &value, positive), Refusal::Ok);
    EXPECT_EQ(value, 3.0);
}

TEST(NumberText, WholeNumbers) {
    struct Case {
        const wchar_t* text;
        // Handed to ReadWhole as its last argument: with false, -3 is refused as Negative, while
        // with true it is read.
        bool negative;
        Refusal refusal;
        int value;
    };
    const Case cases[] = {
        {L"10", true, Refusal::Ok, 10},         {L" -3 ", true, Refusal::Ok, -3},
        {L"+7", false, Refusal::Ok, 7},         {L"-3", false, Refusal::Negative, 0},
        {L"1,5", true, Refusal::DecimalComma, 0}, {L"1.5", true, Refusal::NotWhole, 0},
        {L"12.", true, Refusal::NotWhole, 0},   {L"1e3", true, Refusal::NotWhole, 0},
        {L"5x", true, Refusal::NotANumber, 0},  {L"", true, Refusal::Empty, 0},
        {L"-", true, Refusal::NotANumber, 0},   {L"99999999999", true, Refusal::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        int value = -99;
        // The way the text is written decides, not its value: 12. and 1e3 are whole amounts but
        // are refused as NotWhole. 99999999999 is written correctly but does not fit an int.
        EXPECT_EQ(kv::number::ReadWhole(c.text, &value, c.negative), c.refusal) << '"' << c.text << '"';
        EXPECT_EQ(value, c.refusal == Refusal::Ok ? c.value : -99) << '"' << c.text << '"';
    }
}
