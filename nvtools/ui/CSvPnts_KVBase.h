// The base of the program's point store, as the tools library sees it: point
// look-up by key and the point-name rules.
#pragma once

#include "model/Object.h"
#include "ui/CPntNames.h"

class CgPoint;

class CSvPnts_KVBase : public Object {
public:
    CSvPnts_KVBase() : Object(nullptr) {}
    CSvPnts_KVBase(const CSvPnts_KVBase&) = delete;
    CSvPnts_KVBase& operator=(const CSvPnts_KVBase&) = delete;
    ~CSvPnts_KVBase() override = default;

    // The stored point with that key (owned by the store), null when none.
    virtual CgPoint* IdLookup(long key);

    CPntNames& GetPntNames() { return m_PntNames; }
    const CPntNames& GetPntNames() const { return m_PntNames; }

protected:
    CPntNames m_PntNames;
};
