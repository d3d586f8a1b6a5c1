#include "app/mapview/NDCControl.h"

#include <string>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCView.h"

namespace {
// Each control takes a new driver-window number; numbers are not reused.
int g_nextDriverWindow = 1;
}  // namespace

CNDCControl::CNDCControl() = default;

CNDCControl::~CNDCControl() { DeleteSegment(); }

void CNDCControl::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (!view || !view->GetModel() || m_segmentKey != nvgraphics::kNoKey)
        return;
    m_db = view->GetModel();
    const std::string path = "?driver/ndccontrol" + std::to_string(g_nextDriverWindow++);
    m_segmentKey = m_db->OpenSegment(path);
    if (m_segmentKey != nvgraphics::kNoKey)
        m_db->CloseSegment();
}

BOOL CNDCControl::DestroyWindow()
{
    DeleteSegment();
    return CStatic::DestroyWindow();
}

void CNDCControl::DeleteSegment()
{
    if (m_segmentKey != nvgraphics::kNoKey && m_db && m_db->IsValidKey(m_segmentKey))
        m_db->DeleteByKey(m_segmentKey);
    m_segmentKey = nvgraphics::kNoKey;
}
