/*
 * Exercises the segment tree of GraphicsDatabase through its public calls: opening and closing
 * segments, looking them up by path, visibility, user data, deletion, flushing and the call log.
 * Opens form a stack, and the setters and relative paths act on its top, so the tests pair opens
 * with closes and often check the depth. Queries take a key instead and work whether or not that
 * segment is open. Error checks usually call ClearError first, so that the code read back from
 * LastError belongs to the call just made. Tests in the Segments suite use a fixture with a
 * database of its own, while the last two make or fetch theirs.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nvgraphics/GraphicsDatabase.h"

using namespace nvgraphics;
using ::testing::ElementsAre;

namespace {

// GoogleTest constructs a new fixture object for each TEST_F, so a test starts with a tree holding
// just the root, nothing open and no keys left from another test.
class Segments : public ::testing::Test {
protected:
    GraphicsDatabase db;

    // Counts every segment reachable from the root, the root included.
    std::size_t CountAll()
    {
        // Walks the tree with an explicit stack instead of recursion. The root is counted as soon
        // as it is popped, so an empty tree gives 1, which is what the tests compare with after
        // deleting everything.
        std::size_t n = 0;
        std::vector<Key> pending{db.RootKey()};
        while (!pending.empty()) {
            const Key k = pending.back();
            pending.pop_back();
            ++n;
            for (Key c : db.Subsegments(k)) pending.push_back(c);
        }
        return n;
    }

    // Uses EXPECT rather than ASSERT because the fatal macros can only be used in functions
    // returning void. With a bad key the failure is recorded and a default Visibility is returned,
    // so the calling test carries on.
    Visibility Effective(Key k)
    {
        const auto v = db.EffectiveVisibility(k);
        EXPECT_TRUE(v.has_value());
        return v.value_or(Visibility{});
    }

    // The "<bad key>" text keeps an invalid key apart from a valid segment with nothing set, whose
    // text is empty.
    std::string Own(Key k)
    {
        const auto v = db.OwnVisibility(k);
        EXPECT_TRUE(v.has_value());
        return v ? v->ToString() : "<bad key>";
    }
};

}  // namespace

TEST_F(Segments, KeysAreNonZeroUniqueAndNeverReused)
{
    std::set<Key> seen{db.RootKey()};
    ASSERT_NE(db.RootKey(), kNoKey);
    // Opens the root and leaves it open for the rest of the test, because an unnamed segment needs
    // an open segment to become its parent.
    ASSERT_NE(db.OpenSegment("/"), kNoKey);
    for (int i = 0; i < 1000; ++i) {
        const Key k = db.OpenSegment("");
        ASSERT_NE(k, kNoKey);
        // The second member of insert's result is false if the key was already in the set, so one
        // set detects a repeat across all phases of the test.
        EXPECT_TRUE(seen.insert(k).second) << "key handed out twice: " << k;
        ASSERT_TRUE(db.CloseSegment());
    }
    // One call creates both /a and /a/b, and both must have keys not seen before.
    const Key named = db.OpenSegment("/a/b");
    EXPECT_TRUE(seen.insert(named).second);
    EXPECT_TRUE(seen.insert(db.KeyByPath("/a")).second);
    ASSERT_TRUE(db.CloseSegment());

    // Deleting and making again gives new keys, so a stale key held by a
    // caller can never reach a stranger's segment.
    const std::vector<Key> before = db.Subsegments(db.RootKey());
    // The keys are held in a local vector, so deleting segments does not disturb the loop. The
    // root is still open here, which does not prevent its closed children from being deleted.
    for (Key k : before) ASSERT_TRUE(db.DeleteByKey(k));
    EXPECT_EQ(CountAll(), 1u);
    for (int i = 0; i < 100; ++i) {
        const Key k = db.OpenSegment("");
        // The set still holds the keys of the deleted segments, so a successful insert proves that
        // the new key differs from those as well.
        EXPECT_TRUE(seen.insert(k).second) << "deleted key reused: " << k;
        db.CloseSegment();
    }
    EXPECT_TRUE(seen.insert(db.OpenSegment("/a/b")).second);
}

TEST_F(Segments, AClosedSegmentReopensByKey)
{
    ASSERT_NE(db.OpenSegment("/model"), kNoKey);
    const Key child = db.OpenSegment("");
    ASSERT_NE(child, kNoKey);
    ASSERT_TRUE(db.CloseSegment());
    ASSERT_TRUE(db.CloseSegment());
    EXPECT_EQ(db.OpenDepth(), 0u);

    // Nothing is open at this point, so the key alone must lead back to an unnamed segment, which
    // no path could reach.
    ASSERT_TRUE(db.OpenSegmentByKey(child));
    EXPECT_EQ(db.OpenKey(), child);
    ASSERT_TRUE(db.SetUserData(0, 1234));
    ASSERT_TRUE(db.SetVisibility("faces=off"));
    ASSERT_TRUE(db.CloseSegment());

    // Reopening reaches the same segment, not a copy.
    ASSERT_TRUE(db.OpenSegmentByKey(child));
    EXPECT_EQ(db.UserData(child, 0), 1234);
    EXPECT_EQ(Own(child), "faces=off");
    EXPECT_EQ(db.ParentOf(child), db.KeyByPath("/model"));
    ASSERT_TRUE(db.CloseSegment());
}

TEST_F(Segments, PathsFindTheSameSegmentAbsoluteRelativeAndInAnyCase)
{
    // Creates the two missing levels but adds one entry to the open stack, so the single close
    // below is enough to leave nothing open.
    const Key b = db.OpenSegment("/Style Library/Feature Codes");
    ASSERT_NE(b, kNoKey);
    const Key a = db.ParentOf(b);
    EXPECT_EQ(db.ParentOf(a), db.RootKey());
    EXPECT_EQ(db.NameOf(a), "Style Library");
    EXPECT_EQ(db.NameOf(b), "Feature Codes");
    ASSERT_TRUE(db.CloseSegment());

    // These spellings must all reach b: letter case is ignored, a leading "?" means the same as a
    // leading "/", blanks around a name are dropped, and a "." step stays where it is.
    EXPECT_EQ(db.KeyByPath("/style library/feature codes"), b);
    EXPECT_EQ(db.KeyByPath("?STYLE LIBRARY/Feature Codes"), b);
    EXPECT_EQ(db.KeyByPath(" / Style Library / Feature Codes "), b);
    EXPECT_EQ(db.KeyByPath("/ Style Library / Feature Codes "), b);
    EXPECT_EQ(db.KeyByPath("/style library/./feature codes"), b);
    EXPECT_EQ(db.KeyByPath("/"), db.RootKey());

    // Opening an existing path makes nothing new.
    const std::size_t count = CountAll();
    // This segment stays open, and the relative look-ups below start from it.
    EXPECT_EQ(db.OpenSegment("?style library"), a);
    EXPECT_EQ(CountAll(), count);

    // Relative to the open segment.
    EXPECT_EQ(db.KeyByPath("feature codes"), b);
    EXPECT_EQ(db.KeyByPath("."), a);
    EXPECT_EQ(db.OpenSegment("feature codes"), b);
    const Key nocode = db.OpenSegment("NoCode");
    EXPECT_EQ(db.KeyByPath("/style library/feature codes/nocode"), nocode);
    // Opening "." opens the current segment a second time. The four opens since the last close,
    // "?style library", "feature codes", "NoCode" and ".", therefore give a depth of 4.
    EXPECT_EQ(db.OpenSegment("."), nocode);
    EXPECT_EQ(db.OpenDepth(), 4u);

    // A missing segment is an answer, not an error.
    db.ClearError();
    EXPECT_EQ(db.KeyByPath("/style library/hud font"), kNoKey);
    // An empty path is no error for a look-up, although for OpenSegment the same text asks for a
    // new unnamed segment.
    EXPECT_EQ(db.KeyByPath(""), kNoKey);
    EXPECT_EQ(db.LastError().code, ErrorCode::None);
    // NoCode is the one segment added since the count was taken; the failed look-ups created
    // nothing.
    EXPECT_EQ(CountAll(), count + 1);
}

TEST_F(Segments, UnnamedSubsegmentsAreNotReachedByPath)
{
    // /p stays open throughout, as the parent of the unnamed segments and the starting point for
    // the look-up of "n".
    const Key parent = db.OpenSegment("/p");
    const Key u1 = db.OpenSegment("");
    db.CloseSegment();
    const Key u2 = db.OpenSegment("");
    db.CloseSegment();
    const Key named = db.OpenSegment("n");
    db.CloseSegment();
    EXPECT_NE(u1, u2);
    EXPECT_EQ(db.NameOf(u1), "");
    // Subsegments lists named and unnamed children together, in the order they were created.
    EXPECT_THAT(db.Subsegments(parent), ElementsAre(u1, u2, named));
    EXPECT_EQ(db.KeyByPath("n"), named);
}

TEST_F(Segments, BadPathsAreReportedAndCreateNothing)
{
    ASSERT_NE(db.OpenSegment("/a"), kNoKey);
    ASSERT_TRUE(db.CloseSegment());
    const std::size_t count = CountAll();
    // The bad forms are an empty name in the middle or at the end, a "?" with nothing after it, a
    // ".." step, and a name made of blanks.
    for (const char* path : {"/a//b", "/a/", "?", "/a/../b", "//", "/a/b/ /c"}) {
        db.ClearError();
        EXPECT_EQ(db.OpenSegment(path), kNoKey) << path;
        EXPECT_EQ(db.LastError().code, ErrorCode::BadPath) << path;
        EXPECT_EQ(db.KeyByPath(path), kNoKey) << path;
        EXPECT_EQ(db.LastError().code, ErrorCode::BadPath) << path;
    }
    // The last path has a good start, "/a/b", before its blank name. An unchanged count shows that
    // b was not left behind by the failed open.
    EXPECT_EQ(CountAll(), count);
    EXPECT_EQ(db.OpenDepth(), 0u);

    // Relative paths and new unnamed segments need an open segment.
    for (const char* path : {"a", "", "  ", "."}) {
        db.ClearError();
        EXPECT_EQ(db.OpenSegment(path), kNoKey) << '"' << path << '"';
        EXPECT_EQ(db.LastError().code, ErrorCode::NothingOpen) << '"' << path << '"';
    }
    db.ClearError();
    EXPECT_EQ(db.KeyByPath("a"), kNoKey);
    EXPECT_EQ(db.LastError().code, ErrorCode::NothingOpen);
    EXPECT_EQ(CountAll(), count);
}

TEST_F(Segments, OpenAndCloseNestAndAStrayCloseIsReported)
{
    std::vector<Error> reported;
    // The handler collects the reported errors in order, whereas LastError gives only the latest,
    // so the test can also check how many reports were made.
    db.SetErrorHandler([&](const Error& e) { reported.push_back(e); });

    const Key a = db.OpenSegment("/a");
    const Key b = db.OpenSegment("b");
    const Key c = db.OpenSegment("");
    // The stack is now a, b, c, a. Closing pops one entry at a time, so the first close uncovers c
    // and leaves the earlier opening of a in place.
    ASSERT_TRUE(db.OpenSegmentByKey(a));  // the same segment may be open twice
    EXPECT_EQ(db.OpenDepth(), 4u);
    EXPECT_EQ(db.OpenKey(), a);
    ASSERT_TRUE(db.CloseSegment());
    EXPECT_EQ(db.OpenKey(), c);
    ASSERT_TRUE(db.CloseSegment());
    EXPECT_EQ(db.OpenKey(), b);
    ASSERT_TRUE(db.CloseSegment());
    EXPECT_EQ(db.OpenKey(), a);
    ASSERT_TRUE(db.CloseSegment());
    EXPECT_EQ(db.OpenKey(), kNoKey);
    EXPECT_TRUE(reported.empty());

    EXPECT_FALSE(db.CloseSegment());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, ErrorCode::NothingOpen);
    EXPECT_FALSE(reported[0].message.empty());
    EXPECT_EQ(db.LastError().code, ErrorCode::NothingOpen);

    // Every operation on the open segment is refused the same way.
    EXPECT_FALSE(db.SetUserData(0, 1));
    EXPECT_FALSE(db.SetVisibility("off"));
    EXPECT_FALSE(db.UnSetVisibility());
    EXPECT_FALSE(db.UnSetOneVisibility("faces"));
    // One report from the stray close plus four from the refused setters makes 5, so each failed
    // call reports exactly once.
    EXPECT_EQ(reported.size(), 5u);
    for (const Error& e : reported) EXPECT_EQ(e.code, ErrorCode::NothingOpen);
    EXPECT_EQ(db.OpenDepth(), 0u);
}

TEST_F(Segments, VisibilityMergesInheritsAndUnsets)
{
    // Builds a chain of three levels and closes it again; the steps below reopen by key the
    // segment they change.
    const Key parent = db.OpenSegment("/parent");
    const Key child = db.OpenSegment("child");
    const Key grandchild = db.OpenSegment("");
    db.CloseSegment();
    db.CloseSegment();
    db.CloseSegment();

    // Nothing set anywhere: everything shows.
    EXPECT_EQ(Effective(grandchild), Visibility{});
    EXPECT_EQ(Own(grandchild), "");

    // Calls merge into the segment's own setting.
    ASSERT_TRUE(db.OpenSegmentByKey(child));
    ASSERT_TRUE(db.SetVisibility("faces=off"));
    ASSERT_TRUE(db.SetVisibility("edges=off, markers=off"));
    ASSERT_TRUE(db.SetVisibility("markers=on"));
    // The later markers=on replaces markers=off, while faces and edges keep their values from the
    // earlier calls. Parts that were never set do not appear in the text.
    EXPECT_EQ(Own(child), "faces=off,edges=off,markers=on");
    db.CloseSegment();

    // The parent hides everything; the child's own parts still win below it.
    ASSERT_TRUE(db.OpenSegmentByKey(parent));
    // A bare "off" sets all seven parts at once.
    ASSERT_TRUE(db.SetVisibility("off"));
    db.CloseSegment();
    EXPECT_EQ(Effective(parent).ToString(), "faces=off,edges=off,lines=off,markers=off,text=off,images=off,lights=off");
    // Faces, edges and markers come from the child's own setting; lines, text, images and lights
    // are not set there and come from the parent. Hence markers is the only part that shows.
    EXPECT_EQ(Effective(child).ToString(), "faces=off,edges=off,lines=off,markers=on,text=off,images=off,lights=off");
    EXPECT_EQ(Effective(grandchild), Effective(child));
    EXPECT_EQ(Own(grandchild), "");

    // Unsetting one part lets that part inherit; a bad part list changes nothing.
    ASSERT_TRUE(db.OpenSegmentByKey(child));
    ASSERT_TRUE(db.UnSetOneVisibility("Markers"));
    EXPECT_EQ(Own(child), "faces=off,edges=off");
    // With its own markers=on gone, the child takes markers=off from the parent.
    EXPECT_FALSE(Effective(child).Shows(Part::Markers));
    // "faces" is a valid part, but the unknown "wings" makes the whole list fail, so faces=off has
    // to survive.
    EXPECT_FALSE(db.UnSetOneVisibility("faces, wings"));
    EXPECT_EQ(db.LastError().code, ErrorCode::BadOptions);
    EXPECT_EQ(Own(child), "faces=off,edges=off");

    // A bad option text changes nothing either.
    EXPECT_FALSE(db.SetVisibility("faces=on, wings=off"));
    EXPECT_EQ(db.LastError().code, ErrorCode::BadOptions);
    EXPECT_EQ(Own(child), "faces=off,edges=off");

    // Unsetting the whole setting: the child shows as its parent does.
    ASSERT_TRUE(db.UnSetVisibility());
    EXPECT_EQ(Own(child), "");
    EXPECT_EQ(Effective(child), Effective(parent));
    db.CloseSegment();

    ASSERT_TRUE(db.OpenSegmentByKey(parent));
    ASSERT_TRUE(db.UnSetVisibility());
    db.CloseSegment();
    EXPECT_EQ(Effective(grandchild), Visibility{});
}

TEST_F(Segments, DeletingASegmentDeletesItsSubtreeAndInvalidatesTheKeys)
{
    // Builds /a with the children b and sibling, where b holds c and the unnamed u. Five opens are
    // matched by five closes, because a segment that is open, or has an open one below it, cannot
    // be deleted.
    const Key a = db.OpenSegment("/a");
    const Key b = db.OpenSegment("b");
    const Key c = db.OpenSegment("c");
    db.CloseSegment();
    const Key u = db.OpenSegment("");
    db.SetUserData(0, 99);
    db.CloseSegment();
    db.CloseSegment();
    const Key sibling = db.OpenSegment("sibling");
    db.CloseSegment();
    db.CloseSegment();

    ASSERT_TRUE(db.DeleteByKey(b));
    // Deleting b takes c and u with it, so all three keys must now behave alike. The error is
    // cleared before each call so that an earlier InvalidKey cannot pass for a new one.
    for (Key gone : {b, c, u}) {
        EXPECT_FALSE(db.IsValidKey(gone)) << gone;
        db.ClearError();
        EXPECT_FALSE(db.OpenSegmentByKey(gone)) << gone;
        EXPECT_EQ(db.LastError().code, ErrorCode::InvalidKey);
        db.ClearError();
        EXPECT_FALSE(db.DeleteByKey(gone)) << gone;
        EXPECT_EQ(db.LastError().code, ErrorCode::InvalidKey);
        db.ClearError();
        EXPECT_FALSE(db.FlushContents(gone, "everything")) << gone;
        EXPECT_EQ(db.LastError().code, ErrorCode::InvalidKey);
        // The queries answer a dead key with an empty optional, kNoKey or an empty list.
        EXPECT_FALSE(db.UserData(gone, 0).has_value());
        EXPECT_FALSE(db.OwnVisibility(gone).has_value());
        EXPECT_FALSE(db.EffectiveVisibility(gone).has_value());
        EXPECT_EQ(db.ParentOf(gone), kNoKey);
        EXPECT_TRUE(db.Subsegments(gone).empty());
    }
    // The three failed opens by key must not have pushed anything onto the stack.
    EXPECT_EQ(db.OpenDepth(), 0u);
    EXPECT_THAT(db.Subsegments(a), ElementsAre(sibling));
    EXPECT_EQ(db.KeyByPath("/a/b"), kNoKey);
    EXPECT_EQ(db.KeyByPath("/a/b/c"), kNoKey);

    // The name is free again, for a new segment with a new key.
    const Key again = db.OpenSegment("/A/B");
    EXPECT_NE(again, kNoKey);
    EXPECT_NE(again, b);
    EXPECT_TRUE(db.Subsegments(again).empty());
    db.CloseSegment();

    // Keys that never were segments are refused alike.
    for (Key never : {kNoKey, Key{12345}, Key{-99999}}) {
        EXPECT_FALSE(db.OpenSegmentByKey(never));
        EXPECT_FALSE(db.DeleteByKey(never));
    }
    EXPECT_EQ(db.OpenDepth(), 0u);
}

TEST_F(Segments, OpenSegmentsAndTheRootAreNotDeleted)
{
    const Key a = db.OpenSegment("/a");
    const Key b = db.OpenSegment("b");
    db.CloseSegment();
    const Key c = db.OpenSegment("c");  // still open, below a
    const std::size_t count = CountAll();

    // Both a and c are open: c is the current segment and a lies beneath it on the stack.
    for (Key k : {a, c}) {
        db.ClearError();
        EXPECT_FALSE(db.DeleteByKey(k)) << k;
        EXPECT_EQ(db.LastError().code, ErrorCode::SegmentIsOpen);
    }
    db.ClearError();
    // The root is refused with an error code of its own, which it gets although it was never
    // opened in this test.
    EXPECT_FALSE(db.DeleteByKey(db.RootKey()));
    EXPECT_EQ(db.LastError().code, ErrorCode::RootSegment);
    EXPECT_EQ(CountAll(), count);

    // A closed sibling of the open segment goes.
    EXPECT_TRUE(db.DeleteByKey(b));
    db.CloseSegment();
    db.CloseSegment();
    // Once both closes have emptied the stack, deleting a also removes c, which leaves the root
    // alone.
    EXPECT_TRUE(db.DeleteByKey(a));
    EXPECT_EQ(CountAll(), 1u);
}

TEST_F(Segments, FlushEmptiesWhatTheFilterNames)
{
    // Builds /f with a visibility setting, user data and two subsegments.
    auto build = [&] {
        const Key f = db.OpenSegment("/f");
        db.SetVisibility("faces=off");
        db.SetUserData(0, 7);
        db.OpenSegment("x");
        db.CloseSegment();
        db.OpenSegment("");
        db.CloseSegment();
        db.CloseSegment();
        return f;
    };
    // Pairs a filter with its expected effect: whether the subsegments are removed and whether the
    // segment's own visibility is cleared.
    struct Case {
        const char* filter;
        bool subsegmentsGo;
        bool settingGoes;
    };
    const Case cases[] = {
        {"everything", true, true},
        {"Subsegments", true, false},
        {"attributes", false, true},
        {"attributes, subsegments", true, true},
    };
    for (const Case& t : cases) {
        const Key f = build();
        const std::vector<Key> kids = db.Subsegments(f);
        ASSERT_EQ(kids.size(), 2u);
        ASSERT_TRUE(db.FlushContents(f, t.filter)) << t.filter;
        EXPECT_EQ(db.Subsegments(f).empty(), t.subsegmentsGo) << t.filter;
        // The keys are checked as well as the list, since a flushed subsegment must be deleted and
        // not merely detached.
        for (Key k : kids) EXPECT_EQ(db.IsValidKey(k), !t.subsegmentsGo) << t.filter;
        EXPECT_EQ(Own(f), t.settingGoes ? "" : "faces=off") << t.filter;
        // User data survives all four filters, even "everything".
        EXPECT_EQ(db.UserData(f, 0), 7) << t.filter;
        EXPECT_TRUE(db.IsValidKey(f));
        // Needed before the next build. After the "attributes" case both children still exist, so
        // building on the same /f would find x again but add a second unnamed child, giving 3
        // instead of 2.
        ASSERT_TRUE(db.DeleteByKey(f));
    }

    // Bad filters remove nothing.
    const Key f = build();
    // An empty filter, an unknown word and a trailing comma are all errors. "everything," fails as
    // a whole, although its first word is valid.
    for (const char* filter : {"", "teapots", "everything,", "all"}) {
        db.ClearError();
        EXPECT_FALSE(db.FlushContents(f, filter)) << filter;
        EXPECT_EQ(db.LastError().code, ErrorCode::BadOptions) << filter;
    }
    EXPECT_EQ(db.Subsegments(f).size(), 2u);
    EXPECT_EQ(Own(f), "faces=off");

    // The open segment itself may be flushed, but not away from under an
    // open subsegment.
    ASSERT_TRUE(db.OpenSegmentByKey(f));
    // Opens the x that build() created, so f has an open segment below it and the flush has to be
    // refused before it removes anything.
    const Key inner = db.OpenSegment("x");
    db.ClearError();
    EXPECT_FALSE(db.FlushContents(f, "everything"));
    EXPECT_EQ(db.LastError().code, ErrorCode::SegmentIsOpen);
    EXPECT_EQ(db.Subsegments(f).size(), 2u);
    EXPECT_EQ(Own(f), "faces=off");
    db.CloseSegment();
    // With x closed, f is the open segment and OpenKey returns it. The flush now succeeds, f stays
    // open and the key of x becomes invalid.
    EXPECT_TRUE(db.FlushContents(db.OpenKey(), "everything"));
    EXPECT_FALSE(db.IsValidKey(inner));
    db.CloseSegment();
}

TEST_F(Segments, UserDataIsKeptPerIndex)
{
    // Only the address of this variable matters. It stands for an object pointer stored as an
    // integer, and it is never read through.
    int element = 0;
    const Key s = db.OpenSegment("/s");
    EXPECT_FALSE(db.UserData(s, 0).has_value());
    ASSERT_TRUE(db.SetUserData(0, reinterpret_cast<std::intptr_t>(&element)));
    // Indexes may be negative and need not be contiguous.
    ASSERT_TRUE(db.SetUserData(-3, -1));
    ASSERT_TRUE(db.SetUserData(7, 1));
    ASSERT_TRUE(db.SetUserData(7, 2));  // replaces
    db.CloseSegment();

    // A missing value would turn into a null pointer here, which cannot equal &element, so the
    // comparison also fails if nothing was stored.
    EXPECT_EQ(reinterpret_cast<int*>(db.UserData(s, 0).value_or(0)), &element);
    EXPECT_EQ(db.UserData(s, -3), -1);
    EXPECT_EQ(db.UserData(s, 7), 2);
    EXPECT_FALSE(db.UserData(s, 1).has_value());
    // Not inherited: a subsegment has its own.
    db.OpenSegmentByKey(s);
    // The subsegment is created while its parent already has a value at index 0, which must be
    // neither copied down nor returned by UserData.
    const Key sub = db.OpenSegment("");
    db.CloseSegment();
    db.CloseSegment();
    EXPECT_FALSE(db.UserData(sub, 0).has_value());
}

// What the map's look-up from a picked item to its owner reads: an item
// drawn in a style subsegment of its owner's segment still finds the owner.
TEST_F(Segments, NetUserDataIsTheNearestSegmentsUpTheTree)
{
    // Builds owner (11) with the child style, which has no value. Inside style lie deeper (no
    // value), other (22) and cleared (0). The items go into whichever segment is open when they
    // are inserted, so the position of the closes decides who owns them.
    const Key owner = db.OpenSegment("/owner");
    ASSERT_TRUE(db.SetUserData(0, 11));
    const Key style = db.OpenSegment("");
    const Key inStyle = db.InsertMarker(1, 2, 0);
    const Key deeper = db.OpenSegment("deeper");
    const Key inDeeper = db.InsertPolyline({{0, 0, 0}, {1, 1, 0}});
    db.CloseSegment();
    const Key other = db.OpenSegment("other");
    ASSERT_TRUE(db.SetUserData(0, 22));
    const Key inOther = db.InsertMarker(3, 4, 0);
    db.CloseSegment();
    const Key cleared = db.OpenSegment("cleared");
    // A stored 0 is different from no value at all: the search has to stop here and not climb on
    // to the 11 of owner.
    ASSERT_TRUE(db.SetUserData(0, 0));
    const Key inCleared = db.InsertMarker(5, 6, 0);
    db.CloseSegment();
    db.CloseSegment();
    const Key ownItem = db.InsertMarker(0, 0, 0);
    db.CloseSegment();
    const Key stranger = db.OpenSegment("/stranger");
    const Key strangerItem = db.InsertMarker(0, 0, 0);
    db.CloseSegment();

    // The key may be that of a segment or of an inserted item. For inDeeper the search passes
    // deeper and style, which have nothing at index 0, and ends at owner with 11.
    struct Case {
        Key key;
        std::optional<std::intptr_t> expected;
        const char* what;
    };
    const Case cases[] = {
        {owner, 11, "the segment's own"},
        {ownItem, 11, "an item of the segment"},
        {style, 11, "a subsegment without its own"},
        {inStyle, 11, "an item of the subsegment"},
        {deeper, 11, "two levels down"},
        {inDeeper, 11, "an item two levels down"},
        {other, 22, "a subsegment's own wins"},
        {inOther, 22, "an item under a subsegment's own"},
        {cleared, 0, "an own 0 is the segment's"},
        {inCleared, 0, "an own 0 hides the parents'"},
        {stranger, std::nullopt, "nobody's up to the root"},
        {strangerItem, std::nullopt, "an item of nobody's"},
        {987654, std::nullopt, "a bad key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.NetUserData(c.key, 0), c.expected) << c.what;
    // The search is made per index: index 1 was set nowhere, so the values at index 0 must not be
    // returned for it.
    EXPECT_FALSE(db.NetUserData(inStyle, 1).has_value()) << "another index";
    EXPECT_FALSE(db.UserData(style, 0).has_value()) << "the own value is still the own";
}

// The sequence of calls an element makes to create its segment under its
// parent's and then to apply "visible, only lines shown".
TEST_F(Segments, CallLogRecordsCallsInOrder)
{
    // Opened and closed before logging is switched on, so these two calls must not appear in the
    // log.
    const Key parent = db.OpenSegment("/job");
    db.CloseSegment();
    EXPECT_TRUE(db.CallLog().empty()) << "the log is off until asked for";

    db.EnableCallLog(true);
    int element = 0;
    ASSERT_TRUE(db.OpenSegmentByKey(parent));
    const Key key = db.OpenSegment("");
    db.SetUserData(0, reinterpret_cast<std::intptr_t>(&element));
    db.CloseSegment();
    db.CloseSegment();

    db.OpenSegmentByKey(key);
    db.UnSetVisibility();
    for (const char* option : {"faces=off", "edges=off", "text=off", "markers=off"}) db.SetVisibility(option);
    db.CloseSegment();
    db.CloseSegment();  // one too many: logged as failed

    const std::vector<Call>& log = db.CallLog();
    // Five calls create the segment, seven apply the visibility from the reopening to its matching
    // close, and the stray close is the thirteenth.
    ASSERT_EQ(log.size(), 13u);
    std::vector<CallKind> kinds;
    for (const Call& c : log) kinds.push_back(c.kind);
    EXPECT_THAT(kinds, ElementsAre(CallKind::OpenByKey, CallKind::OpenByPath, CallKind::SetUserData, CallKind::Close,
                                   CallKind::Close, CallKind::OpenByKey, CallKind::UnSetVisibility,
                                   CallKind::SetVisibility, CallKind::SetVisibility, CallKind::SetVisibility,
                                   CallKind::SetVisibility, CallKind::Close, CallKind::Close));
    EXPECT_EQ(log[0].key, parent);
    EXPECT_EQ(log[1].text, "");
    // The entry for an open by path carries the key of the segment it produced, even though the
    // path text was empty.
    EXPECT_EQ(log[1].key, key);
    EXPECT_EQ(log[2].key, key);
    EXPECT_EQ(log[2].index, 0);
    EXPECT_EQ(log[2].value, reinterpret_cast<std::intptr_t>(&element));
    // A close entry names the segment that was closed: first the new one, then its parent.
    EXPECT_EQ(log[3].key, key);
    EXPECT_EQ(log[4].key, parent);
    std::vector<std::string> options;
    for (const Call& c : log) {
        if (c.kind == CallKind::SetVisibility) {
            options.push_back(c.text);
            EXPECT_EQ(c.key, key);
        }
    }
    EXPECT_THAT(options, ElementsAre("faces=off", "edges=off", "text=off", "markers=off"));
    // Only the last entry, the extra close, may be marked as failed.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) EXPECT_TRUE(log[i].ok) << i;
    EXPECT_FALSE(log.back().ok);
    // Lines, images and lights were named in none of the four options, and the parent sets
    // nothing, so they keep the default of on.
    EXPECT_EQ(Effective(key).ToString(), "faces=off,edges=off,lines=on,markers=off,text=off,images=on,lights=on");

    db.ClearCallLog();
    EXPECT_TRUE(db.CallLog().empty());
    db.EnableCallLog(false);
    db.OpenSegmentByKey(key);
    db.CloseSegment();
    EXPECT_TRUE(db.CallLog().empty());
}

TEST_F(Segments, WideTextReachesTheSameSegments)
{
    // The wide text is stored as UTF-8: the character U+00FC becomes the two bytes C3 BC. In the
    // narrow literals the escape \xbc ends before the "n", because "n" is not a hexadecimal digit.
    const Key k = db.OpenSegment(L"/Gr\u00fcn/Punkte");
    ASSERT_NE(k, kNoKey);
    EXPECT_EQ(db.NameOf(db.ParentOf(k)), "Gr\xc3\xbcn");
    // Only ASCII letters differ in case here; the non-ASCII letter is written the same way
    // throughout.
    EXPECT_EQ(db.KeyByPath(L"?gr\u00fcn/PUNKTE"), k);
    EXPECT_EQ(db.KeyByPath("/Gr\xc3\xbcn/punkte"), k);
    ASSERT_TRUE(db.SetVisibility(L"Faces=Off"));
    ASSERT_TRUE(db.UnSetOneVisibility(L"faces"));
    ASSERT_TRUE(db.SetVisibility(L"text=off"));
    const Key sub = db.OpenSegment(L"");
    db.CloseSegment();
    EXPECT_TRUE(db.FlushContents(k, L"subsegments"));
    EXPECT_FALSE(db.IsValidKey(sub));
    // The faces setting was unset again, and flushing only the subsegments keeps the attributes,
    // so text=off is what remains.
    EXPECT_EQ(Own(k), "text=off");
    db.CloseSegment();
}

TEST(GraphicsDatabase, ResetStartsAFreshTreeAndOldKeysStayInvalid)
{
    GraphicsDatabase db;
    const Key oldRoot = db.RootKey();
    const Key a = db.OpenSegment("/a");
    db.OpenSegment("");
    db.EnableCallLog(true);
    db.SetVisibility("off");
    db.CloseSegment();
    db.CloseSegment();
    // Two segments were opened and this is the third close. It fails on purpose, leaving an error
    // for Reset to clear along with the log.
    db.CloseSegment();
    ASSERT_EQ(db.LastError().code, ErrorCode::NothingOpen);

    // Left open so that Reset also has a stack to empty.
    db.OpenSegment("/b");
    db.Reset();
    EXPECT_EQ(db.OpenDepth(), 0u);
    EXPECT_TRUE(db.CallLog().empty());
    EXPECT_EQ(db.LastError().code, ErrorCode::None);
    EXPECT_FALSE(db.IsValidKey(oldRoot));
    EXPECT_FALSE(db.IsValidKey(a));
    EXPECT_TRUE(db.IsValidKey(db.RootKey()));
    // The new root gets a new key too, so a caller must fetch RootKey again after a reset.
    EXPECT_NE(db.RootKey(), oldRoot);
    EXPECT_TRUE(db.Subsegments(db.RootKey()).empty());
    const Key again = db.OpenSegment("/a");
    EXPECT_NE(again, a);
    // The single entry is the OpenSegment just above: Reset emptied the log, and the key and child
    // queries made since then are not recorded.
    EXPECT_EQ(db.CallLog().size(), 1u) << "logging stays on across a reset";
}

TEST(GraphicsDatabase, DefaultIsOneInstance)
{
    // The instance is shared by all callers in the process, so the test compares addresses and
    // checks the root but neither changes the tree nor assumes what is in it.
    GraphicsDatabase& d = GraphicsDatabase::Default();
    EXPECT_EQ(&d, &GraphicsDatabase::Default());
    EXPECT_TRUE(d.IsValidKey(d.RootKey()));
}
