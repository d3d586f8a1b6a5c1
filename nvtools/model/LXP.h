// A point of a surface definition (LandXML "P"): a point element with a
// numeric id by which the surface's faces refer to it.
#pragma once

#include <cstdint>

#include "model/PointType.h"

class LXP : public PointType {
public:
    // No id.
    LXP();
    ~LXP() override;

    // "<P" with the id and the point attributes, ">", the coordinates, end
    // tag: the element as a surface reader reads it back.
    void toXml(FStream& out) override;

    // 0 is no id.
    virtual std::uint32_t getId() const { return m_id; }
    virtual void setId(std::uint32_t id) { m_id = id; }
    virtual bool hasValue_Id() const { return m_id != 0; }
    virtual void resetValue_Id() { m_id = 0; }

private:
    std::uint32_t m_id = 0;
};
