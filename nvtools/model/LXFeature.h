// The LandXML Feature element: a free-form feature record with a code and a
// source, held in the feature lists of many elements.
#pragma once

#include "core/CString.h"
#include "model/Object.h"

class LXFeature : public Object {
public:
    // parent: the element whose feature list holds the feature (not owned).
    explicit LXFeature(Object* parent);
    LXFeature(const LXFeature&) = default;
    LXFeature& operator=(const LXFeature&) = default;
    ~LXFeature() override;

    // <Feature code="..." source="..."></Feature>, each attribute only when it
    // has a value.
    void toXml(FStream& out) override;

    // Setting stores the text and marks it as a value, also an empty one;
    // resetting clears the mark and keeps the text.
    virtual CString getCode() const { return m_code; }
    virtual void setCode(const CString& code) {
        m_code = code;
        m_hasCode = true;
    }
    virtual bool hasValue_Code() const { return m_hasCode; }
    virtual void resetValue_Code() { m_hasCode = false; }
    virtual CString getSource() const { return m_source; }
    virtual void setSource(const CString& source) {
        m_source = source;
        m_hasSource = true;
    }
    virtual bool hasValue_Source() const { return m_hasSource; }
    virtual void resetValue_Source() { m_hasSource = false; }

private:
    CString m_code;
    bool m_hasCode = false;
    CString m_source;
    bool m_hasSource = false;
};
