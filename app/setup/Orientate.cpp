/*
 * Holds which stored points an instrument setup stands on and sights back to, and derives the
 * backsight azimuth from them. A name is looked up in the current document's point store when it
 * is set; later calls go through the held pointer. Coordinates are therefore read afresh for each
 * cached copy and azimuth. The azimuth is kept as the job shows directions, so reductions must
 * fetch it through GridBacksightAzimuth.
 */
#include "app/setup/Orientate.h"

#include "app/core/JobFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/SvPnts.h"
#include "model/CgPoint.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Null when the application, document or store is absent or the name is empty, so setting an empty
// name drops the point held before.
CgPoint* FindStored(const CString& name)
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    return store && !name.IsEmpty() ? store->FindPoint(name) : nullptr;
}

bool StandsOnPoints(unsigned type) { return type == 2 || type == 3 || type == 256; }

// The record takes what the point's own class fills in, then the resolved
// coordinates, which every point class answers even where its record copy
// leaves them out.
void Refresh(CgPoint& point, Pnt& out)
{
    // The cached record is reused between calls; emptying it first keeps fields of an earlier
    // point from surviving where this point's class fills nothing in.
    out.InitPnt();
    point.getPnt(out);
    out.SetCoords(point.getEasting(), point.getNorthing(), point.getElevation());
}

}  // namespace

void COrientate::Clear()
{
    stationPoint = nullptr;
    backsightPoint = nullptr;
    stationSet = 0;
    backsightObserved = 0;
    heightSet = 0;
    changed = 0;
    instrument.Empty();
    fromLog = 0;
}

void COrientate::SetStationPointId(const CString& name) { stationPoint = FindStored(name); }

void COrientate::SetBacksightPointId(const CString& name) { backsightPoint = FindStored(name); }

const Pnt* COrientate::GetStationPnt()
{
    if (!stationPoint)
        return nullptr;
    Refresh(*stationPoint, stationPnt);
    return &stationPnt;
}

const Pnt* COrientate::GetBacksightPnt()
{
    if (!backsightPoint)
        return nullptr;
    Refresh(*backsightPoint, backsightPnt);
    return &backsightPnt;
}

void COrientate::ComputeAzimuth()
{
    if (!stationPoint || !backsightPoint)
        return;
    const double azimuth = stationPoint->Direction(backsightPoint);
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    backsightAzimuth = util ? util->ToDisplayDirection(azimuth) : azimuth;
}

double COrientate::GridBacksightAzimuth() const { return JobFrame::Current().FromShown(backsightAzimuth); }

int COrientate::IsReady(int backsightRequired)
{
    if (!stationPoint || stationSet != 1 || heightSet != 1)
        return 0;
    if (backsightRequired == 1 && backsightObserved != 1)
        return 0;
    // With a direction only, ComputeAzimuth returns early and the azimuth entered for the setup
    // stands.
    ComputeAzimuth();
    return 1;
}

int COrientate::IsStationPoint(const CString& name) const
{
    CKestrovaApp* app = App();
    if (!app || !StandsOnPoints(app->GetInstType()) || !stationPoint)
        return 0;
    return stationPoint->getName().CompareNoCase(name) == 0 ? 1 : 0;
}

int COrientate::IsBacksightPoint(const CString& name) const
{
    CKestrovaApp* app = App();
    if (!app || !StandsOnPoints(app->GetInstType()) || !backsightPoint)
        return 0;
    return backsightPoint->getName().CompareNoCase(name) == 0 ? 1 : 0;
}

// The caller passes the instrument type, so this test needs no running application, unlike the two
// above.
int COrientate::IsSetupPoint(const CString& name, unsigned instType) const
{
    if (!StandsOnPoints(instType))
        return 0;
    for (const CgPoint* point : {stationPoint, backsightPoint})
        if (point && point->getName().CompareNoCase(name) == 0)
            return 1;
    return 0;
}
