// CList: the framework's doubly linked list of elements held by value,
// walked with POSITION handles.
//
// A POSITION stays valid until its own element is removed, so the usual
// removal while iterating is safe: GetNext moves the handle on before the
// element it returned is removed.
//
// Differences from the framework, all on paths where it asserts: GetHead,
// GetTail, RemoveHead and RemoveTail of an empty list, and GetNext, GetPrev,
// GetAt, SetAt and RemoveAt with a NULL position, throw std::out_of_range.
// A position of another list, or of a removed element, cannot be detected.
// Adding a list to itself (AddHead(this), AddTail(this)) doubles it.
#pragma once

#include <utility>

#include "core/CObject.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    typedef TYPE BASE_TYPE;
    typedef ARG_TYPE BASE_ARG_TYPE;

    // nBlockSize is the framework's node allocation block; nodes are
    // allocated one at a time here, so it has no effect.
    explicit CList(int nBlockSize = 10) { (void)nBlockSize; }
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Ends.
    TYPE& GetHead() { return NonEmpty("CList::GetHead")->data; }
    const TYPE& GetHead() const { return NonEmpty("CList::GetHead")->data; }
    TYPE& GetTail() { return NonEmptyTail("CList::GetTail")->data; }
    const TYPE& GetTail() const { return NonEmptyTail("CList::GetTail")->data; }
    TYPE RemoveHead();
    TYPE RemoveTail();
    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(Pos(m_pNodeHead), newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(Pos(m_pNodeTail), newElement); }
    // Adds the elements of pNewList, in their order, before the head / after
    // the tail.
    void AddHead(const CList* pNewList);
    void AddTail(const CList* pNewList);
    void RemoveAll();

    // Iteration.
    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
    // Returns the element at rPosition and moves rPosition to the next
    // (previous) one, NULL after the last (first).
    TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true, "CList::GetNext")->data; }
    const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, true, "CList::GetNext")->data; }
    TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false, "CList::GetPrev")->data; }
    const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, false, "CList::GetPrev")->data; }

    // Access and change at a position.
    TYPE& GetAt(POSITION position) { return NodeAt(position, "CList::GetAt")->data; }
    const TYPE& GetAt(POSITION position) const { return NodeAt(position, "CList::GetAt")->data; }
    void SetAt(POSITION position, ARG_TYPE newElement) { NodeAt(position, "CList::SetAt")->data = newElement; }
    void RemoveAt(POSITION position);
    // A NULL position inserts at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // Searching: the first element equal to searchValue after startAfter
    // (NULL: from the head), or NULL; the element at a 0-based index, or NULL.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    POSITION FindIndex(int nIndex) const;

private:
    struct CNode {
        template <class ARG>
        CNode(CNode* prev, CNode* next, ARG&& value) : pPrev(prev), pNext(next), data(std::forward<ARG>(value)) {}
        CNode* pPrev;
        CNode* pNext;
        TYPE data;
    };

    static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }
    static CNode* NodeAt(POSITION position, const char* operation) {
        if (position == nullptr)
            kv::throw_collection_error(operation);
        return reinterpret_cast<CNode*>(position);
    }
    CNode* NonEmpty(const char* operation) const {
        if (m_pNodeHead == nullptr)
            kv::throw_collection_error(operation);
        return m_pNodeHead;
    }
    CNode* NonEmptyTail(const char* operation) const {
        if (m_pNodeTail == nullptr)
            kv::throw_collection_error(operation);
        return m_pNodeTail;
    }
    static CNode* Step(POSITION& rPosition, bool forward, const char* operation) {
        CNode* node = NodeAt(rPosition, operation);
        rPosition = Pos(forward ? node->pNext : node->pPrev);
        return node;
    }
    void Unlink(CNode* node);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
};

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Unlink(CNode* node) {
    (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
    (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
    delete node;
    --m_nCount;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
    CNode* node = NonEmpty("CList::RemoveHead");
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
    CNode* node = NonEmptyTail("CList::RemoveTail");
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(const CList* pNewList) {
    if (pNewList == nullptr)
        kv::throw_collection_error("CList::AddHead");
    // Counted, so adding the list to itself stops after its original elements.
    CNode* node = pNewList->m_pNodeTail;
    for (int n = pNewList->m_nCount; n > 0; --n, node = node->pPrev)
        AddHead(node->data);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(const CList* pNewList) {
    if (pNewList == nullptr)
        kv::throw_collection_error("CList::AddTail");
    CNode* node = pNewList->m_pNodeHead;
    for (int n = pNewList->m_nCount; n > 0; --n, node = node->pNext)
        AddTail(node->data);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() {
    CNode* node = m_pNodeHead;
    while (node) {
        CNode* next = node->pNext;
        delete node;
        node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position) {
    Unlink(NodeAt(position, "CList::RemoveAt"));
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* next = position ? reinterpret_cast<CNode*>(position) : m_pNodeHead;
    CNode* prev = next ? next->pPrev : nullptr;
    CNode* node = new CNode(prev, next, newElement);
    (prev ? prev->pNext : m_pNodeHead) = node;
    (next ? next->pPrev : m_pNodeTail) = node;
    ++m_nCount;
    return Pos(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* prev = position ? reinterpret_cast<CNode*>(position) : m_pNodeTail;
    CNode* next = prev ? prev->pNext : nullptr;
    CNode* node = new CNode(prev, next, newElement);
    (prev ? prev->pNext : m_pNodeHead) = node;
    (next ? next->pPrev : m_pNodeTail) = node;
    ++m_nCount;
    return Pos(node);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
    CNode* node = startAfter ? reinterpret_cast<CNode*>(startAfter)->pNext : m_pNodeHead;
    for (; node; node = node->pNext) {
        if (node->data == searchValue)
            return Pos(node);
    }
    return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* node = m_pNodeHead;
    while (nIndex-- > 0)
        node = node->pNext;
    return Pos(node);
}
