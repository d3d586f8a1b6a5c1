// A horizontal alignment of the job: its name, start station, length and start
// point, its station equations, superelevations and features, and the
// conversions between stations and distances along it.
#pragma once

#include <vector>

#include <expat.h>

#include "core/CString.h"
#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"
#include "model/StaInternal.h"
#include "model/StationSide.h"

class Start;

class Alignment : public Object {
public:
    // Element type 1, shown in 3D, cached and visible; no attributes, no
    // start point, empty lists.
    explicit Alignment(Object* parent);
    // The alignment owns its start point and lists: a copy would delete
    // them twice.
    Alignment(const Alignment&) = delete;
    Alignment& operator=(const Alignment&) = delete;
    // Deletes the start point and the lists with their members.
    ~Alignment() override;

    // The start point, or null. The alignment owns the point it is given
    // and deletes the one it replaces.
    virtual Start* getStart() const { return m_start; }
    void setStart(Start* start);

    virtual const StaEquationCollection& staequation() const { return m_staEquations; }
    virtual StaEquationCollection& staequation() { return m_staEquations; }
    virtual const SuperelevationCollection& Superelevation() const { return m_superelevations; }
    virtual SuperelevationCollection& Superelevation() { return m_superelevations; }
    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    // The stored length attribute (job units), not computed from the
    // geometry.
    KV_ATTR_FLAGGED(Length, double, m_length)
    // Station of the alignment's start (job units).
    KV_ATTR_FLAGGED(StaStart, double, m_staStart)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(OID, CString, m_OID)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    using Object::CreateNDCSegment;
    // The program's subclass builds the alignment's 3D segment here, named
    // after the alignment; the model has none to build.
    virtual void CreateNDCSegment(CString name);

    // Distance along the alignment from its start (job units) of an
    // equated station, through the station equations. Negative before the
    // start. A station in an equation's gap (StationInGap) has no place on
    // the alignment: what this gives for it is no answer.
    double StationToDistance(double station) const;
    // The same for a station that an overlapping equation gives twice: side
    // kStationBack is the place behind the equation, kStationAhead (and
    // kStationOnce, as above) the one past it. For a station that exists
    // once the side changes nothing.
    double StationToDistance(double station, int side) const;
    // The places (distances from the start, job units) that carry an
    // equated station, in order along the alignment: 2 with both where an
    // overlapping equation gives it twice, 1 with back and ahead both that
    // one place, 0 in a gap. Either output may be null.
    int StationPlaces(double station, double* back = nullptr, double* ahead = nullptr) const;
    // Which of its places the station at a distance is: kStationOnce when
    // its station exists once, else kStationBack or kStationAhead. At an
    // overlapping equation's point the station read there (its back one)
    // is the back place.
    int SideAtDistance(double distance) const;
    // The equated station at a distance along the alignment (job units).
    double DistanceToStation(double distance) const;
    // How far the alignment reaches from its start (job units): its length
    // attribute, without end where it has none. A place past it is one the
    // alignment does not have.
    virtual double ReachLength() const;
    // The internal stations of the file's elements (StaInternal.h): the
    // start station plus the distance, no equation applied.
    double InternalToDistance(StaInternal station) const { return station.value - getStaStart(); }
    StaInternal DistanceToInternal(double distance) const { return StaInternal(distance + getStaStart()); }
    double InternalToStation(StaInternal station) const { return DistanceToStation(InternalToDistance(station)); }
    StaInternal StationToInternal(double station) const { return DistanceToInternal(StationToDistance(station)); }
    // Each station equation, in order, by the equated stations on either
    // side of its point: back is the one the equations before it give the
    // point (not the file's staBack, which the conversions do not use
    // either), ahead its staAhead.
    struct BackAhead {
        double back, ahead;
        // Stations run down past it.
        bool decreasing = false;
    };
    std::vector<BackAhead> EquationStations() const;
    // The distance along the alignment (job units) of each equation's
    // point, in order.
    std::vector<double> EquationDistances() const;
    // 1 when no point of the alignment carries the equated station: it lies
    // in the gap an equation leaves where its ahead station is above its
    // back station, or beyond the station a decreasing equation turns the
    // stations round at. The back and ahead stations of the equation
    // nearest it are then written to back and ahead (either may be null).
    int StationInGap(double station, double* back = nullptr, double* ahead = nullptr) const;
    // 1 when the station lies on the alignment (from its start, with a
    // tolerance of 0.0001, up to its length attribute, and not in an
    // equation's gap), else 0.
    int StationInRange(double station) const;
    // Reports no station equation in any range: answers 0 and leaves info
    // and station as they are.
    int GetStaEquationInfoInRange(CString& info, double& station, double fromStation, double toStation) const;

    // The job reader's start of the Alignment element: name, desc, state,
    // staStart and length (the OID is not read); then the 3D segment when
    // the alignment is to be shown and has none yet.
    void OnStartElement(const XML_Char** atts);

private:
    // A stretch between two equations' points (distances from the start,
    // job units; the first reaches back without end, the last on): the
    // station there is station + sign x (distance - at).
    struct Stretch {
        double from, to;
        double station, at;
        double sign;
    };
    std::vector<Stretch> Stretches() const;
    // The distances from the start of every place carrying the station, in
    // order, one entry for each stretch between two equations that holds
    // it.
    std::vector<double> Places(double station) const;

    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<CString> m_OID;
    Flagged<int> m_state;
    Flagged<double> m_length;
    Flagged<double> m_staStart;
    Start* m_start = nullptr;
    StaEquationCollection m_staEquations;
    SuperelevationCollection m_superelevations;
    FeatureCollection m_features;
};
