// CArray: the framework's growable array of elements held by value, indexed
// from 0.
//
// Differences from the framework, all on paths where it asserts:
// - GetAt, SetAt, ElementAt, operator[] and RemoveAt with an index or count
//   outside the array, and SetSize, SetAtGrow or InsertAt with a negative
//   index or size, throw std::out_of_range and leave the array unchanged.
// - Add, SetAtGrow and InsertAt take a copy of the new element before the
//   storage moves, so an element of the same array may be passed; Append and
//   InsertAt of the array into itself work.
// - InsertAt with a count of 0 does nothing.
// New elements (SetSize, the gap SetAtGrow or InsertAt leave) are
// value-initialised: numbers and pointers start at 0.
#pragma once

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "core/CObject.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    typedef TYPE BASE_TYPE;
    typedef ARG_TYPE BASE_ARG_TYPE;

    CArray() = default;
    ~CArray() override { Release(); }

    // Size.
    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    int GetUpperBound() const { return m_nSize - 1; }
    bool IsEmpty() const { return m_nSize == 0; }
    // nGrowBy: how many elements to reserve beyond nNewSize when the storage
    // must grow (0: a share of the current size; -1: keep the previous
    // setting).
    void SetSize(int nNewSize, int nGrowBy = -1);
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    // Access.
    const TYPE& GetAt(int nIndex) const { return m_pData[Checked(nIndex, "CArray::GetAt")]; }
    TYPE& GetAt(int nIndex) { return m_pData[Checked(nIndex, "CArray::GetAt")]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex, "CArray::SetAt")] = newElement; }
    const TYPE& ElementAt(int nIndex) const { return m_pData[Checked(nIndex, "CArray::ElementAt")]; }
    TYPE& ElementAt(int nIndex) { return m_pData[Checked(nIndex, "CArray::ElementAt")]; }
    const TYPE& operator[](int nIndex) const { return m_pData[Checked(nIndex, "CArray::operator[]")]; }
    TYPE& operator[](int nIndex) { return m_pData[Checked(nIndex, "CArray::operator[]")]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Growing.
    void SetAtGrow(int nIndex, ARG_TYPE newElement);
    int Add(ARG_TYPE newElement);
    int Append(const CArray& src);  // returns the index of the first appended element
    void Copy(const CArray& src);

    // Inserting and removing, shifting the elements behind.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
    void InsertAt(int nStartIndex, const CArray* pNewArray);
    void RemoveAt(int nIndex, int nCount = 1);

private:
    int Checked(int nIndex, const char* operation) const {
        if (nIndex < 0 || nIndex >= m_nSize)
            kv::throw_collection_error(operation);
        return nIndex;
    }
    void Reallocate(int nNewMax, int nNewSize);
    void Release();

    TYPE* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Release() {
    if (m_pData) {
        std::destroy(m_pData, m_pData + m_nSize);
        std::allocator<TYPE>().deallocate(m_pData, static_cast<size_t>(m_nMaxSize));
    }
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
}

// Moves the elements into new storage of nNewMax elements, value-initialising
// those from the old size up to nNewSize; on failure the array is unchanged.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(int nNewMax, int nNewSize) {
    std::allocator<TYPE> alloc;
    TYPE* pNew = alloc.allocate(static_cast<size_t>(nNewMax));
    const int nKeep = std::min(m_nSize, nNewSize);
    try {
        std::uninitialized_value_construct(pNew + nKeep, pNew + nNewSize);
    } catch (...) {
        alloc.deallocate(pNew, static_cast<size_t>(nNewMax));
        throw;
    }
    try {
        std::uninitialized_move(m_pData, m_pData + nKeep, pNew);
    } catch (...) {
        std::destroy(pNew + nKeep, pNew + nNewSize);
        alloc.deallocate(pNew, static_cast<size_t>(nNewMax));
        throw;
    }
    Release();
    m_pData = pNew;
    m_nSize = nNewSize;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
    if (nNewSize < 0)
        kv::throw_collection_error("CArray::SetSize");
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
        Release();
        return;
    }
    if (nNewSize <= m_nMaxSize) {
        if (nNewSize > m_nSize)
            std::uninitialized_value_construct(m_pData + m_nSize, m_pData + nNewSize);
        else
            std::destroy(m_pData + nNewSize, m_pData + m_nSize);
        m_nSize = nNewSize;
        return;
    }
    // Growing by a share of the current size keeps repeated Add linear.
    long long grow = m_nGrowBy;
    if (grow == 0)
        grow = std::clamp(m_nSize / 8, 4, 1024);
    const long long nNewMax = std::min<long long>(INT_MAX, std::max<long long>(nNewSize, m_nMaxSize + grow));
    Reallocate(static_cast<int>(nNewMax), nNewSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
    if (m_nSize == m_nMaxSize)
        return;
    if (m_nSize == 0)
        Release();
    else
        Reallocate(m_nSize, m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex < 0 || nIndex == INT_MAX)
        kv::throw_collection_error("CArray::SetAtGrow");
    if (nIndex < m_nSize) {
        m_pData[nIndex] = newElement;
        return;
    }
    TYPE value(newElement);  // newElement may live in the storage about to move
    SetSize(nIndex + 1);
    m_pData[nIndex] = std::move(value);
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement) {
    const int nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
    const int nOld = m_nSize;
    const int nAdd = src.m_nSize;  // read before growing: src may be this array
    if (nAdd > INT_MAX - nOld)
        kv::throw_collection_error("CArray::Append");
    SetSize(nOld + nAdd);
    for (int i = 0; i < nAdd; ++i)
        m_pData[nOld + i] = src.m_pData[i];
    return nOld;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
    if (&src == this)
        return;
    SetSize(src.m_nSize);
    std::copy(src.m_pData, src.m_pData + src.m_nSize, m_pData);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount) {
    if (nIndex < 0 || nCount < 0 || nCount > INT_MAX - std::max(nIndex, m_nSize))
        kv::throw_collection_error("CArray::InsertAt");
    if (nCount == 0)
        return;
    TYPE value(newElement);  // newElement may live in the storage about to move
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount);
    } else {
        const int nOld = m_nSize;
        SetSize(nOld + nCount);
        std::move_backward(m_pData + nIndex, m_pData + nOld, m_pData + nOld + nCount);
    }
    std::fill(m_pData + nIndex, m_pData + nIndex + nCount, value);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, const CArray* pNewArray) {
    if (pNewArray == nullptr || nStartIndex < 0)
        kv::throw_collection_error("CArray::InsertAt");
    if (pNewArray == this) {
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    const int nCount = pNewArray->m_nSize;
    if (nCount == 0)
        return;
    InsertAt(nStartIndex, pNewArray->m_pData[0], nCount);
    std::copy(pNewArray->m_pData + 1, pNewArray->m_pData + nCount, m_pData + nStartIndex + 1);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount) {
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize - nCount)
        kv::throw_collection_error("CArray::RemoveAt");
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    std::destroy(m_pData + m_nSize - nCount, m_pData + m_nSize);
    m_nSize -= nCount;
}
