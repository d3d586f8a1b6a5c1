#include "app/project/DesignSegment.h"

#include "app/mapview/NDCModel.h"
#include "model/Object.h"

DesignSegment::DesignSegment(Object& element, bool create)
{
    if (create && !element.getNDCkey())
        element.CreateNDCSegment(L"");
    m_model = NDCModel::Get();
    if (!m_model || !m_model->GetDatabase() || !element.getNDCkey())
        return;
    nvgraphics::GraphicsDatabase* db = m_model->GetDatabase();
    const auto key = static_cast<nvgraphics::Key>(element.getNDCkey());
    if (!db->OpenSegmentByKey(key))
        return;
    m_open = true;
    db->FlushGeometry(key);
}

DesignSegment::~DesignSegment()
{
    if (m_open)
        m_model->GetDatabase()->CloseSegment();
}
