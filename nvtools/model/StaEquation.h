// One station equation of a horizontal alignment: from the point where the
// alignment's internal station reaches staInternal, stations run on from
// staAhead instead of staBack.
#pragma once

#include <expat.h>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/Object.h"

class StaEquation : public Object {
public:
    // No parent, no stations (each unset), no description.
    StaEquation();
    StaEquation(const StaEquation&) = default;
    StaEquation& operator=(const StaEquation&) = default;
    ~StaEquation() override;

    // Stations (job units); each has a value above -99999999.0.
    KV_ATTR_REAL(StaAhead, m_staAhead)
    KV_ATTR_REAL(StaBack, m_staBack)
    // The alignment's start station plus the distance along it at which the
    // equation takes effect.
    KV_ATTR_REAL(StaInternal, m_staInternal)
    KV_ATTR_TEXT(Desc, m_desc)
    // "increasing" or "decreasing" as the file gave it; empty when it gave
    // none. Kept so that the job file is written back as it was read.
    KV_ATTR_TEXT(StaIncrement, m_staIncrement)
    // Stations run down the alignment past the equation ("decreasing");
    // they run up otherwise, as they do before the first equation.
    bool Decreasing() const { return m_staIncrement == L"decreasing"; }

    // Reads the attributes of a StaEquation element; a number that does not
    // parse leaves its station unset.
    void OnStartElement(const XML_Char** atts);
    // "<StaEquation .../>" with the values it has.
    void toXml(FStream& out) override;
    // Both stations that place the equation are known: only then can the
    // alignment's conversions use it.
    bool IsComplete() const { return hasValue_StaInternal() && hasValue_StaAhead(); }

private:
    double m_staInternal = kAttrUnset;
    double m_staAhead = kAttrUnset;
    double m_staBack = kAttrUnset;
    CString m_desc;
    CString m_staIncrement;
};
