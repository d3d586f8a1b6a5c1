// The collections through which elements of the job document own their
// sub-elements: each deletes its members exactly once when it is destroyed and
// writes them, one after another, when its owner writes itself.
//
// Listed collections keep the order of insertion; keyed ones iterate in the
// order their keys were first added (the framework map does), so a job file
// is written the same way every time. Null entries may stand in a collection
// and are skipped by writing and deleting. A member removed with the
// framework operations is no longer owned: whoever removed it deletes it.
//
// The element classes are only declared here: a collection deletes and
// writes its members through their element base, so it can be declared,
// created and destroyed without them.
#pragma once

#include "core/collections.h"
#include "model/FStream.h"
#include "model/Object.h"

#include <cstdint>
#include <type_traits>

// An ordered list that owns its members. Members are kept as pointers to
// their BASE (Object for elements, CObject for framework objects), so the
// list deletes them through BASE's virtual destructor and writes elements
// through Object's virtual toXml, whether or not T is known where the list
// is instantiated. The list hands them out as T.
template <class T, class BASE = Object>
class OwnedList : protected CPtrList {
public:
    explicit OwnedList(int nBlockSize = 10) : CPtrList(nBlockSize) {}
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() override { DeleteAll(); }

    using CPtrList::GetCount;
    using CPtrList::GetHeadPosition;
    using CPtrList::GetSize;
    using CPtrList::GetTailPosition;
    using CPtrList::IsEmpty;
    // Forgets every member without deleting it (the caller now owns them).
    using CPtrList::RemoveAll;
    // Forgets the member at that position without deleting it.
    using CPtrList::RemoveAt;

    POSITION AddTail(T* member) { return CPtrList::AddTail(Stored(member)); }
    POSITION AddHead(T* member) { return CPtrList::AddHead(Stored(member)); }
    POSITION InsertBefore(POSITION pos, T* member) { return CPtrList::InsertBefore(pos, Stored(member)); }
    POSITION InsertAfter(POSITION pos, T* member) { return CPtrList::InsertAfter(pos, Stored(member)); }
    void SetAt(POSITION pos, T* member) { CPtrList::SetAt(pos, Stored(member)); }
    T* GetNext(POSITION& pos) const { return Member(CPtrList::GetNext(pos)); }
    T* GetPrev(POSITION& pos) const { return Member(CPtrList::GetPrev(pos)); }
    T* GetAt(POSITION pos) const { return Member(CPtrList::GetAt(pos)); }
    T* GetHead() const { return Member(CPtrList::GetHead()); }
    T* GetTail() const { return Member(CPtrList::GetTail()); }
    // Take the member out of the list; the caller now owns it.
    T* RemoveHead() { return Member(CPtrList::RemoveHead()); }
    T* RemoveTail() { return Member(CPtrList::RemoveTail()); }
    POSITION Find(T* member, POSITION startAfter = nullptr) const {
        return CPtrList::Find(Stored(member), startAfter);
    }
    using CPtrList::FindIndex;

    // Writes every member, head to tail.
    void toXml(FStream& out) const {
        for (POSITION pos = CPtrList::GetHeadPosition(); pos;) {
            void* member = CPtrList::GetNext(pos);
            if (!member) continue;
            if constexpr (std::is_same_v<BASE, Object>)
                static_cast<Object*>(member)->toXml(out);
            else
                Member(member)->toXml(out);
        }
    }

    // Deletes every member and leaves the list empty. Each member leaves the
    // list before it is deleted, so a member's destructor never finds itself
    // (or an already deleted member) still listed.
    void DeleteAll() {
        while (!CPtrList::IsEmpty()) {
            BASE* member = static_cast<BASE*>(CPtrList::RemoveHead());
            delete member;
        }
    }

private:
    static void* Stored(T* member) { return static_cast<BASE*>(member); }
    static T* Member(void* stored) { return static_cast<T*>(static_cast<BASE*>(stored)); }
};

// A map that owns its members, keyed by whoever adds them (KEY, ARG_KEY: the
// key type and how it is passed; MAP: the framework map of keys to void*).
// Members are kept as for OwnedList.
template <class MAP, class KEY, class ARG_KEY, class T, class BASE = Object>
class OwnedMap : protected MAP {
public:
    explicit OwnedMap(int nBlockSize = 10) : MAP(nBlockSize) {}
    OwnedMap(const OwnedMap&) = delete;
    OwnedMap& operator=(const OwnedMap&) = delete;
    ~OwnedMap() override { DeleteAll(); }

    using MAP::GetCount;
    using MAP::GetSize;
    using MAP::GetStartPosition;
    using MAP::IsEmpty;
    // Forget members without deleting them (the caller now owns them).
    using MAP::RemoveAll;
    using MAP::RemoveKey;

    // Files the member under key. A member already filed under that key is
    // no longer owned by the map; whoever replaced it deletes it.
    void SetAt(ARG_KEY key, T* member) { MAP::SetAt(key, Stored(member)); }
    BOOL Lookup(ARG_KEY key, T*& member) const {
        void* stored = nullptr;
        if (!MAP::Lookup(key, stored)) return FALSE;
        member = Member(stored);
        return TRUE;
    }
    void GetNextAssoc(POSITION& pos, KEY& key, T*& member) const {
        void* stored = nullptr;
        MAP::GetNextAssoc(pos, key, stored);
        member = Member(stored);
    }

    // Writes every member in the map's order (the order keys were added).
    void toXml(FStream& out) const {
        for (POSITION pos = MAP::GetStartPosition(); pos;) {
            KEY key{};
            void* member = nullptr;
            MAP::GetNextAssoc(pos, key, member);
            if (!member) continue;
            if constexpr (std::is_same_v<BASE, Object>)
                static_cast<Object*>(member)->toXml(out);
            else
                Member(member)->toXml(out);
        }
    }

    // Deletes every member and leaves the map empty; as for OwnedList, each
    // entry is removed before its member is deleted.
    void DeleteAll() {
        while (MAP::GetCount() > 0) {
            POSITION pos = MAP::GetStartPosition();
            KEY key{};
            void* member = nullptr;
            MAP::GetNextAssoc(pos, key, member);
            MAP::RemoveKey(key);
            delete static_cast<BASE*>(member);
        }
    }

private:
    static void* Stored(T* member) { return static_cast<BASE*>(member); }
    static T* Member(void* stored) { return static_cast<T*>(static_cast<BASE*>(stored)); }
};

template <class T>
using OwnedStringMap = OwnedMap<CMapStringToPtr, CString, const CString&, T>;

template <class MEMBERS>
class ElementCollection : public Object, public MEMBERS {
public:
    explicit ElementCollection(Object* parent = nullptr) : Object(parent) {}
    // Deletes the members before the list and the element part go.
    ~ElementCollection() override { MEMBERS::DeleteAll(); }

    void toXml(FStream& out) override { MEMBERS::toXml(out); }
};

class Application;
class F;
class Faces;
class LXFeature;
class LXP;
class PntList2D;
class ProfSurf;
class Project;
class Roadway;
class Roadways;
class StaEquation;
class SurfVolume;
class SurfVolumes;
class Units;
class Zone;
class ZoneCutFill;
class ZoneHinge;
class ZoneMaterial;
class ZoneSlope;
class ZoneWidth;

// ---- Element collections.

// The job document's unit sets.
class UnitsCollection : public ElementCollection<OwnedList<Units>> {
public:
    UnitsCollection() : ElementCollection(nullptr) {}
};

// The job document's projects, keyed.
class ProjectCollection : public ElementCollection<OwnedStringMap<Project>> {
public:
    ProjectCollection() : ElementCollection(nullptr) {}
};

// The job document's application headers.
class ApplicationCollection : public ElementCollection<OwnedList<Application>> {
public:
    ApplicationCollection() : ElementCollection(nullptr) {}
};

// The job document's roadway groups, keyed by name.
class RoadwaysCollection : public ElementCollection<OwnedStringMap<Roadways>> {
public:
    RoadwaysCollection() : ElementCollection(nullptr) {}
};

// The program's linework figures, keyed. Writes nothing itself: the program's
// subclass writes the figures.
class FiguresCollection : public ElementCollection<OwnedStringMap<Object>> {
public:
    FiguresCollection() : ElementCollection(nullptr) {}
    void toXml(FStream& out) override { Object::toXml(out); }
};

// A profile's surface profiles, keyed.
class ProfSurfCollection : public ElementCollection<OwnedStringMap<ProfSurf>> {
public:
    explicit ProfSurfCollection(Object* parent) : ElementCollection(parent) {}
};

// An alignment's station equations.
class StaEquationCollection : public ElementCollection<OwnedList<StaEquation>> {
public:
    explicit StaEquationCollection(Object* parent) : ElementCollection(parent) {}
};

// An alignment's superelevation elements.
class SuperelevationCollection : public ElementCollection<OwnedList<Object>> {
public:
    explicit SuperelevationCollection(Object* parent) : ElementCollection(parent) {}
};

// The zones of a zone side; the owner sets itself as parent.
class ZoneCollection : public ElementCollection<OwnedList<Zone>> {
public:
    ZoneCollection() : ElementCollection(nullptr) {}
    // Appends, in order, a copy of each zone of source (each new zone's
    // parent is this collection's parent).
    void CopyFrom(const ZoneCollection& source);
};

// The hinge records of a zone side; the owner sets itself as parent.
class ZoneHingeCollection : public ElementCollection<OwnedList<ZoneHinge>> {
public:
    ZoneHingeCollection() : ElementCollection(nullptr) {}
};

// A vertical profile's PVI elements and vertical curves, in profile order.
class PVIElementCollection : public ElementCollection<OwnedList<Object>> {
public:
    PVIElementCollection() : ElementCollection(nullptr) {}
};

// ---- Plain collections.

// Geometry elements of a coordinate geometry, in order.
class ObjectCollection : public OwnedList<Object> {};

// The feature elements an element carries.
class FeatureCollection : public OwnedList<LXFeature> {};

// The roadways of a roadway group, keyed by name.
class RoadwayCollection : public OwnedStringMap<Roadway> {};

// The face groups of a surface definition, keyed.
class FacesCollection : public OwnedStringMap<Faces> {};

// The volume sets of a surface group, keyed.
class SurfVolumesCollection : public OwnedStringMap<SurfVolumes> {};

// The volume records of a volume set, keyed.
class SurfVolumeCollection : public OwnedStringMap<SurfVolume> {};

// A zone's width records.
class ZoneWidthCollection : public OwnedList<ZoneWidth> {
public:
    // Appends, in order, a copy (without parent) of each record of source.
    void CopyFrom(const ZoneWidthCollection& source);
};

// A zone's slope records.
class ZoneSlopeCollection : public OwnedList<ZoneSlope> {
public:
    void CopyFrom(const ZoneSlopeCollection& source);
};

// A zone's cut-and-fill slope records.
class ZoneCutFillCollection : public OwnedList<ZoneCutFill> {
public:
    void CopyFrom(const ZoneCutFillCollection& source);
};

// A zone's material records.
class ZoneMaterialCollection : public OwnedList<ZoneMaterial> {};

// A zone's cross-section structure elements, keyed.
class ZoneCrossSectStructureCollection : public OwnedStringMap<Object> {};

// Offset-elevation lists of a cross-section or profile surface.
class PntList2DCollection : public OwnedList<PntList2D> {};

// The faces of a face group.
class FCollection : public OwnedList<F, CObject> {};

// The points of a surface definition, keyed by their whole point number, so
// that no two numbers share a key.
class PCollection
    : public OwnedMap<CMap<std::uint32_t, std::uint32_t, void*, void*>, std::uint32_t, std::uint32_t, LXP> {};
