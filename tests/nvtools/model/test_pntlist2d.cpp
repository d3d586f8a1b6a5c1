/*
 * Covers a flat list of doubles that is filled from element text, sorted as pairs and written back
 * as XML. OnEndElement splits its text at blanks, tabs and line breaks, skips tokens that are not
 * finite numbers and appends the rest, so repeated calls accumulate. Sort treats the values two by
 * two, ordering by the first of each pair.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "XmlCapture.h"
#include "model/PntList2D.h"

namespace {

std::vector<double> values(const PntList2D& list) {
    std::vector<double> v;
    for (int i = 0; i < list.getCollection().GetSize(); ++i) v.push_back(list.getCollection().GetAt(i));
    return v;
}

TEST(PntList2D, ParsesAcrossLinesAndIgnoresWhatIsNotANumber) {
    const struct {
        const wchar_t* text;
        std::vector<double> want;
    } cases[] = {
        {L" 0.0 100.5  2.5 101.0 ", {0.0, 100.5, 2.5, 101.0}},
        {L"1.0 abc 2.0", {1.0, 2.0}},
        {L"0 100\n2.5 101\r\n5\t102.25\n", {0, 100, 2.5, 101, 5, 102.25}},
        {L"\n\n  \t", {}},
        {L"1 nan 2 inf 3", {1, 2, 3}},
        {L"-7.5e1", {-75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        PntList2D list(nullptr);
        list.OnEndElement(c.text);
        EXPECT_EQ(values(list), c.want);
    }
    PntList2D none(nullptr);
    // Null text is accepted and adds nothing.
    none.OnEndElement(nullptr);
    EXPECT_TRUE(values(none).empty());
}

TEST(PntList2D, LongTokensAreReadWhole) {
    // Far beyond any fixed buffer: a number with 300 leading zeros, then one
    // of 5000 digits' worth of junk, then a plain one.
    std::wstring text = std::wstring(300, L'0') + L"12.5 " + std::wstring(5000, L'x') + L" 4";
    PntList2D list(nullptr);
    list.OnEndElement(text.c_str());
    // The trailing 4 shows that parsing resumes after the junk token.
    EXPECT_EQ(values(list), (std::vector<double>{12.5, 4}));
}

TEST(PntList2D, AppendsToWhatIsHeld) {
    PntList2D list(nullptr);
    list.OnEndElement(L"1 2");
    list.OnEndElement(L"3 4");
    EXPECT_EQ(values(list), (std::vector<double>{1, 2, 3, 4}));
}

TEST(PntList2D, SortsWholePairs) {
    const struct {
        std::vector<double> in, want;
    } cases[] = {
        {{5, 1, 0, 2, 3, 3}, {0, 2, 3, 3, 5, 1}},
        {{2, 20, 1, 10, 2, 21, 1, 11}, {1, 10, 1, 11, 2, 20, 2, 21}},  // equal keys keep their order
        {{7, 70}, {7, 70}},
        {{}, {}},
        {{9}, {9}},
        {{5, 50, 1, 10, 0.5}, {1, 10, 5, 50, 0.5}},  // unpaired last value stays last
        {{5, 50, 1, 10, 3, 30, -1}, {1, 10, 3, 30, 5, 50, -1}},
    };
    for (const auto& c : cases) {
        PntList2D list(nullptr);
        // Values go straight into the collection, so the result depends on Sort alone and not on
        // the parser. For 5, 50, 1, 10, 0.5 the pairs (5, 50) and (1, 10) swap, while 0.5 stays
        // last even though it is smaller than both keys.
        for (double v : c.in) list.getCollection().Add(v);
        list.Sort();
        EXPECT_EQ(values(list), c.want);
    }
}

TEST(PntList2D, WritesAndReadsBack) {
    PntList2D list(nullptr);
    list.OnStartElement(nullptr);
    EXPECT_EQ(CaptureXml([&](FStream& out) { list.toXml(out); }), "<PntList2D></PntList2D>");
    list.OnEndElement(L"-3.25 101.125\n0 100");
    const std::string xml = CaptureXml([&](FStream& out) { list.toXml(out); });
    EXPECT_EQ(xml, "<PntList2D>-3.25000000 101.12500000 0.00000000 100.00000000</PntList2D>");
    // The opening tag is 11 characters long and the closing one 12, so this leaves just the
    // numbers between them.
    const std::string body = xml.substr(11, xml.size() - 11 - 12);
    PntList2D back(nullptr);
    back.OnEndElement(CString::FromUtf8(body));
    // Exact comparison works because these values fit within the eight written decimals, so no
    // digits are lost on the way.
    EXPECT_EQ(values(back), values(list));
    // Four values occupy indexes 0 to 3, which makes 4 the first index out of range.
    EXPECT_THROW(back.getCollection().GetAt(4), std::out_of_range);
}

}  // namespace
