// CMap: the framework's hash map from unique keys to values, walked with
// POSITION handles.
//
// Iteration runs in insertion order (setting an existing key keeps its
// place), so whatever is written from a map comes out the same every run.
// A POSITION stays valid until its own entry is removed: removing the entry
// GetNextAssoc just returned is safe.
//
// Keys are hashed with std::hash<KEY> and compared with ==. The table grows
// as entries are added; InitHashTable only sets the starting size.
// GetNextAssoc with a NULL position throws std::out_of_range where the
// framework asserts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/CObject.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    // One entry, as PLookup hands it out.
    class CPair {
    public:
        const KEY key;
        VALUE value;

    protected:
        explicit CPair(const KEY& k) : key(k), value() {}
    };

    // nBlockSize is the framework's entry allocation block; entries are
    // allocated one at a time here, so it has no effect.
    explicit CMap(int nBlockSize = 10) { (void)nBlockSize; }
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return Find(key); }
    // The value of key, added with a value-initialised value (0 for numbers
    // and pointers) at the end of the order when the key is new.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    POSITION GetStartPosition() const { return Pos(m_pFirst); }
    // Returns the entry at rNextPosition and moves it on; NULL after the last.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    // hashSize: starting number of hash buckets (entries, not bytes).
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }

private:
    class CAssoc : public CPair {
    public:
        CAssoc(const KEY& k, size_t h) : CPair(k), nHash(h) {}
        size_t nHash;
        CAssoc* pNextInBucket = nullptr;
        CAssoc* pPrev = nullptr;  // insertion order
        CAssoc* pNext = nullptr;
    };

    static POSITION Pos(CAssoc* assoc) { return reinterpret_cast<POSITION>(assoc); }
    static size_t Hash(const KEY& key) { return std::hash<KEY>()(key); }
    CAssoc* Find(const KEY& key) const;
    void Rehash(size_t nBuckets);

    std::vector<CAssoc*> m_buckets;
    UINT m_nInitialSize = 17;
    CAssoc* m_pFirst = nullptr;
    CAssoc* m_pLast = nullptr;
    int m_nCount = 0;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Find(
    const KEY& key) const {
    if (m_buckets.empty())
        return nullptr;
    const size_t h = Hash(key);
    for (CAssoc* a = m_buckets[h % m_buckets.size()]; a; a = a->pNextInBucket) {
        if (a->nHash == h && a->key == key)
            return a;
    }
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Rehash(size_t nBuckets) {
    std::vector<CAssoc*> buckets(std::max<size_t>(nBuckets, 1), nullptr);
    for (CAssoc* a = m_pFirst; a; a = a->pNext) {
        CAssoc*& head = buckets[a->nHash % buckets.size()];
        a->pNextInBucket = head;
        head = a;
    }
    m_buckets.swap(buckets);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* a = Find(key);
    if (a == nullptr)
        return FALSE;
    rValue = a->value;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY argKey) {
    const KEY& key = argKey;
    if (CAssoc* a = Find(key))
        return a->value;
    if (m_buckets.empty())
        Rehash(m_nInitialSize);
    else if (static_cast<size_t>(m_nCount) >= m_buckets.size())
        Rehash(m_buckets.size() * 2 + 1);  // keeps chains short
    const size_t h = Hash(key);
    CAssoc* a = new CAssoc(key, h);
    CAssoc*& head = m_buckets[h % m_buckets.size()];
    a->pNextInBucket = head;
    head = a;
    a->pPrev = m_pLast;
    (m_pLast ? m_pLast->pNext : m_pFirst) = a;
    m_pLast = a;
    ++m_nCount;
    return a->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY argKey) {
    if (m_buckets.empty())
        return FALSE;
    const KEY& key = argKey;
    const size_t h = Hash(key);
    for (CAssoc** link = &m_buckets[h % m_buckets.size()]; *link; link = &(*link)->pNextInBucket) {
        CAssoc* a = *link;
        if (a->nHash != h || !(a->key == key))
            continue;
        *link = a->pNextInBucket;
        (a->pPrev ? a->pPrev->pNext : m_pFirst) = a->pNext;
        (a->pNext ? a->pNext->pPrev : m_pLast) = a->pPrev;
        delete a;
        --m_nCount;
        return TRUE;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
    CAssoc* a = m_pFirst;
    while (a) {
        CAssoc* next = a->pNext;
        delete a;
        a = next;
    }
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    m_buckets.clear();
    m_buckets.shrink_to_fit();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey,
                                                        VALUE& rValue) const {
    if (rNextPosition == nullptr)
        kv::throw_collection_error("CMap::GetNextAssoc");
    const CAssoc* a = reinterpret_cast<const CAssoc*>(rNextPosition);
    rNextPosition = Pos(a->pNext);
    rKey = a->key;
    rValue = a->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT hashSize, BOOL bAllocNow) {
    if (hashSize == 0)
        return;
    m_nInitialSize = std::min<UINT>(hashSize, 1u << 20);  // the table grows by itself beyond this
    if (bAllocNow || !m_buckets.empty())
        Rehash(std::max<size_t>(m_nInitialSize, m_buckets.size()));
}
