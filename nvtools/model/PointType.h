// The point element of the job document: a named position with its LandXML
// attributes and coordinate text, which either holds its own coordinates or
// takes them from another point through a point reference. Start, End, Center
// and POI are the defining points of the geometry elements.
#pragma once

#include <expat.h>

#include <climits>
#include <cstdint>

#include "core/CString.h"
#include "model/DoubleCollection.h"
#include "model/OutOfLine.h"

class FStream;
class CgPoint;
class Pnt;

class PointType : public DoubleCollection {
public:
    // A point with no attributes, no coordinates, no parent.
    PointType();
    // A new point carrying every attribute that other has (texts and
    // enumerations through other's getters, coordinates from other's own
    // stored values); other may be null.
    explicit PointType(const PointType* other);
    PointType(const PointType& other) = default;
    PointType& operator=(const PointType& other) = default;
    ~PointType() override;

    // Writes the attributes that have a value, then ">" and the coordinate
    // text; the element's "<name" and its end tag are the caller's.
    void toXml(FStream& out) override;
    // Name, two blanks, description.
    void getHUDInfo(CString& info) override;

    // Reads the point attributes from the parser's attribute list (names
    // without regard to case; an enumeration word that is not in its table
    // is ignored).
    virtual void OnStartElement(const XML_Char** atts);
    // Reads the coordinate text: northing, easting and optionally elevation
    // (job units), separated by blanks. Fewer than two numbers change
    // nothing; an elevation of -99999.0 or less is ignored.
    virtual void OnEndElement(const wchar_t* text);

    // The stored name, description and code themselves, valid
    // while the point stands: for callers that read them many times over,
    // such as storing points in bulk, where the getters' copies add up.
    const CString& getNameRef() const { return m_name; }
    const CString& getDescRef() const { return m_desc; }
    const CString& getCodeRef() const { return m_code; }

    // Name, Desc, Code: an empty text is stored but does not raise the flag.
    virtual CString getName() const { return m_name; }
    virtual void setName(const CString& name);
    virtual bool hasValue_Name() const { return m_hasName; }
    virtual void resetValue_Name() { m_hasName = false; }
    virtual CString getDesc() const { return m_desc; }
    virtual void setDesc(const CString& desc);
    virtual bool hasValue_Desc() const { return m_hasDesc; }
    virtual void resetValue_Desc() { m_hasDesc = false; }
    virtual CString getCode() const { return m_code; }
    virtual void setCode(const CString& code);
    virtual bool hasValue_Code() const { return m_hasCode; }
    virtual void resetValue_Code() { m_hasCode = false; }
    // EnumStateType value.
    virtual int getState() const { return m_state == kInRare ? m_rare->state : m_state; }
    virtual void setState(int state);
    virtual bool hasValue_State() const { return m_hasState; }
    virtual void resetValue_State() { m_hasState = false; }
    // Name of the point whose coordinates this point takes. Setting it (even
    // to an empty text) unsets the point's own coordinates.
    virtual CString getPntRef() const { return m_rare->pntRef; }
    virtual void setPntRef(const CString& name);
    virtual bool hasValue_PntRef() const { return m_hasPntRef; }
    virtual void resetValue_PntRef() { m_hasPntRef = false; }
    // EnumPointGeometryType value.
    virtual int getPointGeometry() const {
        return m_pointGeometry == kInRare ? m_rare->pointGeometry : m_pointGeometry;
    }
    virtual void setPointGeometry(int geometry);
    virtual bool hasValue_PointGeometry() const { return m_hasPointGeometry; }
    virtual void resetValue_PointGeometry() { m_hasPointGeometry = false; }
    // EnumDTMAttributeType value.
    virtual int getDTMAttribute() const { return m_DTMAttribute == kInRare ? m_rare->DTMAttribute : m_DTMAttribute; }
    virtual void setDTMAttribute(int attribute);
    virtual bool hasValue_DTMAttribute() const { return m_hasDTMAttribute; }
    virtual void resetValue_DTMAttribute() { m_hasDTMAttribute = false; }
    // Free text; an empty text changes nothing.
    virtual CString getTimeStamp() const;
    virtual void setTimeStamp(const CString& timeStamp);
    virtual bool hasValue_TimeStamp() const { return m_hasTimeStamp; }
    virtual void resetValue_TimeStamp() { m_hasTimeStamp = false; }
    // The time stamp's text as bytes (plain ASCII) when it has the program's
    // own form "YYYY-MM-DDThh:mm:ss": its length, 19; else 0 and out is left
    // alone. out holds at least kTimeStampLength bytes. For writers that
    // store every point's stamp, where the text's copy adds up.
    static constexpr int kTimeStampLength = 19;
    int ownFormTimeStamp(char* out) const;
    bool hasOwnFormTimeStamp() const { return m_stamp != 0; }
    // EnumSurveyRoleType value, or 8: staked by the staking tools (written
    // and read back as 3).
    virtual int getRole() const { return m_role == kInRare ? m_rare->role : m_role; }
    virtual void setRole(int role);
    virtual bool hasValue_Role() const { return m_hasRole; }
    virtual void resetValue_Role() { m_hasRole = false; }

    // Coordinates (job units). The getters answer the point's own value when
    // it is set, else the referenced point's, else -99999999.0.
    double getNorthing() const;
    double getEasting() const;
    double getElevation() const;
    // -99999999.0 unsets the own coordinate only; any other value ends a
    // point reference and is stored.
    void setNorthing(double northing);
    void setEasting(double easting);
    void setElevation(double elevation);
    // Writes the resolved easting, northing and elevation into the record;
    // nothing else of it changes.
    void getPnt(Pnt& pnt) const;

    // Clears this point's attributes (not its coordinates) and copies in
    // those that other has, as the copying constructor does.
    void Copy(const PointType* other);

    // following: 1 when the caller walks the stake list. Answers 1 for a
    // point that may be staked: any point when not following the list, else
    // one to stake out, calculated or keyed in.
    int IsPointStakable(int following) const;
    // 1 for a point of the stake list that was staked (roles 3 and 8); 0
    // when not following the list.
    int IsPointStaked(int following) const;

protected:
    // The attribute writer shared by all point elements.
    void writeAttributes(FStream& out);
    // The whole element: "<name", the attributes, ">", coordinates, end tag.
    void writeElement(FStream& out, const wchar_t* elementName);

    // The point attributes in the order readPointAttributes takes their
    // values; a point class that reads more attributes puts its own after
    // these, so that one pass over the parser's list finds them all.
    static constexpr int kPointAttributeCount = 9;
    static const wchar_t* const kPointAttributeNames[kPointAttributeCount];
    // values: the UTF-8 text of each attribute of kPointAttributeNames, null
    // when absent; each present one is taken as its setter takes it.
    void readPointAttributes(const XML_Char* const* values);

private:
    // What few points have: a point reference, a time stamp not of the form
    // the program writes, and enumeration values too large for a byte.
    struct Rare {
        CString timeStamp;
        CString pntRef;
        int state = 0;
        int pointGeometry = 0;
        int DTMAttribute = 0;
        int role = 0;
    };

    // An enumeration value whose byte holds this lies in the rare group.
    static constexpr std::int8_t kInRare = INT8_MIN;
    // Keeps value in its byte when it fits, else in the rare group.
    static void storeSmall(std::int8_t& inLine, int Rare::*inRare, OutOfLine<Rare>& rare, int value);

    void copyAttributesFrom(const PointType& other);
    CgPoint* resolvePntRef() const;

    bool m_hasName : 1 = false;
    bool m_hasDesc : 1 = false;
    bool m_hasCode : 1 = false;
    bool m_hasState : 1 = false;
    bool m_hasPntRef : 1 = false;
    bool m_hasPointGeometry : 1 = false;
    bool m_hasDTMAttribute : 1 = false;
    bool m_hasTimeStamp : 1 = false;
    bool m_hasRole : 1 = false;
    // Every point the program stores gets a time stamp and every point read
    // from the point table a geometry: kept in line, they cost a point no
    // group of its own.
    std::int8_t m_state = 0;
    std::int8_t m_pointGeometry = 0;
    std::int8_t m_DTMAttribute = 0;
    std::int8_t m_role = 0;
    // A time stamp of the program's own form, "YYYY-MM-DDTHH:MM:SS", as its
    // fourteen digits (a nibble each) under kStampPacked; 0 when the time
    // stamp text, if any, lies in the rare group.
    std::uint64_t m_stamp = 0;
    CString m_name;
    CString m_desc;
    CString m_code;
    OutOfLine<Rare> m_rare;
};

// First point of a line, curve, spiral or alignment: element "Start".
class Start : public PointType {
public:
    // Element type 13; cached only (not put into the 3D view, not visible).
    Start();
    // A new Start carrying other's attributes (other may be null).
    explicit Start(const Start* other);
    Start(const Start& other) = default;
    Start& operator=(const Start& other) = default;
    ~Start() override;
    void toXml(FStream& out) override;
};

// Last point of a geometry element: element "End".
class End : public PointType {
public:
    // Element type 14.
    End();
    explicit End(const End* other);
    End(const End& other) = default;
    End& operator=(const End& other) = default;
    ~End() override;
    void toXml(FStream& out) override;
};

// Centre of a circular curve or of a parcel: element "Center".
class Center : public PointType {
public:
    // Element type 15.
    Center();
    explicit Center(const Center* other);
    Center(const Center& other) = default;
    Center& operator=(const Center& other) = default;
    ~Center() override;
    void toXml(FStream& out) override;
};

// Intersection point of a curve or spiral: element "PI".
class POI : public PointType {
public:
    // Element type 16.
    POI();
    explicit POI(const POI* other);
    POI(const POI& other) = default;
    POI& operator=(const POI& other) = default;
    ~POI() override;
    void toXml(FStream& out) override;
};
