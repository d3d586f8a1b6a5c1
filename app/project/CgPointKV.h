// The program's job point: a stored point of the project with the key by
// which field records refer to it.
#pragma once

#include "model/CgPoint.h"

class Pnt;

class CgPointKV : public CgPoint {
public:
    explicit CgPointKV(Object* parent = nullptr);
    CgPointKV(const CgPointKV&) = default;
    CgPointKV& operator=(const CgPointKV&) = default;
    ~CgPointKV() override = default;

    // Fills the record from the point: name, code as description, note,
    // coordinates (job units), the point's key and status 1 (a project point).
    void getPnt(Pnt* pnt) override;
    void getPnt(Pnt& pnt) override { getPnt(&pnt); }

    // The key field records use to name this point; 0 while the point is not
    // in a point group.
    long GetKey() const { return m_key; }
    // Takes the source's name, coordinates, survey attributes, texts and state,
    // and its geodetic values when it has them; the key and parent stay.
    void CopyFrom(const CgPoint* source);
    void SetKey(long key) { m_key = key; }

private:
    long m_key = 0;
};
