// Tests of the framework collections: element lifetimes, shifting, removal
// while iterating, map order and the typed pointer fronts.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/collections.h"

// A key whose hashes clash in few values, so that entries share long runs of
// the table and removals have to close gaps inside them.
struct Clash {
    int value;
    bool operator==(const Clash& o) const { return value == o.value; }
};
template <>
struct std::hash<Clash> {
    size_t operator()(const Clash& c) const noexcept { return static_cast<size_t>(c.value % 3); }
};

namespace {

// Counts live objects and catches destruction of something never built or
// already destroyed.
struct Tracked {
    static inline int live = 0;
    static constexpr unsigned kAlive = 0xA11CEu;
    static constexpr unsigned kDead = 0xDEADu;
    int value = 0;
    unsigned state = kAlive;

    Tracked() { ++live; }
    Tracked(int v) : value(v) { ++live; }  // NOLINT: implicit on purpose, like the framework's element types
    Tracked(const Tracked& o) : value(o.value) { EXPECT_EQ(o.state, kAlive); ++live; }
    Tracked(Tracked&& o) noexcept : value(o.value) { EXPECT_EQ(o.state, kAlive); ++live; }
    Tracked& operator=(const Tracked& o) {
        EXPECT_EQ(state, kAlive);
        EXPECT_EQ(o.state, kAlive);
        value = o.value;
        return *this;
    }
    ~Tracked() {
        EXPECT_EQ(state, kAlive) << "destroyed twice or never built";
        state = kDead;
        --live;
    }
    bool operator==(const Tracked& o) const { return value == o.value; }
};

class Collections : public ::testing::Test {
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or destroyed twice"; }
};

template <class ARRAY>
std::vector<int> Values(const ARRAY& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(static_cast<int>(a[i]));
    return v;
}

template <class LIST>
std::vector<int> Forward(const LIST& l) {
    std::vector<int> v;
    for (POSITION pos = l.GetHeadPosition(); pos;)
        v.push_back(l.GetNext(pos));
    return v;
}

template <class LIST>
std::vector<int> Backward(const LIST& l) {
    std::vector<int> v;
    for (POSITION pos = l.GetTailPosition(); pos;)
        v.insert(v.begin(), l.GetPrev(pos));
    return v;
}

template <class MAP>
std::vector<std::pair<int, int>> Entries(const MAP& m) {
    std::vector<std::pair<int, int>> v;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        int k = 0, value = 0;
        m.GetNextAssoc(pos, k, value);
        v.emplace_back(k, value);
    }
    return v;
}

typedef CArray<int, int> IntArray;
typedef CArray<Tracked, const Tracked&> TrackedArray;
typedef CList<int, int> IntList;
typedef CMap<int, int, int, int> IntMap;

// ---- arrays ----------------------------------------------------------------

TEST_F(Collections, ArraySetSizeBuildsAndDestroysEachElementOnce) {
    {
        TrackedArray a;
        a.SetSize(5, 3);
        EXPECT_EQ(Tracked::live, 5);
        EXPECT_EQ(a.GetUpperBound(), 4);
        a[4].value = 44;
        a.SetSize(2);
        EXPECT_EQ(Tracked::live, 2);
        a.SetSize(40);  // beyond the grow-by: moves to new storage
        EXPECT_EQ(Tracked::live, 40);
        EXPECT_EQ(a[4].value, 0) << "regrown elements start fresh";
        for (int i = 0; i < 1000; ++i)
            a.Add(Tracked(i));
        EXPECT_EQ(a.GetSize(), 1040);
        EXPECT_EQ(Tracked::live, 1040);
        EXPECT_EQ(a[1039].value, 999);
        a.SetSize(3);
        a.FreeExtra();
        EXPECT_EQ(Tracked::live, 3);
        a.SetAtGrow(6, Tracked(6));
        EXPECT_EQ(a.GetSize(), 7);
        EXPECT_EQ(a[5].value, 0);
        EXPECT_EQ(Tracked::live, 7);
        a.RemoveAll();
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(a.GetData(), nullptr);
        EXPECT_EQ(Tracked::live, 0);
        a.SetSize(4);
    }
    // The destructor released the last four.
}

TEST_F(Collections, ArrayNewElementsAreZero) {
    IntArray a;
    a.SetSize(3);
    a.SetAtGrow(6, 7);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 0, 0, 0, 0, 0, 7}));
}

TEST_F(Collections, ArrayInsertAndRemoveShiftWithCounts) {
    struct Case {
        const char* name;
        void (*op)(IntArray&);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"insert 3 in the middle", [](IntArray& a) { a.InsertAt(2, 9, 3); }, {0, 1, 9, 9, 9, 2, 3, 4}},
        {"insert at the head", [](IntArray& a) { a.InsertAt(0, 9); }, {9, 0, 1, 2, 3, 4}},
        {"insert at the end", [](IntArray& a) { a.InsertAt(5, 9, 2); }, {0, 1, 2, 3, 4, 9, 9}},
        {"insert past the end leaves a zero gap", [](IntArray& a) { a.InsertAt(7, 9, 2); },
         {0, 1, 2, 3, 4, 0, 0, 9, 9}},
        {"insert count 0", [](IntArray& a) { a.InsertAt(1, 9, 0); }, {0, 1, 2, 3, 4}},
        {"remove 3 in the middle", [](IntArray& a) { a.RemoveAt(1, 3); }, {0, 4}},
        {"remove the last", [](IntArray& a) { a.RemoveAt(4); }, {0, 1, 2, 3}},
        {"remove all by count", [](IntArray& a) { a.RemoveAt(0, 5); }, {}},
        {"remove count 0", [](IntArray& a) { a.RemoveAt(5, 0); }, {0, 1, 2, 3, 4}},
        {"insert an array", [](IntArray& a) {
             IntArray b;
             b.Add(7);
             b.Add(8);
             a.InsertAt(1, &b);
         }, {0, 7, 8, 1, 2, 3, 4}},
        {"insert itself", [](IntArray& a) { a.InsertAt(2, &a); }, {0, 1, 0, 1, 2, 3, 4, 2, 3, 4}},
        {"append itself", [](IntArray& a) { EXPECT_EQ(a.Append(a), 5); }, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"insert its own element", [](IntArray& a) { a.InsertAt(0, a[4], 2); }, {4, 4, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        IntArray a;
        for (int i = 0; i < 5; ++i)
            a.Add(i);
        c.op(a);
        EXPECT_EQ(Values(a), c.expected) << c.name;
    }
}

TEST_F(Collections, ArrayRejectsOutOfRangeAndStaysIntact) {
    IntArray a;
    for (int i = 0; i < 5; ++i)
        a.Add(i);
    const IntArray& ca = a;
    EXPECT_THROW(a.GetAt(5), std::out_of_range);
    EXPECT_THROW(ca.GetAt(-1), std::out_of_range);
    EXPECT_THROW(a.SetAt(5, 1), std::out_of_range);
    EXPECT_THROW(a[7] = 1, std::out_of_range);
    EXPECT_THROW(a.ElementAt(-1), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(5), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(3, 3), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(0, -1), std::out_of_range);
    EXPECT_THROW(a.InsertAt(-1, 9), std::out_of_range);
    EXPECT_THROW(a.InsertAt(0, 9, -2), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    EXPECT_THROW(a.SetAtGrow(-1, 9), std::out_of_range);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Collections, ArrayShiftingKeepsElementLifetimes) {
    {
        TrackedArray a;
        for (int i = 0; i < 6; ++i)
            a.Add(Tracked(i));
        a.InsertAt(3, Tracked(9), 4);
        EXPECT_EQ(Tracked::live, 10);
        a.RemoveAt(1, 5);
        EXPECT_EQ(Tracked::live, 5);
        EXPECT_EQ(a[0].value, 0);
        EXPECT_EQ(a[1].value, 9);
        EXPECT_EQ(a[2].value, 3);
        a.FreeExtra();
        a.Add(a[0]);  // an element of the array itself, while the storage moves
        a.Append(a);
        a.InsertAt(0, &a);
        EXPECT_EQ(a.GetSize(), 24);
        EXPECT_EQ(Tracked::live, 24);
        TrackedArray b;
        b.Copy(a);
        b.Copy(b);
        EXPECT_EQ(b.GetSize(), 24);
        EXPECT_EQ(b[23].value, 0);
        EXPECT_EQ(Tracked::live, 48);
    }
}

TEST_F(Collections, StringArrayTakesWideAndCStringArguments) {
    CStringArray a;
    a.Add(L"alpha");
    a.Add(CString(L"beta"));
    a.SetAtGrow(3, L"delta");
    a.FreeExtra();
    a.InsertAt(0, a[3]);
    ASSERT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a[0], L"delta");
    EXPECT_EQ(a[1], L"alpha");
    EXPECT_TRUE(a[3].IsEmpty());
    EXPECT_EQ(a.GetAt(4), L"delta");
}

TEST_F(Collections, NamedNumberArrays) {
    CDWordArray d;
    d.Add(0xFFFFFFFFu);
    CUIntArray u;
    u.Add(7u);
    CWordArray w;
    w.Add(0xFFFF);
    CByteArray b;
    b.SetSize(3);
    b[1] = 0xFF;
    EXPECT_EQ(d[0], 0xFFFFFFFFu);
    EXPECT_EQ(u[0], 7u);
    EXPECT_EQ(w[0], 0xFFFF);
    EXPECT_EQ(Values(b), (std::vector<int>{0, 255, 0}));
}

// ---- lists -----------------------------------------------------------------

TEST_F(Collections, ListRemovalWhileIteratingForwardAndBackward) {
    IntList l;
    for (int i = 1; i <= 10; ++i)
        l.AddTail(i);
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        POSITION cur = pos;
        if (l.GetNext(pos) % 2 == 0)
            l.RemoveAt(cur);
    }
    EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 5, 7, 9}));
    for (POSITION pos = l.GetTailPosition(); pos;) {
        POSITION cur = pos;
        if (l.GetPrev(pos) != 5)
            l.RemoveAt(cur);
    }
    EXPECT_EQ(Forward(l), (std::vector<int>{5}));
    EXPECT_EQ(l.GetHead(), 5);
    EXPECT_EQ(l.GetTail(), 5);
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        POSITION cur = pos;
        l.GetNext(pos);
        l.RemoveAt(cur);
    }
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
    l.AddTail(1);  // the ends were reset, not left dangling
    EXPECT_EQ(Backward(l), (std::vector<int>{1}));
}

TEST_F(Collections, ListInsertsKeepBothDirectionsLinked) {
    IntList l;
    POSITION p2 = l.AddTail(2);
    l.InsertBefore(p2, 1);
    l.InsertAfter(p2, 3);
    l.InsertBefore(nullptr, 0);
    l.InsertAfter(nullptr, 5);
    l.InsertBefore(l.GetTailPosition(), 4);
    l.AddHead(-1);
    l.SetAt(l.GetHeadPosition(), -2);
    const std::vector<int> expected{-2, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(Forward(l), expected);
    EXPECT_EQ(Backward(l), expected);
    EXPECT_EQ(l.GetCount(), 7);
    EXPECT_EQ(l.RemoveHead(), -2);
    EXPECT_EQ(l.RemoveTail(), 5);
    EXPECT_EQ(Backward(l), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Collections, ListFindAndFindIndex) {
    IntList l;
    for (int v : {7, 3, 7, 1, 7})
        l.AddTail(v);
    std::vector<int> indices;
    for (POSITION pos = l.Find(7); pos; pos = l.Find(7, pos)) {
        for (int i = 0; i < l.GetCount(); ++i) {
            if (l.FindIndex(i) == pos)
                indices.push_back(i);
        }
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(l.Find(2), nullptr);
    EXPECT_EQ(l.Find(7, l.GetTailPosition()), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), 1);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    EXPECT_EQ(l.FindIndex(5), nullptr);
}

TEST_F(Collections, ListAddsListsIncludingItself) {
    IntList a, b;
    a.AddTail(1);
    a.AddTail(2);
    b.AddTail(8);
    b.AddTail(9);
    a.AddHead(&b);
    EXPECT_EQ(Forward(a), (std::vector<int>{8, 9, 1, 2}));
    a.AddTail(&b);
    EXPECT_EQ(Forward(a), (std::vector<int>{8, 9, 1, 2, 8, 9}));
    b.AddTail(&b);
    EXPECT_EQ(Forward(b), (std::vector<int>{8, 9, 8, 9}));
    b.AddHead(&b);
    EXPECT_EQ(Backward(b), (std::vector<int>{8, 9, 8, 9, 8, 9, 8, 9}));
}

TEST_F(Collections, ListRejectsEmptyEndsAndNullPositions) {
    IntList l;
    const IntList& cl = l;
    POSITION none = nullptr;
    EXPECT_THROW(l.RemoveHead(), std::out_of_range);
    EXPECT_THROW(l.RemoveTail(), std::out_of_range);
    EXPECT_THROW(l.GetHead(), std::out_of_range);
    EXPECT_THROW(cl.GetTail(), std::out_of_range);
    EXPECT_THROW(l.GetNext(none), std::out_of_range);
    EXPECT_THROW(cl.GetPrev(none), std::out_of_range);
    EXPECT_THROW(l.GetAt(none), std::out_of_range);
    EXPECT_THROW(l.SetAt(none, 1), std::out_of_range);
    EXPECT_THROW(l.RemoveAt(none), std::out_of_range);
    EXPECT_TRUE(l.IsEmpty());
}

TEST_F(Collections, ListElementLifetimes) {
    {
        CList<Tracked> l;
        for (int i = 0; i < 5; ++i)
            l.AddTail(Tracked(i));
        EXPECT_EQ(Tracked::live, 5);
        EXPECT_EQ(l.RemoveHead().value, 0);
        EXPECT_EQ(Tracked::live, 4);
        l.RemoveAt(l.Find(Tracked(3)));
        EXPECT_EQ(Tracked::live, 3);
        l.AddTail(&l);
        EXPECT_EQ(Tracked::live, 6);
    }
}

TEST_F(Collections, NamedLists) {
    CStringList s;
    s.AddTail(L"b");
    s.AddHead(CString(L"a"));
    s.AddTail(L"B");
    POSITION pos = s.Find(L"B");
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(s.GetAt(pos), L"B");
    EXPECT_EQ(s.FindIndex(2), pos);

    struct Item : CObject {};
    Item x, y;
    CObList ob, more;
    more.AddTail(&y);
    ob.AddTail(&x);
    ob.AddTail(&more);  // the list form, not the element form
    EXPECT_EQ(ob.GetCount(), 2);
    EXPECT_EQ(ob.GetTail(), &y);

    CPtrList p;
    int n = 0;
    p.AddTail(&n);
    p.AddTail(&p);  // the list form
    EXPECT_EQ(p.GetCount(), 2);
}

// ---- maps ------------------------------------------------------------------

TEST_F(Collections, MapIteratesInInsertionOrder) {
    IntMap m;
    m.SetAt(30, 3);
    m.SetAt(10, 1);
    m.SetAt(20, 2);
    m.SetAt(10, 11);  // re-set: keeps its place
    m[40] += 4;       // new through operator[]: starts at 0, goes last
    EXPECT_EQ(Entries(m), (std::vector<std::pair<int, int>>{{30, 3}, {10, 11}, {20, 2}, {40, 4}}));
    EXPECT_TRUE(m.RemoveKey(30));
    m.SetAt(30, 33);  // removed and added again: now last
    EXPECT_EQ(Entries(m), (std::vector<std::pair<int, int>>{{10, 11}, {20, 2}, {40, 4}, {30, 33}}));
    EXPECT_EQ(m.GetCount(), 4);
    // Walked pair by pair where they lie: the same order, the entries
    // themselves.
    std::vector<std::pair<int, int>> walked;
    for (const auto* p = m.PGetFirstAssoc(); p; p = m.PGetNextAssoc(p)) {
        walked.emplace_back(p->key, p->value);
        EXPECT_EQ(p, m.PLookup(p->key));
    }
    EXPECT_EQ(walked, Entries(m));
    EXPECT_EQ(IntMap().PGetFirstAssoc(), nullptr);
}

TEST_F(Collections, MapOrderSurvivesGrowthAndHashSizeChanges) {
    IntMap m;
    m.InitHashTable(7);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 2000; ++i) {
        const int key = (i * 7919) % 2003;  // scattered keys, distinct
        m[key] = i;
        expected.emplace_back(key, i);
        if (i == 1000)
            m.InitHashTable(3, FALSE);
    }
    EXPECT_GE(m.GetHashTableSize(), 7u);
    // Room made ahead for a run: the run then files without growing the
    // table, and asking for slots ahead (of held keys or not) changes nothing.
    m.Reserve(2500);
    const UINT reserved = m.GetHashTableSize();
    for (int i = 2000; i < 2500; ++i) {
        const int key = 3000 + i;
        m.Prefetch(key);
        m.Prefetch(expected[static_cast<size_t>(i - 2000)].first);
        m[key] = i;
        expected.emplace_back(key, i);
    }
    EXPECT_EQ(m.GetHashTableSize(), reserved);
    IntMap empty;
    empty.Prefetch(1);
    empty.Reserve(0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(Entries(m), expected);
    for (const auto& [key, value] : expected) {
        int found = -1;
        ASSERT_TRUE(m.Lookup(key, found));
        EXPECT_EQ(found, value);
    }
    int untouched = 42;
    EXPECT_FALSE(m.Lookup(2002 + 5000, untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_FALSE(m.RemoveKey(-5));
}

TEST_F(Collections, MapFindsEveryKeyAfterRemovalsInClashingRuns) {
    CMap<Clash, const Clash&, int, int> m;
    std::map<int, int> expected;
    // Added, removed from the middle, the front and the back of runs, and
    // added again, checked against a plain map after every step.
    const auto check = [&] {
        ASSERT_EQ(m.GetCount(), static_cast<int>(expected.size()));
        for (int k = -5; k < 300; ++k) {
            int v = -1;
            const auto it = expected.find(k);
            ASSERT_EQ(m.Lookup(Clash{k}, v) != FALSE, it != expected.end()) << k;
            if (it != expected.end()) {
                ASSERT_EQ(v, it->second) << k;
            }
        }
    };
    for (int k = 0; k < 200; ++k) {
        m[Clash{k}] = k;
        expected[k] = k;
    }
    check();
    for (int step : {7, 3, 2}) {
        for (int k = step % 5; k < 200; k += step) {
            EXPECT_EQ(m.RemoveKey(Clash{k}) != FALSE, expected.erase(k) == 1);
        }
        check();
        for (int k = 150; k < 150 + step * 20; ++k) {
            m[Clash{k}] = -k;
            expected[k] = -k;
        }
        check();
    }
    for (int k = 0; k < 300; ++k)
        m.RemoveKey(Clash{k});
    EXPECT_TRUE(m.IsEmpty());
    m[Clash{4}] = 4;
    EXPECT_EQ(m.GetCount(), 1);
}

TEST_F(Collections, MapRemovalWhileIterating) {
    IntMap m;
    for (int i = 0; i < 50; ++i)
        m[i] = i * 10;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        m.GetNextAssoc(pos, key, value);
        if (key % 3 != 0) {
            EXPECT_TRUE(m.RemoveKey(key));
        }
    }
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 50; i += 3)
        expected.emplace_back(i, i * 10);
    EXPECT_EQ(Entries(m), expected);
    for (POSITION pos = m.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        m.GetNextAssoc(pos, key, value);
        m.RemoveKey(key);
    }
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    m[1] = 2;  // the order list was reset, not left dangling
    EXPECT_EQ(Entries(m), (std::vector<std::pair<int, int>>{{1, 2}}));
    POSITION none = nullptr;
    int k, v;
    EXPECT_THROW(m.GetNextAssoc(none, k, v), std::out_of_range);
}

TEST_F(Collections, MapValueLifetimesAndPLookup) {
    {
        CMap<int, int, Tracked, const Tracked&> m;
        for (int i = 0; i < 20; ++i)
            m.SetAt(i, Tracked(i));
        EXPECT_EQ(Tracked::live, 20);
        m.SetAt(3, Tracked(33));
        EXPECT_EQ(Tracked::live, 20);
        m.RemoveKey(4);
        EXPECT_EQ(Tracked::live, 19);
        auto* pair = m.PLookup(3);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->key, 3);
        pair->value.value = 34;
        Tracked t;
        EXPECT_TRUE(m.Lookup(3, t));
        EXPECT_EQ(t.value, 34);
        EXPECT_EQ(m.PLookup(4), nullptr);
        m.RemoveAll();
        EXPECT_EQ(Tracked::live, 1);
        m.SetAt(1, t);
    }
}

TEST_F(Collections, NamedMaps) {
    CMapStringToString s;
    s[L"Road"] = L"1";
    s.SetAt(L"road", L"2");  // keys are case-sensitive
    s.SetAt(CString(L"Road"), L"3");
    CString value;
    EXPECT_TRUE(s.Lookup(L"Road", value));
    EXPECT_EQ(value, L"3");
    std::vector<CString> keys;
    for (POSITION pos = s.GetStartPosition(); pos;) {
        CString k, v;
        s.GetNextAssoc(pos, k, v);
        keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<CString>{L"Road", L"road"}));

    int a = 0, b = 0;
    CMapPtrToPtr pp;
    pp.SetAt(&a, &b);
    void* found = nullptr;
    EXPECT_TRUE(pp.Lookup(&a, found));
    EXPECT_EQ(found, &b);
    EXPECT_FALSE(pp.Lookup(&b, found));

    CMapPtrToWord pw;
    pw[&a] = 0xFFFF;
    CMapWordToPtr wp;
    wp[0xFFFF] = &a;
    CMapWordToOb wo;
    CMapStringToOb so;
    CMapStringToPtr sp;
    sp[L"x"] = &a;
    EXPECT_EQ(pw[&a], 0xFFFF);
    EXPECT_EQ(wp[0xFFFF], &a);
    EXPECT_EQ(wo.GetCount() + so.GetSize(), 0);
    EXPECT_EQ(sp[L"x"], &a);
}

// ---- typed pointer fronts --------------------------------------------------

struct Point {
    int id;
};
struct Shape : CObject {
    explicit Shape(int i) : id(i) {}
    int id;
};
// CObject is not the first base, so its address differs from the object's.
struct Padding {
    virtual ~Padding() = default;
    long long pad = 0;
};
struct Layered : Padding, CObject {
    explicit Layered(int i) : id(i) {}
    int id;
};

TEST_F(Collections, TypedArrayHandsOutTypedPointers) {
    Point p1{1}, p2{2}, p3{3};
    CTypedPtrArray<CPtrArray, Point*> a;
    a.Add(&p1);
    a.InsertAt(0, &p2, 2);
    a[1] = &p3;
    a.SetAtGrow(4, &p1);
    static_assert(std::is_same_v<decltype(a[0]), Point*&>);
    static_assert(std::is_same_v<decltype(a.GetAt(0)), Point*>);
    static_assert(std::is_same_v<decltype(std::as_const(a)[0]), Point*>);
    EXPECT_EQ(a.GetAt(0)->id, 2);
    EXPECT_EQ(a.ElementAt(1)->id, 3);
    EXPECT_EQ(a[2]->id, 1);
    EXPECT_EQ(a[3], nullptr);
    CTypedPtrArray<CPtrArray, Point*> b;
    b.Copy(a);
    b.Append(a);
    b.InsertAt(0, &a);
    EXPECT_EQ(b.GetSize(), 15);
    EXPECT_EQ(b[14]->id, 1);
}

TEST_F(Collections, TypedListHandsOutTypedPointers) {
    Shape s1(1), s2(2), s3(3);
    CTypedPtrList<CObList, Shape*> l;
    l.AddTail(&s2);
    l.AddHead(&s1);
    l.InsertAfter(l.GetTailPosition(), &s3);
    POSITION pos = l.GetHeadPosition();
    static_assert(std::is_same_v<decltype(l.GetNext(pos)), Shape*&>);
    static_assert(std::is_same_v<decltype(std::as_const(l).GetNext(pos)), Shape*>);
    std::vector<int> ids;
    while (pos) {
        POSITION cur = pos;
        Shape* s = l.GetNext(pos);
        ids.push_back(s->id);
        if (s->id == 2)
            l.RemoveAt(cur);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.GetHead()->id, 1);
    EXPECT_EQ(l.GetAt(l.GetTailPosition())->id, 3);
    EXPECT_NE(l.Find(&s3), nullptr);
    CTypedPtrList<CObList, Shape*> other;
    other.AddTail(&l);
    EXPECT_EQ(other.RemoveTail()->id, 3);
    EXPECT_EQ(other.RemoveHead()->id, 1);

    // Value forms go through the base class properly when CObject is not the
    // first base.
    Layered x(7);
    CTypedPtrList<CObList, Layered*> layered;
    layered.AddTail(&x);
    EXPECT_EQ(std::as_const(layered).GetHead(), &x);
    EXPECT_EQ(layered.RemoveHead()->id, 7);

    Point p{5};
    CTypedPtrList<CPtrList, Point*> points;
    points.AddTail(&p);
    points.GetHead() = nullptr;  // written through the reference
    EXPECT_EQ(points.GetTail(), nullptr);
}

TEST_F(Collections, TypedMapHandsOutTypedPointers) {
    Point a{1}, b{2};
    CTypedPtrMap<CMapStringToPtr, CString, Point*> m;
    m.SetAt(L"b", &b);
    m[L"a"] = &a;
    Point* found = nullptr;
    EXPECT_TRUE(m.Lookup(L"a", found));
    EXPECT_EQ(found, &a);
    EXPECT_FALSE(m.Lookup(L"c", found));
    static_assert(std::is_same_v<decltype(m[L"a"]), Point*&>);
    std::vector<int> ids;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        CString key;
        Point* value = nullptr;
        m.GetNextAssoc(pos, key, value);
        ids.push_back(value->id);
        m.RemoveKey(key);
    }
    EXPECT_EQ(ids, (std::vector<int>{2, 1}));
    EXPECT_TRUE(m.IsEmpty());

    Layered x(9);
    CTypedPtrMap<CMapStringToOb, CString, Layered*> ob;
    ob.SetAt(L"x", &x);
    Layered* got = nullptr;
    ASSERT_TRUE(ob.Lookup(L"x", got));
    EXPECT_EQ(got, &x);
    POSITION pos = ob.GetStartPosition();
    CString key;
    ob.GetNextAssoc(pos, key, got);
    EXPECT_EQ(got->id, 9);
    EXPECT_EQ(key, L"x");

    CTypedPtrMap<CMapPtrToPtr, Point*, Point*> pp;
    pp[&a] = &b;
    pos = pp.GetStartPosition();
    Point* k = nullptr;
    Point* v = nullptr;
    pp.GetNextAssoc(pos, k, v);
    EXPECT_EQ(k, &a);
    EXPECT_EQ(v, &b);
}

}  // namespace
