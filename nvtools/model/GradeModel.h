// A grade model of a road design and its grade surfaces: which alignment a
// surface follows, which alignment stations it, the surface it belongs to and
// whether it is the final surface or the subgrade.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

class Start;

// The program's subclasses keep the grade surfaces, draw them and write them;
// the library writes nothing for either element.
class GradeModel : public Object {
public:
    // No element type of its own; put into the 3D view and cached.
    explicit GradeModel(Object* parent);
    // Owns its feature list, so it is never copied.
    GradeModel(const GradeModel&) = delete;
    GradeModel& operator=(const GradeModel&) = delete;
    // Deletes its features.
    ~GradeModel() override;

    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // Reads name, desc and state through the (overridable) setters; names
    // without regard to case, an unknown state word skipped. When the model is
    // to be put into the 3D view and its segment does not exist yet, creates
    // it under the model's name, so the elements read inside it build theirs
    // below it.
    void OnStartElement(const XML_Char** atts);
    // Marks the data loaded when it was to be cached and the segment made
    // when it was to be put into the 3D view.
    void OnEndElement();

private:
    Flagged<CString> m_desc;
    Flagged<CString> m_name;
    Flagged<int> m_state;
    FeatureCollection m_features;
};

class GradeSurface : public Object {
public:
    // No element type of its own; put into the 3D view and cached; no start
    // point.
    explicit GradeSurface(Object* parent);
    // Owns its start point and feature list, so it is never copied.
    GradeSurface(const GradeSurface&) = delete;
    GradeSurface& operator=(const GradeSurface&) = delete;
    // Deletes its start point and its features.
    ~GradeSurface() override;

    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    // The start point read inside the surface; null until one is given.
    virtual Start* getStart() const { return m_start; }
    // The surface owns start from now on; a start point it held before is
    // deleted (unless it is the same one).
    void setStart(Start* start);

    KV_ATTR_FLAGGED(AlignmentRef, CString, m_alignmentRef)
    KV_ATTR_FLAGGED(StationAlignmentRef, CString, m_stationAlignmentRef)
    KV_ATTR_FLAGGED(SurfaceType, int, m_surfaceType)  // EnumZoneSurfaceType
    KV_ATTR_FLAGGED(SurfaceRef, CString, m_surfaceRef)
    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // Reads name, desc, state, alignmentRef, stationAlignmentRef, surfaceType
    // and surfaceRef through the setters, as GradeModel does, and creates the
    // 3D segment the same way.
    void OnStartElement(const XML_Char** atts);
    void OnEndElement();

private:
    Start* m_start = nullptr;
    FeatureCollection m_features;
    Flagged<CString> m_stationAlignmentRef;
    Flagged<CString> m_alignmentRef;
    Flagged<CString> m_surfaceRef;
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
    Flagged<int> m_surfaceType;
};
