/*
 * Covers figure segments and the figure that owns a list of them: defaults, reset, copying,
 * insertion and deletion. A FigSeg copies by value, while a Figure cannot be copied, which is
 * asserted at compile time. Segments made on the heap by lineSeg pass to the figure through
 * AppendSegment, and from then on the figure deletes them, in DeleteContents or at the end of its
 * own life.
 */
#include <type_traits>

#include <gtest/gtest.h>

#include "compute/Figure.h"

static_assert(!std::is_copy_constructible_v<Figure> && !std::is_copy_assignable_v<Figure>,
              "a figure owns its segments and must not be copied");

namespace {

// Serves for new, reset and inserted segments alike. Not all defaults are zero: both options are 1
// and the segment number is 30.
void expectDefaultSegment(const FigSeg& s) {
    EXPECT_EQ(s.align.kind, 0);
    EXPECT_EQ(s.align.option1, 1);
    EXPECT_EQ(s.align.arcOption, 1);
    EXPECT_EQ(s.align.segNumber, 30);
    EXPECT_EQ(s.align.startStation, 0.0);
    for (int i = 0; i < align_figseg::POINT_SLOTS; ++i) {
        EXPECT_TRUE(s.align.pntIds[i].IsEmpty());
        EXPECT_EQ(s.align.pntKeys[i], 0);
    }
    EXPECT_EQ(s.templ.kind, 0);
    EXPECT_EQ(s.templ.value1, 0.0);
    EXPECT_EQ(s.templ.value2, 0.0);
    EXPECT_TRUE(s.templ.templateName.IsEmpty());
    EXPECT_EQ(s.cutfill.kind, 0);
    EXPECT_EQ(s.cutfill.value1, 0.0);
    EXPECT_EQ(s.cutfill.value2, 0.0);
}

// Returns a heap object that the caller has to hand to AppendSegment, or it leaks. The end points
// go into slots 0 and 4, and slots 1 to 3 stay empty.
FigSeg* lineSeg(int number, const wchar_t* from, const wchar_t* to) {
    auto* s = new FigSeg;
    s->align.segNumber = number;
    s->align.pntIds[0] = from;
    s->align.pntIds[4] = to;
    return s;
}

}  // namespace

TEST(FigSeg, DefaultsAndReinitialisation) {
    FigSeg s;
    expectDefaultSegment(s);
    s.align.kind = 2;
    s.align.pntIds[2] = L"17";
    s.align.pntKeys[2] = 17;
    s.templ.templateName = L"Road";
    s.templ.value1 = -0.00001;
    s.cutfill.kind = 5;
    s.InitFigSeg();
    expectDefaultSegment(s);
}

TEST(FigSeg, CopiesAreIndependent) {
    FigSeg src;
    src.align.kind = 3;
    for (int i = 0; i < align_figseg::POINT_SLOTS; ++i) {
        src.align.pntIds[i].Format(L"P%d", i + 1);
        src.align.pntKeys[i] = 100 + i;
    }
    src.templ.templateName = L"Urban";
    src.cutfill = template_cutfill_figseg();
    src.cutfill.kind = 5;
    src.cutfill.value1 = 0.5;
    src.cutfill.value2 = -0.333333333;

    FigSeg assigned;
    assigned = src;
    FigSeg constructed(src);
    // Slot 2 held P3, as the names count from 1. Changing the source after both copies were made
    // shows whether they still share any text with it.
    src.align.pntIds[2] = L"changed";
    src.templ.templateName = L"changed";
    src.cutfill.value1 = 9;
    for (const FigSeg* copy : {&assigned, &constructed}) {
        EXPECT_EQ(copy->align.kind, 3);
        EXPECT_EQ(copy->align.pntIds[2], CString(L"P3"));
        EXPECT_EQ(copy->align.pntKeys[4], 104);
        EXPECT_EQ(copy->templ.templateName, CString(L"Urban"));
        EXPECT_EQ(copy->cutfill.kind, 5);
        EXPECT_EQ(copy->cutfill.value1, 0.5);
        EXPECT_EQ(copy->cutfill.value2, -0.333333333);
    }
}

TEST(Figure, HeaderDefaultsAndInit) {
    Figure f;
    EXPECT_EQ(f.GetSegCount(), 0u);
    // An index at or past the count gives nullptr, so in an empty figure even index 0 does.
    EXPECT_EQ(f.GetSegment(0), nullptr);
    EXPECT_EQ(f.number, 0);
    EXPECT_EQ(f.headerValue, 0);
    EXPECT_TRUE(f.name.IsEmpty());
    EXPECT_TRUE(f.code.IsEmpty());
    EXPECT_EQ(f.startStation, 0.0);
    EXPECT_EQ(f.reserved, 0);
    EXPECT_EQ(f.setting1, 1);
    EXPECT_EQ(f.kind, 8);
    EXPECT_EQ(f.setting3, 1);
    EXPECT_EQ(f.setting4, 6);

    f.number = 12;
    f.name = L"EP";
    f.code = L"EOP";
    f.kind = 3;
    f.startStation = 1000.0;
    f.AppendSegment(lineSeg(1, L"1", L"2"));
    f.AppendSegment(lineSeg(2, L"2", L"3"));
    // Besides resetting the header fields this empties the segment list, so pointers obtained from
    // GetSegment must not be used after it.
    f.InitFigure();
    EXPECT_EQ(f.GetSegCount(), 0u);
    EXPECT_EQ(f.number, 0);
    EXPECT_TRUE(f.name.IsEmpty());
    EXPECT_TRUE(f.code.IsEmpty());
    EXPECT_EQ(f.startStation, 0.0);
    EXPECT_EQ(f.kind, 8);
}

TEST(Figure, SegmentListOwnershipAndInsertion) {
    Figure f;
    EXPECT_EQ(f.InsertNewSegment(0), 0);  // never appends, also when empty
    EXPECT_EQ(f.GetSegCount(), 0u);

    FigSeg* first = lineSeg(1, L"1", L"2");
    f.AppendSegment(first);
    // An insertion needs an existing segment at the index: with one segment, index 1 is refused,
    // while index 0 puts a default segment in front of it.
    EXPECT_EQ(f.InsertNewSegment(1), 0);
    EXPECT_EQ(f.GetSegCount(), 1u);
    EXPECT_EQ(f.InsertNewSegment(0), 1);
    ASSERT_EQ(f.GetSegCount(), 2u);
    expectDefaultSegment(*f.GetSegment(0));
    // The old segment moves up to index 1 as the same object, so a pointer to it survives an
    // insertion.
    EXPECT_EQ(f.GetSegment(1), first);
    EXPECT_EQ(f.GetSegment(2), nullptr);

    // A segment taken from the figure stays the figure's and is filled by
    // assignment from one built on the caller's side.
    FigSeg built;
    built.align.segNumber = 5;
    built.align.pntIds[0] = L"A";
    *f.GetSegment(0) = built;
    EXPECT_EQ(f.GetSegment(0)->align.segNumber, 5);
    EXPECT_EQ(f.GetSegment(0)->align.pntIds[0], CString(L"A"));

    // Null entries are held and skipped when the figure deletes its segments.
    f.AppendSegment(nullptr);
    EXPECT_EQ(f.GetSegCount(), 3u);
    // A null result is therefore ambiguous: it can be a held null entry or an index past the end,
    // and only GetSegCount tells them apart.
    EXPECT_EQ(f.GetSegment(2), nullptr);
    f.DeleteContents();
    EXPECT_EQ(f.GetSegCount(), 0u);
    f.AppendSegment(lineSeg(1, L"1", L"2"));  // deleted with the figure
}
