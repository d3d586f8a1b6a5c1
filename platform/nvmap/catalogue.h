// The catalogue: every coordinate system of the EPSG registry in the
// installed projection database that this library can carry, read when
// first needed. Its index (keys, groups, descriptions) comes from one
// listing of the database; a system's records (projection, datum and its
// shift to WGS84, ellipsoid, unit, useful range) are made from the
// database when the system is first looked up, and kept.
//
// Keys are made from the registry's names: "<datum>.<zone>" for projected
// systems ("NAD83.CA-5-ftUS", "ETRS89.UTM32N"), the UTM keys of the
// built-in set on NAD27, NAD83 and WGS84 ("UTM83-11"), "LL" and the datum
// for geographic ones ("LL-GDA2020"). A name that makes no key of 23
// characters or fewer, or whose key another system of a lower code took,
// gets "EPSG-<code>"; every system also answers to that key. Keys never
// hold a colon: those are the user-defined systems'.
//
// Everything here runs under the library's lock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "nvmap/nvmap.h"

namespace nvmap::catalogue {

struct Entry {
    int code = 0;  // EPSG code
    bool geographic = false;
    char key[24] = {};
    std::string name;         // the registry's name
    std::string description;  // the name, cut to the record's 63 characters
    std::string area;         // the area of use's name
    bool rangeKnown = false;
    double west = 0.0, south = 0.0, east = 0.0, north = 0.0;  // degrees
    int methodCode = 0;       // EPSG code of the projection method, 0 geographic
    std::size_t group = 0;    // index into Groups()
    bool listed = true;       // false: a built-in system of the same key stands for it
};

struct Group {
    std::string name;         // up to 23 characters
    std::string description;  // up to 63 characters
    std::vector<std::size_t> members;  // entries, by key
};

// Reads the index when it is not read yet: false (with the reason for
// CS_errmsg) when the projection database cannot be listed.
bool Load();
const std::vector<Entry>& Entries();
// The catalogue's groups; "LL" and "UTM" are among them when systems fall
// there (the built-in groups of those names take them in).
const std::vector<Group>& Groups();
// The entry of key (letter case ignored) or of its "EPSG-<code>" key; null.
const Entry* Find(const char* key);
// True for a key the catalogue holds (filed definitions may not take it).
bool HoldsKey(const char* key);

// The system's records made from the database; false with the reason
// (Fail) when the system cannot be carried. withDatum false leaves out
// the search for the datum's shift to WGS84 (the datum is then taken as
// WGS84's), for callers that check the projection alone.
bool Translate(const Entry& entry, cs_Csdef_& cs, cs_Dtdef_& dt, cs_Eldef_& el, short& projectionCode,
               bool withDatum = true);
// The records of a datum or ellipsoid a translated system named; false
// when no translated system named it.
bool FindDatum(const char* key, cs_Dtdef_& out);
bool FindEllipsoid(const char* key, cs_Eldef_& out);
// The grid file of a catalogue datum that shifts by grid, or null.
const char* DatumGrid(const char* datumKey);

// Drops the database context (the index and the records made stay).
void ReleaseContext();
// Forgets the index, so that the next look-up reads it again (the records
// made stay): for the benchmark of reading it.
void ForgetIndex();

// The key the registry's name makes, before uniqueness is seen to; empty
// when the name makes none. For the tests of the key rules.
std::string KeyOfName(const std::string& name, bool geographic, const std::string& area);

}  // namespace nvmap::catalogue
