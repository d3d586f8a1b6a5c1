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
//
// The table is open-addressed and keeps each entry's hash beside its
// pointer, so a look-up of a key not held (every insertion) reads the table
// alone and touches no entry: a job's point names fill maps of a hundred
// thousand entries, scattered over memory. Entries are allocated nBlockSize
// at a time, as the framework does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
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

    // nBlockSize: entries allocated at a time (at least 1); later blocks of
    // a growing map are larger, up to kMaxBlock entries.
    explicit CMap(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? static_cast<size_t>(nBlockSize) : 1) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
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
    // The first entry, and the one after pAssoc, in the map's order (NULL
    // after the last): read where they lie, where GetNextAssoc copies the
    // key, which for a walk over a million names costs more than the walk.
    const CPair* PGetFirstAssoc() const { return m_pFirst; }
    const CPair* PGetNextAssoc(const CPair* pAssoc) const {
        return pAssoc ? static_cast<const CAssoc*>(pAssoc)->pNext : nullptr;
    }

    // hashSize: starting number of hash slots (entries, not bytes).
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
    // Grows the table now to hold count entries in all, so that filing them
    // does not grow it on the way.
    void Reserve(size_t count) {
        if (count > m_slots.size() / 2)
            Rehash(std::max<size_t>(count * 2, m_nInitialSize));
    }
    // Asks the processor for the slot a look-up of key starts at. A caller
    // filing many keys in a row asks a few keys ahead: the table is too
    // large for the cache, and each look-up would otherwise wait for memory
    // on its own.
    void Prefetch(ARG_KEY key) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Home(Hash(key))], 1);
    }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_slots.size()); }

private:
    static constexpr size_t kMaxBlock = 256;

    class CAssoc : public CPair {
    public:
        explicit CAssoc(const KEY& k) : CPair(k) {}
        CAssoc* pPrev = nullptr;  // insertion order
        CAssoc* pNext = nullptr;
    };
    // A table slot: empty while assoc is null.
    struct Slot {
        size_t hash;
        CAssoc* assoc;
    };
    // Raw storage of one entry: a live CAssoc, or a free one linking on.
    union Cell {
        Cell() {}
        ~Cell() {}
        CAssoc assoc;
        Cell* nextFree;
    };

    static POSITION Pos(CAssoc* assoc) { return reinterpret_cast<POSITION>(assoc); }
    static size_t Hash(const KEY& key) { return std::hash<KEY>()(key); }
    // The home slot of a hash: the hash mixed so that keys whose own hash
    // is the number itself (std::hash of integers) spread over the table.
    size_t Home(size_t h) const {
        return static_cast<size_t>((static_cast<unsigned long long>(h) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    // The slot holding key, or the empty slot where the search ended.
    size_t Probe(const KEY& key, size_t h) const;
    CAssoc* Find(const KEY& key) const;
    // Makes a table of at least nSlots slots (a power of two) and files every
    // entry into it.
    void Rehash(size_t nSlots);
    CAssoc* NewAssoc(const KEY& key);
    void FreeAssoc(CAssoc* a);

    std::vector<Slot> m_slots;
    unsigned m_shift = 64;
    size_t m_nBlockSize;
    std::vector<Cell*> m_blocks;
    size_t m_nextBlock = 0;  // entries in the next block
    Cell* m_pFree = nullptr;
    UINT m_nInitialSize = 17;
    CAssoc* m_pFirst = nullptr;
    CAssoc* m_pLast = nullptr;
    int m_nCount = 0;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
size_t CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Probe(const KEY& key, size_t h) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Home(h);; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.assoc || (s.hash == h && s.assoc->key == key))
            return i;
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Find(
    const KEY& key) const {
    if (m_nCount == 0)
        return nullptr;
    return m_slots[Probe(key, Hash(key))].assoc;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Rehash(size_t nSlots) {
    size_t size = 8;
    unsigned shift = 61;
    while (size < nSlots) {
        size *= 2;
        --shift;
    }
    std::vector<Slot> old(size, Slot{0, nullptr});
    old.swap(m_slots);
    m_shift = shift;
    const size_t mask = size - 1;
    for (const Slot& s : old) {
        if (!s.assoc)
            continue;
        size_t i = Home(s.hash);
        while (m_slots[i].assoc)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(
    const KEY& key) {
    if (!m_pFree) {
        const size_t n = std::max(m_nBlockSize, m_nextBlock);
        m_nextBlock = std::min(kMaxBlock, std::max(n, n * 2));
        Cell* block = static_cast<Cell*>(::operator new(n * sizeof(Cell)));
        m_blocks.push_back(block);
        for (size_t i = n; i-- > 0;) {
            block[i].nextFree = m_pFree;
            m_pFree = &block[i];
        }
    }
    Cell* cell = m_pFree;
    Cell* next = cell->nextFree;
    new (&cell->assoc) CAssoc(key);  // may throw: the cell stays free
    m_pFree = next;
    return &cell->assoc;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* a) {
    a->~CAssoc();
    Cell* cell = reinterpret_cast<Cell*>(a);
    cell->nextFree = m_pFree;
    m_pFree = cell;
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
    // At most half the slots in use keeps the runs short.
    if (m_slots.empty())
        Rehash(std::max<size_t>(m_nInitialSize, 2));
    else if (static_cast<size_t>(m_nCount) + 1 > m_slots.size() / 2)
        Rehash(m_slots.size() * 2);
    const size_t h = Hash(key);
    Slot& slot = m_slots[Probe(key, h)];
    if (slot.assoc)
        return slot.assoc->value;
    CAssoc* a = NewAssoc(key);
    slot = Slot{h, a};
    a->pPrev = m_pLast;
    (m_pLast ? m_pLast->pNext : m_pFirst) = a;
    m_pLast = a;
    ++m_nCount;
    return a->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY argKey) {
    if (m_nCount == 0)
        return FALSE;
    const KEY& key = argKey;
    size_t hole = Probe(key, Hash(key));
    CAssoc* a = m_slots[hole].assoc;
    if (!a)
        return FALSE;
    // Moves back every entry of the run after the hole that may stand
    // there, so that no search stops short at the emptied slot.
    const size_t mask = m_slots.size() - 1;
    for (size_t j = (hole + 1) & mask; m_slots[j].assoc; j = (j + 1) & mask) {
        const size_t home = Home(m_slots[j].hash);
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot{0, nullptr};
    (a->pPrev ? a->pPrev->pNext : m_pFirst) = a->pNext;
    (a->pNext ? a->pNext->pPrev : m_pLast) = a->pPrev;
    FreeAssoc(a);
    --m_nCount;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
    for (CAssoc* a = m_pFirst; a;) {
        CAssoc* next = a->pNext;
        a->~CAssoc();
        a = next;
    }
    for (Cell* block : m_blocks)
        ::operator delete(block);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_nextBlock = 0;
    m_pFree = nullptr;
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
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
    if (bAllocNow || !m_slots.empty())
        Rehash(std::max<size_t>(m_nInitialSize, m_slots.size()));
}
