// The built-in GNSS antennas: phase-centre offsets and the measure points a
// surveyor measures the antenna height to. All lengths are millimetres.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class CGPSConfig;

// One measure point of an antenna.
class G2AntennaOffset {
public:
    G2AntennaOffset() = default;
    virtual ~G2AntennaOffset() = default;

    CString name;
    // Added to the vertical height of the point to give the height of the
    // antenna reference point (negative for a point above it), millimetres.
    double vertical = 0.0;
    // Distance of the point from the antenna axis, millimetres; 0 on the axis,
    // where the measured height is vertical.
    double horizontal = 0.0;
};

class G2Antenna {
public:
    G2Antenna() = default;
    virtual ~G2Antenna() { RemoveAllOffsets(); }
    G2Antenna(const G2Antenna&) = delete;
    G2Antenna& operator=(const G2Antenna&) = delete;

    void RemoveAllOffsets() { offsets.clear(); }
    // vertical, horizontal: millimetres.
    void AddOffset(const CString& name, double vertical, double horizontal);
    // Overwrites the point at index; nothing when there is none.
    void SetOffset(int index, const CString& name, double vertical, double horizontal);
    // The point at index (from 0); null when there is none.
    G2AntennaOffset* GetOffset(int index) const;
    int GetOffsetCount() const { return static_cast<int>(offsets.size()); }
    // The point the active profile of the owning profile set measures to
    // (its antenna ModelOffset); null when there is none. An antenna outside
    // a list answers for the GNSS manager's active profile.
    G2AntennaOffset* GetCurrentOffset() const;
    // The antenna type and radome: the first 20 characters of the descriptor,
    // as receiver commands and the raw-data log name the antenna.
    CString GetNgsId() const { return ngsDescriptor.Left(20); }

    int id = 0;  // 100 or more, unique in the list
    CString name;
    double phaseCentreL1 = 0.0;  // above the reference point, millimetres
    double phaseCentreL2 = 0.0;
    int userDefined = 0;    // 1: values come from the profile (id 100)
    int firmwareModel = 0;  // 1: the receiver's firmware holds the calibration
    // NGS antenna calibration line: 16 characters type, 4 radome, then the
    // rest of the line; blank for antennas without a calibration.
    CString ngsDescriptor;
    std::vector<std::unique_ptr<G2AntennaOffset>> offsets;

private:
    friend class G2AntennaList;
    const CGPSConfig* m_pConfig = nullptr;
};

// The built-in list, in its fixed order; it owns its antennas.
class G2AntennaList {
public:
    struct Point {
        const wchar_t* name;
        double vertical, horizontal;  // millimetres
    };

    // config: the profile set whose active profile names the current antenna
    // (null: the GNSS manager's).
    explicit G2AntennaList(const CGPSConfig* config = nullptr);
    // Only the built-in antennas of identifier id: what one antenna height
    // needs, without making the whole list.
    G2AntennaList(const CGPSConfig* config, int id);
    virtual ~G2AntennaList() { RemoveAll(); }
    G2AntennaList(const G2AntennaList&) = delete;
    G2AntennaList& operator=(const G2AntennaList&) = delete;

    // Appends an antenna. The first point is always added, each further one
    // only while it and every point before it have a name.
    G2Antenna* Add(int id, const CString& name, double l1, double l2, int userDefined, int firmwareModel,
                   const CString& descriptor, const Point& p1, const Point& p2 = {}, const Point& p3 = {},
                   const Point& p4 = {});
    void RemoveAll() { m_antennas.clear(); }
    // 1 when every identifier is 100 or more and none occurs twice.
    int IsValid() const;
    // The first antenna of that identifier; null when there is none.
    G2Antenna* FindById(int id) const;
    int GetCount() const { return static_cast<int>(m_antennas.size()); }
    G2Antenna* GetAt(int index) const;
    // The user-defined antenna takes the active profile's user values.
    void ApplyUserValues(G2Antenna* antenna) const;
    // The active profile's antenna, with the user values applied; null when
    // the list has none of that identifier.
    G2Antenna* GetCurrentAntenna() const;

private:
    const CGPSConfig* Config() const;
    // Appends the built-in rows whose identifier take(id) accepts, in order.
    template <class Take>
    void LoadBuiltIn(Take take);

    const CGPSConfig* m_pConfig;
    std::vector<std::unique_ptr<G2Antenna>> m_antennas;
};
