// The stored survey point of the job: a point element with the LandXML
// survey attributes of a coordinate point, a free note, optional geodetic
// values, the link to its feature-code entry, its stake order, and distance
// and direction to another point.
#pragma once

#include "model/PointType.h"

class FeatureControl;
class Pnt;

class CgPoint : public PointType {
public:
    // Element type 6, no parent.
    CgPoint();
    // parent: the owning element (not owned).
    explicit CgPoint(Object* parent);
    // Copies every member; the feature-code entry is shared, not copied.
    CgPoint(const CgPoint& other) = default;
    CgPoint& operator=(const CgPoint& other) = default;
    ~CgPoint() override;

    // The point attributes, then OID, the survey orders, pntSurv and a
    // zoneNumber above 0.
    void OnStartElement(const XML_Char** atts) override;

    // Free note; has a value when not empty, reset empties it.
    virtual CString getNote() const { return m_note; }
    // The note itself, valid while the point stands.
    const CString& getNoteRef() const { return m_note; }
    virtual void setNote(const CString& note);
    virtual bool hasValue_Note() const { return !m_note.IsEmpty(); }
    virtual void resetValue_Note() { setNote(CString()); }

    // Draws the point in the 3D view; the program's point class does that.
    virtual void DrawCoord();

    // The stored coordinates (job units, -99999999.0 when unset), stored as
    // given. Unlike PointType's they neither resolve nor end a point
    // reference: they are what a reference to this point resolves to.
    virtual double getEasting() const { return DoubleCollection::getEasting(); }
    virtual double getNorthing() const { return DoubleCollection::getNorthing(); }
    virtual double getElevation() const { return DoubleCollection::getElevation(); }
    virtual void setEasting(double easting) { DoubleCollection::setEasting(easting); }
    virtual void setNorthing(double northing) { DoubleCollection::setNorthing(northing); }
    virtual void setElevation(double elevation) { DoubleCollection::setElevation(elevation); }

    // Fill a point record from the point; the program's point class does
    // that.
    virtual void getPnt(Pnt* pnt);
    virtual void getPnt(Pnt& pnt);

    // OID and the three survey orders: any text, an empty one too, raises
    // the flag.
    virtual CString getOID() const { return m_extra->OID; }
    virtual void setOID(const CString& oid);
    virtual bool hasValue_OID() const { return m_hasOID; }
    virtual void resetValue_OID() { m_hasOID = false; }
    virtual CString getSurveyOrder() const { return m_extra->surveyOrder; }
    virtual void setSurveyOrder(const CString& order);
    virtual bool hasValue_SurveyOrder() const { return m_hasSurveyOrder; }
    virtual void resetValue_SurveyOrder() { m_hasSurveyOrder = false; }
    // EnumSurvPntType value.
    virtual int getPntSurv() const { return m_extra->pntSurv; }
    virtual void setPntSurv(int type);
    virtual bool hasValue_PntSurv() const { return m_hasPntSurv; }
    virtual void resetValue_PntSurv() { m_hasPntSurv = false; }
    // 0 is stored but does not raise the flag.
    virtual unsigned int getZoneNumber() const { return m_extra->zoneNumber; }
    virtual void setZoneNumber(unsigned int zone);
    virtual bool hasValue_ZoneNumber() const { return m_hasZoneNumber; }
    virtual void resetValue_ZoneNumber() { m_hasZoneNumber = false; }
    virtual CString getSurveyHorizontalOrder() const { return m_extra->surveyHorizontalOrder; }
    virtual void setSurveyHorizontalOrder(const CString& order);
    virtual bool hasValue_SurveyHorizontalOrder() const { return m_hasSurveyHorizontalOrder; }
    virtual void resetValue_SurveyHorizontalOrder() { m_hasSurveyHorizontalOrder = false; }
    // Also carries the stake order.
    virtual CString getSurveyVerticalOrder() const { return m_extra->surveyVerticalOrder; }
    virtual void setSurveyVerticalOrder(const CString& order);
    virtual bool hasValue_SurveyVerticalOrder() const { return m_hasSurveyVerticalOrder; }
    virtual void resetValue_SurveyVerticalOrder() { m_hasSurveyVerticalOrder = false; }

    // Geodetic position and standard deviations as the caller supplies them
    // (their unit and datum are the caller's).
    void SetGeodetic(double latitude, double longitude, double height, double latStdDev, double lonStdDev,
                     double hgtStdDev);
    double GetLat() const { return m_geodetic->latitude; }
    double GetLon() const { return m_geodetic->longitude; }
    double GetHgt() const { return m_geodetic->height; }
    double GetLatStdDev() const { return m_geodetic->latStdDev; }
    double GetLonStdDev() const { return m_geodetic->lonStdDev; }
    double GetHgtStdDev() const { return m_geodetic->hgtStdDev; }
    int HasGeodetic() const { return m_geodetic.present() ? 1 : 0; }

    // Stake order, kept as the surveyVerticalOrder text: below 1 clears it.
    void SetStakeOrder(long order);
    // 0 when none, else the leading decimal digits of the text.
    long GetStakeOrder() const;

    // Fills the point from a field point record (may be null). linkName 1:
    // a record not yet linked to a stored point gives its identifier as the
    // name and is linked to this point. Looks the description up as a
    // feature code and takes the entry and its zone number.
    void Init(Pnt* record, int linkName);
    // The feature-code entry of the point's code (owned by the table), or
    // null.
    FeatureControl* GetFeature() const { return m_feature; }
    void SetFeature(FeatureControl* feature) { m_feature = feature; }

    // Ground distance to other (job units): the plan distance divided by the
    // job's scale factor; slope 1 adds the elevation difference (unscaled).
    // 0.0 without other.
    double Distance(const CgPoint* other, int slope) const;
    // Plan distance on the grid, without the scale factor; -99999999.0
    // without other.
    double getDistHorz(const CgPoint* other) const;
    // Azimuth to other in degrees [0, 360), clockwise from north; 0.0 without
    // other or when both differences are within 0.0001.
    double Direction(const CgPoint* other) const;

private:
    // The survey texts, which most points lack.
    struct Extra {
        CString OID;
        CString surveyOrder;
        CString surveyHorizontalOrder;
        CString surveyVerticalOrder;
        int pntSurv = 0;
        unsigned int zoneNumber = 0;
    };
    // Geodetic values, only points measured by satellite have them.
    struct Geodetic {
        double latitude = 0.0;
        double longitude = 0.0;
        double height = 0.0;
        double latStdDev = 0.0;
        double lonStdDev = 0.0;
        double hgtStdDev = 0.0;
    };

    FeatureControl* m_feature = nullptr;
    bool m_hasOID : 1 = false;
    bool m_hasSurveyOrder : 1 = false;
    bool m_hasPntSurv : 1 = false;
    bool m_hasZoneNumber : 1 = false;
    bool m_hasSurveyHorizontalOrder : 1 = false;
    bool m_hasSurveyVerticalOrder : 1 = false;
    // A note comes with many imported and measured points: kept apart it
    // would cost each of them the whole group of survey texts.
    CString m_note;
    OutOfLine<Extra> m_extra;
    OutOfLine<Geodetic> m_geodetic;
};
