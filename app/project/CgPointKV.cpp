/*
 * Gives a survey point its drawn marker, its XML and HUD texts, its plain Pnt record, and moves by
 * offset or by azimuth and distance. The marker lives in the graphics database and the point holds
 * only its key, where 0 means none; drawing code deletes the old marker before it stores a new
 * key. DrawCoord nests the marker in a style segment inside the group's segment, and the group
 * remembers one style key per code. Feature codes, settings and units come from the application
 * object, which may be absent, so each lookup has a fallback.
 */
#include "app/project/CgPointKV.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCModel.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_DESCRIPTION = 22087;
constexpr UINT IDS_NO_DESCRIPTION_ALT = 22088;
constexpr UINT IDS_HUD_POINT = 27473;
constexpr UINT IDS_HUD_CODE = 27479;
constexpr UINT IDS_HUD_ROLE = 27482;
constexpr UINT IDS_HUD_DTM = 27483;
constexpr UINT IDS_HUD_NOTE = 27484;
// Role 8 has its own switch for hiding points in DrawCoord, but the HUD text names it with the
// word of role 3.
constexpr int kRoleStakedOut = 3;
constexpr int kRoleStakedByTools = 8;
// This stored value leaves the decision to the feature code, so toXml looks it up instead of
// writing it.
constexpr int kDtmDetermineByFeature = 1;
constexpr int kFadeColourWhiteScheme = 253;
constexpr int kFadeColourDarkScheme = 249;
const wchar_t* const kNoDesc = L"NODESC";

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CEdFcfDoc* Codes()
{
    CKestrovaApp* app = App();
    return app ? app->GetFeatureCodeDoc() : nullptr;
}

// Always yields a usable object: without an application, or before it has a utility, callers get
// the static default one.
const CSurveyUtility& Utility()
{
    static const CSurveyUtility fallback;
    CKestrovaApp* app = App();
    return app && app->GetSurveyUtility() ? *app->GetSurveyUtility() : fallback;
}

}  // namespace

CgPointKV::CgPointKV(Object* parent) : CgPoint(parent) {}

// The copy starts without a marker: DeleteMarker works by key, so two points holding one key would
// delete each other's marker.
CgPointKV::CgPointKV(const CgPointKV& other) : CgPoint(other), m_key(other.m_key) { setNDCkey(0); }

CgPointKV& CgPointKV::operator=(const CgPointKV& other)
{
    if (this != &other) {
        // Must run before the base assignment, while the key is still known to be this point's
        // own. Setting the key to 0 afterwards leaves the source's marker to the source.
        DeleteMarker();
        CgPoint::operator=(other);
        m_key = other.m_key;
        setNDCkey(0);
    }
    return *this;
}

CgPointKV::~CgPointKV()
{
    DeleteMarker();
    // However it goes, a point filed by place leaves its group's index.
    if (m_placeSlot != -1)
        if (auto* group = dynamic_cast<CgPointsKV*>(getParent()))
            group->ForgetPlace(this);
}

// Clearing the key makes a second call harmless, so the destructor and the redraw paths can call
// this without asking first.
void CgPointKV::DeleteMarker()
{
    if (getNDCkey() == 0)
        return;
    nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(getNDCkey()));
    setNDCkey(0);
}

void CgPointKV::toXml(FStream& out)
{
    out.write(L"<CgPoint");
    if (hasValue_ZoneNumber())
        xmlattr::integer(out, L"zoneNumber", static_cast<int>(getZoneNumber()));
    CKestrovaApp* app = App();
    if (hasValue_Name()) {
        CString name = getName();
        // With the option on, the code goes in front of the name: code "TREE" and name "12" give
        // "TREE12", and a point without a code gives "NODESC12".
        if (app && app->m_prefixCode) {
            const CString code = hasValue_Code() ? getCode() : CString();
            name = (code.IsEmpty() ? CString(kNoDesc) : code) + name;
        }
        xmlattr::text(out, L"name", name);
    }
    // This text comes from the resources, so it is swapped for the fixed word NODESC and the file
    // does not depend on the resources in use. A point with no description gets its note as desc
    // instead.
    const CString placeholder = CLoadStr(IDS_NO_DESCRIPTION);
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc() == placeholder ? CString(kNoDesc) : getDesc());
    else if (hasValue_Note())
        xmlattr::text(out, L"desc", getNote());
    if (hasValue_Code())
        xmlattr::text(out, L"code", getCode() == placeholder ? CString(kNoDesc) : getCode());
    if (hasValue_PointGeometry()) {
        xmlattr::open(out, L"pointGeometry");
        EnumPointGeometryType::streamOut(getPointGeometry(), out);
        xmlattr::close(out);
    }
    // The attribute is written for every point. A stored value other than 1 goes out as it is;
    // otherwise the code's table entry decides: a set slot4 gives donotinclude, while a clear one,
    // a missing entry or a missing table gives ground.
    int dtm = EnumDTMAttributeType::donotinclude;
    if (hasValue_DTMAttribute() && getDTMAttribute() != kDtmDetermineByFeature) {
        dtm = getDTMAttribute();
    } else {
        CEdFcfDoc* codes = Codes();
        FeatureControl* entry = codes ? codes->GetCodeOrDefault(hasValue_Code() ? getCode() : CString()) : nullptr;
        dtm = entry && entry->slot4 ? EnumDTMAttributeType::donotinclude : EnumDTMAttributeType::ground;
    }
    xmlattr::open(out, L"DTMAttribute");
    EnumDTMAttributeType::streamOut(dtm, out);
    xmlattr::close(out);
    if (hasValue_TimeStamp())
        xmlattr::text(out, L"timeStamp", getTimeStamp());
    if (hasValue_Role()) {
        xmlattr::open(out, L"role");
        EnumSurveyRoleType::streamOut(getRole(), out);
        xmlattr::close(out);
    }
    out.write(L">");
    toStream(out);
    out.write(L"</CgPoint>");
}

void CgPointKV::getHUDInfo(CString& info)
{
    // A copy, because SetCoordValuesFromPnt loads this point's coordinates into the object, and
    // the shared one is only lent as const.
    CSurveyUtility u = Utility();
    info = CString(CLoadStr(IDS_HUD_POINT)) + getName();
    Pnt pnt;
    getPnt(&pnt);
    u.SetCoordValuesFromPnt(pnt);
    for (int field = 0; field < 3; ++field) {
        CString label, value;
        u.GetUnitName(label, field, 2, 0, -1);
        u.FormatCoordField(value, field, 0, 0, -1);
        info += field == 0 ? L"  " : L" ";
        info += label + L" " + value;
    }
    info += L"\r\n";
    info += CString(CLoadStr(IDS_HUD_CODE)) + getCode();
    if (hasValue_Role()) {
        // String can return null for a value it has no word for; the label then stands with
        // nothing after it.
        const wchar_t* word = EnumSurveyRoleType::String(getRole() == kRoleStakedByTools ? kRoleStakedOut : getRole());
        info += CString(CLoadStr(IDS_HUD_ROLE)) + (word ? word : L"");
    }
    if (hasValue_DTMAttribute()) {
        const wchar_t* word = EnumDTMAttributeType::String(getDTMAttribute());
        info += CString(CLoadStr(IDS_HUD_DTM)) + (word ? word : L"");
    }
    info += L"\r\n";
    if (hasValue_Note())
        info += CString(CLoadStr(IDS_HUD_NOTE)) + getNote();
}

void CgPointKV::OnEndElement(const wchar_t* text)
{
    CgPoint::OnEndElement(text);
    NDCModel* model = nullptr;
    FinishRead(model);
}

// The model is passed by reference so that a caller reading many points can keep it: the first
// point that needs a marker looks it up, and later calls reuse it. It stays null when no marker
// was needed.
void CgPointKV::FinishRead(NDCModel*& model)
{
    if (loadCache())
        setCache();
    if (loadNDC() && !isLoadedNDC()) {
        if (!model)
            model = &CgPointsKV::DrawingModel();
        DeleteMarker();
        setNDCkey(InsertMarker(*model));
        setNDC();
    }
}

long CgPointKV::InsertMarker() { return InsertMarker(CgPointsKV::DrawingModel()); }

// The drawing's x is the easting and its y the northing, so northing 100, easting 200 and no
// elevation go in as (200, 100, 0). Without a northing or easting the result is 0, the same value
// that stands for no marker.
long CgPointKV::InsertMarker(NDCModel& model)
{
    // Only the position is needed: a whole record (name, code, note, key)
    // per marker would be made and thrown away for every point of a job.
    const double northing = getNorthing(), easting = getEasting(), elevation = getElevation();
    if (!defined(northing) || !defined(easting))
        return 0;
    const double z = defined(elevation) ? elevation : 0.0;
    return static_cast<long>(model.InsertMarker(easting, northing, z, 1));
}

// Reads the place from the marker itself, not from the point's coordinates, which may have changed
// since it was drawn. On false, place is left untouched.
bool CgPointKV::MarkerPlace(nvgraphics::Point3& place) const
{
    if (getNDCkey() == 0)
        return false;
    const nvgraphics::Geometry* marker =
        nvgraphics::GraphicsDatabase::Default().FindGeometry(static_cast<nvgraphics::Key>(getNDCkey()));
    if (!marker || marker->points.empty())
        return false;
    place = marker->points.front();
    return true;
}

// Opens no segment of its own, unlike DrawCoord, which places the marker under the group and its
// style.
void CgPointKV::CreatePointItem()
{
    DeleteMarker();
    setNDCkey(InsertMarker());
}

void CgPointKV::DrawCoord()
{
    // A group without a segment (a table filled in bulk, a group nobody
    // shows) draws nothing: known before anything is looked up or cast.
    Object* parent = getParent();
    if (!parent || parent->getNDCkey() == 0)
        return;
    CKestrovaApp* app = App();
    const StkManager* stk = app ? app->GetStkManager() : nullptr;
    if (stk && !stk->m_showStakedStoredPoints && hasValue_Role() && getRole() == kRoleStakedByTools)
        return;
    auto* group = dynamic_cast<CgPointsKV*>(parent);
    auto& db = nvgraphics::GraphicsDatabase::Default();
    // Opening the group's segment is the last test, so none of the early returns leaves a segment
    // open.
    if (!group || group->getNDCkey() == 0 || !db.OpenSegmentByKey(static_cast<nvgraphics::Key>(group->getNDCkey())))
        return;

    const CString code = hasValue_Code() ? getCode() : CString();
    CEdFcfDoc* codes = Codes();
    FeatureControl* found = codes ? codes->FindCode(code) : nullptr;
    // A feature already set is kept. A code missing from the table gets the default entry, so the
    // point still has a style to draw with.
    if (!GetFeature() && codes)
        SetFeature(found ? found : codes->GetCodeOrDefault(CString()));

    nvgraphics::Key style = nvgraphics::kNoKey;
    if (stk && stk->m_fadeStakedOut == 1 && hasValue_Role() && getRole() == kRoleStakedOut) {
        const CString key = L"KVC_FadeStake";
        style = group->StyleKey(key);
        // The open is also the test: a remembered key whose segment is gone fails here and the
        // style is built again. On success the segment stays open to receive the marker.
        if (style == nvgraphics::kNoKey || !db.OpenSegmentByKey(style)) {
            style = db.OpenSegment("");
            group->SetStyleKey(key, style);
            const int scheme = app ? app->GetMapColourScheme() : 1;
            db.SetColourByIndex("geometry", scheme == 2 ? kFadeColourWhiteScheme : kFadeColourDarkScheme);
            db.SetMarkerSymbol("\\./");
        }
    } else {
        const CString placeholder = CLoadStr(IDS_NO_DESCRIPTION);
        // Codes the table does not know share one style segment with points that have no code.
        // With "TREE" missing from the table, key becomes the placeholder text, not "TREE".
        const bool noCode = code.IsEmpty() || code == L" " || code == placeholder || !found;
        const CString key = noCode ? placeholder : code;
        style = group->StyleKey(key);
        if (style == nvgraphics::kNoKey || !db.OpenSegmentByKey(style)) {
            style = db.OpenSegment("");
            group->SetStyleKey(key, style);
            FeatureControl* entry = GetFeature();
            if (!entry && codes)
                entry = codes->GetCodeOrDefault(CString());
            if (entry && entry->slot2 != 0)
                db.StyleSegmentByKey(static_cast<nvgraphics::Key>(entry->slot2));
        }
    }
    // The old marker goes before its key is overwritten; otherwise it would stay in the drawing
    // with nothing left to delete it by.
    DeleteMarker();
    if (style != nvgraphics::kNoKey)
        setNDCkey(InsertMarker());
    // Closes in reverse order of opening: the style segment first, if one was opened, then the
    // group's.
    if (style != nvgraphics::kNoKey)
        db.CloseSegment();
    db.CloseSegment();
}

void CgPointKV::getPnt(Pnt* pnt)
{
    if (!pnt)
        return;
    pnt->InitPnt();
    pnt->easting = getEasting();
    pnt->northing = getNorthing();
    pnt->elevation = getElevation();
    // The texts are copied from where they lie into the record's own
    // storage; only one the record's setter would change (too long, or a
    // description with a line break) goes through it.
    static const CString none;
    // Since none is a named object of the same type, each choice binds a reference and copies no
    // text; being static, it also costs nothing per call.
    const CString& name = hasValue_Name() ? getNameRef() : none;
    // The code takes precedence: with code "TREE" and description "old oak" the record's desc is
    // "TREE". The description is used only when there is no code.
    const CString& desc = hasValue_Code() ? getCodeRef() : (hasValue_Desc() ? getDescRef() : none);
    const CString& note = hasValue_Note() ? getNoteRef() : none;
    if (name.GetLength() <= Pnt::IDTXT_MAX)
        pnt->idTxt = name;
    else
        pnt->SetIdTxt(name);
    if (desc.GetLength() <= Pnt::DESC_MAX && desc.Find(L'\n') < 0)
        pnt->desc = desc;
    else
        pnt->SetDesc(desc);
    if (note.GetLength() <= Pnt::NOTE_MAX)
        pnt->note = note;
    else
        pnt->SetNote(note);
    Object* parent = getParent();
    CgPointsKV* active = TheLXDoc().GetActivePoints();
    // The order matters: a point of the active group gets status 1 and its record key whatever its
    // type. Only then do the types count, and a point with no parent ends as 0. In any other case
    // key and status stay as InitPnt left them.
    if (parent && parent == active) {
        pnt->key = static_cast<int>(m_key);
        pnt->status = 1;
    } else if (getType() == kTypeDxfPoint) {
        pnt->key = 0;
        pnt->status = 2;
    } else if (parent && getType() == 6) {
        pnt->key = 0;
        pnt->status = 3;
    } else if (!parent) {
        pnt->key = 0;
        pnt->status = 0;
    }
}

// The caller owns the record and must delete it.
Pnt* CgPointKV::NewPnt()
{
    auto* pnt = new Pnt;
    getPnt(pnt);
    return pnt;
}

void CgPointKV::CopyFrom(const CgPoint* s)
{
    if (!s || s == this)
        return;
    // A value the source lacks is cleared rather than copied as a zero that
    // would then be written as present.
    if (s->hasValue_Name())
        setName(s->getName());
    setNorthing(s->getNorthing());
    setEasting(s->getEasting());
    setElevation(s->getElevation());
    s->hasValue_Role() ? setRole(s->getRole()) : resetValue_Role();
    s->hasValue_DTMAttribute() ? setDTMAttribute(s->getDTMAttribute()) : resetValue_DTMAttribute();
    s->hasValue_Desc() ? setDesc(s->getDesc()) : resetValue_Desc();
    s->hasValue_Code() ? setCode(s->getCode()) : resetValue_Code();
    s->hasValue_PntSurv() ? setPntSurv(s->getPntSurv()) : resetValue_PntSurv();
    s->hasValue_Note() ? setNote(s->getNote()) : resetValue_Note();
    s->hasValue_PointGeometry() ? setPointGeometry(s->getPointGeometry()) : resetValue_PointGeometry();
    s->hasValue_State() ? setState(s->getState()) : resetValue_State();
    if (s->HasGeodetic())
        SetGeodetic(s->GetLat(), s->GetLon(), s->GetHgt(), s->GetLatStdDev(), s->GetLonStdDev(), s->GetHgtStdDev());
}

// Without a target the point itself moves. A CgPointKV target first takes over this point's
// attributes; any other kind of target receives only the three coordinates.
void CgPointKV::MoveBy(double dN, double dE, double dZ, CgPoint* target)
{
    const double n = getNorthing(), e = getEasting(), z = getElevation();
    CgPoint* t = target ? target : this;
    if (auto* kv = dynamic_cast<CgPointKV*>(target))
        kv->CopyFrom(this);
    t->setNorthing(n + dN);
    t->setEasting(e + dE);
    t->setElevation(z + dZ);
}

// Azimuth is in degrees from north, so the cosine gives the northing and the sine the easting.
// With a scale factor of 1, distance 10 at azimuth 90 moves the point 0 north and 10 east; the
// elevation is unchanged.
void CgPointKV::SetFromAzimuthDistance(double distance, double azimuth, CgPoint* target)
{
    const CSurveyUtility& u = Utility();
    const double az = u.ConvertAngle(azimuth, UNIT_DEG_DECIMAL, UNIT_RADIAN);
    const double s = u.GetScaleFactor(0);
    MoveBy(s * std::cos(az) * distance, s * std::sin(az) * distance, 0.0, target);
}

// Zenith is measured from straight up, in degrees: slope 10 at zenith 60 gives a horizontal part
// of about 8.66 and a rise of 5, and beyond 90 the point goes down.
void CgPointKV::SetFromAzimuthZenithDistance(double slope, double azimuth, double zenith, CgPoint* target)
{
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double h = std::sin(zenith * kRad) * slope;
    MoveBy(std::cos(azimuth * kRad) * h, std::sin(azimuth * kRad) * h, std::cos(zenith * kRad) * slope, target);
}

// In the active group the feature's flag1 decides, and a point without a feature is shown.
// Elsewhere the visibility of the group's own parent decides, and a point with no such holder
// counts as hidden.
int CgPointKV::IsShown() const
{
    Object* parent = getParent();
    if (parent && parent == TheLXDoc().GetActivePoints())
        return GetFeature() ? (GetFeature()->flag1 ? 1 : 0) : 1;
    Object* holder = parent ? parent->getParent() : nullptr;
    return holder && holder->isVisible() ? 1 : 0;
}

int CgPointKV::GetPointImage(CSetupManager* setup) const
{
    const SurveyRoleInfo* role = FindSurveyRole(hasValue_Role() ? getRole() : 0);
    // An unknown role gives -1. The setup can replace the role's image, but only once its
    // orientation is ready.
    int image = role ? role->listImage : -1;
    if (setup) {
        COrientate* o = setup->GetOrientate();
        if (o && o->IsReady(1)) {
            // Points are matched by name, so another object of the same name counts too. The
            // backsight test comes last and wins if both names match.
            if (o->stationPoint && o->stationPoint->getName() == getName())
                image = 10;
            if (o->backsightPoint && o->backsightPoint->getName() == getName())
                image = 11;
        }
    }
    return image;
}
