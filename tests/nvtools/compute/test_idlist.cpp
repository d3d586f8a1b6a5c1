#include <map>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/parse_ids.h"
#include "model/CgPoint.h"
#include "ui/CSvPnts_KVBase.h"

namespace {

// A point store that finds the points it was given by key, nothing else.
class NamedPointStore : public CSvPnts_KVBase {
public:
    void add(long key, const wchar_t* name) { points_[key].setName(name); }
    CgPoint* IdLookup(long key) override {
        auto it = points_.find(key);
        return it != points_.end() ? &it->second : nullptr;
    }

private:
    std::map<long, CgPoint> points_;
};

class IdentifierList : public WithTestApp {
protected:
    void TearDown() override { parse_freeMem(); }

    // The names of names[] that the current list holds, as "1 0 1 ...".
    static std::string answers(std::initializer_list<const wchar_t*> names) {
        std::string out;
        for (const wchar_t* n : names) {
            out += parse_nameIsInList(n) ? '1' : '0';
        }
        return out;
    }
};

}  // namespace

TEST_F(IdentifierList, NamesAndRanges) {
    struct Case {
        const wchar_t* list;
        std::string expect;  // for 1, 2, 5, 10, 15, 20, 21, A1, A5, A10
    } cases[] = {
        {L"1 5 10-20", "1011110000"},
        {L"1 5 10..20", "1011110000"},
        {L"20-10", "0001110000"},  // bounds in either order
        {L"A1..A9", "0000000110"},  // A10 sorts after A9: longer names come later
        {L"A1-A9", "0000000110"},
        {L"  \t1 5\t ", "1010000000"},  // surrounding white space is dropped
        {L"1-5-10", "0011000000"},      // a-b-c is the range b to c
        {L"7", "0000000000"},
        {L"2-", "0000000000"},          // an unfinished range is no item
    };
    for (const Case& c : cases) {
        parse_listStr(0, c.list);
        EXPECT_EQ(answers({L"1", L"2", L"5", L"10", L"15", L"20", L"21", L"A1", L"A5", L"A10"}), c.expect)
            << c.list;
    }
}

TEST_F(IdentifierList, EmptyBoundsFromDoubleBlanksOrBlankNextToDash) {
    // "1  5": the empty item matches only the empty name.
    parse_listStr(0, L"1  5");
    EXPECT_EQ(answers({L"1", L"5", L"", L"3"}), "1110");
    // "10- 20": the range from 10 down to the empty name, then 20.
    parse_listStr(0, L"10- 20");
    EXPECT_EQ(answers({L"", L"1", L"9", L"10", L"11", L"20"}), "111101");
}

TEST_F(IdentifierList, NoListAnswersNo) {
    for (const wchar_t* text : {L"", L"   ", L"\t", static_cast<const wchar_t*>(nullptr)}) {
        parse_listStr(0, L"1-100");
        parse_listStr(1, text);
        EXPECT_EQ(parse_nameIsInList(L"1"), 0);
        EXPECT_EQ(parse_nameIsInList(L""), 0);
        EXPECT_EQ(parse_idIsInList(1), 0);
    }
    parse_listStr(0, L"1-100");
    EXPECT_EQ(parse_nameIsInList(L"50"), 1);
    parse_freeMem();
    EXPECT_EQ(parse_nameIsInList(L"50"), 0);
    EXPECT_EQ(parse_nameIsInList(nullptr), 0);
}

TEST_F(IdentifierList, OnlyTheFirstHundredItemsAreKept) {
    CString text;
    for (int i = 1; i <= 150; ++i) {
        text.AppendFormat(i == 1 ? L"%d" : L" %d", i);
    }
    parse_listStr(0, text);
    EXPECT_EQ(parse_nameIsInList(L"1"), 1);
    EXPECT_EQ(parse_nameIsInList(L"100"), 1);
    EXPECT_EQ(parse_nameIsInList(L"101"), 0);
    EXPECT_EQ(parse_nameIsInList(L"150"), 0);
}

TEST_F(IdentifierList, LongNamesAreKeptWhole) {
    // Bounds of 42 characters that differ only in their last one: cut to any
    // fixed field they would become the same name.
    parse_listStr(0, L"BOUNDARYX00000000000000000000000000000000A..BOUNDARYX00000000000000000000000000000000C");
    EXPECT_EQ(parse_nameIsInList(L"BOUNDARYX00000000000000000000000000000000B"), 1);
    EXPECT_EQ(parse_nameIsInList(L"BOUNDARYX00000000000000000000000000000000D"), 0);
    EXPECT_EQ(parse_nameIsInList(L"BOUNDARYX0000000000000000000000000000000"), 0);
}

TEST_F(IdentifierList, StoredPointsByKey) {
    NamedPointStore store;
    store.add(1, L"7");
    store.add(2, L"12");
    store.add(3, L"A3");
    app.points = &store;
    parse_listStr(0, L"5-15 A1..A9");
    EXPECT_EQ(parse_idIsInList(1), 1);
    EXPECT_EQ(parse_idIsInList(2), 1);
    EXPECT_EQ(parse_idIsInList(3), 1);
    EXPECT_EQ(parse_idIsInList(4), 0);  // no stored point: an empty name
    EXPECT_EQ(parse_idIsInList(0), 0);
    EXPECT_EQ(parse_idIsInList(0x100000001L), 0);  // beyond any key
    // An empty name is in a list that has an empty bound.
    parse_listStr(0, L"5-15  20");
    EXPECT_EQ(parse_idIsInList(4), 1);
}
