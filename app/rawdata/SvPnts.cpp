#include "app/rawdata/SvPnts.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/Sound.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "compute/Pnt.h"
#include "core/files.h"
#include "framework/CWinApp.h"

namespace {

constexpr int kLineCommandCurve = 2333;
constexpr int kLineCommandSpline = 2334;
// Names tried before GetUnusedName gives up on finding a free one.
constexpr int kMaxNameTries = 100000;

CString project_folder()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder;
    if (doc)
        doc->GetProjectFolder(folder);
    return folder;
}

}  // namespace

CSvPnts::CSvPnts() { m_PntNames.SetMaxNameLen(kMaxNameLength); }

CSvPnts::~CSvPnts() { ReleasePoints(); }

void CSvPnts::SetPoints(CgPointsKV* points)
{
    if (points == m_points)
        return;
    ReleasePoints();
    m_points = points;
}

void CSvPnts::ReleasePoints()
{
    if (!m_points)
        return;
    for (const auto& entry : m_points->GetPointCollection())
        entry.second->setNDCkey(0);
    LXDocKV& job = TheLXDoc();
    if (job.GetActivePoints() == m_points)
        job.SetActivePoints(nullptr);
    if (job.GetCurrentPoints() == m_points)
        job.SetCurrentPoints(nullptr);
    delete m_points;
    m_points = nullptr;
}

void CSvPnts::ClearRecentNames()
{
    for (CString& name : m_recent)
        name.Empty();
}

CString CSvPnts::GetRecentName(int index) const
{
    return index >= 0 && index < kRecentCount ? m_recent[index] : CString();
}

void CSvPnts::PushRecentName(const CString& name)
{
    if (name.IsEmpty())
        return;
    for (int i = kRecentCount - 1; i > 0; --i)
        m_recent[i] = m_recent[i - 1];
    m_recent[0] = name;
}

CgPoint* CSvPnts::IdLookup(long key)
{
    return key > 0 && m_points ? m_points->FindByKey(key) : nullptr;
}

CgPointKV* CSvPnts::FindPoint(const CString& name) const
{
    if (name.IsEmpty() || !m_points)
        return nullptr;
    return m_points->FindPoint(name);
}

int CSvPnts::GetPointCount() const { return m_points ? m_points->GetPointCount() : 0; }

CString CSvPnts::GetUnusedName(const CString& start)
{
    CString name = start;
    for (int tries = 0; tries < kMaxNameTries && PointExists(name); ++tries) {
        CString next = name;
        m_PntNames.IncrementName(next);
        if (next == name)
            break;
        name = next;
    }
    return name;
}

int CSvPnts::ReadPoint(Pnt* out, const CString& name) const
{
    CgPointKV* point = FindPoint(name);
    if (!point || !out)
        return 0;
    point->getPnt(out);
    return 1;
}

int CSvPnts::StorePoint(Pnt* pnt, int overwrite, int updateSurface, int role, int dtmAttribute, int survKind,
                        int geometry, int zoneNumber, int lineCommand, int addToRecent)
{
    (void)updateSurface;
    if (!pnt || !m_points)
        return 0;
    CgPointKV* point = FindPoint(pnt->GetIdTxt());
    bool created = false;
    if (!point) {
        point = new CgPointKV(m_points);
        created = true;
        point->setName(pnt->GetIdTxt());
        pnt->key = 0;
        point->Init(pnt, 1);
    } else {
        if (overwrite != 1)
            return 0;
        if (role == 0)
            role = point->getRole();
        if (dtmAttribute == 0)
            dtmAttribute = point->getDTMAttribute();
        point->Init(pnt, 1);
    }
    if (role)
        point->setRole(role);
    if (dtmAttribute)
        point->setDTMAttribute(dtmAttribute);
    if (survKind)
        point->setPntSurv(survKind);
    point->setPointGeometry(geometry);
    point->setPointGeometry(lineCommand == kLineCommandCurve || lineCommand == kLineCommandSpline ? 2 : 1);
    if (zoneNumber > 0)
        point->setZoneNumber(static_cast<unsigned int>(zoneNumber));

    if (!m_points->StorePoint(point)) {
        // The group did not take it: nothing else holds a new point.
        if (created)
            delete point;
        return 0;
    }
    pnt->key = static_cast<int>(point->GetKey());
    if (addToRecent == 1)
        PushRecentName(point->getName());
    return 1;
}

int CSvPnts::DeletePoint(CgPointKV* point, int confirm)
{
    (void)confirm;
    if (!point)
        return 0;
    const CString name = point->getName();
    DeleteAttachments(name);
    if (!m_points)
        return 0;
    m_points->DeletePoint(point);
    return 1;
}

void CSvPnts::DeleteAttachments(const CString& name)
{
    const CString folder = project_folder();
    if (folder.IsEmpty() || name.IsEmpty())
        return;
    CSound sound;
    sound.SetFolder(folder);
    if (sound.SetPointName(name) && sound.FileExists())
        sound.DeleteFile();
    CString photo;
    photo.Format(L"%s%s.jpg", folder, name);
    ::DeleteFile(photo);
}
