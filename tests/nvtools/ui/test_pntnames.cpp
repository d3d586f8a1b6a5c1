/*
 * Pins down how point names are counted up, compared and tested against a range, and in what order
 * a subject tells its observers. Comparison sets names right-aligned, so a shorter name sorts
 * before a longer one, and the range cases follow from that same order. The observer tests write
 * ids into one log per test, whose contents show who was told and when.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CObserver.h"
#include "ui/CPntNames.h"
#include "ui/CSubject.h"

TEST(PntNames, IncrementName) {
    const CPntNames names;
    struct Case { std::wstring name; std::wstring next; };
    const std::wstring long31 = std::wstring(30, L'A') + L"9";  // 31 characters
    const std::wstring long32 = std::wstring(31, L'A') + L"9";  // 32 characters
    const Case cases[] = {
        {L"P7", L"P8"},
        {L"P9", L"P10"},
        {L"P007", L"P008"},                  // the tail keeps its width
        {L"KA0010000", L"KA0010001"},
        {L"P099", L"P100"},
        {L"P999", L"P1000"},                 // a carry lengthens it
        {L"000", L"001"},
        {L"ABC", L"ABC1"},
        {L"99", L"100"},
        {L"", L"1"},
        {L"A-", L"A-1"},
        {L"123456789", L"123456790"},        // nine digits: counted whole
        {L"A1234567899", L"A1234567900"},    // ten digits: the last five count
        {L"X1234599999", L"X12345100000"},   // the carry lengthens the tail
        {L"12345678901234", L"12345678901235"},  // the last five keep their zeros
        {L"P1234500001", L"P1234500002"},
        {long31, std::wstring(30, L'A') + L"10"},       // 32 characters: kept
        // 33 characters is no name, and cut to 32 it would be another
        // point's ("...A1"): the name stays.
        {long32, long32},
        {std::wstring(40, L'B'), std::wstring(40, L'B')},
    };
    for (const Case& c : cases) {
        CString name(c.name.c_str());
        names.IncrementName(name);
        // The message takes the name from the table, because IncrementName has already changed
        // name in place.
        EXPECT_EQ(name.str(), c.next) << "after " << CString(c.name.c_str()).ToUtf8();
    }
}

TEST(PntNames, IncrementStopsAt32WhateverTheComparisonWidth) {
    CPntNames names;
    names.SetMaxNameLen(10);
    // Counting up would give 31 letters and "10", 33 characters in all, so the name stays. The
    // width of 10 set above plays no part: the name of 31 characters below is longer than that and
    // still counts up.
    const CString last((std::wstring(31, L'A') + L"9").c_str());
    CString name = last;
    names.IncrementName(name);
    EXPECT_EQ(name, last);
    CString shorter((std::wstring(30, L'A') + L"8").c_str());
    names.IncrementName(shorter);
    EXPECT_EQ(shorter, CString((std::wstring(30, L'A') + L"9").c_str()));
}

TEST(PntNames, CompareRightAligned) {
    CPntNames names;
    struct Case { const wchar_t* a; const wchar_t* b; int expected; };
    // The shorter name is padded on the left: B2 against A10 compares " B2" with "A10", and the
    // space sorts before the A, hence -1 although B follows A.
    const Case cases[] = {
        {L"10", L"9", 1}, {L"9", L"10", -1}, {L"abc", L"abc", 0}, {L"B2", L"A10", -1},
        {L"", L"0", -1},  {L"", L"", 0},     {L"a", L"A", 1},     {L"P10", L"P9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.CompareNames(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
    // Beyond the width names are not cut: the padded texts still differ.
    names.SetMaxNameLen(2);
    EXPECT_EQ(names.CompareNames(L"ABC", L"ABD"), -1);
    EXPECT_EQ(names.CompareNames(L"9", L"ABC"), -1);
}

TEST(PntNames, RangeIncludesBoundsInEitherOrder) {
    CPntNames names;
    struct Case { const wchar_t* name; const wchar_t* first; const wchar_t* second; int expected; };
    // Names are ranked as CompareNames ranks them: P5 lies between P1 and P10 because " P1", " P5"
    // and "P10" ascend, where a plain text comparison would put P10 before P5.
    const Case cases[] = {
        {L"5", L"1", L"9", 1}, {L"5", L"9", L"1", 1}, {L"1", L"1", L"9", 1}, {L"9", L"1", L"9", 1},
        {L"0", L"1", L"9", 0}, {L"5", L"3", L"3", 0}, {L"3", L"3", L"3", 1}, {L"10", L"1", L"9", 0},
        {L"P5", L"P1", L"P10", 1}, {L"P11", L"P10", L"P1", 0}, {L"", L"1", L"9", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.IsInList(c.name, c.first, c.second), c.expected)
            << c.name << " in " << c.first << ".." << c.second;
    }
}

namespace {
struct Recorder : CObserver {
    Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
    void Update() override { log.push_back(id); }
    // A reference, so several recorders can write into one log and the order between them shows.
    std::vector<int>& log;
    int id;
};

// Attaches another observer the first time it is told.
struct Recruiter : CObserver {
    Recruiter(CSubject& subject, CObserver& recruit) : subject(subject), recruit(recruit) {}
    void Update() override {
        if (!done) subject.Attach(&recruit);
        done = true;
    }
    CSubject& subject;
    CObserver& recruit;
    bool done = false;
};
}  // namespace

TEST(Subject, NotifiesInOrderOfAttachment) {
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2);
    CSubject subject;
    subject.Notify();  // nobody attached: nothing happens
    subject.Attach(&a);
    subject.Attach(&b);
    // Attached a second time on purpose: duplicates are kept, and a is told once for each
    // attachment.
    subject.Attach(&a);
    subject.Notify();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));

    // The copy has its own list with all three attachments, so emptying subject afterwards leaves
    // it able to tell 1, 2, 1.
    CSubject copy(subject);
    subject.RemoveAll();
    log.clear();
    subject.Notify();
    EXPECT_TRUE(log.empty());
    copy.Notify();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    copy.RemoveAll();
}

TEST(Subject, ObserversAttachedDuringTheWalkAreCalledInIt) {
    std::vector<int> log;
    Recorder late(log, 7);
    CSubject subject;
    Recruiter recruiter(subject, late);
    // Only the recruiter is attached at first. It appends late while Notify is still walking the
    // list, so the walk has to allow for a list that grows under it.
    subject.Attach(&recruiter);
    subject.Notify();
    EXPECT_EQ(log, std::vector<int>{7});
    subject.RemoveAll();
}
