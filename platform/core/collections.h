// The framework's collections: the templates and the named array, list and
// map classes built on them.
#pragma once

#include "core/CArray.h"
#include "core/CList.h"
#include "core/CMap.h"
#include "core/CObject.h"
#include "core/CString.h"
#include "core/CTypedPtr.h"

// Arrays.
class CPtrArray : public CArray<void*, void*> {};
// The second template argument is the type an element is passed in: a reference here, by value in
// the arrays of plain numbers.
class CStringArray : public CArray<CString, const CString&> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// Lists.
class CPtrList : public CList<void*, void*> {
public:
    // Explicit, so a bare int never turns into a list by conversion.
    explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
};
// The elements are pointers to objects, not objects, and this class adds no code that deletes what
// they point to.
class CObList : public CList<CObject*, CObject*> {
public:
    explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
};
class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
};

// Maps. String keys are compared exactly (case matters), as in the framework.
class CMapStringToPtr : public CMap<CString, const CString&, void*, void*> {
public:
    explicit CMapStringToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToOb : public CMap<CString, const CString&, CObject*, CObject*> {
public:
    explicit CMapStringToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
};
// Key and value are both passed by constant reference, unlike the pointer maps, whose values are
// passed by value.
class CMapStringToString : public CMap<CString, const CString&, CString, const CString&> {
public:
    explicit CMapStringToString(int nBlockSize = 10) : CMap(nBlockSize) {}
};
// The key is 16 bits wide, so a wider number is cut when it is passed: 0x10001 becomes key 1.
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
public:
    explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
public:
    explicit CMapWordToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
    explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
// Here the value is the 16-bit side: 0x12345 handed in as a value arrives as 0x2345.
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
public:
    explicit CMapPtrToWord(int nBlockSize = 10) : CMap(nBlockSize) {}
};
