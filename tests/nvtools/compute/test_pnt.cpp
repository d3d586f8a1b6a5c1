/*
 * Exercises the Pnt record and the free functions that judge whether a coordinate is set or two
 * numbers are close. A new or reset Pnt has UNSET_VALUE in its coordinates, 0 in key and status,
 * and empty texts. The text setters cut what is too long, return 0 and fill an optional message.
 * IsDefined on a point and the free function defined can disagree on values close to UNSET_VALUE,
 * and both behaviours are pinned here.
 */
#include "compute/Pnt.h"

#include <gtest/gtest.h>

TEST(PntTest, ResetAndCoordinateConstructor)
{
    Pnt p;
    EXPECT_EQ(p.key, 0);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.easting, UNSET_VALUE);
    EXPECT_EQ(p.northing, UNSET_VALUE);
    EXPECT_EQ(p.elevation, UNSET_VALUE);
    EXPECT_TRUE(p.desc.IsEmpty() && p.note.IsEmpty() && p.idTxt.IsEmpty());

    Pnt q(1.0, 2.0, 3.0);
    EXPECT_EQ(q.easting, 1.0);
    EXPECT_EQ(q.northing, 2.0);
    EXPECT_EQ(q.elevation, 3.0);
    EXPECT_EQ(q.Is2d(), 0);
    EXPECT_EQ(q.IsDefined(), 1);
    q.elevation = UNSET_VALUE;
    // Losing only the elevation makes the point 2d, and it then no longer counts as defined.
    EXPECT_EQ(q.Is2d(), 1);
    EXPECT_EQ(q.IsDefined(), 0);

    q.key = 7;
    q.status = 1;
    q.SetIdTxt(L"A1");
    q.InitPnt();
    EXPECT_EQ(q.key, 0);
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.easting, UNSET_VALUE);
    EXPECT_TRUE(q.idTxt.IsEmpty());
}

TEST(PntTest, CopyIsDeep)
{
    Pnt a(10, 20, 30);
    a.key = 4;
    a.status = 3;
    a.SetDesc(L"TREE");
    a.SetNote(L"n");
    a.SetIdTxt(L"100");
    Pnt b(a);
    Pnt c;
    c = a;
    // One copy is constructed and the other assigned, and each is changed to show that the source
    // shares nothing with it.
    b.SetDesc(L"CHANGED");
    c.easting = 0;
    EXPECT_EQ(a.GetDesc(), CString(L"TREE"));
    EXPECT_EQ(a.easting, 10.0);
    EXPECT_EQ(c.key, 4);
    EXPECT_EQ(c.status, 3);
    EXPECT_EQ(c.GetIdTxt(), CString(L"100"));
    EXPECT_EQ(c.GetNote(), CString(L"n"));
}

TEST(PntTest, TextLimits)
{
    Pnt p;
    CString msg = L"untouched";
    // A text of exactly 65 characters fits, and the message is written only on truncation.
    EXPECT_EQ(p.SetDesc(CString(L'd', 65), &msg), 1);
    EXPECT_EQ(p.desc.GetLength(), 65);
    EXPECT_EQ(msg, CString(L"untouched"));

    EXPECT_EQ(p.SetDesc(CString(L'a', 65) + L"b", &msg), 0);
    EXPECT_EQ(p.desc, CString(L'a', 65));
    EXPECT_EQ(msg, CString(L"Description was truncated"));

    // Line feeds are removed before the limit is applied.
    EXPECT_EQ(p.SetDesc(L"TREE\nOAK"), 1);
    EXPECT_EQ(p.desc, CString(L"TREEOAK"));
    // These 66 characters fit because the line feed is gone before the length is judged.
    EXPECT_EQ(p.SetDesc(CString(L'x', 65) + L"\n"), 1);

    // Unlike the description, a note keeps its line feeds.
    EXPECT_EQ(p.SetNote(L"a\nb"), 1);
    EXPECT_EQ(p.note, CString(L"a\nb"));
    EXPECT_EQ(p.SetNote(CString(L'n', 33), &msg), 0);
    EXPECT_EQ(p.note.GetLength(), 32);
    EXPECT_EQ(msg, CString(L"Note was truncated"));

    EXPECT_EQ(p.SetIdTxt(CString(L'i', 32)), 1);
    EXPECT_EQ(p.SetIdTxt(CString(L'i', 33), &msg), 0);
    EXPECT_EQ(p.idTxt.GetLength(), 32);
    EXPECT_EQ(msg, CString(L"Id was truncated"));
    // The message pointer may be null; the return value still reports the cut.
    EXPECT_EQ(p.SetIdTxt(CString(L'j', 40), nullptr), 0);
}

TEST(PntTest, CompareCoordsIsStrict)
{
    Pnt a(1, 2, 3);
    // A difference must be smaller than the tolerance, so with 0 even identical coordinates do not
    // match.
    EXPECT_EQ(a.CompareCoords(1, 2, 3, 0.0), 0);
    EXPECT_EQ(a.CompareCoords(1, 2, 3, 1e-9), 1);
    // In binary 1.01 - 1 comes out slightly above 0.01, hence the small margin.
    EXPECT_EQ(a.CompareCoords(1.01, 2, 3, 0.01 + 1e-12), 1);
    EXPECT_EQ(a.CompareCoords(1, 2, 3.5, 0.5), 0);
    Pnt r1, r2;
    // Two points that are both unset match, since they hold the same numbers.
    EXPECT_EQ(r1.CompareCoords(&r2, 1e-6), 1);
    EXPECT_EQ(r1.CompareCoords(&a, 1e-6), 0);
    EXPECT_EQ(r1.CompareCoords(nullptr, 1.0), 0);
}

TEST(PntTest, DefinedDiffersFromExactTest)
{
    struct Case { double x; int want; } cases[] = {
        {UNSET_VALUE, 0},
        {UNSET_VALUE + 0.05, 0},
        {UNSET_VALUE - 1.0, 0},
        {99999999.0, 0},
        {1e12, 0},
        {UNSET_VALUE + 0.2, 1},
        {0.0, 1},
        {-123.456, 1},
        {99999998.9, 1},
    };
    // The rows sit on both sides of each limit: 0.05 above UNSET_VALUE is still not defined but
    // 0.2 above is, and 99999998.9 is defined but 99999999 is not.
    for (const auto& c : cases)
        EXPECT_EQ(defined(c.x), c.want) << c.x;

    // A value just above the unset value: not defined, yet the exact test sees a value.
    Pnt p(UNSET_VALUE + 0.05, 0, 0);
    EXPECT_EQ(p.IsDefined(), 1);
    EXPECT_EQ(defined(p.easting), 0);
}

TEST(PntTest, Closeness)
{
    EXPECT_EQ(realClose(1.0, 1.00009), 1);
    EXPECT_EQ(realClose(1.0, 1.00011), 0);
    // A difference equal to the limit is not close, and the sign of the difference does not
    // matter.
    EXPECT_EQ(prettyClose(0.0, 0.005), 0);
    EXPECT_EQ(prettyClose(0.0, 0.004), 1);
    EXPECT_EQ(prettyClose(-0.004, 0.0), 1);
    EXPECT_EQ(dblsAreClose(2.0, 3.0, 1.0), 0);
    EXPECT_EQ(dblsAreClose(2.0, 2.5, 1.0), 1);
}
