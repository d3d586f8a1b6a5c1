#include "app/project/PelSurvey.h"

#include "compute/Pnt.h"
#include "model/FStream.h"
#include "model/ValueObject.h"
#include "model/XmlAttr.h"

namespace {

void angleAttr(FStream& out, const wchar_t* name, double value)
{
    xmlattr::open(out, name);
    AngleObject::streamOut(value, out);
    xmlattr::close(out);
}

const wchar_t* const kAreaTypes[] = {L"ScanAreaRectangular", L"ScanAreaFullDome", L"ScanAreaPolygon",
                                     L"ScanAreaHzV"};
const wchar_t* const kScanModes[] = {L"Continuous", L"StopNGo"};
const wchar_t* const kScanRates[] = {L"Full", L"Middle", L"Low", L"Adaptive"};

}  // namespace

// ---- CPelScan

void CPelScan::setAreaType(int code)
{
    m_areaType = (code >= 0 && code < 4) ? kAreaTypes[code] : L"";
}

void CPelScan::setScanMode(int code)
{
    m_scanMode = (code >= 0 && code < 2) ? kScanModes[code] : L"";
}

void CPelScan::setScanRate(int code)
{
    m_scanRate = (code >= 0 && code < 4) ? kScanRates[code] : L"Invalid";
}

void CPelScan::setFileName(const CString& path)
{
    CString name = path;
    const int slash = name.ReverseFind(L'\\');
    if (slash > 0)
        name = name.Mid(slash + 1);
    name.Remove(L'"');
    const int dot = name.ReverseFind(L'.');
    if (dot > 0)
        name = name.Left(dot);
    m_fileName = name;
}

void CPelScan::addDefinitionPoint(double horizAngle, double zenithAngle)
{
    m_horiz.push_back(horizAngle);
    m_zenith.push_back(zenithAngle);
}

void CPelScan::writeScan(FStream& out) const
{
    xmlattr::startTag(out, L"Scan");
    xmlattr::text(out, L"name", m_name);
    xmlattr::text(out, L"State", m_state);
    xmlattr::text(out, L"NumberPoints", L"1");
    xmlattr::text(out, L"TimeCreated", m_timeCreated);
    xmlattr::text(out, L"TimeModified", m_timeModified);
    xmlattr::text(out, L"TimeStarted", m_timeCreated);
    xmlattr::text(out, L"TimeEnded", m_timeModified);
    xmlattr::text(out, L"PanoramaImage", L"0");
    out.write(L">");
    writeDefinition(out);
    out.write(L"  ");
    xmlattr::startTag(out, L"landxml:DocFileRef");
    xmlattr::text(out, L"name", m_fileName);
    xmlattr::text(out, L"location", L"Scans");
    out.write(L"/>");
    writeTransformation(out);
    xmlattr::endTag(out, L"Scan");
}

void CPelScan::writeDefinition(FStream& out) const
{
    xmlattr::startTag(out, L"ScanDefinition");
    out.write(L">");
    // A scan whose area kind is unknown has no element to describe it: a
    // nameless tag would make the whole job file unreadable.
    if (!m_areaType.IsEmpty()) {
        out.write(L"    ");
        xmlattr::startTag(out, m_areaType.GetString());
        angleAttr(out, L"AngleResolutionHz", m_resHz);
        angleAttr(out, L"AngleResolutionV", m_resV);
        xmlattr::text(out, L"ScanMode", m_scanMode);
        xmlattr::text(out, L"ScanRate", m_scanRate);
        xmlattr::real(out, L"MinDistance", m_minDistance);
        xmlattr::real(out, L"MaxDistance", m_maxDistance);
        xmlattr::text(out, L"DistanceFilter", m_distanceFilter ? L"Min_Max" : L"None");
        out.write(L">");
        const size_t count = m_horiz.size() < m_zenith.size() ? m_horiz.size() : m_zenith.size();
        for (size_t i = 0; i < count; ++i) {
            out.write(L"      ");
            xmlattr::startTag(out, L"ScanDefPoints");
            angleAttr(out, L"horizAngle", m_horiz[i]);
            angleAttr(out, L"zenithAngle", m_zenith[i]);
            out.write(L"/>");
        }
        out.write(L"    ");
        xmlattr::endTag(out, m_areaType.GetString());
    }
    xmlattr::endTag(out, L"ScanDefinition");
}

void CPelScan::writeTransformation(FStream& out) const
{
    out.write(L"  ");
    xmlattr::startTag(out, L"Scan3DTransformation");
    xmlattr::real(out, L"shiftdX", 0.0);
    xmlattr::real(out, L"shiftdY", 0.0);
    xmlattr::real(out, L"shiftdZ", 0.0);
    angleAttr(out, L"rotationX", 0.0);
    angleAttr(out, L"rotationY", 0.0);
    angleAttr(out, L"rotationZ", 0.0);
    xmlattr::text(out, L"scaleX", L"1");
    xmlattr::text(out, L"scaleY", L"1");
    xmlattr::text(out, L"scaleZ", L"1");
    out.write(L"/>");
}

// ---- CInstrumentSetup

namespace {

CString SetupId(int id)
{
    CString text;
    text.Format(L"ZPSSetupID_%d", id);
    return text;
}

}  // namespace

void CInstrumentSetup::toXml(FStream& out)
{
    xmlattr::startTag(out, L"InstrumentSetup");
    xmlattr::text(out, L"id", SetupId(m_id));
    xmlattr::text(out, L"stationName", m_stationName);
    // The log leaves the height unset when none was given; a made-up
    // -99999999 height would read back as a real one.
    if (defined(m_instrumentHeight))
        xmlattr::real(out, L"instrumentHeight", m_instrumentHeight);
    if (m_orientationSet)
        angleAttr(out, L"orientationAzimuth", m_orientationAzimuth);
    out.write(L">");
    xmlattr::startTag(out, L"InstrumentPoint");
    xmlattr::text(out, L"pntRef", m_stationName);
    // An empty time is no date and time: the attribute is left out.
    if (!m_timeStamp.IsEmpty())
        xmlattr::text(out, L"timeStamp", m_timeStamp);
    if (m_point.hasValue_Northing() && m_point.hasValue_Easting()) {
        out.write(L">");
        DoubleObject::streamOut(m_point.getNorthing(), out);
        out.write(L" ");
        DoubleObject::streamOut(m_point.getEasting(), out);
        if (m_point.hasValue_Elevation()) {
            out.write(L" ");
            DoubleObject::streamOut(m_point.getElevation(), out);
        }
        xmlattr::endTag(out, L"InstrumentPoint");
    } else {
        out.write(L"/>");
    }
    xmlattr::endTag(out, L"InstrumentSetup");
}

// ---- CPelInstrumentSetup

void CPelInstrumentSetup::writeSetup(FStream& out) const
{
    xmlattr::startTag(out, L"InstrumentSetup");
    xmlattr::text(out, L"uniqueID", SetupId(getId()));
    xmlattr::text(out, L"zpsSetupMethod", m_setupMethod);
    out.write(L">");
    for (int i = 0; i < m_scans.GetCount(); ++i)
        if (const CPelScan* scan = m_scans.GetAt(i))
            scan->writeScan(out);
    xmlattr::endTag(out, L"InstrumentSetup");
}

// ---- CSurvey, CPelSurvey

void CSurvey::toXml(FStream& out)
{
    xmlattr::startTag(out, L"Survey");
    out.write(L">");
    xmlattr::startTag(out, L"SurveyHeader");
    xmlattr::text(out, L"name", m_name);
    out.write(L"></SurveyHeader>");
    for (int i = 0; i < m_setups.GetCount(); ++i)
        if (CInstrumentSetup* setup = m_setups.GetAt(i))
            setup->toXml(out);
    xmlattr::endTag(out, L"Survey");
}

int CSurvey::HasScans() const
{
    for (int i = 0; i < m_setups.GetCount(); ++i) {
        const auto* setup = dynamic_cast<const CPelInstrumentSetup*>(m_setups.GetAt(i));
        if (setup && setup->getScans().GetCount() > 0)
            return 1;
    }
    return 0;
}

void CPelSurvey::writePelXML(FStream& out)
{
    xmlattr::startTag(out, L"Survey");
    xmlattr::text(out, L"name", getName());
    out.write(L">");
    for (int i = 0; i < getSetups().GetCount(); ++i)
        if (const auto* setup = dynamic_cast<const CPelInstrumentSetup*>(getSetups().GetAt(i)))
            setup->writeSetup(out);
    xmlattr::endTag(out, L"Survey");
}
