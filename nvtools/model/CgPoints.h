// A LandXML point group (element "CgPoints"): a named group of points with
// its group attributes and Feature elements, and the members through which
// the program binds the group to its point table.
#pragma once

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class CFigures;

inline constexpr LandXMLElemType kLandXMLElemCgPoints = 7;

class CgPoints : public Object {
public:
    // parent: the owning element (not owned). Element type 7, no attribute,
    // no table, an empty feature list.
    explicit CgPoints(Object* parent);
    // The feature list is owned: a copy would delete it twice.
    CgPoints(const CgPoints&) = delete;
    CgPoints& operator=(const CgPoints&) = delete;
    // Deletes the feature list and its features.
    ~CgPoints() override;

    virtual const FeatureCollection& Feature() const { return *m_features; }
    virtual FeatureCollection& Feature() { return *m_features; }

    // Setting raises the flag, also for an empty text or a zone number of
    // 0; resetting lowers it and keeps the value.
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    // EnumStateType value.
    KV_ATTR_FLAGGED(State, int, m_state)
    KV_ATTR_FLAGGED(Code, CString, m_code)
    KV_ATTR_FLAGGED(ZoneNumber, unsigned int, m_zoneNumber)
    // EnumDTMAttributeType value.
    KV_ATTR_FLAGGED(DTMAttribute, int, m_DTMAttribute)

    // Number of points of a group that has no table.
    virtual void setCount(int count) { m_count = count; }
    int getCount() const { return m_count; }

    // The group's linework figures (not owned).
    void setFigures(CFigures* figures) { m_figures = figures; }
    CFigures* getFigures() const { return m_figures; }
    // True when the group is bound to a point table.
    bool has_Database() const { return m_hasDatabase != 0; }
    // Path of the group's point table.
    CString getDatabase() const { return m_database; }

protected:
    // Result of opening the group's table (1 open).
    int m_tableOpen = 0;
    // Flush flag handed to the table with every record update.
    int m_autoFlush = 1;
    unsigned char m_hasDatabase = 0;
    CString m_database;

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_state;
    Flagged<CString> m_code;
    Flagged<unsigned int> m_zoneNumber;
    Flagged<int> m_DTMAttribute;
    FeatureCollection* m_features;
    CFigures* m_figures = nullptr;
    int m_count = 0;
};
