#include "app/project/ParcelsKV.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CoordGeomKV.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "model/CoordGeom.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_HUD_PARCEL = 27971;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

// ---- ParcelKV

ParcelKV::ParcelKV(Object* parent) : Parcel(parent) {}

ParcelKV::~ParcelKV()
{
    delete m_coordGeom;
    m_coordGeom = nullptr;
}

void ParcelKV::setCoordGeom(CoordGeom* geometry)
{
    if (geometry == m_coordGeom)
        return;
    delete m_coordGeom;
    m_coordGeom = geometry;
}

void ParcelKV::StoreVertices(CoordGeom* boundary, int pointsOnly)
{
    auto* geometry = dynamic_cast<CoordGeomKV*>(boundary);
    if (!geometry)
        return;
    FigInfo* figure = geometry->StoreVertices(pointsOnly ? 1 : 0);
    CKestrovaApp* app = App();
    if (figure && app && app->GetFigures())
        app->GetFigures()->SetFigureOpen(figure, 0);
}

void ParcelKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Parcel");
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_OID())
        xmlattr::text(out, L"oID", getOID());
    if (hasValue_Area())
        xmlattr::real(out, L"area", getArea());
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_DirClosure())
        xmlattr::real(out, L"dirClosure", getDirClosure());
    if (hasValue_DistClosure())
        xmlattr::real(out, L"distClosure", getDistClosure());
    if (hasValue_Owner())
        xmlattr::text(out, L"owner", getOwner());
    if (hasValue_ParcelType())
        xmlattr::text(out, L"parcelType", getParcelType());
    if (hasValue_SetbackFront())
        xmlattr::real(out, L"setbackFront", getSetbackFront());
    if (hasValue_SetbackRear())
        xmlattr::real(out, L"setbackRear", getSetbackRear());
    if (hasValue_SetbackSide())
        xmlattr::real(out, L"setbackSide", getSetbackSide());
    // A state without a word of its own would write an empty value that no
    // reader accepts.
    if (hasValue_State() && getState() > 0 && getState() < EnumStateType::m_kNumValues)
        xmlattr::word<EnumStateType>(out, L"state", getState());
    if (hasValue_TaxId())
        xmlattr::text(out, L"taxId", getTaxId());
    if (hasValue_Class())
        xmlattr::integer(out, L"class", getClass());
    out.write(L">");
    if (Center* center = getCenter())
        center->toXml(out);
    if (m_coordGeom)
        m_coordGeom->toXml(out);
    xmlattr::endTag(out, L"Parcel");
}

void ParcelKV::OnStartElement(const XML_Char** atts)
{
    CString text;
    double value = 0.0;
    if (xmlread::text(atts, L"oID", text))
        setOID(text);
    if (xmlread::real(atts, L"area", value))
        setArea(value);
    if (xmlread::real(atts, L"dirClosure", value))
        setDirClosure(value);
    if (xmlread::real(atts, L"distClosure", value))
        setDistClosure(value);
    if (xmlread::text(atts, L"owner", text))
        setOwner(text);
    if (xmlread::text(atts, L"parcelType", text))
        setParcelType(text);
    if (xmlread::real(atts, L"setbackFront", value))
        setSetbackFront(value);
    if (xmlread::real(atts, L"setbackRear", value))
        setSetbackRear(value);
    if (xmlread::real(atts, L"setbackSide", value))
        setSetbackSide(value);
    int state = 0;
    if (xmlread::word<EnumStateType>(atts, L"state", state))
        setState(state);
    if (xmlread::text(atts, L"taxId", text))
        setTaxId(text);
    int parcelClass = 0;
    if (xmlread::integer(atts, L"class", parcelClass))
        setClass(parcelClass);
    Parcel::OnStartElement(atts);
}

void ParcelKV::getHUDInfo(CString& info)
{
    info = CString(CLoadStr(IDS_HUD_PARCEL)) + getName() + L"  " + getDesc() + L"\n";
}

void ParcelKV::DrawLabel()
{
    if (loadCache())
        setCache();
    if (getNDCkey() == 0)
        return;
    Center* center = getCenter();
    NDCModel* model = NDCModel::Get();
    if (center && model && center->hasValue_Northing() && center->hasValue_Easting()) {
        nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
        if (db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
            const std::string name = kv::wstring_to_ansi(getName().GetString());
            model->InsertText(center->getEasting(), center->getNorthing(),
                              center->hasValue_Elevation() ? center->getElevation() : 0.0, name.c_str());
            db.CloseSegment();
        }
    }
    setNDC();
}

// ---- ParcelsKV

ParcelsKV::ParcelsKV(Object* parent) : Parcels(parent), m_parcels(new ParcelCollectionKV) {}

ParcelsKV::~ParcelsKV()
{
    delete m_parcels;
    m_parcels = nullptr;
}

void ParcelsKV::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Parcels");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    if (hasValue_State() && getState() > 0 && getState() < EnumStateType::m_kNumValues)
        xmlattr::word<EnumStateType>(out, L"state", getState());
    out.write(L">");
    m_parcels->toXml(out);
    Feature().toXml(out);
    xmlattr::endTag(out, L"Parcels");
}

void ParcelsKV::OnEndElement()
{
    if (loadCache())
        setCache();
    if (loadNDC() && !isLoadedNDC())
        setNDC();
}

int ParcelsKV::OnGridClick(CGridCtrl* grid, int row, int col)
{
    if (row <= 0 || col != 0 || !grid)
        return 0;
    auto* parcel = reinterpret_cast<ParcelKV*>(grid->GetItemData(row, 0));
    if (!parcel)
        return 1;
    if (parcel->isLoadedCache() && parcel->isVisible() && parcel->getNDCkey() != 0) {
        CKestrovaApp* app = App();
        if (NDCView* view = app ? app->GetNDCView() : nullptr) {
            view->ZoomToItem(static_cast<nvgraphics::Key>(parcel->getNDCkey()));
            view->UpdateDisplay(0);
        }
    }
    return 1;
}

// ---- PlanFeatureKV, PlanFeaturesKV

PlanFeatureKV::PlanFeatureKV(Object* parent) : PlanFeature(parent), m_coordGeoms(new CoordGeomCollectionKV(this)) {}

PlanFeatureKV::~PlanFeatureKV()
{
    delete m_coordGeoms;
    m_coordGeoms = nullptr;
}

PlanFeaturesKV::PlanFeaturesKV(Object* parent) : PlanFeatures(parent) {}

PlanFeaturesKV::~PlanFeaturesKV() = default;
